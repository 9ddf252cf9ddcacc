#pragma once

namespace orlume {

// What both of the viewer's programs, the window and the screensaver
// program that frameworks start, say of themselves.
constexpr const char* ProgramName = "orlume";
constexpr const char* ProgramSummary = "Animates metaballs: eight blobs of their own radii, shown as concentric grey bands.";

} // namespace orlume
