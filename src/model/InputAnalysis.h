#pragma once
// Turns the cells of the input grid into the input list of a traverse and decides its type.

#include "base/NumberFormat.h"
#include "model/GridLayout.h"
#include "model/TraverseData.h"

#include <stdexcept>

namespace vm {

/// A cell of the input grid, in grid coordinates.
struct TGridCell {
    int Col = 0;
    int Row = 0;
};

/// `text` followed by the grid coordinates of `cell`, as a message outside the grid names it.
inline std::string TextAtCell(const std::string& text, TGridCell cell)
{
    return text + " (row " + std::to_string(cell.Row) + ", column " + std::to_string(cell.Col) + ")";
}

/// A given cell that cannot be used as it stands: no number, a negative distance, a control line
/// of zero length, typed values below an unnamed station; what() adds the grid coordinates.
class ECellError : public std::runtime_error {
  public:
    ECellError(const std::string& message, int col, int row)
        : std::runtime_error(TextAtCell(message, {col, row})), FCell{col, row}, FText(message)
    {
    }
    int Col() const { return FCell.Col; }
    int Row() const { return FCell.Row; }
    TGridCell Cell() const { return FCell; }
    /// The message without the grid coordinates.
    const std::string& Text() const { return FText; }

  private:
    TGridCell FCell;
    std::string FText;
};

/// The refusal of a control coordinate typed in one of its two cells: the other, empty, is
/// named. Worded once for the input analysis and the computation.
std::string EmptyCoordinateText(const std::string& station, bool eastingEmpty);

/// A typed value the computation does not read: the traverse is computed without it.
struct TUnusedValue {
    TGridCell Cell;
    std::string What; ///< "the Northing 500 of station C"
    std::string Why;  ///< "only the first two and the last two stations are control stations"
};

class TInputAnalysis {
  public:
    explicit TInputAnalysis(TNumberFormat fmt = {}) : FFormat(std::move(fmt)) {}

    /// Fills the empty `list` from `fills` ([column][row], at least 8 x 2000 is not required:
    /// missing cells read as empty). Returns false, leaving the list empty, when fewer than four
    /// station rows are named. Throws ECellError for a given cell that is no number, for a
    /// control coordinate typed in only one of its two cells (at the empty one), for a
    /// negative distance, for two control stations on the same coordinates
    /// (at the second one's Northing) and for a value typed below the first unnamed station row
    /// (at that row's name cell), for an angle or azimuth with minutes or seconds of 60 or more,
    /// for closing coordinates without start coordinates (at the first station's Northing), for a
    /// side-shot whose first line has no control azimuth (at that line's Control Azimuth), and
    /// for an empty angle or distance the computation needs (a typed 0 is used); the list is then
    /// left empty. Control azimuths are brought into [0, 360).
    bool DataColumnAnalization(const TCellTable& fills, TInputList& list);

    TTraverseType FTraverseType = ttClosed;  ///< kept from the previous run when refused
    int FStationCount = 0;                   ///< named station rows in use (0 to 3 when too few)
    std::vector<TUnusedValue> FUnusedValues; ///< typed values the computation does not read, in grid order

  private:
    TNumberFormat FFormat;
};

} // namespace vm
