#pragma once

#include <cstdint>

// A 24-bit colour, 0xRRGGBB. A value with the top bit (SystemColorFlag) set
// names a colour of the desktop's theme instead: its low byte says which, by
// the numbers the original desktop gives its theme colours (8 for window
// text, 15 for the face of buttons and forms). Theme colours are resolved
// against the desktop's palette when they are applied.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor SystemColorFlag = 0x80000000;
constexpr TColor clWindowText = SystemColorFlag | 8;
constexpr TColor clBtnFace = SystemColorFlag | 15;
