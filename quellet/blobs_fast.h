#pragma once

#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/Form.h"
#include "platform/Image.h"

namespace quellet {

// The fast viewer's main window: the frame enlarged four times in the image
// area, START and "Solid Color" beside it; the paced animation runs inside
// START's click handler.
class TForm1 : public TForm {
public:
    TForm1();

    TImage Image1{this};
    TButton Button1{this};
    TCheckBox chbSolidColor{this};

    // Asks for double-buffered painting (the layer always paints through an off-screen buffer).
    void FormCreate();
    // Asks the animation to stop on Escape.
    void FormKeyDown(Word& Key);
    // Seeds a fresh set of blobs and animates it until Escape; while an
    // animation runs, a press only reseeds it.
    void Button1Click();

private:
    void RunAnimation();

    enum class TAnimation { Idle, Running };
    TAnimation animation_ = TAnimation::Idle;
};

extern TForm1* Form1;
extern bool StopRequested;

} // namespace quellet
