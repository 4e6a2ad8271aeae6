#pragma once

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <cstddef>

#include "accessible/leafaccessible.h"

class TfVesk;

// Tells a screen reader, without moving the focus, what a press left in the
// table: an object of the notification role that is shown after each press
// with a text such as "Die Tabelle zeigt 3 Jahre". It has no place on the
// screen, so reviewing the window passes it by.
//
// Orca 43 speaks a notification when it is shown. Qt 6.4 has no announcement
// event, and its AT-SPI bridge drops a table's change events, so this is how
// a press is heard at all.
class TTableNoticeAccessible : public TLeafAccessible {
public:
    explicit TTableNoticeAccessible(TfVesk* window);

    void Show(const QString& text);
    void Hide();

    bool isValid() const override { return !window_.isNull(); }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    QPointer<TfVesk> window_;
    QString text_;
    bool shown_ = false;
};

// The notice's text for a table of `rows` rows.
QString TableNoticeText(std::size_t rows);
