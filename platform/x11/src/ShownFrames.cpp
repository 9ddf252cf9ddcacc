#include "ShownFrames.h"

#include "MonitorLayout.h"

#include <optional>

TShownFrames::TShownFrames(std::unique_ptr<TWindowFrames> frames, TFrameRate frameRate)
    : frames_(std::move(frames)), frameRate_(frameRate)
{
}

TFramePlacement TShownFrames::PlacementIn(TArea area) const { return CentredPlacement(frameWidth_, frameHeight_, area); }

void TShownFrames::Clear(const TShownAreas& areas)
{
    // Around the frames only: under them, black would flash before the frame comes.
    std::vector<TArea> frameAreas;
    for (const TArea& area : areas.Animations) {
        const TFramePlacement placement = PlacementIn(area);
        frameAreas.push_back({placement.Left, placement.Top, frameWidth_ * placement.Scale, frameHeight_ * placement.Scale});
    }
    frames_->Fill(MonitorLayout::Uncovered(areas.Visible, frameAreas), 0);
    cleared_ = true;
}

void TShownFrames::Draw(const TPixel* frame, std::size_t animation, const TShownAreas& areas)
{
    if ((frame == nullptr && frameWidth_ == 0) || animation >= areas.Animations.size()) return;
    kept_.resize(areas.Animations.size());
    if (!cleared_) Clear(areas);
    const TFramePlacement placement = PlacementIn(areas.Animations[animation]);
    const TArea shownArea = Intersection(areas.Animations[animation], areas.Visible);
    std::vector<TPixel>& kept = kept_[animation];
    const std::size_t pixels = static_cast<std::size_t>(frameWidth_) * frameHeight_;
    if (frame != nullptr) kept.assign(frame, frame + pixels);
    // A frame kept at another size than the frames' now is not drawn again.
    if (kept.size() == pixels) frames_->Put(kept.data(), frameWidth_, frameHeight_, placement, shownArea);
    if (frameRate_ == TFrameRate::Shown && animation == 0) DrawFrameRate(areas);
    // One round trip a frame: the requests of a frame never pile up past what
    // the server has taken, however large the window.
    frames_->Settle();
}

void TShownFrames::DrawFrameRate(const TShownAreas& areas)
{
    // In the first animation's corner, on a monitor that shows it.
    const std::optional<TArea> box = overlay_.LayOut(Intersection(areas.Animations.front(), areas.Visible));
    if (!box) return;
    frames_->Fill({*box}, 0);
    frames_->Fill(overlay_.Cells(), 0xFFFFFF);
}

void TShownFrames::Present(const TBitmap& frame, std::size_t animation, const TShownAreas& areas)
{
    if (frame.Width() == 0 || frame.Height() == 0) return;
    if (frame.Width() != frameWidth_ || frame.Height() != frameHeight_) cleared_ = false;
    frameWidth_ = frame.Width();
    frameHeight_ = frame.Height();
    // The frames a second are the first animation's.
    if (animation == 0 && frameRate_ == TFrameRate::Shown) overlay_.Count(TFrameRateOverlay::TClock::now());
    Draw(frame.ScanLine(0), animation, areas);
}

void TShownFrames::Redraw(const TShownAreas& areas)
{
    cleared_ = false;
    for (std::size_t animation = 0; animation < areas.Animations.size(); ++animation) Draw(nullptr, animation, areas);
}
