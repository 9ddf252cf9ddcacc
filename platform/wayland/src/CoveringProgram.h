#pragma once

#include "platform/WaylandLayerScreen.h"

#include <memory>
#include <string>

// A program of the same Wayland session known to draw over the whole of a
// layer, above what this program draws there. Over the background: sway's
// wallpaper, swaybg (sway stacks the newest surface of a layer lowest, and
// starts swaybg before the session's programs), and Plasma's desktop,
// plasmashell (KWin stacks its desktop windows over that layer). Over the
// overlay: sway's screen locker, swaylock, named in the overlay's refusal,
// and the overlay's end where no keyboard tells that it came (the keyboard
// tells of any locker, by whatever name). The compositor tells no client
// what covers it, so the session's processes are looked at: one of the
// name, of the same session's socket, however it names it.
class TCoveringProgram {
public:
    // The first such program over the layer that runs, or none.
    static std::unique_ptr<TCoveringProgram> Find(TWaylandLayer layer);
    ~TCoveringProgram();
    TCoveringProgram(const TCoveringProgram&) = delete;
    TCoveringProgram& operator=(const TCoveringProgram&) = delete;

    // The program's name, as it is known.
    const std::string& Name() const { return name_; }
    // Readable once the program has ended (a pidfd).
    int FileDescriptor() const { return pidfd_; }
    bool Ended() const;
    // What covers the background, and what lets it show, for standard
    // error; empty for the overlay, which gives way without a word.
    const std::string& WhyHidden() const { return whyHidden_; }

private:
    TCoveringProgram(int pidfd, std::string name, std::string whyHidden)
        : pidfd_(pidfd), name_(std::move(name)), whyHidden_(std::move(whyHidden))
    {
    }
    int pidfd_;
    std::string name_;
    std::string whyHidden_;
};
