#include "platform/Image.h"

#include "BitmapView.h"
#include "LayerAccess.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Paints the held copy of the picture, unscaled or stretched to the control,
// always by repeating pixels so that each picture pixel stays a sharp block.
// The control paints every pixel it covers itself: the picture, and the
// form's background colour where the picture does not reach. So a new frame
// of the same size repaints only the picture's own area.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    void SetPicture(const TBitmap& bitmap)
    {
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
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect area = PictureArea();
        if (!area.isEmpty()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(area, picture_);
        }
        for (const QRect& uncovered : event->region().subtracted(area)) painter.fillRect(uncovered, palette().window());
    }

private:
    // Returns where the picture is drawn: the whole control when stretched, else its own size at the top-left corner.
    QRect PictureArea() const
    {
        if (picture_.isNull()) return {};
        return stretch_ ? rect() : QRect(QPoint(0, 0), picture_.size());
    }

    QImage picture_;
    bool hasPicture_ = false;
    bool stretch_ = false;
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
