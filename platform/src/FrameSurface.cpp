#include "FrameSurface.h"

#include "platform/WindowFrames.h"

#include <QGuiApplication>
#include <QImage>

namespace {

// Frames on their way to the server at once. The window never waits for a
// frame to be taken before drawing the next, and with two a frame still
// often waited for the server's answer about the one before last; eight
// kept the program from waiting in most rounds of the window benchmark.
constexpr std::size_t FramesInFlight = 8;

} // namespace

FrameSurface::FrameSurface(QWidget* parent, std::function<void()> lost) : QWidget(parent), lost_(std::move(lost))
{
    // A window of its own, under the form's, while the form and the rest of
    // its controls stay drawn by the toolkit.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    sendHeld_.setSingleShot(true);
    sendHeld_.setInterval(std::chrono::milliseconds(1));
    connect(&sendHeld_, &QTimer::timeout, this, [this] { frames_->Flush(); });
}

FrameSurface::~FrameSurface() = default;

std::unique_ptr<FrameSurface> FrameSurface::Create(QWidget* parent, const std::string& displayName, std::function<void()> lost)
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr) return nullptr;
    std::unique_ptr<FrameSurface> surface(new FrameSurface(parent, std::move(lost)));
    // The toolkit's connection made the window: its requests are waited for
    // before the frames' own connection looks for it. The toolkit follows
    // the window's events itself.
    TOpening<TWindowFrames> opening = TWindowFrames::Open(displayName, static_cast<unsigned long>(surface->winId()),
                                                          TFrameTransports::SharedMemoryOnly, TWindowEvents::Ignored,
                                                          FramesInFlight, x11->connection());
    if (!opening.Value) return nullptr;
    surface->frames_ = std::move(opening.Value);
    return surface;
}

bool FrameSurface::Show(const TBitmap& bitmap, int scale)
{
    const TArea enlarged{0, 0, bitmap.Width() * scale, bitmap.Height() * scale};
    if (!frames_->Put(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), {scale, 0, 0}, enlarged)) return false;
    SendHeldSoon();
    if (width() != bitmap.Width() || height() != bitmap.Height()) setGeometry(0, 0, bitmap.Width(), bitmap.Height());
    if (isHidden()) show();
    return true;
}

bool FrameSurface::CopyLast(QImage& image) const
{
    // Image rows of 32-bit pixels have no padding.
    return frames_->CopyLast(reinterpret_cast<TPixel*>(image.bits()));
}

void FrameSurface::paintEvent(QPaintEvent*)
{
    // Not from inside this paint: the parent hides the surface.
    if (!frames_->PutAgain()) QMetaObject::invokeMethod(this, lost_, Qt::QueuedConnection);
    SendHeldSoon();
}

void FrameSurface::SendHeldSoon()
{
    if (frames_->Holding() && !sendHeld_.isActive()) sendHeld_.start();
}
