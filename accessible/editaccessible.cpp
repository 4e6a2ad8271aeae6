#include "accessible/editaccessible.h"

#include "accessible/linegeometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <QValidator>
#include <QVariant>

#include <QtWidgets/private/qlineedit_p.h>
#include <QtWidgets/private/qwidgetlinecontrol_p.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Whether `ch` begins a character: not the second half of a character of
// two code units, nor a mark or a joiner that belongs to the character
// before.
bool StartsCharacter(QChar ch)
{
    switch (ch.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        return !ch.isLowSurrogate() && ch != u'\u200D';
    }
}

// The text as the field lays it out: control characters, line and
// paragraph separators and the object replacement character as spaces.
QString ShownText(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if ((unit < 0x20 && unit != 0x09) || unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator ||
            unit == QChar::ObjectReplacementCharacter)
            text[i] = u' ';
    }
    return text;
}

// The advance of each character asked for so far, alone in the font, in
// whole pixels: the width of a character's rectangle.
class TAdvances {
public:
    explicit TAdvances(const QFont& font) : metrics_(font) {}

    int Of(QChar ch) const
    {
        auto found = advances_.constFind(ch.unicode());
        if (found == advances_.constEnd())
            found = advances_.insert(ch.unicode(), metrics_.horizontalAdvance(QString(ch)));
        return *found;
    }

private:
    QFontMetrics metrics_;
    mutable QHash<char16_t, int> advances_;
};

// The line control of a line edit: its text, caret and layout.
const QWidgetLineControl* LineControl(const QLineEdit* edit)
{
    return static_cast<const QLineEditPrivate*>(QObjectPrivate::get(edit))->control;
}

// The layout the field draws its text with, where it holds the field's
// text: its one line, shaped, in the field's font and direction (the
// direction keys force one), with the text an input method composes at
// the caret. Not where the field shows other characters (a mask, a
// password).
const QTextLayout* FieldLayout(const QLineEdit* edit, const QString& shown)
{
    const QWidgetLineControl* control = LineControl(edit);
    const QTextLayout* layout = control ? control->textLayout() : nullptr;
    if (!layout || layout->lineCount() != 1 || layout->text() != shown)
        return nullptr;
    return layout;
}

} // namespace

struct TEditAccessible::TTextGeometry {
    // The field's text as the field lays it out: from the field's own
    // layout where that can be read, else laid out once on one line as the
    // field lays it out (the direction from the text, trailing spaces as
    // wide as they are).
    TTextGeometry(const QLineEdit* edit, const QString& text, const QFont& font)
        : text(text), font(font), advances(font)
    {
        const QString shownText = ShownText(text);
        source = FieldLayout(edit, shownText);
        if (source) {
            shown = source->text();
            composed = source->preeditAreaText();
            composedAt = source->preeditAreaPosition();
        } else {
            own.emplace(shownText, font);
            QTextOption option;
            option.setFlags(QTextOption::IncludeTrailingSpaces);
            own->setTextOption(option);
            own->setCacheEnabled(true);
            own->beginLayout();
            own->createLine();
            own->endLayout();
            source = &*own;
        }
        line = std::make_unique<TLineGeometry>(*source);
    }

    // Whether this is still the geometry of the field's text: the same
    // text and font, and where it was read from the field's layout, the
    // layout as it was then. The layout's text is kept here, so that no new
    // text of the layout can have its place; the field lays its text out
    // anew (a new text of the layout) whenever the text, its font or its
    // direction change, or an input method composes in it.
    bool Holds(const QLineEdit* edit, const QString& fieldText, const QFont& fieldFont) const
    {
        if (text.constData() != fieldText.constData() || text.size() != fieldText.size() || font != fieldFont)
            return false;
        if (own)
            return true;
        const QWidgetLineControl* control = LineControl(edit);
        return control && control->textLayout() == source && source->text().constData() == shown.constData() &&
               source->preeditAreaText() == composed && source->preeditAreaPosition() == composedAt &&
               line->Holds();
    }

    // Where the character at `offset` of the field's text stands in the
    // layout: after the composed text where it follows the caret.
    int LayoutOffset(int offset) const
    {
        return !composed.isEmpty() && offset >= composedAt ? offset + static_cast<int>(composed.size()) : offset;
    }

    // The field's text as it was laid out; it shares the field's own copy,
    // so that the same data tells that the text has not changed.
    QString text;
    QFont font;
    // The layout read: the field's, or this geometry's own.
    const QTextLayout* source = nullptr;
    QString shown;
    // The text an input method composes, and where (the caret).
    QString composed;
    int composedAt = -1;
    std::optional<QTextLayout> own;
    // Where the offsets of the layout's line stand, read from it once.
    std::unique_ptr<TLineGeometry> line;
    TAdvances advances;

    // The x of the field's caret on its line: the caret of the composed
    // text while an input method composes (QWidgetLineControl::rectForPos),
    // else the cursor's x before `cursor`.
    int CaretX(const QLineEdit* edit, int cursor) const
    {
        if (!own) {
            const int inComposed = LineControl(edit)->preeditCursor();
            cursor += inComposed != -1 ? inComposed : 0;
        }
        return qRound(line->CursorX(cursor, QTextLine::Leading));
    }

    // The x of the left edge of the character at `offset`: its leading
    // edge, less its advance where it runs right to left; where both edges
    // have the same x (Qt's cursorToX takes the run before at the start of
    // a run of the other direction), where its glyph is drawn.
    int Left(int offset) const
    {
        if (lefts.empty())
            lefts.assign(static_cast<std::size_t>(text.size()), kUnknown);
        int& left = lefts[static_cast<std::size_t>(offset)];
        if (left == kUnknown)
            left = ReadLeft(offset);
        return left;
    }

private:
    static constexpr int kUnknown = std::numeric_limits<int>::min();

    int ReadLeft(int offset) const
    {
        const int at = LayoutOffset(offset);
        const qreal lead = line->CursorX(at, QTextLine::Leading);
        const qreal trail = line->CursorX(at, QTextLine::Trailing);
        qreal x = lead;
        if (lead == trail && StartsCharacter(text[offset]))
            x = line->GlyphX(at).value_or(lead);
        const int rounded = qRound(x);
        return trail < lead ? rounded - advances.Of(text[offset]) : rounded;
    }

    // The left edge of each character read so far.
    mutable std::vector<int> lefts;
};

namespace {

constexpr QTextBoundaryFinder::BoundaryReasons kItemEdge =
    QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;

// The word or sentence segment of `text` at `offset` (0 <= offset <= length),
// in Qt's sense: from the nearest start or end of an item at or before the
// offset to the next one after it. At the end of the text it is the last
// segment. Every search stops at the ends of the text.
QString SegmentAt(const QString& text, int offset, QTextBoundaryFinder::BoundaryType type,
                  int* startOffset, int* endOffset)
{
    const int length = static_cast<int>(text.size());
    if (offset == length)
        offset = length - 1;

    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    while (!(finder.boundaryReasons() & kItemEdge) && finder.position() > 0) {
        if (finder.toPreviousBoundary() < 0)
            finder.setPosition(0);
    }
    const int start = static_cast<int>(std::max<qsizetype>(finder.position(), 0));

    int end = length;
    for (;;) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next >= length)
            break;
        if (finder.boundaryReasons() & kItemEdge) {
            end = static_cast<int>(next);
            break;
        }
    }
    *startOffset = start;
    *endOffset = end;
    return text.mid(start, end - start);
}

} // namespace

TEditAccessible::TEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
{
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* TEditAccessible::lineEdit() const { return static_cast<QLineEdit*>(object()); }

bool TEditAccessible::showsText() const { return lineEdit()->echoMode() == QLineEdit::Normal; }

int TEditAccessible::resolvedOffset(int offset) const
{
    if (offset == -2)
        return cursorPosition();
    if (offset == -1)
        return characterCount();
    return offset;
}

const TEditAccessible::TTextGeometry& TEditAccessible::geometry() const
{
    const QString text = lineEdit()->text();
    const QFont font = lineEdit()->font();
    if (geometry_ && geometry_->Holds(lineEdit(), text, font))
        return *geometry_;
    // The old geometry goes first, so that two long texts are never held.
    geometry_.reset();
    auto geometry = std::make_shared<TTextGeometry>(lineEdit(), text, font);
    geometry_ = std::move(geometry);
    return *geometry_;
}

// The field's caret rectangle (QLineEdit's Qt::ImCursorRectangle) reaches
// this far left of the caret (QWidgetLineControl::rectForPos in Qt).
constexpr int kCaretReach = 5;

TEditAccessible::TPlacement TEditAccessible::placement(const TTextGeometry& geometry) const
{
    const QRect caret = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics(lineEdit()->font());
    const QPoint global = lineEdit()->mapToGlobal(QPoint(0, 0));
    return {global.x() + caret.x() + kCaretReach - geometry.CaretX(lineEdit(), cursorPosition()),
            global.y() + lineEdit()->textMargins().top(), metrics.height(), metrics};
}

QRect TEditAccessible::characterRect(const TTextGeometry& geometry, const TPlacement& placement, int offset) const
{
    return {placement.originX + geometry.Left(offset), placement.top,
            geometry.advances.Of(geometry.text[offset]), placement.height};
}

int TEditAccessible::clampedOffset(int offset) const { return std::clamp(offset, 0, characterCount()); }

int TEditAccessible::clampedEnd(int offset) const
{
    return offset == -1 ? characterCount() : clampedOffset(offset);
}

QString TEditAccessible::text(QAccessible::Text t) const
{
    QString str;
    if (t == QAccessible::Value) {
        if (showsText())
            str = lineEdit()->text();
        else if (lineEdit()->echoMode() != QLineEdit::NoEcho)
            str = QString(lineEdit()->text().size(), u'*');
    }
    if (str.isEmpty())
        str = QAccessibleWidget::text(t);
    if (str.isEmpty() && t == QAccessible::Description)
        str = lineEdit()->placeholderText();
    return str;
}

void TEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    QString newText = text;
    if (const QValidator* validator = lineEdit()->validator()) {
        int position = 0;
        if (validator->validate(newText, position) != QValidator::Acceptable)
            return;
    }
    lineEdit()->setText(newText);
}

QAccessible::State TEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = lineEdit()->isReadOnly();
    state.passwordEdit = !showsText();
    state.selectableText = true;
    return state;
}

void* TEditAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void TEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

QString TEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

int TEditAccessible::cursorPosition() const { return lineEdit()->cursorPosition(); }

QRect TEditAccessible::characterRect(int offset) const
{
    // Outside the text there is no character, and the answer costs nothing:
    // the bridge asks for every offset of a range a client names, however
    // far past the end it reaches.
    if (offset < 0 || offset >= characterCount() || !showsText())
        return {};
    // The field lays its text out on one line in its font; the caret's
    // rectangle tells where that line stands in the field.
    const TTextGeometry& text = geometry();
    return characterRect(text, placement(text), offset);
}

QRect TEditAccessible::rangeRect(int startOffset, int endOffset) const
{
    const int first = std::max(startOffset, 0);
    const int last = std::min(endOffset, characterCount() - 1);
    if (first > last || !showsText())
        return {};
    const TTextGeometry& text = geometry();
    const TPlacement where = placement(text);
    QRect rect;
    for (int offset = first; offset <= last; ++offset)
        rect |= characterRect(text, where, offset);
    return rect;
}

int TEditAccessible::selectionCount() const { return lineEdit()->hasSelectedText() ? 1 : 0; }

int TEditAccessible::offsetAtPoint(const QPoint& point) const
{
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void TEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0)
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = *startOffset + static_cast<int>(lineEdit()->selectedText().size());
}

QString TEditAccessible::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset || !showsText())
        return {};
    // In qsizetype: the length of a range from -2^31 to 2^31 - 1 is no int.
    return lineEdit()->text().mid(startOffset, qsizetype{endOffset} - startOffset);
}

QString TEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!showsText())
        return {};
    return QAccessibleTextInterface::textBeforeOffset(resolvedOffset(offset), boundaryType,
                                                      startOffset, endOffset);
}

QString TEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!showsText())
        return {};
    return QAccessibleTextInterface::textAfterOffset(resolvedOffset(offset), boundaryType,
                                                     startOffset, endOffset);
}

QString TEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!showsText())
        return {};
    offset = resolvedOffset(offset);
    const QString all = lineEdit()->text();
    if (boundaryType == QAccessible::WordBoundary || boundaryType == QAccessible::SentenceBoundary) {
        if (all.isEmpty() || offset < 0 || offset > all.size())
            return {};
        return SegmentAt(all, offset,
                         boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                   : QTextBoundaryFinder::Sentence,
                         startOffset, endOffset);
    }
    // Characters, lines and the whole text end in Qt's own answer.
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

void TEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void TEditAccessible::setCursorPosition(int position) { lineEdit()->setCursorPosition(position); }

void TEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // A start outside the text selects nothing, as in Qt's line edit; the
    // end is moved into the text, so that its distance to the start is an
    // int whatever the client sends.
    if (selectionIndex != 0 || startOffset < 0 || startOffset > characterCount())
        return;
    lineEdit()->setSelection(startOffset, clampedOffset(endOffset) - startOffset);
}

int TEditAccessible::characterCount() const { return static_cast<int>(lineEdit()->text().size()); }

void TEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

// Every edit stays inside the text. Qt's QString::insert pads the text with
// spaces up to an offset past its end, so an insertion at 2^31 - 1 (AT-SPI's
// EditableText.InsertText through AtSpiAdaptor::editableTextInterface in
// src/gui/accessible/linux/atspiadaptor.cpp, which passes the client's offset
// on unchecked) would build a text of two thousand million spaces; such an
// offset inserts at the end. A negative one inserts nothing, as Qt's does.
void TEditAccessible::deleteText(int startOffset, int endOffset)
{
    startOffset = clampedOffset(startOffset);
    endOffset = clampedEnd(endOffset);
    if (endOffset > startOffset)
        lineEdit()->setText(lineEdit()->text().remove(startOffset, endOffset - startOffset));
}

void TEditAccessible::insertText(int offset, const QString& text)
{
    if (offset >= 0)
        lineEdit()->setText(lineEdit()->text().insert(clampedOffset(offset), text));
}

void TEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    startOffset = clampedOffset(startOffset);
    endOffset = std::max(startOffset, clampedEnd(endOffset));
    lineEdit()->setText(lineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}
