#pragma once

class QWidget;
class QWindow;

// The platform window that shows `widget`: its own, or its native parent's.
// Null for no widget, or one not yet shown.
QWindow* WindowOf(const QWidget* widget);
