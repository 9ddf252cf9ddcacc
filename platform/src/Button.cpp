/*
 * Wraps a QPushButton whose own text is the storage behind Caption, and passes clicks to OnClick,
 * when one is set, through CallHandler so that exceptions stay out of Qt's dispatch.
 */
#include "platform/Button.h"

#include "HandlerCall.h"
#include "LayerAccess.h"

#include <QPushButton>

TButton::TButton(TForm* owner)
    : TControl(owner, MakeChildHandle<QPushButton>(owner)),
      Caption([this] { return TLayerAccess::Widget<QPushButton>(*this)->text().toStdString(); },
              [this](const std::string& text) { TLayerAccess::Widget<QPushButton>(*this)->setText(QString::fromStdString(text)); })
{
    QObject::connect(TLayerAccess::Widget<QPushButton>(*this), &QPushButton::clicked, [this] {
        if (OnClick) CallHandler(OnClick);
    });
}
