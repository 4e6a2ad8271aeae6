#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QString>

#include <memory>

class QLineEdit;

// What a screen reader reads of a line edit, a TEdit of the window or one
// of Qt's dialogs (the save dialog's file name): the same as Qt tells of any
// line edit (name from its label, value, caret, selection, editing). It
// takes the place of Qt's own line-edit interface (QAccessibleLineEdit in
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
// - Qt's characterRect lays the whole text out for every character it is
//   asked about, and the bridge asks for every offset of a range: a range
//   of a long text costs quadratic time, and a pasted page freezes the
//   program for minutes. Here the field's own line (the layout it draws)
//   is read once, until the field lays its text out anew, and each offset
//   answered from it in constant time (linegeometry.h); rangeRect joins a
//   range's rectangles in one pass (the bus filter, busfilter.h, answers
//   GetRangeExtents with it).
// - Qt's characterRect places the character as if the text began at the
//   field's left edge, unscrolled: it leaves out the frame, the margins and
//   the scrolling of a text longer than the field. Here the rectangle is
//   where the character is drawn.
//
// The first two were seen on Qt 6.4.2 and 6.8.2 alike, with Qt's line edit
// in this one's place and a call to a fresh program each: GetTextAtOffset at
// the end of "1000" by word or by sentence, and InsertText at 2^31 - 1, got
// no answer within 5 s (this interface answers both at once). The third is
// the bridge's, on both. The quadratic layout of the fourth was seen on both
// too: GetRangeExtents over 30,000 characters got no answer within 30 s.
//
// The save dialog's file name showed the same on the bus with Qt's own
// interface: GetRangeExtents over 30,000 characters took 4 to 7 s, and
// GetTextAtOffset by word at the end of the text got no answer.
//
// This interface can go, and Qt's line edit take over again (drop the
// QLineEdit case from the factory in accessibility.cpp), once a Qt release
// has all of them mended; 6.4.2 and 6.8.2 have none of them.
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
    // The union of characterRect over every offset from startOffset to
    // endOffset, both included, as AT-SPI's GetRangeExtents joins them; in
    // time linear in the part of the range inside the text.
    QRect rangeRect(int startOffset, int endOffset) const;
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

    // Where each offset of the text stands on the field's line, read from
    // one layout of the text in the field's font.
    struct TTextGeometry;

private:
    QLineEdit* lineEdit() const;
    // The geometry of the field's current text, laid out again only when
    // the text or the font has changed.
    const TTextGeometry& geometry() const;
    // Where the field's line of text stands on the screen: the x of the
    // text's start (from the caret's rectangle), the line's top and height.
    struct TPlacement {
        int originX;
        int top;
        int height;
        QFontMetrics metrics;
    };
    TPlacement placement(const TTextGeometry& geometry) const;
    // The rectangle of the character at `offset` (inside the text).
    QRect characterRect(const TTextGeometry& geometry, const TPlacement& placement, int offset) const;
    // Whether the text may be told at all (not a password field).
    bool showsText() const;
    // Turns the caret (-2) and the end (-1) into offsets.
    int resolvedOffset(int offset) const;
    // `offset` moved into the text: 0 to its length.
    int clampedOffset(int offset) const;
    // The end of a range to edit: -1 for the end of the text (as the bridge
    // reads it for a range to copy or cut), else moved into the text.
    int clampedEnd(int offset) const;

    mutable std::shared_ptr<TTextGeometry> geometry_;
};
