#pragma once
// Grid base class of the input grid and the result worksheet: the worksheet grid control plus
// one operation that writes a formatted, merged title.

#include "sheet/WorksheetGrid.h"

#include <string>

namespace vm {

/// Writes `Title` into (Col1, Row1), merges Col1..Col2 x Row1..Row2 and formats it: `HA` on the
/// title cell; border sides `Borders` in style `BdStyle` and background `BkColor` on the whole
/// range; then on the title cell the font name, size and style of `Fnt` (its colour is not
/// used) in colour `ForeColor`, and `VA`. Columns and rows are zero-based and inclusive.
void WriteMergedCells(TsWorksheet& sheet, const std::string& Title, int Col1, int Col2, int Row1, int Row2,
                      TsHorAlignment HA, TsVertAlignment VA, TsColor BkColor, TsColor ForeColor, const TsFont& Fnt,
                      TsCellBorderStyle BdStyle, TsCellBorders Borders);

class TsTravWorkSheetGrid : public TsWorksheetGrid {
    Q_OBJECT
  public:
    explicit TsTravWorkSheetGrid(QWidget* parent) : TsWorksheetGrid(parent) {}

    /// WriteMergedCells on this grid's sheet.
    void WriteMergedCells(const std::string& Title, int Col1, int Col2, int Row1, int Row2, TsHorAlignment HA,
                          TsVertAlignment VA, TsColor BkColor, TsColor ForeColor, const TsFont& Fnt,
                          TsCellBorderStyle BdStyle, TsCellBorders Borders)
    {
        vm::WriteMergedCells(Worksheet(), Title, Col1, Col2, Row1, Row2, HA, VA, BkColor, ForeColor, Fnt, BdStyle,
                             Borders);
    }
};

} // namespace vm
