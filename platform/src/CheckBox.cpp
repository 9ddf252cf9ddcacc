/*
 * Wraps a QCheckBox that itself stores the Caption and Checked values, and widens it when its text
 * needs more room than the design gave it.
 */
#include "platform/CheckBox.h"

#include "LayerAccess.h"

#include <QCheckBox>

#include <algorithm>

TCheckBox::TCheckBox(TForm* owner)
    : TControl(owner, MakeChildHandle<QCheckBox>(owner)),
      Caption([this] { return TLayerAccess::Widget<QCheckBox>(*this)->text().toStdString(); },
              [this](const std::string& text) {
                  TLayerAccess::Widget<QCheckBox>(*this)->setText(QString::fromStdString(text));
                  AdjustSize();
              }),
      Checked([this] { return TLayerAccess::Widget<QCheckBox>(*this)->isChecked(); },
              [this](const bool& checked) { TLayerAccess::Widget<QCheckBox>(*this)->setChecked(checked); })
{
}

void TCheckBox::AdjustSize()
{
    QCheckBox* box = TLayerAccess::Widget<QCheckBox>(*this);
    // Starts from the design width, not the current one, so the box can shrink again: at design
    // width 80, a hint of 97 gives 97, a later hint of 60 gives 80.
    box->resize(std::max(TLayerAccess::DesignWidth(*this), box->sizeHint().width()), box->height());
}
