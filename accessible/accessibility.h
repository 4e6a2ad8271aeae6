#pragma once

namespace vesk {

// Makes what a screen reader finds in the program the program's own: the
// main window with its table and its notice (windowaccessible.h), and the
// fields' text (editaccessible.h); everything else as Qt tells it. Installs
// the one accessible factory. Call once the application object exists and
// before the first window is made; calling again does nothing.
void InstallAccessibility();

} // namespace vesk
