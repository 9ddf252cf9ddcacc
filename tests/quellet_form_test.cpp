/*
 * Runs the fast viewer's real form and checks its layout, its pictures, its pace and how it stops.
 * The tests pass Animate a callback that gets the pass number; it saves the global BlobSet, sends
 * input or presses Escape to end the run. A picture is compared one pass after its blobs were
 * saved, since BlobSet has moved on by the time the frame is on screen. ExpectedColour works out
 * the wanted pixels independently of the viewer's drawing.
 */
#include "blobs_fast.h"
#include "field.h"
#include "form_design.h"
#include "form_fixture.h"
#include "platform/testing/LiveBitmaps.h"
#include "platform/testing/SleepWatch.h"
#include "quellet_viewer.h"
#include "viewer_behaviour.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <chrono>
#include <cmath>

using namespace quellet;

namespace {

using Clock = std::chrono::steady_clock;

// The colour of a pixel from the blobs alone, with each weight worked out
// here from its distance instead of read from the viewer's own table.
TColor ExpectedColour(const std::array<TFastBlob, BlobCount>& blobs, int x, int y, TDrawMode mode)
{
    // Eight bits on purpose: the sum wraps at 256, so five weights of 64 make 320, stored as 64,
    // which is black in both modes.
    std::uint8_t sum = 0;
    for (const TFastBlob& blob : blobs) {
        const double dx = x - blob.X, dy = y - blob.Y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Within 4 of the blob the weight stays 64, which also avoids dividing by zero at its
        // centre; beyond, it falls as 256 / d, so a distance of 10 gives 25.6, rounded to 26.
        sum = static_cast<std::uint8_t>(sum + std::lround(64.0 * (d >= 4.0 ? 4.0 / d : 1.0)));
    }
    // The two ranges don't overlap: a sum of 96 is white as an outline and black when solid, 97
    // the reverse.
    const bool white = mode == TDrawMode::Solid ? sum > 96 : sum >= 80 && sum <= 96;
    return white ? clWhite : clBlack;
}

class QuelletForm : public ViewerFixture<TForm1, &Form1, &StopRequested> {
protected:
    QWidget* SolidColor() const { return WidgetOf(Form1->chbSolidColor); }

    // Checks that the image area shows the frame of these blobs, each pixel a 4 x 4 block.
    void ExpectShows(const std::array<TFastBlob, BlobCount>& blobs, TDrawMode mode)
    {
        const QImage screen = Screen();
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(screen.pixel(x, y) & 0xFFFFFFu, ExpectedColour(blobs, x / 4, y / 4, mode)) << x << "," << y;
    }
};

TEST_F(QuelletForm, FollowsItsDesign)
{
    EXPECT_EQ(static_cast<std::string>(Form1->Caption), "Metaballs");
    EXPECT_EQ(Window()->size(), QSize(DesignClientWidth, DesignClientHeight));
    EXPECT_EQ(WidgetOf(Form1->Image1)->geometry(), QRect(0, 0, DesignImageWidth, DesignImageHeight));
    EXPECT_EQ(Start()->geometry(), QRect(326, 8, 75, 25));
    EXPECT_EQ(SolidColor()->pos(), QPoint(326, 64));
    EXPECT_EQ(SolidColor()->height(), 17);
    EXPECT_GE(SolidColor()->width(), std::max(70, SolidColor()->sizeHint().width())) << "the caption fits";
    EXPECT_EQ(static_cast<std::string>(Form1->chbSolidColor.Caption), "Solid Color");
    EXPECT_FALSE(Form1->chbSolidColor.Checked);
    EXPECT_EQ(QApplication::focusWidget(), Start());
    QTest::keyClick(Start(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), SolidColor()) << "the check box comes second in tab order";
}

TEST_F(QuelletForm, TheBoxsModeShowsFromTheNextFrameEnlargedFourTimes)
{
    std::array<TFastBlob, BlobCount> outlineFrame{}, solidFrame{}, outlineAgain{};
    // The mode is switched before the next blobs are saved, so each saved set is checked in the
    // mode its own frame was drawn with.
    Animate([&](int pass) {
        switch (pass) {
        case 1: outlineFrame = BlobSet; break;
        case 2:
            ExpectShows(outlineFrame, TDrawMode::Outline);
            QTest::mouseClick(SolidColor(), Qt::LeftButton, {}, QPoint(5, 8));
            solidFrame = BlobSet;
            break;
        case 3:
            ExpectShows(solidFrame, TDrawMode::Solid);
            QTest::keyClick(SolidColor(), Qt::Key_Space);
            outlineAgain = BlobSet;
            break;
        case 4:
            ExpectShows(outlineAgain, TDrawMode::Outline);
            PressEscape();
            break;
        }
    });
    EXPECT_FALSE(Form1->chbSolidColor.Checked);
}

TEST_F(QuelletForm, EscapeDuringThePauseEndsTheLoopAfterItWithoutAnotherFrame)
{
    std::array<TFastBlob, BlobCount> atProbe{};
    bool pressInThePause = false;
    // Lands while the loop sleeps before the next frame: posted as the
    // pause begins, it is the first event the loop finds after it.
    const TSleepWatch pause([&] {
        // Armed in pass 2 and cleared on use, so just one Escape is posted however many pauses
        // follow.
        if (!pressInThePause) return;
        pressInThePause = false;
        QCoreApplication::postEvent(QApplication::focusWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    Animate([&](int pass) {
        if (pass != 2) return;
        atProbe = BlobSet;
        pressInThePause = true;
    });
    // Copied first, because BlobSet is then rewound to pass 2 and MoveBlobs steps that global in
    // place.
    const auto ended = BlobSet;
    BlobSet = atProbe;
    MoveBlobs();
    EXPECT_EQ(ended, BlobSet) << "the frame under way was finished and stepped once, then no more";
    EXPECT_EQ(LiveBitmaps(), 0);
}

TEST_F(QuelletForm, FramesAreAtLeastAPauseApart)
{
    std::vector<Clock::time_point> frames;
    std::array<TFastBlob, BlobCount> previous{};
    Animate([&](int pass) {
        // Passes that find the blobs unmoved add no time, so the gaps measured lie between frames.
        if (BlobSet != previous) frames.push_back(Clock::now());
        previous = BlobSet;
        if (pass == 6) PressEscape();
    });
    ASSERT_GE(frames.size(), 5u);
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], std::chrono::milliseconds(100));
}

TEST_F(QuelletForm, OtherKeysWhileRunningChangeNothingButTheBoxAndEscapeStillStops)
{
    int passes = 0;
    Animate([&](int pass) {
        passes = pass;
        // Tab has to come first: it moves the focus to the box, where Space then lands.
        if (pass == 1) {
            // Tab to the box and Space on it, a letter, Enter.
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Space, Qt::Key_A, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F1})
                PressKey(Window(), key);
            EXPECT_FALSE(StopRequested);
            EXPECT_TRUE(Form1->chbSolidColor.Checked) << "Space on the box toggled it";
        }
        if (pass == 3) PressEscape();  // from the box, which has the focus now
    });
    EXPECT_EQ(passes, 3) << "the animation went on after the keys";
    EXPECT_TRUE(StopRequested);
}

INSTANTIATE_TYPED_TEST_SUITE_P(Quellet, ViewerBehaviour, Quellet);

} // namespace
