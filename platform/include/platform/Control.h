#pragma once

#include "platform/Property.h"

#include <functional>
#include <memory>

class TControlHandle;
class TForm;

// An event without arguments, such as a click.
using TNotifyEvent = std::function<void()>;

// A control placed on a form at a fixed position, in pixels at 96 dots per inch.
class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // Places the control; it keeps this place when the form is resized.
    void SetBounds(int left, int top, int width, int height);

    // The control's place in the form's keyboard order, lowest first; -1 for none.
    TProperty<int> TabOrder;

protected:
    TControl(TForm* owner, std::unique_ptr<TControlHandle> handle);

private:
    friend struct TLayerAccess;

    // Lets a control correct its size after it was placed or its content changed.
    virtual void AdjustSize() {}

    TForm* owner_;
    std::unique_ptr<TControlHandle> handle_;
    int tabOrder_ = -1;
    int designWidth_ = 0;
};
