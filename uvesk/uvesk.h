#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interest/computetable.h"
#include "interest/pagelayout.h"
#include "interest/rowlayout.h"
#include "interest/tabletext.h"
#include "numtext/formatsettings.h"
#include "numtext/papersize.h"
#include "uvesk/textwidths.h"

class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QPaintEvent;

// One text drawn onto the window: the top-left corner of its text box in
// client coordinates, and the text (UTF-8).
struct TDrawing {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::string Text;

    friend bool operator==(const TDrawing&, const TDrawing&) = default;
};

// The main window: title, three labelled fields, "Berechnen" and Close,
// and below them the table of the last press, drawn from the rows it keeps
// where the row layout puts them.
class TfVesk : public QWidget {
    Q_OBJECT

public:
    // Where the stored layout is kept among the program's resources.
    static const QString LayoutResource;

    // The table is written with `settings` and saved as a PDF on `paper`.
    TfVesk(const vesk::TFormatSettings& settings, const vesk::TPaperSize& paper, QWidget* parent = nullptr);
    // Builds the window from the layout at `layoutResource`.
    TfVesk(const vesk::TFormatSettings& settings, const vesk::TPaperSize& paper, const QString& layoutResource,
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
    // Draws a row of the table where the row layout puts it, making room in
    // every row for its texts. It stays on the window until the next Refresh.
    void DrawRow(const vesk::TRow& row);

    // The rows drawn since the last Refresh, in order: those of the last
    // press, up to an error if there was one.
    const std::vector<vesk::TRow>& Rows() const { return rows_; }
    // The separators the table's texts are written with.
    const vesk::TFormatSettings& FormatSettings() const { return settings_; }
    // The paper a PDF of the table is written on.
    const vesk::TPaperSize& PaperSize() const { return paper_; }
    // Every text drawn since the last Refresh, in the order drawn, where it
    // is drawn now.
    std::vector<TDrawing> Drawings() const;
    // Where the rows drawn since the last Refresh go, in the window's font.
    const vesk::TRowLayout& Layout() const { return layout_; }

    // Puts the rows of the last press on the clipboard, as tab-separated
    // text and as an HTML table, each with a header line. Nothing while
    // there are no rows.
    void CopyTable() const;
    // The table's context menu: "Tabelle kopieren", "Tabelle drucken…" and
    // "Tabelle als PDF speichern…", each disabled while there are no rows;
    // made anew for each use.
    QMenu* MakeTableMenu();

    // The last press's table as it goes onto paper: the window's title
    // label as the heading, the fields' labels, the texts of the press and
    // its rows. It refers to the rows kept here.
    vesk::TTableSheet Sheet() const;

signals:
    // A press is about to replace the rows.
    void TableAboutToChange();
    // The press has ended, by return or by an error: Rows() holds what it
    // drew. Told once for every TableAboutToChange.
    void TableChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes the desktop's user-interface font for the drawn texts.
    void UseTextFont(const QFont& font);
    void BindControls();
    void AskToPaint(const QRect& area);

    // The number texts of a row ready for the painter, made and measured
    // when the row is drawn.
    struct TRowPaint {
        std::array<QString, vesk::kNumberColumns> texts;
        vesk::TRowWidths widths;
    };

    TRowPaint MakeRowPaint(const vesk::TRow& row) const;
    // The widths of a row's texts in the text font: those of their boxes.
    vesk::TRowWidths MeasureRow(const TRowPaint& paint) const;
    // The table's rows laid out afresh in the text font.
    void LayOut();
    // From the first row's top to the last row's bottom, the whole width.
    QRect TableArea() const;
    void PaintText(QPainter& painter, std::int32_t x, std::int32_t y, const QString& text,
                   std::int32_t width, const QFontMetrics& metrics, const QRect& exposed);

    // Enables what needs rows to act on.
    void EnableTableActions();

    const vesk::TFormatSettings settings_;
    const vesk::TPaperSize paper_;
    std::array<QString, 3> pressTexts_;
    std::vector<vesk::TRow> rows_;
    // Ctrl+P in the window, and the same entry in every table menu.
    QAction* printAction_ = nullptr;
    std::vector<TRowPaint> rowPaint_;
    vesk::TRowLayout layout_;
    // The area last asked to be painted for new drawings, until it is.
    QRect pendingArea_;
    QFont textFont_;
    // The widths of the table's texts in textFont_.
    TTextWidths textWidths_;
    int lineHeight_ = 0;
    int markWidth_ = 0;
    // The least window face between two columns of the table.
    int spaceWidth_ = 0;
    // One mark on its white box, painted once and copied for every mark.
    QPixmap markTile_;
    QColor markTileColour_;
};

// The one main window of the process.
extern TfVesk* fVesk;
