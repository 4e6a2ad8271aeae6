/*
 * Finds a widget's platform window, asking the widget first because nativeParentWidget() looks
 * only at its ancestors.
 */
#include "accessible/windowof.h"

#include <QWidget>
#include <QWindow>

QWindow* WindowOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (QWindow* handle = widget->windowHandle())
        return handle;
    const QWidget* native = widget->nativeParentWidget();
    return native ? native->windowHandle() : nullptr;
}
