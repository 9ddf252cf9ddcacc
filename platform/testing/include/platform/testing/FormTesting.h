#pragma once

class QWidget;
class TControl;

// Returns the toolkit widget behind a control, for tests that drive it with real toolkit input.
QWidget* WidgetOf(const TControl& control);

// Frees the application's forms and shuts the windowing system down, as the end of Run does.
void FinalizeApplication();
