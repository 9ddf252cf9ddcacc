/*
 * Walks the numbered folders of /proc for a process whose name the table lists for the asked layer
 * and whose environment leads to this session's socket. Find returns the first match, in whatever
 * order /proc lists them, as an object that owns a pidfd, or null when none turns up or the walk
 * fails. Ended then asks that pidfd, with no further look at /proc.
 */
#include "CoveringProgram.h"

#include "ProcFiles.h"
#include "SessionName.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <utility>

namespace {

struct KnownProgram {
    const char* name;
    TWaylandLayer over;
    const char* whyHidden;
};

// The kernel cuts comm to 15 characters, so a longer name here would never match.
constexpr KnownProgram Known[] = {
    {"swaybg", TWaylandLayer::Background,
     "swaybg, sway's wallpaper (its configuration's 'output * bg' line), covers the background, which rests while it "
               "does; the lines 'swaybg_command true' and 'output * bg #000000 solid_color' at the end of sway's "
               "configuration let it show"},
    {"plasmashell", TWaylandLayer::Background,
     "the desktop of plasmashell covers the background, which rests while it does; Plasma's desktop offers no way to "
                    "show another program's background"},
    {"swaylock", TWaylandLayer::Overlay, ""},
};

} // namespace

std::unique_ptr<TCoveringProgram> TCoveringProgram::Find(TWaylandLayer layer)
{
    const std::string socket = SessionSocket();
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator("/proc", error); !error && entry != std::filesystem::directory_iterator();
         entry.increment(error)) {
        const std::string pidText = entry->path().filename().string();
        pid_t pid = 0;
        // Takes only names read to their end as a number: '42' passes, 'self' stops at its first
        // letter.
        if (std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid).ptr != pidText.data() + pidText.size()) continue;
        std::string name = ProcFiles::Text(entry->path() / "comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        for (const KnownProgram& known : Known) {
            if (name != known.name || known.over != layer) continue;
            const std::string environment = ProcFiles::Text(entry->path() / "environ");
            // The same socket, however either names it.
            if (SessionSocket(ProcFiles::VariableOf(environment, "WAYLAND_DISPLAY"),
                              ProcFiles::VariableOf(environment, "XDG_RUNTIME_DIR")) != socket)
                continue;
            // Held by a pidfd from here on, so that a process of the same id later is not taken for it.
            const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
            // Where no pidfd comes, as when the process has just ended, the search goes on.
            if (pidfd >= 0) return std::unique_ptr<TCoveringProgram>(new TCoveringProgram(pidfd, known.name, known.whyHidden));
        }
    }
    return nullptr;
}

TCoveringProgram::~TCoveringProgram() { close(pidfd_); }

bool TCoveringProgram::Ended() const
{
    // The timeout of 0 makes this a look, not a wait.
    pollfd ended{pidfd_, POLLIN, 0};
    return poll(&ended, 1, 0) > 0;
}
