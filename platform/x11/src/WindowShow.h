#pragma once

#include "Ancestors.h"
#include "EventWait.h"
#include "ShownAreas.h"
#include "ShownFrames.h"
#include "XcbReply.h"
#include "platform/Bitmap.h"
#include "platform/SaverCommandLine.h"
#include "platform/WindowFrames.h"

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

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
    virtual void PartsChanged(const TShownAreas& areas) = 0;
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

// The frames of one or more animations shown in one X11 window, one per
// monitor the window spans (RandR's, or Xinerama's), or one in the whole
// window for a window within one monitor. It takes the events of the
// window's connection and hands each to what it concerns: the window and
// its ancestors moving, changing size or being exposed, and the monitors
// changing, draw the last frames again at once; the rest goes to the hooks.
class TWindowShow {
public:
    struct TSetting {
        std::string DisplayName;
        TFrameRate FrameRate = TFrameRate::Hidden;
        TOtherWindows OtherWindows = TOtherWindows::Unwatched;
    };
    // The hooks outlive the show; they are told of the parts found at once.
    TWindowShow(std::unique_ptr<TWindowFrames> frames, TSetting setting, TWindowShowHooks& hooks);
    TWindowShow(const TWindowShow&) = delete;
    TWindowShow& operator=(const TWindowShow&) = delete;

    int Animations() const { return static_cast<int>(areas_.Animations.size()); }

    // In the window's own pixel format, only as much of it as the screen can
    // show; returns once the server has taken it.
    void Present(const TBitmap& frame, int animation);
    // Handles the events for at least the duration, and then until the hooks
    // want an animation: false, at once, when the window has gone, the hooks
    // end the show or the connection broke.
    bool Wait(std::chrono::microseconds duration);
    bool Broken() const { return broken_; }

private:
    // Finds the animations' parts again and tells the hooks.
    void FindParts();
    void HandleEvents();
    // True when events already read are still to be handled.
    bool EventsHeld();
    // The connection broke, the display went away: said once, and nothing
    // more is drawn or read.
    void NoteBrokenConnection();

    TSetting setting_;
    TWindowShowHooks& hooks_;
    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_window_t root_;
    TShownAreas areas_;
    TShownFrames frames_;
    TAncestors ancestors_;
    TEventWait wait_;
    int monitorsChanged_ = 0;
    // An event that came in with an answer after the events were read: the
    // connection has it already, so no wait on its socket would see it.
    ReplyOf<xcb_generic_event_t> pending_ = Own<xcb_generic_event_t>(nullptr);
    bool gone_ = false;
    bool broken_ = false;
};
