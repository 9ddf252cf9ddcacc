/*
 * Allocates a bitmap's aligned pixels, fills them with black and keeps an atomic count of live
 * bitmaps.
 */
#include "platform/Bitmap.h"

#include "BitmapCount.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {
std::atomic<int> liveBitmaps{0};
}

TBitmap::TBitmap(int width, int height) : width_(width), height_(height)
{
    if (width < 0 || height < 0) throw std::invalid_argument("TBitmap: negative size");
    const std::size_t count = static_cast<std::size_t>(width) * height;
    pixels_.reset(new (PixelAlignment) TPixel[count]);
    std::fill_n(pixels_.get(), count, PixelOf(clBlack));
    // Counted last: a constructor that throws never gets its destructor's decrement.
    ++liveBitmaps;
}

TBitmap::~TBitmap() { --liveBitmaps; }

int LiveBitmapCount() { return liveBitmaps.load(); }
