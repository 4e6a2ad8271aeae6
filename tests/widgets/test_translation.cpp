// Qt's own texts in the user's language, the program's own texts unchanged:
// the window as the program starts it (its start-up, its stored layout),
// under the locale the test runs in. Run once under a German locale
// (--qt-language=de) and once under an English one (--qt-language=en).

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

#include "app/application.h"
#include "app/startup.h"
#include "tests/widgets/fixture.h"
#include "uvesk/uvesk.h"

namespace {


// What the window's Qt parts read under the language the test runs in.
struct TQtTexts {
    QString undo;      // the fields' context menu, first entry
    QString selectAll; // ... and its last
    QString cancel;    // a standard Cancel button
    QString ctrlP;     // a key sequence in a menu
    QString print;     // the print dialog's title
};

const TQtTexts kGermanQt{QStringLiteral("&Rückgängig"), QStringLiteral("Alles auswählen"),
                         QStringLiteral("Abbrechen"), QStringLiteral("Strg+P"), QStringLiteral("Drucken")};
const TQtTexts kEnglishQt{QStringLiteral("&Undo"), QStringLiteral("Select All"), QStringLiteral("Cancel"),
                          QStringLiteral("Ctrl+P"), QStringLiteral("Print")};

// Set by main from --qt-language.
TQtTexts expectedQt = kEnglishQt;

QStringList EntryTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void qtTextsSpeakTheUserLanguage();
    void captionsKeepTheirWords();
    void tableMenuKeepsItsWords();
    void errorDialogKeepsItsWords();
};

void TestTranslation::qtTextsSpeakTheUserLanguage()
{
    QLineEdit* field = fVesk->e_gk;
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    const QStringList entries = EntryTexts(*menu);
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.front(), expectedQt.undo);
    QCOMPARE(entries.back(), expectedQt.selectAll);

    QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), expectedQt.cancel);
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_P).toString(QKeySequence::NativeText), expectedQt.ctrlP);

    QPrinter printer;
    QPrintDialog print(&printer, fVesk);
    QCOMPARE(print.windowTitle(), expectedQt.print);
}

void TestTranslation::captionsKeepTheirWords()
{
    QCOMPARE(fVesk->windowTitle(), QStringLiteral("VESK"));
    QCOMPARE(fVesk->BitBtn1->text(), QStringLiteral("&Close"));
    QCOMPARE(fVesk->b_berechnen->text(), QStringLiteral("Berechnen"));
    QStringList labels;
    for (const QLabel* label : fVesk->findChildren<QLabel*>())
        labels << label->text();
    labels.sort();
    QCOMPARE(labels, (QStringList{QStringLiteral("Grundkapital:"), QStringLiteral("Kapitalanlage über mehrere Jahre"),
                                  QStringLiteral("Laufzeit"), QStringLiteral("Zinssatz:")}));
    QCOMPARE(fVesk->e_zs->accessibleDescription(), QStringLiteral("in Prozent"));
    QCOMPARE(fVesk->e_lz->accessibleDescription(), QStringLiteral("in Jahren"));
}

void TestTranslation::tableMenuKeepsItsWords()
{
    std::unique_ptr<QMenu> menu(fVesk->MakeTableMenu());
    const QStringList entries = EntryTexts(*menu);
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.front(), QStringLiteral("Tabelle kopieren"));
    for (const QString& entry : entries)
        QVERIFY2(entry.startsWith(QStringLiteral("Tabelle ")), qPrintable(entry));
}

void TestTranslation::errorDialogKeepsItsWords()
{
    fVesk->e_gk->setText(QStringLiteral("1000"));
    fVesk->e_zs->setText(QStringLiteral("12a"));
    fVesk->e_lz->setText(QStringLiteral("3"));

    QString title, text;
    QStringList buttons;
    bool seen = false;
    // The dialog runs its own loop inside the click; it is read and answered
    // from there.
    vesk::test::OnNextModal(this, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        seen = true;
        title = box->windowTitle();
        text = box->text();
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            if (button->text() == QStringLiteral("&OK"))
                ok = button;
        }
        // Anything but OK would end the process.
        ok ? ok->click() : box->done(QMessageBox::Ok);
    });
    QTest::mouseClick(fVesk->b_berechnen, Qt::LeftButton);
    QTRY_VERIFY(seen);

    QCOMPARE(title, TApplication::Title());
    QCOMPARE(text, QStringLiteral("\"12a\" is an invalid float.\n\nPress OK to ignore and risk data corruption.\n"
                                  "Press Cancel to kill the program."));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("&OK"), QStringLiteral("Cancel")}));
}

int main(int argc, char** argv)
{
    // --qt-language=de|en names the language Qt's texts must be in; it is
    // taken off the arguments before Qt Test reads them.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--qt-language=de") == 0)
            expectedQt = kGermanQt;
        else if (std::strcmp(argv[i], "--qt-language=en") == 0)
            expectedQt = kEnglishQt;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return vesk::test::RunInApplication(argc, argv, [&argc, argv] {
        Application->CreateForm(fVesk, Application->DefaultFormatSettings(), Application->DefaultPaperSize());
        fVesk->show();
        TestTranslation tests;
        return QTest::qExec(&tests, argc, argv);
    });
}

#include "test_translation.moc"
