#include "platform/ForeignWindow.h"

#include "XcbReply.h"

#include "Covering.h"
#include "DesktopWindow.h"
#include "DisplayName.h"
#include "FrameRateOverlay.h"
#include "MonitorLayout.h"
#include "Monitors.h"
#include "platform/EndingSignals.h"
#include "platform/WindowFrames.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <vector>

namespace {

// Bands on their way at once: one enlarged while the server takes the
// other. The saver waits for each whole frame to be taken, so more would
// only hold memory.
constexpr std::size_t BandsInFlight = 2;

} // namespace

struct TForeignWindow::TWatch {
    // Caught from the start, before the display is opened.
    TEndingSignals signals{EndProgramAtOnce};
    // The background's own window, when the frames are the desktop's
    // background; it goes after the frames put into it.
    std::unique_ptr<TDesktopWindow> desktop;
    std::unique_ptr<TWindowFrames> frames;
    xcb_connection_t* connection = nullptr;
    std::string programName;
    std::string displayName;
    int width = 0;
    int height = 0;
    // The part of the window that the screen can show, in the window's own coordinates.
    TArea visible{};
    // The part of the window that each animation has: one per monitor it
    // spans, or the whole window; and each one's last frame, kept to draw
    // again when there are several (one is the presenter's to keep).
    std::vector<TArea> areas{{0, 0, 0, 0}};
    std::vector<std::vector<TPixel>> kept;
    // For the background, each animation whose part other windows cover
    // whole: it rests until some of it shows again. Whether a desktop
    // program's window was said to hide it, which is said once.
    std::vector<bool> covered;
    bool stackingChanged = false;
    bool hiddenSaid = false;
    // An event that came in with an answer after the events were read: the
    // connection has it already, so no wait on its socket would see it.
    ReplyOf<xcb_generic_event_t> pending = Own<xcb_generic_event_t>(nullptr);
    // The desktop window's own connection has something to read, as the wait saw.
    bool desktopReadable = false;
    // True when the connections hold events already read that are still to be handled.
    bool EventsHeld();
    int monitorsChanged = 0;
    bool cleared = false;
    bool gone = false;
    bool redraw = false;
    // The frames' size; none until the first is shown.
    int frameWidth = 0;
    int frameHeight = 0;
    // Where each animation's frame lies in its part.
    TFramePlacement PlacementIn(TArea area) const;
    // The frame rate and the processor's load, drawn in white on black in the
    // bottom-left corner when asked for.
    TFrameRate frameRate = TFrameRate::Hidden;
    TFrameRateOverlay overlay{TFrameRateOverlay::TClock::now()};

    // The window's ancestors, up to the root, whose moves and changes of
    // size change what the screen shows of it.
    std::vector<xcb_window_t> ancestors;

    void WatchAncestors();
    void FindVisibleArea();
    void FindCovered();
    bool AnyWanted() const;
    // Draws an animation's frame, or its last one again.
    void Draw(const TPixel* frame, std::size_t animation);
    // Fills what no frame covers of the visible area with black.
    void Clear();
    void DrawFrameRate();
    void HandleEvents();
    // The connection broke, the display went away: said once, and nothing
    // more is drawn or read.
    bool broken = false;
    void NoteBrokenConnection();
};

void TForeignWindow::TWatch::NoteBrokenConnection()
{
    if (broken) return;
    std::fprintf(stderr, "%s: the X11 connection to display '%s' broke\n", programName.c_str(), displayName.c_str());
    broken = true;
    gone = true;
}

void TForeignWindow::TWatch::WatchAncestors()
{
    ancestors.clear();
    const xcb_window_t root = static_cast<xcb_window_t>(frames->Root());
    for (xcb_window_t at = static_cast<xcb_window_t>(frames->Window()); at != root;) {
        const auto tree = Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, at), nullptr));
        if (!tree || tree->parent == XCB_NONE) break;
        // Several programs may watch a window's structure; this takes nothing
        // from its owner. The background watches the other windows too (the
        // root's substructure), to stay below them.
        const std::uint32_t mask =
            XCB_EVENT_MASK_STRUCTURE_NOTIFY | (desktop && tree->parent == root ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0);
        xcb_change_window_attributes(connection, tree->parent, XCB_CW_EVENT_MASK, &mask);
        ancestors.push_back(tree->parent);
        at = tree->parent;
    }
}

void TForeignWindow::TWatch::FindVisibleArea()
{
    const auto root = static_cast<xcb_window_t>(frames->Root());
    const auto where = xcb_translate_coordinates(connection, static_cast<xcb_window_t>(frames->Window()), root, 0, 0);
    const auto rootSize = xcb_get_geometry(connection, root);
    const auto position = Own(xcb_translate_coordinates_reply(connection, where, nullptr));
    const auto geometry = Own(xcb_get_geometry_reply(connection, rootSize, nullptr));
    if (position && geometry) {
        visible = Intersection({0, 0, width, height}, {-position->dst_x, -position->dst_y, geometry->width, geometry->height});
        areas = MonitorLayout::AnimationAreas(MonitorsOf(connection, root), {position->dst_x, position->dst_y, width, height});
        kept.resize(areas.size() > 1 ? areas.size() : 0);
    }
    // Where the parts lie decides what covers them.
    FindCovered();
}

void TForeignWindow::TWatch::FindCovered()
{
    const std::size_t coveredBefore = static_cast<std::size_t>(std::count(covered.begin(), covered.end(), true));
    covered.assign(areas.size(), false);
    if (!desktop) return;
    const auto root = static_cast<xcb_window_t>(frames->Root());
    const std::vector<Covering::TWindowOver> over = Covering::WindowsOver(connection, root, desktop->Window());
    std::vector<TArea> rectangles;
    for (const Covering::TWindowOver& window : over) rectangles.push_back(window.Area);
    for (std::size_t animation = 0; animation < areas.size(); ++animation)
        covered[animation] = MonitorLayout::Uncovered(Intersection(areas[animation], visible), rectangles).empty();
    // What covers it is looked into only as more gets covered: it takes round trips for every window over it.
    if (hiddenSaid || static_cast<std::size_t>(std::count(covered.begin(), covered.end(), true)) <= coveredBefore) return;
    for (const Covering::TWindowOver& window : over) {
        const std::string program = Covering::DesktopProgramOf(connection, window.Window);
        if (program.empty()) continue;
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), Covering::WhyHidden(program).c_str());
        hiddenSaid = true;
        return;
    }
}

bool TForeignWindow::TWatch::EventsHeld()
{
    if (!pending) pending = Own(xcb_poll_for_queued_event(connection));
    if (desktop && desktop->TakenOver(TDesktopWindow::TReading::AlreadyRead)) gone = true;
    return pending != nullptr || gone;
}

bool TForeignWindow::TWatch::AnyWanted() const { return std::find(covered.begin(), covered.end(), false) != covered.end(); }

TFramePlacement TForeignWindow::TWatch::PlacementIn(TArea area) const { return CentredPlacement(frameWidth, frameHeight, area); }

void TForeignWindow::TWatch::Clear()
{
    // Around the frames only: under them, black would flash before the frame comes.
    std::vector<TArea> frameAreas;
    for (const TArea& area : areas) {
        const TFramePlacement placement = PlacementIn(area);
        frameAreas.push_back({placement.Left, placement.Top, frameWidth * placement.Scale, frameHeight * placement.Scale});
    }
    frames->Fill(MonitorLayout::Uncovered(visible, frameAreas), 0);
    cleared = true;
}

void TForeignWindow::TWatch::Draw(const TPixel* frame, std::size_t animation)
{
    if (gone || (frame == nullptr && frameWidth == 0) || animation >= areas.size()) return;
    if (!cleared) Clear();
    const TFramePlacement placement = PlacementIn(areas[animation]);
    const TArea shownArea = Intersection(areas[animation], visible);
    if (frame != nullptr) {
        frames->Put(frame, frameWidth, frameHeight, placement, shownArea);
        if (!kept.empty()) kept[animation].assign(frame, frame + static_cast<std::size_t>(frameWidth) * frameHeight);
    } else if (kept.empty()) {
        frames->PutAgain(placement, shownArea);
    } else if (!kept[animation].empty()) {
        frames->Put(kept[animation].data(), frameWidth, frameHeight, placement, shownArea);
    }
    if (frameRate == TFrameRate::Shown && animation == 0) DrawFrameRate();
    // One round trip a frame: the requests of a frame never pile up past what
    // the server has taken, however large the window.
    frames->Settle();
    if (frames->Broken()) NoteBrokenConnection();
}

void TForeignWindow::TWatch::DrawFrameRate()
{
    // In the first animation's corner, on a monitor that shows it.
    const std::optional<TArea> box = overlay.LayOut(Intersection(areas.front(), visible));
    if (!box) return;
    frames->Fill({*box}, 0);
    frames->Fill(overlay.Cells(), 0xFFFFFF);
}

void TForeignWindow::TWatch::HandleEvents()
{
    const auto window = static_cast<xcb_window_t>(frames->Window());
    // Another background took the screen over: this one's window goes.
    if (desktopReadable && desktop->TakenOver()) gone = true;
    desktopReadable = false;
    while (!gone) {
        const auto event = pending ? std::move(pending) : Own(xcb_poll_for_event(connection));
        if (!event) break;
        if (desktop && desktop->Handle(*event)) {
            stackingChanged = true;
            continue;
        }
        // Errors end no program here, such as one for a request on a window
        // that has just gone; the events say what happened.
        const std::uint8_t type = event->response_type & 0x7F;
        xcb_window_t about = XCB_NONE;
        switch (type) {
        case XCB_DESTROY_NOTIFY: about = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window; break;
        case XCB_CONFIGURE_NOTIFY: about = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get())->window; break;
        case XCB_REPARENT_NOTIFY: about = reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get())->window; break;
        case XCB_EXPOSE: about = reinterpret_cast<const xcb_expose_event_t*>(event.get())->window; break;
        case XCB_MAP_NOTIFY: about = reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window; break;
        default:
            // The monitors changed: their parts of the window are others now.
            if (monitorsChanged != 0 && type == monitorsChanged) {
                redraw = true;
                // The background covers the whole screen, at its new size too.
                if (desktop) desktop->FitRoot();
            }
            continue;
        }
        if (about != window) {
            // An ancestor moved, changed size or was put elsewhere: what the
            // screen shows of the window may have changed, and a compositing
            // manager exposes nothing for it.
            const bool ancestor = std::find(ancestors.begin(), ancestors.end(), about) != ancestors.end();
            if (ancestor && (type == XCB_CONFIGURE_NOTIFY || type == XCB_REPARENT_NOTIFY)) redraw = true;
            if (ancestor && type == XCB_REPARENT_NOTIFY) WatchAncestors();
            continue;
        }
        switch (type) {
        case XCB_DESTROY_NOTIFY:
            gone = true;
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
            width = configure->width;
            height = configure->height;
            redraw = true;
            break;
        }
        case XCB_REPARENT_NOTIFY:
            // Put into another window: its ancestors are others now.
            WatchAncestors();
            redraw = true;
            break;
        default:
            // Exposed, or shown again, perhaps moved with a parent: everything is drawn anew.
            redraw = true;
            break;
        }
    }
    // A server that ends destroys every window before it closes the
    // connections: a window gone is told apart from a display gone by one
    // more round trip.
    if (gone) frames->Settle();
    if (frames->Broken()) NoteBrokenConnection();
    // Once for all the events that asked for it: where the window lies takes round trips.
    if (redraw && !gone) {
        redraw = false;
        cleared = false;
        FindVisibleArea();
        for (std::size_t animation = 0; animation < areas.size(); ++animation) Draw(nullptr, animation);
    } else if (stackingChanged && !gone) {
        FindCovered();
    }
    stackingChanged = false;
}

TForeignWindow::TForeignWindow() : x_(std::make_unique<TWatch>()) {}

TSaverScreenOpening TForeignWindow::Open(const TSaverRequest& request, const std::string& programName)
{
    // The signals first: from here on they end the program at once.
    std::unique_ptr<TForeignWindow> window(new TForeignWindow());
    TWatch& x = *window->x_;
    unsigned long windowId = request.WindowId;
    if (request.Target == TSaverTarget::StopBackground) {
        TDesktopWindow::TStopping stopping = TDesktopWindow::Stop(request.DisplayName);
        return {nullptr, std::move(stopping.Said), stopping.Status};
    }
    if (request.Target == TSaverTarget::Background) {
        TOpening<TDesktopWindow> desktop = TDesktopWindow::Open(request.DisplayName, programName);
        if (!desktop.Value) return {nullptr, std::move(desktop.Error), 1};
        x.desktop = std::move(desktop.Value);
        windowId = x.desktop->Window();
    }
    TOpening<TWindowFrames> opening =
        TWindowFrames::Open(request.DisplayName, windowId, TFrameTransports::SharedMemoryOrConnection, TWindowEvents::Watched,
                            BandsInFlight, x.desktop ? x.desktop->Connection() : nullptr);
    if (!opening.Value) return {nullptr, std::move(opening.Error), 1};
    x.frames = std::move(opening.Value);
    x.connection = x.frames->Connection();
    x.programName = programName;
    x.displayName = DisplayToOpen(request.DisplayName);
    x.width = x.frames->Width();
    x.height = x.frames->Height();
    x.frameRate = request.FrameRate;
    x.WatchAncestors();
    x.areas = {{0, 0, x.width, x.height}};
    x.monitorsChanged = WatchMonitors(x.connection, static_cast<xcb_window_t>(x.frames->Root()));
    x.FindVisibleArea();
    return {std::move(window), {}, 0};
}

TForeignWindow::~TForeignWindow() = default;

int TForeignWindow::Animations() const
{
    return static_cast<int>(x_->areas.size());
}

bool TForeignWindow::Wants(int animation) const
{
    return animation >= 0 && animation < Animations() && !x_->covered[static_cast<std::size_t>(animation)];
}

void TForeignWindow::Present(const TBitmap& frame, int animation)
{
    if (x_->gone || frame.Width() == 0 || frame.Height() == 0 || animation < 0) return;
    if (frame.Width() != x_->frameWidth || frame.Height() != x_->frameHeight) x_->cleared = false;
    x_->frameWidth = frame.Width();
    x_->frameHeight = frame.Height();
    // The frames a second are the first animation's.
    if (animation == 0 && x_->frameRate == TFrameRate::Shown) x_->overlay.Count(TFrameRateOverlay::TClock::now());
    x_->Draw(frame.ScanLine(0), static_cast<std::size_t>(animation));
}

bool TForeignWindow::Broken() const { return x_->broken; }

bool TForeignWindow::Wait(std::chrono::microseconds duration)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration;
    for (;;) {
        x_->HandleEvents();
        if (x_->gone) return false;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        const bool wanted = x_->AnyWanted();
        if (left.count() <= 0 && wanted) return true;
        if (x_->EventsHeld()) continue;
        // With every animation covered, no time limit: the events that uncover one wake the wait.
        const auto wait = std::max<std::int64_t>(left.count(), 0);
        const timespec timeout{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
        pollfd connections[] = {{xcb_get_file_descriptor(x_->connection), POLLIN, 0},
                                {x_->desktop ? xcb_get_file_descriptor(x_->desktop->Connection()) : -1, POLLIN, 0}};
        if (ppoll(connections, x_->desktop ? 2 : 1, wanted ? &timeout : nullptr, nullptr) > 0)
            x_->desktopReadable = (connections[1].revents & POLLIN) != 0;
    }
}
