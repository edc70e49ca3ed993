#pragma once
// Turns the cells of the input grid into the input list of a traverse and decides its type.

#include "base/NumberFormat.h"
#include "model/GridLayout.h"
#include "model/TraverseData.h"

#include <stdexcept>

namespace vm {

/// A given cell whose text is no number; row and column are grid coordinates.
class ECellConvertError : public EConvertError {
  public:
    ECellConvertError(const EConvertError& e, int col, int row)
        : EConvertError(e.Text()), FCol(col), FRow(row),
          FMessage(std::string(e.what()) + " (row " + std::to_string(row) + ", column " + std::to_string(col) + ")")
    {
    }
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    const char* what() const noexcept override { return FMessage.c_str(); }

  private:
    int FCol, FRow;
    std::string FMessage;
};

/// A given cell that cannot be used as it stands (a negative distance, a control line of zero
/// length, typed values below an unnamed station); what() adds the grid coordinates.
class ECellValueError : public std::runtime_error {
  public:
    ECellValueError(const std::string& message, int col, int row)
        : std::runtime_error(message + " (row " + std::to_string(row) + ", column " + std::to_string(col) + ")"),
          FCol(col), FRow(row), FText(message)
    {
    }
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    /// The message without the grid coordinates.
    const std::string& Text() const { return FText; }

  private:
    int FCol, FRow;
    std::string FText;
};

class TInputAnalysis {
  public:
    explicit TInputAnalysis(TNumberFormat fmt = {}) : FFormat(std::move(fmt)) {}

    /// Fills the empty `list` from `fills` ([column][row], at least 8 x 2000 is not required:
    /// missing cells read as empty). Returns false, leaving the list empty, when fewer than four
    /// station rows are named. Throws ECellConvertError for a given cell that is no number, and
    /// ECellValueError for a negative distance, for two control stations on the same coordinates
    /// (at the second one's Northing) and for a value typed below the first unnamed station row
    /// (at that row's name cell), for an angle or azimuth with minutes or seconds of 60 or more,
    /// for closing coordinates without start coordinates (at the first station's Northing), for a
    /// side-shot whose first line has no control azimuth (at that line's Control Azimuth), and
    /// for an empty angle or distance the computation needs (a typed 0 is used); the list is then
    /// left empty. Control azimuths are brought into [0, 360).
    bool DataColumnAnalization(const TCellTable& fills, TInputList& list);

    bool FCanCompute = false;               ///< outcome of the last analysis
    TTraverseType FTraverseType = ttClosed; ///< kept from the previous run when refused

  private:
    TNumberFormat FFormat;
};

} // namespace vm
