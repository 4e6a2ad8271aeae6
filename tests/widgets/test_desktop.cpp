// The window on desktops other than the reference one: dark and
// high-contrast palettes, screens too small for the designed position, and
// copying the table. Headless, on the offscreen platform; the screen's size
// comes from the platform's configuration file (see CMakeLists.txt).

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <utility>

#include "app/contrast.h"
#include "app/placement.h"
#include "errors/exceptions.h"
#include "interest/rowlayout.h"
#include "tests/widgets/fixture.h"
#include "uvesk/uvesk.h"

namespace {

// The darkest pixel inside the white box of a text drawn at (x, y): the box
// is where the pure white pixels of the area lie.
QColor DarkestInBox(const QImage& image, int x, int y, int width, int height)
{
    // The box starts out null, and uniting a null QRect with a pixel gives just that pixel, so it
    // grows to the bounding rectangle of the white pixels. Without any white in the area it stays
    // null, with bottom() one less than top(); the second pair of loops then does not run and
    // white is returned, which the callers' comparison with a dark ink rejects.
    QRect box;
    for (int py = y; py < y + height; ++py)
        for (int px = x; px < x + width; ++px)
            if (image.pixel(px, py) == qRgb(255, 255, 255))
                box |= QRect(px, py, 1, 1);
    QColor darkest = Qt::white;
    for (int py = box.top(); py <= box.bottom(); ++py)
        for (int px = box.left(); px <= box.right(); ++px) {
            // Pixels inside the box that are not pure white are the glyph's own, including its
            // smoothed edges. Background outside the box is left out, since on a dark desktop it
            // could be darker than the ink.
            const QColor colour = image.pixelColor(px, py);
            if (colour.lightnessF() < darkest.lightnessF())
                darkest = colour;
        }
    return darkest;
}

} // namespace

// Qt Test runs the private slots without parameters as tests and pairs each with the slot of the
// same name ending in _data, whose rows it runs one by one. The tests call ShowWindow first,
// because PressExample works on the fixture's window_.
class TestDesktop : public vesk::test::TWindowTest {
    Q_OBJECT

private:
    // On this screen as the program shows it, kept on the screen.
    TfVesk* ShowWindow(std::optional<QPalette> palette = {})
    {
        // The qualified name is needed: this ShowWindow hides the fixture's one, which takes the
        // options as an aggregate. Without a palette the optional is passed on empty.
        return TWindowTest::ShowWindow({.palette = std::move(palette), .keepFrameOnScreen = true});
    }

    // 1000 at 4 percent over 3 years gives three rows: 1000 + 40 = 1040, then 1040 + 41.60 =
    // 1081.60, then 1081.60 + 43.26 = 1124.86. The copying test compares against these figures, so
    // other inputs here change its expected text too.
    void PressExample()
    {
        window_->e_gk->setText("1000");
        window_->e_zs->setText("4");
        window_->e_lz->setText("3");
        window_->b_berechnenClick(window_->b_berechnen);
    }

private slots:
    // --- ink ---

    void inkIsReadableOnEveryPalette_data()
    {
        // An invalid colour in both columns means that the palette keeps its own button text and
        // that this same colour is the expected ink.
        QTest::addColumn<QColor>("buttonText");
        QTest::addColumn<QColor>("expectedInk");
        // The reference desktop's dark text stays as it is.
        QTest::newRow("default") << QColor() << QColor();
        QTest::newRow("dark scheme") << QColor(252, 252, 252) << QColor(Qt::black);
        QTest::newRow("high contrast") << QColor(Qt::white) << QColor(Qt::black);
        // #777777 reaches 4.48 : 1 on white, just short of 4.5.
        QTest::newRow("grey just too pale") << QColor(0x77, 0x77, 0x77) << QColor(Qt::black);
        // #767676 reaches 4.54 : 1 and is kept.
        QTest::newRow("grey just dark enough") << QColor(0x76, 0x76, 0x76) << QColor(0x76, 0x76, 0x76);
        QTest::newRow("dark blue") << QColor(0, 0, 139) << QColor(0, 0, 139);
    }

    void inkIsReadableOnEveryPalette()
    {
        QFETCH(QColor, buttonText);
        QFETCH(QColor, expectedInk);
        // The function is checked directly first, then the drawn window below, so a failure here
        // points to the choice of colour and not to the painting. Comparing rgb() leaves out how
        // each QColor stores its value.
        if (expectedInk.isValid())
            QCOMPARE(ReadableInkOnWhite(buttonText).rgb(), expectedInk.rgb());
        QPalette palette = QApplication::palette();
        // Without a colour group, setColor changes the role in the active, inactive and disabled
        // groups alike, so the result does not depend on whether the window has the focus.
        if (buttonText.isValid())
            palette.setColor(QPalette::ButtonText, buttonText);
        else
            expectedInk = palette.color(QPalette::ButtonText);
        TfVesk* window = ShowWindow(palette);
        PressExample();
        const QImage image = ScreenImage();
        const int lineHeight = QFontMetrics(QApplication::font()).height();
        const vesk::TRowPlacement row = window->Layout().Place(1);
        // The capital's text and the first mark, each on its white box.
        for (const int x : {row.x[2], row.MarkX(1)}) {
            // Ten pixels by one line are enough to meet a dark stroke of the first character; the
            // whole text is not needed.
            const QColor ink = DarkestInBox(image, x, row.y, 10, lineHeight);
            // The darkest pixel of a smoothed glyph comes within a few steps
            // of the ink itself.
            const auto near = [](int a, int b) { return qAbs(a - b) <= 8; };
            // The tolerance of 8 applies to each channel, but for a borderline grey the contrast
            // check below is the stricter one: with #767676 expected, a darkest pixel of #787878
            // still passes at about 4.42, while #797979 fails at about 4.35.
            QVERIFY2(near(ink.red(), expectedInk.red()) && near(ink.green(), expectedInk.green()) &&
                         near(ink.blue(), expectedInk.blue()),
                     qPrintable(QStringLiteral("ink %1, expected %2").arg(ink.name(), expectedInk.name())));
            // The ink itself reaches 4.5 (above); its smoothed pixel may fall
            // a step short.
            QVERIFY2(ContrastRatio(ink, Qt::white) >= 4.4,
                     qPrintable(QStringLiteral("contrast %1").arg(ContrastRatio(ink, Qt::white))));
        }
    }

    void contrastRatios()
    {
        // Black on white is (1 + 0.05) / (0 + 0.05) = 21, the largest possible ratio, and equal
        // colours give 1. The swapped pair must give 21 as well, so the order of the arguments
        // does not matter.
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::white), 1.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
        // Light grey on white, as the table looked on a dark desktop.
        QVERIFY(qAbs(ContrastRatio(QColor(252, 252, 252), Qt::white) - 1.03) < 0.01);
    }

    // --- placement ---

    void framePositionInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1280, 1024);
        QTest::newRow("fits") << QRect(354, 187, 569, 450) << screen << QPoint(354, 187);
        // 711 + 569 = 1280 and 574 + 450 = 1024: a frame that touches both edges is still inside
        // and must not move.
        QTest::newRow("fits exactly") << QRect(711, 574, 569, 450) << screen << QPoint(711, 574);
        // The expected x is 910 - 569 = 341; y already fits and stays.
        QTest::newRow("beyond the right edge") << QRect(354, 187, 569, 450) << QRect(0, 0, 910, 1024)
                                               << QPoint(341, 187);
        QTest::newRow("beyond the bottom edge") << QRect(354, 187, 569, 450) << QRect(0, 0, 1280, 512)
                                                << QPoint(354, 62);
        QTest::newRow("beyond both") << QRect(354, 187, 569, 450) << QRect(0, 0, 910, 512) << QPoint(341, 62);
        // Aligning the bottom edges would give 400 - 450 = -50. The top edge wins, so the title
        // bar stays reachable and only the lower part is cut off.
        QTest::newRow("taller than the area") << QRect(354, 187, 569, 450) << QRect(0, 0, 1280, 400)
                                              << QPoint(354, 0);
        QTest::newRow("larger than the area") << QRect(354, 187, 569, 450) << QRect(0, 0, 500, 400)
                                              << QPoint(0, 0);
        // The limits are the area's own corner, not zero: y moves from 10 to 32, below the panel.
        QTest::newRow("left of and above an area with a panel")
            << QRect(-20, 10, 569, 450) << QRect(0, 32, 1280, 992) << QPoint(0, 32);
        QTest::newRow("second screen") << QRect(1900, 187, 569, 450) << QRect(1280, 0, 1024, 768)
                                       << QPoint(1280 + 1024 - 569, 187);
    }

    void framePositionInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        QCOMPARE(FramePositionInside(frame, area), expected);
    }

    // The window as it opens: at its designed place where its frame fits the
    // screen, otherwise moved the least distance that brings it inside.
    void windowStaysOnTheScreen()
    {
        TfVesk* window = ShowWindow();
        const QRect area = window->screen()->availableGeometry();
        // The frame's size is known only once the window is shown, so the designed rectangle is
        // built from the real decorations and not from a constant.
        const QSize frameSize = window->frameGeometry().size();
        // The client size holds on small screens as well: the window is moved, never shrunk to
        // fit.
        QCOMPARE(window->size(), QSize(567, 429));
        const QRect designed(QPoint(354, 187), frameSize);
        if (area.contains(designed)) {
            QCOMPARE(window->frameGeometry().topLeft(), QPoint(354, 187));
        } else {
            // The move may take effect only after further events, so the check is repeated while
            // the event loop runs. The geometry is read anew on each attempt.
            QTRY_VERIFY2(area.contains(window->frameGeometry()),
                         qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a %5x%6 screen")
                                        .arg(window->frameGeometry().x())
                                        .arg(window->frameGeometry().y())
                                        .arg(frameSize.width())
                                        .arg(frameSize.height())
                                        .arg(area.width())
                                        .arg(area.height())));
            QCOMPARE(window->frameGeometry().topLeft(),
                     FramePositionInside(designed, area));
        }
    }

    // --- copying ---

    void copyTablePutsTextAndHtml()
    {
        TfVesk* window = ShowWindow();
        PressExample();
        // Emptied first, so that text left by an earlier test cannot pass for the result.
        QApplication::clipboard()->clear();
        window->CopyTable();
        // The clipboard owns this object, and the pointer holds only until its contents change, so
        // nothing may be copied between here and the last use of data.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        const QString marks20(20, u'#');
        const QString marks21(21, u'#');
        const QString marks22(22, u'#');
        QCOMPARE(data->text(), QStringLiteral("Jahr\tZinsen\tKapital\tBalken\n"
                                              "1\t40,00\t1.040,00\t%1\n"
                                              "2\t41,60\t1.081,60\t%2\n"
                                              "3\t43,26\t1.124,86\t%3\n")
                                   .arg(marks20, marks21, marks22));
        QVERIFY(data->hasHtml());
        const QString html = data->html();
        QVERIFY2(html.contains(QStringLiteral("<tr><th>Jahr</th><th>Zinsen</th><th>Kapital</th><th>Balken</th></tr>")),
                 qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("<tr><td>2</td><td>41,60</td><td>1.081,60</td><td>%1</td></tr>").arg(marks21)),
                 qPrintable(html));
    }

    void copyAfterAFailedPressHasTheRowsBeforeTheError()
    {
        TfVesk* window = ShowWindow();
        // At 1 percent the capital is about 3.38e38 after 12 years and would be about 3.41e38
        // after 13, beyond the largest float of about 3.40e38. The run of 20 years therefore
        // breaks off in year 13, with 12 rows done.
        window->e_gk->setText("3e38");
        window->e_zs->setText("1");
        window->e_lz->setText("20");
        bool overflowed = false;
        try {
            // The handler is called directly, so the exception reaches this catch without passing
            // through Qt's event delivery.
            window->b_berechnenClick(window->b_berechnen);
        } catch (const vesk::EOverflow&) {
            overflowed = true;
        }
        QVERIFY(overflowed);
        window->CopyTable();
        // The text ends in a line break, which would otherwise add an empty last entry to the
        // count of one heading and 12 rows.
        const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 12);
        QVERIFY(lines.last().startsWith(QStringLiteral("12\t")));
    }

    void menuIsDisabledWithoutRows()
    {
        TfVesk* window = ShowWindow();
        // A known text shows that copying an empty table leaves the clipboard alone, where
        // clearing it would also count as a failure.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The test deletes the menu itself. Should it have the window as parent, its destructor
        // takes it off the parent's list, so it is not deleted twice.
        std::unique_ptr<QMenu> menu(window->MakeTableMenu());
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("Tabelle kopieren"));
        QVERIFY(!menu->actions().front()->isEnabled());
        window->CopyTable();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

        PressExample();
        // A second menu is made because the item's state is checked on a menu built after the rows
        // exist.
        std::unique_ptr<QMenu> filled(window->MakeTableMenu());
        QVERIFY(filled->actions().front()->isEnabled());
        filled->actions().front()->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Jahr\t")));
    }

    // The Menu key and Shift+F10 on a button open the table's menu with its
    // item chosen; in a field they open the field's own edit menu. (For the
    // Menu key the platform sends the focused control a keyboard context
    // menu event; that is what is sent here.)
    void menuFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("menuKey");
        QTest::newRow("Menu") << true;
        QTest::newRow("Shift+F10") << false;
    }

    // It stands among the slots, but Qt Test passes over slots with parameters, so it is not run
    // as a test.
    static void OpenMenuFromTheKeyboard(QWidget* control, bool menuKey)
    {
        if (menuKey) {
            const QPoint at = control->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at));
            QApplication::sendEvent(control, &event);
        } else {
            QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
        }
    }

    void menuFromTheKeyboard()
    {
        QFETCH(bool, menuKey);
        TfVesk* window = ShowWindow();
        PressExample();
        window->b_berechnen->setFocus(Qt::TabFocusReason);
        OpenMenuFromTheKeyboard(window->b_berechnen, menuKey);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu->parentWidget(), static_cast<QWidget*>(window));
        // The item must already be chosen, since Return is sent below without an arrow key before
        // it.
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Tabelle kopieren"));
        QApplication::clipboard()->clear();
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Jahr\t")));
        // The first menu has to be gone before the field is tried, or the next wait could find it
        // instead of the field's menu.
        QTRY_VERIFY(!QApplication::activePopupWidget());

        window->e_zs->setFocus(Qt::TabFocusReason);
        OpenMenuFromTheKeyboard(window->e_zs, menuKey);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* fieldMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(fieldMenu);
        QVERIFY(fieldMenu->parentWidget() != window);
        // Closed so that the next data row does not start with a popup still open.
        fieldMenu->close();
    }
};

int main(int argc, char* argv[])
{
    // The test object is built before RunTests is called, and main creates no application itself,
    // so TestDesktop must not gain members that need one, such as widgets.
    TestDesktop test;
    return vesk::test::RunTests(argc, argv, test);
}

#include "test_desktop.moc"
