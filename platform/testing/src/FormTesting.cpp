/*
 * Forwards both test helpers to TLayerAccess, finalizing the global Application.
 */
#include "platform/testing/FormTesting.h"

#include "LayerAccess.h"

QWidget* WidgetOf(const TControl& control) { return TLayerAccess::Widget(control); }

void FinalizeApplication() { TLayerAccess::Finalize(Application); }
