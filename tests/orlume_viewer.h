#pragma once

#include "blobs.h"
#include "field.h"

#include <algorithm>

namespace orlume {

// The smooth viewer, as the behaviours both viewers share see it
// (viewer_behaviour.h) and the soak (viewer_soak.h).
struct Orlume {
    using Form = TForm1;
    static constexpr Form** MainForm = &Form1;
    static constexpr bool* Stop = &StopRequested;
    static auto& Blobs() { return BlobSet; }
    static bool MovingRightAndDown()
    {
        return std::all_of(BlobSet.begin(), BlobSet.end(), [](const TBlob& b) { return b.VX > 0 && b.VY > 0; });
    }
    // A radius the render refuses.
    static void Break() { BlobSet[0].R = MaxRadius + 1; }
    static constexpr const char* FailureWords = "radius";
    // The soak: this many frames as fast as they come, START pressed every so many.
    static constexpr int SoakFrames = 20000;
    static constexpr int FramesBetweenStarts = 300;
    static void DuringSoak(int) {}
};

} // namespace orlume
