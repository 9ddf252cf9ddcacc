#pragma once

// Returns how many bitmaps are alive in this process, so that a test can see each one freed.
int LiveBitmaps();
