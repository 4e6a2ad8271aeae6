#pragma once

#include <QWidget>

#include "numtext/formatsettings.h"

class QLabel;
class QLineEdit;
class QPushButton;

// When set, a form class without a stored layout is an error at creation.
extern bool RequireDerivedFormResource;

// The main window: title, three labelled fields, "Berechnen" and Close.
class TfVesk : public QWidget {
    Q_OBJECT

public:
    explicit TfVesk(const vesk::TFormatSettings& settings, QWidget* parent = nullptr);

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

private:
    const vesk::TFormatSettings& settings_;
};

// The one main window of the process.
extern TfVesk* fVesk;
