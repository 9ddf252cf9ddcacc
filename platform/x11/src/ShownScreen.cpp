#include "ShownScreen.h"

TSaverScreenOpening TShownScreen::Open(std::unique_ptr<TScreenPart> part, TOpening<TWindowFrames> frames, TWindowShow::TSetting setting)
{
    if (!frames.Value) return {nullptr, std::move(frames.Error), 1};
    std::unique_ptr<TShownScreen> screen(new TShownScreen(std::move(part)));
    screen->show_.emplace(std::move(frames.Value), std::move(setting), *screen->part_);
    screen->part_->Attach(*screen->show_);
    screen->show_->FindParts();
    return {std::move(screen), {}, 0};
}
