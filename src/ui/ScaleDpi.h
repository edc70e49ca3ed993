#pragma once
// Screen scaling for sizes set in code. Qt 6 scales windows itself: sizes in code are logical
// pixels, so ComputeRatio is the logical resolution over 96 and is 1.0 on most desktops,
// whatever the monitor. Window designs drawn at 240 pixels per inch become logical sizes by
// DesignToLogical.

#include <QWidget>

namespace vm {

inline constexpr int kBaseDpi = 96;       ///< resolution that sizes in code are given at
inline constexpr double kDesignDpi = 240; ///< resolution the window designs were drawn at

/// Logical dots per inch of the primary screen over 96 (1.0 without a screen). Not rounded:
/// 96 -> 1.0, 120 -> 1.25, 144 -> 1.5, 192 -> 2.0.
double ComputeRatio();

/// A length of a 240-dpi window design in logical pixels.
constexpr double DesignToLogical(double designPx)
{
    return designPx * kBaseDpi / kDesignDpi;
}

/// v * numerator / denominator, rounded to the nearest integer with halves away from zero.
/// `denominator` must be positive; 0 gives v unchanged.
int MulDivRound(int v, int numerator, int denominator);

/// Rescales `control` and, recursively, its child widgets in child order, from `fromDpi` to
/// the primary screen's logical resolution: left, top, width and height each by ScaleX or
/// ScaleY. Nothing changes when the resolutions are equal or `control` is null.
void ScaleDPI(QWidget* control, int fromDpi);
/// The same towards an explicit resolution (dpiX horizontally, dpiY vertically).
void ScaleDPI(QWidget* control, int fromDpi, int dpiX, int dpiY);

} // namespace vm
