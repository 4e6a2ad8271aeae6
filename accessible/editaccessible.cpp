#include "accessible/editaccessible.h"

#include "accessible/fieldwatch.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <QValidator>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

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

// Qt places a line's glyphs in 26.6 fixed point, which wraps past 2^25
// pixels; a line estimated wider than half of that is not laid out (its
// characters have no place that can be told).
constexpr double kWidestLine = double(1 << 24);
// A tab is at most this wide (QTextOption's default tab stops).
constexpr int kWidestTab = 80;
// A range of this many offsets times the text's length, or fewer, is joined
// character by character; a longer one from the glyphs' places.
constexpr qint64 kRangeWalk = qint64{1} << 20;
// The field's caret rectangle (QLineEdit's Qt::ImCursorRectangle) reaches
// this far left of the caret.
constexpr int kCaretReach = 5;

// The same characters: the same storage (which a kept copy keeps from being
// reused), or else compared.
bool Same(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

class TEditAccessible::TLaidOut {
public:
    // What the field lays out: the text it shows (and the text it holds,
    // whose characters give the rectangles' widths), its font, its
    // direction, its caret moving style and a composition.
    struct TInputs {
        QString text;
        QString shown;
        QFont font;
        TFieldLook look;
        int composedAt = -1;
        Qt::CursorMoveStyle moveStyle = Qt::LogicalMoveStyle;

        static TInputs Of(const QLineEdit* edit)
        {
            TInputs inputs{edit->text(), edit->displayText(), edit->font(),
                           FieldLook(edit), -1, edit->cursorMoveStyle()};
            if (!inputs.look.composed.isEmpty())
                inputs.composedAt = edit->cursorPosition();
            return inputs;
        }

        // The same texts, font, direction and composition.
        bool operator==(const TInputs& other) const
        {
            return Same(text, other.text) && Same(shown, other.shown) && font == other.font &&
                   look.direction == other.look.direction && look.composed == other.look.composed &&
                   look.composedCursor == other.look.composedCursor && composedAt == other.composedAt &&
                   moveStyle == other.moveStyle;
        }
    };

    explicit TLaidOut(TInputs inputs) : inputs_(std::move(inputs)), metrics_(inputs_.font)
    {
        double width = 0;
        for (const QChar ch : inputs_.shown)
            width += ch == u'\t' ? kWidestTab : Advance(ch);
        for (const QChar ch : inputs_.look.composed)
            width += Advance(ch);
        if (width >= kWidestLine)
            return;
        // As the field lays its text out: one line, trailing spaces as wide
        // as they are, in its direction, the composition at the caret.
        layout_.emplace(inputs_.shown, inputs_.font);
        QTextOption option;
        option.setTextDirection(inputs_.look.direction);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout_->setTextOption(option);
        layout_->setCursorMoveStyle(inputs_.moveStyle);
        if (inputs_.composedAt >= 0)
            layout_->setPreeditArea(inputs_.composedAt, inputs_.look.composed);
        layout_->setCacheEnabled(true);
        layout_->beginLayout();
        layout_->createLine();
        layout_->endLayout();
    }

    const TInputs& Inputs() const { return inputs_; }
    bool Placed() const { return layout_.has_value(); }
    // The offsets that have a place: those of the text the field shows
    // that it holds too.
    int Length() const { return static_cast<int>(std::min(inputs_.shown.size(), inputs_.text.size())); }

    // The advance of a character alone in the font, in whole pixels: the
    // width of its rectangle.
    int Advance(QChar ch) const
    {
        auto found = advances_.constFind(ch.unicode());
        if (found == advances_.constEnd())
            found = advances_.insert(ch.unicode(), metrics_.horizontalAdvance(QString(ch)));
        return *found;
    }

    int AdvanceAt(int offset) const { return Advance(inputs_.text[offset]); }

    // The x of the field's caret on the layout's line: inside the
    // composition while one is made.
    int CaretX(int cursor) const
    {
        if (inputs_.composedAt >= 0)
            cursor += inputs_.look.composedCursor;
        auto found = carets_.constFind(cursor);
        if (found == carets_.constEnd())
            found = carets_.insert(cursor, qRound(Line().cursorToX(cursor)));
        return *found;
    }

    // The x of the left edge of the character at `offset`: its leading
    // edge, less its advance where it runs right to left; where both edges
    // have the same x (Qt's cursorToX takes the run before at the start of
    // a run of the other direction), where its glyph is drawn.
    int Left(int offset) const
    {
        auto found = lefts_.constFind(offset);
        if (found == lefts_.constEnd())
            found = lefts_.insert(offset, ReadLeft(offset));
        return *found;
    }

    // The left and right end of the glyphs of the characters from `first`
    // to `last`, on the layout's line.
    std::optional<std::pair<double, double>> GlyphSpan(int first, int last) const
    {
        // The whole text, nothing composed in it: the whole line.
        if (first == 0 && last == Length() - 1 && inputs_.composedAt < 0) {
            const QRectF line = Line().naturalTextRect();
            return std::pair{line.left(), line.right()};
        }
        const int from = LayoutOffset(first);
        const int to = LayoutOffset(last) + 1;
        std::optional<std::pair<double, double>> span;
        for (const QGlyphRun& run : Line().glyphRuns(from, to - from)) {
            const QRectF box = run.boundingRect();
            if (box.width() <= 0)
                continue;
            if (!span)
                span.emplace(box.left(), box.right());
            span->first = std::min(span->first, box.left());
            span->second = std::max(span->second, box.right());
        }
        return span;
    }

private:
    QTextLine Line() const { return layout_->lineAt(0); }

    // Where the character at `offset` of the shown text stands in the
    // layout: after the composition where it follows the caret.
    int LayoutOffset(int offset) const
    {
        return inputs_.composedAt >= 0 && offset >= inputs_.composedAt
                   ? offset + static_cast<int>(inputs_.look.composed.size())
                   : offset;
    }

    int ReadLeft(int offset) const
    {
        const QTextLine line = Line();
        const int at = LayoutOffset(offset);
        const qreal lead = line.cursorToX(at, QTextLine::Leading);
        const qreal trail = line.cursorToX(at, QTextLine::Trailing);
        if (trail < lead)
            return qRound(lead) - AdvanceAt(offset);
        if (trail > lead || !StartsCharacter(inputs_.shown[offset]))
            return qRound(lead);
        const QList<QGlyphRun> runs = line.glyphRuns(at, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            return qRound(lead);
        return qRound(runs.first().positions().first().x());
    }

    TInputs inputs_;
    QFontMetrics metrics_;
    std::optional<QTextLayout> layout_;
    mutable QHash<char16_t, int> advances_;
    mutable QHash<int, int> lefts_;
    mutable QHash<int, int> carets_;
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
    WatchFields();
    // A new text drops the old layout at once, so that two long texts are
    // never held; the next reading call lays the new one out.
    dropOnEdit_ = QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { laidOut_.reset(); });
}

TEditAccessible::~TEditAccessible() { QObject::disconnect(dropOnEdit_); }

QLineEdit* TEditAccessible::LineEdit() const { return static_cast<QLineEdit*>(object()); }

bool TEditAccessible::ShowsText() const { return LineEdit()->echoMode() == QLineEdit::Normal; }

int TEditAccessible::ResolvedOffset(int offset) const
{
    if (offset == -2)
        return cursorPosition();
    if (offset == -1)
        return characterCount();
    return offset;
}

const TEditAccessible::TLaidOut* TEditAccessible::LaidOut() const
{
    TLaidOut::TInputs inputs = TLaidOut::TInputs::Of(LineEdit());
    if (!laidOut_ || !(laidOut_->Inputs() == inputs)) {
        // The old layout goes first, so that two long texts are never held.
        laidOut_.reset();
        laidOut_ = std::make_unique<TLaidOut>(std::move(inputs));
    }
    return laidOut_->Placed() ? laidOut_.get() : nullptr;
}

TEditAccessible::TPlacement TEditAccessible::Placement(const TLaidOut& text) const
{
    const QRect caret = LineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint global = LineEdit()->mapToGlobal(QPoint(0, 0));
    return {global.x() + caret.x() + kCaretReach - text.CaretX(cursorPosition()), global.y() + caret.y(),
            caret.height()};
}

QRect TEditAccessible::CharacterRect(const TLaidOut& text, const TPlacement& placement, int offset) const
{
    return {placement.originX + text.Left(offset), placement.top, text.AdvanceAt(offset), placement.height};
}

int TEditAccessible::ClampedOffset(int offset) const { return std::clamp(offset, 0, characterCount()); }

int TEditAccessible::ClampedEnd(int offset) const
{
    return offset == -1 ? characterCount() : ClampedOffset(offset);
}

QString TEditAccessible::text(QAccessible::Text t) const
{
    QString str;
    if (t == QAccessible::Value) {
        if (ShowsText())
            str = LineEdit()->text();
        else if (LineEdit()->echoMode() != QLineEdit::NoEcho)
            str = QString(LineEdit()->text().size(), u'*');
    }
    if (str.isEmpty())
        str = QAccessibleWidget::text(t);
    if (str.isEmpty() && t == QAccessible::Description)
        str = LineEdit()->placeholderText();
    return str;
}

void TEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    QString newText = text;
    if (const QValidator* validator = LineEdit()->validator()) {
        int position = 0;
        if (validator->validate(newText, position) != QValidator::Acceptable)
            return;
    }
    LineEdit()->setText(newText);
}

QAccessible::State TEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = LineEdit()->isReadOnly();
    state.passwordEdit = !ShowsText();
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

int TEditAccessible::cursorPosition() const { return LineEdit()->cursorPosition(); }

QRect TEditAccessible::characterRect(int offset) const
{
    // Outside the text there is no character, and the answer costs nothing:
    // the bridge asks for every offset of a range a client names, however
    // far past the end it reaches.
    if (offset < 0 || offset >= characterCount() || !ShowsText())
        return {};
    const TLaidOut* text = LaidOut();
    if (!text || offset >= text->Length())
        return {};
    return CharacterRect(*text, Placement(*text), offset);
}

QRect TEditAccessible::rangeRect(int startOffset, int endOffset) const
{
    const int first = std::max(startOffset, 0);
    int last = std::min(endOffset, characterCount() - 1);
    if (first > last || !ShowsText())
        return {};
    const TLaidOut* text = LaidOut();
    if (!text)
        return {};
    last = std::min(last, text->Length() - 1);
    if (first > last)
        return {};
    const TPlacement where = Placement(*text);
    QRect rect = CharacterRect(*text, where, first) | CharacterRect(*text, where, last);
    const qint64 count = qint64{last} - first + 1;
    if (count * text->Length() <= kRangeWalk) {
        for (int offset = first + 1; offset < last; ++offset)
            rect |= CharacterRect(*text, where, offset);
        return rect;
    }
    // Qt's cursorToX walks the line up to the offset: character by
    // character a long range would cost quadratic time. Its glyphs' places
    // come in one walk, and hold its characters' ink.
    if (const auto span = text->GlyphSpan(first, last)) {
        const int left = where.originX + static_cast<int>(std::floor(span->first));
        const int right = where.originX + static_cast<int>(std::ceil(span->second));
        rect |= QRect(left, where.top, std::max(right - left, 1), where.height);
    }
    return rect;
}

int TEditAccessible::selectionCount() const { return LineEdit()->hasSelectedText() ? 1 : 0; }

int TEditAccessible::offsetAtPoint(const QPoint& point) const
{
    return LineEdit()->cursorPositionAt(LineEdit()->mapFromGlobal(point));
}

void TEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0)
        return;
    *startOffset = LineEdit()->selectionStart();
    *endOffset = *startOffset + static_cast<int>(LineEdit()->selectedText().size());
}

QString TEditAccessible::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset || !ShowsText())
        return {};
    // In qsizetype: the length of a range from -2^31 to 2^31 - 1 is no int.
    return LineEdit()->text().mid(startOffset, qsizetype{endOffset} - startOffset);
}

QString TEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!ShowsText())
        return {};
    return QAccessibleTextInterface::textBeforeOffset(ResolvedOffset(offset), boundaryType,
                                                      startOffset, endOffset);
}

QString TEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!ShowsText())
        return {};
    return QAccessibleTextInterface::textAfterOffset(ResolvedOffset(offset), boundaryType,
                                                     startOffset, endOffset);
}

QString TEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!ShowsText())
        return {};
    offset = ResolvedOffset(offset);
    const QString all = LineEdit()->text();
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
        LineEdit()->deselect();
}

void TEditAccessible::setCursorPosition(int position) { LineEdit()->setCursorPosition(position); }

void TEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // A start outside the text selects nothing, as in Qt's line edit; the
    // end is moved into the text, so that its distance to the start is an
    // int whatever the client sends.
    if (selectionIndex != 0 || startOffset < 0 || startOffset > characterCount())
        return;
    LineEdit()->setSelection(startOffset, ClampedOffset(endOffset) - startOffset);
}

int TEditAccessible::characterCount() const { return static_cast<int>(LineEdit()->text().size()); }

void TEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    LineEdit()->setCursorPosition(endIndex);
    LineEdit()->setCursorPosition(startIndex);
}

// Every edit stays inside the text. Qt's QString::insert pads the text with
// spaces up to an offset past its end, so an insertion at 2^31 - 1 (AT-SPI's
// EditableText.InsertText through AtSpiAdaptor::editableTextInterface in
// src/gui/accessible/linux/atspiadaptor.cpp, which passes the client's offset
// on unchecked) would build a text of two thousand million spaces; such an
// offset inserts at the end. A negative one inserts nothing, as Qt's does.
void TEditAccessible::deleteText(int startOffset, int endOffset)
{
    startOffset = ClampedOffset(startOffset);
    endOffset = ClampedEnd(endOffset);
    if (endOffset > startOffset)
        LineEdit()->setText(LineEdit()->text().remove(startOffset, endOffset - startOffset));
}

void TEditAccessible::insertText(int offset, const QString& text)
{
    if (offset >= 0)
        LineEdit()->setText(LineEdit()->text().insert(ClampedOffset(offset), text));
}

void TEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    startOffset = ClampedOffset(startOffset);
    endOffset = std::max(startOffset, ClampedEnd(endOffset));
    LineEdit()->setText(LineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}
