#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

// Each test program is built knowing the environment its tests are declared
// to run with (entries parted by '|'). An entry lost on the way from the
// declaration to the test, such as the leak check's suppressions, ends the
// program with a failure before any test runs, rather than letting its
// tests pass or fail for a reason nobody sees. It ends the program rather
// than failing the set-up, which would mark every test skipped. A program
// run by hand, outside ctest, is given none of the entries, and the check
// stands aside.
namespace {

std::string WhatIsMissing()
{
    std::string missing;
    bool anyGiven = false;
    std::istringstream entries(DECLARED_ENVIRONMENT);
    for (std::string entry; std::getline(entries, entry, '|');) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) return "a declared entry without a value: " + entry;
        const char* value = std::getenv(entry.substr(0, equals).c_str());
        anyGiven = anyGiven || value != nullptr;
        if (value == nullptr) missing += "\n  declared but not given: " + entry;
        else if (value != entry.substr(equals + 1)) missing += "\n  declared as " + entry + " but given as '" + value + "'";
    }
    return anyGiven ? missing : "";
}

class DeclaredEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string missing = WhatIsMissing();
        if (missing.empty()) return;
        std::fprintf(stderr, "The test's environment is not what its declaration gives:%s\n", missing.c_str());
        std::exit(EXIT_FAILURE);
    }
};

[[maybe_unused]] const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new DeclaredEnvironment);

} // namespace
