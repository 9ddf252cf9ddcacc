#pragma once

#include "blobs_fast.h"
#include "field.h"

#include <algorithm>

namespace quellet {

// The fast viewer, as the behaviours both viewers share see it
// (viewer_behaviour.h) and the soak (viewer_soak.h).
struct Quellet {
    using Form = TForm1;
    static constexpr Form** MainForm = &Form1;
    static constexpr bool* Stop = &StopRequested;
    static auto& Blobs() { return BlobSet; }
    static bool MovingRightAndDown()
    {
        return std::all_of(BlobSet.begin(), BlobSet.end(), [](const TFastBlob& b) { return b.VX > 0 && b.VY > 0; });
    }
    // A blob the render refuses.
    static void Break() { BlobSet[0].X = FieldWidth + 10; }
    static constexpr const char* FailureWords = "outside the field";
    // The soak: this many paced frames, START pressed every so many, and
    // filled shapes from the middle on.
    static constexpr int SoakFrames = 600;
    static constexpr int FramesBetweenStarts = 200;
    static void DuringSoak(int frame)
    {
        if (frame == 150) Form1->chbSolidColor.Checked = true;
    }
};

} // namespace quellet
