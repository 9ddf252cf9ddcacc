#include "SharedFrames.h"

#include "platform/Enlarge.h"
#include "platform/SharedMemory.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

// The largest side a window or image may have in the protocol.
constexpr int LargestSide = 32767;

template <typename Reply>
using ReplyOf = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyOf<Reply> Own(Reply* reply)
{
    return ReplyOf<Reply>(reply, &std::free);
}

// How the server stores the window's pixels, when frames can be converted
// to them: a true-colour visual the conversion takes, in this processor's
// byte order, rows padded to 32 bits.
std::optional<TPixelLayout> LayoutOf(xcb_connection_t* connection, xcb_window_t window)
{
    const auto attributes = Own(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    const auto geometry = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!attributes || !geometry) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto nativeOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != nativeOrder) return std::nullopt;
    TPixelLayout layout{0, 0, 0, geometry->depth, 0};
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format))
        if (format.data->depth == geometry->depth && format.data->scanline_pad == 32) layout.BitsPerPixel = format.data->bits_per_pixel;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual))
                if (visual.data->visual_id == attributes->visual && visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                    layout.RedMask = visual.data->red_mask;
                    layout.GreenMask = visual.data->green_mask;
                    layout.BlueMask = visual.data->blue_mask;
                }
    if (!Convertible(layout)) return std::nullopt;
    return layout;
}


} // namespace

std::unique_ptr<TSharedFrames> TSharedFrames::Open(xcb_connection_t* toolkit, xcb_window_t window, const std::string& displayName)
{
    if (toolkit == nullptr || xcb_connection_has_error(toolkit) != 0) return nullptr;
    // Once the toolkit's requests so far are answered, the window exists for every connection.
    std::free(xcb_get_input_focus_reply(toolkit, xcb_get_input_focus(toolkit), nullptr));
    Connection own(xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* connection = own.get();
    if (xcb_connection_has_error(connection) != 0) return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || extension->present == 0) return nullptr;
    const std::optional<TPixelLayout> layout = LayoutOf(connection, window);
    if (!layout) return nullptr;
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    std::unique_ptr<TSharedFrames> frames(new TSharedFrames(std::move(own), window, gc, *layout));
    // A first segment tells whether the server can share memory with this
    // process at all: one on another machine refuses to attach it.
    if (!frames->Reserve(frames->segments_[0], 1)) return nullptr;
    return frames;
}

TSharedFrames::TSharedFrames(Connection connection, xcb_window_t window, xcb_gcontext_t gc, TPixelLayout layout)
    : connection_(std::move(connection)), window_(window), gc_(gc), layout_(layout)
{
}

TSharedFrames::~TSharedFrames()
{
    for (Segment& segment : segments_) Release(segment);
    xcb_free_gc(connection_.get(), gc_);
    xcb_flush(connection_.get());
}

void TSharedFrames::Settle(Segment& segment)
{
    if (!segment.fenced) return;
    // No answer (the connection broke) frees the segment too: the server is gone.
    std::free(xcb_get_input_focus_reply(connection_.get(), segment.fence, nullptr));
    segment.fenced = false;
}

bool TSharedFrames::Reserve(Segment& segment, std::size_t bytes)
{
    if (segment.memory && segment.memory->Bytes() >= bytes) return true;
    Release(segment);
    auto memory = TSharedMemory::Map(bytes);
    if (!memory) return false;
    xcb_connection_t* connection = connection_.get();
    const xcb_shm_seg_t id = xcb_generate_id(connection);
    const auto refused = Own(xcb_request_check(connection, xcb_shm_attach_checked(connection, id, static_cast<std::uint32_t>(memory->Id()), 1)));
    if (refused || xcb_connection_has_error(connection) != 0) return false;
    segment.memory = std::move(memory);
    segment.id = id;
    return true;
}

void TSharedFrames::Release(Segment& segment)
{
    Settle(segment);
    if (!segment.memory) return;
    xcb_shm_detach(connection_.get(), segment.id);
    segment = Segment{};
}

bool TSharedFrames::Put(const std::uint32_t* pixels, int width, int height, int scale)
{
    if (width < 1 || height < 1 || scale < 1 || width > LargestSide / scale || height > LargestSide / scale) return false;
    if (xcb_connection_has_error(connection_.get()) != 0) return false;
    // Nothing is asked to be told: what comes is an error, such as the window having gone, and is dropped.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) std::free(event);
    const int enlargedWidth = width * scale;
    const int enlargedHeight = height * scale;
    // Rows padded to 32 bits, as the server reads them.
    const std::size_t bytesPerLine = (static_cast<std::size_t>(enlargedWidth) * layout_.BitsPerPixel / 8 + 3) / 4 * 4;
    Segment& segment = segments_[next_];
    Settle(segment);
    if (!Reserve(segment, bytesPerLine * static_cast<std::size_t>(enlargedHeight))) return false;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    const std::uint32_t* native = pixels;
    if (layout_ != FrameLayout) {
        // The frame is kept as it came, for CopyLast, and converted for the window.
        lastFrame_.assign(pixels, pixels + count);
        native_.resize(count);
        NativePixels(pixels, count, layout_, native_.data());
        native = native_.data();
    }
    EnlargeInto(segment.memory->Address(), bytesPerLine, native, width, layout_.BitsPerPixel, scale, 0, 0, {0, 0, enlargedWidth, enlargedHeight});
    last_ = next_;
    lastWidth_ = enlargedWidth;
    lastHeight_ = enlargedHeight;
    lastScale_ = scale;
    next_ = 1 - next_;
    PutSegment(segment);
    return true;
}

bool TSharedFrames::PutAgain()
{
    if (xcb_connection_has_error(connection_.get()) != 0) return false;
    if (last_ >= 0) PutSegment(segments_[last_]);
    // A connection the server has closed fails once written to.
    return xcb_connection_has_error(connection_.get()) == 0;
}

bool TSharedFrames::CopyLast(std::uint32_t* to) const
{
    if (last_ < 0) return false;
    if (layout_ != FrameLayout) {
        std::copy(lastFrame_.begin(), lastFrame_.end(), to);
        return true;
    }
    // The segment is not written again before the next frame, whatever the server does with it meanwhile.
    const auto* enlarged = reinterpret_cast<const std::uint32_t*>(segments_[last_].memory->Address());
    for (int y = 0; y < lastHeight_; y += lastScale_)
        for (int x = 0; x < lastWidth_; x += lastScale_) *to++ = enlarged[static_cast<std::size_t>(y) * lastWidth_ + x];
    return true;
}

void TSharedFrames::PutSegment(Segment& segment)
{
    const auto width = static_cast<std::uint16_t>(lastWidth_);
    const auto height = static_cast<std::uint16_t>(lastHeight_);
    xcb_shm_put_image(connection_.get(), window_, gc_, width, height, 0, 0, width, height, 0, 0, static_cast<std::uint8_t>(layout_.Depth),
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment.id, 0);
    // An answer owed from an earlier put of this segment is not needed any more: the new one comes later.
    if (segment.fenced) xcb_discard_reply(connection_.get(), segment.fence.sequence);
    segment.fence = xcb_get_input_focus(connection_.get());
    segment.fenced = true;
    xcb_flush(connection_.get());
}
