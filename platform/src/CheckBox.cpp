#include "platform/CheckBox.h"

#include "ControlHandle.h"

#include <QCheckBox>

#include <algorithm>

TCheckBox::TCheckBox(TForm* owner)
    : TControl(owner, MakeChildHandle<QCheckBox>(owner)),
      Caption([this] { return Handle().As<QCheckBox>()->text().toStdString(); },
              [this](const std::string& text) {
                  Handle().As<QCheckBox>()->setText(QString::fromStdString(text));
                  AdjustSize();
              }),
      Checked([this] { return Handle().As<QCheckBox>()->isChecked(); },
              [this](const bool& checked) { Handle().As<QCheckBox>()->setChecked(checked); })
{
}

void TCheckBox::AdjustSize()
{
    QCheckBox* box = Handle().As<QCheckBox>();
    box->resize(std::max(DesignWidth(), box->sizeHint().width()), box->height());
}
