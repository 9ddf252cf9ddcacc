#include "blobs_fast.h"
#include "field.h"
#include "form_fixture.h"
#include "platform/testing/LiveBitmaps.h"
#include "soak_rss.h"

namespace {

constexpr int SoakFrames = 600;
constexpr int FramesBetweenStarts = 200;

class QuelletSoak : public ViewerFixture<TForm1, &Form1, &StopRequested> {};

TEST_F(QuelletSoak, SixHundredFramesWithStartsKeepMemoryFlat)
{
    long afterWarmUp = 0;
    long atEnd = 0;
    Animate([&](int pass) {
        // Each pass of the paced loop draws one frame.
        if (pass == 100) afterWarmUp = ResidentKiB();
        if (pass % FramesBetweenStarts == 0 && pass > 0) ClickStart();
        if (pass == 150) Form1->chbSolidColor.Checked = true;
        if (pass == SoakFrames) {
            atEnd = ResidentKiB();
            PressEscape();
        }
    }, 2 * SoakFrames);
    EXPECT_LE(atEnd - afterWarmUp, 1024) << "resident memory went from " << afterWarmUp << " KiB to " << atEnd;
    EXPECT_EQ(LiveBitmaps(), 0);
}

} // namespace
