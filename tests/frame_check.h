#pragma once

#include "x_session.h"

#include <cstdint>
#include <string>

// Which viewer's frame a screensaver window shows: the smooth viewer's
// 200 x 200 grey bands or the fast viewer's 80 x 60 black and white.
enum class TFrameKind { Smooth, Fast };

// Where a frame lies in a window: enlarged by a whole number, centred with
// the offsets rounded down.
struct TPlacement {
    int scale;
    int left;
    int top;
};

// True for a grey of the smooth viewer's bands: one level in all three channels, below the wrap.
bool IsBandGrey(std::uint32_t pixel);

// Where the frame must lie in a window of this size.
TPlacement PlacementIn(TFrameKind kind, int windowWidth, int windowHeight);

// Says what is wrong with a picture of a window: the frame in uniform
// blocks at its place, grey bands or black and white, the background colour
// (a screensaver's black) around it. The frame may reach beyond the picture,
// which then shows part of it: its blocks are aligned to its own corner, and
// only a whole frame must show many bands, or both black and white. Empty
// when nothing is wrong.
std::string WhatIsWrongWithFrame(const Shot& shot, TFrameKind kind, TPlacement placement, std::uint32_t background = 0);

// The rectangle of a picture at (left, top) of this size, which must lie within it.
Shot Crop(const Shot& shot, int left, int top, int width, int height);
