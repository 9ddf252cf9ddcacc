#include "WaylandBuffers.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* IntegrationVariable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
constexpr const char* NoIntegration = "none";

QtMessageHandler passOn = nullptr;

// Drops the two lines in which the Wayland platform says it loaded no buffer integration.
void KeepTheNoticeQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool notice = type == QtWarningMsg && context.category != nullptr && std::strcmp(context.category, "qt.qpa.wayland") == 0 &&
                        (message.startsWith(QLatin1String("Failed to load client buffer integration")) ||
                         message.startsWith(QLatin1String("Available client buffer integrations")));
    if (notice) return;
    if (passOn != nullptr) passOn(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void UseSharedMemoryBuffersOnWayland()
{
    if (std::getenv(IntegrationVariable) != nullptr) return;
    setenv(IntegrationVariable, NoIntegration, 0);
    static bool filtered = false;
    if (filtered) return;
    filtered = true;
    passOn = qInstallMessageHandler(KeepTheNoticeQuiet);
}
