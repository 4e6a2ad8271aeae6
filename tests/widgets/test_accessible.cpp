// What a screen reader finds in the main window, on the offscreen platform:
// the fields' names, the table of the last press, and text queries on the
// fields that always return.

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/application.h"
#include "app/controls.h"
#include "app/formloader.h"
#include "errors/exceptions.h"
#include "interest/checkedfloat.h"
#include "uvesk/tableaccessible.h"
#include "uvesk/uvesk.h"

Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)
Q_DECLARE_METATYPE(vesk::TFormatSettings)

namespace {

const vesk::TFormatSettings kGerman{",", "."};
// Separators no default can give, so that a fallback cannot pass.
const vesk::TFormatSettings kOdd{"~", "?"};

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

} // namespace

class TestAccessible : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfVesk> window_;

    TfVesk* ShowWindow(const vesk::TFormatSettings& settings = kGerman)
    {
        RequireDerivedFormResource = true;
        window_ = std::make_unique<TfVesk>(settings);
        window_->show();
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get()))
            qFatal("the main window did not become active");
        return window_.get();
    }

    void Press(const char* principal, const char* rate, const char* term)
    {
        window_->e_gk->setText(principal);
        window_->e_zs->setText(rate);
        window_->e_lz->setText(term);
        window_->b_berechnenClick(window_->b_berechnen);
    }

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
    void cleanup()
    {
        window_.reset();
        RequireDerivedFormResource = false;
    }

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
        int queries = 0;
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
                        const QString answer = watchdog.Watch(what, [&] {
                            const std::string k = kind;
                            if (k == "before")
                                return field->textBeforeOffset(offset, boundary, &start, &end);
                            if (k == "at")
                                return field->textAtOffset(offset, boundary, &start, &end);
                            return field->textAfterOffset(offset, boundary, &start, &end);
                        });
                        // An answer is a part of the text where it says it is.
                        if (start >= 0)
                            QCOMPARE(answer, text.mid(start, end - start));
                        else
                            QVERIFY2(answer.isEmpty(), what.c_str());
                        ++queries;
                    }
                }
            }
        }
        QVERIFY(queries > 0);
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
        QCOMPARE(table->tableInterface()->cellAt(0, 0), nullptr);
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
            << QStringList{"1 | 40~00 | 1?040~00 | 20", "2 | 41~60 | 1?081~60 | 21", "3 | 43~26 | 1?124~86 | 22"};
    }

    void tableAfterAPress()
    {
        QFETCH(vesk::TFormatSettings, settings);
        QFETCH(QStringList, rows);
        TfVesk* window = ShowWindow(settings);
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
        // unless the widest capital leaves no pixel of face before it (the
        // odd separators are wider than "." and ","): then right of it.
        const QFontMetrics metrics(QApplication::font());
        int capitalWidth = 0;
        for (const QString& row : rows)
            capitalWidth = std::max(capitalWidth, metrics.horizontalAdvance(row.split(" | ")[2]));
        const int barX = std::max(210, 150 + capitalWidth + 1);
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::PutFloatingPointRulesInForce();
    TApplication app(argc, argv, kGerman);
    TestAccessible test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_accessible.moc"
