#pragma once
// The input grid's cells as text, without any widget: the layout, clearing, the grid text
// lines that project files store, the clipboard text, and the snapshot the input analysis
// reads. Every function works on a sheet laid out as the input grid (GridLayout.h).

#include "model/GridLayout.h"
#include "sheet/Worksheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace vm {

/// Takes the first field off `szTar`. Returns the text before the first `szSep`, or `szSep`
/// itself for an empty first field; `szTar` keeps what follows the separator. Returns empty
/// text and leaves `szTar` as it is when `szTar` holds no separator or is the separator alone.
std::string RemoveFirstWord(char szSep, std::string& szTar);

/// `szTar` without its first field and separator; `szTar` itself when it holds no separator.
std::string StripFirstWord(char szSep, std::string_view szTar);

/// Headings, station numbers, formats and blocked cells of a fresh input grid.
void LayoutInputSheet(TsWorksheet& sheet);

/// Empties columns 1 to 7 of rows 1 to 1999 and puts the blocked-cell markers back.
/// Headings, column 0 and formats stay.
void ClearInputCells(TsWorksheet& sheet);

/// One line per row 1 to 1999: the trimmed texts of columns 1 to 7 joined by TAB; blocked
/// cells give the marker. Number cells are written with a point: project files travel between
/// machines, and every reader takes the point.
std::vector<std::string> GridTextLines(const TsWorksheet& sheet);

/// Writes stored lines into rows 1, 2, ...: field j into column j + 1, at most seven fields;
/// lines past row 1999 are ignored. A blocked cell is never overwritten; an empty field empties
/// its cell. The older marker becomes the current one; a leading line feed or carriage return
/// of a field is dropped, later ones and TABs become spaces (SingleLineText); the last field of
/// a line is trimmed.
void LoadGridTextLines(TsWorksheet& sheet, const std::vector<std::string>& lines);

/// The clipboard text of the cells in `ranges` (the grid's selection): the rectangle around them
/// within columns 1 to 7 and rows 1 to 1999, TAB between cells and a carriage return after each
/// row. Blocked cells, and cells of the rectangle outside every range, travel empty; other texts
/// untrimmed, number cells with a point as in project files. Empty when no range reaches a data
/// cell.
std::string ClipboardText(const TsWorksheet& sheet, const std::vector<TsCellRange>& ranges);

/// The clipboard text of the whole grid: rows 1 to 1999, columns 1 to 7.
std::string ClipboardText(const TsWorksheet& sheet);

/// The rows of a clipboard text: a row ends at CR LF, CR or LF; an empty line is an empty row;
/// a line break at the very end only ends the last row.
std::vector<std::string_view> ClipboardRows(std::string_view text);

/// Pastes text from (col, row) rightwards and downwards: rows as ClipboardRows gives them, fields
/// split at TAB and written untrimmed, so an empty line empties the cell it lands on. Stops at
/// column 7 and row 1999; a blocked cell is never overwritten; an empty field empties its cell.
/// Returns whether any cell changed: a field equal to the cell's text, with a point or shown in
/// `fmt`, leaves it.
bool PasteClipboardText(TsWorksheet& sheet, std::string_view text, int col = 1, int row = 1,
                        const TNumberFormat& fmt = {});

/// Empties the cells of `ranges` within columns 1 to 7 and rows 1 to 1999, blocked cells
/// excepted. Returns whether any of them held something.
bool EmptyCells(TsWorksheet& sheet, const std::vector<TsCellRange>& ranges);

/// All cell texts, [column][row], numbers in their shortest general form.
TCellTable SnapshotCells(const TsWorksheet& sheet, const TNumberFormat& fmt);

} // namespace vm
