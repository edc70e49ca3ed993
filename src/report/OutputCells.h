#pragma once
// What every output shows of a computation, built once: the cells of a result row (with the
// station's number) and the texts of the summary. The computation table, the printed report,
// the Excel export and the summary dialog only lay them out. Where the outputs word or lay out
// a summary number differently, the difference is a row of data (TSummaryWording), never a
// second builder.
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
    std::string Written;         ///< the field as the row writes it (numbers in the user's format)
    std::optional<double> Value; ///< its number: decimal degrees, seconds of arc or metres
    std::string Text;            ///< the station name, an angle's degree-minute-second text, or
                                 ///< a field that is no number as it stands
    int Decimals = 0;            ///< a number's shown decimals: 2 for seconds, 3 for lengths
    bool Grouped = false;        ///< thousands grouped (coordinates)

    bool Empty() const { return Written.empty(); }
    /// The number with its decimals (and grouping) in `fmt`; a field that is no number as it
    /// stands, so that every output shows it alike.
    std::string NumberText(const TNumberFormat& fmt) const;
};

/// A result row as cells, field by field, with its number in the table.
struct TResultCells {
    std::array<TResultCell, kResultRowFieldCount> Cells{};
    int StationNumber = 0; ///< counted from 1 on station rows; 0 on link rows
};

/// The cells of row `i` of a computation's rows (ComputationOutput.h), numbers shown in `fmt`.
/// Rows alternate station and link, station first: the even rows are numbered stations.
TResultCells RowCells(const std::vector<TResultValues>& rows, std::size_t i, const TNumberFormat& fmt);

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
    /// Where no mean elevation shows, the label of the combined scale factor the computation
    /// used, shown in the mean elevation's place; empty: the output shows NoMeanElevation.
    std::string_view ScaleFactor;
    TNumberLayout ScaleFactorLayout;
};

/// The summary as one output shows it; the checks not made carry the words of Computation.h.
struct TSummaryLines {
    std::vector<std::string> Errors;         ///< one per section, or one line saying none was checked
    std::vector<std::string> Corrections;    ///< likewise
    std::string MeanLatitude, MeanElevation; ///< or the combined scale factor in its place
    std::string SumObserved, SumGrid;        ///< SumGrid empty off the UTM grid
    std::string ErrorNorthing, ErrorEasting;
    std::string LinearClosure, ClosingRatio;
};

TSummaryLines MakeSummaryLines(const TSummaryResult& s, const TSummaryWording& w, const TNumberFormat& fmt);

/// The title every output heads a computation with: "ON UTM" when it was made on the grid
/// (settings changed since do not count).
std::string_view ComputationTitle(const TSummaryResult& s);

/// The wordings of the outputs. The report's latitude sign follows the project's setting.
extern const TSummaryWording kReportSummary;
extern const TSummaryWording kTableSummary;
extern const TSummaryWording kExcelSummary;
extern const TSummaryWording kDialogSummary;

} // namespace vm
