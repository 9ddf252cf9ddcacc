#include "platform/Button.h"

#include "ControlHandle.h"

#include <QPushButton>

TButton::TButton(TForm* owner)
    : TControl(owner, MakeChildHandle<QPushButton>(owner)),
      Caption([this] { return Handle().As<QPushButton>()->text().toStdString(); },
              [this](const std::string& text) { Handle().As<QPushButton>()->setText(QString::fromStdString(text)); })
{
    QObject::connect(Handle().As<QPushButton>(), &QPushButton::clicked, [this] {
        if (OnClick) OnClick();
    });
}
