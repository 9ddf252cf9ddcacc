#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

// A shared-memory buffer of whole device pixels, 0x..RRGGBB each, and
// where a frame was last placed in it, so that its margins are filled once.
struct TShmBuffer {
    wl_buffer* buffer = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    // Attached, until the compositor releases it.
    bool busy = false;
    int scale = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

// The two buffers of a surface: one drawn while the compositor reads the
// other.
class TShmBuffers {
public:
    TShmBuffers() = default;
    ~TShmBuffers();
    TShmBuffers(const TShmBuffers&) = delete;
    TShmBuffers& operator=(const TShmBuffers&) = delete;

    // A buffer of this size that the compositor is not reading, made anew
    // (all zero: black, with no frame placed) where none of that size is
    // free; none where both are busy or no memory can be had.
    TShmBuffer* Free(wl_shm* shm, int width, int height);

private:
    TShmBuffer buffers_[2];
};
