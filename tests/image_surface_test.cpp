// The image control on a real X server, where an unstretched picture goes to
// the server through shared memory, in a window of its own over the
// picture's area, and everything else stays the toolkit's to paint.
#include "form_fixture.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace {

constexpr int FormWidth = 330;
constexpr int FormHeight = 250;

class ImageForm : public TForm {
public:
    ImageForm()
    {
        ClientWidth = FormWidth;
        ClientHeight = FormHeight;
        Image.SetBounds(0, 0, 320, 240);
    }
    TImage Image{this};
};

// The colour a test picture gives its pixel (x, y): each pixel its own, but for a large picture's repeats.
std::uint32_t PaintedAt(int x, int y) { return static_cast<std::uint32_t>(((x & 0xFF) << 16) | ((y & 0xFF) << 8) | 7); }

// Paints the test picture into a bitmap.
void Paint(TBitmap& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.Canvas.Pixels[x][y] = static_cast<TColor>(PaintedAt(x, y));
}

// Shows a test picture of this size in the form's image.
void ShowPainted(TImage& image, int width, int height)
{
    TBitmap bitmap(width, height);
    Paint(bitmap);
    image.Picture.Graphic = bitmap;
}

class ImageOnX11 : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ShowMainForm(form);
        // Once the toolkit has painted the form: before, a loaded machine
        // shows the black of a window not yet drawn, which is no background.
        background_ = WaitForShot([](const Shot& shot) {
                          return shot.At(10, 10) != 0 && shot.At(10, 10) == shot.At(FormWidth - 1, FormHeight - 1);
                      }).At(10, 10);
    }

    // Waits until the form's window shows what the check wants (the toolkit
    // paints, and the server takes frames, in their own time), and returns
    // what it shows then.
    template <typename Check>
    Shot WaitForShot(Check check) const
    {
        const auto end = std::chrono::steady_clock::now() + PictureTime;
        Shot shot;
        do {
            QCoreApplication::processEvents();
            shot = ::Grab(x_.Connection(), WidgetOf(*form)->winId(), 0, 0, FormWidth, FormHeight);
            if (shot.width == FormWidth && check(shot)) return shot;
            Pause(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return shot;
    }
    // Says where a shot differs from the painted picture, seen through an
    // area of the given size at the top-left, with the background around it.
    std::string WhatIsWrong(const Shot& shot, int width, int height, int scale = 1) const
    {
        for (int y = 0; y < FormHeight; ++y)
            for (int x = 0; x < FormWidth; ++x) {
                const std::uint32_t want = x < width && y < height ? PaintedAt(x / scale, y / scale) : background_;
                if (shot.At(x, y) != want) return "at " + std::to_string(x) + "," + std::to_string(y);
            }
        return {};
    }
    std::string WaitForPicture(int width, int height, int scale = 1) const
    {
        return WhatIsWrong(WaitForShot([&](const Shot& shot) { return WhatIsWrong(shot, width, height, scale).empty(); }),
                           width, height, scale);
    }
    bool PictureHasAWindowOfItsOwn() const { return !ChildWindows(x_.Connection(), WidgetOf(*form)->winId()).empty(); }

    XSession x_;
    ImageForm* form = nullptr;
    std::uint32_t background_ = 0;
};

TEST_F(ImageOnX11, AnUnstretchedPictureGoesIntoAWindowOfItsOwnPixelForPixel)
{
    ShowPainted(form->Image, 200, 200);
    EXPECT_EQ(WaitForPicture(200, 200), "");
    EXPECT_TRUE(PictureHasAWindowOfItsOwn());
    // A smaller one takes its place, the background shows again around it.
    ShowPainted(form->Image, 50, 40);
    EXPECT_EQ(WaitForPicture(50, 40), "");
}

// Frames that follow each other closely go to the server two at a time;
// the last of a run still shows while the program only passes messages.
TEST_F(ImageOnX11, TheLastOfPicturesShownInQuickSuccessionShows)
{
    const TBitmap black(200, 200);
    TBitmap painted(200, 200);
    Paint(painted);
    form->Image.Picture.Graphic = black;
    ASSERT_TRUE(WaitForShot([](const Shot& shot) { return shot.At(199, 199) == 0; }).width > 0);
    ASSERT_TRUE(PictureHasAWindowOfItsOwn());
    form->Image.Picture.Graphic = black;
    form->Image.Picture.Graphic = painted;
    EXPECT_EQ(WaitForPicture(200, 200), "");
}

TEST_F(ImageOnX11, APictureLargerThanTheControlIsCutAtTheControlsEdges)
{
    ShowPainted(form->Image, 400, 300);
    EXPECT_EQ(WaitForPicture(320, 240), "");
}

TEST_F(ImageOnX11, AControlMadeSmallerThanItsPictureCutsIt)
{
    ShowPainted(form->Image, 200, 200);
    ASSERT_EQ(WaitForPicture(200, 200), "");
    form->Image.SetBounds(0, 0, 100, 80);
    EXPECT_EQ(WaitForPicture(100, 80), "");
}

TEST_F(ImageOnX11, StretchTurnedOnStretchesTheLastPicture)
{
    ShowPainted(form->Image, 80, 60);
    ASSERT_EQ(WaitForPicture(80, 60), "");
    form->Image.Stretch = true;
    EXPECT_EQ(WaitForPicture(320, 240, 4), "");
}

TEST_F(ImageOnX11, ASmallPictureAfterOneTooLargeForTheControlShowsTheBackgroundAroundIt)
{
    ShowPainted(form->Image, 400, 300);
    ASSERT_EQ(WaitForPicture(320, 240), "");
    ShowPainted(form->Image, 50, 40);
    EXPECT_EQ(WaitForPicture(50, 40), "");
}

TEST_F(ImageOnX11, APictureWhoseFramesConnectionBrokeComesBackWholeWhenUncovered)
{
    ShowPainted(form->Image, 200, 200);
    ASSERT_EQ(WaitForPicture(200, 200), "");
    ASSERT_TRUE(PictureHasAWindowOfItsOwn());
    const std::vector<unsigned long> frames = ClientsWithSharedMemoryAlone(x_.Connection());
    ASSERT_EQ(frames.size(), 1u) << "the frames' own connection";
    KillClient(x_.Connection(), frames[0]);
    // No frame comes after: the picture stands, covered a while and uncovered.
    const WindowBox where = RootPosition(x_.Connection(), WidgetOf(*form)->winId());
    const unsigned long cover = CreatePlainWindow(x_.Connection(), FormWidth, FormHeight);
    MoveWindow(x_.Connection(), cover, where.area.left, where.area.top);
    ASSERT_NE(WhatIsWrong(::Grab(x_.Connection(), WidgetOf(*form)->winId(), 0, 0, FormWidth, FormHeight), 200, 200), "")
        << "the cover is over the picture";
    DestroyWindow(x_.Connection(), cover);
    EXPECT_EQ(WaitForPicture(200, 200), "");
}

} // namespace
