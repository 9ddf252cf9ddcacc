/*
 * Runs the real form and checks what reaches the screen: its layout against the design, its last
 * frame against ShadeAt, and its bitmaps after closing. Animate drives each run and hands the pass
 * number to a callback, which ends the run by Escape or by closing the form. The behaviours shared
 * between viewers are run as well, through the Orlume traits.
 */
#include "blobs.h"
#include "field.h"
#include "form_design.h"
#include "form_fixture.h"
#include "platform/testing/LiveBitmaps.h"
#include "orlume_viewer.h"
#include "viewer_behaviour.h"

#include <QTest>

#include <algorithm>

using namespace orlume;

namespace {

class OrlumeForm : public ViewerFixture<TForm1, &Form1, &StopRequested> {};

TEST_F(OrlumeForm, FollowsItsDesign)
{
    EXPECT_EQ(static_cast<std::string>(Form1->Caption), "Metaballs");
    EXPECT_EQ(Window()->size(), QSize(DesignClientWidth, DesignClientHeight));
    EXPECT_EQ(WidgetOf(Form1->Image1)->geometry(), QRect(0, 0, DesignImageWidth, DesignImageHeight));
    EXPECT_EQ(Start()->geometry(), QRect(326, 8, 75, 25));
    EXPECT_EQ(QApplication::focusWidget(), Start());
    EXPECT_TRUE(Form1->KeyPreview);
    EXPECT_TRUE(Form1->DoubleBuffered) << "FormCreate ran";
    EXPECT_EQ(Window()->font().pixelSize(), 11);

    // Enlarges the window to show that nothing is anchored or stretched.
    Window()->resize(700, 500);
    EXPECT_EQ(Start()->geometry(), QRect(326, 8, 75, 25)) << "controls keep their places";
    EXPECT_EQ(WidgetOf(Form1->Image1)->geometry(), QRect(0, 0, DesignImageWidth, DesignImageHeight));
}

TEST_F(OrlumeForm, FrameSitsAtTheTopLeftWithTheBackgroundAroundIt)
{
    std::array<TBlob, BlobCount> lastDrawn{};
    Animate([&](int pass) {
        // The blobs of pass 2 are the ones left on screen once Escape ends the run in pass 3.
        if (pass == 2) lastDrawn = BlobSet;
        if (pass == 3) PressEscape();
    });
    const QImage screen = Screen();
    // ShadeAt reads the global set, so it must hold the drawn blobs again.
    BlobSet = lastDrawn;
    for (int y = 0; y < FieldSize; ++y)
        for (int x = 0; x < FieldSize; ++x)
            ASSERT_EQ(screen.pixel(x, y) & 0xFFFFFFu, ShadeAt(x, y) * GreyStep) << x << "," << y;
    const QRgb background = QApplication::palette().color(QPalette::Button).rgb();
    // (200, 0) and (0, 200) are the first pixels outside the frame.
    for (const QPoint p : {QPoint(200, 0), QPoint(319, 199), QPoint(0, 200), QPoint(319, 239), QPoint(250, 120)})
        EXPECT_EQ(screen.pixel(p), background) << p.x() << "," << p.y();
}

TEST_F(OrlumeForm, StartFramesEscapeStartCloseLeavesNothingBehind)
{
    // Escape must leave the form able to start again.
    Animate([&](int pass) {
        if (pass == 5) PressEscape();
    });
    Animate([&](int pass) {
        if (pass == 5) Form1->Close();
    });
    EXPECT_EQ(LiveBitmaps(), 0);
    Application.Run();  // ends at once and frees the forms; the leak check runs at exit
}

INSTANTIATE_TYPED_TEST_SUITE_P(Orlume, ViewerBehaviour, Orlume);

} // namespace
