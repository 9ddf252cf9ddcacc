/*
 * Saves and scales bitmaps through Qt, reading the source's pixels in place by way of ViewOf.
 */
#include "platform/BitmapFiles.h"

#include "BitmapView.h"

#include <algorithm>

bool SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName)
{
    return ViewOf(bitmap).save(QString::fromStdString(fileName));
}

void SmoothStretchDraw(TBitmap& target, const TBitmap& source)
{
    // Proportions are not kept: a 100 by 50 source fills a 200 by 200 target, doubled across and
    // fourfold down.
    const QImage scaled = ViewOf(source)
                              .scaled(target.Width(), target.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < target.Height(); ++y) {
        const auto* from = reinterpret_cast<const TPixel*>(scaled.constScanLine(y));
        std::copy(from, from + target.Width(), target.ScanLine(y));
    }
}
