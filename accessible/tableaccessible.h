#pragma once

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <array>
#include <vector>

#include "accessible/leafaccessible.h"
#include "interest/tabletext.h"

class TfVesk;

// The table of the last press: one row per row drawn since the last Refresh,
// read from the window whenever asked, and the columns of vesk::kColumns. Its
// children are the cells, row by row.
//
// Asked for a cell that is not there (a row or column outside the table), it
// hands back the table's "no cell" (TTableNoCellAccessible), never null.
// Qt's AT-SPI bridge (src/gui/accessible/linux/atspiadaptor.cpp,
// AtSpiAdaptor::tableInterface: GetRowExtentAt, GetColumnExtentAt,
// IsSelected, GetRowColumnExtentsAtIndex) may use the cell it asks for
// without looking at it, so a null cell for row 99 would end the program.
// On which Qt that was seen, and when the no-cell can go: doc/design.md,
// "Qt's faults".
class TTableAccessible : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    static constexpr int kColumns = static_cast<int>(vesk::kColumns.size());

    explicit TTableAccessible(TfVesk* window);
    ~TTableAccessible() override;
    TTableAccessible(const TTableAccessible&) = delete;
    TTableAccessible& operator=(const TTableAccessible&) = delete;

    // The text a cell shows: the year, interest and capital as the window
    // draws them, and the bar's number of marks. Empty outside the table.
    QString CellText(int row, int column) const;
    // Where a cell lies on the screen: from its column's left edge to the
    // next column's (the bar as far as its marks reach), one row pitch high.
    // Empty outside the table.
    QRect CellRect(int row, int column) const;
    // Whether (row, column) is a cell of the table.
    bool HasCell(int row, int column) const;
    // The header of a column: its name. Null outside the table.
    QAccessibleInterface* ColumnHeader(int column) const;
    // Forgets the cells handed out; the rows are about to change.
    void DropCells();

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // The cell at (row, column), or the no-cell where there is none.
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return kColumns; }
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    QPointer<TfVesk> window_;
    // The cells handed out, by row * kColumns + column; 0 where none is.
    mutable std::vector<QAccessible::Id> cells_;
    mutable std::array<QAccessible::Id, kColumns> headers_{};
    QAccessible::Id noCell_ = 0;
};

// A cell of the table. It stays valid while its row is in the table.
class TTableCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TTableCellAccessible(TTableAccessible* table, int row, int column);

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override { return table_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return table_; }

private:
    TTableAccessible* table_;
    int row_;
    int column_;
};

// The header of a column: the column's name, which a screen reader tells
// with a cell. Headers are drawn nowhere, so they lie off the screen; they
// belong to no row.
class TTableHeaderAccessible : public TLeafAccessible, public QAccessibleTableCellInterface {
public:
    TTableHeaderAccessible(TTableAccessible* table, int column);

    // QAccessibleInterface
    bool isValid() const override { return table_->isValid(); }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override { return table_; }
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return table_; }

private:
    TTableAccessible* table_;
    int column_;
};

// What the table hands back for a cell that is not there: never valid (so it
// never appears on the bus), with no text, no place, no headers, in no row
// or column (-1) and spanning nothing (0). It stands against the bridge's
// unchecked use of cellAt() described at TTableAccessible.
class TTableNoCellAccessible : public TLeafAccessible, public QAccessibleTableCellInterface {
public:
    explicit TTableNoCellAccessible(TTableAccessible* table) : table_(table) {}

    // QAccessibleInterface
    bool isValid() const override { return false; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override { return table_; }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return -1; }
    int rowIndex() const override { return -1; }
    int columnExtent() const override { return 0; }
    int rowExtent() const override { return 0; }
    QAccessibleInterface* table() const override { return table_; }

private:
    TTableAccessible* table_;
};
