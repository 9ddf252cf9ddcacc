#pragma once

#include <string>

// The compositor's socket as WAYLAND_DISPLAY names it, or libwayland's
// default when it is unset: the session's name in messages.
std::string SessionName();

// The socket itself, as libwayland finds it (a name that is a path as it
// stands, else the name in XDG_RUNTIME_DIR), made canonical: one session
// however its name is spelled. Empty when a relative name has no runtime
// directory to be found in.
std::string SessionSocket(const std::string& name, const std::string& runtimeDir);
// This process's session's socket.
std::string SessionSocket();
