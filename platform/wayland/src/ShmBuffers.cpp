/*
 * Hands out shared-memory buffers for frames from a fixed pair. A buffer that is not busy is
 * reused if its size fits, or else torn down and built anew. Free leaves the busy flag alone; the
 * compositor's release event clears it.
 */
#include "ShmBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

void Released(void* data, wl_buffer*) { static_cast<TShmBuffer*>(data)->busy = false; }
constexpr wl_buffer_listener ReleaseListener{Released};

void Release(TShmBuffer& buffer)
{
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.bytes);
    // The reset also forgets where a frame was placed, which would not hold for new memory.
    buffer = TShmBuffer{};
}

} // namespace

TShmBuffers::~TShmBuffers()
{
    for (TShmBuffer& buffer : buffers_) Release(buffer);
}

TShmBuffer* TShmBuffers::Free(wl_shm* shm, int width, int height)
{
    for (TShmBuffer& buffer : buffers_) {
        if (buffer.busy) continue;
        if (buffer.buffer != nullptr && buffer.width == width && buffer.height == height) return &buffer;
    }
    // A second pass, so that a fitting buffer in the second slot is found before the first is
    // rebuilt.
    for (TShmBuffer& buffer : buffers_) {
        if (buffer.busy) continue;
        Release(buffer);
        // Four bytes a pixel: 1920 x 1080 gives a stride of 7680 and 8294400 bytes.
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
        // The mapping stays valid without the descriptor, and libwayland has duplicated it for the
        // request.
        close(fd);
        buffer.pixels = static_cast<std::uint8_t*>(pixels);
        buffer.bytes = bytes;
        buffer.width = width;
        buffer.height = height;
        wl_buffer_add_listener(buffer.buffer, &ReleaseListener, &buffer);
        return &buffer;
    }
    return nullptr;
}
