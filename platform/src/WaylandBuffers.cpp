/*
 * Presets one environment variable for Qt, leaving a value already there, even an empty one,
 * untouched.
 */
#include "WaylandBuffers.h"

#include <cstdlib>

namespace {

constexpr const char* IntegrationVariable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
constexpr const char* NoIntegration = "none";

} // namespace

void UseSharedMemoryBuffersOnWayland()
{
    if (std::getenv(IntegrationVariable) != nullptr) return;
    setenv(IntegrationVariable, NoIntegration, 0);
}
