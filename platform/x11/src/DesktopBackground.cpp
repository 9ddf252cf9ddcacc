#include "platform/DesktopBackground.h"

#include "Covering.h"
#include "DesktopWindow.h"
#include "DisplayName.h"
#include "MonitorLayout.h"
#include "WindowShow.h"
#include "platform/EndingSignals.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Bands on their way at once: one enlarged while the server takes the
// other. The saver waits for each whole frame to be taken, so more would
// only hold memory.
constexpr std::size_t BandsInFlight = 2;

} // namespace

struct TDesktopBackground::TWatch final : TWindowShowHooks {
    // Caught from the start, before the display is opened.
    TEndingSignals signals{EndProgramAtOnce};
    // The background's own window; it goes after the frames put into it.
    std::unique_ptr<TDesktopWindow> desktop;
    std::optional<TWindowShow> show;
    // Each animation whose part other windows cover whole: it rests until
    // some of it shows again. Whether a desktop program's window was said
    // to hide it, which is said once.
    std::vector<bool> covered{false};
    bool hiddenSaid = false;

    TEventUse Handle(const xcb_generic_event_t& event) override
    {
        return desktop->Handle(event) ? TEventUse::CoveringChanged : TEventUse::NotTaken;
    }
    // The background covers the whole screen, at its new size too.
    void MonitorsChanged() override { desktop->FitRoot(); }
    void PartsChanged() override;
    bool AnyWanted() const override { return std::find(covered.begin(), covered.end(), false) != covered.end(); }
    int OtherConnection() const override { return xcb_get_file_descriptor(desktop->Connection()); }
    // Another background took the screen over: this one's window goes.
    bool OtherEnds(TReading reading) override
    {
        return desktop->TakenOver(reading == TReading::SocketToo ? TDesktopWindow::TReading::SocketToo
                                                                 : TDesktopWindow::TReading::AlreadyRead);
    }
};

void TDesktopBackground::TWatch::PartsChanged()
{
    const std::vector<TArea>& areas = show->Areas();
    const std::size_t coveredBefore = static_cast<std::size_t>(std::count(covered.begin(), covered.end(), true));
    covered.assign(areas.size(), false);
    xcb_connection_t* connection = show->Connection();
    const std::vector<Covering::TWindowOver> over = Covering::WindowsOver(connection, show->Root(), desktop->Window());
    std::vector<TArea> rectangles;
    for (const Covering::TWindowOver& window : over) rectangles.push_back(window.Area);
    for (std::size_t animation = 0; animation < areas.size(); ++animation)
        covered[animation] = MonitorLayout::Uncovered(Intersection(areas[animation], show->Visible()), rectangles).empty();
    // What covers it is looked into only as more gets covered: it takes round trips for every window over it.
    if (hiddenSaid || static_cast<std::size_t>(std::count(covered.begin(), covered.end(), true)) <= coveredBefore) return;
    for (const Covering::TWindowOver& window : over) {
        const std::string program = Covering::DesktopProgramOf(connection, window.Window);
        if (program.empty()) continue;
        std::fprintf(stderr, "%s: %s\n", show->ProgramName().c_str(), Covering::WhyHidden(program).c_str());
        hiddenSaid = true;
        return;
    }
}

TDesktopBackground::TDesktopBackground() : x_(std::make_unique<TWatch>()) {}

TSaverScreenOpening TDesktopBackground::Open(const TSaverRequest& request, const std::string& programName)
{
    // The signals first: from here on they end the program at once.
    std::unique_ptr<TDesktopBackground> background(new TDesktopBackground());
    if (request.Target == TSaverTarget::StopBackground) {
        TDesktopWindow::TStopping stopping = TDesktopWindow::Stop(request.DisplayName);
        return {nullptr, std::move(stopping.Said), stopping.Status};
    }
    TWatch& x = *background->x_;
    TOpening<TDesktopWindow> desktop = TDesktopWindow::Open(request.DisplayName, programName);
    if (!desktop.Value) return {nullptr, std::move(desktop.Error), 1};
    x.desktop = std::move(desktop.Value);
    TOpening<TWindowFrames> opening =
        TWindowFrames::Open(request.DisplayName, x.desktop->Window(), TFrameTransports::SharedMemoryOrConnection,
                            TWindowEvents::Watched, BandsInFlight, x.desktop->Connection());
    if (!opening.Value) return {nullptr, std::move(opening.Error), 1};
    x.show.emplace(std::move(opening.Value),
                   TWindowShow::TSetting{programName, DisplayToOpen(request.DisplayName), request.FrameRate, TOtherWindows::Watched},
                   x);
    x.show->FindParts();
    return {std::move(background), {}, 0};
}

TDesktopBackground::~TDesktopBackground() = default;

int TDesktopBackground::Animations() const { return x_->show->Animations(); }

bool TDesktopBackground::Wants(int animation) const
{
    return animation >= 0 && animation < Animations() && !x_->covered[static_cast<std::size_t>(animation)];
}

void TDesktopBackground::Present(const TBitmap& frame, int animation) { x_->show->Present(frame, animation); }

bool TDesktopBackground::Wait(std::chrono::microseconds duration) { return x_->show->Wait(duration); }

bool TDesktopBackground::Broken() const { return x_->show->Broken(); }
