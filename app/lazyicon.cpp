/*
 * Gives a QIcon an engine that holds just a list of sizes and file names and decodes a file when a
 * pixmap is requested. A request picks a list entry by area, reads its file or takes it from the
 * shared recent images, scales it down to fit, and lets the application's style alter it for modes
 * other than normal. Size queries are answered from the list without touching a file. Clones share
 * the recent images, which a zero-delay timer empties once the event loop runs.
 */
#include "app/lazyicon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

int Area(const QSize& size) { return size.width() * size.height(); }

// The images read since the event loop last ran. Qt asks for every size of
// a window's icon twice as the window is made (X11: once for the native
// window, once for the widget); the second time finds them here. They go as
// soon as the event loop runs again.
struct TRecentImages {
    QHash<QString, QPixmap> pixmaps;
    bool dropScheduled = false;
};

class TLazyImageIconEngine : public QIconEngine {
public:
    explicit TLazyImageIconEngine(QList<std::pair<QSize, QString>> images,
                                  std::shared_ptr<TRecentImages> recent = std::make_shared<TRecentImages>())
        : images_(std::move(images)), recent_(std::move(recent))
    {
        // BestMatch takes the first entry that is large enough, so the list must stay in ascending
        // order of area.
        std::sort(images_.begin(), images_.end(),
                  [](const auto& a, const auto& b) { return Area(a.first) < Area(b.first); });
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const auto* image = BestMatch(size);
        if (!image)
            return {};
        QPixmap pixmap = Read(image->second);
        if (pixmap.isNull())
            return pixmap;
        const QSize fitted = Fitted(pixmap.size(), size);
        if (pixmap.size() != fitted)
            pixmap = pixmap.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal) {
            // The style belongs to QApplication; under a plain QGuiApplication or QCoreApplication
            // the unaltered image is returned.
            if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QApplication::palette();
                const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
                if (!generated.isNull())
                    pixmap = generated;
            }
        }
        Q_UNUSED(state);
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice* device = painter->device();
        // The rectangle is in logical units: 16x16 at a ratio of 2 requests 32x32 pixels, which
        // are drawn back into the 16x16 rectangle.
        const qreal ratio = device ? device->devicePixelRatioF() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Works from the listed size, whereas pixmap() fits the decoded one, so the two agree only
        // if the list states each file's real size.
        const auto* image = BestMatch(size);
        return image ? Fitted(image->first, size) : QSize();
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto& image : images_)
            sizes << image.first;
        return sizes;
    }

    QIconEngine* clone() const override { return new TLazyImageIconEngine(images_, recent_); }
    QString key() const override { return QStringLiteral("TLazyImageIconEngine"); }
    bool isNull() override { return images_.isEmpty(); }

private:
    QPixmap Read(const QString& file)
    {
        if (const auto found = recent_->pixmaps.constFind(file); found != recent_->pixmaps.constEnd())
            return *found;
        QImageReader reader(file);
        const QPixmap pixmap = QPixmap::fromImage(reader.read());
        // A failed read is not kept, so the next request tries the file again. Without an
        // application object no timer could empty the store, so nothing is stored.
        if (!pixmap.isNull() && QCoreApplication::instance()) {
            // Stored as decoded, before scaling and styling, so one entry serves every size and
            // mode.
            recent_->pixmaps.insert(file, pixmap);
            if (!recent_->dropScheduled) {
                recent_->dropScheduled = true;
                // The weak pointer lets the images go with their last engine, even if the timer is
                // still pending.
                QTimer::singleShot(0, QCoreApplication::instance(), [recent = std::weak_ptr(recent_)] {
                    if (const auto images = recent.lock()) {
                        images->pixmaps.clear();
                        images->dropScheduled = false;
                    }
                });
            }
        }
        return pixmap;
    }

    // The smallest image at least as large as `size`, or else the largest.
    const std::pair<QSize, QString>* BestMatch(const QSize& size) const
    {
        if (images_.isEmpty())
            return nullptr;
        // With 16, 32 and 48 pixel squares, a request for 20x20 (area 400) passes over 256 and
        // takes 1024, the 32 pixel image; 64x64 falls through to the 48.
        for (const auto& image : images_)
            if (Area(image.first) >= Area(size))
                return &image;
        return &images_.back();
    }

    // `image` scaled down to fit into `size`, its aspect kept; never up.
    static QSize Fitted(QSize image, const QSize& size)
    {
        // A 48x48 image requested at 32x20 becomes 20x20.
        if (!image.isNull() && (image.width() > size.width() || image.height() > size.height()))
            image.scale(size, Qt::KeepAspectRatio);
        return image;
    }

    QList<std::pair<QSize, QString>> images_;
    std::shared_ptr<TRecentImages> recent_;
};

} // namespace

QIcon LazyImageIcon(QList<std::pair<QSize, QString>> images)
{
    if (images.isEmpty())
        return {};
    // The QIcon takes ownership of the engine.
    return QIcon(new TLazyImageIconEngine(std::move(images)));
}
