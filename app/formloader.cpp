#include "app/formloader.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QUiLoader>
#include <QVariant>
#include <QWidget>

#include <string>

#include "app/controls.h"
#include "errors/exceptions.h"

bool RequireDerivedFormResource = false;

namespace {

// Builds a stored layout into an existing window: the layout's top-level
// widget is the window itself, and the program's own control classes are
// made by name.
class TFormLoader : public QUiLoader {
public:
    explicit TFormLoader(QWidget* form) : form_(form) {}

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (!parent && !formTaken_) {
            formTaken_ = true;
            form_->setObjectName(name);
            return form_;
        }
        QWidget* widget = nullptr;
        if (className == QLatin1String("TEdit"))
            widget = new TEdit(parent);
        else if (className == QLatin1String("TButton"))
            widget = new TButton(parent);
        else if (className == QLatin1String("TBitBtn"))
            widget = new TBitBtn(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        widget->setObjectName(name);
        return widget;
    }

private:
    QWidget* form_;
    bool formTaken_ = false;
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

    // The layout names only Qt's and the program's own classes, so it needs
    // none of the designer's widget plugins, which the loader would otherwise
    // load as it is made (pulling in Qt Quick, at a cost in start-up time
    // and memory).
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    TFormLoader loader(form);
    QCoreApplication::setLibraryPaths(libraryPaths);
    QWidget* loaded = loader.load(&layout);
    if (loaded != form) {
        delete loaded;
        throw vesk::EResNotFound("Form resource " + name + " is damaged: " +
                                 loader.errorString().toStdString());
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
