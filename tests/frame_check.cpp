/*
 * Works out where a viewer's frame lies in a window and checks a grabbed picture against it, pixel
 * by pixel. The placement is computed first and handed to the check, which stops at the first
 * fault and returns it as text. The colours seen on the way are collected, so the variety of a
 * whole frame is judged only after the scan.
 */
#include "frame_check.h"

#include <algorithm>
#include <set>

namespace {

constexpr int FrameWidth(TFrameKind kind) { return kind == TFrameKind::Fast ? 80 : 200; }
constexpr int FrameHeight(TFrameKind kind) { return kind == TFrameKind::Fast ? 60 : 200; }
// The smooth viewer's greys wrap every 160 levels; a frame of bands shows many of them.
constexpr std::uint32_t GreyLevels = 160;
constexpr std::size_t FewestGreysOfBands = 40;

} // namespace

bool IsBandGrey(std::uint32_t pixel)
{
    constexpr std::uint32_t GreyStep = 0x010101;
    // Multiplying the low byte repeats it in all three channels: 0x7F gives 0x7F7F7F. Any bit
    // above them fails the comparison.
    return pixel == (pixel & 0xFF) * GreyStep && (pixel & 0xFF) < GreyLevels;
}

TPlacement PlacementIn(TFrameKind kind, int windowWidth, int windowHeight)
{
    // For 1024 x 768, Smooth gets min(5, 3) = 3 and so left 212, top 84. A window smaller than the
    // frame keeps scale 1, and its offsets turn negative.
    const int scale = std::max(1, std::min(windowWidth / FrameWidth(kind), windowHeight / FrameHeight(kind)));
    return {scale, (windowWidth - FrameWidth(kind) * scale) / 2, (windowHeight - FrameHeight(kind) * scale) / 2};
}

std::string WhatIsWrongWithFrame(const Shot& shot, TFrameKind kind, TPlacement placement, std::uint32_t background)
{
    // A picture of no size would skip the loop and pass as faultless.
    if (shot.pixels.empty()) return "the window cannot be read";
    const auto [scale, left, top] = placement;
    const bool fast = kind == TFrameKind::Fast;
    const int width = FrameWidth(kind) * scale;
    const int height = FrameHeight(kind) * scale;
    std::set<std::uint32_t> levels;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t p = shot.At(x, y);
            const std::string where = " at " + std::to_string(x) + "," + std::to_string(y);
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            if (!inside) {
                if (p != background) return "not the background around the frame" + where;
                continue;
            }
            // A block cut by the picture's edge is compared from there.
            const int blockX = std::max(0, left + (x - left) / scale * scale);
            // With top -50 and scale 3, row 0 belongs to the block starting at -2, so row 0 stands
            // in for it.
            const int blockY = std::max(0, top + (y - top) / scale * scale);
            if (p != shot.At(blockX, blockY)) return "not a uniform block" + where;
            if (fast && p != 0 && p != 0xFFFFFF) return "not black or white" + where;
            if (!fast && !IsBandGrey(p)) return "not a grey of the bands" + where;
            levels.insert(p);
        }
    const bool whole = left >= 0 && top >= 0 && left + width <= shot.width && top + height <= shot.height;
    if (whole && !fast && levels.size() < FewestGreysOfBands) return "only " + std::to_string(levels.size()) + " greys, not bands";
    if (whole && fast && levels.size() < 2) return "not both black and white";
    return {};
}

Shot Crop(const Shot& shot, int left, int top, int width, int height)
{
    // Widened before multiplying, so the product is not computed in int.
    Shot part{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) part.pixels[static_cast<std::size_t>(y) * width + x] = shot.At(left + x, top + y);
    return part;
}
