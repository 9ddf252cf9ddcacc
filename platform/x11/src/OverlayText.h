#pragma once

#include "platform/Enlarge.h"

#include <string>
#include <vector>

// Lines of text drawn as blocks: each character a glyph of 5 × 7 cells, a
// cell Scale × Scale pixels, so that the text is sharp and readable at any
// size with no font on the X server. It knows the characters the frame rate
// needs (digits, ".", ":", "%", space and the letters of "FPS" and "Load");
// any other shows as a space.
namespace OverlayText {

constexpr int GlyphColumns = 5;
constexpr int GlyphRows = 7;
// Cells between characters, and between lines.
constexpr int CharacterGap = 1;
constexpr int LineGap = 2;

// The size, in pixels, of lines of this many characters at most.
int Width(int characters, int scale);
int Height(int lines, int scale);

// The rectangles of lit cells of the lines, each line's cells merged along
// their rows, relative to the text's top-left corner.
std::vector<TArea> Cells(const std::vector<std::string>& lines, int scale);

} // namespace OverlayText
