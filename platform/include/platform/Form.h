#pragma once

#include "platform/Colors.h"
#include "platform/Control.h"
#include "platform/Keys.h"

#include <functional>
#include <string>
#include <vector>

// A font as a form's design gives it. A negative height is the height of the
// characters in pixels; where the named font is missing the desktop's
// sans-serif font stands in.
struct TFont {
    std::string Name = "Tahoma";
    int Height = -11;
    TColor Color = clWindowText;
    bool operator==(const TFont&) const = default;
};

// A key-down handler; setting Key to 0 keeps the key from the focused control.
using TKeyEvent = std::function<void(Word& Key)>;

// A top-level window: sizeable, with system menu, minimise and maximise
// buttons, placed by the window system and sized by its client area.
class TForm : public TControl {
public:
    TForm();
    ~TForm() override;

    TProperty<std::string> Caption;
    TProperty<int> ClientWidth;
    TProperty<int> ClientHeight;
    TProperty<TColor> Color;
    TProperty<TFont> Font;

    // When on, the form sees every key before the focused control does.
    bool KeyPreview = false;
    // Painting always goes through an off-screen buffer here; the flag records the design.
    bool DoubleBuffered = false;

    TNotifyEvent OnCreate;
    TKeyEvent OnKeyDown;

    // Shows the window and gives the focus to the first control in tab order.
    void Show();
    // Asks the window to close, as the close button does.
    void Close();

private:
    friend struct TLayerAccess;

    // Runs OnCreate; the application calls it once the design is built.
    void DoCreate();
    // Offers a key to OnKeyDown; returns true when the handler swallowed it.
    bool DoKeyDown(Word key, bool sentToForm);
    // Called by the window when it is asked to close.
    void DoClose();

    // Keep the list of the form's controls and their keyboard order.
    void AddControl(TControl* control);
    void RemoveControl(TControl* control);
    void UpdateTabOrder();

    std::vector<TControl*> controls_;
    TColor color_ = clBtnFace;
    TFont font_;
};
