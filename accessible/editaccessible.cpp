#include "accessible/editaccessible.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPointF>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <QValidator>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <vector>

struct TEditAccessible::TTextGeometry {
    // The field's text as it was laid out; it shares the field's own copy,
    // so that the same data tells that the text has not changed.
    QString text;
    QFont font;
    // The x of every offset from 0 to the length on the line, rounded as
    // the field rounds its caret. Empty where the text could not be cut
    // into pieces (see LineCuts): then `line` is the whole text on one line,
    // asked offset by offset.
    std::vector<int> x;
    std::unique_ptr<QTextLayout> line;
    // The advance of each character asked for so far.
    mutable QHash<char16_t, int> advances;

    int X(int offset) const
    {
        return line ? qRound(line->lineAt(0).cursorToX(offset)) : x[static_cast<std::size_t>(offset)];
    }

    int Advance(const QFontMetrics& metrics, QChar ch) const
    {
        auto found = advances.constFind(ch.unicode());
        if (found == advances.constEnd())
            found = advances.insert(ch.unicode(), metrics.horizontalAdvance(QString(ch)));
        return *found;
    }
};

namespace {

// The field draws its text on one line, and QTextLine::cursorToX adds up
// every glyph left of the offset it is asked about: offset by offset, a long
// line costs quadratic time. The text is therefore laid out as one layout
// of many short lines, each placed where its text begins on the one line
// (a tab's width depends on that place). Where a line ends only after a
// left-to-right character of the paragraph's lowest level, nothing
// right-to-left reaches across the cut, and every offset has the x it has
// on the one line. Shaping is the same: it is done for the whole text,
// before the lines are cut.
constexpr int kLineColumns = 256;
// The x at which QTextLayout ends every line, as it ends the field's one
// line (QFIXED_MAX in Qt's qfixed_p.h, in pixels): every offset further
// right has this x.
constexpr qreal kLineEndX = std::numeric_limits<int>::max() / 256;

// Which cuts of the text leave every x as on one line.
enum class TCuts {
    None,              // a right-to-left paragraph, or explicit embeddings
    AfterLeftToRight,  // only right after a strong left-to-right character
    Anywhere,          // no right-to-left character at all
};

TCuts LineCuts(const QString& text)
{
    bool strongSeen = false;
    bool rightToLeft = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(code)) {
        case QChar::DirL:
            strongSeen = true;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (!strongSeen)
                return TCuts::None;  // the paragraph runs right to left
            strongSeen = true;
            rightToLeft = true;
            break;
        case QChar::DirAN:
            rightToLeft = true;
            break;
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return TCuts::None;
        default:
            break;
        }
    }
    // A tab ends a right-to-left run: the runs on either side of it would
    // need the tab's place on the one line.
    if (rightToLeft && text.contains(u'\t'))
        return TCuts::None;
    return rightToLeft ? TCuts::AfterLeftToRight : TCuts::Anywhere;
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

// The field's own text option: the direction from the text, trailing spaces
// as wide as they are. `direction` is the one the text gives where that is
// known: QTextLine::cursorToX looks for it in the whole text on every call.
QTextOption FieldTextOption(QTextOption::WrapMode wrap, Qt::LayoutDirection direction = Qt::LayoutDirectionAuto)
{
    QTextOption option;
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setWrapMode(wrap);
    return option;
}

// The width of a tab at a place on a line, as QTextLayout gives it without
// tab positions of its own (QTextEngine::calculateTabWidth): to the next
// multiple of the tab distance, in Qt's fixed point of 1/64 pixel, whose
// division rounds.
class TTabStops {
public:
    explicit TTabStops(const QFont& font)
    {
        QTextLayout tab(QStringLiteral("\t"), font);
        tab.setTextOption(FieldTextOption(QTextOption::WordWrap));
        tab.beginLayout();
        const QTextLine line = tab.createLine();
        tab.endLayout();
        distance_ = std::max<qint64>(qRound64(line.cursorToX(1) * 64), 1);
    }

    qreal Width(qreal x) const
    {
        const qint64 at = qRound64(x * 64);
        const qint64 stops = (at * 64 + distance_ / 2) / distance_ / 64;
        return static_cast<qreal>((stops + 1) * distance_ - at) / 64;
    }

private:
    qint64 distance_ = 64 * 80;
};

// The x of every offset of `text` from 0 to its length, as on the field's
// one line; empty when the text cannot be cut (TCuts::None) or the layout
// does not go as planned.
std::vector<int> LineXs(const QString& text, const QFont& font, TCuts cuts)
{
    const int length = static_cast<int>(text.size());
    if (cuts == TCuts::None)
        return {};
    const auto cutAfter = [&](int end) {
        return end >= length || (end > 0 && cuts == TCuts::Anywhere) ||
               (end > 0 && !text[end - 1].isSurrogate() && text[end - 1].direction() == QChar::DirL);
    };
    const TTabStops tabs(font);
    QTextLayout layout(text, font);
    // Only a paragraph that runs left to right is cut into lines.
    layout.setTextOption(FieldTextOption(QTextOption::WrapAnywhere, Qt::LeftToRight));
    layout.setCacheEnabled(true);
    std::vector<int> x(static_cast<std::size_t>(length) + 1);
    qreal before = 0;  // where the next line begins
    layout.beginLayout();
    for (int start = 0;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid() || line.textStart() != start)
            return {};
        line.setPosition(QPointF(before, 0));
        int columns = kLineColumns;
        line.setNumColumns(columns, kLineEndX - before);
        while (!cutAfter(line.textStart() + line.textLength()) && columns < length) {
            columns = columns > length / 2 ? length : columns * 2;
            line.setNumColumns(columns, kLineEndX - before);
        }
        const int end = line.textStart() + line.textLength();
        if (end <= start && start < length)
            return {};
        // Each offset's x on its line, from a layout of the line's text
        // alone where it is as wide as the line: cursorToX on a line of the
        // one layout also adds up every glyph of its first item before the
        // line, up to 4,096 of them in a long word.
        const QString piece = text.mid(start, end - start);
        QTextLayout alone(piece, font);
        alone.setTextOption(FieldTextOption(QTextOption::WordWrap, Qt::LeftToRight));
        alone.setCacheEnabled(true);
        alone.beginLayout();
        const QTextLine aloneLine = alone.createLine();
        alone.endLayout();
        const bool asWide = aloneLine.cursorToX(end - start) == line.cursorToX(end) - before;
        qreal tabsWider = 0;  // how much wider this line's tabs so far are on the one line
        for (int offset = start; offset < end; ++offset) {
            // The first offset of a later line is the end of the one before:
            // cursorToX there would look at the line before.
            const qreal onLine = offset == start && start > 0 ? before
                                 : asWide ? before + aloneLine.cursorToX(offset - start)
                                          : line.cursorToX(offset);
            x[static_cast<std::size_t>(offset)] = qRound(std::min(onLine + tabsWider, kLineEndX));
            if (text[offset] == u'\t') {
                // Qt gives a tab its width from its place on its own line.
                tabsWider += tabs.Width(onLine + tabsWider) - tabs.Width(onLine - before);
            }
        }
        before = std::min(line.cursorToX(end) + tabsWider, kLineEndX);
        if (end >= length)
            break;
        if (before >= kLineEndX) {
            // The rest of the text lies past the end of the field's line.
            std::fill(x.begin() + end, x.end(), qRound(kLineEndX));
            layout.endLayout();
            return x;
        }
        start = end;
    }
    layout.endLayout();
    x.back() = qRound(before);
    return x;
}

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
    if (geometry_ && geometry_->text.constData() == text.constData() && geometry_->text.size() == text.size() &&
        geometry_->font == font)
        return *geometry_;
    // The old geometry goes first, so that two long texts are never held.
    geometry_.reset();
    auto geometry = std::make_shared<TTextGeometry>();
    geometry->text = text;
    geometry->font = font;
    const QString shown = ShownText(text);
    geometry->x = LineXs(shown, font, LineCuts(shown));
    if (geometry->x.empty()) {
        geometry->line = std::make_unique<QTextLayout>(shown, font);
        geometry->line->setTextOption(FieldTextOption(QTextOption::WordWrap));
        geometry->line->setCacheEnabled(true);
        geometry->line->beginLayout();
        geometry->line->createLine();
        geometry->line->endLayout();
    }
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
    return {global.x() + caret.x() + kCaretReach - geometry.X(cursorPosition()),
            global.y() + lineEdit()->textMargins().top(), metrics.height(), metrics};
}

QRect TEditAccessible::characterRect(const TTextGeometry& geometry, const TPlacement& placement, int offset) const
{
    return {placement.originX + geometry.X(offset), placement.top,
            geometry.Advance(placement.metrics, geometry.text[offset]), placement.height};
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
