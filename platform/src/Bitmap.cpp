/*
 * Allocates and counts bitmaps, and leaves saving and smooth scaling to Qt, which reads the pixels
 * in place through ViewOf.
 */
#include "platform/Bitmap.h"

#include "BitmapView.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {
std::atomic<int> liveBitmaps{0};
}

TBitmap::TBitmap(int width, int height) : width_(width), height_(height)
{
    if (width < 0 || height < 0) throw std::invalid_argument("TBitmap: negative size");
    // Widened before multiplying: 50000 by 50000 is 2,500,000,000, too much for a 32-bit int.
    const std::size_t count = static_cast<std::size_t>(width) * height;
    pixels_.reset(new (PixelAlignment) TPixel[count]);
    std::fill_n(pixels_.get(), count, PixelOf(clBlack));
    // Counted last, because a constructor that throws runs no destructor to take the count back.
    ++liveBitmaps;
}

TBitmap::~TBitmap() { --liveBitmaps; }

int TBitmap::InstanceCount() { return liveBitmaps.load(); }

bool TBitmap::SaveToFile(const std::string& fileName) const
{
    return ViewOf(*this).save(QString::fromStdString(fileName));
}

void TCanvas::StretchDraw(const TBitmap& source)
{
    // The conversion guarantees the pixel format that the loop below reads as TPixel.
    const QImage scaled = ViewOf(source)
                              .scaled(bitmap_.Width(), bitmap_.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < bitmap_.Height(); ++y) {
        const auto* from = reinterpret_cast<const TPixel*>(scaled.constScanLine(y));
        std::copy(from, from + bitmap_.Width(), bitmap_.ScanLine(y));
    }
}
