#pragma once

#include "platform/Bitmap.h"

#include <string>

// Picture files and smoothed scaling of bitmaps, for tools that make images
// (such as icons) rather than show frames.

// Writes the bitmap to a file in the format its extension names (such as .png); false when that fails.
bool SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName);

// Draws the source scaled, with smoothing, to fill the whole target.
void SmoothStretchDraw(TBitmap& target, const TBitmap& source);
