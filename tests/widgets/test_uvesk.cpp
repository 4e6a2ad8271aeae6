// The main window on the offscreen platform: its stored layout, its keys and
// mouse, and the table drawn onto it.

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "errors/exceptions.h"
#include "interest/rowlayout.h"
#include "tests/widgets/fixture.h"
#include "uvesk/textwidths.h"
#include "uvesk/uvesk.h"
#include "tests/core/required.h"

// Drives the main window, TfVesk, through Qt Test and checks its controls, focus, keys and painted
// table. A slot whose name ends in _data fills rows that the slot of the same name then runs
// through one at a time, and the metatype declarations let the column types travel in those rows.
// The table is checked twice: the drawings the window reports are compared with ExampleDrawings,
// and the pixels from ScreenImage are compared with the boxes those drawings should cover.
// ShowWindow has to come before the helpers that use window_. Tests that change the application
// font put it back before their checks, since later tests measure with it.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(vesk::TFormatSettings)

using vesk::test::kGerman;
using vesk::test::TRequireFormResource;
using vesk::test::TShowWindow;

namespace {

// Red 0x30 lies below the 0xc0 that a blend of kInk and white never falls under, so neither a
// white box nor its text can be taken for this background.
const QColor kBackground(0x30, 0x70, 0xb0);
// With green and blue at 0, a pixel half covered by text on white still has about 0x80 in both.
// IsInk asks for less, so it accepts pixels that are more than half covered and passes over faint
// edges.
const QColor kInk(0xc0, 0x00, 0x00);

// How each control sizes itself.
enum class TSizing { FitsText, FitsFontHeight, Fixed };

// What makes the window paint its table again.
enum class TRepaint { HideShow, MinimiseRestore, ShrinkEnlarge, PartOfTable, CoverUncover };

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and opened again after it. Without these two lines the enumerations could
// not be test data columns.
Q_DECLARE_METATYPE(TSizing)
Q_DECLARE_METATYPE(TRepaint)

namespace {

// A pixel of the window's own surface where nothing is drawn.
bool IsBackground(const QImage& image, int x, int y, QRgb background)
{
    // The comparison is exact: a pixel one step off in one channel already counts as drawn on.
    return image.pixel(x, y) == background;
}

// The main window with background and text colours that no mix of white and
// text colour can give, so that pixels tell them apart.
TShowWindow MarkedColours()
{
    // Starting from the application's palette leaves the other roles as they are, so just the
    // window face and the table's text colour differ from a normal run.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::ButtonText, kInk);
    // Members of TShowWindow that are not named here keep their defaults.
    return {.palette = palette};
}

// Text in kInk on white: red stays high, green and blue fall with coverage.
bool IsInk(QRgb pixel) { return qRed(pixel) >= 0xc0 && qGreen(pixel) < 0x80 && qBlue(pixel) < 0x80; }

// The number of "#" marks drawn in the row at `y`, found by looking for ink
// in the box of each mark position from the first to the window's edge; also
// tells whether they are the first `count` positions without a gap.
struct TMarkCount {
    // Inked positions after a gap are counted too. With ink at positions 1 and 3 and none at 2,
    // the count is 2 and the flag below is false, so a caller has to check both.
    int count = 0;
    // Stays true for a row without marks, and for empty positions after the last mark.
    bool fromFirstWithoutGap = true;
};

// Walks the mark positions from left to right and stops at the image's edge. In an image 567
// pixels wide the last position tried is J = 36, at x = 560. The line height and mark width have
// to come from the font the image was painted in.
TMarkCount CountMarks(const QImage& image, int y, int lineHeight, int markWidth)
{
    TMarkCount result;
    bool gapSeen = false;
    for (int J = 1; 200 + 10 * J < image.width(); ++J) {
        // J counts from 1, so the first mark stands at 210, as in ExampleDrawings.
        const int left = 200 + 10 * J;
        bool inked = false;
        // The box is cut at the 10 pixel step between marks, so that a wide font's neighbouring
        // mark is not counted here, and at the image's edges, so that no pixel outside is read.
        // One inked pixel ends both loops.
        for (int x = left; x < std::min({left + markWidth, left + 10, image.width()}) && !inked; ++x)
            for (int row = y; row < std::min(y + lineHeight, image.height()) && !inked; ++row)
                inked = IsInk(image.pixel(x, row));
        if (inked) {
            ++result.count;
            if (gapSeen)
                result.fromFirstWithoutGap = false;
        } else {
            // An empty position is no fault by itself, because the end of a correct row looks the
            // same. It becomes one when a later position has ink.
            gapSeen = true;
        }
    }
    return result;
}

// A stored layout that the window refuses: the real one with its first
// `from` replaced by `to`, or with the change `change` makes.
struct TDamagedLayout {
    const char* name;
    // Has to match the stored layout byte for byte, spaces and line breaks included. It is not
    // used where `change` is set.
    const char* from;
    const char* to;
    // Whether the layout reader refuses it ("Form resource TfVesk is damaged:
    // [line N: ]" and the end of the message below) or the window, which
    // finds a control missing (the whole message).
    bool damaged;
    const char* message;
    // For changes that replacing one text cannot make. The function works on its own copy, and
    // handing the layout back unchanged makes damagedLayout fail instead of testing an intact
    // layout.
    QByteArray (*change)(QByteArray layout) = nullptr;
};

// The first occurrence of `from` is the one replaced, so the order of the stored layout matters.
// The entry that replaces the first geometry property expects an error about fVesk, which holds as
// long as the top-level widget's geometry comes before those of its children.
const TDamagedLayout kDamagedLayouts[] = {
    // What the window binds by name.
    {"a control missing", "name=\"e_zs\"", "name=\"e_zins\"", false, "Control e_zs not found in form resource TfVesk."},
    {"a control of the wrong kind", "class=\"TButton\" name=\"b_berechnen\"", "class=\"QLabel\" name=\"b_berechnen\"",
     false, "Control b_berechnen not found in form resource TfVesk."},
    // The document and its sections.
    {"not XML", "<widget class=\"QLabel\" name=\"lthema\">", "", true, ""},
    {"something after the layout", "</ui>", "</ui>\n<ui/>", true, ""},
    {"not a layout", "<ui version=\"4.0\">", "<form version=\"4.0\">", true, "no <ui> element"},
    {"no widget", "", "", true, "no widget",
     [](QByteArray layout) {
         // The top-level widget, from its start to its end.
         const QByteArray last = "\n </widget>";
         const qsizetype begin = layout.indexOf("<widget class=\"QWidget\"");
         // The line break and single space before the tag tie the match to the top-level widget's
         // indentation. The closing tags of widgets nested deeper have more spaces and do not
         // match.
         const qsizetype end = layout.indexOf(last);
         // The length reaches from the opening tag to the end of the closing one. With begin 100,
         // end 900 and the 11 bytes of `last`, 811 bytes go. If either end is not found, the
         // unchanged layout is returned and the test reports it.
         return begin < 0 || end < 0 ? layout : layout.remove(begin, end + last.size() - begin);
     }},
    {"a second top-level widget", " <customwidgets>", " <widget class=\"QWidget\" name=\"other\"/>\n <customwidgets>", true,
     "a second top-level widget"},
    {"a section it does not know", "<connections/>", "<slots/>", true, "<slots> is not read here"},
    {"a resource file", "<resources/>", "<resources><include location=\"a.qrc\"/></resources>", true,
     "<include> is not read here"},
    {"a tab stop list with something else", "<tabstop>BitBtn1</tabstop>", "<tabstop>BitBtn1</tabstop><stop/>", true,
     "<stop> is not read here"},
    // Widgets.
    {"a top level of another class", "class=\"QWidget\" name=\"fVesk\"", "class=\"QDialog\" name=\"fVesk\"", true,
     "no widget of the class \"QDialog\" is built here"},
    {"a widget of a class it does not build", "  <widget class=\"TBitBtn\"",
     "  <widget class=\"QSlider\" name=\"slider\"/>\n  <widget class=\"TBitBtn\"", true,
     "no widget of the class \"QSlider\" is built here"},
    {"a widget without a name", "  <widget class=\"TBitBtn\"", "  <widget class=\"QLabel\"/>\n  <widget class=\"TBitBtn\"",
     true, "a widget without a name"},
    {"a widget with a layout", "  <widget class=\"TBitBtn\"",
     "  <layout class=\"QVBoxLayout\"/>\n  <widget class=\"TBitBtn\"", true, "<layout> is not read here"},
    // Properties and their values.
    {"a property without a name", "<property name=\"windowTitle\">", "<property>", true, "a property without a name"},
    {"a property without a value", "<string>bkClose</string>", "", true, "the property \"kind\" has no value"},
    {"a property with two values", "<string>VESK</string>", "<string>VESK</string><string>X</string>", true,
     "the property \"windowTitle\" has two values"},
    {"a text with an element in it", "<string>VESK</string>", "<string>VE<b/>SK</string>", true, ""},
    {"a value of a kind it does not read", "<string>VESK</string>", "<color/>", true, "<color> is not read here"},
    {"a number that is not whole", "<width>567</width>", "<width>5.67e2</width>", true,
     "\"5.67e2\" is not a whole number"},
    {"a truth value that is neither", "<italic>false</italic>", "<italic>no</italic>", true,
     "\"no\" is neither true nor false"},
    {"a rectangle with a depth", "<height>429</height>", "<height>429</height><depth/>", true, "<depth> is not read here"},
    {"a point with a third part", "<y>187</y>\n   </point>", "<y>187</y><z/></point>", true, "<z> is not read here"},
    {"a font with a part it does not read", "<family>Arial</family>", "<family>Arial</family><kerning>true</kerning>",
     true, "<kerning> is not read here"},
    // What the widgets take.
    {"a top level placed by a point", "<property name=\"geometry\">",
     "<property name=\"geometry\"><point/></property><property name=\"old\" stdset=\"0\">", true,
     "the QWidget \"fVesk\" takes no property \"geometry\" of kind point"},
    {"a property the class does not have", "<property name=\"windowTitle\">", "<property name=\"windowTitel\">", true,
     "the QWidget \"fVesk\" takes no property \"windowTitel\" of kind string"},
    {"a new property of an enumeration", "<property name=\"textFormat\">", "<property name=\"textForm\" stdset=\"0\">",
     true, "the QLabel \"lthema\" takes no property \"textForm\" of kind enum"},
    {"an enumeration value the property does not have", "<enum>Qt::PlainText</enum>", "<enum>Qt::Plain</enum>", true,
     "the QLabel \"lthema\" takes no property \"textFormat\" of kind enum"},
    {"a value the property cannot take", "<string>VESK</string>", "<rect/>", true,
     "the QWidget \"fVesk\" takes no property \"windowTitle\" of kind rect"},
};

// Builds what the window should draw for 1000 at 4 percent over 3 years, in drawing order: year,
// interest, capital, then the marks of the row. That makes 23 + 24 + 25 = 72 drawings, the number
// other tests compare with. The positions are those used while every text fits its column.
std::vector<TDrawing> ExampleDrawings()
{
    struct TRow {
        const char* year;
        const char* interest;
        const char* capital;
        int marks;
    };
    // Written out by hand so that the expected values do not come from the code under test.
    // Interest is 4 percent of the previous capital: 1.040,00 gives 41,60, and 1.081,60 gives
    // 43,264, shown as 43,26.
    const TRow rows[] = {
        {"1", "40,00", "1.040,00", 20},
        {"2", "41,60", "1.081,60", 21},
        {"3", "43,26", "1.124,86", 22},
    };
    std::vector<TDrawing> drawings;
    int I = 1;
    for (const TRow& row : rows) {
        // Rows are 20 pixels apart, so the three years stand at 170, 190 and 210.
        const int Y = 20 * I + 150;
        drawings.push_back({50, Y, row.year});
        drawings.push_back({100, Y, row.interest});
        drawings.push_back({150, Y, row.capital});
        for (int J = 1; J <= row.marks; ++J)
            drawings.push_back({200 + 10 * J, Y, "#"});
        ++I;
    }
    return drawings;
}

} // namespace

// Qt Test runs what is declared under private slots, so the helpers stay in the plain private
// part. The base class supplies window_, ShowWindow and ScreenImage.
class TestUvesk : public vesk::test::TWindowTest {
    Q_OBJECT

private:
    // Searches by object name, the name the stored layout gives, and yields null when there is no
    // such control. The window has to exist before this is called.
    QWidget* Control(const char* name) const { return window_->findChild<QWidget*>(QLatin1String(name)); }

    // Fills the fields with the input that ExampleDrawings answers, but computes nothing. The
    // caller still has to click the button or call its handler.
    void EnterExample()
    {
        window_->e_gk->setText("1000");
        window_->e_zs->setText("4");
        window_->e_lz->setText("3");
    }

    // Sends a key press and release to the control that has the focus.
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus is looked up at each call, so several calls in a row follow it from control to
        // control. Some control must have the focus.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Every pixel of the table area below the controls is either inside the
    // opaque box of a drawing or the window's own background.
    void CompareBoxes(const QImage& image, const std::vector<TDrawing>& drawings,
                      const QFont& font = QApplication::font())
    {
        // The metrics have to belong to the font the image was painted in. A test that has already
        // put the desktop font back passes the other font explicitly, because the default argument
        // is read at the time of the call.
        const QFontMetrics metrics(font);
        const QRgb background = window_->palette().color(QPalette::Window).rgb();
        QRegion boxes;
        for (const TDrawing& drawing : drawings) {
            // A drawing's position is the top left corner of its box, which is as wide as the
            // text's advance and as high as the font, whatever the glyphs themselves cover.
            boxes += QRect(drawing.X, drawing.Y,
                           metrics.horizontalAdvance(QString::fromStdString(drawing.Text)),
                           metrics.height());
        }
        // The first pixel row free of controls: BitBtn1 starts at 129 and is 33 high, so it ends
        // with row 161. Label4 starts at 137 and may be 26 high by the tolerance in controls(), so
        // it ends with row 162. The first table row starts at 170.
        const int tableTop = 163;
        for (int y = tableTop; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inBox = boxes.contains(QPoint(x, y));
                // The two values are equal exactly when the pixel is wrong: background inside a
                // box means a missing drawing, and another colour outside the boxes means a stray
                // one.
                if (inBox == IsBackground(image, x, y, background)) {
                    // Ends this helper at the first wrong pixel, so one bad image gives one
                    // message and not thousands. The calling test goes on, but is already marked
                    // as failed.
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3 but should %4be background")
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor(image.pixel(x, y)).name())
                                         .arg(inBox ? "not " : "")));
                }
            }
        }
    }

    // Complements CompareBoxes, which would accept a white box without any text in it. It holds
    // for the example in the application's font, with the columns at their designed places.
    void CheckExampleMarks(const QImage& image)
    {
        const QFontMetrics metrics(QApplication::font());
        const int markWidth = metrics.horizontalAdvance(QStringLiteral("#"));
        const int expected[] = {20, 21, 22};
        for (int I = 1; I <= 3; ++I) {
            const TMarkCount marks = CountMarks(image, 20 * I + 150, metrics.height(), markWidth);
            QCOMPARE(marks.count, expected[I - 1]);
            QVERIFY(marks.fromFirstWithoutGap);
        }
    }

private slots:
    // --- the window and its stored layout ---

    void windowProperties()
    {
        TfVesk* window = ShowWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("VESK"));
        // The stored position is that of the outer frame, while the stored size checked next is
        // that of the area inside it.
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(354, 187));
        QCOMPARE(window->size(), QSize(567, 429));
        // These limits are Qt's defaults, so the stored layout does not restrict how far the user
        // can resize the window.
        QCOMPARE(window->minimumSize(), QSize(0, 0));
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(!window->isMinimized());
        QVERIFY(!window->isMaximized());
        QCOMPARE(window->font(), QApplication::font());
        QVERIFY(window->findChildren<QScrollBar*>().isEmpty());
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // The position has to match exactly. How much of the size has to match depends on the
        // sizing column.
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("arial21");
        QTest::addColumn<TSizing>("sizing");

        QTest::newRow("lthema") << "lthema" << "QLabel" << QRect(35, 13, 315, 24)
                                << "Kapitalanlage über mehrere Jahre" << true << TSizing::FitsText;
        QTest::newRow("Label2") << "Label2" << "QLabel" << QRect(38, 57, 122, 24) << "Grundkapital:"
                                << true << TSizing::FitsText;
        QTest::newRow("Label3") << "Label3" << "QLabel" << QRect(40, 97, 84, 24) << "Zinssatz:"
                                << true << TSizing::FitsText;
        QTest::newRow("Label4") << "Label4" << "QLabel" << QRect(40, 137, 73, 24) << "Laufzeit"
                                << true << TSizing::FitsText;
        QTest::newRow("e_gk") << "e_gk" << "QLineEdit" << QRect(184, 49, 94, 32) << "0" << true
                              << TSizing::FitsFontHeight;
        QTest::newRow("e_zs") << "e_zs" << "QLineEdit" << QRect(186, 89, 94, 32) << "0" << true
                              << TSizing::FitsFontHeight;
        QTest::newRow("e_lz") << "e_lz" << "QLineEdit" << QRect(184, 129, 94, 32) << "0" << true
                              << TSizing::FitsFontHeight;
        QTest::newRow("b_berechnen") << "b_berechnen" << "QPushButton" << QRect(322, 48, 120, 32)
                                     << "Berechnen" << false << TSizing::Fixed;
        QTest::newRow("BitBtn1") << "BitBtn1" << "QPushButton" << QRect(321, 129, 119, 33) << "&Close"
                                 << false << TSizing::Fixed;
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, stored);
        QFETCH(QString, text);
        QFETCH(bool, arial21);
        QFETCH(TSizing, sizing);

        ShowWindow();
        QWidget* control = Control(qPrintable(name));
        QVERIFY(control);
        // Accepts derived classes as well, so a button of the program's own class passes as a
        // QPushButton.
        QVERIFY(control->inherits(qPrintable(kind)));
        QCOMPARE(control->parentWidget(), window_.get());
        QVERIFY(control->isVisible());
        QCOMPARE(control->pos(), stored.topLeft());

        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
            // Each field's label names it; the title names none.
            const QHash<QString, QString> namedField{{"Label2", "e_gk"}, {"Label3", "e_zs"}, {"Label4", "e_lz"}};
            // The buddy is the field that a label names. For lthema, which is not in the hash, the
            // expected buddy is null.
            QCOMPARE(label->buddy(), namedField.contains(name) ? Control(qPrintable(namedField[name])) : nullptr);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(edit->text(), text);
            QVERIFY(edit->hasFrame());
            QVERIFY(!edit->isReadOnly());
            // A QLineEdit cuts its text at 32767 characters unless told otherwise, so 40000
            // characters arriving whole show that the limit has been raised.
            const QString longText(40000, u'9');
            edit->setText(longText);
            QCOMPARE(edit->text(), longText);
            edit->setText(text);
            // With neither mask nor validator a field accepts any text, such as the "12a" used
            // further down. Wrong input shows up when the table is computed.
            QVERIFY(edit->inputMask().isEmpty());
            QCOMPARE(edit->validator(), nullptr);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
            // In a dialog, a default button would be clicked by Return from within a field. The
            // rows of keys() for Return in the fields rely on that not happening.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }

        const QFont font = control->font();
        if (arial21) {
            QCOMPARE(font.family(), QStringLiteral("Arial"));
            QCOMPARE(font.pixelSize(), 21);
            // font.pixelSize() is what was asked for, and QFontInfo tells what the system really
            // supplied. The family above is compared as requested, so the test also passes where
            // another font stands in for Arial.
            QCOMPARE(QFontInfo(font).pixelSize(), 21);
            QCOMPARE(font.weight(), QFont::Normal);
            QVERIFY(!font.italic());
            QVERIFY(!font.underline());
            QVERIFY(!font.strikeOut());
        } else {
            QCOMPARE(font, QApplication::font());
        }

        switch (sizing) {
        case TSizing::FitsText:
            QCOMPARE(control->size(), control->sizeHint());
            // With Arial's metrics the text's size is the stored one.
            if (QFontInfo(font).family() == QLatin1String("Liberation Sans")) {
                // For lthema, stored as 315 by 24, widths from 311 to 319 and heights from 22 to
                // 26 pass. In other fonts only the size hint is checked, since their texts have
                // other widths.
                QVERIFY2(qAbs(control->width() - stored.width()) <= 4, qPrintable(QString::number(control->width())));
                QVERIFY2(qAbs(control->height() - stored.height()) <= 2, qPrintable(QString::number(control->height())));
            }
            break;
        case TSizing::FitsFontHeight:
            // A field keeps its stored width but takes its height from its font. The stored height
            // is therefore not compared, and the last check makes sure the field is higher than a
            // line of text.
            QCOMPARE(control->width(), stored.width());
            QCOMPARE(control->height(), control->sizeHint().height());
            QVERIFY(control->height() > QFontMetrics(font).height());
            break;
        case TSizing::Fixed:
            QCOMPARE(control->size(), stored.size());
            break;
        }
    }

    void closeButtonShowsTheCloseIcon()
    {
        TfVesk* window = ShowWindow();
        QVERIFY(!window->BitBtn1->icon().isNull());
        // QIcon has no comparison of its own, so both icons are rendered at 16 pixels and compared
        // as images.
        const QIcon expected = window->style()->standardIcon(QStyle::SP_DialogCloseButton);
        QCOMPARE(window->BitBtn1->icon().pixmap(16).toImage(), expected.pixmap(16).toImage());
        QVERIFY(window->b_berechnen->icon().isNull());
    }

    void controlsStayWhenResized_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("shrunk below the content") << QSize(150, 90);
        QTest::newRow("enlarged") << QSize(1000, 700);
    }

    void controlsStayWhenResized()
    {
        QFETCH(QSize, size);
        TfVesk* window = ShowWindow();
        std::vector<QRect> before;
        // The same list is used before and after the resize, so the index pairs each child with
        // its old geometry. Widgets nested inside a child are left out.
        const auto children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* child : children)
            before.push_back(child->geometry());

        window->resize(size);
        // The window system may apply a new size later, so the test waits for it before it looks
        // at the children.
        QTRY_COMPARE(window->size(), size);
        for (std::size_t i = 0; i < before.size(); ++i)
            QCOMPARE(children[static_cast<qsizetype>(i)]->geometry(), before[i]);
        QVERIFY(window->findChildren<QScrollBar*>().isEmpty());
    }

    void missingLayout()
    {
        // Goes with the exception expected below. missingLayoutAllowed passes false instead and
        // expects a window without controls.
        const TRequireFormResource required;
        try {
            TfVesk window(kGerman, vesk::TPaperSize{}, QStringLiteral(":/no-such-layout.ui"));
            QFAIL("the window was built without its layout");
        } catch (const vesk::EResNotFound& error) {
            // The whole message is compared, as std::string so that the characters count and not
            // the pointers.
            QCOMPARE(std::string(error.what()),
                     std::string("Form resource TfVesk not found. For resourceless forms CreateNew "
                                 "constructor must be used. See the global variable "
                                 "RequireDerivedFormResource."));
        }
    }

    void missingLayoutAllowed()
    {
        const TRequireFormResource required(false);
        TfVesk window(kGerman, vesk::TPaperSize{}, QStringLiteral(":/no-such-layout.ui"));
        // Without a layout the control pointers stay null, so nothing here may use a field or
        // button of this window.
        QCOMPARE(window.e_gk, nullptr);
        QVERIFY(window.findChildren<QWidget*>().isEmpty());
    }

    void damagedLayout_data()
    {
        // The row carries an index into kDamagedLayouts, because a plain int needs no metatype
        // declaration and the structure would.
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(kDamagedLayouts)); ++row)
            QTest::newRow(kDamagedLayouts[row].name) << row;
    }

    // The real stored layout with one change is refused, and the error says
    // why.
    void damagedLayout()
    {
        QFETCH(int, row);
        const TDamagedLayout& damaged = kDamagedLayouts[row];
        QFile real(QStringLiteral(":/TFVESK.ui"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray layout = real.readAll();
        QByteArray changed = layout;
        // A change function takes precedence over the from and to texts. Otherwise one occurrence
        // is replaced, and a text that is not found leaves the copy equal to the original.
        if (damaged.change)
            changed = damaged.change(layout);
        else if (const qsizetype at = layout.indexOf(damaged.from); at >= 0)
            changed.replace(at, qsizetype(std::strlen(damaged.from)), damaged.to);
        // Catches an entry that no longer fits after the stored layout was edited. Without this
        // check the intact layout would be tested, and the failure would not tell why.
        QVERIFY2(changed != layout, "the change finds nothing to change in the layout");
        // Deletes its folder when it goes out of scope, so it has to outlive the construction of
        // the window that reads the file.
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("TFVESK.ui")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(changed) == changed.size());
        // Closing writes out what is still buffered. The window opens the file by name and could
        // otherwise find it incomplete.
        file.close();

        const TRequireFormResource required;
        try {
            TfVesk window(kGerman, vesk::TPaperSize{}, file.fileName());
            QFAIL("the window was built");
        } catch (const vesk::EResNotFound& error) {
            const QString message = QString::fromUtf8(error.what());
            if (damaged.damaged) {
                // Start and end are checked separately, so a line number between them may change
                // with the layout without breaking the test.
                QVERIFY2(message.startsWith(QStringLiteral("Form resource TfVesk is damaged: ")), error.what());
                QVERIFY2(message.endsWith(QString::fromUtf8(damaged.message)), error.what());
            } else {
                QCOMPARE(message, QString::fromUtf8(damaged.message));
            }
        }
    }

    // --- focus and keys ---

    void startsWithTheFirstFieldSelected()
    {
        TfVesk* window = ShowWindow();
        QCOMPARE(QApplication::focusWidget(), window->e_gk);
        QCOMPARE(window->e_gk->selectedText(), QStringLiteral("0"));
        // The selected "0" is replaced by the first key. Had it not been selected, the field would
        // hold the 0 as well as the typed digits.
        QTest::keyClicks(window->e_gk, "1000");
        QCOMPARE(window->e_gk->text(), QStringLiteral("1000"));
    }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("Tab e_gk") << "e_gk" << Qt::Key_Tab << "e_zs";
        QTest::newRow("Tab e_zs") << "e_zs" << Qt::Key_Tab << "e_lz";
        QTest::newRow("Tab e_lz") << "e_lz" << Qt::Key_Tab << "b_berechnen";
        QTest::newRow("Tab b_berechnen") << "b_berechnen" << Qt::Key_Tab << "BitBtn1";
        QTest::newRow("Tab BitBtn1 wraps") << "BitBtn1" << Qt::Key_Tab << "e_gk";
        QTest::newRow("Backtab e_gk wraps") << "e_gk" << Qt::Key_Backtab << "BitBtn1";
        QTest::newRow("Backtab BitBtn1") << "BitBtn1" << Qt::Key_Backtab << "b_berechnen";
        QTest::newRow("Backtab b_berechnen") << "b_berechnen" << Qt::Key_Backtab << "e_lz";
        QTest::newRow("Backtab e_lz") << "e_lz" << Qt::Key_Backtab << "e_zs";
        QTest::newRow("Backtab e_zs") << "e_zs" << Qt::Key_Backtab << "e_gk";
        // On a button the arrow keys walk the same ring as Tab and Backtab, out into the fields
        // and round the end. Inside a field they move the caret, as arrowsInAFieldMoveTheCaret
        // checks.
        QTest::newRow("Right on b_berechnen") << "b_berechnen" << Qt::Key_Right << "BitBtn1";
        QTest::newRow("Down on b_berechnen") << "b_berechnen" << Qt::Key_Down << "BitBtn1";
        QTest::newRow("Left on b_berechnen") << "b_berechnen" << Qt::Key_Left << "e_lz";
        QTest::newRow("Up on b_berechnen") << "b_berechnen" << Qt::Key_Up << "e_lz";
        QTest::newRow("Right on BitBtn1 wraps") << "BitBtn1" << Qt::Key_Right << "e_gk";
        QTest::newRow("Down on BitBtn1 wraps") << "BitBtn1" << Qt::Key_Down << "e_gk";
        QTest::newRow("Left on BitBtn1") << "BitBtn1" << Qt::Key_Left << "b_berechnen";
        QTest::newRow("Up on BitBtn1") << "BitBtn1" << Qt::Key_Up << "b_berechnen";
    }

    void tabOrder()
    {
        QFETCH(QString, from);
        QFETCH(Qt::Key, key);
        QFETCH(QString, to);
        ShowWindow();
        // A focus reason other than a key or the mouse leaves the fields unselected, so this sets
        // the starting point without the effects under test.
        Control(qPrintable(from))->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), Control(qPrintable(from)));
        // A keyboard produces Backtab with Shift held down, so the simulated key carries that
        // modifier too.
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        Type(key, modifiers);
        QCOMPARE(QApplication::focusWidget(), Control(qPrintable(to)));
    }

    void labelsTakeNoFocus()
    {
        TfVesk* window = ShowWindow();
        // The ring has five controls, so ten steps go round it twice and would also meet a label
        // that is reached at the wrap.
        for (int i = 0; i < 10; ++i) {
            Type(Qt::Key_Tab);
            QVERIFY(!qobject_cast<QLabel*>(QApplication::focusWidget()));
            QCOMPARE(QApplication::focusWidget()->window(), window);
        }
    }

    void arrowsInAFieldMoveTheCaret()
    {
        TfVesk* window = ShowWindow();
        window->e_zs->setFocus(Qt::OtherFocusReason);
        window->e_zs->setText("1234");
        window->e_zs->setCursorPosition(4);
        Type(Qt::Key_Left);
        Type(Qt::Key_Left);
        // Two steps left from position 4 give 2, and one step right gives 3. The focus check below
        // shows that the field used the keys itself.
        QCOMPARE(window->e_zs->cursorPosition(), 2);
        Type(Qt::Key_Right);
        QCOMPARE(window->e_zs->cursorPosition(), 3);
        QCOMPARE(QApplication::focusWidget(), window->e_zs);
        QCOMPARE(window->e_zs->text(), QStringLiteral("1234"));
    }

    void ctrlASelectsAll()
    {
        TfVesk* window = ShowWindow();
        window->e_lz->setFocus(Qt::OtherFocusReason);
        window->e_lz->setText("12345");
        window->e_lz->setCursorPosition(2);
        QVERIFY(!window->e_lz->hasSelectedText());
        Type(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window->e_lz->selectedText(), QStringLiteral("12345"));
    }

    // A key on a control: what it clicks, and what it leaves alone.
    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("computes");
        QTest::addColumn<bool>("closes");

        const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
        const auto keypad = Qt::KeyboardModifiers(Qt::KeypadModifier);
        const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Space on b_berechnen") << "b_berechnen" << Qt::Key_Space << none << true << false;
        QTest::newRow("Space on BitBtn1") << "BitBtn1" << Qt::Key_Space << none << false << true;
        QTest::newRow("Return on b_berechnen") << "b_berechnen" << Qt::Key_Return << none << true << false;
        // Enter on the keypad is a key of its own in Qt and comes with the keypad modifier, so it
        // needs rows apart from Return.
        QTest::newRow("keypad Enter on b_berechnen") << "b_berechnen" << Qt::Key_Enter << keypad << true << false;
        QTest::newRow("Shift+Return on b_berechnen") << "b_berechnen" << Qt::Key_Return << shift << true << false;
        QTest::newRow("Return on BitBtn1") << "BitBtn1" << Qt::Key_Return << none << false << true;
        QTest::newRow("keypad Enter on BitBtn1") << "BitBtn1" << Qt::Key_Enter << keypad << false << true;
        QTest::newRow("Return in e_gk") << "e_gk" << Qt::Key_Return << none << false << false;
        QTest::newRow("Return in e_zs") << "e_zs" << Qt::Key_Return << none << false << false;
        QTest::newRow("Return in e_lz") << "e_lz" << Qt::Key_Return << none << false << false;
        QTest::newRow("keypad Enter in e_lz") << "e_lz" << Qt::Key_Enter << keypad << false << false;
        QTest::newRow("Escape in e_gk") << "e_gk" << Qt::Key_Escape << none << false << false;
        QTest::newRow("Escape in e_lz") << "e_lz" << Qt::Key_Escape << none << false << false;
        QTest::newRow("Escape on b_berechnen") << "b_berechnen" << Qt::Key_Escape << none << false << false;
        QTest::newRow("Escape on BitBtn1") << "BitBtn1" << Qt::Key_Escape << none << false << false;
        // While a button has the focus, the letter behind the & of "&Close" works without Alt.
        // "Berechnen" has no such letter, so B does nothing in the last row.
        QTest::newRow("C on b_berechnen") << "b_berechnen" << Qt::Key_C << none << false << true;
        QTest::newRow("Shift+C on b_berechnen") << "b_berechnen" << Qt::Key_C << shift << false << true;
        QTest::newRow("C on BitBtn1") << "BitBtn1" << Qt::Key_C << none << false << true;
        QTest::newRow("B on b_berechnen") << "b_berechnen" << Qt::Key_B << none << false << false;
    }

    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, computes);
        QFETCH(bool, closes);

        TfVesk* window = ShowWindow();
        // The input is valid, so a click on b_berechnen draws the table and raises no error dialog
        // that would hold up the test.
        EnterExample();
        QWidget* control = Control(qPrintable(focus));
        control->setFocus(Qt::OtherFocusReason);
        QSignalSpy computeClicks(window->b_berechnen, &QAbstractButton::clicked);
        QSignalSpy closeClicks(window->BitBtn1, &QAbstractButton::clicked);

        QTest::keyClick(control, key, modifiers);
        // Gives a delayed click time to arrive. The wait matters most in the rows that expect
        // nothing, which would otherwise pass before a wrong click showed.
        QTest::qWait(200);

        QCOMPARE(computeClicks.count(), computes ? 1 : 0);
        // 72 is the size of ExampleDrawings. In the other rows the window has never computed, so
        // it has no drawings.
        QCOMPARE(window->Drawings().size(), computes ? std::size_t{72} : std::size_t{0});
        QCOMPARE(closeClicks.count(), closes ? 1 : 0);
        QCOMPARE(window->isVisible(), !closes);
        // A closed window no longer has a focus to compare.
        if (!closes)
            QCOMPARE(QApplication::focusWidget(), control);
        QCOMPARE(window->e_gk->text(), QStringLiteral("1000"));
        QCOMPARE(window->e_zs->text(), QStringLiteral("4"));
        QCOMPARE(window->e_lz->text(), QStringLiteral("3"));
    }

    // Enter behaves like Space on a button: pressing holds it down, and the click comes with the
    // release.
    void enterClicksWhenReleased()
    {
        TfVesk* window = ShowWindow();
        EnterExample();
        window->b_berechnen->setFocus(Qt::OtherFocusReason);
        QSignalSpy clicks(window->b_berechnen, &QAbstractButton::clicked);
        QTest::keyPress(window->b_berechnen, Qt::Key_Return);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(window->b_berechnen->isDown());
        QTest::keyRelease(window->b_berechnen, Qt::Key_Return);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!window->b_berechnen->isDown());
    }

    // Enter clicks a button only when pressed and released on it with the
    // same modifiers, and once however long it is held.
    void enterNeedsPressAndReleaseAlike_data()
    {
        QTest::addColumn<QString>("pressOn");
        QTest::addColumn<Qt::KeyboardModifiers>("pressModifiers");
        QTest::addColumn<QString>("releaseOn");
        QTest::addColumn<Qt::KeyboardModifiers>("releaseModifiers");
        QTest::addColumn<int>("autoRepeats");
        QTest::addColumn<int>("clicks");

        const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
        const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("same control, same modifiers") << "b_berechnen" << none << "b_berechnen" << none << 0 << 1;
        QTest::newRow("held down with auto-repeat") << "b_berechnen" << none << "b_berechnen" << none << 5 << 1;
        QTest::newRow("pressed in a field") << "e_lz" << none << "b_berechnen" << none << 0 << 0;
        QTest::newRow("pressed on the other button") << "BitBtn1" << none << "b_berechnen" << none << 0 << 0;
        // The modifiers are compared between press and release: Shift held for one of them alone
        // gives no click, while Ctrl held for both, two rows below, gives one.
        QTest::newRow("Shift pressed, released without") << "b_berechnen" << shift << "b_berechnen" << none << 0 << 0;
        QTest::newRow("pressed plain, released with Ctrl") << "b_berechnen" << none << "b_berechnen" << ctrl << 0 << 0;
        QTest::newRow("Ctrl on both") << "b_berechnen" << ctrl << "b_berechnen" << ctrl << 0 << 1;
    }

    void enterNeedsPressAndReleaseAlike()
    {
        QFETCH(QString, pressOn);
        QFETCH(Qt::KeyboardModifiers, pressModifiers);
        QFETCH(QString, releaseOn);
        QFETCH(Qt::KeyboardModifiers, releaseModifiers);
        QFETCH(int, autoRepeats);
        QFETCH(int, clicks);

        TfVesk* window = ShowWindow();
        QSignalSpy computeClicks(window->b_berechnen, &QAbstractButton::clicked);
        QSignalSpy closeClicks(window->BitBtn1, &QAbstractButton::clicked);

        QWidget* pressed = Control(qPrintable(pressOn));
        pressed->setFocus(Qt::OtherFocusReason);
        QTest::keyPress(pressed, Qt::Key_Return, pressModifiers);
        for (int i = 0; i < autoRepeats; ++i) {
            // A held key repeats as pairs of release and press.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, pressModifiers, QStringLiteral("\r"), true);
            // sendEvent delivers at once and takes no ownership, so the events can live on the
            // stack. The last constructor argument marks them as repeats. Five rounds send five
            // releases before the real one, and none of them may click.
            QApplication::sendEvent(pressed, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, pressModifiers, QStringLiteral("\r"), true);
            QApplication::sendEvent(pressed, &press);
        }
        QWidget* released = Control(qPrintable(releaseOn));
        // Moves the focus while the key is still down, as when the focus changes under a finger.
        // The release then reaches a control that never saw the press.
        if (released != pressed)
            released->setFocus(Qt::OtherFocusReason);
        QTest::keyRelease(released, Qt::Key_Return, releaseModifiers);
        QTest::qWait(50);

        QCOMPARE(computeClicks.count(), clicks);
        // Covers the row that presses on BitBtn1 and releases elsewhere: the button that was left
        // must not close the window.
        QCOMPARE(closeClicks.count(), 0);
        QVERIFY(window->isVisible());
    }

    void altCClosesFromAnywhere_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);
        const auto altShift = Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier);
        QTest::newRow("Alt+C in e_gk") << "e_gk" << alt;
        QTest::newRow("Alt+C in e_zs") << "e_zs" << alt;
        QTest::newRow("Alt+C in e_lz") << "e_lz" << alt;
        QTest::newRow("Alt+C on b_berechnen") << "b_berechnen" << alt;
        QTest::newRow("Alt+C on BitBtn1") << "BitBtn1" << alt;
        QTest::newRow("Alt+Shift+C in e_gk") << "e_gk" << altShift;
        QTest::newRow("Alt+Shift+C on b_berechnen") << "b_berechnen" << altShift;
    }

    void altCClosesFromAnywhere()
    {
        QFETCH(QString, focus);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TfVesk* window = ShowWindow();
        QWidget* control = Control(qPrintable(focus));
        control->setFocus(Qt::OtherFocusReason);
        const QString textBefore = window->e_gk->text();
        QSignalSpy closeClicks(window->BitBtn1, &QAbstractButton::clicked);
        QTest::keyClick(control, Qt::Key_C, modifiers);
        // The shortcut may take effect after keyClick has returned, so both the click and the
        // closing are waited for.
        QTRY_COMPARE(closeClicks.count(), 1);
        QTRY_VERIFY(!window->isVisible());
        // The C must act as a shortcut and not also be typed into the field.
        QCOMPARE(window->e_gk->text(), textBefore);
    }

    void lettersInAField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::newRow("c in e_gk") << "e_gk" << Qt::KeyboardModifiers(Qt::NoModifier) << "c";
        QTest::newRow("C in e_zs") << "e_zs" << Qt::KeyboardModifiers(Qt::ShiftModifier) << "C";
        QTest::newRow("c in e_lz") << "e_lz" << Qt::KeyboardModifiers(Qt::NoModifier) << "c";
        QTest::newRow("Alt+x types nothing") << "e_gk" << Qt::KeyboardModifiers(Qt::AltModifier) << "";
        QTest::newRow("Alt+Shift+b types nothing") << "e_zs" << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier) << "";
    }

    void lettersInAField()
    {
        QFETCH(QString, field);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, typed);
        TfVesk* window = ShowWindow();
        auto* edit = qobject_cast<QLineEdit*>(Control(qPrintable(field)));
        edit->setFocus(Qt::OtherFocusReason);
        edit->setText("12");
        edit->setCursorPosition(2);
        QSignalSpy closeClicks(window->BitBtn1, &QAbstractButton::clicked);
        // Rows that must type nothing still need a key to press, so they send a letter that is no
        // shortcut here: B with Shift and x without.
        if (typed.isEmpty())
            QTest::keyClick(edit, (modifiers & Qt::ShiftModifier) ? 'B' : 'x', modifiers);
        else
            QTest::keyClicks(edit, typed, modifiers);
        // Leaves time for a letter wrongly taken as a shortcut to close the window before the
        // checks below.
        QTest::qWait(200);
        QCOMPARE(edit->text(), "12" + typed);
        QCOMPARE(closeClicks.count(), 0);
        QVERIFY(window->isVisible());
    }

    void closeButtonClosesAtOnce()
    {
        TfVesk* window = ShowWindow();
        QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
        // There is no waiting here: the window has to be gone when mouseClick returns, and the
        // next line shows that no dialog asks first.
        QVERIFY(!window->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void clickingBerechnenFocusesItSoEnterRepeats()
    {
        TfVesk* window = ShowWindow();
        EnterExample();
        QSignalSpy clicks(window->b_berechnen, &QAbstractButton::clicked);
        QTest::mouseClick(window->b_berechnen, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        // The mouse click moves the focus to the button, which is why the Return sent next reaches
        // it and clicks again.
        QCOMPARE(QApplication::focusWidget(), window->b_berechnen);
        Type(Qt::Key_Return);
        QCOMPARE(clicks.count(), 2);
        // The second press replaces the first table: 72 drawings are expected, not 144.
        QCOMPARE(window->Drawings(), ExampleDrawings());
    }

    // --- select-all in the fields ---

    void keyboardFocusSelectsAll_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("Tab into e_zs") << "e_gk" << Qt::Key_Tab << "e_zs";
        QTest::newRow("Tab into e_lz") << "e_zs" << Qt::Key_Tab << "e_lz";
        QTest::newRow("Tab into e_gk from BitBtn1") << "BitBtn1" << Qt::Key_Tab << "e_gk";
        QTest::newRow("Backtab into e_lz") << "b_berechnen" << Qt::Key_Backtab << "e_lz";
        QTest::newRow("Backtab into e_gk") << "e_zs" << Qt::Key_Backtab << "e_gk";
        QTest::newRow("Left from b_berechnen into e_lz") << "b_berechnen" << Qt::Key_Left << "e_lz";
    }

    void keyboardFocusSelectsAll()
    {
        QFETCH(QString, from);
        QFETCH(Qt::Key, key);
        QFETCH(QString, field);
        TfVesk* window = ShowWindow();
        // Every field gets the same text, so the expected selection does not depend on the row,
        // and setText drops the selection the window started with.
        for (QLineEdit* edit : {window->e_gk, window->e_zs, window->e_lz})
            edit->setText("4711");
        Control(qPrintable(from))->setFocus(Qt::OtherFocusReason);
        Type(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        auto* edit = qobject_cast<QLineEdit*>(Control(qPrintable(field)));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), QStringLiteral("4711"));
    }

    void clickSelectsAllOnRelease()
    {
        TfVesk* window = ShowWindow();
        QLineEdit* edit = window->e_zs;
        edit->setText("4711");
        const QPoint inside(10, edit->height() / 2);

        // The click that gives the field the focus selects its text on release.
        QTest::mousePress(edit, Qt::LeftButton, {}, inside);
        QCOMPARE(QApplication::focusWidget(), edit);
        // The focus arrives with the press but the selection waits for the release. A selection
        // made at the press would be lost to the caret that the mouse places.
        QVERIFY(!edit->hasSelectedText());
        QTest::mouseRelease(edit, Qt::LeftButton, {}, inside);
        QCOMPARE(edit->selectedText(), QStringLiteral("4711"));

        // A second click places the caret.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2), 300);
        QVERIFY(!edit->hasSelectedText());
        // The click lands near the right edge, past the four digits, so the caret goes to the end.
        QCOMPARE(edit->cursorPosition(), 4);

        // Leaving the field resets it: the next click selects again.
        Type(Qt::Key_Tab);
        // The field must have lost the focus before the next click. While it keeps it, a click
        // places the caret, as just checked.
        QCOMPARE(QApplication::focusWidget(), window->e_lz);
        QTest::mouseClick(edit, Qt::LeftButton, {}, inside, 300);
        QCOMPARE(edit->selectedText(), QStringLiteral("4711"));
    }

    // The counterpart of the keyboard and mouse tests: setting the focus from code leaves the
    // caret and the empty selection as they are.
    void programmaticFocusSelectsNothing()
    {
        TfVesk* window = ShowWindow();
        window->e_lz->setText("4711");
        window->e_lz->setCursorPosition(1);
        window->e_lz->setFocus(Qt::OtherFocusReason);
        QVERIFY(!window->e_lz->hasSelectedText());
    }

    // Switching to another window and back leaves the caret where it was.
    void reactivationKeepsTheCaret()
    {
        TfVesk* window = ShowWindow();
        window->e_zs->setFocus(Qt::OtherFocusReason);
        window->e_zs->setText("4711");
        window->e_zs->setCursorPosition(2);

        QWidget other;
        other.setGeometry(20, 20, 100, 100);
        other.show();
        other.activateWindow();
        // Activation goes through the window system and takes time. Without both waits the window
        // might never lose the focus, and the test would show nothing.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        QCOMPARE(QApplication::focusWidget(), window->e_zs);
        QVERIFY(!window->e_zs->hasSelectedText());
        QCOMPARE(window->e_zs->cursorPosition(), 2);
    }

    // --- the drawn table ---

    void exampleDrawings()
    {
        TfVesk* window = ShowWindow();
        EnterExample();
        // Calls the handler directly, so this checks the computed drawings alone, apart from
        // mouse, focus and painting.
        window->b_berechnenClick(window->b_berechnen);
        QCOMPARE(window->Drawings(), ExampleDrawings());
    }

    void exampleIsPainted()
    {
        TfVesk* window = ShowWindow(MarkedColours());
        EnterExample();
        QTest::mouseClick(window->b_berechnen, Qt::LeftButton);
        const QImage image = ScreenImage();
        CompareBoxes(image, ExampleDrawings());
        CheckExampleMarks(image);

        // Every text is drawn in the button-text colour.
        const QFontMetrics metrics(QApplication::font());
        for (const TDrawing& drawing : ExampleDrawings()) {
            // Looking at no more than the first 10 pixels is enough for the first character, and
            // for a narrower text the search stays within its own box.
            const int width = metrics.horizontalAdvance(QString::fromStdString(drawing.Text));
            bool inked = false;
            for (int y = drawing.Y; y < drawing.Y + metrics.height() && !inked; ++y)
                for (int x = drawing.X; x < drawing.X + std::min(width, 10) && !inked; ++x)
                    inked = IsInk(image.pixel(x, y));
            QVERIFY2(inked, drawing.Text.c_str());
        }
    }

    // The rows stay through every repaint until the next press.
    void rowsSurviveRepaints_data()
    {
        QTest::addColumn<TRepaint>("how");
        QTest::newRow("hidden and shown") << TRepaint::HideShow;
        QTest::newRow("minimised and restored") << TRepaint::MinimiseRestore;
        QTest::newRow("shrunk and enlarged") << TRepaint::ShrinkEnlarge;
        QTest::newRow("part of the table repainted") << TRepaint::PartOfTable;
        QTest::newRow("covered and uncovered") << TRepaint::CoverUncover;
    }

    void rowsSurviveRepaints()
    {
        QFETCH(TRepaint, how);
        TfVesk* window = ShowWindow(MarkedColours());
        EnterExample();
        QTest::mouseClick(window->b_berechnen, Qt::LeftButton);

        // Declared before the switch because C++ does not allow a jump to a later case label past
        // the construction of an object.
        QWidget cover;
        switch (how) {
        case TRepaint::HideShow:
            window->hide();
            // Lets the event loop carry out the hiding first. The short waits in the other cases
            // serve the same end.
            QTest::qWait(20);
            window->show();
            break;
        case TRepaint::MinimiseRestore:
            window->showMinimized();
            QTest::qWait(20);
            window->showNormal();
            break;
        case TRepaint::ShrinkEnlarge:
            // At 200 by 180 the marks, which start at x = 210, and the second and third rows, from
            // y = 190, lie outside. They have to be painted anew once the window grows back.
            window->resize(200, 180);
            QTest::qWait(20);
            window->resize(567, 429);
            break;
        case TRepaint::PartOfTable:
            // The area covers x from 215 to 244 and y from 175 to 204, so its edges cut through
            // the first mark and through the first two rows. What is painted again has to join the
            // untouched pixels without a seam.
            window->repaint(QRect(215, 175, 30, 30));
            break;
        case TRepaint::CoverUncover:
            cover.setGeometry(window->geometry());
            cover.show();
            QTest::qWait(20);
            cover.hide();
            break;
        }
        // Restoring can take the window system a moment. The image is taken once the window is
        // exposed and has its full size again.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->size(), QSize(567, 429));
        QCOMPARE(window->Drawings(), ExampleDrawings());
        const QImage image = ScreenImage();
        CompareBoxes(image, ExampleDrawings());
        CheckExampleMarks(image);
    }

    // Each press starts from a clear window; a press that fails keeps what it
    // drew before the error.
    void refreshWipesTheTable_data()
    {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("rowsKept");
        QTest::newRow("term 0") << "1000" << "4" << "0" << 0;
        QTest::newRow("principal not a number") << "abc" << "4" << "3" << 0;
        QTest::newRow("principal 0: fails in year 1") << "0" << "4" << "3" << 0;
        // At 100 percent the capital doubles each year, from 1 to 2 to the power of 58 after year
        // 58. The error is expected in the next year, so 58 of the 60 rows remain.
        QTest::newRow("fails in year 59") << "1" << "100" << "60" << 58;
    }

    void refreshWipesTheTable()
    {
        QFETCH(QString, principal);
        QFETCH(QString, rate);
        QFETCH(QString, term);
        QFETCH(int, rowsKept);
        TfVesk* window = ShowWindow(MarkedColours());
        EnterExample();
        // Fills the table first, so that rows left over from it would show up after the second
        // press.
        window->b_berechnenClick(window->b_berechnen);
        QCOMPARE(window->Drawings().size(), std::size_t{72});

        window->e_gk->setText(principal);
        window->e_zs->setText(rate);
        window->e_lz->setText(term);
        try {
            // Called directly, the handler lets its error through to this test, where it is caught
            // so that the drawings can be looked at. The row with term 0 passes whether or not an
            // exception comes.
            window->b_berechnenClick(window->b_berechnen);
        } catch (const vesk::Exception&) {
            // Shown by the application-wide handler in the program.
        }
        const std::vector<TDrawing>& drawings = window->Drawings();
        if (rowsKept == 0) {
            QVERIFY(drawings.empty());
        } else {
            QVERIFY(!drawings.empty());
            QCOMPARE(drawings.front(), (TDrawing{50, 170, "1"}));
            // The last drawing is a mark or a text of the last row kept. For 58 rows its y is 20 *
            // 58 + 150 = 1310, far below the window's 429 pixels, so the drawings include rows
            // that are not visible.
            QCOMPARE(drawings.back().Y, 20 * rowsKept + 150);
        }
        QTest::qWait(20);
        const QImage image = ScreenImage();
        CompareBoxes(image, drawings);
    }

    void refreshClearsAtOnce()
    {
        TfVesk* window = ShowWindow(MarkedColours());
        EnterExample();
        window->b_berechnenClick(window->b_berechnen);
        window->Refresh();
        QVERIFY(window->Drawings().empty());
        // With no drawings there are no boxes, so every pixel from the table's top down has to be
        // background.
        CompareBoxes(ScreenImage(), {});
    }

    // An error in the click reaches the application's handler, not Qt.
    void failingClickGoesToTheApplication()
    {
        TfVesk* window = ShowWindow();
        EnterExample();
        // Draws a good table first. That the drawings are empty at the end then shows that the
        // failing press cleared them.
        window->b_berechnenClick(window->b_berechnen);
        window->e_zs->setText("12a");
        // Answer an error dialog, if one comes, with OK.
        vesk::test::OnNextModal(window, [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
        QTest::mouseClick(window->b_berechnen, Qt::LeftButton);
        QVERIFY(window->Drawings().empty());
        // The error must end neither the window nor the text the user typed, which can then be
        // corrected.
        QVERIFY(window->isVisible());
        QCOMPARE(window->e_zs->text(), QStringLiteral("12a"));
    }

    void tableFollowsTheDesktopFont()
    {
        const QFont desktopFont = QApplication::font();
        TfVesk* window = ShowWindow(MarkedColours());
        EnterExample();
        window->b_berechnenClick(window->b_berechnen);
        QFont larger = desktopFont;
        // A font's line height is taken as the new pixel size, with 3 added, so the result is
        // larger than before: a height of 15 gives a font of 18 pixels.
        larger.setPixelSize(QFontMetrics(desktopFont).height() + 3);
        QApplication::setFont(larger);
        const QImage image = ScreenImage();
        // The same texts, where the layout puts them in the larger font (it
        // makes room where they no longer fit).
        const std::vector<TDrawing> drawings = window->Drawings();
        // Image and drawings are both taken while the larger font applies, and the old one is set
        // again before the first check. A failing QCOMPARE returns at once and would otherwise
        // leave the larger font to the tests that follow.
        QApplication::setFont(desktopFont);
        QCOMPARE(drawings.size(), ExampleDrawings().size());
        // Only the texts are compared with the example, because their positions may differ in the
        // larger font.
        for (std::size_t i = 0; i < drawings.size(); ++i)
            QCOMPARE(drawings[i].Text, ExampleDrawings()[i].Text);
        CompareBoxes(image, drawings, larger);
    }

    // The widths the layout is given are those of the boxes, exactly,
    // whether they are added from the characters' advances or measured: in
    // fonts that kern digits or lack a separator too, and for every kind of
    // separator.
    void textWidthsAreThoseOfTheBoxes_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<vesk::TFormatSettings>("settings");
        QTest::addColumn<bool>("added");
        // The first text is the decimal separator and the second the grouping one. These
        // characters take several bytes in a std::string but become one character in the QString
        // that is measured, so widths have to be counted after that conversion.
        const vesk::TFormatSettings french{",", "\u202f"};
        const vesk::TFormatSettings swiss{".", "\u2019"};
        const vesk::TFormatSettings ungrouped{",", ""};
        QTest::newRow("DejaVu Sans 12 px") << "DejaVu Sans" << 12 << kGerman << true;
        QTest::newRow("DejaVu Sans 21 px") << "DejaVu Sans" << 21 << kGerman << true;
        QTest::newRow("DejaVu Sans, French") << "DejaVu Sans" << 15 << french << true;
        QTest::newRow("DejaVu Sans, Swiss") << "DejaVu Sans" << 15 << swiss << true;
        QTest::newRow("DejaVu Sans, no grouping") << "DejaVu Sans" << 15 << ungrouped << true;
        QTest::newRow("DejaVu Serif") << "DejaVu Serif" << 14 << kGerman << true;
        // Kerns "11" and other pairs of digits: every text measured.
        QTest::newRow("Liberation Sans") << "Liberation Sans" << 15 << kGerman << false;
        QTest::newRow("Liberation Serif") << "Liberation Serif" << 13 << kGerman << false;
    }

    void textWidthsAreThoseOfTheBoxes()
    {
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(vesk::TFormatSettings, settings);
        QFETCH(bool, added);
        QFont font(family);
        font.setPixelSize(pixelSize);
        // Qt silently replaces a missing family, and the test would then measure a font for which
        // the expected way of adding or measuring does not hold.
        if (QFontInfo(font).family() != family)
            VESK_QSKIP_UNLESS_REQUIRED(qPrintable(family + QStringLiteral(" is not installed")));
        const TTextWidths widths(font, settings);
        // Checks which way the widths are obtained. Whether they are right is checked below, in
        // the same manner for both ways.
        QCOMPARE(widths.Added() && widths.SeparatorsAdded(), added);
        const QFontMetrics metrics(font);
        int texts = 0;
        // The rates include a negative one, a fraction and zero, so that the texts vary in sign,
        // length and pairs of digits.
        for (const char* rate : {"17", "-5", "3,3", "100", "0"}) {
            for (const char* principal : {"1", "77,7", "1000", "100000", "123456789"}) {
                try {
                    // The input is read in the German format in every row, since "3,3" and "77,7"
                    // are written that way. The settings under test shape just the texts that come
                    // out.
                    vesk::ComputeTable(principal, rate, "60", kGerman, [&](const vesk::TRow& row) {
                        for (const std::string& text : vesk::RowTexts(row, settings)) {
                            const QString q = QString::fromStdString(text);
                            // The lambda is called for each row of the table. QFAIL returns from
                            // the lambda only, so the rows after a wrong width are still checked
                            // and reported.
                            if (widths.Width(q) != metrics.horizontalAdvance(q))
                                QFAIL(qPrintable(QStringLiteral("\"%1\": %2, its box %3")
                                                     .arg(q)
                                                     .arg(widths.Width(q))
                                                     .arg(metrics.horizontalAdvance(q))));
                            ++texts;
                        }
                    });
                } catch (const vesk::Exception&) {
                    // The rows before an error are checked.
                }
            }
        }
        // Guards against passing on next to nothing, for instance if errors ended most tables
        // early. The 25 pairs of input over 60 years give at most 1500 rows.
        QVERIFY(texts > 1000);
    }

    // Rows below the bottom and bars past the right edge are clipped to the
    // client area, their boxes where the layout puts them.
    void rowsAreClippedToTheClientArea()
    {
        TfVesk* window = ShowWindow(MarkedColours());
        // At 50 percent over 20 years, 1000 grows to about 3.3 million, which makes both the rows
        // and the bars too long for the window.
        window->e_gk->setText("1000");
        window->e_zs->setText("50");
        window->e_lz->setText("20");
        window->b_berechnenClick(window->b_berechnen);
        QTest::qWait(20);
        const QImage image = ScreenImage();
        QCOMPARE(image.size(), QSize(567, 429));
        const std::vector<TDrawing> drawings = window->Drawings();
        // Makes sure the case is really met: even at the plain step of 20 pixels the twentieth row
        // stands at 550, below the height of 429. The next check does the same for the right edge.
        QVERIFY(drawings.back().Y > image.height());
        QVERIFY(std::any_of(drawings.begin(), drawings.end(),
                            [&](const TDrawing& d) { return d.X > image.width(); }));
        // Only pixels of the image are visited, so boxes wholly outside do not matter, while one
        // cut by an edge has to show the part that is inside.
        CompareBoxes(image, drawings);
    }

    // Texts too wide for their columns move the columns right of them, in
    // every row alike, so that a space of window face stays between each box
    // and the next column; the window, its drawings and its pixels agree.
    void wideTextsMakeRoom_data()
    {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("pixelSize");
        // A pixel size of 0 means that the desktop font stays as it is.
        QTest::newRow("100000 / 5 / 5, desktop font") << "100000" << "5" << "5" << 0;
        QTest::newRow("1000 / 4 / 20, 21 px") << "1000" << "4" << "20" << 21;
        QTest::newRow("1000 / 4 / 3, desktop font") << "1000" << "4" << "3" << 0;
    }

    void wideTextsMakeRoom()
    {
        QFETCH(QString, principal);
        QFETCH(QString, rate);
        QFETCH(QString, term);
        QFETCH(int, pixelSize);
        const QFont desktopFont = QApplication::font();
        QFont font = desktopFont;
        // The font is set before the window is built, so this covers a start under a larger font.
        // A change while the window is open is left to the tests named tableFollowsTheDesktopFont.
        if (pixelSize > 0) {
            font.setPixelSize(pixelSize);
            QApplication::setFont(font);
        }
        TfVesk* window = ShowWindow(MarkedColours());
        window->e_gk->setText(principal);
        window->e_zs->setText(rate);
        window->e_lz->setText(term);
        window->b_berechnenClick(window->b_berechnen);
        const QImage image = ScreenImage();
        QApplication::setFont(desktopFont);

        const QFontMetrics metrics(font);
        const std::vector<TDrawing> drawings = window->Drawings();
        const std::size_t rows = window->Rows().size();
        // One row for each year shows that the input raised no error on the way.
        QCOMPARE(rows, static_cast<std::size_t>(term.toInt()));
        // Each row: year, interest, capital, marks; the boxes of neighbouring
        // texts keep a space of face between them, and each column starts at
        // the same x in every row.
        const int space = metrics.horizontalAdvance(QLatin1Char(' '));
        // With a space of a pixel or less, the gaps checked below would hardly differ from boxes
        // that touch.
        QVERIFY(space > 1);
        // Runs on through the flat list of drawings over all rows, each of which takes 3 texts
        // plus its marks. For 1000, 4 and 3 the rows start at 0, 23 and 47.
        std::size_t at = 0;
        std::vector<int> columnX;
        int previousY = -1;
        for (std::size_t row = 0; row < rows; ++row) {
            const int marks = window->Rows()[row].marks;
            std::vector<int> starts;
            // The first x right of the previous box. It starts anew with each row, and the year,
            // which has no box before it, is not compared with it.
            int end = -1;
            for (int text = 0; text < 3 + marks; ++text, ++at) {
                const TDrawing& d = drawings[at];
                const QString where = QStringLiteral("row %1, text %2 at (%3, %4)")
                                          .arg(row + 1)
                                          .arg(text)
                                          .arg(d.X)
                                          .arg(d.Y);
                if (text == 0 && previousY >= 0) {
                    // Rows 20 pixels apart, or a pixel of face between them.
                    const int pitch = d.Y - previousY;
                    // The step may be 20 only while the font is less than 20 pixels high.
                    // Otherwise it has to be the height plus one, for example 25 for a height of
                    // 24.
                    QVERIFY2(pitch == 20 ? metrics.height() < 20 : pitch == metrics.height() + 1,
                             qPrintable(where));
                }
                if (text == 0)
                    previousY = d.Y;
                // The year, interest, capital and first mark each start right
                // of a space of face after the box before; a mark may touch
                // the one before it but not cover it.
                if (text >= 1 && text <= 3)
                    QVERIFY2(d.X >= end + space,
                             qPrintable(where + QStringLiteral(" is less than a space from a box ending at %1").arg(end)));
                else if (text > 3)
                    QVERIFY2(d.X >= end, qPrintable(where + QStringLiteral(" covers a mark ending at %1").arg(end)));
                // Collects where the year, the interest and the capital start. The marks are
                // covered by the distance checks alone.
                if (text < 3)
                    starts.push_back(d.X);
                end = d.X + metrics.horizontalAdvance(QString::fromStdString(d.Text));
            }
            if (columnX.empty())
                columnX = starts;
            // The first row sets the pattern, so a column moved for one wide text has to be moved
            // in the rows with shorter texts too.
            QCOMPARE(starts, columnX);
        }
        // Where every text fits, every position is the designed one.
        if (term == "3" && pixelSize == 0)
            QCOMPARE(drawings, ExampleDrawings());
        // The desktop font has been put back by now, so the font of the image is handed over
        // explicitly.
        CompareBoxes(image, drawings, font);
    }

    // The table after a change of the desktop's font makes room for the
    // texts in the new font.
    void tableFollowsTheDesktopFontWithRoom()
    {
        const QFont desktopFont = QApplication::font();
        TfVesk* window = ShowWindow(MarkedColours());
        window->e_gk->setText("100000");
        window->e_zs->setText("5");
        window->e_lz->setText("5");
        window->b_berechnenClick(window->b_berechnen);
        const std::vector<TDrawing> before = window->Drawings();
        QFont larger = desktopFont;
        larger.setPixelSize(QFontMetrics(desktopFont).height() + 8);
        QApplication::setFont(larger);
        const QImage image = ScreenImage();
        const std::vector<TDrawing> after = window->Drawings();
        QApplication::setFont(desktopFont);
        // Lets the window react to the restored font. The last check then expects the drawings to
        // be back exactly where they were, so the room made for the larger font must not remain.
        QApplication::processEvents();
        // The widest capital, and the first mark right of it.
        int capitalWidth = 0;
        // Index 2 is the capital of the first row, so the texts with the same x are the capitals
        // of all rows.
        for (const TDrawing& d : after) {
            if (d.X == after[2].X)
                capitalWidth = std::max(capitalWidth, QFontMetrics(larger).horizontalAdvance(QString::fromStdString(d.Text)));
        }
        // Shows that the larger font really moved a column. Without this the comparison below
        // could pass on an unchanged layout.
        QVERIFY(after[2].X > before[2].X);
        const int space = QFontMetrics(larger).horizontalAdvance(QLatin1Char(' '));
        // The first mark is designed to stand 60 pixels right of the capital, at 210 against 150,
        // and moves further when the widest capital needs it. A capital 80 wide with a space of 6
        // puts it 86 pixels to the right.
        QCOMPARE(after[3].X, std::max(after[2].X + 60, after[2].X + capitalWidth + space));
        CompareBoxes(image, after, larger);
        QCOMPARE(window->Drawings(), before);
    }
};

// The process returns what RunTests returns. The .moc file included at the end holds the generated
// code for the Q_OBJECT class above, which is defined in this source and not in a header, and the
// program would not link without it.
int main(int argc, char* argv[])
{
    TestUvesk test;
    return vesk::test::RunTests(argc, argv, test);
}

#include "test_uvesk.moc"
