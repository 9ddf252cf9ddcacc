#include "form_fixture.h"
#include "platform/testing/LiveBitmaps.h"
#include "platform/Bitmap.h"
#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/CommandLine.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Random.h"
#include "platform/testing/ReplayRandomize.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <utility>
#include <cerrno>
#include <csignal>
#include <sys/time.h>
#include <set>
#include <stdexcept>

namespace {

TEST(Bitmap, PixelsReadBackWhatWasWrittenAndIgnoreWritesOutside)
{
    TBitmap bitmap(3, 2);
    bitmap.Canvas.Pixels[2][1] = 0x123456;
    bitmap.Canvas.Pixels[0][0] = 0xFFFFFF;
    bitmap.Canvas.Pixels[3][0] = 0xABCDEF;
    bitmap.Canvas.Pixels[-1][1] = 0xABCDEF;
    EXPECT_EQ(static_cast<TColor>(bitmap.Canvas.Pixels[2][1]), 0x123456u);
    EXPECT_EQ(static_cast<TColor>(bitmap.Canvas.Pixels[0][0]), 0xFFFFFFu);
    EXPECT_EQ(static_cast<TColor>(bitmap.Canvas.Pixels[3][0]), clBlack);
    EXPECT_EQ(bitmap.ScanLine(1)[2], PixelOf(0x123456)) << "stored in row order, opaque";
    EXPECT_EQ(bitmap.ScanLine(0)[1], PixelOf(clBlack)) << "a new bitmap is black";
    EXPECT_EQ(bitmap.ScanLine(1)[0], PixelOf(clBlack));
}

// Every way out of a 3 x 2 bitmap, in each axis and both: reads black, writes ignored.
class PixelsOutside : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PixelsOutside, ReadBlackAndIgnoreWrites)
{
    const auto [x, y] = GetParam();
    TBitmap bitmap(3, 2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) bitmap.Canvas.Pixels[column][row] = 0x102030;
    bitmap.Canvas.Pixels[x][y] = 0xABCDEF;
    EXPECT_EQ(static_cast<TColor>(bitmap.Canvas.Pixels[x][y]), clBlack);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(bitmap.ScanLine(row)[column], PixelOf(0x102030)) << "the write reached " << column << "," << row;
}

INSTANTIATE_TEST_SUITE_P(EveryEdge, PixelsOutside,
                         ::testing::Values(std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, -1}, std::pair{0, 2},
                                           std::pair{2, 2}, std::pair{3, 1}, std::pair{-1, -1}, std::pair{3, 2},
                                           std::pair{std::numeric_limits<int>::min(), 0}, std::pair{0, std::numeric_limits<int>::max()}));

TEST(Bitmap, CountsLiveInstances)
{
    const int before = LiveBitmaps();
    {
        TBitmap a(1, 1), b(2, 2);
        EXPECT_EQ(LiveBitmaps(), before + 2);
    }
    EXPECT_EQ(LiveBitmaps(), before);
}

TEST(Random, StaysInRangeAndCoversItEvenly)
{
    RandSeed(7);
    for (const int range : {1, 3, 48, 200, 1 << 30}) {
        std::array<int, 200> hits{};
        for (int i = 0; i < 60000; ++i) {
            const int value = Random(range);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, range);
            if (range <= 200) ++hits[value];
        }
        if (range > 200) continue;
        const double expected = 60000.0 / range;
        for (int v = 0; v < range; ++v) EXPECT_NEAR(hits[v], expected, 6 * std::sqrt(expected) + 1) << range << ":" << v;
    }
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
}

TEST(Random, RandomizeNeverRepeatsAndAReplayGuardReplaysUntilItEnds)
{
    std::set<std::array<int, 4>> sequences;
    for (int i = 0; i < 1000; ++i) {
        Randomize();
        sequences.insert({Random(1 << 30), Random(1 << 30), Random(1 << 30), Random(1 << 30)});
    }
    EXPECT_EQ(sequences.size(), 1000u) << "calls within the same millisecond still differ";

    const auto draws = [] {
        std::array<int, 6> values{};
        for (int& value : values) {
            Randomize();
            value = Random(1000000);
        }
        return values;
    };
    const auto replay = [&] {
        const TReplayRandomize guard(99);
        return draws();
    };
    const auto first = replay();
    EXPECT_EQ(replay(), first);
    EXPECT_NE(first[0], first[1]) << "each Randomize still starts a new sequence";
    EXPECT_NE(draws(), first) << "the clock seeds again once the guard is gone";
}

// A command line and what the program does with it, before any display.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> words;
    std::optional<int> status;
    const char* printed;  // what stdout (status 0) or stderr (status 2) must contain
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {
protected:
    static TProgramAbout About()
    {
        return {.Name = "viewer", .Version = "9.8.7", .Summary = "Shows things.", .Description = "Keys: Escape.\n",
                .Options = {{"delay", "MICROSECONDS", "pause between frames"}, {"root", "", "draw on the desktop"}}};
    }
};

TEST_P(CommandLine, IsAnsweredOrRefusedOrPassedOn)
{
    const CommandLineCase c = GetParam();
    std::vector<std::string> words{"viewer"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    TCommandLine commandLine(About());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> status = commandLine.Read(static_cast<int>(words.size()), argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    if (status == 0) {
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        EXPECT_EQ(err, "");
    } else if (status == 2) {
        EXPECT_EQ(err.rfind(std::string("viewer: ") + c.printed, 0), 0u) << err;
        EXPECT_EQ(out, "");
    } else {
        EXPECT_EQ(out + err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    ::testing::Values(CommandLineCase{"Nothing", {}, std::nullopt, ""},
                      CommandLineCase{"Help", {"--help"}, 0, "Usage: viewer [OPTION]...\nShows things.\n\nKeys: Escape.\n"},
                      CommandLineCase{"HelpListsTheOwnOptions", {"--help"}, 0, "  --delay MICROSECONDS  pause between frames\n"},
                      CommandLineCase{"HelpNamesTheManual", {"--help"}, 0, "man 6 viewer"},
                      CommandLineCase{"Version", {"--version"}, 0, "viewer 9.8.7\n"},
                      CommandLineCase{"HelpAfterToolkitOptions", {"-platform", "xcb", "--help"}, 0, "Usage"},
                      CommandLineCase{"UnknownOption", {"--colour"}, 2, "unknown option '--colour'"},
                      CommandLineCase{"UnknownAfterAGoodOne", {"--root", "-x"}, 2, "unknown option '-x'"},
                      CommandLineCase{"StrayWord", {"file.png"}, 2, "unexpected argument 'file.png'"},
                      CommandLineCase{"MissingValue", {"--delay"}, 2, "option '--delay' needs a value"},
                      CommandLineCase{"ValueForASwitch", {"--root=yes"}, 2, "option '--root=yes' takes no value"},
                      CommandLineCase{"ToolkitOptions", {"-platform", "offscreen", "--display", ":3", "-reverse"}, std::nullopt, ""},
                      CommandLineCase{"ToolkitValueAfterEquals", {"--display=:3"}, 2, "option '--display=:3' must have its value apart: '--display :3'"},
                      CommandLineCase{"OwnOptions", {"--delay", "500", "--root"}, std::nullopt, ""},
                      CommandLineCase{"EndOfOptions", {"--root", "--"}, std::nullopt, ""},
                      CommandLineCase{"WordAfterTheEndOfOptions", {"--", "--help"}, 2, "unexpected argument '--help'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, FitsInEightyColumnsAndKeepsEveryWordInOrder)
{
    const std::string summary = "Shows a great many things of every kind, with a summary long enough to need a second line.";
    const std::string description = "First paragraph, which goes on and on about what the program shows and how, well past "
                                    "the end of one line.\n\nSecond paragraph.";
    const std::string help = "what this option does, told at such length that it cannot fit on the line it begins";
    const TCommandLine commandLine({.Name = "viewer", .Summary = summary, .Description = description,
                                    .Options = {{"a-rather-long-option", "VALUE", help}}});
    const std::string text = commandLine.Help();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    const auto words = [](const std::string& of) {
        std::vector<std::string> found;
        std::istringstream in(of);
        for (std::string word; in >> word;) found.push_back(word);
        return found;
    };
    const std::vector<std::string> all = words(text);
    for (const std::string& expected : {summary + " " + description, "--a-rather-long-option VALUE " + help}) {
        const std::vector<std::string> wanted = words(expected);
        EXPECT_NE(std::search(all.begin(), all.end(), wanted.begin(), wanted.end()), all.end()) << expected << "\n" << text;
    }
    EXPECT_NE(text.find("line.\n\nSecond paragraph.\n"), std::string::npos) << "paragraphs stay apart\n" << text;
    EXPECT_NE(text.find("\n                        "), std::string::npos) << "an option's text goes on in its column\n" << text;
}

TEST(CommandLineValues, AreWhatWasGiven)
{
    TCommandLine commandLine({.Name = "viewer", .Options = {{"delay", "N", ""}, {"root", "", ""}, {"window-id", "ID", ""}}});
    char a0[] = "viewer", a1[] = "--delay=250", a2[] = "-window-id", a3[] = "0x2a";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    ASSERT_EQ(commandLine.Read(4, argv), std::nullopt);
    EXPECT_EQ(commandLine.ValueOf("delay"), "250");
    EXPECT_EQ(commandLine.ValueOf("window-id"), "0x2a");
    EXPECT_FALSE(commandLine.Has("root"));
    EXPECT_EQ(commandLine.ValueOf("root"), std::nullopt);

    char b1[] = "-display", b2[] = ":7";
    char* toolkit[] = {a0, b1, b2, nullptr};
    ASSERT_EQ(commandLine.Read(3, toolkit), std::nullopt);
    EXPECT_EQ(commandLine.ValueOf("display"), ":7") << "the toolkit's values are known too";
}

// Returns the handler now set for a signal.
void (*HandlerOf(int signal))(int)
{
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(Signals, FollowWhatTheProgramInheritedAndEndItCleanly)
{
    signal(SIGHUP, SIG_IGN);  // as nohup starts a program
    int argc = 1;
    char name[] = "signal_test";
    char* argv[] = {name, nullptr};
    Application.Initialize(argc, argv);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN) << "an inherited ignored hangup stays ignored";
    EXPECT_EQ(HandlerOf(SIGPIPE), SIG_IGN) << "a write to a lost display fails instead of killing";
    EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);

    // The watchdog that a signal arms would end this test with status 0 if
    // the storm below took longer than its second: held back, and dropped
    // at the end, it cannot cut the test short.
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    sigprocmask(SIG_BLOCK, &alarmOnly, nullptr);

    // Enough signals to fill the handler's pipe, so that its writes fail.
    for (int i = 0; i < 70000; ++i) raise(SIGTERM);
    errno = EINTR;
    raise(SIGTERM);
    EXPECT_EQ(errno, EINTR) << "the handler leaves errno as it was, though its write failed";
    EXPECT_FALSE(Application.Terminated()) << "nothing happens inside the handler itself";
    for (int pass = 0; pass < 200 && !Application.Terminated(); ++pass) {
        Application.ProcessMessages();
        QTest::qSleep(10);
    }
    EXPECT_TRUE(Application.Terminated()) << "the next message processing ends the program";
    itimerval watchdog{};
    getitimer(ITIMER_REAL, &watchdog);
    EXPECT_EQ(watchdog.it_value.tv_sec + watchdog.it_value.tv_usec, 0) << "taken up, the request disarms the watchdog";

    FinalizeApplication();
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_IGN) << "an ending program is not ended by the signal instead";
    EXPECT_EQ(HandlerOf(SIGPIPE), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGALRM), SIG_DFL) << "the watchdog is gone";
    const timespec none{};
    while (sigtimedwait(&alarmOnly, nullptr, &none) == SIGALRM) {
    }
    sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);

    // Started again in the same process, the program catches what it left ignored.
    Application.Initialize(argc, argv);
    EXPECT_NE(HandlerOf(SIGTERM), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN) << "the inherited one stays ignored";
    FinalizeApplication();
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

// A form with a button and a check box, as a viewer's design builds it.
class TwoControlForm : public TForm {
public:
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
        OnKeyDown = [this](Word& key) {
            keys.push_back(key);
            if (key == swallow) key = 0;
        };
    }
    TButton Button{this};
    TCheckBox Box{this};
    std::vector<Word> keys;
    Word swallow = 0;
    int clicks = 0;
};

class FormLayer : public FormFixture {
protected:
    void SetUp() override
    {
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
    QTest::mouseClick(WidgetOf(form->Box), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(form->Box.Checked);
}

TEST_F(FormLayer, AHandlerThatThrowsIsReportedAndTheProgramGoesOn)
{
    form->Button.OnClick = [this] {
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
    EXPECT_TRUE(Application.Terminated());
}

// An image control alone on a form, for checking how pictures are drawn.
class ImageForm : public TForm {
public:
    ImageForm()
    {
        ClientWidth = 330;
        ClientHeight = 250;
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
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7) ASSERT_EQ(screen.pixel(x, y) & 0xFFFFFFu, static_cast<QRgb>(x * 0x10000 + y * 0x100 + 7));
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
    EXPECT_EQ(screen.pixel(49, 39) & 0xFFFFFFu, 0xA0B0C0u);
    EXPECT_EQ(screen.pixel(60, 10), background) << "nothing of the larger picture is left";
    EXPECT_EQ(screen.pixel(150, 150), background);
}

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
