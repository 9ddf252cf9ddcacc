#include "LayerLock.h"

#include "SessionName.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// How often a start looks whether the holder has ended.
constexpr std::chrono::milliseconds LookAgain{10};

// A lock of the whole file for writing, as fcntl takes it.
struct flock WholeFile()
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return whole;
}

// The process that holds the lock, as the kernel tells it; 0 when none does.
pid_t HolderOf(int fd)
{
    struct flock holder = WholeFile();
    if (fcntl(fd, F_GETLK, &holder) != 0 || holder.l_type == F_UNLCK) return 0;
    return holder.l_pid;
}

} // namespace

TLayerLock::TTaking TLayerLock::Take(TWaylandLayer layer)
{
    const std::string what = layer == TWaylandLayer::Background ? "background" : "overlay";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') return {nullptr, TEarlier::None, "XDG_RUNTIME_DIR is not set"};
    std::string session = SessionName();
    // A socket named by its path gets a file name of its own all the same.
    std::replace(session.begin(), session.end(), '/', '_');
    const std::string path = std::string(runtime) + "/metaballs-" + what + "-" + session + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return {nullptr, TEarlier::None, "cannot open " + path + ": " + std::strerror(errno)};
    std::unique_ptr<TLayerLock> lock(new TLayerLock(fd));

    // The kernel knows the holder: no process id is kept in the file, where
    // it could outlive its process and name another.
    TEarlier earlier = TEarlier::None;
    pid_t told = 0;
    const auto deadline = std::chrono::steady_clock::now() + EndingTime;
    for (struct flock whole = WholeFile(); fcntl(fd, F_SETLK, &whole) != 0; whole = WholeFile()) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return {nullptr, TEarlier::None, "cannot lock " + path + ": " + std::strerror(errno)};
        earlier = TEarlier::Ended;
        if (const pid_t holder = HolderOf(fd); holder > 0 && holder != told) {
            kill(holder, SIGTERM);
            told = holder;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return {nullptr, TEarlier::StillRunning,
                    "the " + std::string(layer == TWaylandLayer::Background ? "desktop background" : "overlay") +
                        " that runs in the Wayland session '" + SessionName() + "' was told to end, and has not"};
        std::this_thread::sleep_for(LookAgain);
    }
    return {std::move(lock), earlier, {}};
}

// The lock goes with the descriptor, and with the process however it ends.
TLayerLock::~TLayerLock() { close(fd_); }
