/*
 * Implements the form as a top-level Qt window and keeps the list of its controls. Key presses
 * enter through an application-wide event filter, are translated to layer key codes and reach
 * OnKeyDown before the focused widget gets them. Controls add and remove themselves, and the list,
 * sorted by TabOrder, decides both Qt's focus chain and the control focused first. Closing the
 * window ends the application when this is its main form.
 */
#include "platform/Form.h"

#include "HandlerCall.h"
#include "LayerAccess.h"
#include "KeyMap.h"
#include "QtColor.h"
#include "platform/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPalette>

#include <algorithm>

namespace {

// The form's window. It watches the application's key events so that, with
// KeyPreview on, the form sees a key before the control that has the focus.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& form) : form_(form)
    {
        setAutoFillBackground(true);
        qApp->installEventFilter(this);
    }
    ~FormWidget() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* target = qobject_cast<QWidget*>(watched);
        // The filter sees events for every object in the application, so those for non-widgets and
        // for other windows are let through here.
        if (target == nullptr || target->window() != this) return false;
        // A key the focused control ignores travels on to its parents; only
        // its first delivery counts.
        QWidget* first = QApplication::focusWidget();
        // With no focused widget in this window, the form's own widget counts as the first
        // receiver.
        if (first == nullptr || first->window() != this) first = this;
        if (target != first) return false;
        const Word key = VirtualKeyOf(*static_cast<QKeyEvent*>(event));
        // Returning true swallows the key, so the control never sees it. A key without a layer
        // code skips the handler and goes on to Qt.
        return key != 0 && TLayerAccess::KeyDown(form_, key, target == this);
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        TLayerAccess::Closed(form_);
    }

private:
    TForm& form_;
};

QFont ToQFont(const TFont& font)
{
    QFont result;
    result.setFamilies({QString::fromStdString(font.Name),
                        QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    result.setStyleHint(QFont::SansSerif);
    // Either sign gives a pixel size, so -13 and 13 both become 13; 0 keeps Qt's default size.
    if (font.Height < 0) result.setPixelSize(-font.Height);
    else if (font.Height > 0) result.setPixelSize(font.Height);
    return result;
}

void SetPaletteColor(QWidget* widget, QPalette::ColorRole role, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, ToQColor(color));
    widget->setPalette(palette);
}

} // namespace

TForm::TForm()
    : TControl(nullptr, std::make_unique<TControlHandle>(std::make_unique<FormWidget>(*this))),
      Caption([this] { return TLayerAccess::Widget(*this)->windowTitle().toStdString(); },
              [this](const std::string& text) { TLayerAccess::Widget(*this)->setWindowTitle(QString::fromStdString(text)); }),
      ClientWidth([this] { return TLayerAccess::Widget(*this)->width(); },
                  [this](const int& width) { TLayerAccess::Widget(*this)->resize(width, TLayerAccess::Widget(*this)->height()); }),
      ClientHeight([this] { return TLayerAccess::Widget(*this)->height(); },
                   [this](const int& height) { TLayerAccess::Widget(*this)->resize(TLayerAccess::Widget(*this)->width(), height); }),
      Color([this] { return color_; },
            [this](const TColor& color) {
                color_ = color;
                SetPaletteColor(TLayerAccess::Widget(*this), QPalette::Window, color);
            }),
      Font([this] { return font_; },
           [this](const TFont& font) {
               font_ = font;
               TLayerAccess::Widget(*this)->setFont(ToQFont(font));
               SetPaletteColor(TLayerAccess::Widget(*this), QPalette::WindowText, font.Color);
           })
{
    // Assigning through the properties runs their setters, so the widget's palette and font match
    // color_ and font_ from the start.
    Color = clBtnFace;
    Font = TFont{};
}

TForm::~TForm() = default;

void TForm::Show()
{
    QWidget* window = TLayerAccess::Widget(*this);
    window->show();
    UpdateTabOrder();
    // Relies on UpdateTabOrder having just sorted the list: with orders 2, -1 and 0 it now reads
    // -1, 0, 2, and the control with 0 gets the focus.
    const auto first = std::find_if(controls_.begin(), controls_.end(), [](TControl* c) { return c->TabOrder >= 0; });
    if (first != controls_.end()) TLayerAccess::Widget(**first)->setFocus(Qt::OtherFocusReason);
}

void TForm::Close() { TLayerAccess::Widget(*this)->close(); }

void TForm::DoCreate()
{
    if (OnCreate) CallHandler(OnCreate);
}

// Returns true, meaning the key is used up, only when the handler ran without throwing and key is
// 0 afterwards. Without KeyPreview, only keys sent to the form itself reach the handler.
bool TForm::DoKeyDown(Word key, bool sentToForm)
{
    if (!OnKeyDown || !(KeyPreview || sentToForm)) return false;
    return CallHandler([&] { OnKeyDown(key); }) && key == 0;
}

void TForm::DoClose()
{
    if (Application.MainForm() == this) Application.Terminate();
}

void TForm::AddControl(TControl* control) { controls_.push_back(control); }

void TForm::RemoveControl(TControl* control) { std::erase(controls_, control); }

void TForm::UpdateTabOrder()
{
    // Being stable, the sort leaves controls with equal TabOrder in their existing relative order.
    std::stable_sort(controls_.begin(), controls_.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder < b->TabOrder; });
    QWidget* previous = nullptr;
    for (TControl* control : controls_) {
        // A negative TabOrder keeps a control out of the chain; its focus policy is not touched.
        if (control->TabOrder < 0) continue;
        QWidget* widget = TLayerAccess::Widget(*control);
        widget->setFocusPolicy(Qt::StrongFocus);
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
