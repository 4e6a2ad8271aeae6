#pragma once

#include <QColor>

// The contrast ratio of two colours as the WCAG defines it: from 1 (the same
// luminance) to 21 (black on white), from the relative luminance of each
// sRGB colour.
double ContrastRatio(const QColor& first, const QColor& second);

// The ink for text on a white box: the desktop's `preferred` colour where it
// reaches the contrast of 4.5 : 1 that the WCAG asks for text (level AA),
// black where it does not, as on a dark or high-contrast colour scheme.
QColor ReadableInkOnWhite(const QColor& preferred);
