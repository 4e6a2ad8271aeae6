/*
 * Adds the table and the notice as two children behind the window's own controls, and turns the
 * window's two signals around a change into accessibility events. Both objects are registered with
 * Qt and kept by id, looked up at each use and deleted in the destructor. With 5 controls, child 5
 * is the table and child 6 the notice, in child() and indexOfChild() alike.
 */
#include "accessible/windowaccessible.h"

#include <QObject>

#include "accessible/notice.h"
#include "accessible/tableaccessible.h"
#include "uvesk/uvesk.h"

TfVeskAccessible::TfVeskAccessible(TfVesk* window)
    : QAccessibleWidget(window, QAccessible::Client),
      table_(QAccessible::registerAccessibleInterface(new TTableAccessible(window))),
      notice_(QAccessible::registerAccessibleInterface(new TTableNoticeAccessible(window)))
{
    aboutToChange_ = QObject::connect(window, &TfVesk::TableAboutToChange, window,
                                      [this] { TableAboutToChange(); });
    changed_ = QObject::connect(window, &TfVesk::TableChanged, window, [this] { TableChanged(); });
}

TfVeskAccessible::~TfVeskAccessible()
{
    // The window is the connections' context, so they would outlast this object and call into it
    // after its end.
    QObject::disconnect(changed_);
    QObject::disconnect(aboutToChange_);
    QAccessible::deleteAccessibleInterface(notice_);
    QAccessible::deleteAccessibleInterface(table_);
}

TTableAccessible* TfVeskAccessible::Table() const
{
    return static_cast<TTableAccessible*>(QAccessible::accessibleInterface(table_));
}

TTableNoticeAccessible* TfVeskAccessible::Notice() const
{
    return static_cast<TTableNoticeAccessible*>(QAccessible::accessibleInterface(notice_));
}

void TfVeskAccessible::TableAboutToChange()
{
    if (QAccessible::isActive())
        Notice()->Hide();
}

void TfVeskAccessible::TableChanged()
{
    if (!QAccessible::isActive())
        return;
    // Qt passes this event to the table's modelChange(), which drops the old cells before the
    // notice is shown.
    QAccessibleTableModelChangeEvent changed(Table(), QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&changed);
    const auto* window = static_cast<const TfVesk*>(object());
    Notice()->Show(TableNoticeText(window->Rows().size()));
}

// Names the base class, since a plain childCount() would call back here without end.
int TfVeskAccessible::ControlCount() const { return QAccessibleWidget::childCount(); }

int TfVeskAccessible::childCount() const { return ControlCount() + 2; }

QAccessibleInterface* TfVeskAccessible::child(int index) const
{
    const int controls = ControlCount();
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
    if (child == Table())
        return ControlCount();
    if (child == Notice())
        return ControlCount() + 1;
    return QAccessibleWidget::indexOfChild(child);
}
