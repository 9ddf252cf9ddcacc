// The window ids the screensaver mode reads from its command line and from
// XSCREENSAVER_WINDOW.
#include "platform/SaverCommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace {

// Each case pairs a text with the id expected from it; an empty optional stands for a text that
// must be refused.
class WindowIds : public ::testing::TestWithParam<std::tuple<std::string, std::optional<unsigned long>>> {};

TEST_P(WindowIds, AreDecimalOrHexadecimalAndNothingElse)
{
    const auto& [text, id] = GetParam();
    // An empty optional equals only another empty one, so a refusal cannot pass for an id of 0.
    EXPECT_EQ(TSaverCommandLine::ParseWindowId(text), id) << "'" << text << "'";
}

// Both 42 and 0x2a must give 42. The highest id taken is 0x1fffffff, and the next, 0x20000000, is
// refused. 4297064449 is 2^32 + 0x200001: cut to 32 bits it would look like a usable id, so it
// must be refused, not shortened.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowIds,
    ::testing::Values(std::tuple{"42", std::optional<unsigned long>{42}}, std::tuple{"0x2a", std::optional<unsigned long>{42}},
                      std::tuple{"0X2A", std::optional<unsigned long>{42}}, std::tuple{"0x1e00007", std::optional<unsigned long>{0x1e00007}},
                      std::tuple{"", std::optional<unsigned long>{}}, std::tuple{"0x", std::optional<unsigned long>{}},
                      std::tuple{"0", std::optional<unsigned long>{}}, std::tuple{"12a", std::optional<unsigned long>{}},
                      std::tuple{"-5", std::optional<unsigned long>{}}, std::tuple{" 42", std::optional<unsigned long>{}},
                      std::tuple{"0x-1", std::optional<unsigned long>{}},
                      std::tuple{"0x1fffffff", std::optional<unsigned long>{0x1FFFFFFF}},
                      std::tuple{"0x20000000", std::optional<unsigned long>{}},
                      std::tuple{"4297064449", std::optional<unsigned long>{}},
                      std::tuple{"99999999999999999999999", std::optional<unsigned long>{}}));

} // namespace
