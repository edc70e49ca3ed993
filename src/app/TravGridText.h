#pragma once
// The input grid's cells as text, without any widget: the layout, clearing, the grid text
// lines that project files store, the clipboard text, and the snapshot the input analysis
// reads. Every function works on a sheet laid out as the input grid (GridLayout.h).

#include "GridLayout.h"
#include "Worksheet.h"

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
/// cells give the marker.
std::vector<std::string> GridTextLines(const TsWorksheet& sheet, const TNumberFormat& fmt);

/// Writes stored lines into rows 1, 2, ...: field j into column j + 1, at most seven fields;
/// lines past row 1999 are ignored. A blocked cell is never overwritten; an empty field empties
/// its cell. The older marker becomes the current one; a leading line feed or carriage return
/// of a field is dropped; the last field of a line is trimmed.
void LoadGridTextLines(TsWorksheet& sheet, const std::vector<std::string>& lines);

/// Rows 1 to 1999, columns 1 to 7 joined by TAB, each row ended by a carriage return;
/// blocked cells travel empty, other texts untrimmed.
std::string ClipboardText(const TsWorksheet& sheet, const TNumberFormat& fmt);

/// Pastes text from (1, 1) on: rows end at CR LF, CR or LF, blank rows are skipped, fields
/// split at TAB and are written untrimmed, at most seven per row and 1999 rows. A blocked cell
/// is never overwritten; an empty field empties its cell.
void PasteClipboardText(TsWorksheet& sheet, std::string_view text);

/// All cell texts, [column][row], numbers in their shortest general form.
TCellTable SnapshotCells(const TsWorksheet& sheet, const TNumberFormat& fmt);

} // namespace vm
