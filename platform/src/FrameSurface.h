#pragma once

#include "platform/Bitmap.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class TWindowFrames;

// A native child window over a picture's area, which the X server fills
// straight from memory shared with it: frames pass neither through the
// toolkit's painter nor its backing store, and showing one costs no wait on
// the server. Exposure puts the last frame again. Only where the toolkit runs
// on X11 and the server can share memory with this program (see TWindowFrames).
class FrameSurface : public QWidget {
public:
    // Returns a surface in parent, or null where frames cannot go this way.
    // The parent must be shown: the surface's window is made at once, and
    // the form's with it. The frames go to the display named, the one the
    // toolkit was told to use (empty: the one DISPLAY names). When the window
    // needs its frame again and the frames' connection has broken, lost is
    // called, from the message loop, so that the parent can show the picture
    // another way.
    static std::unique_ptr<FrameSurface> Create(QWidget* parent, const std::string& displayName, std::function<void()> lost);
    ~FrameSurface() override;

    // Shows the bitmap at the surface's top-left, each pixel a block of
    // scale x scale device pixels, and sizes the surface to it; false when it
    // cannot (the caller then shows it another way).
    bool Show(const TBitmap& bitmap, int scale);
    // Copies the last frame shown, at its own size, into the image, which
    // must be that size in 32-bit pixels; false when none was shown.
    bool CopyLast(QImage& image) const;

protected:
    // None: the server draws this window, the toolkit's painter never does.
    QPaintEngine* paintEngine() const override { return nullptr; }
    void paintEvent(QPaintEvent* event) override;

private:
    FrameSurface(QWidget* parent, std::function<void()> lost);
    // Sends a frame the frames hold back for the next, from the next message
    // pass a millisecond on, should no next frame come first.
    void SendHeldSoon();

    std::unique_ptr<TWindowFrames> frames_;
    std::function<void()> lost_;
    QTimer sendHeld_;
};
