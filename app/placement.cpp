#include "app/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Moves the frame inside its screen's available area where it does not fit.
void FitFrame(QWidget* window)
{
    QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    // At a fractional scale the frame's logical size is rounded and may fall
    // short of the device pixels by one: count one more.
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        frame.adjust(0, 0, 1, 1);
    const QPoint inside = FramePositionInside(frame, screen->availableGeometry());
    if (inside != frame.topLeft())
        window->move(inside);
}

// Waits for the window manager's frame: the first time the frame reaches
// beyond the client area, the frame is fitted once more, and the watch ends.
// Until then Qt knows no frame on X11 (the frame geometry is the client
// area's), so the first fit leaves the frame out. On which Qt and how that
// was seen: doc/design.md, "Qt's faults".
class TFrameWatch : public QObject {
public:
    explicit TFrameWatch(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                   event->type() == QEvent::Show)) {
            if (window_->isVisible() && window_->frameGeometry() != window_->geometry()) {
                FitFrame(window_);
                deleteLater();
                window_->removeEventFilter(this);
            }
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

QPoint FramePositionInside(const QRect& frame, const QRect& area)
{
    int x = frame.x();
    int y = frame.y();
    if (frame.right() > area.right())
        x -= frame.right() - area.right();
    if (frame.bottom() > area.bottom())
        y -= frame.bottom() - area.bottom();
    return QPoint(std::max(x, area.left()), std::max(y, area.top()));
}

void KeepFrameOnScreen(QWidget* window)
{
    FitFrame(window);
    window->installEventFilter(new TFrameWatch(window));
}
