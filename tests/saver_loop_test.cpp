// The screensaver mode's loop over a scripted screen: which animation is
// drawn where, which moves on, and when the loop ends; and which input ends
// an overlay.
#include "platform/InputEnding.h"
#include "platform/SaverLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// An animation whose one-pixel frame names it and its steps: "id.steps".
class TCountingAnimation final : public TSaverAnimation {
public:
    explicit TCountingAnimation(int id) : id_(id) {}
    const TBitmap& Render() override
    {
        frame_.ScanLine(0)[0] = static_cast<TPixel>(id_ * 1000 + steps_);
        return frame_;
    }
    void Step() override { ++steps_; }

private:
    int id_;
    int steps_ = 0;
    TBitmap frame_{1, 1};
};

// One turn of the screen: how many parts it has and which it wants.
struct TTurn {
    int parts;
    std::vector<bool> wanted;
};

// A screen that goes through its turns, one per wait, and then ends; it
// writes down each frame shown as "part:id.steps".
class TScriptedScreen final : public TSaverScreen {
public:
    explicit TScriptedScreen(std::vector<TTurn> turns) : turns_(std::move(turns)) {}
    int Animations() const override { return turns_[turn_].parts; }
    bool Wants(int animation) const override
    {
        const std::vector<bool>& wanted = turns_[turn_].wanted;
        return animation >= 0 && animation < static_cast<int>(wanted.size()) && wanted[animation];
    }
    void Present(const TBitmap& frame, int animation) override
    {
        const TPixel shown = frame.ScanLine(0)[0];
        said += std::to_string(animation) + ":" + std::to_string(shown / 1000) + "." + std::to_string(shown % 1000) + " ";
    }
    bool Wait(std::chrono::microseconds duration) override
    {
        pauses.push_back(duration);
        said += "| ";
        return ++turn_ < turns_.size();
    }
    bool Broken() const override { return breaks; }

    std::string said;
    // Whether it ends as a broken connection does.
    bool breaks = false;
    std::vector<std::chrono::microseconds> pauses;

private:
    std::vector<TTurn> turns_;
    std::size_t turn_ = 0;
};

TEST(SaverLoop, DrawsEachWantedPartsOwnAnimationAndMovesOnlyThat)
{
    TScriptedScreen screen({
        {2, {true, true}},    // both drawn at once
        {2, {false, true}},   // the first covered: its animation waits
        {3, {true, true, true}},  // a part comes: a fresh animation
        {1, {true}},          // two go
        {2, {true, true}},    // one comes again: fresh, not the one that went
    });
    int made = 0;
    EXPECT_EQ(RunSaverLoop(screen, [&] { return std::make_unique<TCountingAnimation>(made++); }, std::chrono::microseconds(1234)), 0);
    EXPECT_EQ(screen.said, "0:0.0 1:1.0 | "
                           "1:1.1 | "
                           "0:0.1 1:1.2 2:2.0 | "
                           "0:0.2 | "
                           "0:0.3 1:3.0 | ");
    EXPECT_EQ(made, 4);
    EXPECT_EQ(screen.pauses, std::vector<std::chrono::microseconds>(5, std::chrono::microseconds(1234)));
}

TEST(SaverLoop, DrawsNothingWhereNothingIsWantedOrThereAreNoParts)
{
    TScriptedScreen screen({{0, {}}, {2, {false, false}}, {2, {true, false}}});
    int made = 0;
    RunSaverLoop(screen, [&] { return std::make_unique<TCountingAnimation>(made++); }, std::chrono::microseconds(0));
    EXPECT_EQ(screen.said, "| | 0:0.0 | ");
    EXPECT_EQ(made, 2);
}

TEST(SaverLoop, EndsWithOneWhenTheScreensConnectionBroke)
{
    TScriptedScreen screen(std::vector<TTurn>{{1, {true}}});
    screen.breaks = true;
    EXPECT_EQ(RunSaverLoop(screen, [] { return std::make_unique<TCountingAnimation>(0); }, std::chrono::microseconds(0)), 1);
}

// What the pointer does, from where it came in: the positions it moves to,
// and whether that ends the overlay.
struct PointerCase {
    const char* name;
    std::vector<std::pair<int, int>> moves;
    bool ends;
};

void PrintTo(const PointerCase& c, std::ostream* out) { *out << c.name; }

class PointerMotion : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerMotion, EndsTheOverlayOnlyBeyondAJitter)
{
    TInputEnding ending;
    ending.PointerEntered(100, 100);
    for (const auto& [x, y] : GetParam().moves) ending.PointerMoved(x, y);
    EXPECT_EQ(ending.Ended(), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PointerMotion,
    ::testing::Values(PointerCase{"JitterBackAndForth", {{101, 100}, {99, 101}, {102, 98}, {100, 100}}, false},
                      PointerCase{"CreepingToTheEdgeOfStill", {{101, 101}, {102, 102}, {103, 103}, {104, 104}}, false},
                      PointerCase{"OnePixelPastItAcross", {{105, 100}}, true},
                      PointerCase{"OnePixelPastItDown", {{100, 95}}, true},
                      PointerCase{"CreepingPastIt", {{102, 100}, {104, 100}, {106, 100}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputEnding, ComesWithAPressAndFromWhereThePointerIsSeenAnew)
{
    TInputEnding pressed;
    EXPECT_FALSE(pressed.Ended());
    pressed.Pressed();
    EXPECT_TRUE(pressed.Ended());

    // Into another surface, at a place far from the first: no motion yet.
    TInputEnding elsewhere;
    elsewhere.PointerEntered(10, 10);
    elsewhere.PointerEntered(900, 500);
    elsewhere.PointerMoved(901, 501);
    EXPECT_FALSE(elsewhere.Ended());
    elsewhere.PointerMoved(910, 500);
    EXPECT_TRUE(elsewhere.Ended());

    // A motion told of first is where the pointer is seen first.
    TInputEnding unseen;
    unseen.PointerMoved(300, 300);
    unseen.PointerMoved(302, 301);
    EXPECT_FALSE(unseen.Ended());
}

} // namespace
