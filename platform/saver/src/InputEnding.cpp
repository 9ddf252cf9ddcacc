#include "platform/InputEnding.h"

#include <cstdlib>

void TInputEnding::PointerEntered(int x, int y)
{
    anchored_ = true;
    anchorX_ = x;
    anchorY_ = y;
}

void TInputEnding::PointerMoved(int x, int y)
{
    // A motion with no place seen before is where the pointer is seen first.
    if (!anchored_) return PointerEntered(x, y);
    if (std::abs(x - anchorX_) > StillWithin || std::abs(y - anchorY_) > StillWithin) ended_ = true;
}
