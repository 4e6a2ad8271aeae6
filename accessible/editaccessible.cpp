#include "accessible/editaccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QValidator>
#include <QVariant>

#include <algorithm>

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
    const QString ch = lineEdit()->text().mid(offset, 1);
    // The field lays its text out on one line in its font; the caret's
    // rectangle tells where that line stands in the field. It reaches 5
    // pixels left of the caret.
    QTextLayout layout(lineEdit()->text(), lineEdit()->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QRect caret = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int originX = caret.x() + 5 - qRound(line.cursorToX(cursorPosition()));
    const QFontMetrics metrics(lineEdit()->font());
    const QRect r(originX + qRound(line.cursorToX(offset)), lineEdit()->textMargins().top(),
                  metrics.horizontalAdvance(ch), metrics.height());
    return r.translated(lineEdit()->mapToGlobal(QPoint(0, 0)));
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
    if (selectionIndex != 0)
        return;
    startOffset = clampedOffset(startOffset);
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
