#pragma once

#include "field.h"
#include "platform/Bitmap.h"

#include <cstdint>

namespace orlume {

// A pixel's grey level is the sum of the blobs' contributions there modulo
// GreyLevels, so it can be gathered blob by blob in a byte.

// Returns level + contribution modulo 160, both below 160, worked out without
// leaving a byte: the sum reaches 160 exactly when the level is at least the
// gap that the contribution leaves below 160.
constexpr std::uint8_t AddLevel(std::uint8_t level, std::uint8_t contribution)
{
    const auto gap = static_cast<std::uint8_t>(GreyLevels - contribution);
    return level >= gap ? static_cast<std::uint8_t>(level - gap) : static_cast<std::uint8_t>(level + contribution);
}

// Returns the stored pixel of grey level 0..159: the level in all three channels, opaque.
constexpr TPixel GreyPixel(std::uint8_t level)
{
    return PixelOf(level * GreyStep);
}

// Writes GreyPixel of each level into the frame, row y of the frame from the
// Width() levels at levels + y * stride, and sets those levels back to zero,
// ready to gather the next frame, in vectors of the width given, which must
// be one the processor has (HasVectors).
void DrainLevelsToGreys(std::uint8_t* levels, int stride, TBitmap& frame, TVectorWidth width);

} // namespace orlume
