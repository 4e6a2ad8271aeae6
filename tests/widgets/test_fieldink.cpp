// Where a screen reader is told a field's characters stand, against the
// pixels the field draws: a screen magnifier follows these rectangles, and a
// braille display routes its cursor by them. Each character's ink is found
// from the pixels alone: the field drawn as it is, and drawn again with that
// one character made invisible in place, by an input method's text format
// on the field's own text, which moves no other glyph.

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextCharFormat>

#include <cstdlib>
#include <utility>

#include "accessible/accessibility.h"
#include "accessible/editaccessible.h"
#include "tests/widgets/fixture.h"
#include "uvesk/uvesk.h"

namespace {

QImage Grab(QLineEdit* edit) { return edit->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Sends the field an input method event without text, with `attributes`
// only.
void SendAttributes(QLineEdit* edit, const QList<QInputMethodEvent::Attribute>& attributes)
{
    QInputMethodEvent event(QString(), attributes);
    QApplication::sendEvent(edit, &event);
}

// The field drawn with the characters from `start` to `start + length`
// invisible: their text format paints them transparent. The field places a
// format's start relative to its caret. The format stays until the next
// event: each lays the field's text out anew, which takes a while in a long
// right-to-left text.
QImage GrabHiding(QLineEdit* edit, int start, int length)
{
    QTextCharFormat invisible;
    invisible.setForeground(QColor(Qt::transparent));
    SendAttributes(edit, {{QInputMethodEvent::TextFormat, start - edit->cursorPosition(), length, invisible}});
    return Grab(edit);
}

// The pixels that differ between the field as drawn and drawn with some
// characters invisible: those characters' ink.
struct TInk {
    QRect box;
    // A pixel came nearer the text's colour without them: something else
    // moved, and the difference is not their ink alone.
    bool darkened = false;
};

TInk InkOf(const QImage& drawn, const QImage& without, const QColor& base)
{
    TInk ink;
    const int baseGray = qGray(base.rgb());
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb was = drawn.pixel(x, y);
            const QRgb now = without.pixel(x, y);
            if (was == now)
                continue;
            ink.box |= QRect(x, y, 1, 1);
            if (std::abs(qGray(now) - baseGray) > std::abs(qGray(was) - baseGray))
                ink.darkened = true;
        }
    }
    return ink;
}

QString Columns(const QRect& rect) { return QStringLiteral("x %1..%2").arg(rect.left()).arg(rect.right()); }
QString Rows(const QRect& rect) { return QStringLiteral("y %1..%2").arg(rect.top()).arg(rect.bottom()); }
QString Area(const QRect& rect) { return Columns(rect) + QStringLiteral(", ") + Rows(rect); }

QString Character(const QString& text, int offset)
{
    const QChar ch = text[offset];
    return QStringLiteral("character %1 '%2' (U+%3)")
        .arg(offset)
        .arg(ch)
        .arg(QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0'));
}

// How `ink` stands outside `rect`: its rows must lie in the rectangle's
// rows, its columns in the rectangle's columns or at most 2 px beside them
// (a glyph's bearing). Empty where it lies inside.
QString InkOutside(const QRect& ink, const QRect& rect)
{
    QStringList outside;
    if (ink.top() < rect.top())
        outside << QStringLiteral("ink rows %1..%2 above").arg(ink.top()).arg(qMin(ink.bottom(), rect.top() - 1));
    if (ink.bottom() > rect.bottom())
        outside << QStringLiteral("ink rows %1..%2 below").arg(qMax(ink.top(), rect.bottom() + 1)).arg(ink.bottom());
    if (ink.left() < rect.left() - 2)
        outside << QStringLiteral("ink from column %1, more than 2 px left of it").arg(ink.left());
    if (ink.right() > rect.right() + 2)
        outside << QStringLiteral("ink to column %1, more than 2 px right of it").arg(ink.right());
    return outside.join(QStringLiteral(", "));
}

// A text long enough that the field scrolls far, but far shorter than the
// length beyond which Qt's own line edit draws wrong glyphs at its end.
constexpr int kLongText = 10'000;

// Of a scrolled field, the characters at the end of its text that are
// checked one by one: more than the field can show at any of the sizes.
constexpr int kTail = 24;

} // namespace

class TestFieldInk : public vesk::test::TWindowTest {
    Q_OBJECT

private:
    // The rows of the caret the field draws at its end: the rows of its
    // line. In a text of both directions the caret carries a small flag at
    // its top; its stem, the tallest column, gives the rows.
    static QRect CaretRows(QLineEdit* edit)
    {
        const int flashTime = QApplication::cursorFlashTime();
        // A caret that does not blink, drawn in every grab.
        QApplication::setCursorFlashTime(0);
        edit->setFocus();
        edit->deselect();
        edit->end(false);
        const QImage drawn = Grab(edit);
        SendAttributes(edit, {{QInputMethodEvent::Cursor, 0, 0, {}}});
        const QImage hidden = Grab(edit);
        SendAttributes(edit, {});
        edit->clearFocus();
        QApplication::setCursorFlashTime(flashTime);
        QRect stem;
        for (int x = 0; x < drawn.width(); ++x) {
            QRect column;
            for (int y = 0; y < drawn.height(); ++y) {
                if (drawn.pixel(x, y) != hidden.pixel(x, y))
                    column |= QRect(x, y, 1, 1);
            }
            if (column.height() > stem.height())
                stem = column;
        }
        return stem;
    }

private slots:
    // Every inked pixel of a character lies in its rectangle's rows, which
    // are the rows of the field's line, and at most 2 px beside its
    // advance; a text that fits has every rectangle inside the field; a
    // range's rectangle holds the ink of its characters. A scrolled field
    // is checked at its end, in view.
    void everyCharacterRectLiesOnItsInk_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QString>("text");
        const struct {
            const char* name;
            QString text;
        } texts[] = {
            {"12,5", QStringLiteral("12,5")},
            // Letters that reach low, and a comma.
            {"Zug, py", QStringLiteral("Zug, py")},
            // Right to left, with digits left to right inside.
            {"Hebrew and digits", QStringLiteral("\u05E7\u05D5, 12")},
            // Right to left, three letters below the line.
            {"Hebrew", QStringLiteral("\u05D7\u05D5\u05E3, \u05E7\u05DF")},
            {"scrolled, left to right", QStringLiteral("Zinsgewinn, gut ").repeated(kLongText / 16)},
            {"scrolled, right to left",
             QStringLiteral("\u05E9\u05DC\u05D5\u05DD, \u05D7\u05D5\u05E7 ").repeated(kLongText / 10)},
        };
        // The form's own size, and one smaller and one larger that still
        // fit the field's height.
        for (const int size : {21, 15, 25}) {
            for (const auto& [name, text] : texts)
                QTest::addRow("%d px, %s", size, name) << size << text;
        }
    }

    void everyCharacterRectLiesOnItsInk()
    {
        QFETCH(int, pixelSize);
        QFETCH(QString, text);
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_gk;
        QCOMPARE(edit->font().pixelSize(), 21);
        QFont font = edit->font();
        font.setPixelSize(pixelSize);
        edit->setFont(font);
        const int length = static_cast<int>(text.size());
        const bool scrolled = length > 100;
        if (!scrolled)
            QVERIFY2(QFontMetrics(font).horizontalAdvance(text) <= edit->width() - 10, "the text does not fit the field");

        const QColor base = edit->palette().color(QPalette::Base);
        edit->setText(QString());
        edit->clearFocus();
        const QImage empty = Grab(edit);
        edit->setText(text);
        // The caret at the end, where a scrolled field shows its text's end.
        edit->end(false);
        const QRect line = CaretRows(edit);
        QVERIFY2(!line.isEmpty(), "the field draws no caret");
        // The size fits the field: its line lies inside the frame.
        QVERIFY2(edit->rect().adjusted(0, 1, 0, -1).contains(line),
                 qPrintable(QStringLiteral("the caret's rows %1 reach the frame of the field's %2")
                                .arg(Rows(line), Rows(edit->rect()))));
        QVERIFY(!edit->hasFocus());
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(edit->cursorPosition(), length);

        // What a screen reader is told, asked before any character is made
        // invisible: the field as it stands.
        const int first = scrolled ? length - kTail : 0;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
        QAccessibleTextInterface* field = accessible->textInterface();
        const auto* edits = dynamic_cast<TEditAccessible*>(accessible);
        QVERIFY(field);
        QVERIFY(edits);
        const auto local = [&](const QRect& global) { return QRect(edit->mapFromGlobal(global.topLeft()), global.size()); };
        QList<QRect> rects(length);
        for (int offset = first; offset < length; ++offset)
            rects[offset] = local(field->characterRect(offset));
        const std::pair<int, int> ranges[] = {{first, length - 1}, {first + 1, length - 2}};
        QList<QRect> rangeRects;
        for (const auto& [start, end] : ranges)
            rangeRects << local(edits->rangeRect(start, end));
        // Far out of view in a scrolled field.
        const QList<int> outOfView = scrolled ? QList<int>{0, first - 1} : QList<int>{};
        QList<QRect> outOfViewRects;
        for (const int offset : outOfView)
            outOfViewRects << local(field->characterRect(offset));

        // The means itself: an event without formats changes nothing, and
        // with every character invisible the field is as drawn empty.
        const QImage drawn = Grab(edit);
        QCOMPARE(GrabHiding(edit, 0, 0), drawn);
        const QImage noText = GrabHiding(edit, 0, length);
        QCOMPARE(noText, empty);
        const QRect textInk = InkOf(drawn, noText, base).box;
        // A scrolled field shows only the characters of its text's end.
        if (scrolled)
            QVERIFY2(GrabHiding(edit, 0, first) == drawn, "characters before the checked end are in view");
        QList<TInk> inks(length);
        for (int offset = first; offset < length; ++offset)
            inks[offset] = InkOf(drawn, GrabHiding(edit, offset, 1), base);
        SendAttributes(edit, {});
        QCOMPARE(Grab(edit), drawn);

        QStringList problems;
        int outside = 0;
        int inked = 0;
        QRect allInk;
        for (int offset = first; offset < length; ++offset) {
            const TInk& ink = inks[offset];
            const QRect& rect = rects[offset];
            allInk |= ink.box;
            const QString which = Character(text, offset);
            if (ink.darkened)
                QFAIL(qPrintable(which + QStringLiteral(": made invisible, it moved other ink")));
            if (ink.box.isEmpty()) {
                if (!scrolled && !text[offset].isSpace())
                    QFAIL(qPrintable(which + QStringLiteral(": no ink found")));
                continue;
            }
            ++inked;
            QStringList faults;
            const QString inkAway = InkOutside(ink.box, rect);
            if (!inkAway.isEmpty()) {
                ++outside;
                faults << inkAway;
            }
            if (rect.top() != line.top() || rect.bottom() < line.bottom())
                faults << QStringLiteral("the rectangle does not span the caret's rows %1").arg(Rows(line));
            // Scrolled, a character at the edge of the view reaches past
            // the field's side, never past its top or bottom.
            const bool inField = scrolled ? rect.top() >= 0 && rect.bottom() < edit->height()
                                          : edit->rect().contains(rect);
            if (!inField)
                faults << QStringLiteral("the rectangle leaves the field, %1").arg(Area(edit->rect()));
            if (!faults.isEmpty())
                problems << QStringLiteral("%1: ink %2, rectangle %3: %4")
                                .arg(which, Area(ink.box), Area(rect), faults.join(QStringLiteral("; ")));
        }
        // Every inked pixel belongs to one of the characters.
        QCOMPARE(allInk, textInk);

        for (qsizetype i = 0; i < outOfView.size(); ++i) {
            if (outOfViewRects[i].intersects(edit->rect()))
                problems << QStringLiteral("%1, out of view: its rectangle %2 reaches into the field")
                                .arg(Character(text, outOfView[i]), Area(outOfViewRects[i]));
        }

        // A range's rectangle: over the characters checked, and over a part
        // of them.
        for (qsizetype i = 0; i < rangeRects.size(); ++i) {
            const auto [start, end] = ranges[i];
            QRect ink;
            for (int offset = start; offset <= end; ++offset)
                ink |= inks[offset].box;
            const QString inkAway = InkOutside(ink, rangeRects[i]);
            if (!inkAway.isEmpty())
                problems << QStringLiteral("range %1 to %2: ink %3, rectangle %4: %5")
                                .arg(start).arg(end).arg(Area(ink), Area(rangeRects[i]), inkAway);
        }

        if (!problems.isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("%1 of %2 inked characters have ink outside their rectangles; "
                                                "every fault:\n  ")
                                 .arg(outside).arg(inked) +
                             problems.join(QStringLiteral("\n  "))));
        }
    }
};

int main(int argc, char* argv[])
{
    TestFieldInk test;
    // The accessible interfaces as the program installs them.
    return vesk::test::RunTests(argc, argv, test, InstallAccessibility);
}

#include "test_fieldink.moc"
