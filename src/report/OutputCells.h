#pragma once
// What every output shows of a computation, built once: the cells of a result row and the
// texts of the summary. The computation table, the printed report, the Excel export and the
// summary dialog only lay them out. Where the outputs word or lay out a summary number
// differently, the difference is a row of data (TSummaryWording), never a second builder.
// Standard C++ only.

#include "base/NumberFormat.h"
#include "model/Computation.h"
#include "model/ComputationOutput.h"
#include "model/SurveyTools.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

/// One field of a result row as the outputs show it.
struct TResultCell {
    TResultFieldKind Kind = TResultFieldKind::Text;
    std::string Written;         ///< the field as the row has it (numbers in the user's format)
    std::optional<double> Value; ///< its number: decimal degrees, seconds of arc or metres
    std::string Text;            ///< the station name, an angle's degree-minute-second text, or
                                 ///< a field that is no number as it stands
    int Decimals = 0;            ///< a number's shown decimals: 2 for seconds, 3 for lengths
    bool Grouped = false;        ///< thousands grouped (coordinates)

    bool Empty() const { return Written.empty(); }
    /// The number; a field that should hold one and does not raises EConvertError quoting it.
    double Number() const;
    /// The number with its decimals (and grouping), in `fmt`.
    std::string NumberText(const TNumberFormat& fmt) const;
};

/// A result row as cells, field by field.
struct TResultCells {
    std::array<TResultCell, kResultRowFieldCount> Cells{};
    std::size_t Count = 0; ///< fields ended by a TAB; the others are empty

    const TResultCell& operator[](TResultField f) const { return Cells[FieldIndex(f)]; }
};

/// The cells of `row` (ComputationOutput.h), numbers read in `fmt`. Angles read as
/// degree-minute-second text with the degree sign.
TResultCells MakeResultCells(std::string_view row, const TNumberFormat& fmt);
/// The same cells from the computation's values: nothing is read back from text.
TResultCells MakeResultCells(const TResultValues& row, const TNumberFormat& fmt);

/// The cells of row `i` of an output's hand-off: from `values` when the computation handed them
/// over beside the rows, else read from the row text.
TResultCells RowCells(const std::vector<std::string>& rows, const std::vector<TResultValues>* values, std::size_t i,
                      const TNumberFormat& fmt);

/// How an output writes a summary number: FormatReportNumber's width, decimals and grouping.
struct TNumberLayout {
    int Width = 0;
    int Decimals = 0;
    bool Grouped = false;
};

/// One output's words and number layouts for the summary. "%n" in a numbered label stands for
/// the section number.
struct TSummaryWording {
    std::size_t NumberedFrom; ///< section lines carry their number from this many sections on
    std::string_view Error, ErrorNumbered;
    std::string_view Correction, CorrectionNumbered;
    bool CorrectionPerError; ///< one correction line per error angle (0 past the list's
                             ///< end); otherwise one per correction
    std::string_view SecondsUnit;
    TNumberLayout Seconds;
    TSeparatorType LatitudeSign;
    std::string_view MeanLatitude, MeanElevation;
    TNumberLayout Elevation;
    bool ElevationOffGrid;                            ///< a mean elevation shows also without the UTM grid
    std::string_view NoMeanLatitude, NoMeanElevation; ///< whole texts in their place
    std::string_view SumObserved, SumGrid;
    TNumberLayout Sums;
    std::string_view ErrorNorthing, ErrorEasting;
    std::string_view ErrorEastingWord; ///< the label before kNotComputed
    TNumberLayout Errors;              ///< also the linear closure
    std::string_view LinearClosure, ClosingRatio, RatioOne;
    TNumberLayout Ratio; ///< width and grouping; the decimals are ClosingRatioDecimals'
    std::string_view Metres;
};

/// The summary as one output shows it; the checks not made carry the words of Computation.h.
struct TSummaryLines {
    std::vector<std::string> Errors;      ///< one per section, or one line saying none was checked
    std::vector<std::string> Corrections; ///< likewise
    std::string MeanLatitude, MeanElevation;
    std::string SumObserved, SumGrid; ///< SumGrid empty off the UTM grid
    std::string ErrorNorthing, ErrorEasting;
    std::string LinearClosure, ClosingRatio;
};

TSummaryLines MakeSummaryLines(const TSummaryResult& s, const TSummaryWording& w, const TNumberFormat& fmt);

/// The wordings of the outputs. The report's latitude sign follows the project's setting.
extern const TSummaryWording kReportSummary;
extern const TSummaryWording kTableSummary;
extern const TSummaryWording kExcelSummary;
extern const TSummaryWording kDialogSummary;

} // namespace vm
