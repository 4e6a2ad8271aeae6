#pragma once

#include <QString>
#include <Qt>

class QLineEdit;

// What a line edit lays out beside its text that no public call tells: a
// direction forced with the direction keys, and a text an input method is
// composing at the caret. Watched from the application's events, so that
// it is known however late a screen reader first asks.
struct TFieldLook {
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    // The composed text and where the field's caret stands in it; empty
    // while nothing is composed.
    QString composed;
    int composedCursor = 0;
};

// Starts watching every line edit of the application; once is enough.
void WatchFields();

// The field's forced direction and its composition, as it lays them out
// now: a composition counts only while the field's text and caret are
// those it was made at (moving the caret or setting a text ends it).
TFieldLook FieldLook(const QLineEdit* edit);
