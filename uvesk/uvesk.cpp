/*
 * Computes the interest table on a button press, keeps its rows and paints them on the window. A
 * press clears the old table, then the calculation hands over one row at a time; each is stored
 * with its texts already made and measured, fitted into the shared column layout, and its area
 * marked for painting. Painting happens later and works only from that stored state, so a repaint
 * calculates nothing anew. The row list and the list of prepared texts run in parallel by index
 * and must be filled and cleared together. Copying, printing and saving as PDF use the stored rows
 * too, not the window's picture.
 */
#include "uvesk/uvesk.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

#include "app/application.h"
#include "app/contrast.h"
#include "app/formloader.h"
#include "errors/exceptions.h"
#include "interest/tabletext.h"
#include "uvesk/tablepages.h"

TfVesk* fVesk = nullptr;

const QString TfVesk::LayoutResource = QStringLiteral(":/TFVESK.ui");

namespace {

const QString kClassName = QStringLiteral("TfVesk");

// Searches only the direct children of the form, by object name and class together, so a control
// of the right name but another class counts as missing. It throws instead of returning null, so
// BindControls can use each result unchecked.
template <class Control>
Control* RequireControl(QWidget* form, const char* name)
{
    auto* control = form->findChild<Control*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!control) {
        throw vesk::EResNotFound(std::string("Control ") + name + " not found in form resource " +
                                 kClassName.toStdString() + ".");
    }
    return control;
}

} // namespace

TfVesk::TfVesk(const vesk::TFormatSettings& settings, const vesk::TPaperSize& paper, QWidget* parent)
    : TfVesk(settings, paper, LayoutResource, parent)
{
}

TfVesk::TfVesk(const vesk::TFormatSettings& settings, const vesk::TPaperSize& paper,
               const QString& layoutResource, QWidget* parent)
    : QWidget(parent), settings_(settings), paper_(paper)
{
    printAction_ = new QAction(QStringLiteral("Tabelle drucken…"), this);
    printAction_->setShortcut(QKeySequence::Print);
    printAction_->setShortcutContext(Qt::WindowShortcut);
    connect(printAction_, &QAction::triggered, this, [this] { PrintTable(this, Sheet()); });
    // A shortcut works only while its action belongs to a widget. The menus that also show this
    // action exist only while in use, so the window itself must hold it for Ctrl+P.
    addAction(printAction_);
    // Dereferences printAction_, so it has to come after the action is created. With no rows yet,
    // it starts printing off as disabled.
    EnableTableActions();
    UseTextFont(QApplication::font());
    // If the layout is not loaded, the control pointers stay null and no click is connected.
    if (LoadStoredLayout(this, layoutResource, kClassName))
        BindControls();
}

void TfVesk::BindControls()
{
    lthema = RequireControl<QLabel>(this, "lthema");
    Label2 = RequireControl<QLabel>(this, "Label2");
    Label3 = RequireControl<QLabel>(this, "Label3");
    Label4 = RequireControl<QLabel>(this, "Label4");
    e_gk = RequireControl<QLineEdit>(this, "e_gk");
    e_zs = RequireControl<QLineEdit>(this, "e_zs");
    e_lz = RequireControl<QLineEdit>(this, "e_lz");
    b_berechnen = RequireControl<QPushButton>(this, "b_berechnen");
    BitBtn1 = RequireControl<QPushButton>(this, "BitBtn1");

    connect(b_berechnen, &QAbstractButton::clicked, this, [this] {
        // The click is delivered as the platform delivers events: an error
        // that escapes the handler goes to the application-wide handler.
        if (Application)
            Application->Dispatch([this] { b_berechnenClick(b_berechnen); });
        else
            qWarning("TfVesk: no application object to deliver the click to");
    });
}

void TfVesk::b_berechnenClick(QObject*)
{
    // Whoever shows the table learns of the press at its start and at its
    // end, however it ends.
    emit TableAboutToChange();
    const auto changedAtEnd = qScopeGuard([this] { emit TableChanged(); });
    Refresh();
    // Kept apart from the fields, so that Sheet() gives the inputs the rows came from even after
    // the user has typed something else. They are stored before the calculation, so they are also
    // right for a table cut short by an error.
    pressTexts_ = {e_gk->text(), e_zs->text(), e_lz->text()};
    const std::string principalText = pressTexts_[0].toStdString();
    const std::string rateText = pressTexts_[1].toStdString();
    const std::string termText = pressTexts_[2].toStdString();

    vesk::ComputeTable(principalText, rateText, termText, settings_,
                       [this](const vesk::TRow& row) { DrawRow(row); });
}

// Laying out with no rows gives an empty layout, so column widths of the previous table do not
// carry over into the next one.
void TfVesk::Refresh()
{
    rows_.clear();
    rowPaint_.clear();
    EnableTableActions();
    LayOut();
    // paintEvent clears this too, but repaint() does not reach it while the window is hidden, and
    // a leftover area would hold back later requests.
    pendingArea_ = QRect();
    repaint();
}

void TfVesk::AskToPaint(const QRect& area)
{
    // Most of a new drawing usually lies in the area asked for already: a
    // row reaches from its left edge to the right edge of the window. What
    // lies outside the window needs no paint.
    const QRect visible = area & rect();
    if (!visible.isEmpty() && !pendingArea_.contains(visible)) {
        // The new area replaces the old one instead of being united with it. Nothing is lost,
        // since Qt itself collects the areas of all update() calls until the next paint.
        pendingArea_ = visible;
        update(visible);
    }
}

// The texts stay valid for as long as the row is kept, because settings_ is const. The widths
// depend on the font, and LayOut measures them again when it changes.
TfVesk::TRowPaint TfVesk::MakeRowPaint(const vesk::TRow& row) const
{
    const vesk::TRowTexts texts = vesk::RowTexts(row, settings_);
    TRowPaint paint;
    for (std::size_t c = 0; c < texts.size(); ++c)
        paint.texts[c] = QString::fromUtf8(texts[c]);
    paint.widths = MeasureRow(paint);
    return paint;
}

vesk::TRowWidths TfVesk::MeasureRow(const TRowPaint& paint) const
{
    vesk::TRowWidths widths{};
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = textWidths_.Width(paint.texts[c]);
    return widths;
}

// Fit's answer, whether the columns moved, is not needed here: the callers that have a visible
// table repaint the whole window afterwards.
void TfVesk::LayOut()
{
    layout_ = vesk::TRowLayout(lineHeight_, markWidth_, spaceWidth_);
    for (TRowPaint& paint : rowPaint_) {
        paint.widths = MeasureRow(paint);
        layout_.Fit(paint.widths);
    }
}

QRect TfVesk::TableArea() const
{
    if (rows_.empty())
        return {};
    const vesk::TRowPlacement first = layout_.Place(rows_.front().year);
    const vesk::TRowPlacement last = layout_.Place(rows_.back().year);
    return QRect(QPoint(first.x.front(), first.y), QPoint(width() - 1, last.y + lineHeight_ - 1));
}

void TfVesk::DrawRow(const vesk::TRow& row)
{
    rows_.push_back(row);
    if (rows_.size() == 1)
        EnableTableActions();
    const TRowPaint& paint = rowPaint_.emplace_back(MakeRowPaint(row));
    // Fit has to run before Place, so that the row's position already allows for its own texts.
    if (layout_.Fit(paint.widths)) {
        // The columns moved: every row drawn so far moves with them.
        AskToPaint(TableArea());
        return;
    }
    const vesk::TRowPlacement place = layout_.Place(row.year);
    const std::int32_t left = place.x.front();
    // A table starting beyond the right edge gets width 0, not a negative one: at left 520 in a
    // window 500 wide, the area is empty and no paint is asked for.
    AskToPaint(QRect(left, place.y, std::max(0, width() - left), lineHeight_));
}

// Places are worked out from the current layout on each call, so rows drawn early appear where
// later, wider rows have moved them.
std::vector<TDrawing> TfVesk::Drawings() const
{
    std::vector<TDrawing> drawings;
    const auto keep = [&drawings](std::int32_t x, std::int32_t y, std::string_view text) {
        drawings.push_back(TDrawing{x, y, std::string(text)});
    };
    for (const vesk::TRow& row : rows_)
        layout_.DrawRow(row, settings_, keep);
    return drawings;
}

// The font, the text widths and the three measures must be set before LayOut, which reads them
// all. Dropping the mark tile makes the next paint draw it in the new font. No repaint is
// requested here; that is left to the caller.
void TfVesk::UseTextFont(const QFont& font)
{
    textFont_ = font;
    textWidths_ = TTextWidths(textFont_, settings_);
    const QFontMetrics metrics(textFont_);
    lineHeight_ = metrics.height();
    markWidth_ = metrics.horizontalAdvance(QString::fromUtf8(vesk::kMark));
    spaceWidth_ = metrics.horizontalAdvance(QLatin1Char(' '));
    markTile_ = QPixmap();
    LayOut();
}

bool TfVesk::event(QEvent* event)
{
    // The desktop's font changed while the program runs: the table follows.
    if (event->type() == QEvent::ApplicationFontChange) {
        UseTextFont(QApplication::font());
        update();
    }
    return QWidget::event(event);
}

void TfVesk::PaintText(QPainter& painter, std::int32_t x, std::int32_t y, const QString& text,
                       std::int32_t width, const QFontMetrics& metrics, const QRect& exposed)
{
    const QRect box(x, y, width, lineHeight_);
    if (!box.intersects(exposed))
        return;
    painter.fillRect(box, Qt::white);
    // y is the top of the box, but drawText expects the baseline: with y 100 and an ascent of 15
    // the text is drawn at 115.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

void TfVesk::paintEvent(QPaintEvent* event)
{
    // Cleared even when there is nothing to paint, so that the next drawn row asks for its area
    // again.
    pendingArea_ = QRect();
    if (rows_.empty())
        return;
    const QRect exposed = event->rect();
    // The desktop's button-text colour, unless it is too pale for the white
    // boxes, as on a dark or high-contrast colour scheme.
    const QColor ink = ReadableInkOnWhite(palette().color(QPalette::ButtonText));
    const QFontMetrics metrics(textFont_);
    const qreal ratio = devicePixelRatioF();
    // Besides a new font, a changed ink colour or a move to a screen with another scale makes the
    // tile stale.
    if (markTile_.isNull() || markTileColour_ != ink || markTile_.devicePixelRatio() != ratio) {
        // The pixmap is sized in device pixels and then told its ratio: a mark of 8 by 20 at ratio
        // 1.5 takes 12 by 30 pixels, yet is still drawn on and placed as 8 by 20.
        markTile_ = QPixmap(QSize(markWidth_, lineHeight_) * ratio);
        markTile_.setDevicePixelRatio(ratio);
        markTile_.fill(Qt::white);
        QPainter tile(&markTile_);
        tile.setFont(textFont_);
        tile.setPen(ink);
        tile.drawText(QPoint(0, metrics.ascent()), QString::fromUtf8(vesk::kMark));
        markTileColour_ = ink;
    }

    QPainter painter(this);
    painter.setFont(textFont_);
    painter.setPen(ink);

    // Only the rows that reach into the exposed area; the rows lie from top
    // to bottom in the order of their years.
    const auto rowY = [this](const vesk::TRow& row) { return layout_.Place(row.year).y; };
    const auto first = std::partition_point(rows_.begin(), rows_.end(), [&](const vesk::TRow& row) {
        return rowY(row) + lineHeight_ <= exposed.top();
    });
    const auto last = std::partition_point(first, rows_.end(), [&](const vesk::TRow& row) {
        return rowY(row) <= exposed.bottom();
    });
    for (auto row = first; row != last; ++row) {
        const vesk::TRowPlacement place = layout_.Place(row->year);
        const TRowPaint& paint = rowPaint_[static_cast<std::size_t>(row - rows_.begin())];
        for (std::size_t c = 0; c < paint.texts.size(); ++c)
            PaintText(painter, place.x[c], place.y, paint.texts[c], paint.widths[c], metrics, exposed);
        // Marks run from left to right, so the first one past the right edge ends the loop. With
        // 50 to 99 exposed and marks 8 wide, one at x 42 is skipped, one at 43 is painted and one
        // at 100 stops the row.
        for (std::int32_t J = 1; J <= row->marks; ++J) {
            const std::int32_t x = place.MarkX(J);
            if (x > exposed.right())
                break;
            if (x + markWidth_ > exposed.left())
                painter.drawPixmap(x, place.y, markTile_);
        }
    }
}

void TfVesk::CopyTable() const
{
    if (rows_.empty())
        return;
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(vesk::TableAsTabSeparated(rows_, settings_)));
    data->setHtml(QString::fromStdString(vesk::TableAsHtml(rows_, settings_)));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// The menu deletes itself when closed, so the caller should show it once and not keep the pointer.
// Copy must stay the first entry, because contextMenuEvent picks it by position.
QMenu* TfVesk::MakeTableMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(QStringLiteral("Tabelle kopieren"), this, &TfVesk::CopyTable);
    copy->setEnabled(!rows_.empty());
    // This action belongs to the window and outlives the menu; its enabled state is kept by
    // EnableTableActions, while the other two entries are set once for this menu.
    menu->addAction(printAction_);
    QAction* pdf = menu->addAction(QStringLiteral("Tabelle als PDF speichern…"), this,
                                   [this] { SaveTableAsPdf(this, Sheet(), paper_); });
    pdf->setEnabled(!rows_.empty());
    return menu;
}

// Must be called whenever rows_ goes from empty to filled or back, as DrawRow and Refresh do.
void TfVesk::EnableTableActions()
{
    printAction_->setEnabled(!rows_.empty());
}

vesk::TTableSheet TfVesk::Sheet() const
{
    // A label that was never bound gives an empty text.
    const auto text = [](const QLabel* label) { return label ? label->text().toStdString() : std::string(); };
    vesk::TTableSheet sheet;
    sheet.heading = text(lthema);
    sheet.labels = {text(Label2), text(Label3), text(Label4)};
    for (std::size_t i = 0; i < pressTexts_.size(); ++i)
        sheet.fields[i] = pressTexts_[i].toStdString();
    sheet.rows = rows_;
    sheet.settings = settings_;
    return sheet;
}

void TfVesk::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = MakeTableMenu();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // popup() returns at once while the menu stays open, which is why the menu lives on the
        // heap.
        menu->popup(event->globalPos());
    } else {
        // From the keyboard the menu opens at the table's first row with its
        // item chosen, so that Enter copies at once.
        const vesk::TRowPlacement first = layout_.Place(1);
        if (QAction* copy = menu->actions().value(0); copy && copy->isEnabled())
            menu->setActiveAction(copy);
        menu->popup(mapToGlobal(QPoint(first.x.front(), first.y)));
    }
    event->accept();
}

void TfVesk::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 opens the context menu of the control with the focus, as the
    // Menu key does; a control without a menu of its own hands it on to the
    // window's table menu.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // Without a focused control the window gets the event itself.
        QWidget* target = focusWidget() ? focusWidget() : this;
        const QPoint local = target->rect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, local, target->mapToGlobal(local));
        // sendEvent delivers before it returns, so the event can live on the stack. Its Keyboard
        // reason makes contextMenuEvent open the menu at the table instead of at the given point.
        QCoreApplication::sendEvent(target, &menuEvent);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
