// The grid base class's one operation: a formatted, merged title over a range of cells.

#include "ui/TsTravWorkSheetGrid.h"

namespace vm {

// Borders chooses which sides of the range are drawn, while the loop below writes BdStyle for all
// four sides whatever Borders holds, so every drawn side gets the same style.
void WriteMergedCells(TsWorksheet& sheet, const std::string& Title, int Col1, int Col2, int Row1, int Row2,
                      TsHorAlignment HA, TsVertAlignment VA, TsColor BkColor, TsColor ForeColor, const TsFont& Fnt,
                      TsCellBorderStyle BdStyle, TsCellBorders Borders)
{
    const TsCellRange range{Col1, Row1, Col2, Row2};
    // Text, font, colour and alignments are written to this top-left cell alone, the one that
    // holds the title. Borders and background go on the whole merged range.
    const TsCellRange title{Col1, Row1, Col1, Row1};
    sheet.WriteText(Col1, Row1, Title);
    sheet.MergeCells(range);
    sheet.WriteHorAlignment(title, HA);
    sheet.WriteBorders(range, Borders);
    for (TsCellBorder side : {TsCellBorder::North, TsCellBorder::South, TsCellBorder::East, TsCellBorder::West})
        sheet.WriteBorderStyle(range, side, BdStyle);
    sheet.WriteBackgroundColor(range, BkColor);
    sheet.WriteFontColor(title, ForeColor);
    sheet.WriteFontStyle(title, Fnt.Style);
    sheet.WriteFontName(title, Fnt.FontName);
    sheet.WriteFontSize(title, Fnt.Size);
    sheet.WriteVertAlignment(title, VA);
}

} // namespace vm
