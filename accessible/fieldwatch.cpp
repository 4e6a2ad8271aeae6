/*
 * Notes, per line edit, the direction last forced by a direction key and the latest input-method
 * composition, and reports them on request. WatchFields puts one filter on the application object,
 * so it has to run once the application exists. The filter writes an entry as events reach a
 * field, and FieldLook reads it back, checking the composition against the field's present text
 * and caret.
 */
#include "accessible/fieldwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

namespace {

struct TWatched {
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    QString composed;
    int composedCursor = 0;
    // The field's text and caret right after the composition was made; the
    // copy keeps the text's storage, so that its address names this text.
    QString text;
    int cursor = -1;
};

class TFieldWatch : public QObject {
public:
    explicit TFieldWatch(QObject* parent) : QObject(parent) {}

    TFieldLook Look(const QLineEdit* edit) const
    {
        TFieldLook look;
        const auto found = watched_.constFind(edit);
        if (found == watched_.constEnd())
            return look;
        // The direction holds even where the composition below no longer does.
        look.direction = found->direction;
        const QString text = edit->text();
        if (!found->composed.isEmpty() && edit->cursorPosition() == found->cursor &&
            text.constData() == found->text.constData() && text.size() == found->text.size()) {
            look.composed = found->composed;
            look.composedCursor = found->composedCursor;
        }
        return look;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // While inside_ is set, the event sent again below passes straight through; without this
        // the filter would call itself endlessly.
        if (inside_ || (type != QEvent::KeyPress && type != QEvent::InputMethod))
            return false;
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (!edit)
            return false;
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Direction_L || key == Qt::Key_Direction_R)
                Entry(edit).direction = key == Qt::Key_Direction_L ? Qt::LeftToRight : Qt::RightToLeft;
            return false;
        }
        // The field handles the event first (a commit moves its caret),
        // then its text and caret are noted with the composition.
        inside_ = true;
        QCoreApplication::sendEvent(edit, event);
        inside_ = false;
        const auto* input = static_cast<QInputMethodEvent*>(event);
        TWatched& entry = Entry(edit);
        entry.composed = input->preeditString();
        // Without a Cursor attribute the caret stands after the composed text: 3 for three
        // characters, but 1 if an attribute starts at 1.
        entry.composedCursor = static_cast<int>(entry.composed.size());
        for (const QInputMethodEvent::Attribute& attribute : input->attributes()) {
            if (attribute.type == QInputMethodEvent::Cursor)
                entry.composedCursor = attribute.start;
        }
        entry.text = entry.composed.isEmpty() ? QString() : edit->text();
        entry.cursor = edit->cursorPosition();
        // The field has already had this event; returning false would deliver it a second time.
        return true;
    }

private:
    TWatched& Entry(QLineEdit* edit)
    {
        auto found = watched_.find(edit);
        if (found == watched_.end()) {
            found = watched_.insert(edit, {});
            // Dropping the entry keeps a later field at the same address from inheriting it; the
            // pointer serves only as a key here.
            connect(edit, &QObject::destroyed, this, [this, edit] { watched_.remove(edit); });
        }
        return *found;
    }

    QHash<const QLineEdit*, TWatched> watched_;
    bool inside_ = false;
};

// Owned by the application object; becomes null when that deletes it, and FieldLook then answers
// with defaults.
QPointer<TFieldWatch> watch;

} // namespace

void WatchFields()
{
    if (watch || !QCoreApplication::instance())
        return;
    watch = new TFieldWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

TFieldLook FieldLook(const QLineEdit* edit) { return watch ? watch->Look(edit) : TFieldLook{}; }
