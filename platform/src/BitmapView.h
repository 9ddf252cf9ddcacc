#pragma once

#include "platform/Bitmap.h"

#include <QImage>

// Wraps a non-empty bitmap's memory as an image, without copying it.
inline QImage ViewOf(const TBitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.ScanLine(0)), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * static_cast<int>(sizeof(TPixel)), QImage::Format_RGB32);
}
