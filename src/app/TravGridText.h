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
/// a line is trimmed. Fields are written as typed ones (WriteTypedText with `fmt`): a number in
/// a number column shows in its format, as it did when it was typed.
void LoadGridTextLines(TsWorksheet& sheet, const std::vector<std::string>& lines, const TNumberFormat& fmt = {});

/// The clipboard text of the cells in `ranges` (the grid's selection): the rectangle around them
/// within columns 1 to 7 and rows 1 to 1999, TAB between cells and a carriage return after each
/// row. Blocked cells, and cells of the rectangle outside every range, travel empty; other texts
/// untrimmed, in double quotes when they start with one, number cells with a point as in project
/// files. Empty when no range reaches a data cell.
std::string ClipboardText(const TsWorksheet& sheet, const std::vector<TsCellRange>& ranges);

/// The clipboard text of the whole grid: rows 1 to 1999, columns 1 to 7.
std::string ClipboardText(const TsWorksheet& sheet);

/// The rows of a clipboard text: a row ends at CR LF, CR or LF; an empty line is an empty row;
/// a line break at the very end only ends the last row.
std::vector<std::string_view> ClipboardRows(std::string_view text);

/// The cells of a clipboard text, row by row: rows as ClipboardRows gives them, fields at TAB,
/// untrimmed. A field in double quotes, as spreadsheet programs write a cell holding a line
/// break, TAB or quote, is one cell: its line breaks and TABs become spaces and "" is one quote.
/// A quote that does not close such a field is kept as text.
std::vector<std::vector<std::string>> ClipboardCells(std::string_view text);

/// What a paste did. When a value would land where it cannot go, or is longer than a cell holds,
/// nothing is written and `Refused` is set and the fields name the first such value: its line
/// and field in the text (from 1) and the cell.
struct TPasteResult {
    bool Changed = false;
    bool Refused = false;
    std::size_t TooLong = 0; ///< the value's length in UTF-16 units when the cell would exceed kMaxCellChars
    std::size_t Kept = 0;    ///< what an open editor keeps beside the value, in the same units
    int Line = 0, Field = 0;
    int Col = 0, Row = 0; ///< may lie right of column 7 or below row 1999
    std::string Value;
    bool Ok() const { return !Refused; }
};

/// Pastes text from (col, row) rightwards and downwards: cells as ClipboardCells gives them,
/// written untrimmed as typed ones (WriteTypedText with `fmt`), so an empty line empties the
/// cell it lands on. A value longer than kMaxCellChars refuses the whole paste. A blocked cell is never
/// overwritten: an empty field or a blocked-cell marker passes over it, a value refuses the
/// whole paste, as does a value that would land right of column 7 or below row 1999. An empty
/// field or a marker empties an open cell. `Changed` is false when every field equals the
/// cell already holds (CellAlreadyHolds); such a field is not written.
TPasteResult PasteClipboardText(TsWorksheet& sheet, std::string_view text, int col = 1, int row = 1,
                                const TNumberFormat& fmt = {});

/// What a paste would do to typed cells (a dry run): how many it empties, how many it gives
/// another value, and how many stations hold them in their station row or the leg row below.
/// A field the cell already holds (CellAlreadyHolds) is no change. All zero for a refused paste.
struct TPasteEffect {
    int Empties = 0;
    int Changes = 0;
    int Stations = 0;
};
TPasteEffect PasteEffect(const TsWorksheet& sheet, std::string_view text, int col, int row, const TNumberFormat& fmt);

/// Whether any data cell of rows 1 to 1999 holds something.
bool HasTypedData(const TsWorksheet& sheet);

/// The typed cells of `ranges` (within columns 1 to 7 and rows 1 to 1999, blocked cells
/// excepted) and how many stations hold one of them in their station row or the leg row below.
struct TTypedCells {
    int Cells = 0;
    int Stations = 0;
};
TTypedCells CountTypedCells(const TsWorksheet& sheet, const std::vector<TsCellRange>& ranges);

/// Empties the cells of `ranges` within columns 1 to 7 and rows 1 to 1999, blocked cells
/// excepted. Returns whether any of them held something.
bool EmptyCells(TsWorksheet& sheet, const std::vector<TsCellRange>& ranges);

/// All cell texts, [column][row], numbers in their shortest general form.
TCellTable SnapshotCells(const TsWorksheet& sheet, const TNumberFormat& fmt);

} // namespace vm
