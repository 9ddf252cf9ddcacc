#include "platform/WaylandLayerScreen.h"


#include "CoveringProgram.h"
#include "LayerLock.h"
#include "SeatInput.h"
#include "SessionName.h"

#include "platform/Enlarge.h"
#include "platform/Messages.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// All four edges: the surface covers its whole output.
constexpr std::uint32_t EveryEdge = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
// Not moved for panels' zones: the background lies under them too.
constexpr std::int32_t UnderEveryZone = -1;

// How long the overlay waits for the keyboard once its surfaces show.
constexpr std::chrono::seconds FocusTime{1};
constexpr std::chrono::milliseconds LookAgain{10};
// What an overlay does where a screen locker is over it.
constexpr char Refused[] = "no overlay starts over a screen locker";

const char* NamespaceOf(TWaylandLayer layer)
{
    return layer == TWaylandLayer::Background ? "metaballs-background" : "metaballs-overlay";
}

// A shared-memory buffer of whole device pixels, 0x..RRGGBB each.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;
    // Where the frame was last placed in it, so that its margins are filled once.
    int scale = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    void Release()
    {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        if (pixels != nullptr) munmap(pixels, bytes);
        *this = Buffer{};
    }
};

} // namespace

struct TWaylandLayerState {
    struct Output {
        TWaylandLayerState* state = nullptr;
        std::uint32_t name = 0;
        wl_output* output = nullptr;
        // The scale the output tells (a scale of no whole number rounded up),
        // and its current mode in device pixels, as it is turned.
        int scale = 1;
        int modeWidth = 0;
        int modeHeight = 0;
        bool turned = false;
        wl_surface* surface = nullptr;
        wp_viewport* viewport = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        // As a hosted window: its roles, the output's name and logical size,
        // and the size its configure event gives until the configure is acked.
        zxdg_output_v1* outputNames = nullptr;
        std::string outputName;
        int logicalWidth = 0;
        int logicalHeight = 0;
        xdg_surface* windowSurface = nullptr;
        xdg_toplevel* window = nullptr;
        int givenWidth = 0;
        int givenHeight = 0;
        // The size the compositor gave, in surface coordinates; none yet until configured.
        int width = 0;
        int height = 0;
        bool configured = false;
        wl_callback* frameAsked = nullptr;
        Buffer buffers[2];

        ~Output()
        {
            for (Buffer& buffer : buffers) buffer.Release();
            if (frameAsked != nullptr) wl_callback_destroy(frameAsked);
            if (layer != nullptr) zwlr_layer_surface_v1_destroy(layer);
            if (window != nullptr) xdg_toplevel_destroy(window);
            if (windowSurface != nullptr) xdg_surface_destroy(windowSurface);
            if (outputNames != nullptr) zxdg_output_v1_destroy(outputNames);
            if (viewport != nullptr) wp_viewport_destroy(viewport);
            if (surface != nullptr) wl_surface_destroy(surface);
            if (output != nullptr) wl_output_destroy(output);
        }
    };

    TWaylandLayer layer = TWaylandLayer::Background;
    TWaylandSurfaces surfaces = TWaylandSurfaces::Layers;
    // The shell closed a hosted window: the program is to end.
    bool closedByShell = false;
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
    void MapBlack(Output& output);
    // A program that covers every output's background, while it runs: no
    // frame is drawn. It is looked for at the start and whenever the
    // compositor configures a surface anew, and said once.
    std::unique_ptr<TCoveringProgram> coveredBy;
    bool lookForCover = true;
    bool hiddenSaid = false;
    // The compositor has gone, which has been said.
    bool broken = false;
    void LookForCover();
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* windows = nullptr;
    zxdg_output_manager_v1* outputNames = nullptr;
    // Where the compositor offers it.
    wp_viewporter* viewporter = nullptr;
    // Stable addresses: each output is its listeners' data.
    std::list<Output> outputs;

    ~TWaylandLayerState()
    {
        outputs.clear();
        seats.clear();
        if (viewporter != nullptr) wp_viewporter_destroy(viewporter);
        if (layerShell != nullptr) zwlr_layer_shell_v1_destroy(layerShell);
        if (windows != nullptr) xdg_wm_base_destroy(windows);
        if (outputNames != nullptr) zxdg_output_manager_v1_destroy(outputNames);
        if (shm != nullptr) wl_shm_destroy(shm);
        if (compositor != nullptr) wl_compositor_destroy(compositor);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (display != nullptr) wl_display_disconnect(display);
    }

    Output* At(int animation)
    {
        if (animation < 0 || animation >= static_cast<int>(outputs.size())) return nullptr;
        return &*std::next(outputs.begin(), animation);
    }

    // True once the shell that shows the surfaces is bound.
    bool Shell() const { return surfaces == TWaylandSurfaces::Layers ? layerShell != nullptr : windows != nullptr; }
    void AddSurface(Output& output);
    void AddWindow(Output& output);
    void AskOutputName(Output& output);
    Buffer* FreeBuffer(Output& output, int width, int height);

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
};

namespace {

void OutputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                    const char*, std::int32_t transform)
{
    // Turned a quarter or three quarters (flipped or not): the mode's width is the desktop's height.
    static_cast<TWaylandLayerState::Output*>(data)->turned = (transform & 1) != 0;
}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    auto& output = *static_cast<TWaylandLayerState::Output*>(data);
    output.modeWidth = width;
    output.modeHeight = height;
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void* data, wl_output*, std::int32_t factor)
{
    static_cast<TWaylandLayerState::Output*>(data)->scale = std::max(1, factor);
}
constexpr wl_output_listener OutputListener{OutputGeometry, OutputMode, OutputDone, OutputScale, nullptr, nullptr};

void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
{
    auto& output = *static_cast<TWaylandLayerState::Output*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    output.state->lookForCover = true;
    output.width = static_cast<int>(width);
    output.height = static_cast<int>(height);
    output.configured = output.width > 0 && output.height > 0;
}
void LayerClosed(void* data, zwlr_layer_surface_v1*)
{
    // The compositor shows it no more: nothing is drawn for it until its output comes again.
    static_cast<TWaylandLayerState::Output*>(data)->configured = false;
}
constexpr zwlr_layer_surface_v1_listener LayerListener{LayerConfigure, LayerClosed};

void WindowConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
{
    auto& output = *static_cast<TWaylandLayerState::Output*>(data);
    output.givenWidth = width;
    output.givenHeight = height;
}
void WindowClose(void* data, xdg_toplevel*) { static_cast<TWaylandLayerState::Output*>(data)->state->closedByShell = true; }
constexpr xdg_toplevel_listener WindowListener{WindowConfigure, WindowClose, nullptr, nullptr};

void WindowSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto& output = *static_cast<TWaylandLayerState::Output*>(data);
    xdg_surface_ack_configure(surface, serial);
    output.state->lookForCover = true;
    // A size of none leaves it to the client: the output's.
    output.width = output.givenWidth > 0 ? output.givenWidth : output.logicalWidth;
    output.height = output.givenHeight > 0 ? output.givenHeight : output.logicalHeight;
    output.configured = output.width > 0 && output.height > 0;
}
constexpr xdg_surface_listener WindowSurfaceListener{WindowSurfaceConfigure};

void Ping(void*, xdg_wm_base* windows, std::uint32_t serial) { xdg_wm_base_pong(windows, serial); }
constexpr xdg_wm_base_listener WindowsListener{Ping};

void OutputPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void OutputLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
{
    auto& output = *static_cast<TWaylandLayerState::Output*>(data);
    output.logicalWidth = width;
    output.logicalHeight = height;
}
void OutputNamesDone(void*, zxdg_output_v1*) {}
void OutputName(void* data, zxdg_output_v1*, const char* name)
{
    auto& output = *static_cast<TWaylandLayerState::Output*>(data);
    output.outputName = name;
    if (output.window != nullptr) xdg_toplevel_set_title(output.window, name);
}
void OutputDescription(void*, zxdg_output_v1*, const char*) {}
constexpr zxdg_output_v1_listener OutputNamesListener{OutputPosition, OutputLogicalSize, OutputNamesDone, OutputName, OutputDescription};

void FrameDone(void* data, wl_callback* callback, std::uint32_t)
{
    auto& output = *static_cast<TWaylandLayerState::Output*>(data);
    wl_callback_destroy(callback);
    output.frameAsked = nullptr;
}
constexpr wl_callback_listener FrameListener{FrameDone};

void BufferReleased(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
constexpr wl_buffer_listener BufferListener{BufferReleased};

constexpr wl_registry_listener RegistryListener{TWaylandLayerState::Global, TWaylandLayerState::GlobalRemove};

} // namespace

void TWaylandLayerState::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                        std::uint32_t version)
{
    auto& state = *static_cast<TWaylandLayerState*>(data);
    const std::string which = interface;
    if (which == wl_compositor_interface.name && version >= CompositorVersion) {
        state.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, CompositorVersion));
    } else if (which == wl_shm_interface.name) {
        state.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (which == zwlr_layer_shell_v1_interface.name) {
        state.layerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, LayerShellVersion));
    } else if (which == xdg_wm_base_interface.name && state.surfaces == TWaylandSurfaces::HostedWindows) {
        state.windows = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, WindowsVersion));
        xdg_wm_base_add_listener(state.windows, &WindowsListener, &state);
    } else if (which == zxdg_output_manager_v1_interface.name && version >= OutputNamesVersion &&
               state.surfaces == TWaylandSurfaces::HostedWindows) {
        state.outputNames = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, OutputNamesVersion));
    } else if (which == wp_viewporter_interface.name) {
        state.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (which == wl_seat_interface.name && state.layer == TWaylandLayer::Overlay) {
        const std::uint32_t bound = std::min(version, TSeatInput::Version);
        state.seats.emplace_back(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, bound)), name,
                                 state.ending);
    } else if (which == wl_output_interface.name && version >= OutputVersion) {
        Output& output = state.outputs.emplace_back();
        output.state = &state;
        output.name = name;
        output.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, OutputVersion));
        wl_output_add_listener(output.output, &OutputListener, &output);
        // Outputs that come after the start get their surfaces at once.
        if (state.outputNames != nullptr) state.AskOutputName(output);
        if (state.compositor != nullptr && state.Shell() && state.lock) state.AddSurface(output);
    }
}

void TWaylandLayerState::GlobalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto& state = *static_cast<TWaylandLayerState*>(data);
    state.outputs.remove_if([name](const Output& output) { return output.name == name; });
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

void TWaylandLayerState::AddSurface(Output& output)
{
    output.surface = wl_compositor_create_surface(compositor);
    if (viewporter != nullptr) output.viewport = wp_viewporter_get_viewport(viewporter, output.surface);
    const bool background = layer == TWaylandLayer::Background;
    if (background) {
        // An empty input region: pointer and touch go to what lies below, the desktop.
        wl_region* nothing = wl_compositor_create_region(compositor);
        wl_surface_set_input_region(output.surface, nothing);
        wl_region_destroy(nothing);
    }
    if (surfaces == TWaylandSurfaces::HostedWindows) {
        AddWindow(output);
        return;
    }
    output.layer = zwlr_layer_shell_v1_get_layer_surface(
        layerShell, output.surface, output.output,
        background ? ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND : ZWLR_LAYER_SHELL_V1_LAYER_TOP, NamespaceOf(layer));
    zwlr_layer_surface_v1_add_listener(output.layer, &LayerListener, &output);
    zwlr_layer_surface_v1_set_anchor(output.layer, EveryEdge);
    zwlr_layer_surface_v1_set_size(output.layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(output.layer, UnderEveryZone);
    // The overlay takes the keyboard from every window while it shows; a
    // surface over it that asks for the keyboard alike (a screen locker's,
    // on the overlay layer) takes it from the overlay, which then ends.
    zwlr_layer_surface_v1_set_keyboard_interactivity(output.layer, background ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                                                                              : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // Committed without a buffer, the surface asks for its first configure.
    wl_surface_commit(output.surface);
}

void TWaylandLayerState::AddWindow(Output& output)
{
    // The extension knows its windows by their client, and places each
    // background window on the output its title names; the overlay's are
    // full screen, each on its output, over the shell's top bar.
    output.windowSurface = xdg_wm_base_get_xdg_surface(windows, output.surface);
    xdg_surface_add_listener(output.windowSurface, &WindowSurfaceListener, &output);
    output.window = xdg_surface_get_toplevel(output.windowSurface);
    xdg_toplevel_add_listener(output.window, &WindowListener, &output);
    xdg_toplevel_set_app_id(output.window, NamespaceOf(layer));
    xdg_toplevel_set_title(output.window, output.outputName.c_str());
    if (layer == TWaylandLayer::Overlay) xdg_toplevel_set_fullscreen(output.window, output.output);
    wl_surface_commit(output.surface);
}

void TWaylandLayerState::AskOutputName(Output& output)
{
    output.outputNames = zxdg_output_manager_v1_get_xdg_output(outputNames, output.output);
    zxdg_output_v1_add_listener(output.outputNames, &OutputNamesListener, &output);
}

Buffer* TWaylandLayerState::FreeBuffer(Output& output, int width, int height)
{
    for (Buffer& buffer : output.buffers) {
        if (buffer.busy) continue;
        if (buffer.buffer != nullptr && buffer.width == width && buffer.height == height) return &buffer;
    }
    for (Buffer& buffer : output.buffers) {
        if (buffer.busy) continue;
        buffer.Release();
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        const std::size_t bytes = stride * static_cast<std::size_t>(height);
        const int fd = memfd_create("metaballs-frame", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        void* pixels = ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                                                      : MAP_FAILED;
        if (pixels == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
        buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        buffer.pixels = static_cast<std::uint8_t*>(pixels);
        buffer.bytes = bytes;
        buffer.width = width;
        buffer.height = height;
        wl_buffer_add_listener(buffer.buffer, &BufferListener, &buffer);
        return &buffer;
    }
    return nullptr;
}

namespace {

// The buffer's size in device pixels, and how the compositor is to map it
// onto the surface: by a whole buffer scale, or through the viewport.
struct DeviceSize {
    int width;
    int height;
    int bufferScale;
    bool throughViewport;
};

DeviceSize DevicePixels(const TWaylandLayerState::Output& output, bool viewports)
{
    const int scale = output.scale;
    const int modeWidth = output.turned ? output.modeHeight : output.modeWidth;
    const int modeHeight = output.turned ? output.modeWidth : output.modeHeight;
    // A whole scale loses less than a device pixel of the surface to each
    // logical one the compositor rounds its size down to.
    const bool whole = scale == 1 || modeWidth <= 0 || modeHeight <= 0 ||
                       (std::abs(output.width * scale - modeWidth) < scale && std::abs(output.height * scale - modeHeight) < scale);
    if (whole || !viewports) return {output.width * scale, output.height * scale, scale, false};
    return {modeWidth, modeHeight, 1, true};
}

} // namespace

void TWaylandLayerState::MapBlack(Output& output)
{
    const DeviceSize device = DevicePixels(output, viewporter != nullptr);
    Buffer* buffer = FreeBuffer(output, device.width, device.height);
    if (buffer == nullptr) return;
    // A new buffer's memory is zero, black, with no frame placed in it yet.
    wl_surface_set_buffer_scale(output.surface, device.bufferScale);
    if (output.viewport != nullptr)
        wp_viewport_set_destination(output.viewport, device.throughViewport ? output.width : -1, device.throughViewport ? output.height : -1);
    wl_surface_attach(output.surface, buffer->buffer, 0, 0);
    wl_surface_damage_buffer(output.surface, 0, 0, device.width, device.height);
    wl_surface_commit(output.surface);
    buffer->busy = true;
}

TWaylandLayerScreen::TWaylandLayerScreen() : state_(std::make_unique<TWaylandLayerState>()) {}

TWaylandLayerScreen::~TWaylandLayerScreen() = default;

void TWaylandLayerState::LookForCover()
{
    lookForCover = false;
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
    state.display = wl_display_connect(nullptr);
    if (state.display == nullptr) {
        return {nullptr, "cannot connect to the Wayland compositor '" + SessionName() + "'", 1};
    }
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &RegistryListener, &state);
    // The globals, then the outputs' scales.
    if (wl_display_roundtrip(state.display) < 0 || wl_display_roundtrip(state.display) < 0)
        return {nullptr, "the Wayland compositor broke the connection", 1};
    if (state.compositor == nullptr || state.shm == nullptr)
        return {nullptr, "the Wayland compositor offers no surfaces of shared memory", 1};
    if (surfaces == TWaylandSurfaces::HostedWindows && (state.windows == nullptr || state.outputNames == nullptr))
        return {nullptr, "the Wayland compositor offers no windows (xdg-shell) or no names of its outputs (xdg-output)", 1};
    if (surfaces == TWaylandSurfaces::Layers && state.layerShell == nullptr)
        return {nullptr, "the Wayland compositor offers no layer shell (wlr-layer-shell), which the " +
                             std::string(layer == TWaylandLayer::Background ? "desktop's background" : "overlay") + " needs",
                1};
    TOpening<TLayerLock> taking = TLayerLock::Take(layer, TLayerLock::TTaker::Start);
    if (!taking.Value) return {nullptr, taking.Error, taking.Status};
    state.lock = std::move(taking.Value);
    // The outputs' names, before their windows are titled with them.
    if (state.outputNames != nullptr) {
        for (TWaylandLayerState::Output& output : state.outputs)
            if (output.outputNames == nullptr) state.AskOutputName(output);
        if (wl_display_roundtrip(state.display) < 0) return {nullptr, "the Wayland compositor broke the connection", 1};
    }
    // Outputs that come from now on get their surfaces as they come.
    for (TWaylandLayerState::Output& output : state.outputs) state.AddSurface(output);
    if (wl_display_roundtrip(state.display) < 0) return {nullptr, "the Wayland compositor broke the connection", 1};
    // Before the first frames, which would show once what covers them goes.
    state.LookForCover();
    if (layer == TWaylandLayer::Overlay) {
        if (state.coveredBy) return {nullptr, state.coveredBy->Name() + " locks the Wayland session '" + SessionName() + "': " + Refused, 1};
        // Shown, the overlay's surfaces get the keyboard at once, unless
        // another client's over them has it.
        for (TWaylandLayerState::Output& output : state.outputs)
            if (output.configured) state.MapBlack(output);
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
    const TWaylandLayerState::Output* output = state_->At(animation);
    return output != nullptr && output->configured && output->frameAsked == nullptr && !state_->coveredBy;
}

void TWaylandLayerScreen::Present(const TBitmap& frame, int animation)
{
    TWaylandLayerState::Output* output = state_->At(animation);
    if (!Wants(animation) || frame.Width() == 0 || frame.Height() == 0) return;
    // Whole device pixels: at scale 2 the buffer is twice the size, and each
    // frame pixel a whole block of them. At a scale of no whole number the
    // output tells it rounded up, and the surface's size times that is not
    // what the output shows: the buffer is the output's mode, which the
    // viewport maps onto the surface.
    const DeviceSize device = DevicePixels(*output, state_->viewporter != nullptr);
    const int width = device.width;
    const int height = device.height;
    Buffer* buffer = state_->FreeBuffer(*output, width, height);
    if (buffer == nullptr) return;
    // Centred; on an output smaller than the frame at scale 1 the offsets go
    // negative, and only the part of the frame on the output is written.
    const auto [scale, left, top] = CentredPlacement(frame.Width(), frame.Height(), {0, 0, width, height});
    const TArea shown = Intersection({left, top, frame.Width() * scale, frame.Height() * scale}, {0, 0, width, height});
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (buffer->scale != scale || buffer->frameWidth != frame.Width() || buffer->frameHeight != frame.Height()) {
        // Black margins, once for each placement in this buffer.
        std::memset(buffer->pixels, 0, buffer->bytes);
        buffer->scale = scale;
        buffer->frameWidth = frame.Width();
        buffer->frameHeight = frame.Height();
    }
    if (shown.Width > 0 && shown.Height > 0)
        EnlargeInto(buffer->pixels + static_cast<std::size_t>(shown.Top) * stride + static_cast<std::size_t>(shown.Left) * 4, stride,
                    frame.ScanLine(0), frame.Width(), 32, scale, left, top, shown);
    wl_surface_set_buffer_scale(output->surface, device.bufferScale);
    // -1 unsets the destination: the buffer scale maps the buffer then.
    if (output->viewport != nullptr)
        wp_viewport_set_destination(output->viewport, device.throughViewport ? output->width : -1,
                                    device.throughViewport ? output->height : -1);
    wl_surface_attach(output->surface, buffer->buffer, 0, 0);
    wl_surface_damage_buffer(output->surface, 0, 0, width, height);
    output->frameAsked = wl_surface_frame(output->surface);
    wl_callback_add_listener(output->frameAsked, &FrameListener, output);
    wl_surface_commit(output->surface);
    buffer->busy = true;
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
        if (state_->lookForCover) state_->LookForCover();
        if (state_->InputEnded() || state_->closedByShell || state_->KeyboardLost()) return TDispatch::Ended;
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
