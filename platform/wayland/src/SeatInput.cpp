/*
 * Turns one seat's events into calls on an ending shared with the other seats. The constructor
 * listens to the seat, whose capabilities event then creates or drops the devices, each with this
 * object as its listeners' data, so it must keep its address while they live. Presses and pointer
 * positions go straight to the ending, while keyboard focus is only recorded here, for
 * KeyboardLost to be asked once events are dispatched.
 */
#include "SeatInput.h"

#include <unistd.h>

namespace {

// Events of no interest still need a handler: libwayland aborts the program on an event whose
// listener entry is null.
void SeatName(void*, wl_seat*, const char*) {}
// The descriptor comes open with each keymap event and is the client's to close; kept, one would
// leak each time.
void Keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t)
{
    // The keys' meaning does not matter: any of them ends the overlay.
    close(fd);
}
void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
// This event and the axis ones below came after version 4 of the seat, the highest bound, so these
// entries only fill the listener.
void PointerFrame(void*, wl_pointer*) {}
void AxisSource(void*, wl_pointer*, std::uint32_t) {}
void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void AxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void TouchUp(void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {}
void TouchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void TouchFrame(void*, wl_touch*) {}
void TouchCancel(void*, wl_touch*) {}
void TouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void TouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

} // namespace

TSeatInput::TSeatInput(wl_seat* seat, std::uint32_t name, TInputEnding& ending) : seat_(seat), name_(name), ending_(ending)
{
    // Static, since libwayland keeps the pointer to a listener and copies nothing.
    static constexpr wl_seat_listener SeatListener{Capabilities, SeatName};
    wl_seat_add_listener(seat_, &SeatListener, this);
}

// Owns the seat it was given as well as the devices; with their proxies destroyed, no later event
// is handed this object.
TSeatInput::~TSeatInput()
{
    if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
    if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
    if (touch_ != nullptr) wl_touch_destroy(touch_);
    wl_seat_destroy(seat_);
}

// Each event tells the whole set, not a change: after pointer and keyboard (3), a pointer alone
// (1) drops the keyboard and leaves the pointer as it is. The null checks keep a repeated event
// from creating a device twice.
void TSeatInput::Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    static constexpr wl_keyboard_listener KeyboardListener{Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};
    static constexpr wl_pointer_listener PointerListener{PointerEnter, PointerLeave, PointerMotion, Button,      Axis,
                                                         PointerFrame, AxisSource,   AxisStop,      AxisDiscrete, AxisValue120};
    static constexpr wl_touch_listener TouchListener{TouchDown,   TouchUp,    TouchMotion,     TouchFrame,
                                                     TouchCancel, TouchShape, TouchOrientation};
    auto& input = *static_cast<TSeatInput*>(data);
    // Devices that went are let go of, and asked for again when they come.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0 && input.keyboard_ != nullptr) {
        wl_keyboard_destroy(input.keyboard_);
        input.keyboard_ = nullptr;
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) == 0 && input.pointer_ != nullptr) {
        wl_pointer_destroy(input.pointer_);
        input.pointer_ = nullptr;
    }
    if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) == 0 && input.touch_ != nullptr) {
        wl_touch_destroy(input.touch_);
        input.touch_ = nullptr;
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && input.keyboard_ == nullptr) {
        input.keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(input.keyboard_, &KeyboardListener, &input);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && input.pointer_ == nullptr) {
        input.pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(input.pointer_, &PointerListener, &input);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0 && input.touch_ == nullptr) {
        input.touch_ = wl_seat_get_touch(seat);
        wl_touch_add_listener(input.touch_, &TouchListener, &input);
    }
}

void TSeatInput::KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*)
{
    // Keys held as the focus comes (the one that started the program) are no input of its time.
    auto& input = *static_cast<TSeatInput*>(data);
    input.focus_ = surface;
    // Never reset, so that a seat not yet focused does not count as one that lost its focus.
    input.hadKeyboard_ = true;
}

void TSeatInput::KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*)
{
    // Focus passing between two of this client's surfaces is a leave, then an enter; when both are
    // dispatched together, KeyboardLost sees only the second.
    static_cast<TSeatInput*>(data)->focus_ = nullptr;
}

void TSeatInput::Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state)
{
    // Releases are passed over, or letting go of the key that started the program would end it.
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<TSeatInput*>(data)->ending_.Pressed();
}

// The cursor is set at every enter, with that enter's serial, because the protocol leaves its
// image undefined until then.
void TSeatInput::PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y)
{
    // No surface for the cursor: none shows over the overlay.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    static_cast<TSeatInput*>(data)->ending_.PointerEntered(wl_fixed_to_int(x), wl_fixed_to_int(y));
}

void TSeatInput::PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    // Fixed-point 1/256ths are cut to whole units: 2752 (10.75) gives 10, so a motion within one
    // unit tells the same position again.
    static_cast<TSeatInput*>(data)->ending_.PointerMoved(wl_fixed_to_int(x), wl_fixed_to_int(y));
}

void TSeatInput::Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state)
{
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) static_cast<TSeatInput*>(data)->ending_.Pressed();
}

void TSeatInput::Axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t)
{
    // A wheel turned is a button pressed, as X11 tells it.
    static_cast<TSeatInput*>(data)->ending_.Pressed();
}

void TSeatInput::TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*, std::int32_t, wl_fixed_t, wl_fixed_t)
{
    static_cast<TSeatInput*>(data)->ending_.Pressed();
}
