/*
 * Checks how the platform layer's application, forms, button, check box and image control behave
 * on top of Qt. The signal test drives Application directly through a start, a burst of signals,
 * an end and a second start. The other tests build on FormFixture: SetUp shows a small form
 * defined here, synthetic Qt input or a picture assignment acts on it, and the outcome is read
 * from the form's fields, the reported error text or a grabbed image. Signal handlers and
 * Application are shared by the whole process, so the signal test sets SIGHUP and SIGTERM back to
 * their defaults when it ends.
 */
#include "form_fixture.h"
#include "platform/Bitmap.h"
#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/Form.h"
#include "platform/Image.h"

#include <QTest>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/time.h>
#include <vector>

namespace {

// Returns the handler now set for a signal.
void (*HandlerOf(int signal))(int)
{
    // With no new action given, sigaction only reports the current one, so asking leaves the
    // handler in place.
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(Signals, FollowWhatTheProgramInheritedAndEndItCleanly)
{
    // This must precede Initialize, which keeps a hangup that it finds ignored.
    signal(SIGHUP, SIG_IGN);  // as nohup starts a program
    int argc = 1;
    char name[] = "signal_test";
    char* argv[] = {name, nullptr};
    const TCommandLine commandLine({.Name = name});
    Application.Initialize(argc, argv, commandLine);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN) << "an inherited ignored hangup stays ignored";
    EXPECT_EQ(HandlerOf(SIGPIPE), SIG_IGN) << "a write to a lost display fails instead of killing";
    EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);

    // The watchdog that a signal arms would end this test with status 0 if
    // the storm below took longer than its second: held back, and dropped
    // at the end, it cannot cut the test short.
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    // Blocking only delays delivery: an alarm that fires meanwhile stays pending, which is why it
    // is drained before the mask is lifted.
    sigprocmask(SIG_BLOCK, &alarmOnly, nullptr);

    // Enough signals to fill the handler's pipe, so that its writes fail.
    for (int i = 0; i < 70000; ++i) raise(SIGTERM);
    // A Linux pipe holds 65536 bytes by default, so at one byte or more per signal the 70000
    // signals overrun it and the next raise meets a full pipe. EINTR is a value that a write
    // refused by a full pipe would not set itself, so any change shows.
    errno = EINTR;
    raise(SIGTERM);
    EXPECT_EQ(errno, EINTR) << "the handler leaves errno as it was, though its write failed";
    EXPECT_FALSE(Application.Terminated()) << "nothing happens inside the handler itself";
    // Waits at most 200 * 10 ms = 2 s, and stops as soon as the request has been taken up.
    for (int pass = 0; pass < 200 && !Application.Terminated(); ++pass) {
        Application.ProcessMessages();
        QTest::qSleep(10);
    }
    EXPECT_TRUE(Application.Terminated()) << "the next message processing ends the program";
    itimerval watchdog{};
    getitimer(ITIMER_REAL, &watchdog);
    // Neither part is ever negative, so the sum is zero only when the timer is disarmed.
    EXPECT_EQ(watchdog.it_value.tv_sec + watchdog.it_value.tv_usec, 0) << "taken up, the request disarms the watchdog";

    FinalizeApplication();
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_IGN) << "an ending program is not ended by the signal instead";
    EXPECT_EQ(HandlerOf(SIGPIPE), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGALRM), SIG_DFL) << "the watchdog is gone";
    const timespec none{};
    // With a zero timeout this takes a pending alarm, or returns at once when there is none. It
    // has to run before the unblocking: SIGALRM has its default action again, and a pending one
    // would end the process on delivery.
    while (sigtimedwait(&alarmOnly, nullptr, &none) == SIGALRM) {
    }
    sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);

    // Started again in the same process, the program catches what it left ignored.
    Application.Initialize(argc, argv, commandLine);
    // FinalizeApplication left SIGTERM at SIG_IGN, which looks the same as an inherited ignore.
    // The second start has to tell its own leftover from the hangup that was ignored before the
    // first.
    EXPECT_NE(HandlerOf(SIGTERM), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN) << "the inherited one stays ignored";
    FinalizeApplication();
    // SIGTERM is still ignored after FinalizeApplication, and later tests in this process would
    // otherwise start with both settings.
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

// A form with a button and a check box, as a viewer's design builds it.
class TwoControlForm : public TForm {
public:
    // The controls are members built with this form as parent, so they exist before the body sets
    // them up. The handlers capture this and are valid only while the form lives.
    TwoControlForm()
    {
        ClientWidth = 200;
        ClientHeight = 100;
        Button.SetBounds(10, 10, 75, 25);
        Button.Caption = "Go";
        Button.TabOrder = 0;
        Button.OnClick = [this] { ++clicks; };
        Box.SetBounds(10, 50, 70, 17);
        Box.Caption = "Box";
        Box.TabOrder = 1;
        // The key is recorded before it is cleared, so keys also lists swallowed ones. Setting it
        // to zero is what stops it from going on to the control.
        OnKeyDown = [this](Word& key) {
            keys.push_back(key);
            if (key == swallow) key = 0;
        };
    }
    TButton Button{this};
    TCheckBox Box{this};
    std::vector<Word> keys;
    // Zero swallows nothing, since clearing a key that is already zero changes nothing.
    Word swallow = 0;
    int clicks = 0;
};

class FormLayer : public FormFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the form is shown. ShowMainForm then sets the pointer,
        // which is null until that point.
        FormFixture::SetUp();
        ShowMainForm(form);
    }
    TwoControlForm* form = nullptr;
};

TEST_F(FormLayer, KeyPreviewShowsEachKeyOnceBeforeTheFocusedControl)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(form->keys.empty()) << "without KeyPreview the focused control's keys stay its own";

    form->KeyPreview = true;
    QTest::keyClick(WidgetOf(form->Button), Qt::Key_Escape);
    QTest::keyClick(WidgetOf(form->Button), Qt::Key_A);
    // Qt offers a key that a widget ignores to its parent, so a form that previews keys could see
    // the same press a second time on the way up.
    EXPECT_EQ(form->keys, (std::vector<Word>{VK_ESCAPE, 'A'})) << "once each, though the button passes them on";

    form->swallow = VK_SPACE;
    QTest::keyClick(WidgetOf(form->Button), Qt::Key_Space);
    EXPECT_EQ(form->clicks, 0) << "a swallowed key never reaches the button";
}

TEST_F(FormLayer, ButtonAndCheckBoxFollowTheTabOrderAndAnswerSpace)
{
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(form->Button)) << "first in tab order has the focus";
    QTest::keyClick(WidgetOf(form->Button), Qt::Key_Space);
    EXPECT_EQ(form->clicks, 1);
    QTest::mouseClick(WidgetOf(form->Button), Qt::LeftButton);
    EXPECT_EQ(form->clicks, 2);

    QTest::keyClick(WidgetOf(form->Button), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(form->Box));
    EXPECT_FALSE(form->Box.Checked);
    QTest::keyClick(WidgetOf(form->Box), Qt::Key_Space);
    EXPECT_TRUE(form->Box.Checked);
    // Clicks near the left edge at half of the 17 pixel height, not at the centre, which QTest
    // would use by default.
    QTest::mouseClick(WidgetOf(form->Box), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(form->Box.Checked);
}

TEST_F(FormLayer, AHandlerThatThrowsIsReportedAndTheProgramGoesOn)
{
    form->Button.OnClick = [this] {
        // Counting comes before the throw, so the failed click counts too: the first click gives 1
        // and throws, the second gives 2 and returns normally.
        if (++form->clicks == 1) throw std::runtime_error("the first click fails");
    };
    form->KeyPreview = true;
    form->OnKeyDown = [](Word&) { throw std::logic_error("keys fail"); };

    testing::internal::CaptureStderr();
    QTest::mouseClick(WidgetOf(form->Button), Qt::LeftButton);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("form_test: the first click fails"), std::string::npos) << said;
    EXPECT_EQ(TakeMessageBox(), "the first click fails");
    EXPECT_FALSE(Application.Terminated());

    QTest::mouseClick(WidgetOf(form->Button), Qt::LeftButton);
    EXPECT_EQ(form->clicks, 2) << "the button still works";
    // TakeMessageBox also clears what it returns, or the first click's message would still be
    // here.
    EXPECT_EQ(TakeMessageBox(), "") << "and reports nothing when nothing fails";

    testing::internal::CaptureStderr();
    QTest::keyClick(WidgetOf(form->Button), Qt::Key_Space);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("keys fail"), std::string::npos);
    EXPECT_EQ(TakeMessageBox(), "keys fail");
    EXPECT_EQ(form->clicks, 3) << "a key whose handler threw still reaches the control";
}

TEST_F(FormLayer, ClosingTheMainFormTerminatesTheApplication)
{
    EXPECT_FALSE(Application.Terminated());
    form->Close();
    // No messages are processed in between, so Close has to take effect before it returns.
    EXPECT_TRUE(Application.Terminated());
}

// An image control alone on a form, for checking how pictures are drawn.
class ImageForm : public TForm {
public:
    ImageForm()
    {
        ClientWidth = 330;
        ClientHeight = 250;
        // The form is 10 pixels larger than the control each way, so the whole control is visible
        // in a grab.
        Image.SetBounds(0, 0, 320, 240);
    }
    TImage Image{this};
};

class ImageLayer : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ShowMainForm(form);
    }

    // A picture in which every pixel has its own colour.
    static void Paint(TBitmap& bitmap)
    {
        // The column goes into the high byte and the row into the middle one, so pixel (3, 2)
        // becomes 0x030207. Colours stay distinct while both sizes are at most 256, and the 7
        // keeps pixel (0, 0) from being plain black.
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) bitmap.Canvas.Pixels[x][y] = static_cast<TColor>(x * 0x10000 + y * 0x100 + 7);
    }
    ImageForm* form = nullptr;
};

TEST_F(ImageLayer, UnstretchedPictureSitsAtTheTopLeftOverTheBackground)
{
    const QRgb background = QApplication::palette().color(QPalette::Button).rgb();
    EXPECT_FALSE(form->Image.Picture.Graphic);
    EXPECT_EQ(Grab(*form).pixel(10, 10), background) << "an empty image shows the background";

    {
        TBitmap bitmap(200, 200);
        Paint(bitmap);
        form->Image.Picture.Graphic = bitmap;
        bitmap.Canvas.Pixels[0][0] = clWhite;  // the control keeps its own copy
    }
    EXPECT_TRUE(form->Image.Picture.Graphic);
    const QImage screen = Grab(*form);
    // Starts at (0, 0), the pixel turned white in the source after the assignment, so a shared
    // picture would fail here. The mask drops the alpha byte of QRgb.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7) ASSERT_EQ(screen.pixel(x, y) & 0xFFFFFFu, static_cast<QRgb>(x * 0x10000 + y * 0x100 + 7));
    // Column 200 and row 200 are the first ones outside the picture, and (319, 239) is the
    // control's last pixel.
    EXPECT_EQ(screen.pixel(200, 10), background);
    EXPECT_EQ(screen.pixel(10, 200), background);
    EXPECT_EQ(screen.pixel(319, 239), background);
}

TEST_F(ImageLayer, EachAssignmentReplacesThePictureWhateverItsSize)
{
    const QRgb background = QApplication::palette().color(QPalette::Button).rgb();
    TBitmap first(200, 200), second(200, 200), smaller(50, 40);
    Paint(first);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) second.Canvas.Pixels[x][y] = 0x102030;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) smaller.Canvas.Pixels[x][y] = 0xA0B0C0;

    form->Image.Picture.Graphic = first;
    form->Image.Picture.Graphic = second;
    EXPECT_EQ(Grab(*form).pixel(150, 150) & 0xFFFFFFu, 0x102030u) << "a frame of the same size replaces the last";
    form->Image.Picture.Graphic = smaller;
    const QImage screen = Grab(*form);
    // (49, 39) is the last pixel of the 50 by 40 picture, while the two points below lie outside
    // it but inside the earlier 200 by 200 one.
    EXPECT_EQ(screen.pixel(49, 39) & 0xFFFFFFu, 0xA0B0C0u);
    EXPECT_EQ(screen.pixel(60, 10), background) << "nothing of the larger picture is left";
    EXPECT_EQ(screen.pixel(150, 150), background);
}

// The scale is exactly 4 both ways, 320 / 80 and 240 / 60, so each source pixel must cover a 4 by
// 4 block. Screen pixel (7, 4) shows source pixel (1, 1), 0x010107; smoothing would mix colours at
// the block edges and fail.
TEST_F(ImageLayer, StretchedPictureFillsTheControlInSharpBlocks)
{
    form->Image.Stretch = true;
    TBitmap bitmap(80, 60);
    Paint(bitmap);
    form->Image.Picture.Graphic = bitmap;
    const QImage screen = Grab(*form);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(screen.pixel(x, y) & 0xFFFFFFu, static_cast<QRgb>((x / 4) * 0x10000 + (y / 4) * 0x100 + 7)) << x << "," << y;
}

} // namespace
