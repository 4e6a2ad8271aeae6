#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

// The answers shared by the program's own accessible objects that have no
// widget, no children and no place on the screen of their own: the table's
// column headers, its stand-in for a cell that is not there, and the notice.
class TLeafAccessible : public QAccessibleInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
};
