#include "LayerLock.h"

#include "SessionName.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

// How often a start looks whether the holder has ended.
constexpr std::chrono::milliseconds LookAgain{10};

// The file's first byte guards the record of the last start, which it
// holds; the second is the layer's own lock, held for as long as the
// program runs.
constexpr off_t RecordByte = 0;
constexpr off_t HolderByte = 1;

// The record: the last start's number, and whether it was the stop command.
struct Record {
    std::uint64_t number = 0;
    std::uint8_t stop = 0;
};
constexpr std::size_t RecordSize = sizeof(std::uint64_t) + 1;

struct flock ByteLock(off_t byte, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return lock;
}

// Tries a byte's lock for writing once; false when another process holds
// it, errno telling why.
bool TryLock(int fd, off_t byte)
{
    struct flock lock = ByteLock(byte, F_WRLCK);
    return fcntl(fd, F_SETLK, &lock) == 0;
}

bool Busy(int error) { return error == EAGAIN || error == EACCES || error == EINTR; }

void Unlock(int fd, off_t byte)
{
    struct flock lock = ByteLock(byte, F_UNLCK);
    fcntl(fd, F_SETLK, &lock);
}

// The process that holds the layer's lock, as the kernel tells it; 0 when none does.
pid_t HolderOf(int fd)
{
    struct flock holder = ByteLock(HolderByte, F_WRLCK);
    if (fcntl(fd, F_GETLK, &holder) != 0 || holder.l_type == F_UNLCK) return 0;
    return holder.l_pid;
}

Record ReadRecord(int fd)
{
    unsigned char bytes[RecordSize] = {};
    Record record;
    if (pread(fd, bytes, RecordSize, 0) != static_cast<ssize_t>(RecordSize)) return record;
    std::memcpy(&record.number, bytes, sizeof record.number);
    record.stop = bytes[sizeof record.number];
    return record;
}

bool WriteRecord(int fd, Record record)
{
    unsigned char bytes[RecordSize];
    std::memcpy(bytes, &record.number, sizeof record.number);
    bytes[sizeof record.number] = record.stop;
    return pwrite(fd, bytes, RecordSize, 0) == static_cast<ssize_t>(RecordSize);
}

// The record's byte held for a moment: tried again until the deadline, so
// that a process stopped while it held it stops no other for good.
class RecordHeld {
public:
    RecordHeld(int fd, std::chrono::steady_clock::time_point deadline) : fd_(fd)
    {
        while (!(held_ = TryLock(fd, RecordByte)) && Busy(errno) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordHeld()
    {
        if (held_) Unlock(fd_, RecordByte);
    }
    RecordHeld(const RecordHeld&) = delete;
    RecordHeld& operator=(const RecordHeld&) = delete;
    explicit operator bool() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

} // namespace

TOpening<TLayerLock> TLayerLock::Take(TWaylandLayer layer, TTaker taker)
{
    const bool background = layer == TWaylandLayer::Background;
    const std::string what = background ? "desktop background" : "overlay";
    const std::string socket = SessionSocket();
    if (socket.empty()) return {nullptr, "XDG_RUNTIME_DIR is not set"};
    const std::string path = socket + (background ? ".metaballs-background.lock" : ".metaballs-overlay.lock");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return {nullptr, "cannot open " + path + ": " + std::strerror(errno)};
    std::unique_ptr<TLayerLock> lock(new TLayerLock(fd));
    const auto deadline = std::chrono::steady_clock::now() + EndingTime;
    const auto cannotLock = [&] { return TOpening<TLayerLock>{nullptr, "cannot lock " + path + ": " + std::strerror(errno), 1}; };

    // This start's number, one above the last.
    std::uint64_t number = 0;
    {
        const RecordHeld held(fd, deadline);
        if (!held) return cannotLock();
        number = ReadRecord(fd).number + 1;
        if (!WriteRecord(fd, {number, static_cast<std::uint8_t>(taker == TTaker::Stop)}))
            return {nullptr, "cannot write " + path + ": " + std::strerror(errno)};
    }

    // The kernel knows the holder: no process id is kept in the file, where
    // it could outlive its process and name another.
    pid_t told = 0;
    for (;;) {
        pid_t holder = 0;
        {
            const RecordHeld held(fd, deadline);
            if (!held) return cannotLock();
            if (const Record last = ReadRecord(fd); last.number != number) {
                if (last.stop != 0)
                    return {nullptr, "the stop command came as this " + what + " started, and ended it", 0};
                return {nullptr, "another " + what + " started at the same moment took over", 0};
            }
            if (TryLock(fd, HolderByte)) return {std::move(lock), {}, 0};
            if (!Busy(errno)) return cannotLock();
            holder = HolderOf(fd);
        }
        lock->earlier_ = TEarlier::Ended;
        if (holder > 0 && holder != told) {
            kill(holder, SIGTERM);
            told = holder;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return {nullptr, "the " + what + " that runs in the Wayland session '" + SessionName() + "' was told to end, and has not", 1};
        std::this_thread::sleep_for(LookAgain);
    }
}

// The lock goes with the descriptor, and with the process however it ends.
TLayerLock::~TLayerLock() { close(fd_); }
