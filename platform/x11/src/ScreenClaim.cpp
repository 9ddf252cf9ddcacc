#include "ScreenClaim.h"

#include "ChosenScreen.h"
#include "DisplayName.h"

#include "XcbAtoms.h"
#include "XcbReply.h"

#include <poll.h>
#include <xcb/xcb_event.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The screen number is added to the prefix, so background and overlay on screen 0 are claimed
// apart from each other and from those on screen 1.
const char* SelectionPrefix(TClaimed claimed)
{
    return claimed == TClaimed::Background ? "_METABALLS_BACKGROUND_S" : "_METABALLS_OVERLAY_S";
}

const char* NameOf(TClaimed claimed) { return claimed == TClaimed::Background ? "desktop background" : "overlay"; }

// Waits for an event that passes the test, until the deadline, or for the
// one that says the selection was taken away meanwhile; drops the others.
// None when neither came or the connection broke.
template <typename Test>
ReplyOf<xcb_generic_event_t> WaitFor(xcb_connection_t* connection, const TScreenClaim& claim,
                                     std::chrono::steady_clock::time_point deadline, Test test)
{
    for (;;) {
        while (auto event = Own(xcb_poll_for_event(connection)))
            if (test(*event) || claim.TakenAway(*event)) return event;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection) != 0) return Own<xcb_generic_event_t>(nullptr);
        pollfd events{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&events, 1, static_cast<int>(left.count()) + 1);
    }
}

} // namespace

TOpening<TScreenClaim> TScreenClaim::Take(xcb_connection_t* connection, xcb_window_t root, int screenNumber, TClaimed claimed,
                                         const std::string& shown)
{
    const std::vector<xcb_atom_t> atoms = Atoms(connection, {SelectionPrefix(claimed) + std::to_string(screenNumber), "MANAGER"});
    const xcb_atom_t selection = atoms[0];
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(connection, 0, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    std::unique_ptr<TScreenClaim> claim(new TScreenClaim(connection, window, selection));

    // The selection is taken at a time the server gave, as the ICCCM asks:
    // that of a change to a property of the claim's own window.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, selection, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    const auto deadline = std::chrono::steady_clock::now() + EndingTime;
    const auto changed = WaitFor(connection, *claim, deadline, [&](const xcb_generic_event_t& event) {
        return (event.response_type & XCB_EVENT_RESPONSE_TYPE_MASK) == XCB_PROPERTY_NOTIFY &&
               reinterpret_cast<const xcb_property_notify_event_t&>(event).window == window;
    });
    const xcb_timestamp_t time = changed ? reinterpret_cast<const xcb_property_notify_event_t*>(changed.get())->time : XCB_CURRENT_TIME;

    // The earlier holder's window is watched before the selection is taken, so that its end is seen.
    const auto owner = Own(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    const xcb_window_t holder = owner ? owner->owner : XCB_NONE;
    bool holderWatched = false;
    if (holder != XCB_NONE) {
        claim->earlier_ = TEarlier::Ended;
        const std::uint32_t watch = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        holderWatched = Own(xcb_request_check(
                            connection, xcb_change_window_attributes_checked(connection, holder, XCB_CW_EVENT_MASK, &watch))) == nullptr;
    }
    xcb_set_selection_owner(connection, window, selection, time);
    // The server ignores a taking at a time before the last one: then a
    // start of the same moment, given a later time, has it already.
    const auto now = Own(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    const auto tookOver = [&]() -> TOpening<TScreenClaim> {
        return {nullptr, std::string("another ") + NameOf(claimed) + " started at the same moment took over", 0};
    };
    if (!now || now->owner != window) return tookOver();
    if (holderWatched) {
        const auto gone = WaitFor(connection, *claim, std::chrono::steady_clock::now() + EndingTime, [&](const xcb_generic_event_t& event) {
            return (event.response_type & XCB_EVENT_RESPONSE_TYPE_MASK) == XCB_DESTROY_NOTIFY &&
                   reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == holder;
        });
        if (gone && claim->TakenAway(*gone)) return tookOver();
        // Left to run on beside it, a stopped overlay's window would stay
        // over this one's, and a background's frames would fight over the
        // screen: refused, and the claim let go, so that the holder ends
        // once it runs again.
        if (!gone)
            return {nullptr, std::string("the ") + NameOf(claimed) + " that runs on display '" + shown + "' was told to end, and has not", 1};
    }
    // Told to whoever waits for a background to come, as managers tell it.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root;
    manager.type = atoms[1];
    manager.data.data32[0] = time;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    xcb_flush(connection);
    return {std::move(claim), {}, 0};
}

TScreenClaim::~TScreenClaim()
{
    // The selection goes with its window.
    if (xcb_connection_has_error(connection_) == 0) {
        // The connection must outlive the claim, as this uses it. The flush sends the request now,
        // so a newcomer waiting for the window's end is not held up.
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
    }
}

bool TScreenClaim::TakenAway(const xcb_generic_event_t& event) const
{
    if ((event.response_type & XCB_EVENT_RESPONSE_TYPE_MASK) != XCB_SELECTION_CLEAR) return false;
    const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
    return clear.selection == selection_ && clear.owner == window_;
}

void TScreenClaim::Mark(xcb_window_t window) const
{
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, selection_, XCB_ATOM_STRING, 8, 0, nullptr);
}

bool TScreenClaim::Marked(xcb_window_t window) const
{
    const auto property =
        Own(xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, selection_, XCB_ATOM_STRING, 0, 0), nullptr));
    return property && property->type == XCB_ATOM_STRING;
}

TSaverScreenOpening TScreenClaim::EndHolders(const std::string& displayName)
{
    const std::string shown = DisplayToOpen(displayName);
    if (shown.empty()) return {nullptr, "no display to open: DISPLAY is not set", 1};
    const TScreenConnection opened = ConnectToScreen(shown);
    TSaverScreenOpening stopping{nullptr, {}, 0};
    if (opened.Screen == nullptr) {
        stopping = {nullptr, opened.Error, 1};
    } else {
        // Each taken over, then let go at once; one that started at the
        // same moment and took over is no failure.
        bool ended = false;
        for (const TClaimed claimed : {TClaimed::Background, TClaimed::Overlay}) {
            const TOpening<TScreenClaim> taking = Take(opened.Connection, opened.Screen->root, opened.Number, claimed, shown);
            ended = ended || (taking.Value && taking.Value->Earlier() == TEarlier::Ended);
            if (!taking.Value && taking.Status != 0) stopping = {nullptr, taking.Error, 1};
        }
        if (!ended && stopping.Status == 0) stopping = {nullptr, "no desktop background or overlay runs on display '" + shown + "'", 1};
    }
    xcb_disconnect(opened.Connection);
    return stopping;
}
