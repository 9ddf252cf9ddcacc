#include "platform/ForeignWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace {

class WindowIds : public ::testing::TestWithParam<std::tuple<std::string, std::optional<unsigned long>>> {};

TEST_P(WindowIds, AreDecimalOrHexadecimalAndNothingElse)
{
    const auto& [text, id] = GetParam();
    EXPECT_EQ(TForeignWindow::ParseWindowId(text), id) << "'" << text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WindowIds,
    ::testing::Values(std::tuple{"42", std::optional<unsigned long>{42}}, std::tuple{"0x2a", std::optional<unsigned long>{42}},
                      std::tuple{"0X2A", std::optional<unsigned long>{42}}, std::tuple{"0x1e00007", std::optional<unsigned long>{0x1e00007}},
                      std::tuple{"", std::optional<unsigned long>{}}, std::tuple{"0x", std::optional<unsigned long>{}},
                      std::tuple{"0", std::optional<unsigned long>{}}, std::tuple{"12a", std::optional<unsigned long>{}},
                      std::tuple{"-5", std::optional<unsigned long>{}}, std::tuple{" 42", std::optional<unsigned long>{}},
                      std::tuple{"0x-1", std::optional<unsigned long>{}},
                      std::tuple{"99999999999999999999999", std::optional<unsigned long>{}}));

struct ScaleCase {
    int frameWidth, frameHeight, windowWidth, windowHeight, scale;
};

void PrintTo(const ScaleCase& c, std::ostream* out)
{
    *out << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x" << c.windowHeight;
}

class Scales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scales, AreTheLargestWholeNumberThatFits)
{
    const ScaleCase c = GetParam();
    EXPECT_EQ(TForeignWindow::ScaleToFit(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Windows, Scales,
                         ::testing::Values(ScaleCase{200, 200, 640, 480, 2}, ScaleCase{80, 60, 640, 480, 8},
                                           ScaleCase{80, 60, 421, 301, 5}, ScaleCase{200, 200, 1920, 1080, 5},
                                           ScaleCase{200, 200, 399, 1000, 1}, ScaleCase{200, 200, 100, 100, 1},
                                           ScaleCase{80, 60, 0, 0, 1}));

} // namespace
