/*
 * Works out which compositor socket the environment points to, as a bare name for messages and as
 * a canonical path, so that different spellings of one session compare equal.
 */
#include "SessionName.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string SessionName()
{
    const std::string named = Variable("WAYLAND_DISPLAY");
    return named.empty() ? "wayland-0" : named;
}

std::string SessionSocket(const std::string& name, const std::string& runtimeDir)
{
    const std::string socket = name.empty() ? "wayland-0" : name;
    std::filesystem::path path(socket);
    if (path.is_relative()) {
        if (runtimeDir.empty() || runtimeDir[0] != '/') return {};
        path = std::filesystem::path(runtimeDir) / socket;
    }
    // Links, dots and doubled slashes resolved as far as the path exists.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    // Where resolving fails, the path is only tidied as text: /run/user/1000/./wayland-0 becomes
    // /run/user/1000/wayland-0, with any links left in it.
    return (error ? path.lexically_normal() : canonical).string();
}

std::string SessionSocket() { return SessionSocket(Variable("WAYLAND_DISPLAY"), Variable("XDG_RUNTIME_DIR")); }
