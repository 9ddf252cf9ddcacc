#pragma once

#include "platform/Keys.h"

class QKeyEvent;

// Translates a toolkit key event to the layer's key code, or 0 for keys without one.
Word VirtualKeyOf(const QKeyEvent& event);
