/*
 * Runs the animation for 600 counted steps, with Start clicked again at multiples of 200 and solid
 * colour set at 150, and lets resident memory grow by no more than 1024 KiB between step 100 and
 * the end.
 */
#include "blobs_fast.h"
#include "field.h"
#include "form_fixture.h"
#include "platform/testing/LiveBitmaps.h"
#include "soak_rss.h"

#include <array>

using namespace quellet;

namespace {

constexpr int SoakFrames = 600;
constexpr int FramesBetweenStarts = 200;

class QuelletSoak : public ViewerFixture<TForm1, &Form1, &StopRequested> {};

TEST_F(QuelletSoak, SixHundredFramesWithStartsKeepMemoryFlat)
{
    long afterWarmUp = 0;
    long atEnd = 0;
    StepCounter steps(BlobSet);
    int frames = 0;
    Animate([&](int) {
        frames = steps.Watch();
        if (frames == 100 && afterWarmUp == 0) afterWarmUp = ResidentKiB();
        if (frames % FramesBetweenStarts == 0 && frames > 0) ClickStart();
        if (frames == 150) Form1->chbSolidColor.Checked = true;
        // The test for zero keeps the first reading if the callback runs again.
        if (frames >= SoakFrames && atEnd == 0) {
            atEnd = ResidentKiB();
            PressEscape();
        }
    }, 4 * SoakFrames);
    EXPECT_GE(frames, SoakFrames);
    EXPECT_LE(atEnd - afterWarmUp, 1024) << "resident memory went from " << afterWarmUp << " KiB to " << atEnd;
    EXPECT_EQ(LiveBitmaps(), 0);
}

} // namespace
