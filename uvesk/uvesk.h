#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numtext/formatsettings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QPaintEvent;

// When set, a form class without a stored layout is an error at creation.
extern bool RequireDerivedFormResource;

// One text drawn onto the window: the top-left corner of its text box in
// client coordinates, and the text (UTF-8).
struct TDrawing {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::string Text;

    friend bool operator==(const TDrawing&, const TDrawing&) = default;
};

// The main window: title, three labelled fields, "Berechnen" and Close.
class TfVesk : public QWidget {
    Q_OBJECT

public:
    // Where the stored layout is kept among the program's resources.
    static const QString LayoutResource;

    explicit TfVesk(const vesk::TFormatSettings& settings, QWidget* parent = nullptr);
    // Builds the window from the layout at `layoutResource`.
    TfVesk(const vesk::TFormatSettings& settings, const QString& layoutResource,
           QWidget* parent = nullptr);

    QLabel* lthema = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* e_gk = nullptr;
    QLineEdit* e_zs = nullptr;
    QLineEdit* e_lz = nullptr;
    QPushButton* b_berechnen = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // Wipes the table and draws it anew from the three fields.
    void b_berechnenClick(QObject* Sender);

    // Erases the drawn table and repaints the window before returning.
    void Refresh();
    // Draws `text` with the top-left corner of its opaque white box at (x, y).
    // The drawing stays on the window until the next Refresh.
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text);

    // The texts drawn since the last Refresh, in the order drawn.
    std::vector<TDrawing> Drawings() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Takes the desktop's user-interface font for the drawn texts.
    void UseTextFont(const QFont& font);
    void ApplyLayout(const QString& layoutResource);
    void BindControls();

    // A drawing kept for painting: where, and which of the kept texts. The
    // many marks of a table share one text.
    struct TKeptDrawing {
        std::int32_t x;
        std::int32_t y;
        std::uint32_t text;
    };
    // A kept text: as drawn, and for the painter with its advance width,
    // both made the first time it is painted.
    struct TKeptText {
        std::string utf8;
        QString text;
        int width = -1;
    };
    static constexpr std::uint32_t kMarkText = 0;

    const vesk::TFormatSettings settings_;
    std::vector<TKeptDrawing> drawings_;
    // texts_[kMarkText] is the mark "#", kept through every Refresh.
    std::vector<TKeptText> texts_;
    // Whether the drawings come row by row from top to bottom, as a table's
    // do, so that painting can find the exposed rows by halving.
    bool inRowOrder_ = true;
    // The area last asked to be painted for new drawings, until it is.
    QRect pendingArea_;
    QFont textFont_;
    int lineHeight_ = 0;
    // One "#" on its white box, painted once and copied for every mark.
    QPixmap markTile_;
    QColor markTileColour_;
};

// The one main window of the process.
extern TfVesk* fVesk;
