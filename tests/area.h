#pragma once

// A rectangle of a window or of the screen, in pixels: the one shape the
// tests give places in.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Area&) const = default;
};
