#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

class QLineEdit;

// What a screen reader reads of a TEdit: the same as Qt tells of any line
// edit (name from its label, value, caret, selection, editing), except that
// every text query by word or sentence ends.
//
// Qt 6.4's own answer to "the word (or sentence) at offset N" never returns
// when N is the length of the text, or when the text starts with a space and
// N is 0: its search for the end of the segment runs off the text and loops.
// A screen reader asks exactly that for Ctrl+Left at the end of a field, and
// the program would freeze. Here the segment at the end of the text is the
// last one (as GTK answers), and the search stops at the ends of the text.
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
};

// The accessible factory for the program's field class TEdit; installed once
// by the first TEdit made.
QAccessibleInterface* EditAccessibleFactory(const QString& className, QObject* object);
