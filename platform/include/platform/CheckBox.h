#pragma once

#include "platform/Control.h"

#include <string>

// A check box, toggled by the mouse or by Space while it has the focus. It
// widens beyond its design width where the desktop's font needs more room
// for the caption, so that the caption is never cut off.
class TCheckBox : public TControl {
public:
    explicit TCheckBox(TForm* owner);

    TProperty<std::string> Caption;
    TProperty<bool> Checked;

private:
    void AdjustSize() override;
};
