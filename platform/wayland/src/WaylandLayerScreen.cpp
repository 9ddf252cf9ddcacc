#include "platform/WaylandLayerScreen.h"


#include "CoveringProgram.h"
#include "LayerLock.h"
#include "LayerOutput.h"
#include "SeatInput.h"
#include "SessionName.h"

#include "platform/Messages.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <thread>

namespace {

// The versions bound: wl_surface 4 has buffer scale and damage in buffer
// pixels; wl_output 2 tells its scale.
constexpr std::uint32_t CompositorVersion = 4;
constexpr std::uint32_t OutputVersion = 2;
constexpr std::uint32_t LayerShellVersion = 1;
constexpr std::uint32_t WindowsVersion = 1;
// xdg_output 2 tells the output's name, which a hosted window's title carries.
constexpr std::uint32_t OutputNamesVersion = 2;

// How long the overlay waits for the keyboard once its surfaces show.
constexpr std::chrono::seconds FocusTime{1};
constexpr std::chrono::milliseconds LookAgain{10};
// What an overlay does where a screen locker is over it.
constexpr char Refused[] = "no overlay starts over a screen locker";

void Ping(void*, xdg_wm_base* windows, std::uint32_t serial) { xdg_wm_base_pong(windows, serial); }
constexpr xdg_wm_base_listener WindowsListener{Ping};

} // namespace

// The connection and its globals, the outputs with their surfaces, the
// overlay's seats, the session's lock, and what covers the layer.
struct TWaylandLayerState {
    TWaylandLayer layer = TWaylandLayer::Background;
    TWaylandSurfaces surfaces = TWaylandSurfaces::Layers;
    // Held for as long as it runs, the session's only one on its layer.
    std::unique_ptr<TLayerLock> lock;
    // On the overlay, the seats whose input ends it.
    TInputEnding ending;
    std::list<TSeatInput> seats;
    bool InputEnded() const;
    // True when a seat's keyboard went to another client, which a round trip
    // confirms: a focus that moves between this client's own surfaces (one
    // per output) leaves one and enters the next in the same breath.
    bool KeyboardLost();
    // Some seat's keyboard is on another client's surface over the overlay's:
    // its frames mapped, none of them has had it.
    bool KeyboardHeldElsewhere() const;
    // A program that covers every output's background, while it runs: no
    // frame is drawn. It is looked for at the start and whenever the
    // compositor configures a surface anew, and said once.
    std::unique_ptr<TCoveringProgram> coveredBy;
    bool hiddenSaid = false;
    void LookForCover();
    // The compositor has gone, which has been said.
    bool broken = false;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zxdg_output_manager_v1* outputNames = nullptr;
    TSurfaceMaking making;
    // Stable addresses: each output is its listeners' data.
    std::list<TLayerOutput> outputs;

    ~TWaylandLayerState()
    {
        outputs.clear();
        seats.clear();
        if (making.viewporter != nullptr) wp_viewporter_destroy(making.viewporter);
        if (making.layerShell != nullptr) zwlr_layer_shell_v1_destroy(making.layerShell);
        if (making.windows != nullptr) xdg_wm_base_destroy(making.windows);
        if (outputNames != nullptr) zxdg_output_manager_v1_destroy(outputNames);
        if (shm != nullptr) wl_shm_destroy(shm);
        if (making.compositor != nullptr) wl_compositor_destroy(making.compositor);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (display != nullptr) wl_display_disconnect(display);
    }

    TLayerOutput* At(int animation)
    {
        if (animation < 0 || animation >= static_cast<int>(outputs.size())) return nullptr;
        return &*std::next(outputs.begin(), animation);
    }

    // True once the shell that shows the surfaces is bound.
    bool Shell() const
    {
        return surfaces == TWaylandSurfaces::Layers ? making.layerShell != nullptr : making.windows != nullptr;
    }

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
};

namespace {

constexpr wl_registry_listener RegistryListener{TWaylandLayerState::Global, TWaylandLayerState::GlobalRemove};

} // namespace

void TWaylandLayerState::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto& state = *static_cast<TWaylandLayerState*>(data);
    TSurfaceMaking& making = state.making;
    const std::string which = interface;
    if (which == wl_compositor_interface.name && version >= CompositorVersion) {
        making.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, CompositorVersion));
    } else if (which == wl_shm_interface.name) {
        state.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (which == zwlr_layer_shell_v1_interface.name) {
        making.layerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, LayerShellVersion));
    } else if (which == xdg_wm_base_interface.name && state.surfaces == TWaylandSurfaces::HostedWindows) {
        making.windows = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, WindowsVersion));
        xdg_wm_base_add_listener(making.windows, &WindowsListener, &state);
    } else if (which == zxdg_output_manager_v1_interface.name && version >= OutputNamesVersion &&
               state.surfaces == TWaylandSurfaces::HostedWindows) {
        state.outputNames = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, OutputNamesVersion));
    } else if (which == wp_viewporter_interface.name) {
        making.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (which == wl_seat_interface.name && state.layer == TWaylandLayer::Overlay) {
        const std::uint32_t bound = std::min(version, TSeatInput::Version);
        state.seats.emplace_back(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, bound)), name,
                                 state.ending);
    } else if (which == wl_output_interface.name && version >= OutputVersion) {
        TLayerOutput& output =
            state.outputs.emplace_back(static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, OutputVersion)), name);
        // Outputs that come after the start get their surfaces at once.
        if (state.outputNames != nullptr) output.AskName(state.outputNames);
        if (making.compositor != nullptr && state.Shell() && state.lock) output.AddSurface(making);
    }
}

void TWaylandLayerState::GlobalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto& state = *static_cast<TWaylandLayerState*>(data);
    state.outputs.remove_if([name](const TLayerOutput& output) { return output.Name() == name; });
    state.seats.remove_if([name](const TSeatInput& seat) { return seat.Name() == name; });
}

bool TWaylandLayerState::InputEnded() const
{
    // A screen locker known by its name: the overlay gives way to it, also
    // where no keyboard tells that it came.
    return ending.Ended() || (layer == TWaylandLayer::Overlay && coveredBy);
}

bool TWaylandLayerState::KeyboardLost()
{
    const auto lost = [this] { return std::any_of(seats.begin(), seats.end(), [](const TSeatInput& seat) { return seat.KeyboardLost(); }); };
    return lost() && (wl_display_roundtrip(display) < 0 || lost());
}

bool TWaylandLayerState::KeyboardHeldElsewhere() const
{
    return std::any_of(seats.begin(), seats.end(), [](const TSeatInput& seat) { return seat.HasKeyboard() && !seat.HadKeyboard(); });
}

TWaylandLayerScreen::TWaylandLayerScreen() : state_(std::make_unique<TWaylandLayerState>()) {}

TWaylandLayerScreen::~TWaylandLayerScreen() = default;

void TWaylandLayerState::LookForCover()
{
    if (coveredBy) return;
    coveredBy = TCoveringProgram::Find(layer);
    if (!coveredBy || hiddenSaid || coveredBy->WhyHidden().empty()) return;
    Say(coveredBy->WhyHidden());
    hiddenSaid = true;
}

TSaverScreenOpening TWaylandLayerScreen::Open(TWaylandLayer layer, TWaylandSurfaces surfaces)
{
    std::unique_ptr<TWaylandLayerScreen> screen(new TWaylandLayerScreen());
    TWaylandLayerState& state = *screen->state_;
    state.layer = layer;
    state.surfaces = surfaces;
    state.making.layer = layer;
    state.making.surfaces = surfaces;
    state.display = wl_display_connect(nullptr);
    if (state.display == nullptr) {
        return {nullptr, "cannot connect to the Wayland compositor '" + SessionName() + "'", 1};
    }
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &RegistryListener, &state);
    // The globals, then the outputs' scales.
    if (wl_display_roundtrip(state.display) < 0 || wl_display_roundtrip(state.display) < 0)
        return {nullptr, "the Wayland compositor broke the connection", 1};
    if (state.making.compositor == nullptr || state.shm == nullptr)
        return {nullptr, "the Wayland compositor offers no surfaces of shared memory", 1};
    if (surfaces == TWaylandSurfaces::HostedWindows && (state.making.windows == nullptr || state.outputNames == nullptr))
        return {nullptr, "the Wayland compositor offers no windows (xdg-shell) or no names of its outputs (xdg-output)", 1};
    if (surfaces == TWaylandSurfaces::Layers && state.making.layerShell == nullptr)
        return {nullptr, "the Wayland compositor offers no layer shell (wlr-layer-shell), which the " +
                             std::string(layer == TWaylandLayer::Background ? "desktop's background" : "overlay") + " needs",
                1};
    TOpening<TLayerLock> taking = TLayerLock::Take(layer, TLayerLock::TTaker::Start);
    if (!taking.Value) return {nullptr, taking.Error, taking.Status};
    state.lock = std::move(taking.Value);
    // The outputs' names, before their windows are titled with them.
    if (state.outputNames != nullptr) {
        for (TLayerOutput& output : state.outputs) output.AskName(state.outputNames);
        if (wl_display_roundtrip(state.display) < 0) return {nullptr, "the Wayland compositor broke the connection", 1};
    }
    // Outputs that come from now on get their surfaces as they come.
    for (TLayerOutput& output : state.outputs) output.AddSurface(state.making);
    if (wl_display_roundtrip(state.display) < 0) return {nullptr, "the Wayland compositor broke the connection", 1};
    // Before the first frames, which would show once what covers them goes.
    state.LookForCover();
    if (layer == TWaylandLayer::Overlay) {
        if (state.coveredBy) return {nullptr, state.coveredBy->Name() + " locks the Wayland session '" + SessionName() + "': " + Refused, 1};
        // Shown, the overlay's surfaces get the keyboard at once, unless
        // another client's over them has it.
        for (TLayerOutput& output : state.outputs) output.MapBlack(state.shm);
        const auto deadline = std::chrono::steady_clock::now() + FocusTime;
        for (bool first = true; state.KeyboardHeldElsewhere() && std::chrono::steady_clock::now() < deadline; first = false) {
            if (!first) std::this_thread::sleep_for(LookAgain);
            if (wl_display_roundtrip(state.display) < 0) return {nullptr, "the Wayland compositor broke the connection", 1};
        }
        if (state.KeyboardHeldElsewhere())
            return {nullptr, "another program holds the keyboard over every window of the Wayland session '" + SessionName() +
                                 "' (a screen locker): " + Refused,
                    1};
    }
    return {std::move(screen), {}, 0};
}

bool TWaylandLayerScreen::OffersLayerShell()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool offered = false;
    const auto global = [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
        if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) *static_cast<bool*>(data) = true;
    };
    const wl_registry_listener listener{global, [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && offered;
}

TSaverScreenOpening TWaylandLayerScreen::Stop()
{
    bool ended = false;
    for (const TWaylandLayer layer : {TWaylandLayer::Background, TWaylandLayer::Overlay}) {
        const TOpening<TLayerLock> taking = TLayerLock::Take(layer, TLayerLock::TTaker::Stop);
        if (!taking.Value) return {nullptr, taking.Error, 1};
        ended = ended || taking.Value->Earlier() == TLayerLock::TEarlier::Ended;
    }
    if (!ended) return {nullptr, "no desktop background or overlay runs in the Wayland session '" + SessionName() + "'", 1};
    return {nullptr, {}, 0};
}

int TWaylandLayerScreen::Animations() const { return static_cast<int>(state_->outputs.size()); }

bool TWaylandLayerScreen::Wants(int animation) const
{
    const TLayerOutput* output = state_->At(animation);
    return output != nullptr && output->Wanted() && !state_->coveredBy;
}

void TWaylandLayerScreen::Present(const TBitmap& frame, int animation)
{
    if (!Wants(animation)) return;
    state_->At(animation)->Present(frame, state_->shm);
    wl_display_flush(state_->display);
}

bool TWaylandLayerScreen::Wait(std::chrono::microseconds duration)
{
    if (state_->broken) return false;
    const TDispatch dispatched = Dispatch(duration);
    if (dispatched != TDispatch::Broken) return dispatched == TDispatch::Wanted;
    Say("the Wayland connection to the compositor broke");
    state_->broken = true;
    return false;
}

bool TWaylandLayerScreen::Broken() const { return state_->broken; }

TWaylandLayerScreen::TDispatch TWaylandLayerScreen::Dispatch(std::chrono::microseconds duration)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration;
    wl_display* display = state_->display;
    for (;;) {
        if (wl_display_dispatch_pending(display) < 0) return TDispatch::Broken;
        if (state_->coveredBy && state_->coveredBy->Ended()) state_->coveredBy.reset();
        // Configured anew, the surfaces may be covered anew.
        bool configuredAnew = false;
        for (TLayerOutput& output : state_->outputs) configuredAnew = output.TakeConfiguredAnew() || configuredAnew;
        if (configuredAnew) state_->LookForCover();
        const bool closed = std::any_of(state_->outputs.begin(), state_->outputs.end(), [](const TLayerOutput& output) { return output.Closed(); });
        if (state_->InputEnded() || closed || state_->KeyboardLost()) return TDispatch::Ended;
        const auto now = Clock::now();
        bool wanted = false;
        for (int animation = 0; animation < Animations(); ++animation) wanted = wanted || Wants(animation);
        if (now >= deadline && wanted) return TDispatch::Wanted;
        // With nothing asked for, no time limit: the compositor's next event wakes the wait.
        const int timeout =
            wanted ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1 : -1;
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) return TDispatch::Broken;
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return TDispatch::Broken;
        }
        // And the end of what covers the background, which lets it show again.
        pollfd events[] = {{wl_display_get_fd(display), POLLIN, 0},
                           {state_->coveredBy ? state_->coveredBy->FileDescriptor() : -1, POLLIN, 0}};
        if (poll(events, state_->coveredBy ? 2 : 1, timeout) > 0 && (events[0].revents & POLLIN) != 0) {
            if (wl_display_read_events(display) < 0) return TDispatch::Broken;
        } else {
            wl_display_cancel_read(display);
        }
    }
}
