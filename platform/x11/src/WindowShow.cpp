#include "WindowShow.h"

#include "platform/Messages.h"

#include "Monitors.h"

#include <xcb/xcb_event.h>


TWindowShow::TWindowShow(std::unique_ptr<TWindowFrames> frames, TSetting setting, TWindowShowHooks& hooks)
    : setting_(std::move(setting)), hooks_(hooks), connection_(frames->Connection()),
      window_(static_cast<xcb_window_t>(frames->Window())), root_(static_cast<xcb_window_t>(frames->Root())),
      areas_{{}, {{0, 0, frames->Width(), frames->Height()}}}, frames_(std::move(frames), setting_.FrameRate),
      ancestors_(connection_, window_, root_, setting_.OtherWindows)
{
    monitorsChanged_ = WatchMonitors(connection_, root_);
    wait_.Add(xcb_get_file_descriptor(connection_));
    FindParts();
}

void TWindowShow::NoteBrokenConnection()
{
    if (broken_) return;
    Say("the X11 connection to display '" + setting_.DisplayName + "' broke");
    broken_ = true;
    gone_ = true;
}

void TWindowShow::FindParts()
{
    if (std::optional<TShownAreas> found = FindShownAreas(connection_, window_, root_)) areas_ = std::move(*found);
    hooks_.PartsChanged(areas_);
}

bool TWindowShow::EventsHeld()
{
    if (!pending_) pending_ = Own(xcb_poll_for_queued_event(connection_));
    return pending_ != nullptr || gone_;
}

void TWindowShow::HandleEvents()
{
    bool redraw = false;
    bool coveringChanged = false;
    while (!gone_) {
        const auto event = pending_ ? std::move(pending_) : Own(xcb_poll_for_event(connection_));
        if (!event) break;
        if (hooks_.Handle(*event) == TEventUse::CoveringChanged) {
            coveringChanged = true;
            continue;
        }
        // Errors end no program here, such as one for a request on a window
        // that has just gone; the events say what happened.
        const std::uint8_t type = XCB_EVENT_RESPONSE_TYPE(event);
        xcb_window_t about = XCB_NONE;
        switch (type) {
        case XCB_DESTROY_NOTIFY: about = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window; break;
        case XCB_CONFIGURE_NOTIFY: about = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get())->window; break;
        case XCB_REPARENT_NOTIFY: about = reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get())->window; break;
        case XCB_EXPOSE: about = reinterpret_cast<const xcb_expose_event_t*>(event.get())->window; break;
        case XCB_MAP_NOTIFY: about = reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window; break;
        default:
            // The monitors changed: their parts of the window are others now.
            if (monitorsChanged_ != 0 && type == monitorsChanged_) {
                redraw = true;
                hooks_.MonitorsChanged();
            }
            continue;
        }
        if (about != window_) {
            // An ancestor moved, changed size or was put elsewhere: what the
            // screen shows of the window may have changed, and a compositing
            // manager exposes nothing for it.
            const bool ancestor = ancestors_.Has(about);
            if (ancestor && (type == XCB_CONFIGURE_NOTIFY || type == XCB_REPARENT_NOTIFY)) redraw = true;
            if (ancestor && type == XCB_REPARENT_NOTIFY) ancestors_.Watch();
            continue;
        }
        switch (type) {
        case XCB_DESTROY_NOTIFY:
            gone_ = true;
            break;
        case XCB_REPARENT_NOTIFY:
            // Put into another window: its ancestors are others now.
            ancestors_.Watch();
            redraw = true;
            break;
        default:
            // Moved or changed in size, exposed, or shown again, perhaps moved
            // with a parent: everything is drawn anew.
            redraw = true;
            break;
        }
    }
    // Read at every turn, not only once the wait saw the socket readable: at
    // a pause of 0 the wait returns before it polls.
    if (hooks_.Ended()) gone_ = true;
    // A server that ends destroys every window before it closes the
    // connections: a window gone is told apart from a display gone by one
    // more round trip.
    if (gone_) frames_.Settle();
    if (frames_.Broken()) NoteBrokenConnection();
    // Once for all the events that asked for it: where the window lies takes round trips.
    if (redraw && !gone_) {
        FindParts();
        frames_.Redraw(areas_);
        if (frames_.Broken()) NoteBrokenConnection();
    } else if (coveringChanged && !gone_) {
        hooks_.PartsChanged(areas_);
    }
}

void TWindowShow::Present(const TBitmap& frame, int animation)
{
    if (gone_ || animation < 0) return;
    frames_.Present(frame, static_cast<std::size_t>(animation), areas_);
    if (frames_.Broken()) NoteBrokenConnection();
}

bool TWindowShow::Wait(std::chrono::microseconds duration)
{
    using Clock = TEventWait::TClock;
    const auto deadline = Clock::now() + duration;
    for (;;) {
        HandleEvents();
        if (gone_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        const bool wanted = hooks_.AnyWanted();
        if (left.count() <= 0 && wanted) return true;
        if (EventsHeld()) continue;
        // With every animation unwanted, no time limit but what falls due: the
        // events that change that wake the wait.
        std::optional<Clock::time_point> until;
        if (wanted) until = deadline;
        if (const auto due = hooks_.DueAt(); due && (!until || *due < *until)) until = due;
        wait_.Until(until);
    }
}
