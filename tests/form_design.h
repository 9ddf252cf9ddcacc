#pragma once

// The viewers' form as designed, the same for both: its client area, and
// the image at its top left, beside the controls.
inline constexpr int DesignClientWidth = 406;
inline constexpr int DesignClientHeight = 244;
inline constexpr int DesignImageWidth = 320;
inline constexpr int DesignImageHeight = 240;
