#include "platform/Messages.h"

#include <cstdio>
#include <utility>

namespace {

// The program's name, before the command line gives it: none of its parts
// says anything before then.
std::string& Name()
{
    static std::string name = "metaballs";
    return name;
}

} // namespace

void SetProgramName(std::string name) { Name() = std::move(name); }

const std::string& ProgramName() { return Name(); }

void Say(const std::string& message)
{
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), message.c_str());
}
