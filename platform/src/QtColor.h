#pragma once

#include "platform/Colors.h"

#include <QColor>

// Resolves a colour, theme colours included, against the application's palette.
QColor ToQColor(TColor color);
