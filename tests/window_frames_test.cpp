// The presenter of frames on X11, against a real X server that it shares
// memory with: what it may write while the server has not yet taken a frame.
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

class HeldBackServer : public ::testing::Test {
protected:
    HeldBackServer() : window_(CreatePlainWindow(x_.Connection(), Side, Side))
    {
        opening_ = TWindowFrames::Open({}, window_, TFrameTransports::SharedMemoryOnly, TWindowEvents::Ignored, InFlight);
    }
    ~HeldBackServer() override
    {
        // Never leave the server stopped, whatever failed.
        x_.ResumeServer();
    }

    bool Put(const std::vector<TPixel>& frame)
    {
        return opening_.Frames->Put(frame.data(), Side, Side, {1, 0, 0}, {0, 0, Side, Side});
    }

    XSession x_;
    unsigned long window_;
    TWindowFrames::TOpening opening_;
};

// A segment written again before the server has taken the frame in it would
// change a frame still on its way: the server, once going again, would draw
// the later one in its place, or half of each. So with the server stopped,
// a frame for each segment goes, and the next one waits until the server
// goes on; then the window shows it whole.
TEST_F(HeldBackServer, GetsNoMoreFramesThanItHasSegments)
{
    ASSERT_TRUE(opening_.Frames) << opening_.Error;
    ASSERT_TRUE(Put(Flat(0x000000)));
    opening_.Frames->Settle();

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
    opening_.Frames->Settle();
    const Shot shot = Grab(x_.Connection(), window_, 0, 0, Side, Side);
    ASSERT_EQ(shot.width, Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) ASSERT_EQ(shot.At(x, y), 0xA0B0C0u) << "at " << x << ", " << y;
}

} // namespace
