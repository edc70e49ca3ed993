#pragma once
// The computation of one traverse: closed (angular misclosure per section between fixed
// azimuths, compass-rule adjustment) or side-shot (carried through the observed angles), on the
// ground or reduced to the UTM grid. Progress is reported as log lines.

#include "NumberFormat.h"
#include "Records.h"
#include "TraverseData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vm {

/// Ellipsoid constants of a mean-elevation UTM run.
struct TEllipsoid {
    double K0 = 0;   ///< central scale factor
    double AA = 0;   ///< semi-major axis a, metres
    double BB = 0;   ///< semi-minor axis b, metres
    double NN = 0;   ///< third flattening n
    double FInv = 0; ///< inverse flattening
    double FF = 0;   ///< flattening
    double E2 = 0;   ///< first eccentricity squared
    double E2T = 0;  ///< second eccentricity squared
};

/// Working values of the footpoint latitude series.
struct TProjection {
    double C0 = 0, UU = 0, PP2 = 0, PP4 = 0, PP6 = 0;
    double PHI = 0; ///< footpoint latitude, radians
    double VV = 0;  ///< unused radius slot
};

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
};

class TComputation;
/// Progress line callback: (sender, message).
using TProgressMessageEvent = std::function<void(TComputation& sender, std::string& msg)>;

class TComputation {
  public:
    TComputation() = default;
    TComputation(const TComputation&) = delete;
    TComputation& operator=(const TComputation&) = delete;

    /// Runs the computation once. Afterwards FCanCompute says whether it ran to the end; when
    /// false, the log names the reason, FCalcList is absent, FCalcStrs empty and FSummary zero.
    void Compute();

    // Inputs, set by the caller before Compute.
    TProgressMessageEvent FOnProgress;
    const TInputList* FInputList = nullptr; ///< borrowed, never changed
    TUTMProjectionPacked FUTMProj;
    TVornakelMaxInfoHeaderPackedEx FInfoHeader;
    TDatumInfo FDatum;
    std::string FszFileName;
    TTraverseType FTraverseType = ttClosed;
    TNumberFormat FFormat; ///< the user's number format for log lines and rows

    // Results.
    std::unique_ptr<TCalcList> FCalcList;
    bool FCanCompute = false;
    std::vector<std::string> FCalcStrs; ///< result rows, 13 TAB-terminated fields each
    TSummaryResult FSummary;

    // Working values, readable for tests and the summary.
    TLongintArray FACStaSecs;
    TDoubleArray FADErrAngs;
    TDoubleArray FADCorrs;
    TEllipsoid FEllip;
    TProjection FProjection;
    double FdSumLat = 0, FdSumDep = 0;
    double FdErrNorth = 0, FdErrEast = 0;
    double FdMisClos = 0, FdClosRatio = 0;
    double FdSumObsDist = 0, FdSumGridDist = 0;
    double FdMeanLat = 0;
    std::int32_t FcStopSta = 0;
    std::int32_t FcStartSta = 0;

    // UTM grid reduction (public: pure functions of their arguments, tested on their own).
    /// Ellipsoid constants from the datum's a and 1/f; false (and `ellip` zero apart from K0)
    /// when they make no ellipsoid (a <= 0, 1/f <= 0 or not finite).
    static bool InitSpheroidValue(const TDatumInfo& datum, TEllipsoid& ellip);
    /// Footpoint latitude (radians) of `dNorth` metres by the meridian-arc series in n.
    static double EstimateLatitude(const TEllipsoid& ellip, TProjection& projection, double dNorth);
    /// Grid distance (metres) of a line of `dDist` metres starting at (dNorth, dEast) with azimuth
    /// `dAzimuth` degrees, reduced from `dMeanElev` metres; `dMeanLat` receives the footpoint
    /// latitude of the start point (radians).
    static double ComputeGridDist(double dNorth, double dEast, double dDist, double dAzimuth, double dMeanElev,
                                  double& dMeanLat, TEllipsoid ellip, TProjection projection);

  private:
    void Log(std::string msg);
    void Refuse(const std::string& reason);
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
    bool ResultsAreFinite() const;

    TCalcStation* Sta(std::int32_t i) const { return FCalcList->Station(i); }
    TCalcLink* Lnk(std::int32_t i) const { return FCalcList->Link(i); }
    double TotalDistance() const;
    bool FEndsHaveControl = true; ///< both end stations carry a control coordinate
    bool FEllipsoidValid = false;
};

} // namespace vm
