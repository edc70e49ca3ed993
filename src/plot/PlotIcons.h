// Pictures of the zoom panel's buttons and the plot window's tool bar, drawn in code.
#pragma once

#include <QIcon>

namespace vm::plot {

enum class TZoomIcon { ZoomIn, ZoomOut, Extents, Previous };
enum class TPlotToolIcon { SaveDxf, CopyToClipboard, Exit };

/// One icon holding 32 x 32 and 64 x 64 images.
QIcon ZoomIcon(TZoomIcon id);
/// One icon holding 32, 48 and 64 pixel images.
QIcon PlotToolIcon(TPlotToolIcon id);

/// Tool-bar image size for a screen-scaling ratio: 32 up to 1.5, 48 up to 2.0, 64 up to 2.5,
/// and 32 above 2.5.
int PlotToolImageSize(double ratio);

} // namespace vm::plot
