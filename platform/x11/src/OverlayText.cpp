/*
 * Turns lines of text into rectangles to fill, using a small built-in table of glyphs. Cells walks
 * each line row by row, looks every character up and joins neighbouring lit cells into one
 * rectangle, while Width and Height give the size of the same grid. All three step by the same
 * glyph and gap constants, so a change to those moves the drawing and its measured size together.
 */
#include "OverlayText.h"

#include <array>

namespace OverlayText {

namespace {

struct TGlyph {
    char Character;
    // Each string must have GlyphColumns characters, since Cells indexes them without checking
    // their length.
    std::array<const char*, GlyphRows> Rows;  // '#' lit, anything else dark
};

constexpr TGlyph Glyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'d', {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"}},
};

// Returns a pointer into the static table, or null for an unknown character, which Cells draws
// dark but still gives its full width.
const TGlyph* GlyphOf(char character)
{
    for (const TGlyph& glyph : Glyphs)
        if (glyph.Character == character) return &glyph;
    return nullptr;
}

} // namespace

int Width(int characters, int scale)
{
    // The last character has no gap after it: 3 characters at scale 2 take (3 * 6 - 1) * 2 = 34
    // pixels.
    return characters <= 0 ? 0 : (characters * (GlyphColumns + CharacterGap) - CharacterGap) * scale;
}

// Likewise 2 lines at scale 2 take (2 * 9 - 2) * 2 = 32 pixels.
int Height(int lines, int scale) { return lines <= 0 ? 0 : (lines * (GlyphRows + LineGap) - LineGap) * scale; }

std::vector<TArea> Cells(const std::vector<std::string>& lines, int scale)
{
    std::vector<TArea> cells;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        // At scale 2 the second line starts 18 pixels down.
        const int lineTop = static_cast<int>(line) * (GlyphRows + LineGap) * scale;
        for (int row = 0; row < GlyphRows; ++row) {
            // The lit cells of a glyph's row, merged into runs.
            int runStart = -1;
            int column = 0;
            // Expects column to be the cell just past the run. For ".##.." at the start of a line
            // the run starts at 1 and ends at 3, which at scale 2 gives a rectangle 4 wide at x 2.
            // With no run open it does nothing, so it may be called freely.
            const auto endRun = [&] {
                if (runStart >= 0) cells.push_back({runStart * scale, lineTop + row * scale, (column - runStart) * scale, scale});
                runStart = -1;
            };
            for (const char character : lines[line]) {
                const TGlyph* glyph = GlyphOf(character);
                for (int cell = 0; cell < GlyphColumns; ++cell, ++column) {
                    const bool lit = glyph != nullptr && glyph->Rows[row][cell] == '#';
                    if (lit && runStart < 0) runStart = column;
                    if (!lit) endRun();
                }
                // Ends a run that reaches the glyph's edge before the gap is added; otherwise it
                // would stretch across the gap into the next character.
                endRun();
                column += CharacterGap;
            }
        }
    }
    return cells;
}

} // namespace OverlayText
