#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QString>

#include <array>
#include <cstddef>
#include <vector>

#include "interest/tabletext.h"

class TfVesk;
class TTableAccessible;
class TTableNoticeAccessible;

// What a screen reader finds in the main window: its controls as Qt tells
// them, then the table of the last press (a table with one row per drawn
// year and the columns Jahr, Zinsen, Kapital, Balken), then the notice that
// tells what a press left in the table.
class TfVeskAccessible : public QAccessibleWidget {
public:
    explicit TfVeskAccessible(TfVesk* window);
    ~TfVeskAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    TTableAccessible* Table() const;
    TTableNoticeAccessible* Notice() const;

private:
    int controlCount() const;

    QAccessible::Id table_ = 0;
    QAccessible::Id notice_ = 0;
};

// The rows drawn since the last Refresh, read from the window whenever asked.
class TTableAccessible : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    static constexpr int kColumns = static_cast<int>(vesk::kColumnNames.size());

    explicit TTableAccessible(TfVesk* window);
    ~TTableAccessible() override;

    // The text a cell shows: the year, interest and capital as the window
    // draws them, and the bar's number of marks.
    QString CellText(int row, int column) const;
    // Where a cell lies on the screen: from its column's left edge to the
    // next column's (the bar as far as its marks reach), one row pitch high.
    QRect CellRect(int row, int column) const;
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

    QAccessibleInterface* ColumnHeader(int column) const;

private:
    friend class TfVeskAccessible;
    QPointer<TfVesk> window_;
    // The cells handed out, by row * kColumns + column; 0 where none is.
    mutable std::vector<QAccessible::Id> cells_;
    mutable std::array<QAccessible::Id, kColumns> headers_{};
};

// A cell of the table, or (row -1) the header of a column. Headers are drawn
// nowhere: they are the column names a screen reader tells with a cell.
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
    QAccessible::Role role() const override;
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

// Tells a screen reader, without moving the focus, what a press left in the
// table: an object of the notification role that is shown after each press
// with a text such as "Die Tabelle zeigt 3 Jahre". It has no place on the
// screen, so reviewing the window passes it by.
class TTableNoticeAccessible : public QAccessibleInterface {
public:
    explicit TTableNoticeAccessible(TfVesk* window);

    void Show(const QString& text);
    void Hide();

    bool isValid() const override { return !window_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    QPointer<TfVesk> window_;
    QString text_;
    bool shown_ = false;
};

// The notice's text for a table of `rows` rows.
QString TableNoticeText(std::size_t rows);

// Makes the main window's accessible tree the one above. Call before the
// window can be asked for it; calling again does nothing.
void InstallTableAccessible();

// Held for the length of a press: hides the last notice when the press
// starts, and when it ends, by return or by an error, tells a screen reader
// that the table changed and shows the notice for the rows it now holds.
// Costs nothing while no screen reader listens.
class TTableAnnouncement {
public:
    explicit TTableAnnouncement(TfVesk& window);
    ~TTableAnnouncement();
    TTableAnnouncement(const TTableAnnouncement&) = delete;
    TTableAnnouncement& operator=(const TTableAnnouncement&) = delete;

private:
    TfVesk& window_;
};
