#pragma once

#include "FrameRateMeter.h"
#include "platform/Enlarge.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The frames a second and the processor's load as the saver shows them for
// --fps: white text on a black box in the bottom-left corner of an area, in
// blocks of a size that suits the area's height. The text's cells are laid
// out anew only when the figures change (once a second) or the corner
// moves, not for every frame.
class TFrameRateOverlay {
public:
    using TClock = TFrameRateMeter::TClock;

    explicit TFrameRateOverlay(TClock::time_point now,
                               std::function<std::chrono::nanoseconds()> processorTime = TFrameRateMeter::ProcessorTime);

    // Counts a frame drawn at this time.
    void Count(TClock::time_point now);
    // Lays the text out in the bottom-left corner of the area and returns
    // its black box, which reaches a cell beyond the text on every side and
    // holds the longest figures; none before the first figures are known.
    std::optional<TArea> LayOut(TArea area);
    // The text's lit cells, as last laid out.
    const std::vector<TArea>& Cells() const { return cells_; }

    // The distance from the area's edges.
    static constexpr int Margin = 4;
    // The size of the text's cells: two pixels at the least, and more in a
    // large area, so that it reads like a font of 14 to 28 pixels.
    static int ScaleFor(int areaHeight);

private:
    TFrameRateMeter meter_;
    std::vector<TArea> cells_;
    bool stale_ = true;
    int left_ = 0;
    int top_ = 0;
    int scale_ = 0;
};
