#include "LayerOutput.h"

#include "platform/Enlarge.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// All four edges: the surface covers its whole output.
constexpr std::uint32_t EveryEdge = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
// Not moved for panels' zones: the background lies under them too.
constexpr std::int32_t UnderEveryZone = -1;

void OutputDone(void*, wl_output*) {}
void NoPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void NamesDone(void*, zxdg_output_v1*) {}
void NoDescription(void*, zxdg_output_v1*, const char*) {}

} // namespace

const char* NamespaceOf(TWaylandLayer layer)
{
    return layer == TWaylandLayer::Background ? "metaballs-background" : "metaballs-overlay";
}

TLayerOutput::TLayerOutput(wl_output* output, std::uint32_t name) : name_(name), output_(output)
{
    static constexpr wl_output_listener Listener{Geometry, Mode, OutputDone, Scale, nullptr, nullptr};
    wl_output_add_listener(output_, &Listener, this);
}

TLayerOutput::~TLayerOutput()
{
    if (frameAsked_ != nullptr) wl_callback_destroy(frameAsked_);
    if (layerSurface_ != nullptr) zwlr_layer_surface_v1_destroy(layerSurface_);
    if (window_ != nullptr) xdg_toplevel_destroy(window_);
    if (windowSurface_ != nullptr) xdg_surface_destroy(windowSurface_);
    if (names_ != nullptr) zxdg_output_v1_destroy(names_);
    if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
    if (surface_ != nullptr) wl_surface_destroy(surface_);
    wl_output_destroy(output_);
}

void TLayerOutput::Geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                            const char*, std::int32_t transform)
{
    // Turned a quarter or three quarters (flipped or not): the mode's width is the desktop's height.
    static_cast<TLayerOutput*>(data)->turned_ = (transform & 1) != 0;
}

void TLayerOutput::Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    auto& output = *static_cast<TLayerOutput*>(data);
    output.modeWidth_ = width;
    output.modeHeight_ = height;
}

void TLayerOutput::Scale(void* data, wl_output*, std::int32_t factor) { static_cast<TLayerOutput*>(data)->scale_ = std::max(1, factor); }

void TLayerOutput::AskName(zxdg_output_manager_v1* names)
{
    static constexpr zxdg_output_v1_listener Listener{NoPosition, LogicalSize, NamesDone, OutputName, NoDescription};
    names_ = zxdg_output_manager_v1_get_xdg_output(names, output_);
    zxdg_output_v1_add_listener(names_, &Listener, this);
}

void TLayerOutput::LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
{
    auto& output = *static_cast<TLayerOutput*>(data);
    output.logicalWidth_ = width;
    output.logicalHeight_ = height;
}

void TLayerOutput::OutputName(void* data, zxdg_output_v1*, const char* name)
{
    auto& output = *static_cast<TLayerOutput*>(data);
    output.outputName_ = name;
    if (output.window_ != nullptr) xdg_toplevel_set_title(output.window_, name);
}

void TLayerOutput::AddSurface(const TSurfaceMaking& making)
{
    static constexpr zwlr_layer_surface_v1_listener Listener{LayerConfigure, LayerClosed};
    surface_ = wl_compositor_create_surface(making.compositor);
    if (making.viewporter != nullptr) viewport_ = wp_viewporter_get_viewport(making.viewporter, surface_);
    const bool background = making.layer == TWaylandLayer::Background;
    if (background) {
        // An empty input region: pointer and touch go to what lies below, the desktop.
        wl_region* nothing = wl_compositor_create_region(making.compositor);
        wl_surface_set_input_region(surface_, nothing);
        wl_region_destroy(nothing);
    }
    if (making.surfaces == TWaylandSurfaces::HostedWindows) {
        AddWindow(making);
        return;
    }
    layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(
        making.layerShell, surface_, output_, background ? ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND : ZWLR_LAYER_SHELL_V1_LAYER_TOP,
        NamespaceOf(making.layer));
    zwlr_layer_surface_v1_add_listener(layerSurface_, &Listener, this);
    zwlr_layer_surface_v1_set_anchor(layerSurface_, EveryEdge);
    zwlr_layer_surface_v1_set_size(layerSurface_, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, UnderEveryZone);
    // The overlay takes the keyboard from every window while it shows; a
    // surface over it that asks for the keyboard alike (a screen locker's,
    // on the overlay layer) takes it from the overlay, which then ends.
    zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_, background ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                                                                               : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // Committed without a buffer, the surface asks for its first configure.
    wl_surface_commit(surface_);
}

void TLayerOutput::AddWindow(const TSurfaceMaking& making)
{
    static constexpr xdg_surface_listener SurfaceListener{WindowSurfaceConfigure};
    static constexpr xdg_toplevel_listener WindowListener{WindowConfigure, WindowClose, nullptr, nullptr};
    // The extension knows its windows by their client, and places each
    // background window on the output its title names; the overlay's are
    // full screen, each on its output, over the shell's top bar.
    windowSurface_ = xdg_wm_base_get_xdg_surface(making.windows, surface_);
    xdg_surface_add_listener(windowSurface_, &SurfaceListener, this);
    window_ = xdg_surface_get_toplevel(windowSurface_);
    xdg_toplevel_add_listener(window_, &WindowListener, this);
    xdg_toplevel_set_app_id(window_, NamespaceOf(making.layer));
    xdg_toplevel_set_title(window_, outputName_.c_str());
    if (making.layer == TWaylandLayer::Overlay) xdg_toplevel_set_fullscreen(window_, output_);
    wl_surface_commit(surface_);
}

void TLayerOutput::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                                  std::uint32_t height)
{
    auto& output = *static_cast<TLayerOutput*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    output.configuredAnew_ = true;
    output.width_ = static_cast<int>(width);
    output.height_ = static_cast<int>(height);
    output.configured_ = output.width_ > 0 && output.height_ > 0;
}

void TLayerOutput::LayerClosed(void* data, zwlr_layer_surface_v1*)
{
    // The compositor shows it no more: nothing is drawn for it until its output comes again.
    static_cast<TLayerOutput*>(data)->configured_ = false;
}

void TLayerOutput::WindowConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
{
    auto& output = *static_cast<TLayerOutput*>(data);
    output.givenWidth_ = width;
    output.givenHeight_ = height;
}

void TLayerOutput::WindowClose(void* data, xdg_toplevel*) { static_cast<TLayerOutput*>(data)->closed_ = true; }

void TLayerOutput::WindowSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto& output = *static_cast<TLayerOutput*>(data);
    xdg_surface_ack_configure(surface, serial);
    output.configuredAnew_ = true;
    // A size of none leaves it to the client: the output's.
    output.width_ = output.givenWidth_ > 0 ? output.givenWidth_ : output.logicalWidth_;
    output.height_ = output.givenHeight_ > 0 ? output.givenHeight_ : output.logicalHeight_;
    output.configured_ = output.width_ > 0 && output.height_ > 0;
}

bool TLayerOutput::TakeConfiguredAnew() { return std::exchange(configuredAnew_, false); }

void TLayerOutput::FrameDone(void* data, wl_callback* callback, std::uint32_t)
{
    wl_callback_destroy(callback);
    static_cast<TLayerOutput*>(data)->frameAsked_ = nullptr;
}

TLayerOutput::TDeviceSize TLayerOutput::DevicePixels() const
{
    const int modeWidth = turned_ ? modeHeight_ : modeWidth_;
    const int modeHeight = turned_ ? modeWidth_ : modeHeight_;
    // A whole scale loses less than a device pixel of the surface to each
    // logical one the compositor rounds its size down to.
    const bool whole = scale_ == 1 || modeWidth <= 0 || modeHeight <= 0 ||
                       (std::abs(width_ * scale_ - modeWidth) < scale_ && std::abs(height_ * scale_ - modeHeight) < scale_);
    if (whole || viewport_ == nullptr) return {width_ * scale_, height_ * scale_, scale_, false};
    return {modeWidth, modeHeight, 1, true};
}

void TLayerOutput::MapBlack(wl_shm* shm)
{
    if (!configured_) return;
    const TDeviceSize device = DevicePixels();
    // A new buffer's memory is zero, black, with no frame placed in it yet.
    if (TShmBuffer* buffer = buffers_.Free(shm, device.width, device.height)) Attach(*buffer, device, TFrame::NotAsked);
}

void TLayerOutput::Present(const TBitmap& frame, wl_shm* shm)
{
    if (!Wanted() || frame.Width() == 0 || frame.Height() == 0) return;
    // Whole device pixels: at scale 2 the buffer is twice the size, and each
    // frame pixel a whole block of them. At a scale of no whole number the
    // output tells it rounded up, and the surface's size times that is not
    // what the output shows: the buffer is the output's mode, which the
    // viewport maps onto the surface.
    const TDeviceSize device = DevicePixels();
    TShmBuffer* buffer = buffers_.Free(shm, device.width, device.height);
    if (buffer == nullptr) return;
    // Centred; on an output smaller than the frame at scale 1 the offsets go
    // negative, and only the part of the frame on the output is written.
    const auto [scale, left, top] = CentredPlacement(frame.Width(), frame.Height(), {0, 0, device.width, device.height});
    const TArea shown = Intersection({left, top, frame.Width() * scale, frame.Height() * scale}, {0, 0, device.width, device.height});
    const std::size_t stride = static_cast<std::size_t>(device.width) * 4;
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
    Attach(*buffer, device, TFrame::Asked);
}

void TLayerOutput::Attach(TShmBuffer& buffer, TDeviceSize device, TFrame frame)
{
    static constexpr wl_callback_listener FrameListener{FrameDone};
    wl_surface_set_buffer_scale(surface_, device.bufferScale);
    // -1 unsets the destination: the buffer scale maps the buffer then.
    if (viewport_ != nullptr)
        wp_viewport_set_destination(viewport_, device.throughViewport ? width_ : -1, device.throughViewport ? height_ : -1);
    wl_surface_attach(surface_, buffer.buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, buffer.width, buffer.height);
    if (frame == TFrame::Asked) {
        frameAsked_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frameAsked_, &FrameListener, this);
    }
    wl_surface_commit(surface_);
    buffer.busy = true;
}
