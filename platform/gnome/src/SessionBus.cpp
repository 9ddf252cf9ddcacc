/*
 * Opens the user's bus; a failure gives an empty pointer.
 */
#include "SessionBus.h"

TBus OpenSessionBus()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return nullptr;
    return TBus(bus);
}
