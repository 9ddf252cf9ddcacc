/*
 * Turns the meter's lines into rectangles to draw. Counting a frame marks the cells stale when the
 * figures change, and the next layout rebuilds them, so the cells are to be read after it.
 */
#include "FrameRateOverlay.h"

#include "OverlayText.h"

#include <algorithm>
#include <utility>

namespace {

// The characters the box holds, so that a shorter figure covers the whole of a longer one.
constexpr int BoxCharacters = 14;

} // namespace

TFrameRateOverlay::TFrameRateOverlay(TClock::time_point now, std::function<std::chrono::nanoseconds()> processorTime)
    : meter_(now, std::move(processorTime))
{
}

void TFrameRateOverlay::Count(TClock::time_point now)
{
    if (meter_.Count(now)) stale_ = true;
}

// Whole division: heights below 720 give 2, 720 gives 3, and 960 or more gives 4.
int TFrameRateOverlay::ScaleFor(int areaHeight) { return std::clamp(areaHeight / 240, 2, 4); }

std::optional<TArea> TFrameRateOverlay::LayOut(TArea area)
{
    const std::vector<std::string>& lines = meter_.Lines();
    if (lines.empty()) return std::nullopt;
    const int scale = ScaleFor(area.Height);
    const int left = area.Left + Margin;
    const int textHeight = OverlayText::Height(static_cast<int>(lines.size()), scale);
    const int top = area.Top + area.Height - Margin - textHeight;
    // The cells hold final positions, not offsets from the corner, so a move alone makes them
    // wrong.
    if (stale_ || left != left_ || top != top_ || scale != scale_) {
        cells_.clear();
        for (const TArea& cell : OverlayText::Cells(lines, scale)) cells_.push_back({left + cell.Left, top + cell.Top, cell.Width, cell.Height});
        stale_ = false;
        left_ = left;
        top_ = top;
        scale_ = scale;
    }
    // One cell of margin on both sides makes two scales in each direction.
    return TArea{left - scale, top - scale, OverlayText::Width(BoxCharacters, scale) + 2 * scale, textHeight + 2 * scale};
}
