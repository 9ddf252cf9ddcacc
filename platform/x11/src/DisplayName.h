#pragma once

#include <cstdlib>
#include <string>

// The display a connection is to open: the one named, or else the one
// DISPLAY names; empty when there is neither.
inline std::string DisplayToOpen(const std::string& named)
{
    if (!named.empty()) return named;
    const char* environment = std::getenv("DISPLAY");
    return environment != nullptr ? environment : "";
}
