// The saved PDF's page as a reader of the paper sees it: rendered by
// poppler's pdftoppm, its ink looked at pixel by pixel. The margins of the
// page and the bars of the rows, which no text extraction shows. Headless,
// on A4 (LC_PAPER de_DE), with a home folder of its own.

#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

#include "tests/widgets/fixture.h"
#include "uvesk/tablepages.h"
#include "uvesk/uvesk.h"

namespace {

// pdftoppm's resolution, and millimetres at it.
constexpr double kDpi = 144;
constexpr double PixelsOf(double millimetres) { return millimetres * kDpi / 25.4; }
// A4 at 144 dpi, as pdftoppm rounds 595 x 842 points.
constexpr int kPageWidth = 1190;
constexpr int kPageHeight = 1684;
const double kMargin = PixelsOf(15);

// A pixel's grey below this counts as ink.
constexpr int kInk = 128;
// No glyph of the body holds a run of ink this long; the rule and the bars do.
constexpr int kLongRun = 40;

struct TRun {
    int left = 0;
    int right = 0; // the last inked pixel
};

// The longest run of ink in row `y`.
TRun LongestRun(const QImage& page, int y)
{
    TRun longest{0, -1}, run{0, -1};
    const uchar* line = page.constScanLine(y);
    for (int x = 0; x < page.width(); ++x) {
        if (line[x] >= kInk)
            continue;
        if (run.right != x - 1)
            run.left = x;
        run.right = x;
        if (run.right - run.left > longest.right - longest.left)
            longest = run;
    }
    return longest;
}

// A box of ink found on the page: its rows and its widest run.
struct TBand {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

// The boxes of long runs below row `from`, each a set of consecutive rows.
std::vector<TBand> Bands(const QImage& page, int from)
{
    std::vector<TBand> bands;
    bool inBand = false;
    for (int y = from; y < page.height(); ++y) {
        const TRun run = LongestRun(page, y);
        if (run.right - run.left + 1 < kLongRun) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.push_back(TBand{y, y, run.left, run.right});
        TBand& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, run.left);
        band.right = std::max(band.right, run.right);
        inBand = true;
    }
    return bands;
}

// The rows and columns that hold any ink: top, bottom, left, right.
TBand Inked(const QImage& page)
{
    TBand ink{page.height(), -1, page.width(), -1};
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] < kInk) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

} // namespace

class TestPdfPage : public vesk::test::TWindowTest {
    Q_OBJECT

private:
    QTemporaryDir scratch_;

    // The first page of the PDF saved after the press, in grey.
    QImage SavedPage(const char* principal, const char* rate, const char* term)
    {
        ShowWindow();
        window_->e_gk->setText(principal);
        window_->e_zs->setText(rate);
        window_->e_lz->setText(term);
        window_->b_berechnenClick(window_->b_berechnen);
        const QString pdf = scratch_.filePath(QStringLiteral("page.pdf"));
        if (!SaveTablePdf(window_.get(), window_->Sheet(), window_->PaperSize(), pdf))
            return {};
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"),
                                                  QString::number(kDpi), QStringLiteral("-f"), QStringLiteral("1"),
                                                  QStringLiteral("-l"), QStringLiteral("1"), pdf});
        if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0) {
            qWarning("pdftoppm (poppler-utils) failed: %s", qPrintable(render.errorString()));
            return {};
        }
        QImage page;
        page.loadFromData(render.readAllStandardOutput(), "PGM");
        return page.convertToFormat(QImage::Format_Grayscale8);
    }

private slots:
    void initTestCase() { QVERIFY(scratch_.isValid()); }

    // 15 mm on every side: the rule below the column names spans the
    // printable width, the heading starts at its top and the foot ends at
    // its bottom. Margins taken as points (5.3 mm) miss by 55 pixels.
    void marginsAreFifteenMillimetres()
    {
        const QImage page = SavedPage("1000", "4", "3");
        QCOMPARE(page.size(), QSize(kPageWidth, kPageHeight));
        const TBand ink = Inked(page);
        const std::vector<TBand> bands = Bands(page, 0);
        QVERIFY(!bands.empty());
        const TBand& rule = bands.front();
        QVERIFY2(qAbs(rule.left - kMargin) <= 2, qPrintable(QString::number(rule.left)));
        QVERIFY2(qAbs(rule.right + 1 - (kPageWidth - kMargin)) <= 2, qPrintable(QString::number(rule.right)));
        // Nothing beyond the margins at the sides.
        QVERIFY2(ink.left >= kMargin - 2, qPrintable(QString::number(ink.left)));
        QVERIFY2(ink.right + 1 <= kPageWidth - kMargin + 2, qPrintable(QString::number(ink.right)));
        // The heading's ink starts a little below its line's top, the foot's
        // ends a descent above its line's bottom.
        QVERIFY2(ink.top >= kMargin - 1 && ink.top < kMargin + 20, qPrintable(QString::number(ink.top)));
        const double bottom = kPageHeight - kMargin;
        QVERIFY2(ink.bottom <= bottom + 1 && ink.bottom > bottom - 20, qPrintable(QString::number(ink.bottom)));
    }

    // 1000 / 100 / 3: bars of 40, 80 and 160 marks, solid black, a quarter,
    // a half and the whole of the bar column, which ends at the margin.
    void barsAreInkedInProportionToTheLongest()
    {
        const QImage page = SavedPage("1000", "100", "3");
        QCOMPARE(page.size(), QSize(kPageWidth, kPageHeight));
        const std::vector<TBand> bands = Bands(page, 0);
        // The rule, then the three bars.
        QCOMPARE(bands.size(), std::size_t{4});
        const TBand& rule = bands[0];
        const TBand& longest = bands[3];
        QVERIFY2(qAbs(longest.right - rule.right) <= 1, qPrintable(QString::number(longest.right)));
        const double full = longest.right + 1 - longest.left;
        const double shares[] = {0.25, 0.5, 1};
        for (int i = 0; i < 3; ++i) {
            const TBand& bar = bands[std::size_t(i) + 1];
            QVERIFY2(bar.bottom - bar.top >= 5, qPrintable(QString::number(bar.bottom - bar.top)));
            QVERIFY(qAbs(bar.left - longest.left) <= 1);
            const double width = bar.right + 1 - bar.left;
            QVERIFY2(qAbs(width - full * shares[i]) <= 2,
                     qPrintable(QStringLiteral("bar %1: %2 of %3 pixels").arg(i + 1).arg(width).arg(full)));
            // Solid: every pixel of the bar's middle row inked.
            const uchar* middle = page.constScanLine((bar.top + bar.bottom) / 2);
            QVERIFY(std::all_of(middle + bar.left, middle + bar.right + 1, [](uchar grey) { return grey < kInk; }));
        }
    }
};

int main(int argc, char* argv[])
{
    // A home of its own, and A4 whatever the machine's paper.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("LC_ALL");
    qputenv("LC_PAPER", "de_DE.UTF-8");
    TestPdfPage test;
    return vesk::test::RunTests(argc, argv, test);
}

#include "test_pdfpage.moc"
