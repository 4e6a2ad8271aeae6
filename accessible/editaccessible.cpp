#include "accessible/editaccessible.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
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
#include <memory>
#include <optional>
#include <vector>

namespace {

// The field draws its text on one line, and QTextLine::cursorToX adds up
// every glyph left of the offset it is asked about: offset by offset, a long
// line costs quadratic time. The text is therefore laid out as one layout of
// many short lines, and each line's offsets are read from a layout of the
// line's text alone (see TLines).
//
// A line may end only where no run of the other direction reaches across
// the end, so that the line's characters stand side by side on the one line
// as they stand on their own line: right after a strong character of the
// paragraph's own direction (left to right in a paragraph that runs left to
// right, right to left in one that runs right to left) that lies outside
// every explicit embedding, override and isolate, or after the marks and
// spaces that follow one (QTextLayout ends a line after its spaces). Such a
// character has the paragraph's own level, so the bidirectional reordering
// of the one line never takes characters across it. The lines then follow one another on
// the one line from the left in a paragraph that runs left to right, from
// the right in one that runs right to left. Shaping is the same: it is done
// for the whole text, before the lines are cut.
constexpr int kLineColumns = 64;
// The x at which QTextLayout ends every line, as it ends the field's one
// line (QFIXED_MAX in Qt's qfixed_p.h, in pixels): every offset further
// right has this x.
constexpr qreal kLineEndX = std::numeric_limits<int>::max() / 256;
// The depth of explicit embeddings up to which a line may still end: far
// below the depth of 125 levels at which the bidirectional algorithm stops
// counting them (QBidiAlgorithm, MaxDepth, in Qt's qtextengine.cpp), so
// that no embedding is ever dropped.
constexpr std::size_t kCutDepth = 60;
// How far the level of a character inside a right-to-left run is looked
// for around it (marks on it, signs next to a number).
constexpr int kLevelReach = 32;

// Which ends of lines leave every x as on one line.
enum class TCuts {
    None,         // tabs in a text that holds anything right to left
    AfterStrong,  // only where `at` allows it
    Anywhere,     // a paragraph that runs left to right, nothing right to left
};

// A run of right-to-left text in a paragraph that runs left to right, from
// its first right-to-left letter or Arabic digit to its last right-to-left letter or number
// (with the marks on it, and the percent or degree signs after a number),
// with no left-to-right letter in it: every character of it has level 1
// (letters, marks and the spaces and punctuation between them) or 2
// (numbers), and every character around it level 0. On the one line the run
// stands reversed: its pieces, cut after spaces between letters or numbers
// of the run, stand from its right end to its left, each as it stands on a
// line of its own that runs right to left.
struct TRun {
    int start;
    int end;
};

struct TCutPlan {
    bool rightToLeft = false;  // the paragraph runs right to left
    bool explicitLevels = false;  // the text holds embeddings, overrides or isolates
    TCuts cuts = TCuts::Anywhere;
    // For TCuts::AfterStrong: whether a line may end at an offset.
    std::vector<bool> at;
    // The right-to-left runs, in the order of the text; a line ends at each
    // end of a run.
    std::vector<TRun> runs;

    bool Allows(qsizetype end, qsizetype length) const
    {
        return end >= length || (end > 0 && (cuts == TCuts::Anywhere || at[static_cast<std::size_t>(end)]));
    }
};

// Whether a line may end before `ch`: not inside a character of two code
// units, nor before a mark or a joiner that belongs to the character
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

// Whether a character of a right-to-left run is a letter or a number of
// it, a mark taken for the letter or number before it.
bool IsRunCharacter(QChar::Direction direction)
{
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirEN:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

// Finds the right-to-left runs of a paragraph that runs left to right
// without explicit embeddings, overrides, isolates or tabs (see TRun), and
// where their lines may end. A European number takes the direction of the
// strong character before it: after a left-to-right letter (or at the
// start) it is left to right and ends a run's stretch, after a right-to-left
// one it belongs to the run; an Arabic number always does, and may begin a
// run.
void PlanRuns(const QString& text, TCutPlan& plan)
{
    const int length = static_cast<int>(text.size());
    // The class of the character a code unit belongs to.
    const auto dir = [&](int i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate())
            return QChar::direction(QChar::surrogateToUcs4(ch, text.at(i + 1)));
        if (ch.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
            return QChar::direction(QChar::surrogateToUcs4(text.at(i - 1), ch));
        return ch.direction();
    };
    int first = -1;      // the stretch's first right-to-left letter or Arabic digit
    int last = -1;       // the end of its last letter or number, with the marks on it
    bool lastIsEuropean = false;
    bool noRun = false;  // the stretch holds a letter or number of two code units
    bool afterLeft = true;  // the strong character before is left to right, or none
    const auto close = [&] {
        if (first >= 0 && !noRun && (last >= length || StartsCharacter(text.at(last)))) {
            plan.runs.push_back({first, last});
            plan.at[static_cast<std::size_t>(first)] = true;
            plan.at[static_cast<std::size_t>(last)] = true;
            // Inside the run: after a space between two of its letters or
            // numbers (all of level 1 or 2, the space of level 1).
            for (int p = first + 2; p < last; ++p) {
                if (dir(p - 1) != QChar::DirWS || !IsRunCharacter(dir(p)))
                    continue;
                int base = p - 2;
                while (base > first && text.at(base).isMark())
                    --base;
                if (IsRunCharacter(dir(base)))
                    plan.at[static_cast<std::size_t>(p)] = true;
            }
        }
        first = last = -1;
        noRun = false;
        lastIsEuropean = false;
    };
    for (int i = 0; i < length; ++i) {
        const QChar::Direction direction = dir(i);
        if (text.at(i).isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            // A character of two code units: a run never ends inside it.
            if (direction == QChar::DirL) {
                close();
                afterLeft = true;
            } else if (IsRunCharacter(direction)) {
                first = -1;  // no run where its letters or numbers need two units
                noRun = true;
                last = i + 2;
                afterLeft = afterLeft && direction != QChar::DirR && direction != QChar::DirAL;
            }
            ++i;
            continue;
        }
        switch (direction) {
        case QChar::DirL:
            close();
            afterLeft = true;
            break;
        case QChar::DirEN:
            if (afterLeft) {
                close();
            } else {
                last = i + 1;
                lastIsEuropean = true;
            }
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (first < 0)
                first = i;
            afterLeft = false;
            last = i + 1;
            lastIsEuropean = false;
            break;
        case QChar::DirAN:
            if (first < 0)
                first = i;
            last = i + 1;
            lastIsEuropean = false;
            break;
        case QChar::DirNSM:
            if (last == i)
                last = i + 1;
            break;
        case QChar::DirET:
            if (lastIsEuropean && last == i)
                last = i + 1;
            break;
        default:
            break;
        }
    }
    close();
}

// The paragraph's direction as the field's layout finds it (the first
// strong character outside isolates, QString::isRightToLeft), and where
// its lines may end. The explicit embeddings, overrides and isolates are
// followed as the bidirectional algorithm follows them: an embedding or
// override ends at its PDF, an isolate at its PDI together with every
// embedding opened inside it, and a PDF or PDI without one open does
// nothing.
TCutPlan PlanCuts(const QString& text)
{
    TCutPlan plan;
    plan.rightToLeft = text.isRightToLeft();
    const qsizetype length = text.size();
    plan.at.assign(static_cast<std::size_t>(length) + 1, false);
    std::vector<bool> isolates;  // the open embeddings: true for an isolate
    qsizetype openIsolates = 0;
    bool tooDeep = false;  // no end of a line from here on
    bool afterOwn = false;  // the character before has the paragraph's level
    bool otherDirection = plan.rightToLeft;
    bool tab = false;
    for (qsizetype i = 0; i < length; ++i) {
        char32_t code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // A strong character of the paragraph's direction, or a mark that
        // takes its direction from one, or a space after them: each has the
        // paragraph's own level.
        bool own = false;
        switch (QChar::direction(code)) {
        case QChar::DirNSM:
        case QChar::DirWS:
            own = afterOwn;
            break;
        case QChar::DirL:
            own = !plan.rightToLeft;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            own = plan.rightToLeft;
            otherDirection = true;
            break;
        case QChar::DirAN:
            otherDirection = true;
            break;
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
            otherDirection = true;
            plan.explicitLevels = true;
            isolates.push_back(false);
            break;
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            otherDirection = true;
            plan.explicitLevels = true;
            isolates.push_back(true);
            ++openIsolates;
            break;
        case QChar::DirPDF:
            if (!isolates.empty() && !isolates.back())
                isolates.pop_back();
            break;
        case QChar::DirPDI:
            if (openIsolates > 0) {
                while (!isolates.back())
                    isolates.pop_back();
                isolates.pop_back();
                --openIsolates;
            }
            break;
        default:
            tab = tab || code == u'\t';
            break;
        }
        tooDeep = tooDeep || isolates.size() >= kCutDepth;
        afterOwn = own && isolates.empty() && !tooDeep;
        if (afterOwn && (i + 1 >= length || StartsCharacter(text.at(i + 1))))
            plan.at[static_cast<std::size_t>(i) + 1] = true;
    }
    if (!otherDirection) {
        plan.at.clear();
        plan.cuts = TCuts::Anywhere;
    } else if (tab) {
        // A tab ends a run of the other direction, and its width on the
        // one line depends on where it stands there.
        plan.at.clear();
        plan.cuts = TCuts::None;
    } else {
        plan.cuts = TCuts::AfterStrong;
        if (!plan.rightToLeft && !plan.explicitLevels)
            PlanRuns(text, plan);
    }
    return plan;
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

// The advance of each character asked for so far, alone in the font: in
// whole pixels (QFontMetrics), the width of a character's rectangle; or
// exactly as the layout gives it (QFontMetricsF), for spaces.
template <typename Metrics, typename Advance>
class TAdvanceCache {
public:
    explicit TAdvanceCache(const QFont& font) : metrics_(font) {}

    Advance Of(QChar ch) const
    {
        auto found = advances_.constFind(ch.unicode());
        if (found == advances_.constEnd())
            found = advances_.insert(ch.unicode(), metrics_.horizontalAdvance(QString(ch)));
        return *found;
    }

private:
    Metrics metrics_;
    mutable QHash<char16_t, Advance> advances_;
};
using TAdvances = TAdvanceCache<QFontMetrics, int>;
using TExactAdvances = TAdvanceCache<QFontMetricsF, qreal>;

// Where `line` draws the character `ch` at `offset`: the x of its leading
// edge, the cursor's x before it, which is its right edge where it runs
// right to left. At the start of a run of the other direction than the
// paragraph's, Qt's cursorToX answers both edges with the end of the run
// before it (QTextLine::cursorToX takes the neighbouring item there); there
// the glyph's own place is its left edge.
struct TEdge {
    qreal lead;  // the cursor's x before the character
    qreal x;
    bool right;  // x is the character's right edge
};

// `glyphShift` is how far right of the glyphs' places (QTextLine::
// glyphRuns) the line's cursor positions stand: the width of a right-to-left
// line's trailing spaces, which stand at its left end, where the line is not
// the last of its layout (QTextLineItemIterator leaves them out).
TEdge CharacterEdge(const QTextLine& line, int offset, QChar ch, qreal glyphShift = 0)
{
    const qreal lead = line.cursorToX(offset, QTextLine::Leading);
    const qreal trail = line.cursorToX(offset, QTextLine::Trailing);
    if (lead != trail || !StartsCharacter(ch))
        return {lead, lead, trail < lead};
    const QList<QGlyphRun> runs = line.glyphRuns(offset, 1);
    if (runs.isEmpty() || runs.first().positions().isEmpty())
        return {lead, lead, false};
    return {lead, runs.first().positions().first().x() + glyphShift, false};
}

// The x of every offset of the field's text on its one line, from one
// layout of the text in many short lines. Where the lines stand on the one
// line is known once they are laid out; the x of a line's offsets is read
// when a call first needs one of them, from a layout of the line's text
// alone (cursorToX on a line of the one layout also adds up every glyph of
// its first item before the line, up to 4,096 of them in a long word).
class TLines {
public:
    // Null where the text cannot be cut (TCuts::None) or the layout does
    // not go as planned.
    static std::unique_ptr<TLines> Make(const QString& text, const QFont& font)
    {
        TCutPlan plan = PlanCuts(text);
        if (plan.cuts == TCuts::None)
            return nullptr;
        std::unique_ptr<TLines> lines(new TLines(text, font, std::move(plan)));
        if (!lines->Lay())
            return nullptr;
        return lines;
    }

    // The cursor's x before `offset`.
    int X(int offset) const
    {
        const int x = x_[static_cast<std::size_t>(offset)];
        if (x != kUnknown)
            return x;
        Read(PieceOf(offset));
        return x_[static_cast<std::size_t>(offset)];
    }

    // The x of the left edge of the character at `offset`, `advance` wide.
    int Left(int offset) const
    {
        if (left_.empty())
            return X(offset);  // nothing runs right to left
        const int left = left_[static_cast<std::size_t>(offset)];
        if (left != kUnknown)
            return left;
        Read(PieceOf(offset));
        return left_[static_cast<std::size_t>(offset)];
    }

private:
    static constexpr int kUnknown = std::numeric_limits<int>::min();

    // One line of the layout: its offsets, and the x on the one line of
    // the left edge of its text.
    struct TPiece {
        int start;
        int end;
        qreal origin;
        // A piece of a right-to-left run: read from a layout of its own
        // that runs right to left.
        bool run = false;
        // For the first piece of a run: the cursor's x before it, the end of
        // the text before the run (Qt's cursorToX takes the item before a
        // run of the other direction), which is the run's left end.
        bool runStart = false;
        qreal startX = 0;
        qreal lineX = 0;  // of a piece of a run: where its line of the layout stands
    };

    TLines(const QString& text, const QFont& font, TCutPlan plan)
        : text_(text), font_(font), plan_(std::move(plan)), tabs_(font), layout_(text, font),
          x_(static_cast<std::size_t>(text.size()) + 1, kUnknown)
    {
        if (plan_.cuts != TCuts::Anywhere)
            left_.assign(static_cast<std::size_t>(text.size()), kUnknown);
        layout_.setTextOption(FieldTextOption(QTextOption::WrapAnywhere,
                                              plan_.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight));
        layout_.setCacheEnabled(true);
    }

    int Length() const { return static_cast<int>(text_.size()); }

    std::size_t PieceOf(int offset) const
    {
        const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                            [](int at, const TPiece& piece) { return at < piece.start; });
        return static_cast<std::size_t>(after - pieces_.begin()) - 1;
    }

    // Cuts the text into lines and places them on the one line.
    bool Lay()
    {
        const int length = Length();
        const bool leftToRight = !plan_.rightToLeft;
        std::vector<qreal> widths;  // of each line, right to left
        qreal before = 0;            // left to right: where the next line begins
        // Every end of a right-to-left run ends a line.
        std::vector<int> runEnds;
        for (const TRun& run : plan_.runs) {
            runEnds.push_back(run.start);
            runEnds.push_back(run.end);
        }
        auto nextRunEnd = runEnds.begin();
        auto run = plan_.runs.begin();  // the run at or after the line
        layout_.beginLayout();
        for (int start = 0;;) {
            QTextLine line = layout_.createLine();
            if (!line.isValid() || line.textStart() != start)
                return false;
            while (nextRunEnd != runEnds.end() && *nextRunEnd <= start)
                ++nextRunEnd;
            const int limit = nextRunEnd != runEnds.end() ? *nextRunEnd : length;
            // Where the line is to end: at the last place within its
            // columns where it may, after a space where there is one (such
            // a line is read from the layout itself, see Read), else at the
            // first place after them.
            int target = std::min({start + kLineColumns, length, limit});
            for (int at = target; at > start; --at) {
                if (plan_.Allows(at, length) && text_.at(at - 1).direction() == QChar::DirWS) {
                    target = at;
                    break;
                }
            }
            while (target > start && !plan_.Allows(target, length))
                --target;
            if (target == start) {
                target = std::min(start + kLineColumns, length);
                while (!plan_.Allows(target, length))
                    ++target;
                target = std::min(target, limit);
            }
            // Columns count characters, a mark or a surrogate pair with the
            // character it belongs to; where they do not stand one for one,
            // the line is laid out again, back or on to a place where it may
            // end.
            int columns = target - start;
            // Left to right, the line stands where its text begins on the
            // one line (a tab's width depends on that place) and ends where
            // the one line ends.
            const auto layOut = [&] {
                if (leftToRight) {
                    line.setPosition(QPointF(before, 0));
                    line.setNumColumns(columns, kLineEndX - before);
                } else {
                    line.setNumColumns(columns);
                }
                return line.textStart() + line.textLength();
            };
            int end = layOut();
            if (!plan_.Allows(end, length)) {
                // Back to the last place before where the line may end.
                int previous = end - 1;
                while (previous > start && !plan_.Allows(previous, length))
                    --previous;
                if (previous > start) {
                    columns = std::max(columns - (end - previous), 1);
                    end = layOut();
                }
            }
            while (!plan_.Allows(end, length) && columns < length) {
                // On to the next place where the line may end.
                int next = end + 1;
                while (!plan_.Allows(next, length))
                    ++next;
                columns = static_cast<int>(std::min<qint64>(qint64{columns} + (next - end), length));
                end = layOut();
            }
            // Back to the end of a run where the line went past it.
            for (int tries = 0; end > limit && tries < 8; ++tries) {
                columns = std::max(columns - (end - limit), 1);
                end = layOut();
            }
            // (Near the end of the field's line a line may end where the
            // rest no longer fits, wherever that is: what lies past it is
            // at that end.)
            if (end <= start || end > limit)
                return false;
            while (run != plan_.runs.end() && run->end <= start)
                ++run;
            const bool inRun = run != plan_.runs.end() && run->start <= start;
            pieces_.push_back({start, end, before, inRun});
            if (inRun) {
                // The line's width, its trailing spaces included (Qt's
                // cursorToX at the end of a right-to-left line is its left
                // end).
                before = std::min(before + RunWidth(line, start, end), kLineEndX);
                if (end < length && before >= kLineEndX) {
                    pieces_.push_back({end, length, kLineEndX});
                    std::fill(x_.begin() + end, x_.end(), qRound(kLineEndX));
                    std::fill(left_.begin() + end, left_.end(), qRound(kLineEndX));
                    break;
                }
            } else if (leftToRight) {
                const std::size_t piece = pieces_.size() - 1;
                // A line with a tab is read at once: its tabs' widths on the
                // one line move the lines after it.
                const bool hasTab = QStringView(text_).mid(start, end - start).contains(u'\t');
                const qreal tabsWider = hasTab ? Read(piece) : 0;
                before = std::min(line.cursorToX(end) + tabsWider, kLineEndX);
                if (end < length && before >= kLineEndX) {
                    // The rest of the text lies past the end of the field's line.
                    pieces_.push_back({end, length, kLineEndX});
                    std::fill(x_.begin() + end, x_.end(), qRound(kLineEndX));
                    if (!left_.empty())
                        std::fill(left_.begin() + end, left_.end(), qRound(kLineEndX));
                    break;
                }
            } else if (start > 0) {
                // The width of a later line, its trailing spaces included, is
                // the x of its first offset: there Qt's cursorToX takes either
                // the character, which has the paragraph's level and stands
                // at the line's right edge, or the run before the line,
                // after every run of the line.
                widths.push_back(line.cursorToX(start));
            } else {
                widths.push_back(0);  // the first line's width moves no line
            }
            if (end >= length)
                break;
            start = end;
        }
        layout_.endLayout();
        if (leftToRight) {
            if (x_.back() == kUnknown)
                x_.back() = qRound(before);
            PlaceRuns(before);
            return true;
        }
        // Right to left, each line stands left of the one before it.
        qreal right = 0;
        for (std::size_t piece = pieces_.size(); piece-- > 0;) {
            pieces_[piece].origin = right;
            right += widths[piece];
        }
        const QTextLine last = layout_.lineAt(layout_.lineCount() - 1);
        x_.back() = qRound(std::min(pieces_.back().origin + last.cursorToX(length), kLineEndX));
        return true;
    }

    // The width of a line of a right-to-left run: its advance, which leaves
    // out its trailing spaces, and theirs.
    qreal RunWidth(const QTextLine& line, int start, int end) const
    {
        qreal width = line.horizontalAdvance();
        for (int at = end; at > start && text_.at(at - 1).direction() == QChar::DirWS; --at)
            width += spaceAdvances_.Of(text_.at(at - 1));
        return width;
    }

    // Places the pieces of each right-to-left run from its right end, the
    // first at the right: the run is laid out in the order of its text, so
    // a piece ends on the one line where the run's left end lies as far
    // left of its right end as the piece's end lies right of the run's
    // start. Where the text runs past the end of the field's line inside a
    // run, its pieces stand as far left of that end as they can.
    void PlaceRuns(qreal lineEnd)
    {
        for (const TRun& run : plan_.runs) {
            const std::size_t first = PieceOf(run.start);
            if (pieces_[first].start != run.start || pieces_[first].origin >= kLineEndX)
                continue;
            std::size_t last = first;
            while (last + 1 < pieces_.size() && pieces_[last + 1].start < run.end &&
                   pieces_[last + 1].origin < kLineEndX)
                ++last;
            const qreal left = pieces_[first].origin;
            pieces_[first].runStart = true;
            pieces_[first].startX = left;
            const qreal right = last + 1 < pieces_.size() ? pieces_[last + 1].origin : lineEnd;
            for (std::size_t piece = first; piece <= last; ++piece) {
                const qreal end = piece < last ? pieces_[piece + 1].origin : right;
                pieces_[piece].lineX = pieces_[piece].origin;
                pieces_[piece].origin = left + right - end;
            }
            // At the end of the text Qt's cursor stands after the last item:
            // read with the run's last piece.
            if (run.end >= Length() && pieces_[last].end >= Length())
                x_.back() = kUnknown;
        }
    }

    // Reads the x of every offset of a line; left to right, how much wider
    // the line's tabs are on the one line than on their own line.
    qreal Read(std::size_t piece) const
    {
        const int start = pieces_[piece].start;
        const int end = pieces_[piece].end;
        const qreal origin = pieces_[piece].origin;
        if (origin >= kLineEndX) {
            std::fill(x_.begin() + start, x_.begin() + end, qRound(kLineEndX));
            if (!left_.empty())
                std::fill(left_.begin() + start, left_.begin() + end, qRound(kLineEndX));
            return 0;
        }
        if (pieces_[piece].run) {
            ReadRun(piece);
            return 0;
        }
        const bool leftToRight = !plan_.rightToLeft;
        const QTextLine line = layout_.lineAt(static_cast<int>(piece));
        // A line that begins the text or follows a space begins an item of
        // the layout (QTextEngine::itemize ends one at every space), and its
        // offsets are read from the line itself. Any other is read from a
        // layout of its text alone, where that is as wide.
        bool fromLine = start == 0 || text_.at(start - 1).direction() == QChar::DirWS;
        std::optional<QTextLayout> alone;
        QTextLine read = line;
        if (!fromLine) {
            alone.emplace(text_.mid(start, end - start), font_);
            alone->setTextOption(FieldTextOption(QTextOption::WordWrap,
                                                 leftToRight ? Qt::LeftToRight : Qt::RightToLeft));
            alone->setCacheEnabled(true);
            alone->beginLayout();
            read = alone->createLine();
            alone->endLayout();
            fromLine = leftToRight ? read.cursorToX(end - start) != line.cursorToX(end) - origin
                                   : read.naturalTextWidth() != line.naturalTextWidth();
            if (fromLine)
                read = line;
        }
        // Left to right the line stands where it stands on the one line,
        // right to left at 0; a line alone stands at 0.
        const qreal base = fromLine && leftToRight ? 0 : origin;
        const int shift = fromLine ? 0 : start;
        qreal glyphShift = 0;
        if (fromLine && !leftToRight && end < Length()) {
            int spaces = 0;
            while (end - spaces > start && text_.at(end - spaces - 1).direction() == QChar::DirWS)
                ++spaces;
            if (spaces > 0)
                glyphShift = line.cursorToX(end - spaces);  // the right edge of the first
        }
        qreal tabsWider = 0;  // how much wider this line's tabs so far are on the one line
        for (int offset = start; offset < end; ++offset) {
            const auto at = static_cast<std::size_t>(offset);
            const bool edges = !left_.empty();
            TEdge edge{0, 0, false};
            if (!edges) {
                edge.lead = read.cursorToX(offset - shift);
            } else if (const int drawn = DrawnDirection(start, offset); drawn != 0) {
                edge.lead = edge.x = read.cursorToX(offset - shift);
                edge.right = drawn < 0;
            } else if (const int after = RunAfterStart(start, end, offset);
                       after < end && (text_.at(offset).direction() == QChar::DirL ||
                                       text_.at(offset).direction() == QChar::DirEN)) {
                edge.lead = read.cursorToX(offset - shift);
                edge.x = read.cursorToX(after - shift);
            } else {
                edge = CharacterEdge(read, offset - shift, text_[offset], glyphShift);
            }
            qreal onLine = base + edge.lead;
            if (offset == start && start > 0) {
                // The first offset of a later line is the end of the one
                // before, where Qt's cursorToX may take the run before the
                // line: left to right its end is where the line begins,
                // right to left it lies at the line's right edge.
                onLine = leftToRight ? origin : origin + line.cursorToX(offset);
            }
            x_[at] = qRound(std::min(onLine + tabsWider, kLineEndX));
            if (edges)
                left_[at] = LeftOf(offset, base + edge.x, edge.right);  // no tab in such a text
            if (text_[offset] == u'\t') {
                // Qt gives a tab its width from its place on its own line.
                tabsWider += tabs_.Width(onLine + tabsWider) - tabs_.Width(onLine - origin);
            }
        }
        return tabsWider;
    }

    // Reads a piece of a right-to-left run from its line of the layout.
    // The line holds the same items as the one line, of the same levels, in
    // a paragraph of the same direction: Qt's cursorToX answers inside it as
    // on the one line, the line standing elsewhere. The cursor's x before a
    // character is its leading edge, its right edge where it runs right to
    // left (level 1), its left edge in a number (level 2); at the start of
    // the run and after a number, Qt takes the item before, and there the
    // character's left edge is the cursor's x after it.
    void ReadRun(std::size_t piece) const
    {
        const TPiece& at = pieces_[piece];
        const QTextLine line = layout_.lineAt(static_cast<int>(piece));
        const qreal shift = at.origin - at.lineX;
        std::optional<QTextLayout> alone;  // where the cursor after a character cannot tell
        for (int offset = at.start; offset < at.end; ++offset) {
            const QChar ch = text_[offset];
            TEdge edge{0, 0, false};
            const int level = RunLevel(offset);
            const int levelBefore = offset == at.start && at.runStart ? 0 : RunLevel(offset - 1);
            const bool single = StartsCharacter(ch) && !ch.isSurrogate();
            if (!single) {
                edge = CharacterEdge(line, offset, ch);
            } else if (level == 1 && levelBefore != 1) {
                // Where the character's glyph begins: the cursor's x after
                // its cluster, unless another item begins there (a number
                // right after it: then it is read from a layout of the
                // piece alone).
                int next = offset + 1;
                while (next < at.end && !StartsCharacter(text_[next]))
                    ++next;
                edge.lead = line.cursorToX(offset);
                if (next >= at.end) {
                    edge.x = at.lineX;  // the piece's last character stands at its left end
                } else if (RunLevel(next) == 1 && StartsCharacter(text_[next])) {
                    edge.x = line.cursorToX(next);
                } else {
                    if (!alone) {
                        alone.emplace(text_.mid(at.start, at.end - at.start), font_);
                        alone->setTextOption(FieldTextOption(QTextOption::WordWrap, Qt::RightToLeft));
                        alone->beginLayout();
                        alone->createLine();
                        alone->endLayout();
                    }
                    const QList<QGlyphRun> glyphs = alone->lineAt(0).glyphRuns(offset - at.start, 1);
                    // That line stands at the piece's place, from 0.
                    edge.x = !glyphs.isEmpty() && !glyphs.first().positions().isEmpty()
                                 ? at.origin + glyphs.first().positions().first().x() - shift
                                 : edge.lead;
                }
            } else {
                edge.lead = edge.x = line.cursorToX(offset);
                edge.right = level == 1;
            }
            const qreal onLine = offset == at.start && at.runStart ? at.startX : edge.lead + shift;
            x_[static_cast<std::size_t>(offset)] = qRound(std::min(onLine, kLineEndX));
            left_[static_cast<std::size_t>(offset)] = LeftOf(offset, edge.x + shift, edge.right);
        }
        if (at.end >= Length())
            x_.back() = qRound(std::min(line.cursorToX(at.end) + shift, kLineEndX));
    }

    // The level of the character at `offset` inside a right-to-left run: 2
    // for a number (its digits, the percent signs next to it, a comma or
    // point between two of its digits, the marks on them), 1 for the rest.
    // Signs and marks are looked for only so far around it.
    int RunLevel(int offset) const
    {
        const auto direction = [&](int at) {
            return at >= 0 && at < Length() ? text_.at(at).direction() : QChar::DirON;
        };
        int base = offset;
        for (int steps = 0; base > 0 && direction(base) == QChar::DirNSM && steps < kLevelReach; ++steps)
            --base;
        switch (direction(base)) {
        case QChar::DirEN:
        case QChar::DirAN:
            return 2;
        case QChar::DirET:
            for (int at = base - 1; at >= 0 && base - at <= kLevelReach; --at) {
                if (direction(at) != QChar::DirET)
                    return direction(at) == QChar::DirEN ? 2 : 1;
            }
            for (int at = base + 1; at < Length() && at - base <= kLevelReach; ++at) {
                if (direction(at) != QChar::DirET)
                    return direction(at) == QChar::DirEN ? 2 : 1;
            }
            return 1;
        case QChar::DirES:
            return direction(base - 1) == QChar::DirEN && direction(base + 1) == QChar::DirEN ? 2 : 1;
        case QChar::DirCS: {
            const QChar::Direction before = direction(base - 1);
            return (before == QChar::DirEN || before == QChar::DirAN) && direction(base + 1) == before ? 2 : 1;
        }
        default:
            return 1;
        }
    }

    // Which way the character at `offset` of the line from `start` is drawn
    // where its class alone tells, and the cursor's x before it is its edge:
    // 1 left to right, -1 right to left, 0 where CharacterEdge must tell.
    // Without explicit embeddings a strong character, a digit or an Arabic
    // digit has a level of its own parity (left to right and digits even,
    // right to left odd). Its leading edge is its own unless Qt takes the
    // run before it, which it does only at the start of a run of the other
    // parity than the paragraph's.
    int DrawnDirection(int start, int offset) const
    {
        if (plan_.explicitLevels)
            return 0;
        const QChar ch = text_[offset];
        if (ch.isSurrogate() || (offset + 1 < Length() && !StartsCharacter(text_[offset + 1])))
            return 0;
        const auto parity = [](QChar::Direction direction) {
            switch (direction) {
            case QChar::DirL:
            case QChar::DirEN:
            case QChar::DirAN:
                return 1;
            case QChar::DirR:
            case QChar::DirAL:
                return -1;
            default:
                return 0;
            }
        };
        const QChar::Direction direction = ch.direction();
        const int drawn = parity(direction);
        if (drawn == 0) {
            // A space next to a right-to-left letter or an Arabic digit in
            // a paragraph that runs right to left runs right to left: it
            // takes the paragraph's direction where its neighbours differ.
            return plan_.rightToLeft && direction == QChar::DirWS &&
                           (RightToLeftClass(offset - 1) || RightToLeftClass(offset + 1))
                       ? -1
                       : 0;
        }
        if (drawn == (plan_.rightToLeft ? -1 : 1))
            return drawn;
        // Of the other parity: inside a run of its class it is no run's start.
        return offset > start && text_[offset - 1].direction() == direction ? drawn : 0;
    }

    // Whether the character at `offset` is a right-to-left letter or an
    // Arabic digit.
    bool RightToLeftClass(int offset) const
    {
        if (offset < 0 || offset >= Length())
            return false;
        switch (text_.at(offset).direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
            return true;
        default:
            return false;
        }
    }

    // In a paragraph that runs right to left without explicit embeddings:
    // whether the character at `offset` surely runs right to left (level
    // 1): a right-to-left letter, or a space next to one.
    bool SurelyRightToLeft(int offset, int towards) const
    {
        if (offset < 0 || offset >= Length() || !StartsCharacter(text_[offset]))
            return false;
        const QChar::Direction direction = text_.at(offset).direction();
        return direction == QChar::DirR || direction == QChar::DirAL ||
               (direction == QChar::DirWS && RightToLeftClass(offset + towards));
    }

    // In a paragraph that runs right to left without explicit embeddings,
    // the first character of a run of left-to-right letters or of digits
    // between two characters that surely run right to left: the run stands
    // between them, its start at its left end, which is the right edge of
    // the character after the run. Else `end` of the line.
    int RunAfterStart(int start, int end, int offset) const
    {
        if (!plan_.rightToLeft || plan_.explicitLevels || !SurelyRightToLeft(offset - 1, -1) || offset <= start)
            return end;
        const QChar::Direction direction = text_.at(offset).direction();
        int after = offset;
        while (after < end && text_.at(after).direction() == direction)
            ++after;
        return after < end && SurelyRightToLeft(after, 1) ? after : end;
    }

    // The left edge of the character at `offset` from an edge on the one
    // line: a right edge less the character's advance.
    int LeftOf(int offset, qreal x, bool right) const
    {
        const int rounded = qRound(std::min(x, kLineEndX));
        return right ? rounded - advances_.Of(text_[offset]) : rounded;
    }

    QString text_;
    QFont font_;
    TAdvances advances_{font_};
    TExactAdvances spaceAdvances_{font_};
    TCutPlan plan_;
    TTabStops tabs_;
    QTextLayout layout_;
    std::vector<TPiece> pieces_;
    mutable std::vector<int> x_;
    // Where something runs right to left: the left edge of each character.
    mutable std::vector<int> left_;
};

} // namespace

struct TEditAccessible::TTextGeometry {
    TTextGeometry(const QString& text, const QFont& font) : text(text), font(font), advances(font) {}

    // The field's text as it was laid out; it shares the field's own copy,
    // so that the same data tells that the text has not changed.
    QString text;
    QFont font;
    // The text in many short lines; null where it could not be cut into
    // them (see TCuts): then `line` is the whole text on one line, asked
    // offset by offset.
    std::unique_ptr<TLines> lines;
    std::unique_ptr<QTextLayout> line;
    TAdvances advances;

    // The cursor's x before `offset` on the field's line.
    int X(int offset) const
    {
        return line ? qRound(line->lineAt(0).cursorToX(offset)) : lines->X(offset);
    }

    // The x of the left edge of the character at `offset`.
    int Left(int offset) const
    {
        if (!line)
            return lines->Left(offset);
        const TEdge edge = CharacterEdge(line->lineAt(0), offset, text[offset]);
        const int rounded = qRound(edge.x);
        return edge.right ? rounded - advances.Of(text[offset]) : rounded;
    }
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
    if (geometry_ && geometry_->text.constData() == text.constData() && geometry_->text.size() == text.size() &&
        geometry_->font == font)
        return *geometry_;
    // The old geometry goes first, so that two long texts are never held.
    geometry_.reset();
    auto geometry = std::make_shared<TTextGeometry>(text, font);
    const QString shown = ShownText(text);
    geometry->lines = TLines::Make(shown, font);
    if (!geometry->lines) {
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
