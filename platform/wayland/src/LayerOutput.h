#pragma once

#include "ShmBuffers.h"

#include "platform/Bitmap.h"
#include "platform/WaylandLayerScreen.h"

#include <wayland-client.h>

#include <cstdint>
#include <string>

struct wp_viewporter;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

// What an output's surface is made with: the compositor's globals, the
// layer, and whether on the layer shell or as a hosted window.
struct TSurfaceMaking {
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* windows = nullptr;
    // Where the compositor offers it.
    wp_viewporter* viewporter = nullptr;
    TWaylandLayer layer = TWaylandLayer::Background;
    TWaylandSurfaces surfaces = TWaylandSurfaces::Layers;
};

// The app id of a hosted window, and the namespace of a layer surface.
const char* NamespaceOf(TWaylandLayer layer);

// An output of the compositor and the surface that shows an animation on
// it: over all of the output, at the largest whole scale that fits its
// device pixels (at a scale of no whole number, through a viewport onto a
// buffer of the output's mode), drawn only when the compositor has asked
// for a frame. Its address is its listeners' data: it stays where it is made.
class TLayerOutput {
public:
    TLayerOutput(wl_output* output, std::uint32_t name);
    ~TLayerOutput();
    TLayerOutput(const TLayerOutput&) = delete;
    TLayerOutput& operator=(const TLayerOutput&) = delete;

    // The output's name among the compositor's globals.
    std::uint32_t Name() const { return name_; }
    // Asks the output's own name (xdg-output), which a hosted window's
    // title carries, and its logical size.
    void AskName(zxdg_output_manager_v1* names);
    bool HasSurface() const { return surface_ != nullptr; }
    // Makes the surface on its layer, or as a hosted window, with no input
    // on the background, and asks for its first configure.
    void AddSurface(const TSurfaceMaking& making);

    // True when the compositor asks for a frame: configured with a size,
    // not closed, and no frame asked for is pending.
    bool Wanted() const { return configured_ && frameAsked_ == nullptr; }
    // Black, for the overlay's surfaces to show (and take the keyboard) at once.
    void MapBlack(wl_shm* shm);
    // Draws the frame, enlarged and centred on black, into a free buffer,
    // and asks for the next frame.
    void Present(const TBitmap& frame, wl_shm* shm);
    // True once after each configure: what covers it may have changed.
    bool TakeConfiguredAnew();
    // True once the shell closed the hosted window.
    bool Closed() const { return closed_; }

private:
    static void Geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                         const char*, std::int32_t transform);
    static void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t);
    static void Scale(void* data, wl_output*, std::int32_t factor);
    static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                               std::uint32_t height);
    static void LayerClosed(void* data, zwlr_layer_surface_v1*);
    static void WindowConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*);
    static void WindowClose(void* data, xdg_toplevel*);
    static void WindowSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
    static void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height);
    static void OutputName(void* data, zxdg_output_v1*, const char* name);
    static void FrameDone(void* data, wl_callback* callback, std::uint32_t);
    void AddWindow(const TSurfaceMaking& making);
    // The buffer's size in device pixels, and how the compositor is to map
    // it onto the surface: by a whole buffer scale, or through the viewport
    // (at an output scale of no whole number, onto a buffer of its mode).
    struct TDeviceSize {
        int width;
        int height;
        int bufferScale;
        bool throughViewport;
    };
    TDeviceSize DevicePixels() const;
    // Attaches the buffer drawn and commits it, asking for the next frame or not.
    enum class TFrame { NotAsked, Asked };
    void Attach(TShmBuffer& buffer, TDeviceSize device, TFrame frame);

    std::uint32_t name_;
    wl_output* output_;
    // The scale the output tells (a scale of no whole number rounded up),
    // and its current mode in device pixels, as it is turned.
    int scale_ = 1;
    int modeWidth_ = 0;
    int modeHeight_ = 0;
    bool turned_ = false;
    wl_surface* surface_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;
    // As a hosted window: its roles, the output's name and logical size,
    // and the size its configure event gives until the configure is acked.
    zxdg_output_v1* names_ = nullptr;
    std::string outputName_;
    int logicalWidth_ = 0;
    int logicalHeight_ = 0;
    xdg_surface* windowSurface_ = nullptr;
    xdg_toplevel* window_ = nullptr;
    int givenWidth_ = 0;
    int givenHeight_ = 0;
    bool closed_ = false;
    // The size the compositor gave, in surface coordinates; none until configured.
    int width_ = 0;
    int height_ = 0;
    bool configured_ = false;
    bool configuredAnew_ = false;
    wl_callback* frameAsked_ = nullptr;
    TShmBuffers buffers_;
};
