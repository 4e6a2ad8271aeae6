#pragma once

// Makes what a screen reader finds in the program the program's own: the
// main window with its table and its notice (windowaccessible.h), and the
// fields' text (editaccessible.h); everything else as Qt tells it. Installs
// the one accessible factory and, on Linux, the filter in front of Qt's
// AT-SPI bridge (busfilter.h). Call once the application object exists and
// before the first window is made; calling again does nothing.
void InstallAccessibility();
