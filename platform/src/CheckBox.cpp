#include "platform/CheckBox.h"

#include "ControlHandle.h"

#include <QCheckBox>

TCheckBox::TCheckBox(TForm* owner)
    : TControl(owner, MakeChildHandle<QCheckBox>(owner)),
      Caption([this] { return Handle().As<QCheckBox>()->text().toStdString(); },
              [this](const std::string& text) { Handle().As<QCheckBox>()->setText(QString::fromStdString(text)); }),
      Checked([this] { return Handle().As<QCheckBox>()->isChecked(); },
              [this](const bool& checked) { Handle().As<QCheckBox>()->setChecked(checked); })
{
}
