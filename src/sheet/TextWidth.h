#pragma once
// How wide a cell's text is drawn by the spreadsheet programs of a machine without the Windows
// fonts our files name: they draw Tahoma, Arial and Cordia New in a metric substitute, and the
// widest common one is DejaVu Sans. A column at least as wide as FittingColumnWidthPx shows the
// text whole in any of them.

#include "base/NumberFormat.h"
#include "sheet/Worksheet.h"

#include <string_view>

namespace vm {

inline constexpr double kPxPerPoint = 96.0 / 72.0;
/// What a cell keeps free around its text: 2 pixels each side and the grid line.
inline constexpr double kCellPaddingPx = 5;

/// Width in pixels at 96 dpi of `utf8` in DejaVu Sans (bold when `font` is) at `font`'s size;
/// of its widest line when it holds line breaks.
double DrawnTextWidthPx(std::string_view utf8, const TsFont& font);

/// The whole pixels a column needs to show `utf8` whole: the text and the cell's padding.
double FittingColumnWidthPx(std::string_view utf8, const TsFont& font);

/// Widens the columns of `area` that are too narrow for a text shown in it (numbers as their
/// number format shows them with `fmt`'s separators); a merged text needs the width of all its
/// columns. Columns wide enough keep their width.
void WidenColumnsToFit(TsWorksheet& sheet, const TsCellRange& area, const TNumberFormat& fmt = {});

} // namespace vm
