#pragma once

#include <QWidget>

#include <memory>

class TForm;

// The widget behind a control. The handle owns it, so a control's widget goes
// when the control does, before the form's own widget.
class TControlHandle {
public:
    explicit TControlHandle(std::unique_ptr<QWidget> widget) : widget_(std::move(widget)) {}

    QWidget* Widget() const { return widget_.get(); }

    template <typename W>
    W* As() const { return static_cast<W*>(widget_.get()); }

private:
    std::unique_ptr<QWidget> widget_;
};

// Returns the widget of the form that owns a control, or null for none.
QWidget* ParentWidgetOf(TForm* owner);

// Creates a control's widget of type W inside its owner's window.
template <typename W>
std::unique_ptr<TControlHandle> MakeChildHandle(TForm* owner)
{
    return std::make_unique<TControlHandle>(std::make_unique<W>(ParentWidgetOf(owner)));
}
