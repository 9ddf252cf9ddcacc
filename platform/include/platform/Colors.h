#pragma once

#include <cstdint>

// A 24-bit colour, 0xRRGGBB. Values with the top bit set name a colour of the
// desktop's theme instead, resolved when the colour is applied.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor SystemColorFlag = 0x80000000;
constexpr TColor clWindowText = SystemColorFlag | 8;
constexpr TColor clBtnFace = SystemColorFlag | 15;
