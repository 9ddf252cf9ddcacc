#pragma once

#include <cstdlib>
#include <string>

// The compositor's socket as WAYLAND_DISPLAY names it, or libwayland's
// default when it is unset: the session's name in messages and files.
inline std::string SessionName()
{
    const char* named = std::getenv("WAYLAND_DISPLAY");
    return named != nullptr && *named != '\0' ? named : "wayland-0";
}
