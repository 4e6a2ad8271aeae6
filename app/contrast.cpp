/*
 * Turns sRGB channels into linear light, sums them into a luminance, and uses the ratio of two
 * luminances to decide whether an ink may stay on white.
 */
#include "app/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTextContrast = 4.5;

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& first, const QColor& second)
{
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableInkOnWhite(const QColor& preferred)
{
    // A see-through ink would show the box through it: only its colour counts.
    QColor ink = preferred.toRgb();
    ink.setAlpha(255);
    // Grey 118 has luminance 0.181, so 1.05 / 0.231 gives 4.54 and it stays; grey 128 gives about
    // 3.95 and becomes black.
    return ContrastRatio(ink, Qt::white) >= kTextContrast ? ink : QColor(Qt::black);
}
