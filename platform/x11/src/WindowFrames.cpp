#include "platform/WindowFrames.h"

#include "ChosenScreen.h"
#include "DisplayName.h"
#include "XcbReply.h"
#include "platform/SharedMemory.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcb_aux.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The largest side a window or image may have in the protocol.
constexpr int LargestSide = 32767;

// A frame goes to the window in bands of at most this many bytes, so that a
// window of any size takes requests, and memory, of a bounded size.
constexpr std::size_t BandBytes = std::size_t{1} << 20;

// Through the connection, bands of a quarter of a mebibyte: in the saver
// benchmark, requests of a whole mebibyte cost the server half as much
// again per pixel.
constexpr std::size_t ConnectionBandBytes = std::size_t{1} << 18;

// A frame this soon after the last one sent is held back for the next: in
// the window benchmark, waking the server once for two frames drew a
// quarter more frames a second for a fifth less processor a frame. Far
// below a screen's refresh, so that no frame shows later for it.
constexpr std::chrono::microseconds HoldAtMost{1000};

// A put request's own fields before its data, in bytes.
constexpr std::size_t PutImageHeader = 24;

// How the server stores pixels of this visual and depth, when frames can be
// converted to them: a true-colour visual the conversion takes, in this
// processor's byte order, rows padded to 32 bits.
std::optional<TPixelLayout> LayoutOf(xcb_connection_t* connection, xcb_visualid_t visualId, int depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto nativeOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != nativeOrder) return std::nullopt;
    TPixelLayout layout{0, 0, 0, depth, 0};
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format))
        if (format.data->depth == depth && format.data->scanline_pad == 32) layout.BitsPerPixel = format.data->bits_per_pixel;
    const xcb_visualtype_t* visual = nullptr;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0 && visual == nullptr; xcb_screen_next(&screen))
        visual = xcb_aux_find_visual_by_id(screen.data, visualId);
    if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return std::nullopt;
    layout.RedMask = visual->red_mask;
    layout.GreenMask = visual->green_mask;
    layout.BlueMask = visual->blue_mask;
    if (!Convertible(layout)) return std::nullopt;
    return layout;
}

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

} // namespace

TOpening<TWindowFrames> TWindowFrames::Open(const std::string& displayName, unsigned long window, TFrameTransports transports,
                                            TWindowEvents events, std::size_t inFlight, xcb_connection_t* maker,
                                            TLastFrame lastFrame)
{
    if (maker != nullptr) {
        if (xcb_connection_has_error(maker) != 0) return {nullptr, "the toolkit's connection has broken"};
        // Once the maker's requests so far are answered, the window exists for every connection.
        xcb_aux_sync(maker);
    }
    const std::string shown = DisplayToOpen(displayName);
    if (shown.empty()) return {nullptr, "no display to open: DISPLAY is not set"};
    const TScreenConnection opened = ConnectToScreen(shown);
    std::unique_ptr<TWindowFrames> frames(new TWindowFrames(opened.Connection, window, events, lastFrame));
    frames->owned_.reset(opened.Connection);
    if (opened.Screen == nullptr) return {nullptr, opened.Error};
    if (window == 0) frames->window_ = opened.Screen->root;
    return Prepare(std::move(frames), shown, transports, inFlight);
}

TOpening<TWindowFrames> TWindowFrames::OpenOn(xcb_connection_t* connection, const std::string& shown, unsigned long window,
                                              TFrameTransports transports, TWindowEvents events, std::size_t inFlight,
                                              TLastFrame lastFrame)
{
    if (xcb_connection_has_error(connection) != 0) return {nullptr, "the X11 connection to display '" + shown + "' broke"};
    return Prepare(std::unique_ptr<TWindowFrames>(new TWindowFrames(connection, window, events, lastFrame)), shown, transports,
                   inFlight);
}

TOpening<TWindowFrames> TWindowFrames::Prepare(std::unique_ptr<TWindowFrames> frames, const std::string& shown,
                                               TFrameTransports transports, std::size_t inFlight)
{
    xcb_connection_t* connection = frames->connection_;
    const auto window = static_cast<xcb_window_t>(frames->window_);
    const auto attributes = Own(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes) return {nullptr, "there is no window " + Hex(window) + " on display '" + shown + "'"};
    // Watched before its geometry is read, so that a window which goes in
    // between still sends its DestroyNotify, or has no geometry. Several
    // programs may watch a window's size and exposure; this takes nothing
    // from its owner, nor from what this connection watched of it before.
    if (frames->events_ == TWindowEvents::Watched) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    }
    const auto geometry = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) return {nullptr, "there is no window " + Hex(window) + " on display '" + shown + "'"};
    const std::optional<TPixelLayout> layout = LayoutOf(connection, attributes->visual, geometry->depth);
    if (!layout)
        return {nullptr, "window " + Hex(window) + " has " + std::to_string(geometry->depth) +
                             "-bit colour; the frames need a true-colour visual of 15 bits or more"};
    frames->layout_ = *layout;
    frames->root_ = geometry->root;
    frames->width_ = geometry->width;
    frames->height_ = geometry->height;

    frames->gc_ = xcb_generate_id(connection);
    // Opaque black, alpha included, so that a compositor shows no desktop through what is filled.
    const std::uint32_t values[] = {NativePixel(0, *layout), 0};
    xcb_create_gc(connection, frames->gc_, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);

    const bool shared = frames->ShareMemory(std::max<std::size_t>(inFlight, 1));
    if (!shared && transports == TFrameTransports::SharedMemoryOnly)
        return {nullptr, "the display '" + shown + "' cannot share memory with this program"};
    // Through the connection a band is one request, which may be the largest the server takes.
    const std::size_t requestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    frames->largestBand_ = shared ? BandBytes : std::min(ConnectionBandBytes, requestBytes - PutImageHeader);
    return {std::move(frames), {}};
}

TWindowFrames::TWindowFrames(xcb_connection_t* connection, unsigned long window, TWindowEvents events, TLastFrame lastFrame)
    : connection_(connection), window_(window), events_(events), lastFrame_(lastFrame)
{
}

TWindowFrames::~TWindowFrames()
{
    if (xcb_connection_has_error(connection_) == 0) {
        for (Segment& segment : segments_) {
            Settle(segment);
            xcb_shm_detach(connection_, segment.id);
        }
        if (gc_ != 0) xcb_free_gc(connection_, gc_);
        xcb_flush(connection_);
    }
    segments_.clear();
}

void TWindowFrames::TDisconnect::operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }

bool TWindowFrames::ShareMemory(std::size_t count)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (extension == nullptr || extension->present == 0) return false;
    for (std::size_t i = 0; i < count; ++i) {
        Segment segment;
        segment.memory = TSharedMemory::Map(BandBytes);
        if (!segment.memory) break;
        segment.id = xcb_generate_id(connection_);
        // A server on another machine refuses to attach it.
        const auto refused = Own(xcb_request_check(
            connection_, xcb_shm_attach_checked(connection_, segment.id, static_cast<std::uint32_t>(segment.memory->Id()), 1)));
        if (refused || xcb_connection_has_error(connection_) != 0) break;
        segments_.push_back(std::move(segment));
    }
    if (segments_.size() == count) return true;
    // Nothing stays mapped that will not be used.
    for (Segment& segment : segments_) xcb_shm_detach(connection_, segment.id);
    segments_.clear();
    return false;
}

bool TWindowFrames::Broken() const { return xcb_connection_has_error(connection_) != 0; }

void TWindowFrames::Settle(Segment& segment)
{
    if (!segment.fenced) return;
    // No answer (the connection broke) frees the segment too: the server is gone.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus_cookie_t{segment.fence}, nullptr));
    segment.fenced = false;
}

void TWindowFrames::Settle()
{
    // The segments' answers come before this one's: none is needed any more.
    for (Segment& segment : segments_)
        if (segment.fenced) {
            xcb_discard_reply(connection_, segment.fence);
            segment.fenced = false;
        }
    // Waiting for an answer sends everything held back.
    xcb_aux_sync(connection_);
    holding_ = false;
}

void TWindowFrames::Flush()
{
    if (holding_) Send(std::chrono::steady_clock::now());
}

void TWindowFrames::SendOrHold()
{
    const auto now = std::chrono::steady_clock::now();
    if (!holding_ && now - lastSent_ < HoldAtMost) holding_ = true;
    else Send(now);
}

void TWindowFrames::Send(std::chrono::steady_clock::time_point now)
{
    xcb_flush(connection_);
    holding_ = false;
    lastSent_ = now;
}

bool TWindowFrames::Put(const TPixel* pixels, int width, int height, TFramePlacement placement, TArea shown)
{
    const int scale = placement.Scale;
    if (width < 1 || height < 1 || scale < 1 || width > LargestSide / scale || height > LargestSide / scale) return false;
    if (Broken()) return false;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (layout_ != FrameLayout) {
        native_.resize(count);
        NativePixels(pixels, count, layout_, native_.data());
    }
    frameWidth_ = width;
    frameHeight_ = height;
    // The frame before is kept no longer, wherever it was.
    keptIn_ = nullptr;
    const bool put = PutFrom(layout_ == FrameLayout ? pixels : native_.data(), placement, shown);
    // Kept while the server takes the frame, here unless in its segment.
    if (lastFrame_ == TLastFrame::Kept && keptIn_ == nullptr) frame_.assign(pixels, pixels + count);
    return put;
}

bool TWindowFrames::PutAgain() { return PutAgain(placement_, shown_); }

bool TWindowFrames::PutAgain(TFramePlacement placement, TArea shown)
{
    if (!HasFrame()) return !Broken();
    // The frame kept in a segment goes from there into the next one; any
    // other put may come round to its segment, so it is copied out first.
    if (keptIn_ != nullptr && !WholeAsItCame(placement, AreaPut(placement, shown))) {
        frame_.assign(keptIn_, keptIn_ + static_cast<std::size_t>(frameWidth_) * frameHeight_);
        keptIn_ = nullptr;
    }
    return PutFrom(KeptNative(), placement, shown);
}

const std::uint32_t* TWindowFrames::KeptNative() const
{
    if (keptIn_ != nullptr) return keptIn_;
    return layout_ == FrameLayout ? frame_.data() : native_.data();
}

TArea TWindowFrames::AreaPut(TFramePlacement placement, TArea shown) const
{
    const TArea frameArea{placement.Left, placement.Top, frameWidth_ * placement.Scale, frameHeight_ * placement.Scale};
    return Intersection(frameArea, Intersection(shown, {0, 0, LargestSide, LargestSide}));
}

bool TWindowFrames::WholeAsItCame(TFramePlacement placement, TArea area) const
{
    // With one segment the next band would go into the very segment it came from.
    const std::size_t bytes = static_cast<std::size_t>(frameWidth_) * frameHeight_ * sizeof(TPixel);
    return layout_ == FrameLayout && segments_.size() >= 2 && placement.Scale == 1 &&
           area == TArea{placement.Left, placement.Top, frameWidth_, frameHeight_} && bytes <= largestBand_;
}

bool TWindowFrames::PutFrom(const std::uint32_t* native, TFramePlacement placement, TArea shown)
{
    if (Broken()) return false;
    placement_ = placement;
    shown_ = shown;
    // Nothing is asked to be told: what comes is an error, such as the
    // window having gone, and is dropped, unless the caller follows the
    // window's events, which it then takes itself.
    if (events_ == TWindowEvents::Ignored)
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    const TArea area = AreaPut(placement, shown);
    if (area.Width == 0 || area.Height == 0) return true;
    // Rows padded to 32 bits, as the server reads them.
    const std::size_t bytesPerLine = (static_cast<std::size_t>(area.Width) * layout_.BitsPerPixel / 8 + 3) / 4 * 4;
    const int rowsPerBand = static_cast<int>(std::clamp<std::size_t>(largestBand_ / bytesPerLine, 1, area.Height));
    const std::uint32_t* written = nullptr;
    for (int row = 0; row < area.Height; row += rowsPerBand)
        written = PutBand(native, placement, {area.Left, area.Top + row, area.Width, std::min(rowsPerBand, area.Height - row)},
                          bytesPerLine);
    if (lastFrame_ == TLastFrame::Kept && written != nullptr && WholeAsItCame(placement, area)) keptIn_ = written;
    SendOrHold();
    return !Broken();
}

const std::uint32_t* TWindowFrames::PutBand(const std::uint32_t* native, TFramePlacement placement, TArea band,
                                            std::size_t bytesPerLine)
{
    const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(band.Height);
    const auto width = static_cast<std::uint16_t>(band.Width);
    const auto height = static_cast<std::uint16_t>(band.Height);
    const auto left = static_cast<std::int16_t>(band.Left);
    const auto top = static_cast<std::int16_t>(band.Top);
    const auto depth = static_cast<std::uint8_t>(layout_.Depth);
    if (segments_.empty()) {
        band_.resize(bytes);
        EnlargeInto(band_.data(), bytesPerLine, native, frameWidth_, layout_.BitsPerPixel, placement.Scale, placement.Left,
                    placement.Top, band);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, width, height, left, top, 0, depth,
                      static_cast<std::uint32_t>(bytes), band_.data());
        return nullptr;
    }
    Segment& segment = segments_[next_];
    next_ = (next_ + 1) % segments_.size();
    Settle(segment);
    std::uint8_t* to = segment.memory->Address();
    EnlargeInto(to, bytesPerLine, native, frameWidth_, layout_.BitsPerPixel, placement.Scale, placement.Left, placement.Top, band);
    const auto padded = static_cast<std::uint16_t>(bytesPerLine * 8 / layout_.BitsPerPixel);
    xcb_shm_put_image(connection_, window_, gc_, padded, height, 0, 0, width, height, left, top, depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment.id, 0);
    segment.fence = xcb_get_input_focus(connection_).sequence;
    segment.fenced = true;
    return reinterpret_cast<const std::uint32_t*>(to);
}

void TWindowFrames::Fill(const std::vector<TArea>& areas, TPixel colour)
{
    if (areas.empty() || Broken()) return;
    if (colour != fillColour_) {
        const std::uint32_t foreground = NativePixel(colour, layout_);
        xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &foreground);
        fillColour_ = colour;
    }
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(areas.size());
    for (const TArea& area : areas)
        if (area.Width > 0 && area.Height > 0)
            rectangles.push_back({static_cast<std::int16_t>(area.Left), static_cast<std::int16_t>(area.Top),
                                  static_cast<std::uint16_t>(area.Width), static_cast<std::uint16_t>(area.Height)});
    xcb_poly_fill_rectangle(connection_, window_, gc_, static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
}

bool TWindowFrames::CopyLast(TPixel* to) const
{
    if (!HasFrame()) return false;
    const TPixel* kept = keptIn_ != nullptr ? keptIn_ : frame_.data();
    std::copy(kept, kept + static_cast<std::size_t>(frameWidth_) * frameHeight_, to);
    return true;
}
