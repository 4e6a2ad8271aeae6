#pragma once

#include <QHash>
#include <QTextLine>

#include <optional>
#include <vector>

class QTextLayout;
class QTextEngine;

// Where every offset of a text laid out on one line stands, read from the
// line's shaped glyphs once: the numbers Qt's QTextLine::cursorToX and
// QTextLine::glyphRuns give for an offset, in constant time each.
//
// Qt's own calls walk the line for every offset they are asked about
// (cursorToX adds up the advance of every glyph left of the offset, and
// glyphRuns reorders every item of the line), so that asking them offset by
// offset costs quadratic time in the length of the line, whatever its
// directions: a pasted page of 30,000 characters freezes the program for
// minutes. Here the items of the line are reordered once and the advances
// of each item's glyphs added up once; each offset is then answered with
// the same arithmetic on Qt's own fixed-point numbers, so that the answers
// are Qt's to the last 1/64 of a pixel. This reads Qt's private text engine
// (qtextengine_p.h): its layout of the line is the one the field draws, and
// no public call gives it in less than quadratic time. The rules followed
// are those of QTextLine::cursorToX and QTextLine::glyphRuns in Qt 6.4.2 and
// 6.8.2, the same in both but for two details of the glyph places (see
// linegeometry.cpp). The layout is the field's own where it can be read
// (editaccessible.cpp), so that the text is not laid out a second time.
class TLineGeometry {
public:
    // `layout` holds one line, laid out, and must outlive this geometry.
    explicit TLineGeometry(const QTextLayout& layout);

    // Whether the layout still holds the line read: the same layout data
    // and line. (A new text of the layout is not seen here.)
    bool Holds() const;

    // QTextLine::cursorToX(offset, edge) on the layout's line.
    qreal CursorX(int offset, QTextLine::Edge edge) const;
    // The x of the first glyph that QTextLine::glyphRuns(offset, 1) gives
    // for the character at `offset`; none where it gives no glyph.
    std::optional<qreal> GlyphX(int offset) const;

private:
    struct TItem {
        qint64 cursorLeft = 0;  // cursorToX's x of the item's left end, in 1/64 pixel
        qint64 glyphLeft = 0;   // glyphRuns' x of it
        std::size_t firstGlyph = 0;  // where its glyphs begin in the arrays below
    };

    // The sum of the advances (in 1/64 pixel) of an item's glyphs from
    // `from` up to `to`, as cursorToX adds them up (no glyph it does not
    // draw), and as glyphRuns adds them up.
    qint64 CursorSum(int item, int from, int to) const;
    qint64 GlyphSum(int item, int from, int to) const;
    // Sets `left` of each item from `firstItem_` to `lastItem` to where it
    // begins on a line ending at `lineEnd` that begins at `x`: adding up
    // the glyphs of each item on the line, up to the first glyph of its
    // last cluster (`toLastCluster`, as cursorToX) or all of them.
    void PlaceItems(int lastItem, int lineEnd, qint64 x, qint64 TItem::*left, bool toLastCluster);
    // Qt's own cursorToX at `pos` (on the line, at a grapheme boundary),
    // where its rule takes an item off the line: at the line's end, an item
    // beyond it (Qt then reorders those items too).
    qreal QtCursorX(int pos, QTextLine::Edge edge) const;

    const QTextLayout* layout_;
    QTextEngine* engine_;
    const void* layoutData_ = nullptr;
    int itemCount_ = 0;
    int from_ = 0;
    int lineEnd_ = 0;       // cursorToX's end of the line: its trailing spaces included
    int glyphLineEnd_ = 0;  // glyphRuns' end of it
    int firstItem_ = -1;
    int lastItem_ = -1;
    int glyphLastItem_ = -1;
    qint64 cursorBase_ = 0;
    qint64 glyphBase_ = 0;
    qint64 lineRight_ = 0;  // the line's right end: no x lies further right
    bool rightToLeft_ = false;
    bool wraps_ = false;
    bool visualMovement_ = false;
    std::vector<TItem> items_;
    // For each glyph of each item of the line, and one past its last: the
    // sums of the advances before it (glyphRuns' own only with Qt 6.4,
    // where they differ from cursorToX's), and the next start of a cluster
    // after it.
    std::vector<qint64> cursorSums_;
    std::vector<qint64> glyphSums_;
    std::vector<int> nextCluster_;
    // For each offset of the line: the next grapheme boundary at or after
    // it, and where the run of offsets that share its glyph begins and ends.
    std::vector<int> boundary_;
    std::vector<int> runStart_;
    std::vector<int> runEnd_;
    mutable QHash<qint64, qreal> asked_;
};
