#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

class QLineEdit;

// What a screen reader reads of a TEdit: the same as Qt tells of any line
// edit (name from its label, value, caret, selection, editing). It takes the
// place of Qt's own line-edit interface (QAccessibleLineEdit in
// src/widgets/accessible/simplewidgets.cpp) for faults of Qt 6.4.2 that a
// client of the accessibility bus meets with ordinary calls:
//
// - Qt's textAtOffset by word or sentence never returns when the offset is
//   the length of the text, or 0 before a leading space: its search for the
//   end of the segment (QAccessibleTextInterface::textAtOffset in
//   src/gui/accessible/qaccessible.cpp, over QTextBoundaryFinder) runs off
//   the text and loops. Orca asks exactly that for Ctrl+Left at the end of a
//   field. Here the segment at the end of the text is the last one (as GTK
//   answers), and every search stops at the ends of the text.
// - Qt's insertText inserts at any offset: QString::insert pads the text with
//   spaces up to it, so AT-SPI's EditableText.InsertText at 2^31 - 1 builds a
//   text of two thousand million spaces. Here every offset of an edit is
//   clamped to the text.
// - The AT-SPI bridge (src/gui/accessible/linux/atspiadaptor.cpp,
//   AtSpiAdaptor::getRangeExtents) asks characterRect for every offset from
//   the start to the end a client gives. Here an offset outside the text is
//   answered with an empty rectangle before anything is laid out.
//
// The first two were seen on Qt 6.4.2 and 6.8.2 alike, with Qt's line edit
// in this one's place and a call to a fresh program each: GetTextAtOffset at
// the end of "1000" by word or by sentence, and InsertText at 2^31 - 1, got
// no answer within 5 s (this interface answers both at once). The third is
// the bridge's, on both.
//
// This interface can go, and Qt's line edit take over again (drop the TEdit
// case from the factory in accessibility.cpp), once a Qt release has all
// three mended.
class TEditAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TEditAccessible(QLineEdit* edit);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface
    void addSelection(int startOffset, int endOffset) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    int cursorPosition() const override;
    QRect characterRect(int offset) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint& point) const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                         int* startOffset, int* endOffset) const override;
    void removeSelection(int selectionIndex) override;
    void setCursorPosition(int position) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int characterCount() const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* lineEdit() const;
    // Whether the text may be told at all (not a password field).
    bool showsText() const;
    // Turns the caret (-2) and the end (-1) into offsets.
    int resolvedOffset(int offset) const;
    // `offset` moved into the text: 0 to its length.
    int clampedOffset(int offset) const;
    // The end of a range to edit: -1 for the end of the text (as the bridge
    // reads it for a range to copy or cut), else moved into the text.
    int clampedEnd(int offset) const;
};
