// The application object: error capture, the error dialog and its answers,
// the main window's life, and the exit statuses. Paths that end the process
// run in a child process: this same executable started with "--child MODE".

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/formloader.h"
#include "app/startup.h"
#include "errors/exceptions.h"
#include "interest/rowlayout.h"
#include "tests/widgets/fixture.h"
#include "uvesk/uvesk.h"
#include "tests/core/required.h"

using vesk::test::kGerman;

namespace {

// The fixed tail that the tests expect after the first line of each error text. It opens with two
// line breaks, so an empty line separates it from the message; in a child's output these appear as
// "||", because the children write "|" for a line break.
const QString kExplanation = QStringLiteral(
    "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.");

// Set when a test left a dialog open: it is then answered OK, so that the
// run goes on, and the test fails.
bool g_dialogLeftOpen = false;

// The comparison is exact and includes the mnemonic mark, so OK has to be asked for as "&OK" while
// Cancel has no ampersand. Returns null when no button matches; callers that click the result rely
// on the button being there.
QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Waits until the dialog itself has the activation. QTest::qWaitForWindowActive
// would return at once: the dialog is a transient child of the window it
// interrupts, and a transient child counts as active while its parent is.
bool WaitForDialogActive(QMessageBox* box)
{
    // qWaitFor goes on processing events while it waits, which the activation needs in order to
    // arrive. It gives up after its default timeout and returns false, so callers that depend on
    // the focus check the result.
    return QTest::qWaitFor([box] { return QApplication::activeWindow() == box; });
}

// Calls `act` with the error dialog as soon as its nested loop runs. The
// polling stops when `context` goes, so a dialog that never came cannot be
// answered in a later test.
void OnNextDialog(QObject* context, std::function<void(QMessageBox*)> act)
{
    // A modal widget that is not a message box is passed over without calling `act`. The callback
    // runs inside the dialog's own event loop, while the code that caused the error is still
    // waiting further down the stack.
    vesk::test::OnNextModal(context, [act = std::move(act)](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        // Armed before `act` runs, because `act` may itself wait or return without an answer. The
        // box is the timer's context, so the timer lapses when the box is destroyed. Ten seconds
        // also lies below the thirty that RunChild grants a child, so a forgotten dialog there is
        // answered before the child is killed.
        QTimer::singleShot(10000, box, [box] {
            g_dialogLeftOpen = true;
            if (QAbstractButton* ok = ButtonWithText(box, QStringLiteral("&OK")))
                ok->click();
        });
        act(box);
    });
}

// Button texts as the user sees them, from left to right.
QStringList ButtonsLeftToRight(QMessageBox* box)
{
    // The list from buttons() follows no promised visual order, so the position on the screen has
    // to decide. The dialog must already be laid out, which holds when this is called from an
    // OnNextDialog callback.
    QList<QAbstractButton*> buttons = box->buttons();
    // Each button's corner is mapped to the box first, since x() alone is relative to the direct
    // parent. Buttons at 210 and 120 in the box thus come out as 120, 210.
    std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(box, QPoint(0, 0)).x() < b->mapTo(box, QPoint(0, 0)).x();
    });
    QStringList texts;
    for (QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

// Sends a key the way the keyboard would: to the control in the dialog that
// has the focus.
void PressKey(QMessageBox* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // When nothing has the focus, or the focus is in another window, the key goes to the box
    // itself. Without that test a key meant for the dialog could land in a field of the window
    // behind it.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != box)
        target = box;
    QTest::keyClick(target, key, modifiers);
}

// Relies on Return activating OK, as the focused or the default button; dialogLayout checks that
// OK is both. The dialog would stay open until the ten-second timer if that changed.
void AnswerOk(QMessageBox* box) { PressKey(box, Qt::Key_Return); }

// What the dialog showed while it was open.
struct DialogSeen {
    // Stays false when no dialog came; the other fields then hold their defaults and say nothing.
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;
    // The application's flag as it stood while the dialog was open, not after the answer.
    bool handlingFlag = false;
};

// Copies everything out while the dialog exists. It has to run before the answer, because the box
// may be gone once its loop has ended.
void Record(QMessageBox* box, DialogSeen& seen)
{
    seen.shown = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.textFormat = box->textFormat();
    seen.handlingFlag = Application->AppHandlingException;
}

// Hands an error to the application the way the platform does when an
// event handler fails, records the dialog and answers it with `answer`.
DialogSeen ShowAndAnswer(const std::function<void()>& failing,
                         const std::function<void(QMessageBox*)>& answer = AnswerOk)
{
    // The callback writes into this local by reference. That holds because Dispatch returns after
    // the dialog has been answered, and `context`, declared later, is destroyed first and ends the
    // polling.
    DialogSeen seen;
    QObject context;
    // The watch must be in place before Dispatch, which blocks in the dialog's nested loop;
    // nothing after that call could answer it.
    OnNextDialog(&context, [&seen, answer](QMessageBox* box) {
        Record(box, seen);
        answer(box);
    });
    // Returns when the answer meant OK. An answer that means Cancel ends the whole process here,
    // so those cases are tested in a child.
    Application->Dispatch(failing);
    return seen;
}

// Lets pending timers run, then tells whether any error dialog came up.
bool AnyDialogWithin(const std::function<void()>& run)
{
    // Unlike ShowAndAnswer this expects that perhaps nothing comes. If a dialog does appear it is
    // still answered OK, so that an unexpected one shows up as a failed check and not as a hanging
    // run.
    bool shown = false;
    QObject context;
    OnNextDialog(&context, [&shown](QMessageBox* box) {
        shown = true;
        AnswerOk(box);
    });
    run();
    // Gives the polling for a modal widget time to notice a dialog that opens after `run` has
    // returned. Without the wait, false could merely mean that nobody had looked yet.
    QTest::qWait(100);
    return shown;
}

// Fails the way the number conversion fails on a text that is no number.
[[noreturn]] void RefuseAsFloat(const std::string& text)
{
    // The text goes in unchanged and without a final period: 12a gives `"12a" is an invalid
    // float`, and the period in the expected first lines is added on the way to the dialog.
    throw vesk::EConvertError("\"" + text + "\" is an invalid float");
}

// The errors of the program and of foreign code, each raised as it arises.
struct ErrorCase {
    // Serves as the name of the data row in the test's output.
    const char* name;
    std::function<void()> raise;
    // The expected text before kExplanation, as UTF-8, with the period that the dialog adds.
    const char* firstLine;
};

// The rows pin down the rule for the final period: it is added unless the message is empty or
// already ends in one. So "why?" becomes "why?.", while "float.." keeps its two periods and an
// empty message stays empty. The last two rows cover exceptions from outside the vesk classes: a
// standard one shows its what() text, any other type a fixed sentence.
const ErrorCase kErrorCases[] = {
    {"principal not a number", [] { RefuseAsFloat("12a"); }, "\"12a\" is an invalid float."},
        {"term not an integer", [] { throw vesk::EConvertError("\"3,5\" is an invalid integer"); }, "\"3,5\" is an invalid integer."},
    {"term beyond 255", [] { throw vesk::EConvertError("\"300\" is not a term from 0 to 255 years"); }, "\"300\" is not a term from 0 to 255 years."},
    {"invalid operation", [] { throw vesk::EInvalidOp(); }, "Invalid floating point operation."},
    {"overflow", [] { throw vesk::EOverflow(); }, "Floating point overflow."},
    {"division by zero", [] { throw vesk::EDivByZero(); }, "Division by zero."},
    {"message ending in period",
     [] {
         // Already ends in a period and must come out unchanged, without a second one.
         throw vesk::EResNotFound("Form resource TfVesk not found. For resourceless forms CreateNew constructor "
                                  "must be used. See the global variable RequireDerivedFormResource.");
     },
     "Form resource TfVesk not found. For resourceless forms CreateNew constructor must be used. See the global "
     "variable RequireDerivedFormResource."},
    {"message ending in two periods", [] { throw vesk::EConvertError("\"1..\" is an invalid float.."); },
     "\"1..\" is an invalid float.."},
    {"message ending in question mark", [] { throw vesk::EConvertError("why?"); }, "why?."},
    {"empty message", [] { throw vesk::EConvertError(""); }, ""},
    {"markup shown as typed", [] { RefuseAsFloat("<b>1</b>"); }, "\"<b>1</b>\" is an invalid float."},
    {"umlaut and euro sign", [] { RefuseAsFloat("1000\xE2\x82\xAC"); },
     "\"1000\xE2\x82\xAC\" is an invalid float."},
    {"foreign standard error", [] { throw std::runtime_error("disk full"); }, "disk full."},
    {"error of no known type", [] { throw 42; }, "An unknown error occurred."},
};

// A desktop theme that orders dialog buttons the GNOME way, Cancel first.
class GnomeOrderStyle final : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style given to it. A named base keeps the result
    // independent of the style the desktop would choose.
    GnomeOrderStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the button layout differs; every other hint goes on to Fusion, so a change in the
        // order can come from nothing but this answer.
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A small window like the program's: two fields and a button whose click
// fails through the platform's dispatcher.
class FailingWindow : public QWidget {
public:
    FailingWindow()
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(QStringLiteral("1000"), this);
        second = new QLineEdit(QStringLiteral("12a"), this);
        button = new QPushButton(QStringLiteral("Berechnen"), this);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        // The handler catches its own error by going through Dispatch, so no exception leaves the
        // slot and travels through Qt's signal code. The text is read at the moment of the click,
        // so a test may change the field first.
        connect(button, &QPushButton::clicked, this, [this] {
            Application->Dispatch([this] { RefuseAsFloat(second->text().toStdString()); });
        });
        // Places the window's centre at about x = 637 (354 plus half of 567). dialogLayout needs
        // it more than 100 pixels away from the screen's centre, to tell a dialog centred on the
        // screen from one centred on the window.
        setGeometry(354, 187, 567, 429);
    }
    QLineEdit* first;
    QLineEdit* second;
    QPushButton* button;
};

// The outcome of one child process. The exit code and lines have a meaning when `crashed` is
// false.
struct ChildRun {
    int exitCode = -1;
    bool crashed = false;
    QStringList lines;
};

// Starts this executable, or a copy of it, with "--child" and the mode, and waits for its end. By
// default the child inherits the parent's environment, including the platform plugin chosen there.
ChildRun RunChild(const QString& mode, const QString& program = QCoreApplication::applicationFilePath(),
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, {QStringLiteral("--child"), mode});
    ChildRun run;
    // False also when the program could not be started, not just after thirty seconds. Both are
    // reported as a crash with exit code -1 and no lines, so the callers' first check fails.
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        run.crashed = true;
        return run;
    }
    // Has to be looked at as well as the exit code, which QProcess defines only for a normal exit.
    run.crashed = child.exitStatus() != QProcess::NormalExit;
    run.exitCode = child.exitCode();
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Drops the empty piece after the last line break, and with it any blank line. Standard error
    // is not part of the result, so Qt's warnings there do not disturb the comparison.
    run.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// The answers to the error dialog that mean OK.
enum class TOkAnswer { Return, KeypadEnter, Space, Click, AltO };

} // namespace

// Lets the enum serve as a column type for addColumn and QFETCH. The macro specialises a Qt
// template and must therefore stand at global scope, outside the unnamed namespace that holds the
// enum.
Q_DECLARE_METATYPE(TOkAnswer)

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each data row.
    // They are not tests themselves, and their names must stay as they are to be found.
    void init();
    void cleanup();

    // A slot named like a test plus "_data" supplies the rows for that test; it runs before the
    // test does.
    void dialogShowsMessage_data();
    void dialogShowsMessage();
    void longMessageKeepsBeginningAndEnd_data();
    void longMessageKeepsBeginningAndEnd();
    void dialogLayout();
    void buttonOrderUnderCancelFirstTheme();
    void answersThatMeanOk_data();
    void answersThatMeanOk();
    void focusAndActivationComeBack_data();
    void focusAndActivationComeBack();
    void otherWindowsTakeNoInputMeanwhile();
    void mouseCaptureCancelled();
    void twoFailuresShowTwoDialogs();
    void mainWindowUnchangedAfterOk_data();
    void mainWindowUnchangedAfterOk();
    void abortShowsNothing();
    void nothingShownAfterCancelFlag();
    void lastGuardCatchesEventErrors();
    void titleAndIcon();
    void caretRestsWhenIdleAndWakesOnInput();

    // The tests from here on look at a child process from outside: its output lines and its exit
    // status.
    void endingPaths_data();
    void endingPaths();
    void titleIsExecutableNameWithoutLastExtension_data();
    void titleIsExecutableNameWithoutLastExtension();
    void mainWindowLifecycle();
    void formCreation();
    void buttonOrderUnderRealGnomeTheme_data();
    void buttonOrderUnderRealGnomeTheme();
};

// All tests in this process share one Application, so a flag left set by one would change the
// next. With AppNoExceptionMessages set, for instance, no dialog would come and the following
// tests would fail for the wrong reason.
void TestApplication::init()
{
    QVERIFY(!Application->AppHandlingException);
    QVERIFY(!Application->AppNoExceptionMessages);
}

void TestApplication::cleanup()
{
    QVERIFY2(!g_dialogLeftOpen, "a dialog was left open");
    g_dialogLeftOpen = false;
}

// The rows carry an index into kErrorCases instead of the case itself, so that its function object
// need not pass through Qt's variant type.
void TestApplication::dialogShowsMessage_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kErrorCases)); ++row)
        QTest::newRow(kErrorCases[row].name) << row;
}

void TestApplication::dialogShowsMessage()
{
    QFETCH(int, row);
    const ErrorCase& error = kErrorCases[row];

    const DialogSeen seen = ShowAndAnswer(error.raise);

    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QString::fromUtf8(error.firstLine) + kExplanation);
    // With automatic detection Qt would treat `<b>1</b>` as rich text and show a bold 1 instead of
    // what was typed.
    QCOMPARE(seen.textFormat, Qt::PlainText);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.title, QStringLiteral("vesk-widget-tests-application"));
    // The flag must be set while the dialog is open and clear again once it is answered; the two
    // checks together show both halves.
    QVERIFY(seen.handlingFlag);
    QVERIFY(!Application->AppHandlingException);
    QVERIFY(!Application->AppNoExceptionMessages);
}

// The rows fix the shortening rule: up to 200 UTF-16 units are shown whole; beyond that the first
// 60 and the last 60 stay, with " … " between them. The final period is added after the cut and
// does not count towards the 200.
void TestApplication::longMessageKeepsBeginningAndEnd_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("firstLine");

    // One character stored as a surrogate pair. Cutting between its two units would leave half a
    // character, which is why the last two rows expect 59 units on one side instead of 60.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString cut = QString::fromUtf8(" \xE2\x80\xA6 ");     // " … "
    const QString a(60, 'a');

    // Exactly at the limit: 199 + 1 = 200 units, nothing lost. The next row has 60 + 81 + 60 = 201
    // and loses all 81 of the middle.
    QTest::newRow("200 characters shown whole") << QString(199, 'a') + 'z' << QString(199, 'a') + "z.";
    QTest::newRow("201 characters lose their middle")
        << a + QString(81, 'b') + QString(60, 'c') << a + cut + QString(60, 'c') + '.';
    // The opening quote takes one of the first 60 places, leaving 59 x. The closing quote and " is
    // an invalid float" take 21 of the last 60, leaving 39.
    QTest::newRow("1 MB pasted into a field")
        << '"' + QString(1 << 20, 'x') + "\" is an invalid float"
        << '"' + QString(59, 'x') + cut + QString(39, 'x') + "\" is an invalid float.";
    // 600 characters with spaces in them: the cut goes by count and does not move to a word
    // boundary.
    const QString spaced = QString("1 2 3 ").repeated(100);
    QTest::newRow("long text with spaces")
        << '"' + spaced + "\" is an invalid float"
        << '"' + spaced.left(59) + cut + spaced.right(39) + "\" is an invalid float.";
    // The pair occupies units 60 and 61, so a cut after 60 would split it; the whole emoji goes
    // and 59 units remain in front.
    QTest::newRow("no half character before the cut")
        << QString(59, 'a') + emoji + QString(200, 'b') << QString(59, 'a') + cut + QString(60, 'b') + '.';
    // Here the last 60 units would begin with the pair's second half, so that half goes too and 59
    // remain behind the cut.
    QTest::newRow("no half character after the cut")
        << QString(200, 'a') + emoji + QString(59, 'b') << a + cut + QString(59, 'b') + '.';
}

void TestApplication::longMessageKeepsBeginningAndEnd()
{
    QFETCH(QString, message);
    QFETCH(QString, firstLine);

    // Starts false, so the test fails if the callback never measures.
    bool fitsScreen = false;
    const DialogSeen seen = ShowAndAnswer([&] { throw vesk::EConvertError(message.toStdString()); },
                                          [&](QMessageBox* box) {
                                              // Shrinks the frame by four pixels on each side
                                              // before the test, so an overhang of up to four
                                              // pixels is tolerated.
                                              fitsScreen = box->screen()->availableGeometry().contains(
                                                  box->frameGeometry().adjusted(4, 4, -4, -4));
                                              AnswerOk(box);
                                          });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, firstLine + kExplanation);
    // The buttons stay on the screen.
    QVERIFY(fitsScreen);
}

// The callback copies what it sees into locals and the checks come after the click, because the
// dialog no longer exists by then and a failed check in the callback would leave it unanswered.
void TestApplication::dialogLayout()
{
    FailingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QStringList order;
    QString defaultText, escapeText, focusText;
    bool okIsDefault = false;
    QRect dialogFrame;
    QRect area;
    bool modal = false;
    QWindow* transientParent = nullptr;
    QObject context;
    OnNextDialog(&context, [&](QMessageBox* box) {
        // A failed QVERIFY in a callback leaves the callback, not the test. The dialog is then
        // still open, and the timer from OnNextDialog answers it.
        QVERIFY(WaitForDialogActive(box));
        transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        order = ButtonsLeftToRight(box);
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        escapeText = box->escapeButton() ? box->escapeButton()->text() : QString();
        if (auto* ok = qobject_cast<QPushButton*>(ButtonWithText(box, QStringLiteral("&OK"))))
            okIsDefault = ok->isDefault();
        // The checked cast guards the plain one: it gives null both for no focus and for a focus
        // widget that is not a button, and the text then stays empty.
        focusText = qobject_cast<QAbstractButton*>(QApplication::focusWidget())
                        ? static_cast<QAbstractButton*>(QApplication::focusWidget())->text()
                        : QString();
        dialogFrame = box->frameGeometry();
        area = box->screen()->availableGeometry();
        modal = box->windowModality() == Qt::ApplicationModal;
        AnswerOk(box);
    });
    // Returns after the dialog has been answered, since the button's handler waits in the
    // dispatcher. The locals are filled from here on.
    QTest::mouseClick(window.button, Qt::LeftButton);

    QCOMPARE(order, (QStringList{QStringLiteral("&OK"), QStringLiteral("Cancel")}));
    QCOMPARE(defaultText, QStringLiteral("&OK"));
    QVERIFY(okIsDefault);
    QCOMPARE(escapeText, QStringLiteral("Cancel"));
    QCOMPARE(focusText, QStringLiteral("&OK"));
    QVERIFY(modal);
    // A transient child of the window it interrupts, so that a compositor
    // that places windows itself puts it over that window.
    QCOMPARE(transientParent, window.windowHandle());
    // Centred on the screen, not on the window, whose centre lies far to the right.
    QVERIFY2(qAbs(dialogFrame.center().x() - area.center().x()) <= 4,
             qPrintable(QStringLiteral("dialog %1,%2 %3x%4").arg(dialogFrame.x()).arg(dialogFrame.y())
                            .arg(dialogFrame.width()).arg(dialogFrame.height())));
    QVERIFY(qAbs(dialogFrame.center().y() - area.center().y()) <= 4);
    // Guards the test itself: if the window were centred on the screen too, the checks above would
    // pass for a dialog centred on the window.
    QVERIFY(qAbs(window.frameGeometry().center().x() - area.center().x()) > 100);
}

void TestApplication::buttonOrderUnderCancelFirstTheme()
{
    // The name is kept rather than the pointer, because setStyle deletes the style it replaces.
    const QString previousStyle = QApplication::style()->name();
    QApplication::setStyle(new GnomeOrderStyle);

    // A plain message box follows that theme and puts Cancel first ...
    QStringList plainOrder;
    {
        // The inner scope ends this watch before the error dialog opens, so that dialog has its
        // own callback alone.
        QObject context;
        OnNextDialog(&context, [&](QMessageBox* box) {
            plainOrder = ButtonsLeftToRight(box);
            box->accept();
        });
        QMessageBox plain(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("x"));
        plain.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
        plain.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        plain.exec();
    }
    // ... the error dialog does not.
    QStringList errorOrder;
    ShowAndAnswer([] { throw vesk::EOverflow(); }, [&](QMessageBox* box) {
        errorOrder = ButtonsLeftToRight(box);
        AnswerOk(box);
    });

    // Restored before the comparisons: a failing QCOMPARE returns from the function at once and
    // would leave the Cancel-first style on for the tests that follow.
    QApplication::setStyle(previousStyle);
    // The plain box is the control. If it did not put Cancel first, the style would have no effect
    // and the order of the error dialog would prove nothing.
    QCOMPARE(plainOrder, (QStringList{QStringLiteral("Cancel"), QStringLiteral("&OK")}));
    QCOMPARE(errorOrder, (QStringList{QStringLiteral("&OK"), QStringLiteral("Cancel")}));
}

// The enum value names the kind of input; answersThatMeanOk turns it into the actual event.
void TestApplication::answersThatMeanOk_data()
{
    QTest::addColumn<TOkAnswer>("answer");
    QTest::newRow("Return") << TOkAnswer::Return;
    QTest::newRow("Enter on the keypad") << TOkAnswer::KeypadEnter;
    QTest::newRow("Space on the focused OK") << TOkAnswer::Space;
    QTest::newRow("click on OK") << TOkAnswer::Click;
    QTest::newRow("Alt+O") << TOkAnswer::AltO;
}

void TestApplication::answersThatMeanOk()
{
    QFETCH(TOkAnswer, answer);
    FailingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const DialogSeen seen = ShowAndAnswer([] { throw vesk::EInvalidOp(); }, [answer](QMessageBox* box) {
        // The keys depend on which control has the focus, so the dialog must be active before any
        // of them is sent.
        QVERIFY(WaitForDialogActive(box));
        switch (answer) {
        case TOkAnswer::Return: PressKey(box, Qt::Key_Return); break;
        case TOkAnswer::KeypadEnter: PressKey(box, Qt::Key_Enter, Qt::KeypadModifier); break;
        case TOkAnswer::Space: PressKey(box, Qt::Key_Space); break;
        case TOkAnswer::Click: QTest::mouseClick(ButtonWithText(box, QStringLiteral("&OK")), Qt::LeftButton); break;
        // Works through the mnemonic in "&OK"; the button needs no focus for it.
        case TOkAnswer::AltO: PressKey(box, Qt::Key_O, Qt::AltModifier); break;
        }
        // An answer given by animation arrives a little later.
        VESK_QTRY_QUIET(QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 2000));
    });

    // Returning here at all means the answer was OK: any other ends the process.
    QVERIFY(seen.shown);
    QVERIFY(!Application->AppHandlingException);
}

// The two rows differ in which control holds the focus when the error occurs: 0 is the button, 1
// is the second field.
void TestApplication::focusAndActivationComeBack_data()
{
    QTest::addColumn<int>("focused");
    QTest::newRow("after a click on the button") << 0;
    QTest::newRow("after Enter with the focus in a field") << 1;
}

void TestApplication::focusAndActivationComeBack()
{
    QFETCH(int, focused);
    FailingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Starts with the value that makes the later check fail, so a dialog that never came cannot
    // pass for one that took the activation.
    bool windowActiveDuringDialog = true;
    QObject context;
    OnNextDialog(&context, [&](QMessageBox* box) {
        QVERIFY(WaitForDialogActive(box));
        windowActiveDuringDialog = window.isActiveWindow();
        AnswerOk(box);
    });
    QWidget* expectedFocus = nullptr;
    if (focused == 0) {
        QTest::mouseClick(window.button, Qt::LeftButton);
        expectedFocus = window.button;
    } else {
        // The field keeps the focus; the failing handler runs from a key.
        window.second->setFocus();
        // The focus must really be in the field before the failure, otherwise its return there
        // would not be tested.
        QTRY_COMPARE(QApplication::focusWidget(), window.second);
        // Dispatches directly, because a click on the button would move the focus out of the
        // field.
        Application->Dispatch([&] { RefuseAsFloat(window.second->text().toStdString()); });
        expectedFocus = window.second;
    }

    QVERIFY(!windowActiveDuringDialog);
    QTRY_VERIFY(window.isActiveWindow());
    // Activation and focus come back through events after the dialog has closed, so both checks
    // poll instead of looking once.
    QTRY_COMPARE(QApplication::focusWidget(), expectedFocus);
    QCOMPARE(window.first->text(), QStringLiteral("1000"));
    QCOMPARE(window.second->text(), QStringLiteral("12a"));
    // A line edit may select its whole text when it gains the focus; the returning focus must not
    // do that, or the next key would replace the user's input.
    QVERIFY(!window.second->hasSelectedText());
}

void TestApplication::otherWindowsTakeNoInputMeanwhile()
{
    FailingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Counts the button's clicks across both halves of the test: none during the dialog, one
    // afterwards.
    QSignalSpy clicks(window.button, &QPushButton::clicked);
    // The click goes to the native window, not to the button widget. Input sent to the window
    // takes the path on which Qt applies modal blocking; an event handed straight to the widget
    // would bypass it.
    ShowAndAnswer([] { throw vesk::EOverflow(); }, [&](QMessageBox* box) {
        QVERIFY(WaitForDialogActive(box));
        // A click on the main window's button goes nowhere while the dialog is open.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          window.button->mapTo(&window, window.button->rect().center()));
        // Lets a click that did slip through be delivered before the dialog is answered.
        QTest::qWait(50);
        AnswerOk(box);
    });
    QCOMPARE(clicks.count(), 0);

    // Afterwards the window works as before: the same click fails anew.
    const DialogSeen again = ShowAndAnswer([&] {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          window.button->mapTo(&window, window.button->rect().center()));
    });
    QCOMPARE(clicks.count(), 1);
    QVERIFY(again.shown);
    QCOMPARE(again.text, QStringLiteral("\"12a\" is an invalid float.") + kExplanation);
}

void TestApplication::mainWindowUnchangedAfterOk_data()
{
    QTest::addColumn<QString>("principal");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("firstLine");
    // The vertical positions of the rows drawn before the failure. In the overflow row the capital
    // is 1e36 at 100 percent: 1e36 and 2e36 times 100 still fit a single, whose limit is about
    // 3.4e38, but 4e36 times 100 does not. Two years are drawn, at 170 and 190.
    QTest::addColumn<QList<int>>("rowsKept");

    QTest::newRow("rate not a number") << "1000" << "12a" << "3" << "\"12a\" is an invalid float." << QList<int>{};
    QTest::newRow("principal 0 over three years")
        << "0" << "0" << "3" << "Invalid floating point operation." << QList<int>{};
    // The capital doubles each year; in the third year capital times rate
    // leaves the single range.
    QTest::newRow("overflow in the third year")
        << "1000000000000000000000000000000000000" << "100" << "3" << "Floating point overflow." << QList<int>{170, 190};
}

void TestApplication::mainWindowUnchangedAfterOk()
{
    QFETCH(QString, principal);
    QFETCH(QString, rate);
    QFETCH(QString, term);
    QFETCH(QString, firstLine);
    QFETCH(QList<int>, rowsKept);

    TfVesk window(kGerman, vesk::TPaperSize{});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Taken before anything is typed or calculated, as the reference for finding drawn pixels
    // later.
    const QImage blank = window.grab().toImage();
    window.e_gk->setText(principal);
    window.e_zs->setText(rate);
    window.e_lz->setText(term);

    const DialogSeen seen = ShowAndAnswer([&] { QTest::mouseClick(window.b_berechnen, Qt::LeftButton); });
    QCOMPARE(seen.text, firstLine + kExplanation);

    // The fields as typed, nothing selected; activation and focus back.
    QCOMPARE(window.e_gk->text(), principal);
    QCOMPARE(window.e_zs->text(), rate);
    QCOMPARE(window.e_lz->text(), term);
    QVERIFY(!window.e_gk->hasSelectedText() && !window.e_zs->hasSelectedText() && !window.e_lz->hasSelectedText());
    QTRY_VERIFY(window.isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), window.b_berechnen);

    // The rows drawn before the failure stay, in the window's list and on
    // its surface, also once the dialog has gone.
    QList<int> rows;
    // Positions are worked out from the window's own layout, so the comparison covers both which
    // years are kept and where they stand.
    for (const vesk::TRow& row : window.Rows())
        rows << window.Layout().Place(row.year).y;
    QCOMPARE(rows, rowsKept);
    // Time for repaints that follow the closing dialog; a row lost in such a repaint would be
    // missing from the picture taken next.
    QTest::qWait(50);
    const QImage after = window.grab().toImage();
    for (const int y : rowsKept) {
        // A strip 100 pixels wide and 20 high, the distance between two rows, so the strips at 170
        // and 190 do not overlap. Intersecting it with the picture keeps pixel() within its range.
        const QRect row = QRect(50, y, 100, 20) & after.rect();
        bool drawn = false;
        // One pixel that differs from the blank picture is enough; both loops stop there.
        for (int py = row.top(); py <= row.bottom() && !drawn; ++py)
            for (int px = row.left(); px <= row.right() && !drawn; ++px)
                drawn = after.pixel(px, py) != blank.pixel(px, py);
        QVERIFY2(drawn, qPrintable(QStringLiteral("row at y=%1 is gone").arg(y)));
    }
}

void TestApplication::mouseCaptureCancelled()
{
    FailingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Starts non-null, so the check for null fails if the callback never ran.
    QWidget* grabberDuringDialog = window.first;
    // The failing code grabs the mouse and throws before releasing it. The grab has to be gone by
    // the time the dialog is open, or clicks would go to the field and not to the dialog's
    // buttons.
    ShowAndAnswer([&] {
        window.first->grabMouse();
        throw vesk::EOverflow();
    }, [&](QMessageBox* box) {
        grabberDuringDialog = QWidget::mouseGrabber();
        AnswerOk(box);
    });
    QCOMPARE(grabberDuringDialog, nullptr);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

// The same error twice in a row: the second is neither merged with the first nor suppressed by
// state it left behind.
void TestApplication::twoFailuresShowTwoDialogs()
{
    const DialogSeen first = ShowAndAnswer([] { throw vesk::EInvalidOp(); });
    const DialogSeen second = ShowAndAnswer([] { throw vesk::EInvalidOp(); });
    QVERIFY(first.shown);
    QVERIFY(second.shown);
    QCOMPARE(second.text, first.text);
}

void TestApplication::abortShowsNothing()
{
    bool afterAbort = false;
    QVERIFY(!AnyDialogWithin([&] {
        Application->Dispatch([] { throw vesk::EAbort(); });
        // Runs only if Dispatch returns normally, so `afterAbort` shows both that the exception
        // stopped there and that the flag is clear.
        afterAbort = !Application->AppHandlingException;
    }));
    QVERIFY(afterAbort);
    // EAbort leaves nothing behind: the next error is shown.
    QVERIFY(ShowAndAnswer([] { throw vesk::EDivByZero(); }).shown);
}

void TestApplication::nothingShownAfterCancelFlag()
{
    Application->AppNoExceptionMessages = true;
    const bool shown = AnyDialogWithin([] { Application->Dispatch([] { throw vesk::EDivByZero(); }); });
    // Cleared before the check, since a failing QVERIFY returns at once and init would then fail
    // for each later test.
    Application->AppNoExceptionMessages = false;
    QVERIFY(!shown);
}

namespace {
// An object whose event handling fails outside any dispatcher of the program.
class FailingReceiver : public QObject {
public:
    // Throws for the one event type the test sends and leaves the rest to QObject.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw vesk::EConvertError("\"x\" is an invalid integer");
        return QObject::event(event);
    }
};
} // namespace

void TestApplication::lastGuardCatchesEventErrors()
{
    FailingReceiver receiver;
    // Tells which guard caught the error. If the exception passed through sendEvent to the outer
    // Dispatch, the assignment would not happen and this would stay true; false means it was
    // caught around the delivery and sendEvent returned.
    bool delivered = true;
    const DialogSeen seen = ShowAndAnswer([&] {
        QEvent event(QEvent::User);
        delivered = QCoreApplication::sendEvent(&receiver, &event);
    });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("\"x\" is an invalid integer.") + kExplanation);
    QVERIFY(!delivered);
    QVERIFY(!Application->AppHandlingException);
}

void TestApplication::titleAndIcon()
{
    QCOMPARE(TApplication::Title(), QStringLiteral("vesk-widget-tests-application"));
    // The title is the default: the program never sets a display name.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("vesk-widget-tests-application"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("pvesk"));

    // Every icon size the resources carry, and no other.
    QList<QSize> expected;
    // The expected list follows the order of VESK_ICON_SIZES and is compared with a list sorted by
    // width, so the macro has to name its sizes in ascending order.
    for (int size : {VESK_ICON_SIZES})
        if (QFile::exists(QStringLiteral(":/icons/pvesk-%1.png").arg(size)))
            expected << QSize(size, size);
    if (expected.isEmpty())
        VESK_QSKIP_UNLESS_REQUIRED("this build embeds no application icon");
    QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    // availableSizes promises no order.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, expected);
}

// Each row gives the complete output of the child in order, so a line too many fails as surely as
// a missing one.
void TestApplication::endingPaths_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expectedLines");

    // Folded the same way as in SayDialog, which writes "|" for each line break so that a dialog
    // text stays on one line.
    const QString convertText = QStringLiteral("\"12a\" is an invalid float.") + QString(kExplanation).replace('\n', '|');
    QTest::newRow("Cancel ends the program") << "cancel" << 0 << QStringList{"dialog " + convertText};
    QTest::newRow("Escape ends the program") << "escape" << 0 << QStringList{"dialog " + convertText};
    QTest::newRow("close box ends the program") << "closebox" << 0 << QStringList{"dialog " + convertText};
    // There is no "second error returned" among the lines: the second error ends the program from
    // inside its Dispatch.
    QTest::newRow("second error while the dialog is open") << "nested" << 0
                                                            << QStringList{"dialog " + convertText, "second error"};
    const QString missingLayout = QStringLiteral(
        "Form resource TfVesk not found. For resourceless forms CreateNew constructor must be used. See the "
        "global variable RequireDerivedFormResource.") + QString(kExplanation).replace('\n', '|');
    // The answer decides the status: after OK the failed start-up ends with 217, after Cancel with
    // 0. "ref cleared" comes first because the form's reference is reset before the error reaches
    // the dialog.
    QTest::newRow("start-up failure answered OK") << "startup-ok" << 217
                                                   << QStringList{"ref cleared", "dialog " + missingLayout};
    QTest::newRow("start-up failure answered Cancel") << "startup-cancel" << 0
                                                       << QStringList{"ref cleared", "dialog " + missingLayout};
    // An answer is prepared here too, but no "dialog" line is expected: before Initialize the
    // error ends the start-up without a dialog.
    QTest::newRow("start-up failure before Initialize") << "startup-uninitialized" << 217
                                                         << QStringList{"ref cleared"};
    // The end without Qt's teardown still does the program's own: the forms
    // destroyed, the last created first, and what they wrote reaches the pipe
    // although nothing flushed it. Offscreen, as on X11, the normal end stays.
    QTest::newRow("ended at once after the forms")
        << "end-after-forms" << 5 << QStringList{"written", "destroyed second", "destroyed first"};
    // The scenario passes 5 to EndWhereTeardownHangs and then returns 0, so status 0 together with
    // "returned" shows that the call came back and the ordinary end followed.
    QTest::newRow("normal end where teardown is sound")
        << "end-where-teardown-hangs" << 0
        << QStringList{"written", "returned", "destroyed second", "destroyed first"};
}

void TestApplication::endingPaths()
{
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expectedLines);

    const ChildRun run = RunChild(mode);
    QVERIFY(!run.crashed);
    // Compared before the exit code, so that a failure shows what the child did and not just a
    // number.
    QCOMPARE(run.lines, expectedLines);
    QCOMPARE(run.exitCode, exitCode);
}

void TestApplication::titleIsExecutableNameWithoutLastExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("no extension") << "pvesk" << "pvesk";
    QTest::newRow("Windows extension") << "pvesk.exe" << "pvesk";
    QTest::newRow("only the last extension goes") << "vesk.v2.bin" << "vesk.v2";
}

void TestApplication::titleIsExecutableNameWithoutLastExtension()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(fileName);
    // The title comes from the name of the running executable, so the test needs a real file of
    // that name: a copy of itself in a directory that is removed afterwards.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    // Gives the copy the right to be executed, whatever the copying preserved.
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));

    const ChildRun run = RunChild(QStringLiteral("title"), copy);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    // The same name is expected from TApplication::Title() and in the title bar of an error
    // dialog.
    QCOMPARE(run.lines, (QStringList{"title " + title, "dialog title " + title}));
}

void TestApplication::mainWindowLifecycle()
{
    const ChildRun run = RunChild(QStringLiteral("run-close"));
    QVERIFY(!run.crashed);
    // The last line comes after the scenario has returned, and "application=1" requires that the
    // global Application still exists while the main window is being destroyed.
    QCOMPARE(run.lines, (QStringList{"shown visible=1 active=1 normal=1", "run returned terminated=1",
                                     "no dialog after terminating", "main window destroyed application=1"}));
    QCOMPARE(run.exitCode, 0);
}

void TestApplication::formCreation()
{
    const ChildRun run = RunChild(QStringLiteral("create-form"));
    QVERIFY(!run.crashed);
    // The scenario itself does not destroy the forms. Their lines come at the end of the process,
    // the last created first.
    QCOMPARE(run.lines, (QStringList{"reference set during construction=1", "main form is the first=1",
                                     "second form is not the main form=1", "failed construction clears reference=1",
                                     "destroyed second", "destroyed first"}));
    QCOMPARE(run.exitCode, 0);
}

void TestApplication::buttonOrderUnderRealGnomeTheme_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("GNOME desktop") << "XDG_CURRENT_DESKTOP" << "GNOME";
    QTest::newRow("GTK 3 platform theme") << "QT_QPA_PLATFORMTHEME" << "gtk3";
}

void TestApplication::buttonOrderUnderRealGnomeTheme()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);

    // These themes only come up on a real X server: start a private one.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        VESK_QSKIP_UNLESS_REQUIRED("Xvfb is not installed (package xvfb)");
    QProcess server;
    // With -displayfd the server picks a free display itself and writes the number to descriptor
    // 1, its standard output, so parallel runs do not compete for a fixed one.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24")});
    QVERIFY(server.waitForStarted());
    // The server writes its display number once it accepts connections.
    QByteArray written;
    // Collects until the line is complete. If nothing arrives for ten seconds the loop ends too,
    // and an empty text fails the check below.
    while (!written.contains('\n') && server.waitForReadyRead(10000))
        written += server.readAllStandardOutput();
    const QString display = QString::fromLatin1(written).trimmed();
    QVERIFY(!display.isEmpty());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces whatever platform the tests themselves run on, since the desktop themes in question
    // need X11.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    // The three variables that could select a theme or style are removed first, so that the one
    // under test decides alone. The insertion must come after the removals, because it sets one of
    // these same variables.
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    env.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    env.insert(variable, value);
    const ChildRun run = RunChild(QStringLiteral("button-order"), QCoreApplication::applicationFilePath(), env);

    // The child has ended and its output is already in `run`, so the server can go before the
    // checks, any of which may leave the function.
    server.terminate();
    server.waitForFinished();

    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    // Layout 0 is Windows' order: Qt fell back to no theme of the desktop.
    if (value == QStringLiteral("gtk3"))
        QVERIFY2(run.lines.value(0) != QStringLiteral("theme layout 0"),
                 "Qt's GTK 3 platform theme did not load: is qt6-gtk-platformtheme installed?");
    // Layout 3 is QDialogButtonBox::GnomeLayout. As in the test with the imitated theme, the plain
    // box proves that the theme is at work and the error dialog must still put OK first.
    QCOMPARE(run.lines, (QStringList{"theme layout 3", "plain Cancel,&OK", "error dialog &OK,Cancel"}));
}

// ---- the child process ----

namespace {

void Say(const QString& line)
{
    // std::endl flushes, so the line reaches the parent even if the process ends right afterwards
    // without a normal teardown.
    std::cout << line.toStdString() << std::endl;
}

void SayDialog(QMessageBox* box)
{
    // Works on a copy, because replace() changes the string in place. The parent splits the output
    // at line breaks, so the text must contain none.
    Say(QStringLiteral("dialog ") + QString(box->text()).replace('\n', '|'));
}

// A form that cannot be built: its constructor throws, so no object ever comes into being. It
// stands for a main window whose layout is missing.
class FailingForm : public QWidget {
public:
    // The variable handed to CreateForm; it has to be null again after the failed construction.
    static FailingForm* ref;
    FailingForm()
    {
        throw vesk::EResNotFound("Form resource TfVesk not found. For resourceless forms CreateNew constructor must "
                                 "be used. See the global variable RequireDerivedFormResource.");
    }
};
FailingForm* FailingForm::ref = nullptr;

// A form that leaves a trace of its life: whether its reference was set during construction, and
// when it was destroyed.
class RecordingForm : public QWidget {
public:
    explicit RecordingForm(RecordingForm** ref, QString name) : name_(std::move(name))
    {
        // `ref` points to the variable that was handed to CreateForm. True means the variable
        // already held the new object's address while the constructor was still running.
        seenSelf = *ref == this;
    }
    // Not flushed: the end of the process must flush it.
    ~RecordingForm() override { std::cout << "destroyed " << name_.toStdString() << '\n'; }
    bool seenSelf = false;

private:
    QString name_;
};

// The program's start-up with a main window that fails to build. With
// `beforeInitialize` it is built in the step before Initialize, so that the
// error comes before the desktop presence is set up.
int StartUp(int& argc, char** argv, bool beforeInitialize, const std::function<void(QMessageBox*)>& answer)
{
    const auto createFailingForm = [] {
        // Looks at the reference on the way and throws on, so the start-up sees the failure just
        // as if nothing had been in between.
        try {
            Application->CreateForm(FailingForm::ref);
        } catch (...) {
            if (!FailingForm::ref)
                Say(QStringLiteral("ref cleared"));
            throw;
        }
    };
    TStartUp startUp{.formatSettings = kGerman};
    // Runs when the start-up's own Application exists but no form does. The watch is set here
    // because Application serves as its context and would be missing earlier.
    startUp.beforeForms = [&] {
        OnNextDialog(Application, [answer](QMessageBox* box) {
            SayDialog(box);
            answer(box);
        });
        // Throwing in this step means createForms is not needed for the failure; the error arises
        // at a point where no dialog can be shown yet.
        if (beforeInitialize)
            createFailingForm();
    };
    startUp.createForms = createFailingForm;
    // Returns the exit status that main hands on, unless the answer ended the process before.
    return RunApplication(argc, argv, startUp);
}

// The start-up scenarios run without the test's own application object:
// the start-up makes its own. Returns -1 for a mode that is none of them.
int RunStartUpScenario(int& argc, char** argv, const std::string& mode)
{
    if (mode == "startup-ok")
        return StartUp(argc, argv, false, AnswerOk);
    if (mode == "startup-cancel")
        return StartUp(argc, argv, false, [](QMessageBox* box) {
            QTest::mouseClick(ButtonWithText(box, QStringLiteral("Cancel")), Qt::LeftButton);
        });
    if (mode == "startup-uninitialized")
        return StartUp(argc, argv, true, AnswerOk);
    // Distinct from any exit status the scenarios give, so main can test for it with a simple
    // comparison.
    return -1;
}

// An error in a running window, answered by `answer`. Returning from the
// dispatch would print a line the parent does not expect.
int FailInWindow(const std::function<void(QMessageBox*)>& answer)
{
    FailingWindow window;
    window.show();
    (void)QTest::qWaitForWindowActive(&window);
    QObject context;
    OnNextDialog(&context, [answer](QMessageBox* box) {
        SayDialog(box);
        (void)WaitForDialogActive(box);
        answer(box);
    });
    QTest::mouseClick(window.button, Qt::LeftButton);
    // Leaves time for an end that arrives a little after the click has returned. Only a process
    // still alive then goes on to the next line.
    QTest::qWait(500);
    Say(QStringLiteral("the process went on"));
    // The rows that come through here expect 0, so this status and the extra line each make the
    // parent's check fail.
    return 3;
}

int RunChildScenario(const std::string& mode)
{
    // Builds an answer that clicks the named button. The text is captured by value, because the
    // answer is called long after this lambda has returned.
    const auto click = [](const QString& text) {
        return [text](QMessageBox* box) { QTest::mouseClick(ButtonWithText(box, text), Qt::LeftButton); };
    };
    if (mode == "cancel")
        return FailInWindow(click(QStringLiteral("Cancel")));
    if (mode == "escape")
        return FailInWindow([](QMessageBox* box) { PressKey(box, Qt::Key_Escape); });
    // Closes the native window, as the close box in the title bar does, rather than pressing a
    // button or calling reject().
    if (mode == "closebox")
        return FailInWindow([](QMessageBox* box) { box->windowHandle()->close(); });
    if (mode == "nested")
        return FailInWindow([](QMessageBox*) {
            Say(QStringLiteral("second error"));
            // Raised inside the callback, so the first dialog is still open and its error still
            // being handled.
            Application->Dispatch([] { throw vesk::EOverflow(); });
            Say(QStringLiteral("second error returned"));
        });

    if (mode == "title") {
        Say(QStringLiteral("title ") + TApplication::Title());
        QObject context;
        OnNextDialog(&context, [](QMessageBox* box) {
            Say(QStringLiteral("dialog title ") + box->windowTitle());
            AnswerOk(box);
        });
        Application->Dispatch([] { throw vesk::EDivByZero(); });
        return 0;
    }

    if (mode == "run-close") {
        QWidget* form = nullptr;
        Application->CreateForm(form);
        // Minimized on purpose before Run: the line printed later expects normal=1, so Run has to
        // show the window in its normal state.
        form->setWindowState(Qt::WindowMinimized);
        // Has no context object, so it is still connected when the form is destroyed after this
        // function has returned.
        QObject::connect(form, &QObject::destroyed, [] {
            Say(QStringLiteral("main window destroyed application=%1").arg(Application != nullptr));
        });
        // Queued now and delivered once Run has started its event loop. Without it Run would wait
        // for a user to close the window.
        QTimer::singleShot(0, form, [form] {
            (void)QTest::qWaitForWindowActive(form);
            Say(QStringLiteral("shown visible=%1 active=%2 normal=%3")
                    .arg(form->isVisible())
                    .arg(form->isActiveWindow())
                    .arg(form->windowState() == Qt::WindowNoState));
            // Closing the main window is what makes Run return, with Terminated() true.
            form->close();
        });
        Application->Run();
        Say(QStringLiteral("run returned terminated=%1").arg(Application->Terminated()));
        // An error reported after termination must be dropped silently. The exception is passed as
        // a pointer, since nothing is being thrown at this point.
        if (!AnyDialogWithin([] { Application->HandleException(std::make_exception_ptr(vesk::EOverflow())); }))
            Say(QStringLiteral("no dialog after terminating"));
        return 0;
    }

    if (mode == "create-form") {
        // Static, so the variables handed to CreateForm still exist when the forms are destroyed,
        // which happens after this function has returned.
        static RecordingForm* first = nullptr;
        static RecordingForm* second = nullptr;
        Application->CreateForm(first, &first, QStringLiteral("first"));
        Application->CreateForm(second, &second, QStringLiteral("second"));
        Say(QStringLiteral("reference set during construction=%1").arg(first->seenSelf && second->seenSelf));
        Say(QStringLiteral("main form is the first=%1").arg(Application->MainForm() == first));
        Say(QStringLiteral("second form is not the main form=%1").arg(Application->MainForm() != second));
        try {
            // The original exception must come out of CreateForm. Since the reference is set
            // before the constructor runs, as the two forms above show, null afterwards means that
            // it was reset.
            Application->CreateForm(FailingForm::ref);
        } catch (const vesk::EResNotFound&) {
        }
        Say(QStringLiteral("failed construction clears reference=%1").arg(FailingForm::ref == nullptr));
        return 0;
    }

    if (mode == "end-after-forms" || mode == "end-where-teardown-hangs") {
        static RecordingForm* first = nullptr;
        static RecordingForm* second = nullptr;
        Application->CreateForm(first, &first, QStringLiteral("first"));
        Application->CreateForm(second, &second, QStringLiteral("second"));
        // Written without a flush, unlike Say, so that the line gets through only if the end of
        // the process flushes the stream.
        std::cout << "written\n";
        // EndAfterForms does not come back: the parent expects status 5 and no "returned".
        if (mode == "end-after-forms")
            Application->EndAfterForms(5);
        Application->EndWhereTeardownHangs(5);
        std::cout << "returned\n";
        return 0;
    }

    if (mode == "button-order") {
        QDialogButtonBox probe;
        // Prints the layout as a number, so the parent can tell whether the desktop's theme was
        // loaded at all before it judges the order of the buttons.
        Say(QStringLiteral("theme layout %1").arg(probe.style()->styleHint(QStyle::SH_DialogButtonLayout, nullptr, &probe)));
        QObject context;
        OnNextDialog(&context, [](QMessageBox* box) {
            Say(QStringLiteral("plain ") + ButtonsLeftToRight(box).join(','));
            box->accept();
        });
        // An ordinary message box with the same two buttons, to show what the theme does when
        // nothing overrides it.
        QMessageBox plain(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("x"));
        plain.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
        plain.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        plain.exec();
        ShowAndAnswer([] { throw vesk::EOverflow(); }, [](QMessageBox* box) {
            Say(QStringLiteral("error dialog ") + ButtonsLeftToRight(box).join(','));
            AnswerOk(box);
        });
        return 0;
    }

    Say(QStringLiteral("unknown mode"));
    return 2;
}

} // namespace

void TestApplication::caretRestsWhenIdleAndWakesOnInput()
{
    QStyleHints* hints = QGuiApplication::styleHints();
    // Kept as the value to which input must bring the blinking back.
    const int blinking = hints->cursorFlashTime();
    // A flash time of 0 means a caret that does not blink, so a desktop set that way could not
    // show a difference between resting and waking.
    QVERIFY(blinking > 0);
    QLineEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    // Short, so the test need not wait long for the caret to rest.
    Application->SetCaretBlinkTimeout(std::chrono::milliseconds(50));
    QTRY_COMPARE(hints->cursorFlashTime(), 0);
    QTest::keyClick(&field, Qt::Key_5);
    // Checked at once and without polling: the key itself must restore the blinking, and after
    // another 50 milliseconds without input it would have stopped again.
    QCOMPARE(hints->cursorFlashTime(), blinking);
    // The key that wakes the caret must still reach the field.
    QCOMPARE(field.text(), QStringLiteral("5"));
    QTRY_COMPARE(hints->cursorFlashTime(), 0);
    QTest::mouseClick(&field, Qt::LeftButton);
    QCOMPARE(hints->cursorFlashTime(), blinking);

    // Ends the test with the caret blinking and a timeout long enough not to run out between these
    // two lines.
    Application->SetCaretBlinkTimeout(std::chrono::seconds(10));
    QCOMPARE(hints->cursorFlashTime(), blinking);
}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string_view(argv[1]) == "--child") {
        const std::string mode = argv[2];
        // Tried before anything else, because these scenarios create their own application object
        // and Qt allows one at a time. A mode they do not know gives -1 and goes on to
        // RunChildScenario.
        if (const int status = RunStartUpScenario(argc, argv, mode); status >= 0)
            return status;
        return vesk::test::RunInApplication(argc, argv, [&] { return RunChildScenario(mode); });
    }
    // Without "--child" the executable is the test program itself, and any arguments go to the
    // test runner.
    TestApplication tests;
    return vesk::test::RunTests(argc, argv, tests);
}

#include "test_application.moc"
