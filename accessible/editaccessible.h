#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QString>

#include <memory>

class QLineEdit;

// What a screen reader reads of a line edit, a TEdit of the window or one
// of Qt's dialogs (the save dialog's file name): the same as Qt tells of any
// line edit (name from its label, value, caret, selection, editing). It
// takes the place of Qt's own line-edit interface, whose faults are listed
// in doc/design.md, "Qt's faults". Here:
//
// - a text query by word or sentence ends at the ends of the text;
// - every offset of an edit is clamped to the text;
// - an offset outside the text has an empty rectangle before anything is
//   laid out;
// - a character's rectangle is where the field draws it (frame, margins,
//   scrolling, direction and a composed text included), in the rows of the
//   field's caret, read from a layout of the field's text of this
//   interface's own, made when a client first asks and kept while the text,
//   font, direction and composition stay; rangeRect joins a range's
//   rectangles (the bus filter, busfilter.h, answers GetRangeExtents with
//   it).
class TEditAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TEditAccessible(QLineEdit* edit);
    ~TEditAccessible() override;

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
    // The rectangle of every character from startOffset to endOffset, both
    // included, as AT-SPI's GetRangeExtents joins them: the union of their
    // characterRect, or for a long range the glyphs' places joined, which
    // holds the same characters' ink; in time linear in the part of the
    // range inside the text.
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

private:
    // The field's text laid out as the field lays it out, and what was read
    // of it; kept while it holds (editaccessible.cpp).
    class TLaidOut;
    // Where the field's line stands on the screen: the x of the layout's
    // origin (from the caret's rectangle), and the caret's rows.
    struct TPlacement {
        int originX;
        int top;
        int height;
    };

    QLineEdit* LineEdit() const;
    // The layout of the field's current text, made anew only where the
    // kept one no longer holds; null where the text is too wide for Qt to
    // place its characters.
    const TLaidOut* LaidOut() const;
    TPlacement Placement(const TLaidOut& text) const;
    QRect CharacterRect(const TLaidOut& text, const TPlacement& placement, int offset) const;
    // Whether the text may be told at all (not a password field).
    bool ShowsText() const;
    // Turns the caret (-2) and the end (-1) into offsets.
    int ResolvedOffset(int offset) const;
    // `offset` moved into the text: 0 to its length.
    int ClampedOffset(int offset) const;
    // The end of a range to edit: -1 for the end of the text (as the bridge
    // reads it for a range to copy or cut), else moved into the text.
    int ClampedEnd(int offset) const;

    mutable std::unique_ptr<TLaidOut> laidOut_;
    QMetaObject::Connection dropOnEdit_;
};
