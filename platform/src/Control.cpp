/*
 * Ties a control to its widget and its form: construction registers it with the owner, destruction
 * removes it, and a changed TabOrder makes the owner rebuild its focus chain. A form is itself a
 * control, with a null owner.
 */
#include "platform/Control.h"

#include "LayerAccess.h"
#include "platform/Form.h"

TControl::TControl(TForm* owner, std::unique_ptr<TControlHandle> handle)
    : TabOrder([this] { return tabOrder_; },
               [this](const int& order) {
                   tabOrder_ = order;
                   if (owner_ != nullptr) TLayerAccess::TabOrderChanged(*owner_);
               }),
      owner_(owner),
      handle_(std::move(handle))
{
    if (owner_ != nullptr) TLayerAccess::Add(*owner_, this);
}

TControl::~TControl()
{
    if (owner_ != nullptr) TLayerAccess::Remove(*owner_, this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    handle_->Widget()->setGeometry(left, top, width, height);
    // Stored before AdjustSize, which may read it as the least width.
    designWidth_ = width;
    AdjustSize();
}

QWidget* ParentWidgetOf(TForm* owner) { return owner != nullptr ? TLayerAccess::Widget(*owner) : nullptr; }
