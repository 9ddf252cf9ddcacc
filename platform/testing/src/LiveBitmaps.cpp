/*
 * Hands tests the number that LiveBitmapCount returns, unchanged.
 */
#include "platform/testing/LiveBitmaps.h"

#include "BitmapCount.h"

int LiveBitmaps() { return LiveBitmapCount(); }
