#pragma once

#include "platform/Control.h"

#include <string>

// A push button, pressed by the mouse or by Space while it has the focus.
class TButton : public TControl {
public:
    explicit TButton(TForm* owner);

    TProperty<std::string> Caption;
    TNotifyEvent OnClick;
};
