/*
 * Colours without SystemColorFlag use their low 24 bits directly; flagged ones are looked up in
 * the palette at each call, unlisted ones as Window.
 */
#include "QtColor.h"

#include <QApplication>
#include <QPalette>

QColor ToQColor(TColor color)
{
    if ((color & SystemColorFlag) == 0) return QColor::fromRgb(color & 0xFFFFFFu);
    const QPalette palette = QApplication::palette();
    switch (color) {
    case clBtnFace: return palette.color(QPalette::Button);
    case clWindowText: return palette.color(QPalette::WindowText);
    default: return palette.color(QPalette::Window);
    }
}
