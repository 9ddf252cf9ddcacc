#include "platform/Bitmap.h"

#include <atomic>
#include <stdexcept>

namespace {
std::atomic<int> liveBitmaps{0};
}

TBitmap::TBitmap(int width, int height) : width_(width), height_(height)
{
    if (width < 0 || height < 0) throw std::invalid_argument("TBitmap: negative size");
    pixels_.assign(static_cast<std::size_t>(width) * height, PixelOf(clBlack));
    ++liveBitmaps;
}

TBitmap::~TBitmap() { --liveBitmaps; }

int TBitmap::InstanceCount() { return liveBitmaps.load(); }
