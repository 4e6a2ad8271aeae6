#include "uvesk/uvesk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QUiLoader>

#include <algorithm>
#include <iterator>
#include <utility>

#include "errors/exceptions.h"
#include "interest/computetable.h"
#include "pvesk/application.h"
#include "uvesk/controls.h"

bool RequireDerivedFormResource = false;
TfVesk* fVesk = nullptr;

const QString TfVesk::LayoutResource = QStringLiteral(":/TFVESK.ui");

namespace {

const QString kClassName = QStringLiteral("TfVesk");
constexpr std::string_view kMark = "#";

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

template <class Control>
Control* RequireControl(QWidget* form, const char* name)
{
    auto* control = form->findChild<Control*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!control) {
        throw vesk::EResNotFound(std::string("Control ") + name + " not found in form resource " +
                                 kClassName.toStdString() + ".");
    }
    return control;
}

} // namespace

TfVesk::TfVesk(const vesk::TFormatSettings& settings, QWidget* parent)
    : TfVesk(settings, LayoutResource, parent)
{
}

TfVesk::TfVesk(const vesk::TFormatSettings& settings, const QString& layoutResource,
               QWidget* parent)
    : QWidget(parent), settings_(settings)
{
    texts_.push_back(TKeptText{std::string(kMark), QString::fromUtf8(kMark.data(), std::ssize(kMark))});
    UseTextFont(QApplication::font());
    ApplyLayout(layoutResource);
}

void TfVesk::ApplyLayout(const QString& layoutResource)
{
    QFile layout(layoutResource);
    if (!layout.exists()) {
        if (RequireDerivedFormResource) {
            throw vesk::EResNotFound(
                "Form resource " + kClassName.toStdString() +
                " not found. For resourceless forms CreateNew constructor must be used."
                " See the global variable RequireDerivedFormResource.");
        }
        return;
    }
    if (!layout.open(QIODevice::ReadOnly))
        throw vesk::EResNotFound("Form resource " + kClassName.toStdString() + " cannot be read.");

    // The layout names only Qt's and the program's own classes, so it needs
    // none of the designer's widget plugins, which the loader would otherwise
    // load as it is made (pulling in Qt Quick, at a cost in start-up time
    // and memory).
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    TFormLoader loader(this);
    QCoreApplication::setLibraryPaths(libraryPaths);
    QWidget* form = loader.load(&layout);
    if (form != this) {
        delete form;
        throw vesk::EResNotFound("Form resource " + kClassName.toStdString() + " is damaged: " +
                                 loader.errorString().toStdString());
    }

    // The frame's top-left corner goes to its designed place on the screen,
    // not to one the system chooses. (The layout's geometry gives the client
    // size only for a top-level window.)
    const QVariant position = property("designedPosition");
    if (position.isValid())
        move(position.toPoint());

    ApplyStoredSizes(this);
    BindControls();
}

void TfVesk::BindControls()
{
    lthema = RequireControl<QLabel>(this, "lthema");
    Label2 = RequireControl<QLabel>(this, "Label2");
    Label3 = RequireControl<QLabel>(this, "Label3");
    Label4 = RequireControl<QLabel>(this, "Label4");
    e_gk = RequireControl<QLineEdit>(this, "e_gk");
    e_zs = RequireControl<QLineEdit>(this, "e_zs");
    e_lz = RequireControl<QLineEdit>(this, "e_lz");
    b_berechnen = RequireControl<QPushButton>(this, "b_berechnen");
    BitBtn1 = RequireControl<QPushButton>(this, "BitBtn1");

    connect(b_berechnen, &QAbstractButton::clicked, this, [this] {
        // The click is delivered as the platform delivers events: an error
        // that escapes the handler goes to the application-wide handler.
        if (Application)
            Application->Dispatch([this] { b_berechnenClick(b_berechnen); });
        else
            qWarning("TfVesk: no application object to deliver the click to");
    });
}

void TfVesk::b_berechnenClick(QObject*)
{
    Refresh();
    const std::string principalText = e_gk->text().toStdString();
    const std::string rateText = e_zs->text().toStdString();
    const std::string termText = e_lz->text().toStdString();

    vesk::ComputeTable(principalText, rateText, termText, settings_,
                       [this](std::int32_t x, std::int32_t y, std::string_view text) {
                           TextOut(x, y, text);
                       });
}

void TfVesk::Refresh()
{
    drawings_.clear();
    texts_.resize(kMarkText + 1);
    inRowOrder_ = true;
    pendingArea_ = QRect();
    repaint();
}

void TfVesk::TextOut(std::int32_t x, std::int32_t y, std::string_view text)
{
    std::uint32_t kept = kMarkText;
    if (text != kMark) {
        kept = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(TKeptText{std::string(text), QString(), -1});
    }
    if (!drawings_.empty() && y < drawings_.back().y)
        inRowOrder_ = false;
    drawings_.push_back(TKeptDrawing{x, y, kept});

    // Ask for a paint of the row from x to the right edge; the texts of a row
    // come from left to right, so most of them lie in the area asked for
    // already. The width is measured only when painted.
    const QRect row(x, y, std::max(0, width() - x), lineHeight_);
    if (!row.isEmpty() && !pendingArea_.contains(row)) {
        pendingArea_ = row;
        update(row);
    }
}

std::vector<TDrawing> TfVesk::Drawings() const
{
    std::vector<TDrawing> drawings;
    drawings.reserve(drawings_.size());
    for (const TKeptDrawing& drawing : drawings_)
        drawings.push_back(TDrawing{drawing.x, drawing.y, texts_[drawing.text].utf8});
    return drawings;
}

void TfVesk::UseTextFont(const QFont& font)
{
    textFont_ = font;
    lineHeight_ = QFontMetrics(textFont_).height();
    markTile_ = QPixmap();
    for (TKeptText& text : texts_)
        text.width = -1;
}

bool TfVesk::event(QEvent* event)
{
    // The desktop's font changed while the program runs: the table follows.
    if (event->type() == QEvent::ApplicationFontChange) {
        UseTextFont(QApplication::font());
        update();
    }
    return QWidget::event(event);
}

void TfVesk::paintEvent(QPaintEvent* event)
{
    pendingArea_ = QRect();
    if (drawings_.empty())
        return;
    const QRect exposed = event->rect();
    const QColor ink = palette().color(QPalette::ButtonText);
    const QFontMetrics metrics(textFont_);
    const int ascent = metrics.ascent();
    auto measured = [&](TKeptText& kept) -> TKeptText& {
        if (kept.width < 0) {
            if (kept.text.isNull())
                kept.text = QString::fromUtf8(kept.utf8.data(), std::ssize(kept.utf8));
            kept.width = metrics.horizontalAdvance(kept.text);
        }
        return kept;
    };
    const TKeptText& mark = measured(texts_[kMarkText]);
    const qreal ratio = devicePixelRatioF();
    if (markTile_.isNull() || markTileColour_ != ink || markTile_.devicePixelRatio() != ratio) {
        markTile_ = QPixmap(QSize(mark.width, lineHeight_) * ratio);
        markTile_.setDevicePixelRatio(ratio);
        markTile_.fill(Qt::white);
        QPainter tile(&markTile_);
        tile.setFont(textFont_);
        tile.setPen(ink);
        tile.drawText(QPoint(0, ascent), mark.text);
        markTileColour_ = ink;
    }

    // Only the rows that reach into the exposed area.
    auto first = drawings_.begin();
    auto last = drawings_.end();
    if (inRowOrder_) {
        first = std::partition_point(first, last, [&](const TKeptDrawing& drawing) {
            return drawing.y + lineHeight_ <= exposed.top();
        });
        last = std::partition_point(first, last, [&](const TKeptDrawing& drawing) {
            return drawing.y <= exposed.bottom();
        });
    }

    QPainter painter(this);
    painter.setFont(textFont_);
    painter.setPen(ink);
    for (auto drawing = first; drawing != last; ++drawing) {
        // Skip what lies wholly above, below or right of the exposed area
        // before measuring anything.
        if (drawing->y > exposed.bottom() || drawing->y + lineHeight_ <= exposed.top() ||
            drawing->x > exposed.right())
            continue;
        if (drawing->text == kMarkText) {
            if (drawing->x + mark.width > exposed.left())
                painter.drawPixmap(drawing->x, drawing->y, markTile_);
            continue;
        }
        const TKeptText& text = measured(texts_[drawing->text]);
        const QRect box(drawing->x, drawing->y, text.width, lineHeight_);
        if (!box.intersects(exposed))
            continue;
        painter.fillRect(box, Qt::white);
        painter.drawText(QPoint(drawing->x, drawing->y + ascent), text.text);
    }
}
