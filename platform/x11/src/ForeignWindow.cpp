#include "platform/ForeignWindow.h"

#include "DisplayName.h"
#include "WindowShow.h"
#include "platform/EndingSignals.h"

#include <optional>

namespace {

// Bands on their way at once: one enlarged while the server takes the
// other. The saver waits for each whole frame to be taken, so more would
// only hold memory.
constexpr std::size_t BandsInFlight = 2;

} // namespace

// A window of another program's adds nothing to the show of it.
struct TForeignWindow::TWatch final : TWindowShowHooks {
    // Caught from the start, before the display is opened.
    TEndingSignals signals{EndProgramAtOnce};
    std::optional<TWindowShow> show;

    TEventUse Handle(const xcb_generic_event_t&) override { return TEventUse::NotTaken; }
    void MonitorsChanged() override {}
    void PartsChanged() override {}
    bool AnyWanted() const override { return true; }
    int OtherConnection() const override { return -1; }
    bool OtherEnds(TReading) override { return false; }
};

TForeignWindow::TForeignWindow() : x_(std::make_unique<TWatch>()) {}

TSaverScreenOpening TForeignWindow::Open(const TSaverRequest& request, const std::string& programName)
{
    // The signals first: from here on they end the program at once.
    std::unique_ptr<TForeignWindow> window(new TForeignWindow());
    TOpening<TWindowFrames> opening = TWindowFrames::Open(request.DisplayName, request.WindowId,
                                                          TFrameTransports::SharedMemoryOrConnection, TWindowEvents::Watched,
                                                          BandsInFlight);
    if (!opening.Value) return {nullptr, std::move(opening.Error), 1};
    TWatch& x = *window->x_;
    x.show.emplace(std::move(opening.Value),
                   TWindowShow::TSetting{programName, DisplayToOpen(request.DisplayName), request.FrameRate, TOtherWindows::Unwatched},
                   x);
    x.show->FindParts();
    return {std::move(window), {}, 0};
}

TForeignWindow::~TForeignWindow() = default;

int TForeignWindow::Animations() const { return x_->show->Animations(); }

bool TForeignWindow::Wants(int animation) const { return animation >= 0 && animation < Animations(); }

void TForeignWindow::Present(const TBitmap& frame, int animation) { x_->show->Present(frame, animation); }

bool TForeignWindow::Wait(std::chrono::microseconds duration) { return x_->show->Wait(duration); }

bool TForeignWindow::Broken() const { return x_->show->Broken(); }
