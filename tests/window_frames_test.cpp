// The presenter of frames on X11, against a real X server that it shares
// memory with: what it may write while the server has not yet taken a
// frame, and the frame it keeps for the window's exposures.
#include "platform/WindowFrames.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int Side = 64;
constexpr std::size_t InFlight = 3;

// A frame of one colour.
std::vector<TPixel> Flat(TPixel colour) { return std::vector<TPixel>(static_cast<std::size_t>(Side) * Side, colour); }

// A frame of its own colour at each pixel.
std::vector<TPixel> Painted(TPixel base)
{
    std::vector<TPixel> frame;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) frame.push_back(base + static_cast<TPixel>(y << 8 | x));
    return frame;
}

class Frames : public ::testing::Test {
protected:
    Frames() : window_(CreatePlainWindow(x_.Connection(), Side, Side))
    {
        opening_ = TWindowFrames::Open({}, window_, TFrameTransports::SharedMemoryOnly, TWindowEvents::Ignored, InFlight);
    }
    ~Frames() override
    {
        // Never leave the server stopped, whatever failed.
        x_.ResumeServer();
    }

    bool Put(const std::vector<TPixel>& frame)
    {
        return opening_.Value->Put(frame.data(), Side, Side, {1, 0, 0}, {0, 0, Side, Side});
    }
    // Says where the window differs from the frame.
    std::string WhatIsWrongWithWindow(const std::vector<TPixel>& frame) const
    {
        const Shot shot = Grab(x_.Connection(), window_, 0, 0, Side, Side);
        if (shot.width != Side) return "the window cannot be read";
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                if (shot.At(x, y) != frame[static_cast<std::size_t>(y) * Side + x])
                    return "at " + std::to_string(x) + ", " + std::to_string(y);
        return {};
    }
    std::vector<TPixel> Kept() const
    {
        std::vector<TPixel> kept(static_cast<std::size_t>(Side) * Side);
        return opening_.Value->CopyLast(kept.data()) ? kept : std::vector<TPixel>{};
    }

    XSession x_;
    unsigned long window_;
    TOpening<TWindowFrames> opening_;
};

// A segment written again before the server has taken the frame in it would
// change a frame still on its way: the server, once going again, would draw
// the later one in its place, or half of each. So with the server stopped,
// a frame for each segment goes, and the next one waits until the server
// goes on; then the window shows it whole.
TEST_F(Frames, GoNoMoreThanTheSegmentsWhileTheServerIsHeldBack)
{
    ASSERT_TRUE(opening_.Value) << opening_.Error;
    ASSERT_TRUE(Put(Flat(0x000000)));
    opening_.Value->Settle();

    x_.SuspendServer();
    const TPixel colours[InFlight] = {0x102030, 0x405060, 0x708090};
    std::vector<std::vector<TPixel>> frames;
    for (const TPixel colour : colours) frames.push_back(Flat(colour));
    for (const auto& frame : frames) ASSERT_TRUE(Put(frame)) << "a free segment for each frame";
    const std::vector<TPixel> last = Flat(0xA0B0C0);
    auto putting = std::async(std::launch::async, [&] { return Put(last); });
    // A presenter that does not wait is through in microseconds.
    EXPECT_EQ(putting.wait_for(1s), std::future_status::timeout) << "a frame written over one the server has not taken";

    x_.ResumeServer();
    ASSERT_EQ(putting.wait_for(PictureTime), std::future_status::ready) << "the frame goes once the server does";
    EXPECT_TRUE(putting.get());
    opening_.Value->Settle();
    EXPECT_EQ(WhatIsWrongWithWindow(last), "");
}

// Frames whose caller keeps what it shows keep nothing of their own, not
// even a frame that went whole into a segment: none to copy out, and none
// put again over what the window shows.
TEST_F(Frames, KeepNoneWhereTheCallerKeepsItsOwn)
{
    const TOpening<TWindowFrames> own =
        TWindowFrames::Open({}, window_, TFrameTransports::SharedMemoryOnly, TWindowEvents::Ignored, InFlight, nullptr, TLastFrame::CallersOwn);
    ASSERT_TRUE(own.Value) << own.Error;
    const std::vector<TPixel> frame = Painted(0x400000);
    ASSERT_TRUE(own.Value->Put(frame.data(), Side, Side, {1, 0, 0}, {0, 0, Side, Side}));
    std::vector<TPixel> copy(frame.size());
    EXPECT_FALSE(own.Value->CopyLast(copy.data()));
    const std::vector<TPixel> flat = Flat(0x123456);
    own.Value->Fill({{0, 0, Side, Side}}, flat.front());
    EXPECT_TRUE(own.Value->PutAgain());
    own.Value->Settle();
    EXPECT_EQ(WhatIsWrongWithWindow(flat), "");
}

// A frame that went whole into a segment is kept there, not copied: it is
// still the frame kept when puts of part of it, and of all of it, have come
// round to that segment again; and a new frame replaces it wherever it went,
// sent only where it is shown.
TEST_F(Frames, KeepTheLastFrameThroughEveryPutAgain)
{
    ASSERT_TRUE(opening_.Value) << opening_.Error;
    const std::vector<TPixel> frame = Painted(0x400000);
    ASSERT_TRUE(Put(frame));
    const TFramePlacement asItCame{1, 0, 0};
    for (std::size_t i = 0; i < 2 * InFlight; ++i) {
        // A corner first, as many times as there are segments and once more, then the whole.
        const TArea shown = i <= InFlight ? TArea{0, 0, Side / 2, Side / 3} : TArea{0, 0, Side, Side};
        ASSERT_TRUE(opening_.Value->PutAgain(asItCame, shown));
        ASSERT_TRUE(Kept() == frame) << "after " << i + 1 << " puts again";
    }
    ASSERT_TRUE(opening_.Value->PutAgain(asItCame, {0, 0, Side, Side}));
    opening_.Value->Settle();
    EXPECT_EQ(WhatIsWrongWithWindow(frame), "");

    const std::vector<TPixel> next = Painted(0x800000);
    ASSERT_TRUE(opening_.Value->Put(next.data(), Side, Side, asItCame, {0, 0, Side / 2, Side}));
    EXPECT_TRUE(Kept() == next) << "a frame put in part";
    // Only the part shown went: the rest of the window keeps the frame before.
    opening_.Value->Settle();
    std::vector<TPixel> halves = frame;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side / 2; ++x) halves[static_cast<std::size_t>(y) * Side + x] = next[static_cast<std::size_t>(y) * Side + x];
    EXPECT_EQ(WhatIsWrongWithWindow(halves), "");
}

} // namespace
