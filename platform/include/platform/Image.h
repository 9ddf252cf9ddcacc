#pragma once

#include "platform/Bitmap.h"
#include "platform/Control.h"

#include <functional>

// What an image control shows. Assigning a bitmap to Graphic stores a copy of
// it, drops the copy held before, and repaints the control.
class TPicture {
public:
    class TGraphicSlot {
    public:
        TGraphicSlot(const TGraphicSlot&) = delete;

        // Copies the bitmap into the image control.
        TGraphicSlot& operator=(const TBitmap& bitmap)
        {
            assign_(bitmap);
            return *this;
        }
        // True once a picture has been assigned.
        explicit operator bool() const { return present_(); }

    private:
        friend class TPicture;
        TGraphicSlot(std::function<void(const TBitmap&)> assign, std::function<bool()> present)
            : assign_(std::move(assign)), present_(std::move(present)) {}

        std::function<void(const TBitmap&)> assign_;
        std::function<bool()> present_;
    };

    TGraphicSlot Graphic;

private:
    friend class TImage;
    TPicture(std::function<void(const TBitmap&)> assign, std::function<bool()> present)
        : Graphic(std::move(assign), std::move(present)) {}
};

// Shows a picture: at its own size at the top-left corner, or, with Stretch
// on, scaled to fill the control by repeating pixels, without smoothing. What
// the picture leaves uncovered shows the form's background.
class TImage : public TControl {
public:
    explicit TImage(TForm* owner);

    TPicture Picture;
    TProperty<bool> Stretch;
};
