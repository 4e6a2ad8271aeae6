#include "uvesk/uvesk.h"

bool RequireDerivedFormResource = false;
TfVesk* fVesk = nullptr;

TfVesk::TfVesk(const vesk::TFormatSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings)
{
}

void TfVesk::b_berechnenClick(QObject*) {}
