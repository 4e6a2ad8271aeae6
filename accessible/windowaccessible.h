#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>

class TfVesk;
class TTableAccessible;
class TTableNoticeAccessible;

// What a screen reader finds in the main window: its controls as Qt tells
// them, then the table of the last press (tableaccessible.h), then the notice
// that tells what a press left in the table (notice.h).
//
// It listens to the window: when a press starts, the last notice is hidden;
// when it ends, by return or by an error, a screen reader is told that the
// table changed and the notice is shown for the rows it now holds. Both cost
// nothing while no screen reader listens.
class TfVeskAccessible : public QAccessibleWidget {
public:
    explicit TfVeskAccessible(TfVesk* window);
    ~TfVeskAccessible() override;
    TfVeskAccessible(const TfVeskAccessible&) = delete;
    TfVeskAccessible& operator=(const TfVeskAccessible&) = delete;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    TTableAccessible* Table() const;
    TTableNoticeAccessible* Notice() const;

private:
    int ControlCount() const;
    void TableAboutToChange();
    void TableChanged();

    QAccessible::Id table_ = 0;
    QAccessible::Id notice_ = 0;
    QMetaObject::Connection aboutToChange_;
    QMetaObject::Connection changed_;
};
