#include "accessible/accessibility.h"

#include <QAccessible>
#include <QLatin1String>
#include <QLineEdit>
#include <QObject>

#include "accessible/busfilter.h"
#include "accessible/editaccessible.h"
#include "accessible/windowaccessible.h"
#include "uvesk/uvesk.h"

namespace {

// Asked for every class of a widget, from its own class up, until one answer
// is not null; before Qt's own factory, which was installed first. Every
// line edit of the program answers as its fields do (TEditAccessible): the
// window's fields, and those of Qt's dialogs it opens, such as the save
// dialog's file name, whose own interface (QAccessibleLineEdit) freezes the
// program on a long text or at the end of any text.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(TfVesk::staticMetaObject.className()))
        return new TfVeskAccessible(static_cast<TfVesk*>(object));
    if (className == QLatin1String(QLineEdit::staticMetaObject.className()))
        return new TEditAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(AccessibleFactory);
#ifndef _WIN32
    FilterAccessibilityBus();
#endif
}
