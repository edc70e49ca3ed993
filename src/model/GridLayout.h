#pragma once
// Layout of the input grid: 8 columns x 2000 rows; odd rows are stations, even rows legs.
// Shared by the input analysis, the grid text lines and the grid widget.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

inline constexpr int kGridColCount = 8;
inline constexpr int kGridRowCount = 2000;
inline constexpr int kGridLastStationRow = 1997; ///< 999 stations
inline constexpr std::string_view kBlockedCellMarker = "#**=#=*=#=**=#*=";
inline constexpr std::string_view kOldBlockedCellMarker = "=**=#=*=#=**=#*=";

/// The input grid's columns; a column is also its index (TGridColumn::Station is 1).
struct TGridColumns {
    enum Column : int {
        No = 0,
        Station = 1,
        HozAngle = 2,   ///< DDD.MMSS
        ControlAzi = 3, ///< DDD.MMSS
        HozDist = 4,    ///< metres
        Northing = 5,   ///< metres
        Easting = 6,    ///< metres
        Free = 7,
    };
};
using TGridColumn = TGridColumns::Column;

/// The headings of columns 0 to 6 as the grid shows them; column 7 has none.
inline constexpr std::string_view kGridColumnTitles[] = {
    "No", "Station", "Horizontal Angle", "Control Azimuth", "Horizontal Distance", "Northing", "Easting"};

/// Where a cell is, as the grid shows it to the user: "station No. 3, Northing" on a station row,
/// "leg between stations No. 1 and 2, Control Azimuth" on a leg row.
std::string GridCellDescription(int col, int row);

/// Whether the layout blocks cell (col, row): no data of this kind belongs there.
bool IsBlockedCell(int col, int row);

/// Whether `row` is a station row (1, 3, ..., 1997).
constexpr bool IsStationRow(int row)
{
    return row % 2 == 1 && row <= kGridLastStationRow;
}

/// Cell texts indexed [column][row].
using TCellTable = std::vector<std::vector<std::string>>;

/// An empty 8 x 2000 table with the blocked-cell markers and the station numbers in column 0
/// (headings in row 0 are left empty: they are the widget's business).
TCellTable MakeLayoutTable();

/// The layout table with grid text lines laid over it: line i is row i + 1, up to 7 cells
/// separated by TAB for columns 1 to 7 (a CR at the end is dropped). Blocked cells keep their
/// marker whatever the line holds; a marker in any other cell reads as empty.
TCellTable LayoutTableFromLines(const std::vector<std::string>& lines);

/// What grid text lines hold that the grid does not show, and a Save therefore does not keep:
/// lines past row 1999, cells past the 7th of a line, values in blocked cells. A cell holds a value
/// when its text is neither blank nor a blocked-cell marker. Fed the lines in order, from row 1.
class TGridTextCheck {
  public:
    /// Takes the next line (a CR at its end is dropped, as in LayoutTableFromLines).
    void Add(std::string_view line);

    /// Nothing was passed over.
    bool Ok() const { return FFirstUnshownLine == 0 && FExtraCellLine == 0 && FBlockedRow == 0; }
    /// What was passed over, in one sentence without its capital and full stop, ending "a Save
    /// will not keep ..."; empty when Ok. For example: "the file holds 2600 lines, but the grid
    /// shows 1999: the 601 lines from line 2000 on were not read; a Save will not keep them".
    std::string Warning() const;

    std::int64_t Lines() const { return FLines; }

  private:
    std::int64_t FLines = 0;
    std::int64_t FFirstUnshownLine = 0; ///< first line past the grid's rows that holds a value
    std::int64_t FExtraCellLine = 0;    ///< first line with a value past its 7th cell
    int FExtraCellNo = 0;               ///< that cell's number (8, 9, ...)
    std::string FExtraCellText;
    int FBlockedRow = 0, FBlockedCol = 0; ///< first blocked cell that holds a value
    std::string FBlockedText;
};

/// The check of `lines`, from row 1.
TGridTextCheck CheckGridTextLines(const std::vector<std::string>& lines);

} // namespace vm
