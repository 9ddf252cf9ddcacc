#pragma once

#include "platform/InputEnding.h"

#include <wayland-client.h>

#include <cstdint>

// A seat's keyboard, pointer and touch, as an overlay that ends at the first
// input takes them: keys, buttons, scrolls and touches pressed, and the
// pointer's motions, go to the ending; the pointer shows no cursor over the
// overlay's surfaces. The keyboard's focus is followed: an overlay that never
// had it has another client over it (a screen locker), and one that had it
// and lost it has given way to one.
class TSeatInput {
public:
    // The seat bound, at most of the version it asks for; the ending outlives it.
    static constexpr std::uint32_t Version = 4;
    TSeatInput(wl_seat* seat, std::uint32_t name, TInputEnding& ending);
    ~TSeatInput();
    TSeatInput(const TSeatInput&) = delete;
    TSeatInput& operator=(const TSeatInput&) = delete;

    std::uint32_t Name() const { return name_; }
    // True while the seat has a keyboard, whose focus tells who is over the overlay.
    bool HasKeyboard() const { return keyboard_ != nullptr; }
    // True once the keyboard's focus has come to a surface of this client.
    bool HadKeyboard() const { return hadKeyboard_; }
    // True once the keyboard's focus was on a surface of this client, and is
    // now on none of them.
    bool KeyboardLost() const { return hadKeyboard_ && focus_ == nullptr; }

private:
    static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*);
    static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*);
    static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state);
    static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y);
    static void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y);
    static void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state);
    static void Axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t);
    static void TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*, std::int32_t, wl_fixed_t, wl_fixed_t);

    wl_seat* seat_;
    std::uint32_t name_;
    TInputEnding& ending_;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_touch* touch_ = nullptr;
    wl_surface* focus_ = nullptr;
    bool hadKeyboard_ = false;
};
