#pragma once
// The computation of one traverse: closed (angular misclosure per section between fixed
// azimuths, compass-rule adjustment) or side-shot (carried through the observed angles), on the
// ground or reduced to the UTM grid. Progress is reported as log lines.

#include "base/NumberFormat.h"
#include "model/ComputationOutput.h"
#include "model/InputAnalysis.h"
#include "model/Records.h"
#include "model/TraverseData.h"
#include "model/UtmReduction.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

/// The summary of a run. Angles in decimal degrees, lengths in metres.
struct TSummaryResult {
    std::int32_t NumberOfStation = 0; ///< result-list items (stations and links)
    double MeanLatitude = 0;
    double MeanElevation = 0;
    TDoubleArray ErrorAngles; ///< per section
    TDoubleArray CorrAngles;  ///< per station of each section
    double SumOfObservedDist = 0;
    double SumOfGridDist = 0;
    double ErrorNorthing = 0;
    double ErrorEasting = 0;
    double Misclosure = 0;
    double ClosingRatio = 0; ///< N of 1 : N
    bool UsedMeanElev = false;
    bool UTMTraverse = false;
    /// The factor every observed distance was multiplied by: the constant scale factor on the
    /// UTM grid without the mean elevation, 1 off the grid. On a mean-elevation run each line
    /// has its own factor and this stays 1.
    double CombinedScaleFactor = 1;
    /// A section lay between two control azimuths: ErrorAngles and the angle corrections are
    /// results. Without it (a side-shot traverse, one control azimuth) no angle was adjusted.
    bool AngularCheck = false;
    /// Both ends carried a control coordinate: the errors in northing and easting, the
    /// misclosure and the closing ratio are results. Without it they are 0 and mean nothing.
    bool LinearCheck = false;
};

/// How many section lines the outputs show with their error angles: none without an angular
/// check, and then one line says so in their place.
inline std::size_t CheckedSections(const TSummaryResult& s)
{
    return s.AngularCheck ? s.ErrorAngles.size() : 0;
}

/// The traverse closed exactly: its closing ratio is written as kExactClosure.
inline bool ExactClosure(const TSummaryResult& s)
{
    return s.LinearCheck && s.Misclosure == 0;
}

/// The words every output (computation table, summary dialog, report, exports) writes in place
/// of a value whose check was not made, after its own label ("Linear Closure = ", "Misclosure :").
/// Checked values keep each output's own number layout.
inline constexpr std::string_view kLinearClosureNotComputed = "not computed (no closing control)";
inline constexpr std::string_view kNotComputed = "not computed";
/// In place of "1 : N" after the closing ratio's label when the linear misclosure is zero: a
/// ratio of 1 : 0 reads as the worst closure there is.
inline constexpr std::string_view kExactClosure = "exact (no misclosure)";
/// Decimals of N in the closing ratio 1 : N: none from N = 1 on; below, as many as two
/// significant digits need (0.96, 0.40, 0.000095), and more where those would round up to 1
/// (0.996), so a ratio below 1 never reads 1 : 1 or 1 : 0. Every output writes the ratio with
/// these decimals.
int ClosingRatioDecimals(double ratio);

/// In place of the error angle when no section lay between two control azimuths; it takes the
/// one line of the section list, and the correction angle reads kNotComputed.
inline constexpr std::string_view kAngularErrorNotComputed = "not computed (no closing azimuth)";

/// Why a traverse was not computed.
enum class TComputeError {
    None,
    TooFewStations, ///< fewer than four stations (named station rows)
    BadCell,        ///< a given cell cannot be used as it stands (Cell says which)
    Refused,        ///< the computation refused its input or settings (the last log line)
};

/// What a computation answered: computed, or why not and, where the reason is about one cell of
/// the input grid, that cell. A cell of a list the input analysis did not make is the cell its
/// item would have: item i in grid row i + 1.
struct TComputeOutcome {
    TComputeError Error = TComputeError::None;
    std::string Reason; ///< one sentence, without indentation or grid coordinates; empty when Ok()
    std::optional<TGridCell> Cell;
    std::size_t UnusedValues = 0; ///< typed values the computation did not read (listed in the log)
    bool Ok() const { return Error == TComputeError::None; }
};

/// How a refusal is indented in the computation log.
inline constexpr std::string_view kRefusalIndent = "    ";

class TComputation;
/// Progress line callback: (sender, message).
using TProgressMessageEvent = std::function<void(TComputation& sender, std::string& msg)>;

class TComputation {
  public:
    TComputation() = default;
    TComputation(const TComputation&) = delete;
    TComputation& operator=(const TComputation&) = delete;

    /// Runs the computation once. Afterwards FCanCompute says whether it ran to the end; when
    /// false, FRefusal (and the last log line) names the reason unless the list held fewer than
    /// four stations, FCalcList is absent, FCalcStrs and FCalcValues empty and FSummary zero.
    void Compute();

    // Inputs, set by the caller before Compute.
    TProgressMessageEvent FOnProgress;
    const TInputList* FInputList = nullptr; ///< borrowed, never changed
    TUTMProjectionPacked FUTMProj;
    TVornakelMaxInfoHeaderPackedEx FInfoHeader;
    TDatumInfo FDatum;
    std::string FszFileName;
    TTraverseType FTraverseType = ttClosed;
    TNumberFormat FFormat;                   ///< the user's number format for log lines and rows
    std::vector<TUnusedValue> FUnusedValues; ///< typed values not read, listed in the log

    // Results.
    std::unique_ptr<TCalcList> FCalcList;
    bool FCanCompute = false;
    std::string FRefusal;                   ///< why the last run was refused, without the log's indentation
    std::optional<TGridCell> FRefusalCell;  ///< the cell the refusal is about (item i in row i + 1)
    std::vector<std::string> FCalcStrs;     ///< result rows (ComputationOutput.h)
    std::vector<TResultValues> FCalcValues; ///< the same rows as numbers, one per row
    TSummaryResult FSummary;

  private:
    void Log(std::string msg);
    void Refuse(const std::string& reason);
    /// A refusal about one cell: the log line names the cell, as the grid shows it.
    void Refuse(const std::string& reason, TGridCell cell);
    bool AssignInputListToCalcList();
    void AssignFixedCoordinatesPos();
    bool ComputeErrorAngle();
    void AssignCorrectionAngle();
    void ComputeAdjustedAzimuth();
    void ComputeAzimuth();
    bool ComputeLatDep();
    void ComputeSumLatDep();
    bool ComputeMissClosure();
    bool ComputeCorrLatDep();
    void ComputeAdjustedCoordinate();
    bool CheckIsPolygonTraverse();
    void Update4FixedCoorUTMTraverse();
    void BuildCalcStrings();
    void BuildSummaryResult();
    bool InputIsFinite() const;
    bool ControlCoordinatesAreGiven();
    bool OnUtmGrid(const TUtmRange& range, std::int32_t station, bool control);
    bool SettingsAreUsable();
    bool ControlLinesHaveLength();
    bool InSection(std::int32_t station) const;
    bool ResultsAreFinite() const;

    TCalcStation* Sta(std::int32_t i) const { return FCalcList->Station(i); }
    TCalcLink* Lnk(std::int32_t i) const { return FCalcList->Link(i); }
    double TotalDistance() const;

    // Working values of one run; the summary carries the results.
    TLongintArray FACStaSecs;
    TDoubleArray FADErrAngs;
    TDoubleArray FADCorrs;
    TEllipsoid FEllip;
    double FdSumLat = 0, FdSumDep = 0;
    double FdErrNorth = 0, FdErrEast = 0;
    double FdMisClos = 0, FdClosRatio = 0;
    double FdSumObsDist = 0, FdSumGridDist = 0;
    double FdMeanLat = 0;
    std::int32_t FcStopSta = 0;
    std::int32_t FcStartSta = 0;

    bool FEndsHaveControl = true; ///< both end stations carry a control coordinate
    bool FEllipsoidValid = false;
};

/// Computes an analysed input list with the project's UTM and datum records: the one place that
/// sets a computation's input fields. `calc` borrows `input`; the file name, information
/// header, number format and progress callback are set by the caller beforehand. A list of fewer
/// than four stations answers TooFewStations, a refusal Refused with its reason (and the cell it
/// is about, where it is about one); never BadCell.
TComputeOutcome ComputeTraverse(TComputation& calc, const TInputList& input, TTraverseType type,
                                const TUTMProjectionPacked& utm, const TDatumInfo& datum);

/// Analyses the grid's `cells` into the empty `list` with `analysis` (whose traverse type is
/// kept when the analysis refuses), then computes it as above, listing in the log the typed values
/// it does not read. A cell the analysis refuses answers BadCell with that cell, and nothing is
/// computed or logged; too few stations answer with the name cell of the first unnamed one.
TComputeOutcome ComputeTraverse(TComputation& calc, TInputAnalysis& analysis, const TCellTable& cells, TInputList& list,
                                const TUTMProjectionPacked& utm, const TDatumInfo& datum);

} // namespace vm
