#pragma once

#include "FrameRateOverlay.h"
#include "ShownAreas.h"
#include "platform/Bitmap.h"
#include "platform/SaverCommandLine.h"
#include "platform/WindowFrames.h"

#include <cstddef>
#include <memory>
#include <vector>

// What a window shows of its animations: each one's frame in its part, at
// the largest whole-number scale that fits, centred, in sharp blocks, black
// around the frames in what the screen can show, and the `--fps` overlay
// in the first one's corner. Each animation's last frame is kept here, and
// here alone (the presenter keeps none), to draw again as the parts change.
class TShownFrames {
public:
    TShownFrames(std::unique_ptr<TWindowFrames> frames, TFrameRate frameRate);

    // Draws an animation's new frame into its part; returns once the server
    // has taken it.
    void Present(const TBitmap& frame, std::size_t animation, const TShownAreas& areas);
    // Draws every animation's last frame again, and the black around them,
    // as the parts are now.
    void Redraw(const TShownAreas& areas);
    // Waits until the server has taken everything sent.
    void Settle() { frames_->Settle(); }
    bool Broken() const { return frames_->Broken(); }

private:
    TFramePlacement PlacementIn(TArea area) const;
    // Draws an animation's frame, or its last one again.
    void Draw(const TPixel* frame, std::size_t animation, const TShownAreas& areas);
    // Fills what no frame covers of the visible area with black.
    void Clear(const TShownAreas& areas);
    void DrawFrameRate(const TShownAreas& areas);

    std::unique_ptr<TWindowFrames> frames_;
    TFrameRate frameRate_;
    // Each animation's last frame, none until it has one.
    std::vector<std::vector<TPixel>> kept_;
    bool cleared_ = false;
    // The frames' size; none until the first is shown.
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    TFrameRateOverlay overlay_{TFrameRateOverlay::TClock::now()};
};
