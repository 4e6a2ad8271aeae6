// What a screen reader finds in the main window, on the offscreen platform:
// the fields' names, the table of the last press, and text queries on the
// fields that always return.

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QInputMethodEvent>
#include <QSignalBlocker>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "accessible/accessibility.h"
#include "accessible/editaccessible.h"
#include "accessible/notice.h"
#include "app/application.h"
#include "app/controls.h"
#include "app/formloader.h"
#include "errors/exceptions.h"
#include "interest/checkedfloat.h"
#include "tests/widgets/fixture.h"
#include "uvesk/uvesk.h"

Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)
Q_DECLARE_METATYPE(vesk::TFormatSettings)

using vesk::test::kGerman;

namespace {

// Separators no default can give, so that a fallback cannot pass.
const vesk::TFormatSettings kOdd{"?", "~"};

// Ends the test run with a message when a query does not return within a few
// seconds: a hang then fails the test instead of blocking the run.
class TWatchdog {
public:
    TWatchdog()
        : thread_([this] {
              using namespace std::chrono;
              auto lastSeen = progress_.load();
              auto since = steady_clock::now();
              while (!stop_) {
                  std::this_thread::sleep_for(milliseconds(50));
                  const auto now = progress_.load();
                  if (now != lastSeen) {
                      lastSeen = now;
                      since = steady_clock::now();
                  } else if (busy_ && steady_clock::now() - since > seconds(5)) {
                      const std::lock_guard<std::mutex> lock(mutex_);
                      std::fprintf(stderr, "FAIL! %s did not return within 5 s\n", what_.c_str());
                      std::fflush(stderr);
                      std::_Exit(1);
                  }
              }
          })
    {
    }
    ~TWatchdog()
    {
        stop_ = true;
        thread_.join();
    }

    // Runs `query`, described by `what`, under the watch.
    template <class Query>
    auto Watch(const std::string& what, Query&& query)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            what_ = what;
        }
        ++progress_;
        busy_ = true;
        auto result = query();
        busy_ = false;
        ++progress_;
        return result;
    }

private:
    std::atomic<unsigned> progress_{0};
    std::atomic<bool> busy_{false};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string what_;
    std::thread thread_;
};

const char* BoundaryName(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary: return "char";
    case QAccessible::WordBoundary: return "word";
    case QAccessible::SentenceBoundary: return "sentence";
    case QAccessible::ParagraphBoundary: return "paragraph";
    case QAccessible::LineBoundary: return "line";
    case QAccessible::NoBoundary: return "none";
    }
    return "?";
}

// One of the three text queries by boundary, chosen by `kind`: "before",
// "at" or "after".
QString TextQuery(QAccessibleTextInterface* field, const std::string& kind, int offset,
                  QAccessible::TextBoundaryType boundary, int* start, int* end)
{
    if (kind == "before")
        return field->textBeforeOffset(offset, boundary, start, end);
    if (kind == "at")
        return field->textAtOffset(offset, boundary, start, end);
    return field->textAfterOffset(offset, boundary, start, end);
}

// The offsets and indices a careless or hostile client sends: the ends of an
// int, -1 and 0, and the ones about the size in question.
QList<int> EdgeValues(int size)
{
    return {std::numeric_limits<int>::min(), -1, 0, size - 1, size, size + 1, std::numeric_limits<int>::max()};
}

QByteArray EdgeName(int value, int size)
{
    if (value == std::numeric_limits<int>::min())
        return "-2^31";
    if (value == std::numeric_limits<int>::max())
        return "2^31-1";
    if (value == size)
        return "size";
    if (value == size + 1)
        return "size+1";
    if (value == size - 1 && size > 0)
        return "size-1";
    return QByteArray::number(value);
}

// The rectangle of a range as Qt's AT-SPI bridge makes it for GetRangeExtents
// (AtSpiAdaptor::getRangeExtents): the union of characterRect over every
// offset from start to end.
QRect RangeRect(QAccessibleTextInterface* text, int start, int end)
{
    QRect rect = text->characterRect(start);
    for (int i = start + 1; i <= end; ++i)
        rect = rect | text->characterRect(i);
    return rect;
}

} // namespace

class TestAccessible : public vesk::test::TWindowTest {
    Q_OBJECT

private:


    QAccessibleInterface* Window() const { return QAccessible::queryAccessibleInterface(window_.get()); }

    // The window's child of the table role.
    QAccessibleInterface* Table() const
    {
        QAccessibleInterface* window = Window();
        for (int i = 0; i < window->childCount(); ++i) {
            if (window->child(i)->role() == QAccessible::Table)
                return window->child(i);
        }
        return nullptr;
    }

    // The table's cells row by row, each row's texts joined with " | ".
    static QStringList TableRows(QAccessibleInterface* table)
    {
        QAccessibleTableInterface* cells = table->tableInterface();
        QStringList rows;
        for (int row = 0; row < cells->rowCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < cells->columnCount(); ++column)
                texts << cells->cellAt(row, column)->text(QAccessible::Name);
            rows << texts.join(QStringLiteral(" | "));
        }
        return rows;
    }

private slots:
    // --- the fields ---

    void fieldsAreNamedByTheirLabels_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("principal") << "e_gk" << "Label2" << "Grundkapital:" << "";
        QTest::newRow("rate") << "e_zs" << "Label3" << "Zinssatz:" << "in Prozent";
        QTest::newRow("term") << "e_lz" << "Label4" << "Laufzeit" << "in Jahren";
    }

    void fieldsAreNamedByTheirLabels()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QFETCH(QString, description);
        TfVesk* window = ShowWindow();
        auto* edit = window->findChild<QLineEdit*>(field);
        auto* labelWidget = window->findChild<QLabel*>(label);
        QCOMPARE(labelWidget->buddy(), edit);
        // The label still reads as before: a buddy brings no access key.
        QCOMPARE(labelWidget->text(), name);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), description);
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("0"));
        QVERIFY(accessible->textInterface());
        QVERIFY(accessible->editableTextInterface());
        const auto labels = accessible->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), labelWidget);
        QCOMPARE(accessible->parent()->object(), window);
    }

    // Alt with a label's first letter does what it did before the labels
    // named the fields: nothing but, in a field, nothing typed.
    void labelsBringNoAccessKeys()
    {
        TfVesk* window = ShowWindow();
        window->e_lz->setFocus(Qt::OtherFocusReason);
        for (const char letter : {'g', 'z', 'l'}) {
            QTest::keyClick(window->e_lz, letter, Qt::AltModifier);
            QTest::qWait(20);
            QCOMPARE(QApplication::focusWidget(), window->e_lz);
            QCOMPARE(window->e_lz->text(), QStringLiteral("0"));
        }
    }

    void fieldEditsThroughItsInterface()
    {
        TfVesk* window = ShowWindow();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window->e_gk);
        accessible->editableTextInterface()->replaceText(0, 1, QStringLiteral("1000"));
        QCOMPARE(window->e_gk->text(), QStringLiteral("1000"));
        accessible->textInterface()->setSelection(0, 1, 3);
        QCOMPARE(window->e_gk->selectedText(), QStringLiteral("00"));
        int start = -1;
        int end = -1;
        accessible->textInterface()->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 3);
        const QRect first = accessible->textInterface()->characterRect(0);
        const QRect second = accessible->textInterface()->characterRect(1);
        QVERIFY(!first.isEmpty());
        QVERIFY(second.left() > first.left());
        QVERIFY(window->e_gk->rect().translated(window->e_gk->mapToGlobal(QPoint())).contains(first));
    }

    // --- text queries: every one returns, the end of the text included ---

    void textAtOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const auto word = QAccessible::WordBoundary;
        const auto sentence = QAccessible::SentenceBoundary;
        QTest::newRow("word at the end") << "1000" << 4 << word << "1000" << 0 << 4;
        QTest::newRow("sentence at the end") << "1000" << 4 << sentence << "1000" << 0 << 4;
        QTest::newRow("line at the end") << "1000" << 4 << QAccessible::LineBoundary << "1000" << 0 << 4;
        QTest::newRow("char at the end") << "1000" << 4 << QAccessible::CharBoundary << "" << -1 << -1;
        QTest::newRow("word at -1, the end") << "1000" << -1 << word << "1000" << 0 << 4;
        QTest::newRow("word at the caret, at the end") << "1000" << -2 << word << "1000" << 0 << 4;
        QTest::newRow("word past the end") << "1000" << 5 << word << "" << -1 << -1;
        QTest::newRow("word in an empty field") << "" << 0 << word << "" << -1 << -1;
        QTest::newRow("leading space, word at 0") << " 1000" << 0 << word << " " << 0 << 1;
        QTest::newRow("trailing space, word at the end") << "1000 " << 5 << word << " " << 4 << 5;
        QTest::newRow("first word") << "12 34" << 1 << word << "12" << 0 << 2;
        QTest::newRow("space after a word") << "12 34" << 2 << word << " " << 2 << 3;
        QTest::newRow("second word") << "12 34" << 3 << word << "34" << 3 << 5;
        QTest::newRow("last word at the end") << "12 34" << 5 << word << "34" << 3 << 5;
        QTest::newRow("decimal comma is inside a word") << "1,5" << 3 << word << "1,5" << 0 << 3;
        QTest::newRow("last sentence at the end") << "Ja. Nein" << 8 << sentence << "Nein" << 4 << 8;
    }

    void textAtOffset()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QFETCH(QString, expected);
        QFETCH(int, start);
        QFETCH(int, end);
        TfVesk* window = ShowWindow();
        window->e_gk->setText(text);
        window->e_gk->setCursorPosition(static_cast<int>(text.size()));
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(window->e_gk)->textInterface();
        TWatchdog watchdog;
        int startOffset = -3;
        int endOffset = -3;
        const QString answer = watchdog.Watch(QTest::currentDataTag(), [&] {
            return field->textAtOffset(offset, boundary, &startOffset, &endOffset);
        });
        QCOMPARE(answer, expected);
        QCOMPARE(startOffset, start);
        QCOMPARE(endOffset, end);
    }

    // A line edit of Qt's own, such as the save dialog's file name, answers
    // as the window's fields do: the word at the end of its text (where Qt's
    // own interface never returns), and a range from one layout.
    void everyLineEditAnswersAsTheFields()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        window.show();
        edit->setText(QStringLiteral("Kapital 2026.pdf"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
        const auto* field = dynamic_cast<TEditAccessible*>(accessible);
        QVERIFY(field);
        TWatchdog watchdog;
        int start = -3;
        int end = -3;
        const QString word = watchdog.Watch("the word at the end", [&] {
            return accessible->textInterface()->textAtOffset(16, QAccessible::WordBoundary, &start, &end);
        });
        QCOMPARE(word, QStringLiteral("pdf"));
        QCOMPARE(start, 13);
        QCOMPARE(end, 16);
        QCOMPARE(field->rangeRect(0, 15), RangeRect(accessible->textInterface(), 0, 15));
    }

    // Before, at and after every offset, with every boundary, on texts that
    // start and end with spaces and words.
    void everyTextQueryReturns()
    {
        TfVesk* window = ShowWindow();
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(window->e_zs)->textInterface();
        TWatchdog watchdog;
        const QAccessible::TextBoundaryType boundaries[] = {
            QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
            QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
        const QString texts[] = {"", "1000", " 1000", "1000 ", "  ", "1.000,5", "12 34 ", "a. b. c", "x\ny"};
        for (const QString& text : texts) {
            window->e_zs->setText(text);
            for (int offset = -2; offset <= text.size() + 1; ++offset) {
                for (const auto boundary : boundaries) {
                    for (const char* kind : {"before", "at", "after"}) {
                        const std::string what = std::string("text ") + kind + "Offset(" + std::to_string(offset) +
                                                 ", " + BoundaryName(boundary) + ") on \"" +
                                                 text.toStdString() + "\"";
                        int start = -3;
                        int end = -3;
                        const QString answer = watchdog.Watch(
                            what, [&] { return TextQuery(field, kind, offset, boundary, &start, &end); });
                        // An answer is a part of the text where it says it is.
                        if (start >= 0)
                            QCOMPARE(answer, text.mid(start, end - start));
                        else
                            QVERIFY2(answer.isEmpty(), what.c_str());
                        // From inside the text, the character before, at or
                        // after the offset, and all of it without a boundary.
                        const std::string_view query = kind;
                        const int character = offset + (query == "before" ? -1 : query == "after" ? 1 : 0);
                        if (offset < 0 || offset >= text.size())
                            continue;
                        if (boundary == QAccessible::CharBoundary && character >= 0 && character < text.size())
                            QVERIFY2(answer == text.mid(character, 1) && start == character && end == character + 1,
                                     what.c_str());
                        if (boundary == QAccessible::NoBoundary && query == "at")
                            QVERIFY2(answer == text && start == 0 && end == text.size(), what.c_str());
                    }
                }
            }
        }
    }

    // --- the table ---

    void tableBeforeAnyPress()
    {
        TfVesk* window = ShowWindow();
        QAccessibleInterface* accessible = Window();
        QAccessibleInterface* table = Table();
        QVERIFY(table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Tabelle"));
        QCOMPARE(table->parent(), accessible);
        QCOMPARE(accessible->indexOfChild(table) >= 0, true);
        QCOMPARE(accessible->child(accessible->indexOfChild(table)), table);
        QCOMPARE(table->tableInterface()->rowCount(), 0);
        QCOMPARE(table->tableInterface()->columnCount(), 4);
        QCOMPARE(table->childCount(), 0);
        // No cell at (0, 0): the table's no-cell, which no client can reach.
        QAccessibleInterface* none = table->tableInterface()->cellAt(0, 0);
        QVERIFY(none);
        QVERIFY(!none->isValid());
        QCOMPARE(none->text(QAccessible::Name), QString());
        // The window stays the parent of its controls.
        for (QWidget* control : {static_cast<QWidget*>(window->e_gk), static_cast<QWidget*>(window->b_berechnen),
                                 static_cast<QWidget*>(window->Label2)}) {
            QAccessibleInterface* child = QAccessible::queryAccessibleInterface(control);
            QCOMPARE(child->parent(), accessible);
            QCOMPARE(accessible->child(accessible->indexOfChild(child)), child);
        }
    }

    void tableAfterAPress_data()
    {
        QTest::addColumn<vesk::TFormatSettings>("settings");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("German separators")
            << kGerman
            << QStringList{"1 | 40,00 | 1.040,00 | 20", "2 | 41,60 | 1.081,60 | 21", "3 | 43,26 | 1.124,86 | 22"};
        QTest::newRow("odd separators")
            << kOdd
            << QStringList{"1 | 40?00 | 1~040?00 | 20", "2 | 41?60 | 1~081?60 | 21", "3 | 43?26 | 1~124?86 | 22"};
    }

    void tableAfterAPress()
    {
        QFETCH(vesk::TFormatSettings, settings);
        QFETCH(QStringList, rows);
        TfVesk* window = ShowWindow({.settings = settings});
        Press("1000", "4", "3");
        QAccessibleInterface* table = Table();
        QAccessibleTableInterface* cells = table->tableInterface();
        QCOMPARE(TableRows(table), rows);
        QCOMPARE(table->childCount(), 12);

        const QStringList headers{"Jahr", "Zinsen", "Kapital", "Balken"};
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(cells->columnDescription(column), headers[column]);
            QAccessibleTableCellInterface* cell = cells->cellAt(1, column)->tableCellInterface();
            QCOMPARE(cell->rowIndex(), 1);
            QCOMPARE(cell->columnIndex(), column);
            QCOMPARE(cell->table(), table);
            const auto header = cell->columnHeaderCells();
            QCOMPARE(header.size(), 1);
            QCOMPARE(header.first()->role(), QAccessible::ColumnHeader);
            QCOMPARE(header.first()->text(QAccessible::Name), headers[column]);
        }
        // The children are the cells row by row, each with the table as parent.
        for (int index = 0; index < table->childCount(); ++index) {
            QAccessibleInterface* child = table->child(index);
            QCOMPARE(child->role(), QAccessible::Cell);
            QCOMPARE(child->parent(), table);
            QCOMPARE(table->indexOfChild(child), index);
            QCOMPARE(child, cells->cellAt(index / 4, index % 4));
        }
        // The cells lie where the window draws them. The bar starts at 210
        // unless the widest capital leaves less than a space of face before
        // it (the odd separators are wider than "." and ","): then a space
        // right of it.
        const QFontMetrics metrics(QApplication::font());
        int capitalWidth = 0;
        for (const QString& row : rows)
            capitalWidth = std::max(capitalWidth, metrics.horizontalAdvance(row.split(" | ")[2]));
        const int barX = std::max(210, 150 + capitalWidth + metrics.horizontalAdvance(QLatin1Char(' ')));
        if (settings.DecimalSeparator == ",")
            QCOMPARE(barX, 210);
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        QCOMPARE(cells->cellAt(0, 0)->rect(), QRect(origin + QPoint(50, 170), QSize(50, 20)));
        QCOMPARE(cells->cellAt(2, 2)->rect(), QRect(origin + QPoint(150, 210), QSize(barX - 150, 20)));
        QCOMPARE(cells->cellAt(2, 3)->rect(), QRect(origin + QPoint(barX, 210), QSize(220, 20)));
        QCOMPARE(table->childAt(origin.x() + 120, origin.y() + 195), cells->cellAt(1, 1));
        QVERIFY(!cells->cellAt(0, 0)->state().offscreen);
    }

    // The rows drawn before an error are there, the failing year is not; a
    // press that fails at once leaves the table empty.
    void tableAfterAFailingPress_data()
    {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("first");
        QTest::newRow("fails in year 59") << "1" << 58 << "1 | 1,00 | 2,00 | 40";
        QTest::newRow("fails before any row") << "12a" << 0 << "";
    }

    void tableAfterAFailingPress()
    {
        QFETCH(QString, principal);
        QFETCH(int, rows);
        QFETCH(QString, first);
        ShowWindow();
        Press("1000", "4", "3");
        bool failed = false;
        try {
            Press(qPrintable(principal), "100", "60");
        } catch (const vesk::Exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QAccessibleInterface* table = Table();
        const QStringList drawn = TableRows(table);
        QCOMPARE(drawn.size(), rows);
        QCOMPARE(table->childCount(), rows * 4);
        if (rows > 0) {
            QCOMPARE(drawn.first(), first);
            QCOMPARE(drawn.last().section(QStringLiteral(" | "), 0, 0), QString::number(rows));
            // Rows below the window's bottom are in the table but off the screen.
            QVERIFY(!table->tableInterface()->cellAt(0, 0)->state().offscreen);
            QVERIFY(table->tableInterface()->cellAt(rows - 1, 0)->state().offscreen);
        }
    }

    // A cell handed out before a press tells that it is gone once its row
    // is: it never reads another row's text.
    void cellsOfAnEarlierPressGoStale()
    {
        ShowWindow();
        Press("1000", "4", "3");
        QAccessibleInterface* table = Table();
        const QAccessible::Id lastRow = QAccessible::uniqueId(table->tableInterface()->cellAt(2, 1));
        Press("1000", "4", "1");
        QAccessibleInterface* cell = QAccessible::accessibleInterface(lastRow);
        QVERIFY(!cell || !cell->isValid());
        QCOMPARE(table->tableInterface()->rowCount(), 1);
    }

    void noticeTexts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "Die Tabelle ist leer";
        QTest::newRow("one") << 1 << "Die Tabelle zeigt 1 Jahr";
        QTest::newRow("three") << 3 << "Die Tabelle zeigt 3 Jahre";
        QTest::newRow("most") << 255 << "Die Tabelle zeigt 255 Jahre";
    }

    void noticeTexts()
    {
        QFETCH(int, rows);
        QFETCH(QString, text);
        QCOMPARE(TableNoticeText(static_cast<std::size_t>(rows)), text);
    }

    // --- answers for what is not there ---

    // Every row and column a client can name, the table's own and the
    // mixtures: a cell where there is one, else the table's no-cell, which
    // answers "none" to everything Qt's bridge asks of it.
    void cellAtAnyIndex_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        const int rows = 3;
        const int columns = 4;
        for (const int row : EdgeValues(rows)) {
            for (const int column : EdgeValues(columns)) {
                QTest::addRow("row %s, column %s", EdgeName(row, rows).constData(),
                              EdgeName(column, columns).constData())
                    << row << column;
            }
        }
    }

    void cellAtAnyIndex()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        ShowWindow();
        Press("1000", "4", "3");
        QAccessibleInterface* table = Table();
        QAccessibleTableInterface* cells = table->tableInterface();
        const bool inside = row >= 0 && row < 3 && column >= 0 && column < 4;

        QAccessibleInterface* cell = cells->cellAt(row, column);
        QVERIFY(cell);
        QAccessibleTableCellInterface* cellInterface = cell->tableCellInterface();
        QVERIFY(cellInterface);
        QCOMPARE(cell->isValid(), inside);
        QCOMPARE(cellInterface->isSelected(), false);
        QCOMPARE(cellInterface->table(), table);
        QCOMPARE(cells->isColumnSelected(column), false);
        QCOMPARE(cells->isRowSelected(row), false);
        if (inside) {
            QCOMPARE(cellInterface->rowIndex(), row);
            QCOMPARE(cellInterface->columnIndex(), column);
            QCOMPARE(cellInterface->rowExtent(), 1);
            QCOMPARE(cellInterface->columnExtent(), 1);
            QCOMPARE(table->indexOfChild(cell), row * 4 + column);
            QCOMPARE(cellInterface->columnHeaderCells().size(), 1);
            QVERIFY(!cell->text(QAccessible::Name).isEmpty());
            return;
        }
        QCOMPARE(cellInterface->rowIndex(), -1);
        QCOMPARE(cellInterface->columnIndex(), -1);
        QCOMPARE(cellInterface->rowExtent(), 0);
        QCOMPARE(cellInterface->columnExtent(), 0);
        QCOMPARE(cellInterface->columnHeaderCells(), QList<QAccessibleInterface*>());
        QCOMPARE(cellInterface->rowHeaderCells(), QList<QAccessibleInterface*>());
        QCOMPARE(cell->text(QAccessible::Name), QString());
        QVERIFY(cell->rect().isEmpty());
        QCOMPARE(cell->childCount(), 0);
        QCOMPARE(table->indexOfChild(cell), -1);
        QCOMPARE(cells->rowDescription(row), row >= 0 && row < 3 ? QString::number(row + 1) : QString());
        QCOMPARE(cells->columnDescription(column).isEmpty(), column < 0 || column >= 4);
    }

    // The table's children by index, in an empty table and after a press.
    void tableChildAtAnyIndex_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("index");
        for (const int rows : {0, 3}) {
            for (const int index : EdgeValues(rows * 4))
                QTest::addRow("%d rows, index %s", rows, EdgeName(index, rows * 4).constData()) << rows << index;
        }
    }

    void tableChildAtAnyIndex()
    {
        QFETCH(int, rows);
        QFETCH(int, index);
        ShowWindow();
        if (rows > 0)
            Press("1000", "4", "3");
        QAccessibleInterface* table = Table();
        QCOMPARE(table->childCount(), rows * 4);
        QAccessibleInterface* child = table->child(index);
        const bool inside = index >= 0 && index < rows * 4;
        QVERIFY(child);
        QCOMPARE(child->isValid(), inside);
        QCOMPARE(table->indexOfChild(child), inside ? index : -1);
        QCOMPARE(child->tableCellInterface()->rowIndex(), inside ? index / 4 : -1);
        // Nothing lies at a point outside the rows.
        QCOMPARE(table->childAt(index, index), nullptr);
    }

    // The column header is no cell of the table: it has a name, no row, and
    // no place among the table's children.
    void columnHeadersStandApart()
    {
        ShowWindow();
        Press("1000", "4", "3");
        QAccessibleInterface* table = Table();
        const QList<QAccessibleInterface*> headers =
            table->tableInterface()->cellAt(0, 3)->tableCellInterface()->columnHeaderCells();
        QCOMPARE(headers.size(), 1);
        QAccessibleInterface* header = headers.first();
        QVERIFY(header->isValid());
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        QCOMPARE(header->text(QAccessible::Name), QStringLiteral("Balken"));
        QCOMPARE(header->parent(), table);
        QCOMPARE(table->indexOfChild(header), -1);
        QVERIFY(header->rect().isEmpty());
        QVERIFY(header->state().offscreen);
        QCOMPARE(header->tableCellInterface()->rowIndex(), -1);
        QCOMPARE(header->tableCellInterface()->columnIndex(), 3);
        QCOMPARE(header->tableCellInterface()->columnHeaderCells(), QList<QAccessibleInterface*>());
        // The same header for every row of the column.
        QCOMPARE(table->tableInterface()->cellAt(2, 3)->tableCellInterface()->columnHeaderCells(), headers);
    }

    // A field's characters, by offset: a rectangle inside the text, none
    // outside it.
    void characterRectAtAnyOffset_data()
    {
        QTest::addColumn<int>("offset");
        for (const int offset : EdgeValues(4))
            QTest::addRow("%s", EdgeName(offset, 4).constData()) << offset;
    }

    void characterRectAtAnyOffset()
    {
        QFETCH(int, offset);
        TfVesk* window = ShowWindow();
        window->e_gk->setText(QStringLiteral("1000"));
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(window->e_gk)->textInterface();
        QCOMPARE(field->characterRect(offset).isEmpty(), offset < 0 || offset >= 4);
        int start = -3;
        int end = -3;
        QCOMPARE(field->attributes(offset, &start, &end), QString());
        const int position = field->offsetAtPoint(QPoint(offset, offset));
        QVERIFY(position >= 0 && position <= 4);
    }

    // A range to the far side of the text has the rectangle of the text: the
    // offsets past the end add nothing. Ends near 2^31 - 1 are left out: Qt's
    // loop over the offsets (AtSpiAdaptor::getRangeExtents,
    // "for (int i=startOffset + 1; i <= endOffset; i++)") never ends at
    // 2^31 - 1, whatever the field answers.
    void rangeRectPastTheEnd()
    {
        TfVesk* window = ShowWindow();
        window->e_gk->setText(QStringLiteral("1000"));
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(window->e_gk)->textInterface();
        const QRect text = RangeRect(field, 0, 3);
        QVERIFY(!text.isEmpty());
        QCOMPARE(RangeRect(field, 0, 1'000'000), text);
        QCOMPARE(RangeRect(field, -1'000'000, 3), text);
        QVERIFY(RangeRect(field, 4, 1'000'000).isEmpty());
    }

    // The field's characters, read from its line in one pass, stand where
    // Qt's own calls place them, offset by offset: every rectangle equals the
    // one read from a single-line layout of the text with Qt's cursorToX and
    // glyphRuns, and every range equals the bridge's walk over its offsets.
    // The texts hold runs of both directions in paragraphs of either,
    // numbers and marks in them, direction marks, explicit embeddings,
    // overrides and isolates, characters beyond the BMP, and tabs.
    void rectanglesAsOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << "1000";
        QTest::newRow("long digits") << QStringLiteral("1") + QString(299, u'0');
        QTest::newRow("words and spaces") << QString(" Zins 12,5 Jahre ").repeated(12);
        QTest::newRow("kerning pairs") << QString("AVATAR Wa To Ty ").repeated(10);
        QTest::newRow("combining marks") << QString("e\u0301a\u0308 ").repeated(40);
        QTest::newRow("tabs and controls") << QString("1\t2\n3\u2028").repeated(30);
        QTest::newRow("copied rows") << QString("1\t40,00\t1.040,00\t20\n").repeated(12);
        QTest::newRow("tabs in a row") << QString("\t\tx\t").repeated(40);
        QTest::newRow("tab between right-to-left runs") << QString("Zins \u05E9\u05DC\t\u05D5 12 ").repeated(10);
        QTest::newRow("beyond the BMP") << QString("\u20ac\U0001F600\u200b9").repeated(30);
        QTest::newRow("right to left between words")
            << QString("Zins \u05E9\u05DC\u05D5\u05DD 12 \u0627\u0644\u0639 Jahr ").repeated(8);
        QTest::newRow("right-to-left paragraph") << QString("\u05E9\u05DC\u05D5\u05DD 12 abc ").repeated(8);
        QTest::newRow("arabic digits") << QString("1\u0661\u0662 x").repeated(30);
        QTest::newRow("arabic digits after a letter") << QString("x\u0661\u0662").repeated(40);
        QTest::newRow("right-to-left words and numbers")
            << QString("\u05D4\u05E8\u05D9\u05D1\u05D9\u05EA 1000 \u05DC\u05E9\u05E0\u05D4 2,5 ").repeated(10);
        QTest::newRow("latin words in a right-to-left paragraph")
            << QString("\u05E9\u05DC\u05D5\u05DD abc 12 \u05E2\u05D5\u05DC\u05DD Zins. ").repeated(8);
        QTest::newRow("joined arabic letters and digits")
            << QString("\u0627\u0644\u0641\u0627\u0626\u062F\u0629 \u0661\u0662\u0663 ").repeated(12);
        QTest::newRow("hebrew points") << QString("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD ").repeated(20);
        QTest::newRow("long right-to-left run after a latin word")
            << QStringLiteral("Zins ") + QString("\u05E9\u05DC\u05D5\u05DD 12 ").repeated(30);
        // Right-to-left runs in a paragraph that runs left to right.
        QTest::newRow("hebrew words in a german text")
            << QStringLiteral("Zins ") + QString("\u05D4\u05E8\u05D9\u05D1\u05D9\u05EA \u05DC\u05E9\u05E0\u05D4 ").repeated(12) +
                   QStringLiteral("Jahr");
        QTest::newRow("hebrew run ending the text")
            << QStringLiteral("Zins ") + QString("\u05D4\u05E8\u05D9 \u05DC\u05E9 ").repeated(15) + QStringLiteral("\u05D4");
        QTest::newRow("hebrew run ending in a number")
            << QStringLiteral("Zins ") + QString("\u05D4\u05E8\u05D9 12 ").repeated(15) + QStringLiteral("\u05D4 30");
        QTest::newRow("numbers and punctuation in a hebrew run")
            << QString("Zins: \u05D4\u05E8\u05D9, 1.000 \u05DC\u05E9 2,5% (\u05D0) 7 8 \u05D1! ").repeated(6);
        QTest::newRow("digits around hebrew letters in a run")
            << QStringLiteral("Zins ") + QString("\u05D0 12\u05D134 \u05D2 5\u05D3 6\u05D4\u05B8 ").repeated(8) + "7";
        QTest::newRow("hebrew runs between german words")
            << QString("Jahr \u05D0\u05D1 \u05D2\u05D3 \u05D4 12 Zins 3 \u05D5\u05D6 ").repeated(8);
        QTest::newRow("hebrew points in a run")
            << QStringLiteral("Zins ") + QString("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD\u05B0 ").repeated(14) + "x";
        QTest::newRow("arabic words and digits in a german text")
            << QStringLiteral("Zins ") + QString("\u0627\u0644\u0641\u0627\u0626\u062F\u0629 \u0661\u0662 12 ").repeated(10);
        QTest::newRow("arabic digit before a run")
            << QString("Zins \u0661 \u05D0\u05D1 \u05D2 ").repeated(12);
        QTest::newRow("arabic digits starting a long run")
            << QStringLiteral("Zins \u0661\u0662 ") + QString("\u05D0\u05D1 \u0663\u05D2 ").repeated(15);
        QTest::newRow("emoji and marks in a run")
            << QStringLiteral("Zins ") + QString("\u05D0\U0001F600 \u05D1\u200F \u05D2 ").repeated(14);
        QTest::newRow("hebrew run without spaces") << QStringLiteral("Zins ") + QString(150, u'\u05D0') + "!";
        QTest::newRow("long latin run in a right-to-left paragraph")
            << QStringLiteral("\u05E9 ") + QString("Zins 12 Jahre ").repeated(20);
        QTest::newRow("direction marks") << QString("abc\u200Fdef\u200E 12 \u200F(x) ").repeated(12);
        QTest::newRow("right-to-left paragraph by a mark") << QString("\u200Fabc 12 ").repeated(20);
        QTest::newRow("embeddings")
            << QString("a\u202Bb\u05D0 c\u202C d \u202Ax\u05D1\u202C ").repeated(12);
        QTest::newRow("overrides") << QString("x\u202Eabc 12\u202C y\u202D\u05D0\u05D1\u202C ").repeated(12);
        QTest::newRow("isolates")
            << QString("a \u2067\u05D0\u05D1 c\u2069 d \u2066e\u2069 \u2068\u05D2 f\u2069 g ").repeated(10);
        QTest::newRow("isolates in a right-to-left paragraph")
            << QString("\u05D0 \u2066abc 1\u2069 \u05D1 \u202Ade\u202C ").repeated(12);
        QTest::newRow("right-to-left paragraph behind an isolate")
            << QStringLiteral("\u2066abc\u2069") + QString("\u05D0\u05D1 cd ").repeated(20);
        QTest::newRow("unmatched controls")
            << QStringLiteral("\u202C\u2069a") + QString("b\u202A\u05D0 c\u2069 ").repeated(20) + "\u202B";
        QTest::newRow("embeddings deeper than the cuts")
            << QString("\u202B").repeated(70) + QString("ab \u05D0 ").repeated(20) + QString("\u202C").repeated(70) +
                   QString("cd \u05D1 ").repeated(20);
    }

    void rectanglesAsOnOneLine()
    {
        QFETCH(QString, text);
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_gk;
        edit->setText(text);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
        QAccessibleTextInterface* field = accessible->textInterface();
        const auto* fast = dynamic_cast<TEditAccessible*>(accessible);
        QVERIFY(fast);
        // The field's one line, as it lays its text out.
        QString shown = text;
        for (QChar& ch : shown) {
            if ((ch.unicode() < 0x20 && ch != u'\t') || ch == QChar::LineSeparator)
                ch = u' ';
        }
        QTextLayout layout(shown, edit->font());
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QFontMetrics metrics(edit->font());
        // A character's left edge on the line: its leading edge left to
        // right; right to left its leading edge less its advance; where Qt
        // gives both edges the same x (at the start of a run of the other
        // direction), its glyph's place.
        const auto leftEdge = [&](int offset) {
            const qreal lead = line.cursorToX(offset, QTextLine::Leading);
            const qreal trail = line.cursorToX(offset, QTextLine::Trailing);
            const QChar ch = shown[offset];
            if (trail < lead)
                return qRound(lead) - metrics.horizontalAdvance(QString(ch));
            const bool startsCharacter = !ch.isLowSurrogate() && !ch.isMark() && ch != u'\u200D';
            if (trail > lead || !startsCharacter)
                return qRound(lead);
            const QList<QGlyphRun> runs = line.glyphRuns(offset, 1);
            return runs.isEmpty() || runs.first().positions().isEmpty() ? qRound(lead)
                                                                          : qRound(runs.first().positions().first().x());
        };
        for (const int caret : {0, static_cast<int>(text.size()) / 2, static_cast<int>(text.size())}) {
            edit->setCursorPosition(caret);
            // The caret's rectangle reaches 5 pixels left of the caret, and
            // spans the rows the field draws the line in.
            const QRect caretRect = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const int origin = caretRect.x() + 5 - qRound(line.cursorToX(caret));
            const QPoint global = edit->mapToGlobal(QPoint(0, 0));
            for (int offset = 0; offset < text.size(); ++offset) {
                const QRect expected(global.x() + origin + leftEdge(offset), global.y() + caretRect.y(),
                                     metrics.horizontalAdvance(text.mid(offset, 1)), caretRect.height());
                const QRect actual = field->characterRect(offset);
                QVERIFY2(actual == expected,
                         qPrintable(QStringLiteral("offset %1, caret at %2: x %3, y %4, %5 x %6 instead of "
                                                   "x %7, y %8, %9 x %10")
                                        .arg(offset).arg(caret).arg(actual.x()).arg(actual.y())
                                        .arg(actual.width()).arg(actual.height()).arg(expected.x())
                                        .arg(expected.y()).arg(expected.width()).arg(expected.height())));
            }
            const int length = static_cast<int>(text.size());
            for (const auto& [start, end] : {std::pair{0, length}, std::pair{length / 3, length / 2},
                                             std::pair{-5, 7}, std::pair{length - 1, length + 9}})
                QCOMPARE(fast->rangeRect(start, end), RangeRect(field, start, end));
        }
    }

    // While an input method composes a text in the field, the field draws
    // it at the caret, and the field's characters after it further on:
    // where they stand once it is committed.
    void rectanglesWhileComposing()
    {
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_gk;
        const QString text = QStringLiteral("1000 \u05D0\u05D1 12");
        edit->setText(text);
        edit->setFocus();
        edit->setCursorPosition(4);
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(edit)->textInterface();
        QList<QRect> before;
        for (int offset = 0; offset < text.size(); ++offset)
            before.append(field->characterRect(offset));
        // The composition after "1000", its caret between its letters.
        QInputMethodEvent compose(QStringLiteral("xy"), {{QInputMethodEvent::Cursor, 1, 1, {}}});
        QApplication::sendEvent(edit, &compose);
        QCOMPARE(edit->text(), text);
        QList<QRect> composing;
        for (int offset = 0; offset < text.size(); ++offset)
            composing.append(field->characterRect(offset));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("xy"));
        QApplication::sendEvent(edit, &commit);
        QCOMPARE(edit->text(), QStringLiteral("1000xy \u05D0\u05D1 12"));
        for (int offset = 0; offset < text.size(); ++offset) {
            QCOMPARE(composing[offset], field->characterRect(offset < 4 ? offset : offset + 2));
            // (The field aligns its text to the right, at a place that is
            // no whole pixel.)
            const int moved = composing[offset].left() - composing[0].left();
            const int was = before[offset].left() - before[0].left();
            if (offset < 4)
                QVERIFY2(qAbs(moved - was) <= 1, qPrintable(QStringLiteral("offset %1").arg(offset)));
            else
                QVERIFY2(moved > was + 5, qPrintable(QStringLiteral("offset %1").arg(offset)));
        }
    }

    // A direction forced with the direction keys lays the field's text out
    // anew: its rectangles follow. Forced right to left, "1000 abc" stands
    // as "abc 1000"; back to left to right, as it stood.
    void rectanglesFollowAForcedDirection()
    {
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_gk;
        edit->setText(QStringLiteral("1000 abc"));
        edit->setFocus();
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(edit)->textInterface();
        const QRect digit = field->characterRect(0);
        QVERIFY(digit.left() < field->characterRect(5).left());
        QTest::keyClick(edit, Qt::Key_Direction_R);
        QCOMPARE(edit->text(), QStringLiteral("1000 abc"));
        QVERIFY(field->characterRect(5).right() < field->characterRect(0).left());
        QVERIFY(field->characterRect(7).right() < field->characterRect(4).left());
        QTest::keyClick(edit, Qt::Key_Direction_L);
        QCOMPARE(field->characterRect(0), digit);
    }

    // Whatever is kept between reads is dropped when the field lays its
    // text out otherwise: after each change every rectangle and range
    // equals a fresh read, by an interface that has kept nothing. The new
    // texts have the old one's length; one comes with the field's signals
    // blocked, so that only the text itself tells it is new.
    void rectanglesFollowEveryChange()
    {
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_gk;
        edit->setFocus();
        const QString text = QString("1il1 Zins \u05D4\u05E8 12,5 ").repeated(6);
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(edit)->textInterface();
        const auto* kept = dynamic_cast<TEditAccessible*>(QAccessible::queryAccessibleInterface(edit));
        QVERIFY(kept);
        const int length = static_cast<int>(text.size());
        const auto compare = [&](const char* after) {
            const TEditAccessible fresh(edit);
            bool placed = false;
            for (int offset = 0; offset < length; ++offset) {
                placed = placed || !field->characterRect(offset).isEmpty();
                QVERIFY2(field->characterRect(offset) == fresh.characterRect(offset),
                         qPrintable(QStringLiteral("after %1: offset %2").arg(after).arg(offset)));
            }
            QVERIFY(placed);
            for (const auto& [start, end] : {std::pair{0, length}, std::pair{3, length / 2}})
                QVERIFY2(kept->rangeRect(start, end) == fresh.rangeRect(start, end), after);
        };
        const auto change = [&](const char* what, auto&& step) {
            for (int offset = 0; offset < length; ++offset)
                field->characterRect(offset);
            kept->rangeRect(0, length);
            step();
            compare(what);
        };
        edit->setText(text);
        edit->setCursorPosition(0);
        compare("the first text");
        change("a new text", [&] { edit->setText(QString(length, u'W')); });
        change("a new text, signals blocked", [&] {
            const QSignalBlocker blocker(edit);
            edit->setText(QString(length - 3, u'1') + "abc");
        });
        change("a new font", [&] {
            QFont font = edit->font();
            font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 4 : 16);
            edit->setFont(font);
        });
        change("scrolling to the end", [&] { edit->setCursorPosition(length); });
        change("a forced direction", [&] { QTest::keyClick(edit, Qt::Key_Direction_R); });
        change("a composition", [&] {
            QInputMethodEvent compose(QStringLiteral("xy"), {{QInputMethodEvent::Cursor, 1, 1, {}}});
            QApplication::sendEvent(edit, &compose);
        });
        change("the caret moved", [&] { edit->setCursorPosition(2); });
    }

    // A range too long to join character by character is joined from its
    // glyphs' places: it reaches as far as its characters' rectangles, to
    // a few pixels (a character's rectangle is its advance alone, which can
    // reach past its glyph's place, or fall short of a tab's).
    void longRangeHoldsItsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("left to right") << QString("Zins \u05D4\u05E8\u05D9 12,5 AVATAR ").repeated(120);
        QTest::newRow("right to left") << QString("\u05D4\u05E8\u05D9 12,5\tZins \u05D0 ").repeated(120);
    }

    void longRangeHoldsItsCharacters()
    {
        QFETCH(QString, text);
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_gk;
        edit->setText(text);
        const auto* field = dynamic_cast<TEditAccessible*>(QAccessible::queryAccessibleInterface(edit));
        QVERIFY(field);
        const int length = static_cast<int>(text.size());
        for (const int caret : {0, length}) {
            edit->setCursorPosition(caret);
            for (const auto& [start, end] : {std::pair{0, length}, std::pair{length / 3, length - 7}}) {
                const QRect range = field->rangeRect(start, end);
                QRect walked;
                for (int offset = start; offset <= std::min(end, length - 1); ++offset)
                    walked |= field->characterRect(offset);
                QVERIFY2(range.adjusted(-4, 0, 4, 0).contains(walked) && walked.adjusted(-4, 0, 4, 0).contains(range),
                         qPrintable(QStringLiteral("caret %1, range %2 to %3: x %4 to %5, its characters %6 to %7")
                                        .arg(caret).arg(start).arg(end).arg(range.left()).arg(range.right())
                                        .arg(walked.left()).arg(walked.right())));
            }
        }
    }

    // Qt places a line's glyphs in fixed point that wraps past 2^25 pixels:
    // a text wider than half of that has no place told, never a wrapped one.
    void noPlaceForATextTooWide()
    {
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_gk;
        QFont font = edit->font();
        font.setPixelSize(200);
        edit->setFont(font);
        const int length = (1 << 24) / QFontMetrics(font).horizontalAdvance(u'0') + 10;
        edit->setMaxLength(length);
        edit->setText(QString(length, u'0'));
        const auto* field = dynamic_cast<TEditAccessible*>(QAccessible::queryAccessibleInterface(edit));
        QVERIFY(field);
        for (const int offset : {0, length / 2, length - 1})
            QVERIFY(field->characterRect(offset).isEmpty());
        QVERIFY(field->rangeRect(0, length).isEmpty());
        edit->setText(QString(length / 4, u'0'));
        QVERIFY(!field->characterRect(0).isEmpty());
        QVERIFY(field->characterRect(length / 4 - 1).left() > field->characterRect(0).left());
    }

    // A character's rectangle is where the field draws it: the frame, the
    // margin and the scrolling of a text longer than the field included
    // (Qt's own line edit leaves them out and places the text at the
    // field's left edge, unscrolled). The ink of the characters at either
    // end of what the field shows lies in their rectangles.
    void characterRectIsWhereTheTextIsDrawn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << QStringLiteral("1") + QString(199, u'0') << false;
        // Hebrew words: the text's start at the right, its end at the left.
        QTest::newRow("right to left")
            << QString("\u05D4\u05E8\u05D9\u05D1\u05D9\u05EA 12 ").repeated(20) + QStringLiteral("\u05D4") << true;
    }

    void characterRectIsWhereTheTextIsDrawn()
    {
        QFETCH(QString, text);
        QFETCH(bool, rightToLeft);
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_gk;
        edit->setText(text);
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(edit)->textInterface();
        const QPoint global = edit->mapToGlobal(QPoint(0, 0));
        // The columns of the field that hold the text's ink; without the
        // focus, the field draws no caret.
        edit->clearFocus();
        const auto inkColumns = [&] {
            const QImage image = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect inside = edit->rect().adjusted(3, 3, -3, -3);
            int left = -1;
            int right = -1;
            for (int x = inside.left(); x <= inside.right(); ++x) {
                for (int y = inside.top(); y <= inside.bottom(); ++y) {
                    if (qGray(image.pixel(x, y)) < 96) {
                        if (left < 0)
                            left = x;
                        right = x;
                        break;
                    }
                }
            }
            return std::pair{left, right};
        };
        // The ink of the text's first character: at the left end of what
        // the field shows, or at the right end in a right-to-left text.
        edit->setCursorPosition(0);
        QTest::qWait(20);
        const auto [leftInk, rightInk] = inkColumns();
        const int firstInk = rightToLeft ? rightInk : leftInk;
        const QRect first = field->characterRect(0).translated(-global);
        QVERIFY2(firstInk >= first.left() && firstInk <= first.right(),
                 qPrintable(QStringLiteral("ink at %1, the first character at %2 to %3")
                                .arg(firstInk).arg(first.left()).arg(first.right())));
        edit->setCursorPosition(static_cast<int>(text.size()));
        QTest::qWait(20);
        const auto [leftInkAtEnd, rightInkAtEnd] = inkColumns();
        const int lastInk = rightToLeft ? leftInkAtEnd : rightInkAtEnd;
        const QRect last = field->characterRect(static_cast<int>(text.size()) - 1).translated(-global);
        QVERIFY2(lastInk >= last.left() && lastInk <= last.right(),
                 qPrintable(QStringLiteral("ink at %1, the last character at %2 to %3")
                                .arg(lastInk).arg(last.left()).arg(last.right())));
        QVERIFY(edit->rect().contains(last));
    }

    // Text queries at the ends of an int: none, and they return.
    void textQueriesAtTheEndsOfAnInt()
    {
        TfVesk* window = ShowWindow();
        window->e_gk->setText(QStringLiteral("12 34"));
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(window->e_gk)->textInterface();
        TWatchdog watchdog;
        const QAccessible::TextBoundaryType boundaries[] = {
            QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
            QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
        for (const int offset : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            for (const auto boundary : boundaries) {
                for (const char* kind : {"before", "at", "after"}) {
                    const std::string what = std::string("text ") + kind + "Offset(" + std::to_string(offset) +
                                             ", " + BoundaryName(boundary) + ")";
                    int start = -3;
                    int end = -3;
                    const QString answer = watchdog.Watch(
                        what, [&] { return TextQuery(field, kind, offset, boundary, &start, &end); });
                    QVERIFY2(answer.isEmpty(), what.c_str());
                    QVERIFY2(start == -1 && end == -1, what.c_str());
                }
            }
        }
        int start = -3;
        int end = -3;
        field->selection(std::numeric_limits<int>::max(), &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 0);
        QCOMPARE(field->selectionCount(), 0);
    }

    // Pieces of the text by range: what lies inside the text and inside the
    // range, and nothing for a range that ends before it starts.
    void textOfAnyRange_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        constexpr int least = std::numeric_limits<int>::min();
        constexpr int most = std::numeric_limits<int>::max();
        QTest::newRow("all") << 0 << 4 << "1000";
        QTest::newRow("ends of an int") << least << most << "1000";
        QTest::newRow("0 to 2^31-1") << 0 << most << "1000";
        QTest::newRow("size to 2^31-1") << 4 << most << "";
        QTest::newRow("2^31-1 to 2^31-1") << most << most << "";
        QTest::newRow("-2^31 to -1") << least << -1 << "";
        QTest::newRow("-2^31 to 2") << least << 2 << "10";
        QTest::newRow("reversed") << most << least << "";
        QTest::newRow("3 to 1") << 3 << 1 << "";
        QTest::newRow("size to size+1") << 4 << 5 << "";
    }

    void textOfAnyRange()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        TfVesk* window = ShowWindow();
        window->e_gk->setText(QStringLiteral("1000"));
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(window->e_gk)->textInterface();
        QCOMPARE(field->text(start, end), expected);
    }

    // Edits at any offsets stay inside the text: past the end is the end, an
    // end of -1 is the end (as the bridge reads a range to cut), a range that
    // ends before it starts removes nothing, and a negative insertion offset
    // inserts nothing.
    void editsAtAnyOffset_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        constexpr int least = std::numeric_limits<int>::min();
        constexpr int most = std::numeric_limits<int>::max();
        QTest::newRow("insert at -2^31") << "insert" << least << 0 << "1000";
        QTest::newRow("insert at -1") << "insert" << -1 << 0 << "1000";
        QTest::newRow("insert at 0") << "insert" << 0 << 0 << "71000";
        QTest::newRow("insert at size") << "insert" << 4 << 0 << "10007";
        QTest::newRow("insert at size+1") << "insert" << 5 << 0 << "10007";
        QTest::newRow("insert at 2^31-1") << "insert" << most << 0 << "10007";
        QTest::newRow("delete all") << "delete" << 0 << 4 << "";
        QTest::newRow("delete ends of an int") << "delete" << least << most << "";
        QTest::newRow("delete 2 to -1") << "delete" << 2 << -1 << "10";
        QTest::newRow("delete -1 to 2") << "delete" << -1 << 2 << "00";
        QTest::newRow("delete 2 to 2^31-1") << "delete" << 2 << most << "10";
        QTest::newRow("delete reversed") << "delete" << most << least << "1000";
        QTest::newRow("delete size to size+1") << "delete" << 4 << 5 << "1000";
        QTest::newRow("delete 3 to 1") << "delete" << 3 << 1 << "1000";
        QTest::newRow("replace ends of an int") << "replace" << least << most << "7";
        QTest::newRow("replace 2^31-1 to 2^31-1") << "replace" << most << most << "10007";
        QTest::newRow("replace 2 to 1") << "replace" << 2 << 1 << "10700";
        QTest::newRow("replace 1 to 3") << "replace" << 1 << 3 << "170";
        QTest::newRow("replace -2^31 to -1") << "replace" << least << -1 << "7";
    }

    void editsAtAnyOffset()
    {
        QFETCH(QString, edit);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        TfVesk* window = ShowWindow();
        window->e_gk->setText(QStringLiteral("1000"));
        QAccessibleEditableTextInterface* field =
            QAccessible::queryAccessibleInterface(window->e_gk)->editableTextInterface();
        const QString seven = QStringLiteral("7");
        if (edit == "insert")
            field->insertText(start, seven);
        else if (edit == "delete")
            field->deleteText(start, end);
        else
            field->replaceText(start, end, seven);
        QCOMPARE(window->e_gk->text(), expected);
    }

    // A selection at any offsets is one inside the text. A start outside the
    // text selects nothing, as in Qt's line edit; an end outside it is the
    // text's edge.
    void selectionAtAnyOffsets_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("selected");
        constexpr int least = std::numeric_limits<int>::min();
        constexpr int most = std::numeric_limits<int>::max();
        QTest::newRow("1 to 3") << 1 << 3 << "00";
        QTest::newRow("ends of an int") << least << most << "";
        QTest::newRow("0 to 2^31-1") << 0 << most << "1000";
        QTest::newRow("2 to -2^31") << 2 << least << "10";
        QTest::newRow("reversed ends of an int") << most << least << "";
        QTest::newRow("size to size+1") << 4 << 5 << "";
        QTest::newRow("size to 0") << 4 << 0 << "1000";
        QTest::newRow("-1 to 2") << -1 << 2 << "";
    }

    void selectionAtAnyOffsets()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, selected);
        TfVesk* window = ShowWindow();
        window->e_gk->setText(QStringLiteral("1000"));
        QAccessibleTextInterface* field = QAccessible::queryAccessibleInterface(window->e_gk)->textInterface();
        field->setSelection(0, start, end);
        QCOMPARE(window->e_gk->selectedText(), selected);
        // Only one selection: another number changes nothing.
        field->setSelection(std::numeric_limits<int>::max(), 0, 4);
        QCOMPARE(window->e_gk->selectedText(), selected);
        QCOMPARE(window->e_gk->text(), QStringLiteral("1000"));
    }

    // The window's own children by index: the controls, the table and the
    // notice, and nothing past them.
    void windowChildAtAnyIndex()
    {
        ShowWindow();
        QAccessibleInterface* window = Window();
        const int count = window->childCount();
        for (const int index : EdgeValues(count)) {
            QAccessibleInterface* child = window->child(index);
            QCOMPARE(child != nullptr, index >= 0 && index < count);
        }
        QCOMPARE(window->indexOfChild(nullptr), -1);
    }

    // The notice is in the window's tree without a place on the screen, and
    // hidden until a press tells a screen reader about the table.
    void noticeWaitsHidden()
    {
        ShowWindow();
        QAccessibleInterface* window = Window();
        QAccessibleInterface* notice = nullptr;
        for (int i = 0; i < window->childCount(); ++i) {
            if (window->child(i)->role() == QAccessible::Notification)
                notice = window->child(i);
        }
        QVERIFY(notice);
        QCOMPARE(notice->parent(), window);
        QVERIFY(notice->state().invisible);
        QVERIFY(notice->rect().isEmpty());
    }
};

int main(int argc, char* argv[])
{
    TestAccessible test;
    // The accessible interfaces as the program installs them.
    return vesk::test::RunTests(argc, argv, test, InstallAccessibility);
}

#include "test_accessible.moc"
