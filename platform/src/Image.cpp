#include "platform/Image.h"

#include "BitmapView.h"
#include "ControlHandle.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// Paints the held copy of the picture, unscaled or stretched to the control,
// always by repeating pixels so that each picture pixel stays a sharp block.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QWidget* parent) : QWidget(parent) {}

    void SetPicture(const TBitmap& bitmap)
    {
        if (bitmap.Width() == 0 || bitmap.Height() == 0) {
            picture_ = QImage();
        } else if (picture_.width() == bitmap.Width() && picture_.height() == bitmap.Height()) {
            // A frame of the same size goes into the copy already held.
            for (int y = 0; y < bitmap.Height(); ++y)
                std::copy(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width(), reinterpret_cast<TPixel*>(picture_.scanLine(y)));
        } else {
            picture_ = ViewOf(bitmap).copy();
        }
        hasPicture_ = true;
        update();
    }

    bool HasPicture() const { return hasPicture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch)
    {
        stretch_ = stretch;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (stretch_) painter.drawImage(rect(), picture_);
        else painter.drawImage(QPoint(0, 0), picture_);
    }

private:
    QImage picture_;
    bool hasPicture_ = false;
    bool stretch_ = false;
};

} // namespace

TImage::TImage(TForm* owner)
    : TControl(owner, MakeChildHandle<ImageWidget>(owner)),
      Picture([this](const TBitmap& bitmap) { Handle().As<ImageWidget>()->SetPicture(bitmap); },
              [this] { return Handle().As<ImageWidget>()->HasPicture(); }),
      Stretch([this] { return Handle().As<ImageWidget>()->Stretch(); },
              [this](const bool& stretch) { Handle().As<ImageWidget>()->SetStretch(stretch); })
{
}
