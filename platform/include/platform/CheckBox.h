#pragma once

#include "platform/Control.h"

#include <string>

// A check box, toggled by the mouse or by Space while it has the focus.
class TCheckBox : public TControl {
public:
    explicit TCheckBox(TForm* owner);

    TProperty<std::string> Caption;
    TProperty<bool> Checked;
};
