#include "DesktopBackground.h"

#include "platform/Messages.h"

#include "Covering.h"
#include "DesktopWindow.h"
#include "MonitorLayout.h"
#include "ShownScreen.h"

#include <algorithm>
#include <vector>

namespace {

// The background's window, what covers it, and the takeover by another.
class TDesktopPart final : public TScreenPart {
public:
    explicit TDesktopPart(std::unique_ptr<TDesktopWindow> desktop) : desktop(std::move(desktop)) {}

    const std::unique_ptr<TDesktopWindow> desktop;

    bool Wants(std::size_t animation) const override { return animation < covered_.size() && !covered_[animation]; }
    TEventUse Handle(const xcb_generic_event_t& event) override
    {
        if (desktop->TakenOver(event)) takenOver_ = true;
        return desktop->Handle(event) ? TEventUse::CoveringChanged : TEventUse::NotTaken;
    }
    // The background covers the whole screen, at its new size too.
    void MonitorsChanged() override { desktop->FitRoot(); }
    void PartsChanged(const TShownAreas& areas) override;
    bool AnyWanted() const override { return std::find(covered_.begin(), covered_.end(), false) != covered_.end(); }
    // Another background took the screen over: this one's window goes.
    bool Ended() override
    {
        if (!takenOver_) desktop->LowerWhenDue();
        return takenOver_;
    }
    std::optional<std::chrono::steady_clock::time_point> DueAt() const override { return desktop->DueAt(); }

private:
    // Each animation whose part other windows cover whole: it rests until
    // some of it shows again. Whether a desktop program's window was said
    // to hide it, which is said once.
    std::vector<bool> covered_{false};
    bool hiddenSaid_ = false;
    bool takenOver_ = false;
};

void TDesktopPart::PartsChanged(const TShownAreas& areas)
{
    const std::size_t coveredBefore = static_cast<std::size_t>(std::count(covered_.begin(), covered_.end(), true));
    covered_.assign(areas.Animations.size(), false);
    xcb_connection_t* connection = desktop->Connection();
    const std::vector<Covering::TWindowOver> over = Covering::WindowsOver(connection, desktop->Atoms(), desktop->Root(), desktop->Window());
    std::vector<TArea> rectangles;
    for (const Covering::TWindowOver& window : over) rectangles.insert(rectangles.end(), window.Areas.begin(), window.Areas.end());
    for (std::size_t animation = 0; animation < areas.Animations.size(); ++animation)
        covered_[animation] = MonitorLayout::Uncovered(Intersection(areas.Animations[animation], areas.Visible), rectangles).empty();
    // What covers it is looked into only as more gets covered: it takes round trips for every window over it.
    if (hiddenSaid_ || static_cast<std::size_t>(std::count(covered_.begin(), covered_.end(), true)) <= coveredBefore) return;
    for (const Covering::TWindowOver& window : over) {
        const std::string program = Covering::DesktopProgramOf(connection, desktop->Atoms(), window.Window);
        if (program.empty()) continue;
        Say(Covering::WhyHidden(program));
        hiddenSaid_ = true;
        return;
    }
}

} // namespace

TSaverScreenOpening OpenDesktopBackground(const TSaverRequest& request)
{
    TOpening<TDesktopWindow> desktop = TDesktopWindow::Open(request.DisplayName);
    if (!desktop.Value) return {nullptr, std::move(desktop.Error), desktop.Status};
    auto part = std::make_unique<TDesktopPart>(std::move(desktop.Value));
    const xcb_window_t window = part->desktop->Window();
    xcb_connection_t* maker = part->desktop->Connection();
    return TShownScreen::Open(std::move(part), request, window, maker, TOtherWindows::Watched);
}
