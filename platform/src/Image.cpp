#include "platform/Image.h"

#include "BitmapView.h"
#include "FrameSurface.h"
#include "LayerAccess.h"
#include "platform/Application.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Paints the held copy of the picture, unscaled or stretched to the control,
// always by repeating pixels so that each picture pixel stays a sharp block.
// The control paints every pixel it covers itself: the picture, and the
// form's background colour where the picture does not reach. So a new frame
// of the same size repaints only the picture's own area.
//
// On X11, an unstretched picture at a whole-number scale goes straight to
// the server instead, into a window of its own over the picture's area (a
// FrameSurface), where the server can take it so; the control then paints
// only the background around it. Elsewhere, and when stretched, the toolkit
// paints the picture.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    void SetPicture(const TBitmap& bitmap)
    {
        if (ShowOnSurface(bitmap)) return;
        const bool sameSize = !picture_.isNull() && picture_.width() == bitmap.Width() && picture_.height() == bitmap.Height();
        if (bitmap.Width() == 0 || bitmap.Height() == 0) {
            picture_ = QImage();
        } else if (sameSize) {
            // A frame of the same size goes into the copy already held.
            uchar* rows = picture_.bits();
            for (int y = 0; y < bitmap.Height(); ++y)
                std::copy(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width(),
                          reinterpret_cast<TPixel*>(rows + y * picture_.bytesPerLine()));
        } else {
            picture_ = ViewOf(bitmap).copy();
        }
        hasPicture_ = true;
        // A frame of the same size covers just what the last one did.
        update(sameSize ? PictureArea() : rect());
    }

    bool HasPicture() const { return hasPicture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch)
    {
        stretch_ = stretch;
        // A stretched picture is the toolkit's to paint.
        if (stretch_) LeaveSurface();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect area = PictureArea();
        if (!area.isEmpty() && !OnSurface()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(area, picture_);
        }
        for (const QRect& uncovered : event->region().subtracted(area)) painter.fillRect(uncovered, palette().window());
    }

    void resizeEvent(QResizeEvent*) override
    {
        if (OnSurface() && (surface_->width() > width() || surface_->height() > height())) LeaveSurface();
    }

private:
    // Shows the bitmap on the surface when it can go there, trying once for
    // a surface when the control is first shown a picture; false when the
    // toolkit is to paint it.
    bool ShowOnSurface(const TBitmap& bitmap)
    {
        const double ratio = devicePixelRatioF();
        // The surface is a window of its own: it would not be clipped to the control.
        const bool fits = bitmap.Width() <= width() && bitmap.Height() <= height();
        if (stretch_ || bitmap.Width() == 0 || bitmap.Height() == 0 || !fits || ratio != std::floor(ratio))
            return LeaveSurface();
        if (!surfaceTried_ && isVisible()) {
            surfaceTried_ = true;
            // A surface whose connection broke hands its picture back whole.
            // The frames go to the display the toolkit was told to use.
            surface_ = FrameSurface::Create(this, TLayerAccess::DisplayName(Application), [this] { LeaveSurface(); });
        }
        if (!surface_) return false;
        const bool sameArea = OnSurface() && surface_->size() == QSize(bitmap.Width(), bitmap.Height());
        if (!surface_->Show(bitmap, static_cast<int>(ratio))) return LeaveSurface();
        hasPicture_ = true;
        if (sameArea) return true;
        // The picture's area changed: the background around it is painted again.
        picture_ = QImage();
        update();
        return true;
    }

    // True while the surface shows the picture, at its own size.
    bool OnSurface() const { return surface_ && !surface_->isHidden(); }

    // Hides the surface, if shown, so that the toolkit paints the picture
    // from now on, starting from the one the surface showed; returns false.
    bool LeaveSurface()
    {
        if (!OnSurface()) return false;
        picture_ = QImage(surface_->size(), QImage::Format_RGB32);
        if (!surface_->CopyLast(picture_)) picture_ = QImage();
        surface_->hide();
        update();
        return false;
    }

    // Returns where the picture is drawn: the whole control when stretched, else its own size at the top-left corner.
    QRect PictureArea() const
    {
        if (OnSurface()) return surface_->geometry();
        if (picture_.isNull()) return {};
        return stretch_ ? rect() : QRect(QPoint(0, 0), picture_.size());
    }

    QImage picture_;
    bool hasPicture_ = false;
    bool stretch_ = false;
    std::unique_ptr<FrameSurface> surface_;
    bool surfaceTried_ = false;
};

} // namespace

TImage::TImage(TForm* owner)
    : TControl(owner, MakeChildHandle<ImageWidget>(owner)),
      Picture([this](const TBitmap& bitmap) { TLayerAccess::Widget<ImageWidget>(*this)->SetPicture(bitmap); },
              [this] { return TLayerAccess::Widget<ImageWidget>(*this)->HasPicture(); }),
      Stretch([this] { return TLayerAccess::Widget<ImageWidget>(*this)->Stretch(); },
              [this](const bool& stretch) { TLayerAccess::Widget<ImageWidget>(*this)->SetStretch(stretch); })
{
}
