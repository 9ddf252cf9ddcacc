/*
 * Keeps one animation for each part of the screen, and in each round draws and steps the wanted
 * ones before it waits.
 */
#include "platform/SaverLoop.h"

#include <algorithm>
#include <vector>

int RunSaverLoop(TSaverScreen& screen, const std::function<std::unique_ptr<TSaverAnimation>()>& newAnimation,
                  std::chrono::microseconds pause)
{
    std::vector<std::unique_ptr<TSaverAnimation>> animations;
    do {
        const auto parts = static_cast<std::size_t>(std::max(screen.Animations(), 0));
        while (animations.size() < parts) animations.push_back(newAnimation());
        // Only ever shrinks, as the line above has filled any gap; the animations that stay keep
        // their index and their blobs.
        animations.resize(parts);
        for (std::size_t each = 0; each < animations.size(); ++each) {
            if (!screen.Wants(static_cast<int>(each))) continue;
            screen.Present(animations[each]->Render(), static_cast<int>(each));
            animations[each]->Step();
        }
    } while (screen.Wait(pause));
    return screen.Broken() ? 1 : 0;
}
