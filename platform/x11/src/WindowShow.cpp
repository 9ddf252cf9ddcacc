#include "WindowShow.h"

#include "EventMask.h"
#include "MonitorLayout.h"
#include "Monitors.h"

#include <xcb/xcb_event.h>

#include <algorithm>
#include <cstdio>

TWindowShow::TWindowShow(std::unique_ptr<TWindowFrames> frames, TSetting setting, TWindowShowHooks& hooks)
    : frames_(std::move(frames)), setting_(std::move(setting)), hooks_(hooks), connection_(frames_->Connection()),
      width_(frames_->Width()), height_(frames_->Height()), areas_{{0, 0, width_, height_}}
{
    WatchAncestors();
    monitorsChanged_ = WatchMonitors(connection_, Root());
    wait_.Add(xcb_get_file_descriptor(connection_));
}

void TWindowShow::NoteBrokenConnection()
{
    if (broken_) return;
    std::fprintf(stderr, "%s: the X11 connection to display '%s' broke\n", setting_.ProgramName.c_str(),
                 setting_.DisplayName.c_str());
    broken_ = true;
    gone_ = true;
}

void TWindowShow::WatchAncestors()
{
    ancestors_.clear();
    const xcb_window_t root = Root();
    for (xcb_window_t at = static_cast<xcb_window_t>(frames_->Window()); at != root;) {
        const auto tree = Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, at), nullptr));
        if (!tree || tree->parent == XCB_NONE) break;
        // Several programs may watch a window's structure; this takes nothing
        // from its owner. The root's substructure tells of the other windows.
        const bool others = setting_.OtherWindows == TOtherWindows::Watched && tree->parent == root;
        WatchEvents(connection_, tree->parent, XCB_EVENT_MASK_STRUCTURE_NOTIFY | (others ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0));
        ancestors_.push_back(tree->parent);
        at = tree->parent;
    }
}

void TWindowShow::FindVisibleArea()
{
    const auto root = Root();
    const auto window = static_cast<xcb_window_t>(frames_->Window());
    const auto where = xcb_translate_coordinates(connection_, window, root, 0, 0);
    const auto rootSize = xcb_get_geometry(connection_, root);
    // The size is read back, not taken from the events: a server that joins
    // screens with Xinerama may tell of its root window at the size of its
    // first screen alone, as when a window that covered them all goes.
    const auto ownSize = xcb_get_geometry(connection_, window);
    const auto position = Own(xcb_translate_coordinates_reply(connection_, where, nullptr));
    const auto geometry = Own(xcb_get_geometry_reply(connection_, rootSize, nullptr));
    const auto size = Own(xcb_get_geometry_reply(connection_, ownSize, nullptr));
    if (position && geometry && size) {
        width_ = size->width;
        height_ = size->height;
        visible_ = Intersection({0, 0, width_, height_}, {-position->dst_x, -position->dst_y, geometry->width, geometry->height});
        areas_ = MonitorLayout::AnimationAreas(MonitorsOf(connection_, root), {position->dst_x, position->dst_y, width_, height_});
        kept_.resize(areas_.size() > 1 ? areas_.size() : 0);
    }
    hooks_.PartsChanged();
}

bool TWindowShow::EventsHeld()
{
    if (!pending_) pending_ = Own(xcb_poll_for_queued_event(connection_));
    return pending_ != nullptr || gone_;
}

TFramePlacement TWindowShow::PlacementIn(TArea area) const { return CentredPlacement(frameWidth_, frameHeight_, area); }

void TWindowShow::Clear()
{
    // Around the frames only: under them, black would flash before the frame comes.
    std::vector<TArea> frameAreas;
    for (const TArea& area : areas_) {
        const TFramePlacement placement = PlacementIn(area);
        frameAreas.push_back({placement.Left, placement.Top, frameWidth_ * placement.Scale, frameHeight_ * placement.Scale});
    }
    frames_->Fill(MonitorLayout::Uncovered(visible_, frameAreas), 0);
    cleared_ = true;
}

void TWindowShow::Draw(const TPixel* frame, std::size_t animation)
{
    if (gone_ || (frame == nullptr && frameWidth_ == 0) || animation >= areas_.size()) return;
    if (!cleared_) Clear();
    const TFramePlacement placement = PlacementIn(areas_[animation]);
    const TArea shownArea = Intersection(areas_[animation], visible_);
    if (frame != nullptr) {
        frames_->Put(frame, frameWidth_, frameHeight_, placement, shownArea);
        if (!kept_.empty()) kept_[animation].assign(frame, frame + static_cast<std::size_t>(frameWidth_) * frameHeight_);
    } else if (kept_.empty()) {
        frames_->PutAgain(placement, shownArea);
    } else if (!kept_[animation].empty()) {
        frames_->Put(kept_[animation].data(), frameWidth_, frameHeight_, placement, shownArea);
    }
    if (setting_.FrameRate == TFrameRate::Shown && animation == 0) DrawFrameRate();
    // One round trip a frame: the requests of a frame never pile up past what
    // the server has taken, however large the window.
    frames_->Settle();
    if (frames_->Broken()) NoteBrokenConnection();
}

void TWindowShow::DrawFrameRate()
{
    // In the first animation's corner, on a monitor that shows it.
    const std::optional<TArea> box = overlay_.LayOut(Intersection(areas_.front(), visible_));
    if (!box) return;
    frames_->Fill({*box}, 0);
    frames_->Fill(overlay_.Cells(), 0xFFFFFF);
}

void TWindowShow::HandleEvents()
{
    const auto window = static_cast<xcb_window_t>(frames_->Window());
    while (!gone_) {
        const auto event = pending_ ? std::move(pending_) : Own(xcb_poll_for_event(connection_));
        if (!event) break;
        if (hooks_.Handle(*event) == TEventUse::CoveringChanged) {
            coveringChanged_ = true;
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
                redraw_ = true;
                hooks_.MonitorsChanged();
            }
            continue;
        }
        if (about != window) {
            // An ancestor moved, changed size or was put elsewhere: what the
            // screen shows of the window may have changed, and a compositing
            // manager exposes nothing for it.
            const bool ancestor = std::find(ancestors_.begin(), ancestors_.end(), about) != ancestors_.end();
            if (ancestor && (type == XCB_CONFIGURE_NOTIFY || type == XCB_REPARENT_NOTIFY)) redraw_ = true;
            if (ancestor && type == XCB_REPARENT_NOTIFY) WatchAncestors();
            continue;
        }
        switch (type) {
        case XCB_DESTROY_NOTIFY:
            gone_ = true;
            break;
        case XCB_REPARENT_NOTIFY:
            // Put into another window: its ancestors are others now.
            WatchAncestors();
            redraw_ = true;
            break;
        default:
            // Moved or changed in size, exposed, or shown again, perhaps moved
            // with a parent: everything is drawn anew.
            redraw_ = true;
            break;
        }
    }
    // Read at every turn, not only once the wait saw the socket readable: at
    // a pause of 0 the wait returns before it polls.
    if (hooks_.Ended()) gone_ = true;
    // A server that ends destroys every window before it closes the
    // connections: a window gone is told apart from a display gone by one
    // more round trip.
    if (gone_) frames_->Settle();
    if (frames_->Broken()) NoteBrokenConnection();
    // Once for all the events that asked for it: where the window lies takes round trips.
    if (redraw_ && !gone_) {
        redraw_ = false;
        cleared_ = false;
        FindVisibleArea();
        for (std::size_t animation = 0; animation < areas_.size(); ++animation) Draw(nullptr, animation);
    } else if (coveringChanged_ && !gone_) {
        hooks_.PartsChanged();
    }
    coveringChanged_ = false;
}

void TWindowShow::Present(const TBitmap& frame, int animation)
{
    if (gone_ || frame.Width() == 0 || frame.Height() == 0 || animation < 0) return;
    if (frame.Width() != frameWidth_ || frame.Height() != frameHeight_) cleared_ = false;
    frameWidth_ = frame.Width();
    frameHeight_ = frame.Height();
    // The frames a second are the first animation's.
    if (animation == 0 && setting_.FrameRate == TFrameRate::Shown) overlay_.Count(TFrameRateOverlay::TClock::now());
    Draw(frame.ScanLine(0), static_cast<std::size_t>(animation));
}

bool TWindowShow::Wait(std::chrono::microseconds duration)
{
    using Clock = std::chrono::steady_clock;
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
