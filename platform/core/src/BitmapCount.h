#pragma once

// Returns how many bitmaps are alive in this process; the layer's test support reads it.
int LiveBitmapCount();
