#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A segment of System V shared memory, for another process on this machine
// (the X server) to attach by its id. It is marked for removal from the
// start, so that it goes when the last process detaches it, however the
// program ends; this process unmaps it with the object.
class TSharedMemory {
public:
    // Maps a new segment of this many bytes; nothing when the system refuses.
    static std::unique_ptr<TSharedMemory> Map(std::size_t bytes);
    ~TSharedMemory();
    TSharedMemory(const TSharedMemory&) = delete;
    TSharedMemory& operator=(const TSharedMemory&) = delete;

    int Id() const { return id_; }
    std::uint8_t* Address() const { return address_; }
    std::size_t Bytes() const { return bytes_; }

private:
    TSharedMemory(int id, std::uint8_t* address, std::size_t bytes) : id_(id), address_(address), bytes_(bytes) {}

    int id_;
    std::uint8_t* address_;
    std::size_t bytes_;
};
