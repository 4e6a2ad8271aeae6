#include "accessible/linegeometry.h"

#include <QTextLayout>
#include <QtGlobal>
#include <QtGui/private/qtextengine_p.h>

#include <algorithm>

namespace {

qint64 Raw(QFixed value) { return value.value(); }

// QFixed::toReal.
qreal ToReal(qint64 raw) { return qreal(raw) / qreal(64); }

// glyphRuns adds up the glyphs of an item left of a range from their
// advances; Qt 6.4.2 counts the glyphs it does not draw too, 6.8.2 leaves
// them out, as cursorToX does. And 6.4.2's glyphRuns keeps a run of a font
// without a drawn glyph in it, 6.8.2's drops it and gives the next one
// first. Only those two releases were read; 6.5, which brought
// glyphRuns' retrieval flags, is taken as the border.
constexpr bool kGlyphRunsCountUndrawn = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);
constexpr bool kGlyphRunsKeepEmpty = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

// The items of the line from `first` to `last`, left to right.
std::vector<int> VisualOrder(const QTextEngine& engine, int first, int last)
{
    const int count = first >= 0 && last >= first ? last - first + 1 : 0;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::vector<quint8> levels(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        levels[static_cast<std::size_t>(i)] = engine.layoutData->items[first + i].analysis.bidiLevel;
    if (count > 0)
        QTextEngine::bidiReorder(count, levels.data(), order.data());
    for (int& item : order)
        item += first;
    return order;
}

} // namespace

TLineGeometry::TLineGeometry(const QTextLayout& layout) : layout_(&layout), engine_(layout.engine())
{
    QTextEngine& engine = *engine_;
    if (!engine.layoutData)
        engine.itemize();
    const QScriptLine& line = engine.lines[0];
    from_ = line.from;
    lineEnd_ = line.from + line.length + line.trailingSpaces;
    glyphLineEnd_ = line.from + line.length;
    const QFixed aligned = line.x + engine.alignLine(line);
    cursorBase_ = Raw(aligned - engine.leadingSpaceWidth(line));
    glyphBase_ = Raw(aligned);
    lineRight_ = Raw(line.x + line.width);
    wraps_ = engine.option.wrapMode() != QTextOption::NoWrap;
    rightToLeft_ = engine.isRightToLeft();
    visualMovement_ = engine.visualCursorMovement();
    const QScriptItemArray& items = engine.layoutData->items;
    layoutData_ = engine.layoutData;
    itemCount_ = static_cast<int>(items.size());
    items_.resize(static_cast<std::size_t>(items.size()));
    if (items.isEmpty() || !engine.attributes() || lineEnd_ <= from_)
        return;
    engine.shapeLine(line);
    firstItem_ = engine.findItem(from_);
    lastItem_ = engine.findItem(lineEnd_ - 1, firstItem_);
    if (firstItem_ < 0 || lastItem_ < firstItem_)
        return;

    // Every offset on the line moved on to the next grapheme boundary, as
    // cursorToX moves it.
    const QCharAttributes* attributes = engine.attributes();
    boundary_.resize(static_cast<std::size_t>(lineEnd_ - from_) + 1);
    boundary_.back() = lineEnd_;
    for (int pos = lineEnd_ - 1; pos >= from_; --pos)
        boundary_[static_cast<std::size_t>(pos - from_)] =
            attributes[pos].graphemeBoundary ? pos : boundary_[static_cast<std::size_t>(pos - from_) + 1];

    runStart_.assign(static_cast<std::size_t>(lineEnd_ - from_), 0);
    runEnd_.assign(static_cast<std::size_t>(lineEnd_ - from_), 0);
    for (int item = firstItem_; item <= lastItem_; ++item) {
        const QScriptItem& si = items[item];
        if (!si.num_glyphs)
            engine.shape(item);
        TItem& mine = items_[static_cast<std::size_t>(item)];
        mine.firstGlyph = cursorSums_.size();
        if (si.analysis.flags >= QScriptAnalysis::TabOrObject) {
            cursorSums_.push_back(0);
            if (kGlyphRunsCountUndrawn)
                glyphSums_.push_back(0);
            nextCluster_.push_back(0);
            continue;
        }
        const QGlyphLayout glyphs = engine.shapedGlyphs(&si);
        qint64 cursorSum = 0;
        qint64 glyphSum = 0;
        for (int g = 0; g < si.num_glyphs; ++g) {
            cursorSums_.push_back(cursorSum);
            if (kGlyphRunsCountUndrawn)
                glyphSums_.push_back(glyphSum);
            const qint64 advance = Raw(glyphs.advances[g] + QFixed::fromFixed(glyphs.justifications[g].space_18d6));
            const bool drawn = !glyphs.attributes[g].dontPrint;
            cursorSum += drawn ? advance : 0;
            glyphSum += advance;
        }
        cursorSums_.push_back(cursorSum);
        if (kGlyphRunsCountUndrawn)
            glyphSums_.push_back(glyphSum);
        // The next start of a cluster after each glyph.
        const std::size_t base = nextCluster_.size();
        nextCluster_.resize(base + static_cast<std::size_t>(si.num_glyphs) + 1);
        nextCluster_[base + static_cast<std::size_t>(si.num_glyphs)] = si.num_glyphs;
        for (int g = si.num_glyphs - 1; g >= 0; --g) {
            const int after = g + 1;
            nextCluster_[base + static_cast<std::size_t>(g)] =
                after >= si.num_glyphs || glyphs.attributes[after].clusterStart
                    ? after
                    : nextCluster_[base + static_cast<std::size_t>(after)];
        }
        // The runs of offsets that share a glyph.
        const unsigned short* logClusters = engine.logClusters(&si);
        const int begin = std::max(si.position, from_);
        const int end = std::min(si.position + engine.length(item), lineEnd_);
        for (int pos = begin; pos < end; ++pos) {
            const bool same = pos > begin && logClusters[pos - si.position] == logClusters[pos - 1 - si.position];
            runStart_[static_cast<std::size_t>(pos - from_)] = same ? runStart_[static_cast<std::size_t>(pos - 1 - from_)] : pos;
        }
        for (int pos = end - 1; pos >= begin; --pos) {
            const bool same = pos + 1 < end && logClusters[pos - si.position] == logClusters[pos + 1 - si.position];
            runEnd_[static_cast<std::size_t>(pos - from_)] = same ? runEnd_[static_cast<std::size_t>(pos + 1 - from_)] : pos + 1;
        }
    }

    // Where each item of the line begins, left to right: as cursorToX adds
    // up the items before the cursor's, over the line with its trailing
    // spaces and up to the first glyph of its last cluster; and as
    // glyphRuns walks them, over the line without them, every glyph of it.
    PlaceItems(lastItem_, lineEnd_, cursorBase_, &TItem::cursorLeft, true);
    if (glyphLineEnd_ <= from_)
        return;
    glyphLastItem_ = engine.findItem(glyphLineEnd_ - 1, firstItem_);
    PlaceItems(glyphLastItem_, glyphLineEnd_, glyphBase_, &TItem::glyphLeft, false);
}

void TLineGeometry::PlaceItems(int lastItem, int lineEnd, qint64 x, qint64 TItem::*left, bool toLastCluster)
{
    const QTextEngine& engine = *engine_;
    for (const int item : VisualOrder(engine, firstItem_, lastItem)) {
        const QScriptItem& si = engine.layoutData->items[item];
        items_[static_cast<std::size_t>(item)].*left = x;
        if (si.analysis.flags >= QScriptAnalysis::TabOrObject) {
            x += Raw(si.width);
            continue;
        }
        const int itemLength = engine.length(item);
        const int start = std::max(from_, si.position);
        const int end = std::min(lineEnd, si.position + itemLength);
        const unsigned short* logClusters = engine.logClusters(&si);
        int glyphEnd = si.num_glyphs;
        if (end != si.position + itemLength)
            glyphEnd = toLastCluster ? logClusters[end - si.position - 1] + 1 : logClusters[end - si.position];
        x += CursorSum(item, logClusters[start - si.position], glyphEnd);
    }
}

bool TLineGeometry::Holds() const
{
    if (engine_->layoutData != layoutData_ || engine_->lines.size() != 1 || !layoutData_ ||
        engine_->layoutData->items.size() != itemCount_)
        return false;
    const QScriptLine& line = engine_->lines[0];
    return line.from == from_ && line.from + line.length + line.trailingSpaces == lineEnd_ &&
           line.from + line.length == glyphLineEnd_;
}

qint64 TLineGeometry::CursorSum(int item, int from, int to) const
{
    if (to <= from)
        return 0;
    const std::size_t base = items_[static_cast<std::size_t>(item)].firstGlyph;
    return cursorSums_[base + static_cast<std::size_t>(to)] - cursorSums_[base + static_cast<std::size_t>(from)];
}

qint64 TLineGeometry::GlyphSum(int item, int from, int to) const
{
    if (!kGlyphRunsCountUndrawn)
        return CursorSum(item, from, to);
    if (to <= from)
        return 0;
    const std::size_t base = items_[static_cast<std::size_t>(item)].firstGlyph;
    return glyphSums_[base + static_cast<std::size_t>(to)] - glyphSums_[base + static_cast<std::size_t>(from)];
}

qreal TLineGeometry::QtCursorX(int pos, QTextLine::Edge edge) const
{
    // Qt's answer depends on the offset only as moved onto the line and on
    // to a grapheme boundary: kept, so that it is asked once.
    const qint64 key = qint64{pos} * 2 + (edge == QTextLine::Trailing ? 1 : 0);
    auto found = asked_.constFind(key);
    if (found == asked_.constEnd())
        found = asked_.insert(key, layout_->lineAt(0).cursorToX(pos, edge));
    return *found;
}

qreal TLineGeometry::CursorX(int offset, QTextLine::Edge edge) const
{
    const QTextEngine& engine = *engine_;
    if (firstItem_ < 0 || visualMovement_)
        return layout_->lineAt(0).cursorToX(offset, edge);
    int pos = std::clamp(offset, from_, lineEnd_);
    pos = boundary_[static_cast<std::size_t>(pos - from_)];
    const QScriptItemArray& items = engine.layoutData->items;
    int itm = pos == lineEnd_ ? engine.findItem(pos - 1) : engine.findItem(pos);
    if (itm < firstItem_ || itm > lastItem_)
        return QtCursorX(pos, edge);
    const QScriptItem* si = &items[itm];
    // At the border of two items of different levels, the one of the
    // paragraph's direction (Qt compares the item's start plus its number
    // of glyphs with the offset, and so does this).
    if (si->analysis.bidiLevel % 2 != int(rightToLeft_)) {
        int neighbor = itm;
        if (neighbor > 0 && si->position == pos)
            --neighbor;
        else if (neighbor < items.size() - 1 && si->position + si->num_glyphs == pos)
            ++neighbor;
        if (neighbor != itm && si->analysis.bidiLevel != items[neighbor].analysis.bidiLevel)
            itm = neighbor;
        if (itm < firstItem_ || itm > lastItem_)
            return QtCursorX(pos, edge);
        si = &items[itm];
    }
    const int length = engine.length(itm);
    const int at = std::clamp(pos - si->position, 0, length);
    const QGlyphLayout glyphs = engine.shapedGlyphs(si);
    const unsigned short* logClusters = engine.logClusters(si);
    int glyphPos = at == length ? si->num_glyphs : logClusters[at];
    if (edge == QTextLine::Trailing && glyphPos < si->num_glyphs)
        glyphPos = nextCluster_[items_[static_cast<std::size_t>(itm)].firstGlyph + static_cast<std::size_t>(glyphPos)];
    const bool reverse = si->analysis.bidiLevel % 2;
    qint64 x = items_[static_cast<std::size_t>(itm)].cursorLeft;
    if (si->analysis.flags >= QScriptAnalysis::TabOrObject) {
        if (at == (reverse ? 0 : length))
            x += Raw(si->width);
    } else {
        const int end = std::min(lineEnd_, si->position + length) - si->position;
        // A cursor inside a glyph of several characters (a ligature) stands
        // the share of its advance of the characters before it.
        QFixed inLigature;
        if (at > 0 && logClusters[at - 1] == glyphPos) {
            const int runStart = runStart_[static_cast<std::size_t>(si->position + at - 1 - from_)];
            const int inCluster = si->position + at - runStart;
            const int runEnd = runEnd_[static_cast<std::size_t>(runStart - from_)];
            const int clusterLength = std::min(runEnd, si->position + end) - runStart;
            if (clusterLength > 0)
                inLigature = glyphs.advances[glyphPos] * inCluster / clusterLength;
        }
        if (reverse) {
            const int glyphEnd = end == length ? si->num_glyphs : logClusters[end];
            x += CursorSum(itm, glyphPos, glyphEnd) - Raw(inLigature);
        } else {
            const int glyphStart = logClusters[std::max(from_ - si->position, 0)];
            x += CursorSum(itm, glyphStart, glyphPos) + Raw(inLigature);
        }
    }
    if (wraps_ && x > lineRight_)
        x = lineRight_;
    if (wraps_ && x < 0)
        x = 0;
    return ToReal(x);
}

std::optional<qreal> TLineGeometry::GlyphX(int offset) const
{
    const QTextEngine& engine = *engine_;
    if (firstItem_ < 0 || glyphLastItem_ < firstItem_ || offset < from_ || offset >= glyphLineEnd_)
        return std::nullopt;
    const int item = engine.findItem(offset);
    if (item < firstItem_ || item > glyphLastItem_)
        return std::nullopt;
    const QScriptItem& si = engine.layoutData->items[item];
    if (si.analysis.flags >= QScriptAnalysis::TabOrObject)
        return std::nullopt;
    const bool rtl = si.analysis.bidiLevel % 2;
    const int itemLength = engine.length(item);
    const int itemStart = std::max(from_, si.position);
    const int itemEnd = std::min(glyphLineEnd_, si.position + itemLength);
    const int relative = offset - si.position;
    const unsigned short* logClusters = engine.logClusters(&si);
    // The glyphs of the character's cluster.
    const int glyphsStart = logClusters[relative];
    const int nextGlyph = relative < itemLength - 1 ? logClusters[relative + 1] : si.num_glyphs;
    const int glyphsEnd = std::max(glyphsStart, nextGlyph - 1);
    qint64 x = items_[static_cast<std::size_t>(item)].glyphLeft;
    if (relative != itemStart - si.position && !rtl)
        x += GlyphSum(item, logClusters[itemStart - si.position], glyphsStart);
    else if (relative != itemEnd - si.position - 1 && rtl)
        x += GlyphSum(item, glyphsEnd + 1, logClusters[itemEnd - 1 - si.position] + 1);
    // The range's glyphs come in runs of one font each (the font's number
    // in the top byte of a glyph), from the left, or from the right where
    // the item runs right to left; the first run drawing a glyph gives the
    // first position.
    const QGlyphLayout glyphs = engine.shapedGlyphs(&si);
    const auto fontOf = [&](int g) { return glyphs.glyphs[g] >> 24; };
    int start = rtl ? glyphsEnd : glyphsStart;
    while (rtl ? start >= glyphsStart : start <= glyphsEnd) {
        int end = start;  // the run's other end, inclusive
        while (rtl ? end - 1 >= glyphsStart && fontOf(end - 1) == fontOf(start)
                   : end + 1 <= glyphsEnd && fontOf(end + 1) == fontOf(start))
            rtl ? --end : ++end;
        const int low = std::min(start, end);
        const int high = std::max(start, end);
        qint64 drawnAdvance = 0;  // of the glyphs it draws
        int firstDrawn = -1;
        for (int g = low; g <= high; ++g) {
            if (glyphs.attributes[g].dontPrint)
                continue;
            if (firstDrawn < 0)
                firstDrawn = g;
            drawnAdvance += Raw(glyphs.advances[g] + QFixed::fromFixed(glyphs.justifications[g].space_18d6));
        }
        if (firstDrawn >= 0) {
            const qint64 inRun = rtl ? drawnAdvance - Raw(glyphs.advances[firstDrawn]) : 0;
            return ToReal(x) + ToReal(inRun + Raw(glyphs.offsets[firstDrawn].x));
        }
        // A run that draws nothing: Qt 6.4 gives it first, without a
        // place; 6.8 drops it, and it moves the next one by nothing.
        if (kGlyphRunsKeepEmpty)
            return std::nullopt;
        start = rtl ? low - 1 : high + 1;
    }
    return std::nullopt;
}
