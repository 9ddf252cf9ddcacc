#include "blobs.h"

#include "field.h"
#include "platform/Application.h"

namespace orlume {

TForm1* Form1 = nullptr;
bool StopRequested = false;

TForm1::TForm1()
{
    Caption = "Metaballs";
    ClientWidth = 406;
    ClientHeight = 244;
    Color = clBtnFace;
    Font = TFont{.Name = "Tahoma", .Height = -11, .Color = clWindowText};
    KeyPreview = true;
    OnCreate = [this] { FormCreate(); };
    OnKeyDown = [this](Word& Key) { FormKeyDown(Key); };

    Image1.SetBounds(0, 0, 320, 240);
    Image1.Stretch = false;

    Button1.SetBounds(326, 8, 75, 25);
    Button1.Caption = "START";
    Button1.TabOrder = 0;
    Button1.OnClick = [this] { Button1Click(); };
}

void TForm1::FormCreate() { DoubleBuffered = true; }

void TForm1::FormKeyDown(Word& Key)
{
    if (Key == VK_ESCAPE) StopRequested = true;
}

void TForm1::Button1Click()
{
    SeedBlobs();
    StopRequested = false;
    // A press handled inside the running loop's message processing has just
    // reseeded that loop's blobs; it goes on with them.
    if (animation_ == TAnimation::Running) return;
    RunAnimation();
}

void TForm1::RunAnimation()
{
    // Back to idle however the run ends, by a throw too, so that START works again.
    struct BackToIdle {
        TAnimation& state;
        ~BackToIdle() { state = TAnimation::Idle; }
    } backToIdle{animation_};
    animation_ = TAnimation::Running;
    TBitmap Bitmap(FieldSize, FieldSize);
    for (;;) {
        Application.ProcessMessages();
        // Closing the window ends the animation too, so that the program can end.
        if (StopRequested || Application.Terminated()) break;
        RenderFrame(Bitmap);
        Image1.Picture.Graphic = Bitmap;
        MoveBlobs();
    }
}

} // namespace orlume
