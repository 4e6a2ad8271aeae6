#include "accessible/notice.h"

#include "accessible/windowof.h"
#include "uvesk/uvesk.h"

TTableNoticeAccessible::TTableNoticeAccessible(TfVesk* window) : window_(window) {}

QWindow* TTableNoticeAccessible::window() const { return WindowOf(window_); }

QAccessibleInterface* TTableNoticeAccessible::parent() const
{
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
}

QString TTableNoticeAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? text_ : QString();
}

QAccessible::State TTableNoticeAccessible::state() const
{
    QAccessible::State state;
    state.invisible = !shown_;
    return state;
}

void TTableNoticeAccessible::Show(const QString& text)
{
    // A screen reader may keep the name it read last (Orca 48 does): a new
    // text is told as a change of name first, so that the notice is heard
    // with the text it has now, not the one of the press before.
    if (text != text_) {
        text_ = text;
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    shown_ = true;
    QAccessibleEvent event(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

void TTableNoticeAccessible::Hide()
{
    if (!shown_)
        return;
    shown_ = false;
    QAccessibleEvent event(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
}

QString TableNoticeText(std::size_t rows)
{
    if (rows == 0)
        return QStringLiteral("Die Tabelle ist leer");
    if (rows == 1)
        return QStringLiteral("Die Tabelle zeigt 1 Jahr");
    return QStringLiteral("Die Tabelle zeigt %1 Jahre").arg(rows);
}
