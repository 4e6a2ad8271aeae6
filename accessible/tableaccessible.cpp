/*
 * Presents the rows the window draws to a screen reader as a table of cells. Texts, places and the
 * row count are read from the window at each call; what is kept here is the accessible objects, as
 * ids registered with Qt. cellAt() makes a cell when it is first asked for, and modelChange() has
 * DropCells() delete them when the table changes, while the headers last as long as the table. A
 * cell holds just its row and column and asks the table for its text and place, so HasCell() is
 * the bounds check behind both.
 */
#include "accessible/tableaccessible.h"

#include <QWidget>

#include <algorithm>
#include <cstdint>

#include "accessible/windowof.h"
#include "interest/rowlayout.h"
#include "interest/tabletext.h"
#include "uvesk/uvesk.h"

// --- the table ---

TTableAccessible::TTableAccessible(TfVesk* window)
    : window_(window), noCell_(QAccessible::registerAccessibleInterface(new TTableNoCellAccessible(this)))
{
}

TTableAccessible::~TTableAccessible()
{
    // Cells, headers and the no-cell each hold a bare pointer to this table, so none of them may
    // outlive it.
    DropCells();
    for (QAccessible::Id id : headers_) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
    QAccessible::deleteAccessibleInterface(noCell_);
}

// Deletes the objects as well as the ids: a cell pointer got from cellAt() before this call
// dangles after it.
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

// No rows once the window is gone: HasCell() then refuses every cell, which keeps CellText() and
// CellRect() from dereferencing a null window_.
int TTableAccessible::rowCount() const
{
    return window_ ? static_cast<int>(window_->Rows().size()) : 0;
}

bool TTableAccessible::HasCell(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < kColumns;
}

int TTableAccessible::childCount() const { return rowCount() * kColumns; }

QAccessibleInterface* TTableAccessible::child(int index) const
{
    // A negative index would give a cell of row 0 by truncating division.
    if (index < 0)
        return cellAt(-1, -1);
    // Children count row by row: with 4 columns, child 9 would be row 2, column 1. An index past
    // the end gives a row that is too large, and so the no-cell.
    return cellAt(index / kColumns, index % kColumns);
}

int TTableAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The cast turns away headers and the no-cell, which are no children of the table; a cell
    // whose row has gone has no index either.
    const auto* cell = dynamic_cast<const TTableCellAccessible*>(child);
    if (!cell || cell->table() != this || !cell->isValid())
        return -1;
    return cell->rowIndex() * kColumns + cell->columnIndex();
}

QAccessibleInterface* TTableAccessible::childAt(int x, int y) const
{
    // A point that hits no cell gives null here, not the no-cell.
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
    // Clamped at 0 for a window smaller than the place of the first row: at a height of 100 with
    // the row at y 120, the height is 0, not -20.
    const QRect area(first.x.front(), first.y, std::max(0, window_->width() - first.x.front()),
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
    // The caller casts the void pointer straight back to the interface asked for. The interface is
    // a second base at an address of its own, so the cast to it must come before the type is lost.
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return nullptr;
}

QString TTableAccessible::CellText(int row, int column) const
{
    if (!HasCell(row, column))
        return {};
    const vesk::TRow& drawn = window_->Rows()[static_cast<std::size_t>(row)];
    const vesk::TRowCells cells = vesk::RowCells(drawn, window_->FormatSettings(), vesk::TBarCell::Count);
    return QString::fromStdString(cells[static_cast<std::size_t>(column)]);
}

QRect TTableAccessible::CellRect(int row, int column) const
{
    if (!HasCell(row, column))
        return {};
    const vesk::TRow& drawn = window_->Rows()[static_cast<std::size_t>(row)];
    const vesk::TExtent cell = window_->Layout().CellExtent(drawn, static_cast<std::size_t>(column));
    return QRect(cell.x, cell.y, cell.width, cell.height).translated(window_->mapToGlobal(QPoint(0, 0)));
}

QAccessibleInterface* TTableAccessible::cellAt(int row, int column) const
{
    if (!HasCell(row, column))
        return QAccessible::accessibleInterface(noCell_);
    // Cell (2, 1) of a table of 3 rows and 4 columns has index 9; the list then grows to all 12
    // places at once, new ones being 0 and ids already there staying.
    const auto index = static_cast<std::size_t>(row * kColumns + column);
    if (cells_.size() <= index)
        cells_.resize(static_cast<std::size_t>(rowCount() * kColumns), 0);
    // Made once and kept, so that asking again for the same cell gives the same object until
    // DropCells().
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
    // A header depends on its column alone, so DropCells() leaves it and its id stays good when
    // the rows change.
    QAccessible::Id& id = headers_[static_cast<std::size_t>(column)];
    if (!id) {
        auto* self = const_cast<TTableAccessible*>(this);
        id = QAccessible::registerAccessibleInterface(new TTableHeaderAccessible(self, column));
    }
    return QAccessible::accessibleInterface(id);
}

QString TTableAccessible::columnDescription(int column) const
{
    if (column < 0 || column >= kColumns)
        return {};
    const std::string_view name = vesk::kColumns[static_cast<std::size_t>(column)].name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// A row goes by the text of its first column; outside the table that is empty.
QString TTableAccessible::rowDescription(int row) const { return CellText(row, 0); }

// Drops every cell whatever the kind of change, since the event's details are not looked at.
void TTableAccessible::modelChange(QAccessibleTableModelChangeEvent*) { DropCells(); }

// --- a cell ---

TTableCellAccessible::TTableCellAccessible(TTableAccessible* table, int row, int column)
    : table_(table), row_(row), column_(column)
{
}

// A shorter table makes a cell invalid even before it is deleted: row 5 is no longer valid once 3
// rows are left.
bool TTableCellAccessible::isValid() const { return table_->isValid() && row_ < table_->rowCount(); }

QString TTableCellAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? table_->CellText(row_, column_) : QString();
}

QRect TTableCellAccessible::rect() const { return table_->CellRect(row_, column_); }

QAccessible::State TTableCellAccessible::state() const
{
    // Starts from the table's state, so a cell of a hidden window is invisible; the table's rect
    // is then empty and meets nothing, which makes the cell offscreen too.
    QAccessible::State state = table_->state();
    // Rows below the window's bottom and bars past its right edge are
    // clipped: there, but not on the screen.
    if (!table_->rect().intersects(rect()))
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
    return {table_->ColumnHeader(column_)};
}

// --- a column header ---

TTableHeaderAccessible::TTableHeaderAccessible(TTableAccessible* table, int column)
    : table_(table), column_(column)
{
}

QString TTableHeaderAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? table_->columnDescription(column_) : QString();
}

QAccessible::State TTableHeaderAccessible::state() const
{
    QAccessible::State state = table_->state();
    state.offscreen = true;
    return state;
}

void* TTableHeaderAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

// --- no cell ---

QAccessible::State TTableNoCellAccessible::state() const
{
    // Does not start from the table's state as a cell's does: both flags hold even while the
    // window is shown.
    QAccessible::State state;
    state.invisible = true;
    state.offscreen = true;
    return state;
}

void* TTableNoCellAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The bridge reads the extents and the selection of whatever cellAt()
    // gives through this interface.
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}
