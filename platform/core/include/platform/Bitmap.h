#pragma once

#include "platform/Colors.h"

#include <cstdint>
#include <memory>
#include <new>

class TBitmap;

// One stored pixel: 0xFFRRGGBB, opaque, in the bitmap's own memory.
using TPixel = std::uint32_t;

// Converts a colour to the value stored for it.
constexpr TPixel PixelOf(TColor color) { return 0xFF000000u | (color & 0xFFFFFFu); }

// Pixel access by [x][y]; writes store straight into the bitmap's memory.
class TPixels {
public:
    class Ref {
    public:
        Ref(TPixel* pixel) : pixel_(pixel) {}
        Ref& operator=(TColor color)
        {
            if (pixel_ != nullptr) *pixel_ = PixelOf(color);
            return *this;
        }
        operator TColor() const { return pixel_ != nullptr ? *pixel_ & 0xFFFFFFu : clBlack; }

    private:
        TPixel* pixel_;
    };

    class Column {
    public:
        Column(TBitmap& bitmap, int x) : bitmap_(bitmap), x_(x) {}
        Ref operator[](int y) const;

    private:
        TBitmap& bitmap_;
        int x_;
    };

    explicit TPixels(TBitmap& bitmap) : bitmap_(bitmap) {}
    // Selects column x; Pixels[x][y] outside the bitmap reads black and ignores writes.
    Column operator[](int x) const { return Column(bitmap_, x); }

private:
    TBitmap& bitmap_;
};

// The drawing surface of a bitmap.
class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : Pixels(bitmap) {}

    TPixels Pixels;
};

// A 24-bit off-screen picture whose pixels live in plain memory.
class TBitmap {
public:
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Returns row y, Width() pixels, for loops that write a whole row.
    TPixel* ScanLine(int y) { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
    const TPixel* ScanLine(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * width_; }

    // Returns the address of pixel (x, y), or null outside the bitmap.
    TPixel* PixelAddress(int x, int y)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
        return ScanLine(y) + x;
    }

    TCanvas Canvas{*this};

private:
    int width_;
    int height_;
    // The pixels start on a cache line, so that whole-line writes of a row never straddle two.
    static constexpr std::align_val_t PixelAlignment{64};
    struct AlignedDelete {
        void operator()(TPixel* pixels) const { ::operator delete[](pixels, PixelAlignment); }
    };
    std::unique_ptr<TPixel[], AlignedDelete> pixels_;
};

inline TPixels::Ref TPixels::Column::operator[](int y) const { return Ref(bitmap_.PixelAddress(x_, y)); }
