#include "accessible/accessibility.h"

#include <QAccessible>
#include <QLatin1String>
#include <QObject>

#include "accessible/busfilter.h"
#include "accessible/editaccessible.h"
#include "accessible/windowaccessible.h"
#include "app/controls.h"
#include "uvesk/uvesk.h"

namespace {

// Asked for every class of a widget, from its own class up, until one answer
// is not null.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(TfVesk::staticMetaObject.className()))
        return new TfVeskAccessible(static_cast<TfVesk*>(object));
    if (className == QLatin1String(TEdit::staticMetaObject.className()))
        return new TEditAccessible(static_cast<TEdit*>(object));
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
