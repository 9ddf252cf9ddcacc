#pragma once

#include "ControlHandle.h"
#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Form.h"

// The layer's own way into the components' private parts: the widget behind
// each control and the plumbing a form needs from its window and controls.
// Programs see none of it.
struct TLayerAccess {
    static QWidget* Widget(const TControl& control) { return control.handle_->Widget(); }
    template <typename W>
    static W* Widget(const TControl& control) { return control.handle_->As<W>(); }

    static int DesignWidth(const TControl& control) { return control.designWidth_; }

    static void Create(TForm& form) { form.DoCreate(); }
    static bool KeyDown(TForm& form, Word key, bool sentToForm) { return form.DoKeyDown(key, sentToForm); }
    static void Closed(TForm& form) { form.DoClose(); }
    static void Add(TForm& form, TControl* control) { form.AddControl(control); }
    static void Remove(TForm& form, TControl* control) { form.RemoveControl(control); }
    static void TabOrderChanged(TForm& form) { form.UpdateTabOrder(); }

    static void Finalize(TApplication& application) { application.Finalize(); }
    static const std::string& DisplayName(const TApplication& application) { return application.displayName_; }
};
