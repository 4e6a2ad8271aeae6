/*
 * Presents a window's drawn rows to assistive tools as a Qt accessible table, with a notice object
 * beside it. The factory wraps the window in an accessible that owns the table and the notice by
 * registered id, and the table in turn creates cells and headers when asked. Texts and rectangles
 * are read from the window on each call, so only ids are cached. A press is bracketed by a guard
 * object: its start hides the notice, its end sends a model reset, which discards the cached
 * cells, and then shows the notice with the new row count.
 */
#include "uvesk/tableaccessible.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "interest/rowlayout.h"
#include "interest/tabletext.h"
#include "uvesk/uvesk.h"

namespace {

QWindow* WindowOf(const QWidget* widget)
{
    // A QPointer whose window has been destroyed arrives here as null.
    if (!widget)
        return nullptr;
    // A widget without a native window of its own has no handle, so the nearest native ancestor's
    // is used instead.
    if (QWindow* handle = widget->windowHandle())
        return handle;
    const QWidget* native = widget->nativeParentWidget();
    return native ? native->windowHandle() : nullptr;
}

QAccessibleInterface* TableAccessibleFactory(const QString& className, QObject* object)
{
    // The cast below rests on this name check. Null for any other class leaves the object to Qt's
    // other factories and its own defaults.
    if (className == QLatin1String("TfVesk") && object && object->isWidgetType())
        return new TfVeskAccessible(static_cast<TfVesk*>(object));
    return nullptr;
}

TfVeskAccessible* WindowAccessible(TfVesk& window)
{
    // Null when Qt made a different accessible for the window, for instance because the factory
    // was not installed first; callers must check.
    return dynamic_cast<TfVeskAccessible*>(QAccessible::queryAccessibleInterface(&window));
}

} // namespace

// --- the window ---

TfVeskAccessible::TfVeskAccessible(TfVesk* window)
    : QAccessibleWidget(window, QAccessible::Client),
      table_(QAccessible::registerAccessibleInterface(new TTableAccessible(window))),
      notice_(QAccessible::registerAccessibleInterface(new TTableNoticeAccessible(window)))
{
}

// Deleting by id also takes the interface out of Qt's registry. Deleting the table deletes its
// cells and headers with it.
TfVeskAccessible::~TfVeskAccessible()
{
    QAccessible::deleteAccessibleInterface(notice_);
    QAccessible::deleteAccessibleInterface(table_);
}

TTableAccessible* TfVeskAccessible::Table() const
{
    // The constructor registered exactly this type under the id, so a static cast is enough.
    return static_cast<TTableAccessible*>(QAccessible::accessibleInterface(table_));
}

TTableNoticeAccessible* TfVeskAccessible::Notice() const
{
    return static_cast<TTableNoticeAccessible*>(QAccessible::accessibleInterface(notice_));
}

// The qualified call matters: a plain childCount() would reach the override below, which calls
// back here without end.
int TfVeskAccessible::controlCount() const { return QAccessibleWidget::childCount(); }

// Table and notice follow the controls. With 5 controls the table is child 5, the notice child 6,
// and the count is 7. child() and indexOfChild() must keep to the same order.
int TfVeskAccessible::childCount() const { return controlCount() + 2; }

QAccessibleInterface* TfVeskAccessible::child(int index) const
{
    const int controls = controlCount();
    if (index == controls)
        return Table();
    if (index == controls + 1)
        return Notice();
    return QAccessibleWidget::child(index);
}

int TfVeskAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // The base class knows only child widgets, so the two extra children have to be recognised
    // before it is asked.
    if (child == Table())
        return controlCount();
    if (child == Notice())
        return controlCount() + 1;
    return QAccessibleWidget::indexOfChild(child);
}

// --- the table ---

TTableAccessible::TTableAccessible(TfVesk* window) : window_(window) {}

TTableAccessible::~TTableAccessible()
{
    DropCells();
    for (QAccessible::Id id : headers_) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

// Deletes the cell interfaces, so a pointer obtained from cellAt() must not be used after this.
// Headers stay, since the columns do not depend on the rows.
void TTableAccessible::DropCells()
{
    for (QAccessible::Id id : cells_) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
    cells_.clear();
}

bool TTableAccessible::isValid() const { return !window_.isNull(); }

QWindow* TTableAccessible::window() const { return WindowOf(window_); }

QAccessibleInterface* TTableAccessible::parent() const
{
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
}

int TTableAccessible::rowCount() const
{
    return window_ ? static_cast<int>(window_->Rows().size()) : 0;
}

int TTableAccessible::childCount() const { return rowCount() * kColumns; }

QAccessibleInterface* TTableAccessible::child(int index) const
{
    if (index < 0)
        return nullptr;
    // Inverse of indexOfChild(): with four columns, index 9 is row 2, column 1. An index past the
    // last row is turned away by cellAt().
    return cellAt(index / kColumns, index % kColumns);
}

int TTableAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* cell = dynamic_cast<const TTableCellAccessible*>(child);
    // Headers carry row -1 and are not counted as children, so they get -1 here, as do another
    // table's cells and cells whose row no longer exists.
    if (!cell || cell->table() != this || cell->rowIndex() < 0 || !cell->isValid())
        return -1;
    return cell->rowIndex() * kColumns + cell->columnIndex();
}

// Takes screen coordinates, which is what CellRect() returns. The first cell containing the point
// wins; a point between or beyond the cells gives null.
QAccessibleInterface* TTableAccessible::childAt(int x, int y) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (CellRect(row, column).contains(x, y))
                return cellAt(row, column);
        }
    }
    return nullptr;
}

QString TTableAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return QStringLiteral("Tabelle");
    return {};
}

QRect TTableAccessible::rect() const
{
    if (!window_ || !window_->isVisible())
        return {};
    // The part of the window below the controls, where the rows go.
    const vesk::TRowPlacement first = window_->Layout().Place(1);
    // Clamped at 0 because a window smaller than the row origin would otherwise give a negative
    // size: 400 wide with yearX 420 yields 0, not -20.
    const QRect area(first.yearX, first.y, std::max(0, window_->width() - first.yearX),
                     std::max(0, window_->height() - first.y));
    return area.translated(window_->mapToGlobal(QPoint(0, 0)));
}

QAccessible::State TTableAccessible::state() const
{
    QAccessible::State state;
    if (!window_ || !window_->isVisible())
        state.invisible = true;
    return state;
}

void* TTableAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Qt finds the table methods through this cast; without it modelChange() would not be reached
    // either.
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return nullptr;
}

QString TTableAccessible::CellText(int row, int column) const
{
    if (!window_ || row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return {};
    const vesk::TRow& drawn = window_->Rows()[static_cast<std::size_t>(row)];
    // The bar has no text of its own, so its number of marks stands in. The other three columns
    // use the strings formatted with the window's settings.
    if (column == 3)
        return QString::number(drawn.marks);
    const vesk::TRowTexts texts = vesk::RowTexts(drawn, window_->FormatSettings());
    const std::string& text = column == 0 ? texts.year : column == 1 ? texts.interest : texts.capital;
    return QString::fromStdString(text);
}

QRect TTableAccessible::CellRect(int row, int column) const
{
    if (!window_ || row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return {};
    const vesk::TRow& drawn = window_->Rows()[static_cast<std::size_t>(row)];
    const vesk::TExtent cell = window_->Layout().CellExtent(drawn, static_cast<std::size_t>(column));
    return QRect(cell.x, cell.y, cell.width, cell.height).translated(window_->mapToGlobal(QPoint(0, 0)));
}

// Creates a cell on first request and hands out the same one until DropCells(). The table keeps
// ownership through the id.
QAccessibleInterface* TTableAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return nullptr;
    const auto index = static_cast<std::size_t>(row * kColumns + column);
    // Sized for the whole table at once, with 0 marking cells not yet made: for 3 rows of four
    // columns, asking for index 9 grows the vector to 12. The range check above keeps the index
    // below that size.
    if (cells_.size() <= index)
        cells_.resize(static_cast<std::size_t>(rowCount() * kColumns), 0);
    if (!cells_[index]) {
        auto* self = const_cast<TTableAccessible*>(this);
        cells_[index] = QAccessible::registerAccessibleInterface(new TTableCellAccessible(self, row, column));
    }
    return QAccessible::accessibleInterface(cells_[index]);
}

QAccessibleInterface* TTableAccessible::ColumnHeader(int column) const
{
    if (column < 0 || column >= kColumns)
        return nullptr;
    // A reference, so the id assigned below lands in the cache.
    QAccessible::Id& id = headers_[static_cast<std::size_t>(column)];
    if (!id) {
        auto* self = const_cast<TTableAccessible*>(this);
        // Row -1 is what makes the cell a header throughout TTableCellAccessible.
        id = QAccessible::registerAccessibleInterface(new TTableCellAccessible(self, -1, column));
    }
    return QAccessible::accessibleInterface(id);
}

QString TTableAccessible::columnDescription(int column) const
{
    if (column < 0 || column >= kColumns)
        return {};
    const std::string_view name = vesk::kColumnNames[static_cast<std::size_t>(column)];
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The year in column 0 names the row; a row out of range gives an empty string.
QString TTableAccessible::rowDescription(int row) const { return CellText(row, 0); }

// Qt calls this while it handles the model change event sent at the end of a press, so cells of
// the former rows are gone before the notice appears.
void TTableAccessible::modelChange(QAccessibleTableModelChangeEvent*) { DropCells(); }

// --- a cell ---

TTableCellAccessible::TTableCellAccessible(TTableAccessible* table, int row, int column)
    : table_(table), row_(row), column_(column)
{
}

bool TTableCellAccessible::isValid() const
{
    // A cell outlives its row if the table shrinks before the cells are dropped: row 5 is invalid
    // once 3 rows remain. Headers, at -1, pass as long as the window exists.
    return table_->isValid() && row_ < table_->rowCount();
}

QString TTableCellAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return {};
    return row_ < 0 ? table_->columnDescription(column_) : table_->CellText(row_, column_);
}

QRect TTableCellAccessible::rect() const
{
    return row_ < 0 ? QRect() : table_->CellRect(row_, column_);
}

QAccessible::Role TTableCellAccessible::role() const
{
    return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State TTableCellAccessible::state() const
{
    QAccessible::State state = table_->state();
    // Rows below the window's bottom and bars past its right edge are
    // clipped: there, but not on the screen.
    const QRect visible = table_->rect();
    // A hidden window gives an empty table rectangle, so its cells count as offscreen as well as
    // invisible.
    if (row_ < 0 || !visible.intersects(rect()))
        state.offscreen = true;
    return state;
}

void* TTableCellAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

QList<QAccessibleInterface*> TTableCellAccessible::columnHeaderCells() const
{
    if (row_ < 0)
        return {};
    return {table_->ColumnHeader(column_)};
}

// --- the notice ---

TTableNoticeAccessible::TTableNoticeAccessible(TfVesk* window) : window_(window) {}

QWindow* TTableNoticeAccessible::window() const { return WindowOf(window_); }

QAccessibleInterface* TTableNoticeAccessible::parent() const
{
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
}

QString TTableNoticeAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? text_ : QString();
}

QAccessible::State TTableNoticeAccessible::state() const
{
    QAccessible::State state;
    state.invisible = !shown_;
    return state;
}

void TTableNoticeAccessible::Show(const QString& text)
{
    // Text and flag are set before the event goes out, because a listener may query both while
    // handling it. The event is sent even if the notice was already shown.
    text_ = text;
    shown_ = true;
    QAccessibleEvent event(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

void TTableNoticeAccessible::Hide()
{
    // Without this check the first press would report hiding a notice that had not been shown. The
    // text is kept; only the state changes.
    if (!shown_)
        return;
    shown_ = false;
    QAccessibleEvent event(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
}

QString TableNoticeText(std::size_t rows)
{
    // Zero and one need wordings of their own; from 2 on the number is filled into the plural, as
    // in "Die Tabelle zeigt 2 Jahre".
    if (rows == 0)
        return QStringLiteral("Die Tabelle ist leer");
    if (rows == 1)
        return QStringLiteral("Die Tabelle zeigt 1 Jahr");
    return QStringLiteral("Die Tabelle zeigt %1 Jahre").arg(rows);
}

void InstallTableAccessible() { QAccessible::installFactory(TableAccessibleFactory); }

// --- a press ---

TTableAnnouncement::TTableAnnouncement(TfVesk& window) : window_(window)
{
    if (!QAccessible::isActive())
        return;
    if (TfVeskAccessible* accessible = WindowAccessible(window_))
        accessible->Notice()->Hide();
}

TTableAnnouncement::~TTableAnnouncement()
{
    // Asked anew rather than remembered from the constructor, so a screen reader that starts
    // during the press still gets the announcement.
    if (!QAccessible::isActive())
        return;
    TfVeskAccessible* accessible = WindowAccessible(window_);
    if (!accessible)
        return;
    // The reset comes before the notice, so a reader that reacts to the notice by walking the
    // table gets fresh cells. The window is held by reference and must outlive this object, since
    // its rows are counted here.
    QAccessibleTableModelChangeEvent changed(accessible->Table(),
                                             QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&changed);
    accessible->Notice()->Show(TableNoticeText(window_.Rows().size()));
}
