#pragma once

// Puts a filter in front of Qt's AT-SPI bridge (Linux) for the calls that the
// bridge answers badly whatever the program's interfaces say; see
// busfilter.cpp. It takes its place once the bridge is on the bus, now or
// when a screen reader turns accessibility on later. Calling again does
// nothing.
void FilterAccessibilityBus();
