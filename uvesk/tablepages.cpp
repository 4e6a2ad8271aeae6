#include "uvesk/tablepages.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <iterator>
#include <utility>

namespace {

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), std::ssize(text));
}

constexpr double kBodyPoints = 10;
constexpr double kHeadingPoints = 14;
// The smallest body size tried for a table that does not fit.
constexpr double kSmallestBodyPoints = 4;

} // namespace

TTablePages LayOutTablePages(const QPagedPaintDevice& device, const vesk::TTableSheet& sheet)
{
    QFont body(QApplication::font().family());
    QFont heading = body;
    heading.setBold(true);

    vesk::TPagedTable table;
    for (double points = kBodyPoints;; points *= 0.9) {
        body.setPointSizeF(points);
        heading.setPointSizeF(points * kHeadingPoints / kBodyPoints);
        const QFontMetricsF bodyMetrics(body, &device);
        const QFontMetricsF headingMetrics(heading, &device);
        vesk::TPageMetrics metrics;
        metrics.width = device.width();
        metrics.height = device.height();
        metrics.headingLineHeight = headingMetrics.height();
        metrics.bodyLineHeight = bodyMetrics.height();
        metrics.measure = [&](vesk::TPageFont font, std::string_view text) {
            const QFontMetricsF& m = font == vesk::TPageFont::Heading ? headingMetrics : bodyMetrics;
            return m.horizontalAdvance(FromUtf8(text));
        };
        table = vesk::LayOutPages(sheet, metrics);
        if (table.fits || points * 0.9 < kSmallestBodyPoints)
            break;
    }
    return TTablePages{std::move(table), heading, body};
}

bool PaintTablePages(QPagedPaintDevice& device, const vesk::TTableSheet& sheet)
{
    const TTablePages pages = LayOutTablePages(device, sheet);
    const QFont& heading = pages.heading;
    const QFont& body = pages.body;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QFontMetricsF bodyMetrics(body, &device);
    const QFontMetricsF headingMetrics(heading, &device);
    for (auto page = pages.table.pages.begin(); page != pages.table.pages.end(); ++page) {
        if (page != pages.table.pages.begin() && !device.newPage())
            return false;
        painter.setPen(Qt::black);
        for (const vesk::TPageText& text : page->texts) {
            const bool isHeading = text.font == vesk::TPageFont::Heading;
            painter.setFont(isHeading ? heading : body);
            const double ascent = (isHeading ? headingMetrics : bodyMetrics).ascent();
            painter.drawText(QPointF(text.x, text.y + ascent), FromUtf8(text.text));
        }
        for (const vesk::TPageBox& box : page->boxes)
            painter.fillRect(QRectF(box.x, box.y, box.width, box.height), Qt::black);
    }
    return painter.end();
}
