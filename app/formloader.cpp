#include "app/formloader.h"

#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <QXmlStreamReader>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "errors/exceptions.h"

bool RequireDerivedFormResource = false;

namespace {

// The stored layout is a Qt Designer file (.ui). It is read by the program
// itself, not by Qt's UiTools loader, which would bring two OpenGL libraries
// and a layout engine into every start for nine controls. The reader takes
// exactly what the program's layouts hold, builds it as that loader does,
// and refuses anything else as a damaged layout:
//
//   <ui>            <class>, one top-level <widget>, <customwidgets> (the
//                   program knows its own classes; their declarations are
//                   skipped), <tabstops>, and empty <resources/>,
//                   <connections/>
//   <widget>        class QWidget (the top level: the form itself), QLabel,
//                   TEdit, TButton, TBitBtn; a name; <property> and <widget>
//   <property>      a value of kind rect, point, string, cstring, number,
//                   bool, enum or font (family, pointsize, italic, bold,
//                   underline, strikeout)
//
// As with the loader: the top level's geometry gives only its size, a label's
// "buddy" names its buddy and is set once every widget exists, a property
// marked stdset="0" may be a dynamic one, the tab stops chain the focus in
// their order, and a name that finds no widget (a buddy, a tab stop) is left
// out. Texts are taken as they stand: the program installs no translator.

// A property value as the layout writes it.
struct TStoredProperty {
    QString name;
    bool standard = true; // stdset: the class's own property
    QString kind;         // the value's element: "rect", "string", ...
    QVariant value;       // an enum's value is its key, resolved when built
};

struct TStoredWidget {
    QString className;
    QString name;
    std::vector<TStoredProperty> properties;
    std::vector<TStoredWidget> children;
};

struct TStoredLayout {
    TStoredWidget form;
    QStringList tabStops;
};

// A layout that cannot be built; the reason is said in the error.
struct TDamaged {
    QString reason;
};

[[noreturn]] void Refuse(QString reason)
{
    throw TDamaged{std::move(reason)};
}

// Reads the stored layout into a tree, whole, before anything is built.
class TLayoutReader {
public:
    explicit TLayoutReader(QIODevice* device) : xml_(device) {}

    TStoredLayout Read()
    {
        TStoredLayout layout;
        if (!NextElement() || xml_.name() != QLatin1String("ui"))
            Refuse(QStringLiteral("no <ui> element"));
        bool haveForm = false;
        while (NextElement()) {
            const QStringView name = xml_.name();
            if (name == QLatin1String("class")) {
                ReadText(); // the form's class: the caller names it (className)
            } else if (name == QLatin1String("widget")) {
                if (haveForm)
                    Refuse(Where() + QStringLiteral("a second top-level widget"));
                layout.form = ReadWidget(true);
                haveForm = true;
            } else if (name == QLatin1String("customwidgets")) {
                xml_.skipCurrentElement();
            } else if (name == QLatin1String("tabstops")) {
                while (NextElement()) {
                    if (xml_.name() != QLatin1String("tabstop"))
                        Unknown();
                    layout.tabStops << ReadText();
                }
            } else if (name == QLatin1String("resources") || name == QLatin1String("connections")) {
                if (NextElement())
                    Unknown();
            } else {
                Unknown();
            }
        }
        Finish();
        if (!haveForm)
            Refuse(QStringLiteral("no widget"));
        return layout;
    }

private:
    // Moves to the next child element of the current one; false at its end.
    bool NextElement()
    {
        if (xml_.readNextStartElement())
            return true;
        if (xml_.hasError())
            Refuse(Where() + xml_.errorString());
        return false;
    }

    QString ReadText()
    {
        QString text = xml_.readElementText();
        if (xml_.hasError())
            Refuse(Where() + xml_.errorString());
        return text;
    }

    int ReadNumber()
    {
        bool ok = false;
        const QString text = ReadText();
        const int number = text.trimmed().toInt(&ok);
        if (!ok)
            Refuse(Where() + QStringLiteral("\"%1\" is not a whole number").arg(text));
        return number;
    }

    bool ReadBool()
    {
        const QString text = ReadText().trimmed();
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            Refuse(Where() + QStringLiteral("\"%1\" is neither true nor false").arg(text));
        return text == QLatin1String("true");
    }

    [[noreturn]] void Unknown()
    {
        Refuse(Where() + QStringLiteral("<%1> is not read here").arg(xml_.name()));
    }

    QString Where() const { return QStringLiteral("line %1: ").arg(xml_.lineNumber()); }

    // After the top-level element: nothing but the end of the document.
    void Finish()
    {
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                Refuse(Where() + QStringLiteral("content after </ui>"));
        }
        if (xml_.hasError())
            Refuse(Where() + xml_.errorString());
    }

    TStoredWidget ReadWidget(bool topLevel)
    {
        TStoredWidget widget;
        widget.className = xml_.attributes().value(QLatin1String("class")).toString();
        widget.name = xml_.attributes().value(QLatin1String("name")).toString();
        const bool known = topLevel ? widget.className == QLatin1String("QWidget")
                                    : (widget.className == QLatin1String("QWidget") ||
                                       widget.className == QLatin1String("QLabel") ||
                                       widget.className == QLatin1String("TEdit") ||
                                       widget.className == QLatin1String("TButton") ||
                                       widget.className == QLatin1String("TBitBtn"));
        if (!known)
            Refuse(Where() + QStringLiteral("no widget of the class \"%1\" is built here").arg(widget.className));
        if (widget.name.isEmpty())
            Refuse(Where() + QStringLiteral("a widget without a name"));
        while (NextElement()) {
            if (xml_.name() == QLatin1String("property"))
                widget.properties.push_back(ReadProperty());
            else if (xml_.name() == QLatin1String("widget"))
                widget.children.push_back(ReadWidget(false));
            else
                Unknown();
        }
        return widget;
    }

    TStoredProperty ReadProperty()
    {
        TStoredProperty property;
        property.name = xml_.attributes().value(QLatin1String("name")).toString();
        property.standard = xml_.attributes().value(QLatin1String("stdset")) != QLatin1String("0");
        if (property.name.isEmpty())
            Refuse(Where() + QStringLiteral("a property without a name"));
        if (!NextElement())
            Refuse(Where() + QStringLiteral("the property \"%1\" has no value").arg(property.name));
        property.kind = xml_.name().toString();
        property.value = ReadValue(property.kind);
        if (NextElement())
            Refuse(Where() + QStringLiteral("the property \"%1\" has two values").arg(property.name));
        return property;
    }

    QVariant ReadValue(const QString& kind)
    {
        if (kind == QLatin1String("string") || kind == QLatin1String("enum"))
            return ReadText();
        if (kind == QLatin1String("cstring"))
            return ReadText().toUtf8();
        if (kind == QLatin1String("number"))
            return ReadNumber();
        if (kind == QLatin1String("bool"))
            return ReadBool();
        if (kind == QLatin1String("rect")) {
            int x = 0, y = 0, width = 0, height = 0;
            while (NextElement()) {
                const QStringView part = xml_.name();
                if (part == QLatin1String("x"))
                    x = ReadNumber();
                else if (part == QLatin1String("y"))
                    y = ReadNumber();
                else if (part == QLatin1String("width"))
                    width = ReadNumber();
                else if (part == QLatin1String("height"))
                    height = ReadNumber();
                else
                    Unknown();
            }
            return QRect(x, y, width, height);
        }
        if (kind == QLatin1String("point")) {
            QPoint point;
            while (NextElement()) {
                if (xml_.name() == QLatin1String("x"))
                    point.setX(ReadNumber());
                else if (xml_.name() == QLatin1String("y"))
                    point.setY(ReadNumber());
                else
                    Unknown();
            }
            return point;
        }
        if (kind == QLatin1String("font")) {
            // Only what the layout names is set, so the rest comes from the
            // parent's font, as with the loader.
            QFont font;
            while (NextElement()) {
                const QStringView part = xml_.name();
                if (part == QLatin1String("family")) {
                    const QString family = ReadText();
                    if (!family.isEmpty())
                        font.setFamily(family);
                } else if (part == QLatin1String("pointsize")) {
                    const int size = ReadNumber();
                    if (size > 0)
                        font.setPointSize(size);
                } else if (part == QLatin1String("italic")) {
                    font.setItalic(ReadBool());
                } else if (part == QLatin1String("bold")) {
                    font.setBold(ReadBool());
                } else if (part == QLatin1String("underline")) {
                    font.setUnderline(ReadBool());
                } else if (part == QLatin1String("strikeout")) {
                    font.setStrikeOut(ReadBool());
                } else {
                    Unknown();
                }
            }
            return font;
        }
        Unknown();
    }

    QXmlStreamReader xml_;
};

// Builds the tree read from the layout into the form.
class TLayoutBuilder {
public:
    explicit TLayoutBuilder(QWidget* form) : form_(form) {}

    void Build(const TStoredLayout& layout)
    {
        form_->setObjectName(layout.form.name);
        Apply(form_, layout.form);
        for (const TStoredWidget& child : layout.form.children)
            Create(child, form_);

        QWidgetList chain;
        for (const QString& name : layout.tabStops) {
            if (QWidget* widget = form_->findChild<QWidget*>(name))
                chain << widget;
            else
                qWarning("The stored layout's tab stop \"%s\" names no widget.", qPrintable(name));
        }
        for (qsizetype i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(chain[i - 1], chain[i]);

        for (const auto& [label, buddy] : buddies_) {
            const QWidgetList found = form_->findChildren<QWidget*>(buddy);
            label->setBuddy(found.isEmpty() ? nullptr : found.first());
        }
    }

private:
    void Create(const TStoredWidget& stored, QWidget* parent)
    {
        QWidget* widget = nullptr;
        if (stored.className == QLatin1String("QLabel"))
            widget = new QLabel(parent);
        else if (stored.className == QLatin1String("TEdit"))
            widget = new TEdit(parent);
        else if (stored.className == QLatin1String("TButton"))
            widget = new TButton(parent);
        else if (stored.className == QLatin1String("TBitBtn"))
            widget = new TBitBtn(parent);
        else
            widget = new QWidget(parent);
        widget->setObjectName(stored.name);
        Apply(widget, stored);
        for (const TStoredWidget& child : stored.children)
            Create(child, widget);
    }

    void Apply(QWidget* widget, const TStoredWidget& stored)
    {
        for (const TStoredProperty& property : stored.properties) {
            if (widget == form_ && property.name == QLatin1String("geometry")) {
                // A top-level window's place is not the layout's to give.
                if (property.kind != QLatin1String("rect"))
                    Wrong(stored, property);
                widget->resize(property.value.toRect().size());
                continue;
            }
            if (property.name == QLatin1String("buddy") && qobject_cast<QLabel*>(widget)) {
                buddies_.emplace_back(static_cast<QLabel*>(widget), property.value.toString());
                continue;
            }
            const QByteArray name = property.name.toUtf8();
            const int index = widget->metaObject()->indexOfProperty(name.constData());
            if (index < 0) {
                // Only a property marked as not the class's own may be new.
                if (property.standard || property.kind == QLatin1String("enum"))
                    Wrong(stored, property);
                widget->setProperty(name.constData(), property.value);
                continue;
            }
            const QMetaProperty meta = widget->metaObject()->property(index);
            QVariant value = property.value;
            if (property.kind == QLatin1String("enum")) {
                bool ok = false;
                const int number =
                    meta.isEnumType() ? meta.enumerator().keyToValue(value.toString().toUtf8().constData(), &ok) : 0;
                if (!ok)
                    Wrong(stored, property);
                value = number;
            }
            if (!meta.write(widget, value))
                Wrong(stored, property);
        }
    }

    [[noreturn]] static void Wrong(const TStoredWidget& stored, const TStoredProperty& property)
    {
        Refuse(QStringLiteral("the %1 \"%2\" takes no property \"%3\" of kind %4")
                   .arg(stored.className, stored.name, property.name, property.kind));
    }

    QWidget* form_;
    std::vector<std::pair<QLabel*, QString>> buddies_;
};

// The layout keeps a font's size in pixels as the dynamic property
// "fontPixelSize", since a font in the layout holds whole points only, and a
// label that sizes itself to its text as "autoSize".
void ApplyStoredSizes(QWidget* form)
{
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* child : children) {
        const QVariant pixelSize = child->property("fontPixelSize");
        if (pixelSize.isValid()) {
            QFont font = child->font();
            font.setPixelSize(pixelSize.toInt());
            child->setFont(font);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            // Stored width, the height that fits the font.
            edit->resize(edit->width(), edit->sizeHint().height());
        }
        if (child->property("autoSize").toBool())
            child->adjustSize();
    }
}

} // namespace

bool LoadStoredLayout(QWidget* form, const QString& resource, const QString& className)
{
    const std::string name = className.toStdString();
    QFile layout(resource);
    if (!layout.exists()) {
        if (RequireDerivedFormResource) {
            throw vesk::EResNotFound(
                "Form resource " + name +
                " not found. For resourceless forms CreateNew constructor must be used."
                " See the global variable RequireDerivedFormResource.");
        }
        return false;
    }
    if (!layout.open(QIODevice::ReadOnly))
        throw vesk::EResNotFound("Form resource " + name + " cannot be read.");

    try {
        const TStoredLayout stored = TLayoutReader(&layout).Read();
        TLayoutBuilder(form).Build(stored);
    } catch (const TDamaged& damaged) {
        // The widgets built so far go; what was already set on the form
        // itself (its name, size, title) stays.
        const auto built = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        qDeleteAll(built);
        throw vesk::EResNotFound("Form resource " + name + " is damaged: " + damaged.reason.toStdString());
    }

    // The frame's top-left corner goes to its designed place on the screen,
    // not to one the system chooses. (The layout's geometry gives the client
    // size only for a top-level window.)
    const QVariant position = form->property("designedPosition");
    if (position.isValid())
        form->move(position.toPoint());

    ApplyStoredSizes(form);
    return true;
}
