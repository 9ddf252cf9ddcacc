#pragma once

#include "XcbReply.h"

#include "EventWait.h"
#include "FrameRateOverlay.h"
#include "platform/Bitmap.h"
#include "platform/Enlarge.h"
#include "platform/SaverCommandLine.h"
#include "platform/WindowFrames.h"

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What an event not about the shown window, its ancestors or the monitors
// is to the screen that shows it: none of its own, or one of its own that
// changed what covers the animations' parts.
enum class TEventUse { NotTaken, CoveringChanged };

// What a screen adds to the show of its window: events of its own, parts
// that nothing shows, and what falls due as it waits.
class TWindowShowHooks {
public:
    virtual ~TWindowShowHooks() = default;
    virtual TEventUse Handle(const xcb_generic_event_t& event) = 0;
    // The monitors changed; the parts are found again after this.
    virtual void MonitorsChanged() = 0;
    // The parts were found again, or the windows over them changed.
    virtual void PartsChanged() = 0;
    virtual bool AnyWanted() const = 0;
    // Does what falls due, once the events read so far are handled: true
    // when the events handled end the show. Called at every turn of the
    // wait, whatever the pace.
    virtual bool Ended() = 0;
    // The moment something falls due that the wait must wake for, if any.
    virtual std::optional<std::chrono::steady_clock::time_point> DueAt() const = 0;

protected:
    TWindowShowHooks() = default;
};

// Whether the show watches the root's other children too (to know what lies
// over its window), besides its window's own ancestors.
enum class TOtherWindows { Unwatched, Watched };

// The frames of one or more animations shown in one X11 window, one per
// monitor the window spans (RandR's, or Xinerama's), or one in the whole
// window for a window within one monitor: each at the largest whole-number
// scale that fits its part, centred, in sharp blocks on black, the `--fps`
// overlay in the first one's corner. It follows the window and its
// ancestors as they move, change size or are exposed, drawing the last
// frames again at once.
class TWindowShow {
public:
    struct TSetting {
        std::string ProgramName;
        std::string DisplayName;
        TFrameRate FrameRate = TFrameRate::Hidden;
        TOtherWindows OtherWindows = TOtherWindows::Unwatched;
    };
    // The hooks outlive the show.
    TWindowShow(std::unique_ptr<TWindowFrames> frames, TSetting setting, TWindowShowHooks& hooks);
    TWindowShow(const TWindowShow&) = delete;
    TWindowShow& operator=(const TWindowShow&) = delete;

    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Root() const { return static_cast<xcb_window_t>(frames_->Root()); }
    const std::string& ProgramName() const { return setting_.ProgramName; }
    // Finds the animations' parts, once the hooks can reach the show.
    void FindParts() { FindVisibleArea(); }

    int Animations() const { return static_cast<int>(areas_.size()); }
    // Each animation's part, and the part of the window the screen can show,
    // in the window's own coordinates.
    const std::vector<TArea>& Areas() const { return areas_; }
    TArea Visible() const { return visible_; }

    // In the window's own pixel format, only as much of it as the screen can
    // show; returns once the server has taken it.
    void Present(const TBitmap& frame, int animation);
    // Handles the events for at least the duration, and then until the hooks
    // want an animation: false, at once, when the window has gone, the hooks
    // end the show or the connection broke.
    bool Wait(std::chrono::microseconds duration);
    bool Broken() const { return broken_; }

private:
    void WatchAncestors();
    void FindVisibleArea();
    TFramePlacement PlacementIn(TArea area) const;
    // Draws an animation's frame, or its last one again.
    void Draw(const TPixel* frame, std::size_t animation);
    // Fills what no frame covers of the visible area with black.
    void Clear();
    void DrawFrameRate();
    void HandleEvents();
    // True when events already read are still to be handled.
    bool EventsHeld();
    // The connection broke, the display went away: said once, and nothing
    // more is drawn or read.
    void NoteBrokenConnection();

    std::unique_ptr<TWindowFrames> frames_;
    TSetting setting_;
    TWindowShowHooks& hooks_;
    xcb_connection_t* connection_;
    int width_;
    int height_;
    TArea visible_{};
    // Each animation's part, and each one's last frame, kept to draw again
    // when there are several (one is the presenter's to keep).
    std::vector<TArea> areas_;
    std::vector<std::vector<TPixel>> kept_;
    // The window's ancestors, up to the root, whose moves and changes of
    // size change what the screen shows of it.
    std::vector<xcb_window_t> ancestors_;
    // An event that came in with an answer after the events were read: the
    // connection has it already, so no wait on its socket would see it.
    ReplyOf<xcb_generic_event_t> pending_ = Own<xcb_generic_event_t>(nullptr);
    int monitorsChanged_ = 0;
    bool coveringChanged_ = false;
    bool cleared_ = false;
    bool gone_ = false;
    bool broken_ = false;
    bool redraw_ = false;
    // The frames' size; none until the first is shown.
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    TFrameRateOverlay overlay_{TFrameRateOverlay::TClock::now()};
    TEventWait wait_;
};
