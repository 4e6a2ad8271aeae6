// Printing the table and saving it as a PDF, from the window: the menu
// entries, the kept field texts, the save dialog and the warning of a file
// that cannot be written. Headless, on the offscreen platform, with a home
// folder of its own so that the documents folder is known.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "app/application.h"
#include "numtext/papersize.h"
#include "tests/widgets/fixture.h"
#include "uvesk/tablepages.h"
#include "uvesk/uvesk.h"

namespace {

using vesk::test::OnNextModal;

// Gives the class names of the top-level widgets on show, so a test can compare the result with
// the single entry TfVesk: a dialog, message box or menu left open adds a name and fails the
// comparison.
QStringList VisibleTopLevels()
{
    QStringList shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            shown << QString::fromLatin1(widget->metaObject()->className());
    return shown;
}

// A file that cannot be opened reads as empty. Callers need no error check of their own, since a
// test for the %PDF- start then fails by itself.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lets the paper size travel through Qt's meta type system, as the data columns and QFETCH of the
// paper test need. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(vesk::TPaperSize)

class TestPrint : public vesk::test::TWindowTest {
    Q_OBJECT

private:
    // A folder of each test's own.
    std::unique_ptr<QTemporaryDir> scratch_;


    // Only names the folder, which need not exist. Qt derives it from HOME and the user's XDG
    // settings, so the result depends on what main puts into the environment.
    QString Documents() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }

private slots:
    // QtTest runs this before each test function and each data row. It deletes the whole documents
    // folder with its contents, which is acceptable only because main has pointed HOME at a
    // temporary folder first.
    void init()
    {
        QDir(Documents()).removeRecursively();
        // Replacing the pointer destroys the previous test's folder and removes it from disk, so
        // checks that list the folder's entries see only the current test's files.
        scratch_ = std::make_unique<QTemporaryDir>();
    }

    void menuEntriesFollowTheRowsAndAreNamed()
    {
        TfVesk* window = ShowWindow();
        const QStringList names = {QStringLiteral("Tabelle kopieren"), QStringLiteral("Tabelle drucken…"),
                                   QStringLiteral("Tabelle als PDF speichern…")};
        // The same window is looked at twice, before any press and after one with three rows, so
        // the entries are seen disabled and then enabled.
        for (const bool withRows : {false, true}) {
            if (withRows)
                Press("1000", "4", "3");
            std::unique_ptr<QMenu> menu(window->MakeTableMenu());
            const QList<QAction*> actions = menu->actions();
            QCOMPARE(actions.size(), names.size());
            // Unlike exec, popup returns at once, so the checks below can run while the menu is
            // open.
            menu->popup(window->mapToGlobal(QPoint(50, 170)));
            QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu.get());
            QVERIFY(accessible);
            QCOMPARE(accessible->childCount(), names.size());
            for (int i = 0; i < names.size(); ++i) {
                QCOMPARE(actions[i]->text(), names[i]);
                // The entries are greyed out rather than left out without rows: count, order and
                // names are the same in both passes.
                QCOMPARE(actions[i]->isEnabled(), withRows);
                QCOMPARE(accessible->child(i)->text(QAccessible::Name), names[i]);
            }
            menu->close();
        }
        // Ctrl+P is the print entry itself, in the window.
        QAction* print = window->MakeTableMenu()->actions().at(1);
        // A shortcut fires only through a widget that holds its action. The window itself must
        // therefore own up to the entry, or Ctrl+P would do nothing while the menu is closed.
        QVERIFY(window->actions().contains(print));
        QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        // A press without rows disables it again.
        Press("1000", "4", "0");
        // The pointer was taken before the press, so this asks whether the existing action is
        // updated, not whether a newly made menu starts out right.
        QVERIFY(!print->isEnabled());
    }

    void ctrlPOpensThePrintDialogAndCancelPrintsNothing()
    {
        TfVesk* window = ShowWindow();
        // Without rows Ctrl+P does nothing.
        QTest::keyClick(window->e_gk, Qt::Key_P, Qt::ControlModifier);
        // Runs the event loop for a moment, so that a dialog opened with a delay would be on show
        // by the next check.
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
        Press("1000", "4", "3");
        QString shown;
        // Set up before the key is sent: a modal dialog may run its own event loop inside the key
        // click, and nothing after that line would then run until the dialog is closed.
        OnNextModal(qApp, [&](QWidget* modal) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QTest::keyClick(window->e_gk, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(!shown.isEmpty());
        QCOMPARE(shown, QStringLiteral("QPrintDialog"));
        // Retried, because the closed dialog may need further turns of the event loop before it is
        // gone.
        QTRY_COMPARE(VisibleTopLevels(), QStringList{QStringLiteral("TfVesk")});
        QCOMPARE(window->Rows().size(), std::size_t{3});
    }

    void pageKeepsTheFieldTextsOfThePress()
    {
        TfVesk* window = ShowWindow();
        Press(" 1000,50", "4,0", "3");
        // The fields are changed without a new press. The sheet must still carry the texts of the
        // last press, character for character, down to the leading space of the first.
        window->e_gk->setText("5");
        window->e_zs->setText("x");
        window->e_lz->setText("");
        const vesk::TTableSheet sheet = window->Sheet();
        QCOMPARE(sheet.heading, std::string("Kapitalanlage über mehrere Jahre"));
        QCOMPARE(sheet.labels, (std::array<std::string, 3>{"Grundkapital:", "Zinssatz:", "Laufzeit"}));
        QCOMPARE(sheet.fields, (std::array<std::string, 3>{" 1000,50", "4,0", "3"}));
        QCOMPARE(sheet.rows.size(), std::size_t{3});
        // The same address, not just equal rows: the sheet refers to the window's own storage, so
        // it must not be used after the window's rows have changed.
        QCOMPARE(sheet.rows.data(), window->Rows().data());
    }

    // The paper handed to the window at start-up, as the PDF's page gives it
    // in points.
    void pdfOnTheUsersPaper_data()
    {
        QTest::addColumn<vesk::TPaperSize>("paper");
        // A4 follows from rounding: 210 mm / 25.4 * 72 is 595.3 and 297 mm is 841.9. Letter does
        // not: 279 mm is 790.9 points, which would round to 791. The expected 792 is the height of
        // the standard Letter page, so a size this close has to be taken as that page.
        QTest::addColumn<QByteArray>("mediaBox");
        QTest::newRow("A4") << vesk::TPaperSize{210, 297} << QByteArray("/MediaBox [0 0 595.000000 842.000000]");
        // glibc's Letter, in whole millimetres.
        QTest::newRow("Letter") << vesk::TPaperSize{216, 279} << QByteArray("/MediaBox [0 0 612.000000 792.000000]");
    }

    void pdfOnTheUsersPaper()
    {
        QFETCH(vesk::TPaperSize, paper);
        QFETCH(QByteArray, mediaBox);
        TfVesk* window = ShowWindow({.paper = paper});
        Press("1000", "4", "20");
        const QString path = scratch_->filePath(QStringLiteral("paper.pdf"));
        QVERIFY(SaveTablePdf(window, window->Sheet(), window->PaperSize(), path));
        const QByteArray pdf = ReadFile(path);
        QVERIFY(pdf.startsWith("%PDF-"));
        const qsizetype at = pdf.indexOf("/MediaBox");
        QVERIFY2(pdf.contains(mediaBox), pdf.mid(at, 40).constData());
        // One page for 20 rows.
        QCOMPARE(pdf.count("/Type /Page\n"), 1);
    }

    // A6 upright is too narrow for the longest negative capital at every
    // size; turned it takes the table. Laid out for a PDF writer and for a
    // printer alike, in the orientation they are given, and every text and
    // box inside the printable area.
    void narrowPaperIsLaidOutOnlyWhereTheTableFits()
    {
        ShowWindow();
        Press("-9e35", "1", "3");
        const vesk::TTableSheet sheet = window_->Sheet();
        // Only a target for the writer's constructor. The test measures and lays out but paints
        // nothing.
        QBuffer nowhere;
        QPdfWriter writer(&nowhere);
        QPrinter printer(QPrinter::HighResolution);
        // With PDF output the printer object needs no real printer on the machine.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(scratch_->filePath(QStringLiteral("printer.pdf")));
        // The list's type is spelled out because the two pointers differ in type, and a bare
        // braced list could not be deduced to their common base.
        for (QPagedPaintDevice* device : std::initializer_list<QPagedPaintDevice*>{&writer, &printer}) {
            for (const QPageLayout::Orientation orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
                // With 15 mm off each side, A6 leaves 105 - 30 = 75 mm of width upright and 148 -
                // 30 = 118 mm turned. The table must fit the second and not the first.
                device->setPageLayout(QPageLayout(QPageSize(QPageSize::A6), orientation, QMarginsF(15, 15, 15, 15),
                                                  QPageLayout::Millimeter));
                const std::optional<TTablePages> pages = LayOutTablePages(*device, sheet);
                QCOMPARE(pages.has_value(), orientation == QPageLayout::Landscape);
                if (!pages)
                    continue;
                QVERIFY(!pages->table.pages.empty());
                // The device's width and height cover the area inside the margins, in its own
                // pixels, and its origin is that area's corner. The rectangle therefore starts at
                // 0, 0 and not at the margin.
                const QRectF area(0, 0, device->width(), device->height());
                for (const vesk::TPage& page : pages->table.pages) {
                    for (const vesk::TPageText& text : page.texts)
                        QVERIFY2(area.contains(QRectF(text.X, text.Y, text.width, text.height)), text.Text.c_str());
                    for (const vesk::TPageBox& box : page.boxes)
                        QVERIFY(area.contains(QRectF(box.x, box.y, box.width, box.height)));
                }
            }
        }
        // Laid out only: the printer wrote nothing.
        QVERIFY(!QFileInfo::exists(printer.outputFileName()));
    }

    // The PDF's paper is known: turned where the table fits only so, and
    // refused before the save dialog where it fits neither way.
    void pdfTurnsTheNarrowPageOrRefusesThePaper()
    {
        ShowWindow();
        Press("-9e35", "1", "3");
        const QString turned = scratch_->filePath(QStringLiteral("a6.pdf"));
        // The paper is given upright, 105 wide and 148 high; the turning is left to the function.
        QVERIFY(SaveTablePdf(window_.get(), window_->Sheet(), vesk::TPaperSize{105, 148}, turned));
        const QByteArray pdf = ReadFile(turned);
        // A6 turned: 148 x 105 mm, in Qt's whole points.
        QVERIFY2(pdf.contains("/MediaBox [0 0 420.000000 297.000000]"),
                 pdf.mid(pdf.indexOf("/MediaBox"), 40).constData());

        // 10 x 30 mm inside the margins: too narrow either way.
        const vesk::TPaperSize tiny{40, 60};
        QStringList shown;
        // Anything but a message box is noted by its class name. Had the save dialog opened, its
        // name would stand in the list and fail the comparison below.
        const auto answer = [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown << (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        };
        OnNextModal(qApp, answer);
        SaveTableAsPdf(window_.get(), window_->Sheet(), tiny);
        const QString refused = scratch_->filePath(QStringLiteral("tiny.pdf"));
        // Set up anew for the second call. Both ways in must refuse: the one that would ask for a
        // file name, and the one that is given a path.
        OnNextModal(qApp, answer);
        QVERIFY(!SaveTablePdf(window_.get(), window_->Sheet(), tiny, refused));
        QCOMPARE(shown, QStringList(2, QStringLiteral("Die Tabelle passt nicht auf dieses Papier.")));
        // The refused call left no file behind, not even an empty one.
        QCOMPARE(QDir(scratch_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("a6.pdf")});
        QCOMPARE(VisibleTopLevels(), QStringList{QStringLiteral("TfVesk")});
    }

    // The file the save dialog proposes, the dialog then cancelled.
    QString ProposedAndCancelled()
    {
        // QtTest takes only slots that return void for tests, so this helper is not run on its own
        // although it stands among them.
        QString proposed;
        OnNextModal(qApp, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // An empty selection yields an empty string here instead of an access out of range,
            // and the caller's comparison then fails.
            proposed = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        // Returns only once the dialog has been dismissed, so the handler has filled the local
        // variable by then.
        SaveTableAsPdf(window_.get(), window_->Sheet(), vesk::TPaperSize{});
        return proposed;
    }

    void saveDialogProposesTheDocumentsFolderAndCancelDoesNothing()
    {
        TfVesk* window = ShowWindow();
        Press("1000", "4", "3");
        // Without a documents folder the home folder; none is made.
        QCOMPARE(ProposedAndCancelled(), QDir::home().filePath(QStringLiteral("Kapitalanlage.pdf")));
        // Proposing a place must not create it: init removed the folder, and it has to be still
        // absent after the cancelled dialog.
        QVERIFY(!QFileInfo::exists(Documents()));
        QVERIFY(QDir().mkpath(Documents()));
        const QString proposed = ProposedAndCancelled();
        QCOMPARE(proposed, QDir(Documents()).filePath(QStringLiteral("Kapitalanlage.pdf")));
        QVERIFY(!QFile::exists(proposed));
        QCOMPARE(QDir(Documents()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QCOMPARE(VisibleTopLevels(), QStringList{QStringLiteral("TfVesk")});
        QCOMPARE(window->Rows().size(), std::size_t{3});
    }

    void saveDialogRefusesAMissingFolderAndSavesWhereItCan()
    {
        TfVesk* window = ShowWindow();
        Press("1000", "4", "3");
        QDir().mkpath(Documents());
        const QString missing = scratch_->filePath(QStringLiteral("missing/Kapitalanlage.pdf"));
        const QString good = QDir(Documents()).filePath(QStringLiteral("Tabelle.pdf"));
        QString refusal;
        bool stayedOpen = false;
        // Two modal windows are nested here. The outer handler drives the file dialog and, before
        // typing the bad path, sets up an inner one for the refusal that opens above it.
        OnNextModal(qApp, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // The file's name typed into the dialog's field, then Return.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // The refusal is a box of its own above the dialog.
            OnNextModal(qApp, [&](QWidget* box) {
                refusal = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text() : QString();
                // Closing the box ends its event loop, which lets the key click below return to
                // the outer handler.
                box->close();
            });
            name->setText(missing);
            QTest::keyClick(name, Qt::Key_Return);
            // Read between the two attempts: the refusal must leave the dialog open for another
            // name. The second Return then accepts it, and the file is written before the outer
            // call returns.
            stayedOpen = dialog->isVisible();
            name->setText(good);
            QTest::keyClick(name, Qt::Key_Return);
        });
        SaveTableAsPdf(window, window->Sheet(), vesk::TPaperSize{});
        QVERIFY(stayedOpen);
        QCOMPARE(refusal, QStringLiteral("Der Ordner \"%1\" existiert nicht.").arg(scratch_->filePath("missing")));
        QVERIFY(!QFileInfo::exists(scratch_->filePath(QStringLiteral("missing"))));
        QVERIFY(ReadFile(good).startsWith("%PDF-"));
        QCOMPARE(VisibleTopLevels(), QStringList{QStringLiteral("TfVesk")});
    }

    void aFileThatCannotBeWrittenIsToldInAWarningOfItsOwn()
    {
        TfVesk* window = ShowWindow();
        Press("1000", "4", "3");
        // A copy, so that the comparison at the end is against the rows as they were before the
        // failed save.
        const std::vector<vesk::TRow> rowsBefore = window->Rows();
        // A folder where the file is expected: no file can be made in its place.
        const QString path = scratch_->filePath(QStringLiteral("taken"));
        QVERIFY(QDir().mkpath(path));
        QString title, text;
        QList<QAbstractButton*> buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        OnNextModal(qApp, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // The buttons may be gone once the box is closed, so their text is checked inside the
            // handler; afterwards only the size of the list is used.
            buttons = box->buttons();
            if (buttons.size() == 1)
                QCOMPARE(buttons.front()->text(), QStringLiteral("OK"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(!SaveTablePdf(window, window->Sheet(), vesk::TPaperSize{}, path));
        QCOMPARE(title, TApplication::Title());
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons.size(), 1);
        const QString start = QStringLiteral("Die Tabelle konnte nicht in \"%1\" gespeichert werden: ").arg(path);
        // The system's reason must stand between the opening and the full stop. A text with no
        // reason would be exactly one character longer than the opening, which the last condition
        // rejects.
        QVERIFY2(text.startsWith(start) && text.endsWith(u'.') && text.size() > start.size() + 1,
                 qPrintable(text));
        QCOMPARE(QFileInfo(path).isDir(), true);
        // No partial or temporary file may remain beside the folder after the failure.
        QCOMPARE(QDir(scratch_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("taken")});
        QVERIFY(window->Rows() == rowsBefore);
        QCOMPARE(VisibleTopLevels(), QStringList{QStringLiteral("TfVesk")});
    }
};

// The environment is set before the tests start, because init deletes whatever documents folder it
// leads to. The temporary home is declared first and so outlives the test object.
int main(int argc, char* argv[])
{
    // A home of its own: the documents folder lies in it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // Otherwise the user's own configuration folder could still name a documents folder outside
    // the temporary home.
    qunsetenv("XDG_CONFIG_HOME");
    TestPrint test;
    return vesk::test::RunTests(argc, argv, test);
}

#include "test_print.moc"
