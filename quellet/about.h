#pragma once

namespace quellet {

// What both of the viewer's programs, the window and the screensaver
// program that frameworks start, say of themselves.
constexpr const char* ProgramName = "quellet";
constexpr const char* ProgramSummary = "Animates metaballs: eight point blobs in black and white, as outlines or filled shapes.";

} // namespace quellet
