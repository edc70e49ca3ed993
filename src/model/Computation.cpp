// Traverse computation: the classic plane-survey sequence (angular misclosure per section between
// fixed azimuths distributed equally over the section's angles, azimuths carried with
// FindNextAzimuth, latitudes and departures, linear misclosure, compass rule).
//
// Rules that keep a result from being plainly wrong:
// - the angular error of a section is folded into [-180, 180): an error across north is a few
//   seconds, not 360 degrees;
// - a closed traverse whose stop station has no control coordinate is carried through but not
//   closed: the linear misclosure and compass rule need both ends; one that closes on a control
//   coordinate without starting from one is refused, as it would move that control;
// - azimuths are carried (unadjusted) from the first fixed azimuth backwards and from the last
//   one forwards, so a line outside the fixed-azimuth range never gets azimuth 0; a closed
//   traverse with no fixed azimuth at all, and a side-shot whose first line has none, are refused;
// - the compass rule corrects every line the coordinates walk over;
// - a misclosure below 1e-9 of the total distance is rounding noise and counts as zero, so a
//   loop that closes exactly shows no ratio of 1 : 10^15;
// - a foresight station without a coordinate of its own is a direction only: it shows none;
// - a control coordinate with an empty Northing or Easting (NaN) is refused at that cell, never
//   computed as 0;
// - the mean-elevation reduction is a northern-hemisphere UTM formula without a false northing:
//   control coordinates and line start points off that grid (below the equator, beyond 84
//   degrees north, more than 400 km from the central meridian) refuse the run;
// - a closing ratio below 1 : 1 keeps its first significant digit (1 : 0.4, never 1 : 0);
// - division by zero, an invalid ellipsoid, a list that does not alternate station and line, and
//   any non-finite value refuse the run with a log line; no log line, row or summary field ever
//   holds a non-finite value.

#include "model/Computation.h"

#include "model/SurveyTools.h"

#include <algorithm>
#include <cmath>

namespace vm {

namespace {

/// Azimuth of the line before a station, from the angle there and the line after it.
double BackAzimuth(double angleDeg, double nextAziDeg)
{
    double p = std::fmod(nextAziDeg - angleDeg + 180.0, 360.0);
    if (p < 0)
        p += 360.0;
    return p + 0.0;
}

/// The next azimuth of the traverse, in [0, 360).
double NextAzimuth(double angleDeg, double prevAziDeg)
{
    return NormalizeAzimuth(FindNextAzimuth(angleDeg, prevAziDeg));
}

/// Folds an angular error into [-180, 180).
double FoldError(double errDeg)
{
    return NormalizeAzimuth(errDeg + 180.0) - 180.0;
}

/// Misclosures below this fraction of the total distance are rounding noise.
constexpr double kMisclosureNoise = 1e-9;

bool AllFinite(std::initializer_list<double> values)
{
    for (const double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

/// A number for a log line that explains a refusal: fixed notation when finite.
std::string LogNumber(double v, int decimals, const TNumberFormat& fmt)
{
    return std::isfinite(v) ? FormatFixed(v, decimals, fmt) : std::string("not a finite number");
}

/// Why fewer than four stations are not computed, with `named` the stations there are.
std::string TooFewStationsText(int named)
{
    const std::string there = named == 0   ? "No station is named"
                              : named == 1 ? "Only 1 station is named"
                                           : "Only " + std::to_string(named) + " stations are named";
    return there + ", but a traverse needs at least four: name the stations No. 1 to 4";
}

const char* const kOutOfRange = "A computed value is out of range: check the distances and coordinates.";

} // namespace

void TComputation::Log(std::string msg)
{
    if (FOnProgress)
        FOnProgress(*this, msg);
}

void TComputation::Refuse(const std::string& reason)
{
    FRefusal = reason;
    Log(std::string(kRefusalIndent) + reason);
    FCanCompute = false;
    FCalcList.reset();
}

void TComputation::Refuse(const std::string& reason, TGridCell cell)
{
    FRefusal = reason;
    FRefusalCell = cell;
    Log(std::string(kRefusalIndent) + reason + " (" + GridCellDescription(cell.Col, cell.Row) + ").");
    FCanCompute = false;
    FCalcList.reset();
}

int ClosingRatioDecimals(double ratio)
{
    if (!(ratio > 0 && ratio < 1))
        return 0;
    // The first significant digit of a number below 1 sits ceil(-log10) places down, the second
    // one further; the smallest double needs 325.
    constexpr int kMost = 325;
    int decimals = std::min(kMost, static_cast<int>(std::ceil(-std::log10(ratio))) + 1);
    std::string text = FormatFixed(ratio, decimals);
    if (text[0] != '0') {
        // Rounded up to 1 (0.996 to "1.00"): as many more decimals as keep it below 1.
        while (text[0] != '0' && decimals < kMost)
            text = FormatFixed(ratio, ++decimals);
        return decimals;
    }
    // Rounded up into a third digit (0.0996 to "0.100"): one decimal fewer keeps two.
    const std::size_t first = text.find_first_not_of("0.");
    if (first != std::string::npos && text.size() - first > 2)
        --decimals;
    return decimals;
}

double TComputation::TotalDistance() const
{
    return FUTMProj.ApplyUTM() ? FdSumGridDist : FdSumObsDist;
}

void TComputation::Compute()
{
    FRefusal.clear();
    FRefusalCell.reset();
    FCanCompute = AssignInputListToCalcList();
    if (!FCanCompute)
        return;
    if (!AllFinite({FUTMProj.MeanElevation(), FUTMProj.ConstantScaleFactor(), FUTMProj.MeanLatitude()})) {
        Refuse("A UTM setting is not a finite number: check the UTM settings.");
        return;
    }
    if (!ControlCoordinatesAreGiven())
        return;
    if (!InputIsFinite()) {
        Refuse("An angle, distance or coordinate is not a finite number.");
        return;
    }
    if (!SettingsAreUsable() || !ControlLinesHaveLength())
        return;
    AssignFixedCoordinatesPos();
    // Carried from (0, 0), the closing control would be shown away from its given coordinates.
    if (!Sta(FcStartSta)->FFFixedCoordinate && Sta(FcStopSta)->FFFixedCoordinate) {
        Refuse("The first station " + Sta(FcStartSta)->FszStationName +
               " has no coordinates, but the traverse closes on those of " + Sta(FcStopSta)->FszStationName +
               ": give the coordinates of the first station.");
        return;
    }
    if (FTraverseType == ttSideShot) {
        if (!Lnk(1)->FFFixedAzimuth) {
            Refuse("The first line " + Sta(0)->FszStationName + "-" + Sta(2)->FszStationName +
                   " has no control azimuth: give the control azimuth of the line or the coordinates of both "
                   "stations.");
            return;
        }
        ComputeAzimuth();
        if (FUTMProj.ApplyUTM())
            FEllipsoidValid = InitSpheroidValue(FDatum, FEllip);
        if (!ComputeLatDep())
            return;
        ComputeAdjustedCoordinate();
    } else {
        if (!ComputeErrorAngle())
            return;
        AssignCorrectionAngle();
        ComputeAdjustedAzimuth();
        if (FUTMProj.ApplyUTM())
            FEllipsoidValid = InitSpheroidValue(FDatum, FEllip);
        if (!ComputeLatDep())
            return;
        ComputeSumLatDep();
        if (!ComputeMissClosure())
            return;
        if (FEndsHaveControl && !ComputeCorrLatDep())
            return;
        ComputeAdjustedCoordinate();
        CheckIsPolygonTraverse();
        Update4FixedCoorUTMTraverse();
    }
    if (!ResultsAreFinite()) {
        Refuse(kOutOfRange);
        return;
    }
    BuildCalcStrings();
    BuildSummaryResult();
}

bool TComputation::AssignInputListToCalcList()
{
    Log("FileName : " + FszFileName);
    if (FUTMProj.ApplyUTM())
        Log("Traverse is computed on UTM...");
    Log("Preparing data to compute traverse...");
    if (!FInputList || FInputList->Count() < 6)
        return false;

    const std::int32_t count = FInputList->Count();
    auto list = std::make_unique<TCalcList>();
    list->ReserveItems(static_cast<std::size_t>(count / 2 + 1), static_cast<std::size_t>(count / 2));
    for (std::int32_t i = 0; i < count; ++i) {
        // Every step walks the list as station, line, station, ...: anything else is refused.
        if (i % 2 == 0) {
            const auto* in = FInputList->As<TInputStation>(i);
            if (!in || count % 2 == 0) {
                Refuse("The list does not alternate station and line: the traverse cannot be computed.");
                return false;
            }
            static_cast<TInputStation&>(list->NewStation()) = *in;
        } else {
            const auto* in = FInputList->As<TInputLink>(i);
            if (!in) {
                Refuse("The list does not alternate station and line: the traverse cannot be computed.");
                return false;
            }
            static_cast<TInputLink&>(list->NewLink()) = *in;
        }
    }
    FCalcList = std::move(list);
    Log("  Total station = " + std::to_string(count / 2 + 1) + " stations.");
    // Typed values the traverse does without are named, so that nobody takes them for used.
    for (const TUnusedValue& u : FUnusedValues)
        Log("    Not used: " + u.What + " (" + GridCellDescription(u.Cell.Col, u.Cell.Row) + "): " + u.Why + ".");
    const std::size_t unused = FUnusedValues.size();
    if (unused == 0)
        Log("  Success...");
    else
        Log("  Success, but " + std::to_string(unused) + (unused == 1 ? " typed value is" : " typed values are") +
            " not used (listed above)...");
    return true;
}

void TComputation::AssignFixedCoordinatesPos()
{
    Log("Assigning horizontrol coordinates...");
    const std::int32_t count = FCalcList->Count();
    for (std::int32_t i = 0; i < count; i += 2) {
        const bool used = Sta(i)->FFUsedCoor;
        if ((i == 0 || i == 2) && used)
            FcStartSta = i;
        if ((i == count - 3 || i == count - 1) && used)
            FcStopSta = i;
    }
    if (FcStopSta == 0)
        FcStopSta = count - 1;
    FEndsHaveControl = Sta(FcStartSta)->FFFixedCoordinate && Sta(FcStopSta)->FFFixedCoordinate;
    Log("    Horizontal control : ");
    Log("    First station = " + Sta(FcStartSta)->FszStationName);
    Log("    Closed station = " + Sta(FcStopSta)->FszStationName);
    Log("  Success...");
}

bool TComputation::ComputeErrorAngle()
{
    Log("Computing error angle...");
    const std::int32_t count = FCalcList->Count();
    for (std::int32_t i = 1; i < count; i += 2) {
        TCalcLink* l = Lnk(i);
        if (l->FFFixedAzimuth)
            FACStaSecs.push_back(i);
        l->FFShowLatDep = l->FFUseHozDist;
    }
    if (FACStaSecs.empty()) {
        Refuse("No control azimuth: a closed traverse needs at least one line with a control azimuth.");
        return false;
    }
    for (std::size_t j = 0; j + 1 < FACStaSecs.size(); ++j) {
        const std::int32_t a = FACStaSecs[j];
        const std::int32_t b = FACStaSecs[j + 1];
        double az = NormalizeAzimuth(Lnk(a)->FdFixedAzimuth);
        for (std::int32_t s = a + 1; s < b; s += 2)
            az = NextAzimuth(Sta(s)->FdObsHozAngle, az);
        const double err = FoldError(Lnk(b)->FdFixedAzimuth - az);
        FADErrAngs.push_back(err);
        FADCorrs.push_back(err / ((b - a) / 2));
    }

    Log("    Control azimuth : ");
    Log("    Number of control azimuth : " + std::to_string(FACStaSecs.size()));
    for (std::size_t k = 0; k < FACStaSecs.size(); ++k)
        Log("    " + std::to_string(k + 1) +
            ") = " + FormatAzimuth(NormalizeAzimuth(Lnk(FACStaSecs[k])->FdFixedAzimuth), 6, FFormat));
    Log("    Correction angle : ");
    for (std::size_t j = 0; j < FADCorrs.size(); ++j)
        Log("    " + std::to_string(j + 1) + ") = " + FormatFixed(FADCorrs[j] * 3600, 2, FFormat) + " sec.");
    if (FACStaSecs.size() == 1)
        Log("    Only one control azimuth: azimuths are carried from it without angular adjustment.");
    Log("  Success...");
    return true;
}

void TComputation::AssignCorrectionAngle()
{
    Log("Correcting horizontal angle...");
    const std::int32_t count = FCalcList->Count();
    // Stations outside every section keep their observed angle (correction 0).
    for (std::int32_t i = 0; i < count; i += 2)
        Sta(i)->FdAdjHozAng = Sta(i)->FdObsHozAngle;
    for (std::size_t j = 0; j + 1 < FACStaSecs.size(); ++j)
        for (std::int32_t s = FACStaSecs[j] + 1; s < FACStaSecs[j + 1]; s += 2) {
            Sta(s)->FdCorrAng = FADCorrs[j];
            Sta(s)->FdAdjHozAng = Sta(s)->FdObsHozAngle + FADCorrs[j];
        }
    Log("  Success...");
}

void TComputation::ComputeAdjustedAzimuth()
{
    Log("Adjusting azimuth...");
    const std::int32_t count = FCalcList->Count();
    const std::int32_t a = FACStaSecs.front();
    double running = Lnk(a)->FdAdjAzi = NormalizeAzimuth(Lnk(a)->FdFixedAzimuth);
    double angle = 0;
    // Forwards to the end of the list: adjusted inside the sections, observed after the last one.
    for (std::int32_t i = a + 1; i < count; ++i) {
        if (i % 2 == 0) {
            angle = Sta(i)->FdAdjHozAng;
        } else {
            running = NextAzimuth(angle, running);
            Lnk(i)->FdAdjAzi = running;
        }
    }
    // Backwards from the first fixed azimuth, through the observed angles.
    running = Lnk(a)->FdAdjAzi;
    for (std::int32_t i = a - 2; i >= 1; i -= 2) {
        running = BackAzimuth(Sta(i + 1)->FdAdjHozAng, running);
        Lnk(i)->FdAdjAzi = running;
    }
    Log("  Success...");
}

void TComputation::ComputeAzimuth()
{
    Log("Computing azimuth for sideshot...");
    const std::int32_t count = FCalcList->Count();
    double running = Lnk(1)->FdAdjAzi = NormalizeAzimuth(Lnk(1)->FdFixedAzimuth);
    Lnk(1)->FFShowLatDep = Lnk(1)->FFUseHozDist;
    double angle = 0;
    for (std::int32_t i = 2; i < count; ++i) {
        if (i % 2 == 0) {
            angle = Sta(i)->FdAdjHozAng = Sta(i)->FdObsHozAngle;
        } else {
            TCalcLink* l = Lnk(i);
            running = NextAzimuth(angle, running);
            l->FdAdjAzi = running;
            l->FFShowLatDep = l->FFUseHozDist;
        }
    }
    Log("  Success...");
}

bool TComputation::ComputeLatDep()
{
    Log("Computing latitude and departure...");
    const std::int32_t count = FCalcList->Count();
    const bool utm = FUTMProj.ApplyUTM();
    const bool meanElev = utm && FUTMProj.UseMeanElev();
    if (meanElev && !FEllipsoidValid) {
        Refuse("The ellipsoid is not valid (semi-major axis " + LogNumber(FDatum.dUserSemi(), 3, FFormat) +
               " m, inverse flattening " + LogNumber(FDatum.dUserFlat(), 6, FFormat) +
               "): grid distances cannot be computed.");
        return false;
    }
    const TUtmRange range = meanElev ? UtmRange(FEllip) : TUtmRange{};
    for (std::int32_t i = 0; i < count; i += 2)
        if (Sta(i)->FFFixedCoordinate) {
            if (meanElev && !OnUtmGrid(range, i, true))
                return false;
            Sta(i)->FAdjCoord = Sta(i)->FFixedCoord;
        }

    TCoordinate running = Sta(FcStartSta)->FAdjCoord;
    TCoordinate next = running;
    FdSumObsDist = 0;
    FdSumGridDist = 0;
    double latSum = 0;
    int k = 0;
    for (std::int32_t i = FcStartSta + 1; i <= FcStopSta; ++i) {
        if (i % 2 == 1) {
            TCalcLink* l = Lnk(i);
            const double d = l->FdObsHozDist;
            const double az = l->FdAdjAzi;
            FdSumObsDist += d;
            l->FFShowGridDist = false;
            if (meanElev) {
                if (!OnUtmGrid(range, i - 1, false))
                    return false;
                double phi = 0;
                l->FdGridDist =
                    ComputeGridDist(running.North, running.East, d, az, FUTMProj.MeanElevation(), phi, FEllip);
                l->FdCalcDist = l->FdGridDist;
                latSum += phi;
                ++k;
                l->FFShowGridDist = true;
            } else if (utm) {
                l->FdGridDist = d * FUTMProj.ConstantScaleFactor();
                l->FdCalcDist = l->FdGridDist;
                l->FFShowGridDist = true;
            } else {
                l->FdCalcDist = d;
            }
            FdSumGridDist += l->FdGridDist;
            l->FdLat = FindLatitude(az, l->FdCalcDist);
            l->FdDep = FindDeparture(az, l->FdCalcDist);
            next = TCoordinate{running.North + l->FdLat, running.East + l->FdDep};
        } else {
            running = next;
            Sta(i)->FAdjCoord = next;
        }
    }
    if (meanElev) {
        if (k == 0) {
            Refuse("No line lies between the first and the closing station: the mean latitude cannot be computed.");
            return false;
        }
        FdMeanLat = RadToDeg(latSum / k);
    }
    if (!AllFinite({FdSumObsDist, FdSumGridDist, FdMeanLat})) {
        Refuse(kOutOfRange);
        return false;
    }
    Log("    Sum of observed horizontal distance = " + FormatFixed(FdSumObsDist, 3, FFormat) + " m.");
    if (utm)
        Log("    Sum of grid distance = " + FormatFixed(FdSumGridDist, 3, FFormat) + " m.");
    Log("  Success...");
    return true;
}

void TComputation::ComputeSumLatDep()
{
    FdSumLat = 0;
    FdSumDep = 0;
    for (std::int32_t i = FcStartSta + 1; i <= FcStopSta; ++i)
        if (i % 2 == 1) {
            FdSumLat += Lnk(i)->FdLat;
            FdSumDep += Lnk(i)->FdDep;
        }
}

bool TComputation::ComputeMissClosure()
{
    Log("Computing error Northing,error Easting, missclosure, closing ratio...");
    if (!FEndsHaveControl) {
        Log("    The first or the closing station has no control coordinate: "
            "no linear misclosure, no compass rule.");
        Log("  Success...");
        return true;
    }
    const TCoordinate& start = Sta(FcStartSta)->FFixedCoord;
    const TCoordinate& stop = Sta(FcStopSta)->FFixedCoord;
    FdErrNorth = stop.North - start.North - FdSumLat;
    FdErrEast = stop.East - start.East - FdSumDep;
    FdMisClos = std::hypot(FdErrNorth, FdErrEast);
    if (FdMisClos < kMisclosureNoise * std::fabs(TotalDistance()))
        FdErrNorth = FdErrEast = FdMisClos = 0;
    FdClosRatio = FdMisClos > 0 ? TotalDistance() / FdMisClos : 0;
    if (!AllFinite({FdSumLat, FdSumDep, FdErrNorth, FdErrEast, FdMisClos, FdClosRatio})) {
        Refuse(kOutOfRange);
        return false;
    }
    Log("    Error in Northing = " + FormatFixed(FdErrNorth, 3, FFormat) + " m.");
    Log("    Error in Easting = " + FormatFixed(FdErrEast, 3, FFormat) + " m.");
    Log("    Miss closure = " + FormatFixed(FdMisClos, 3, FFormat) + " m.");
    Log(FdMisClos == 0
            ? "    Closing ratio " + std::string(kExactClosure) + "."
            : "    Closing ratio 1 : " + FormatFixed(FdClosRatio, ClosingRatioDecimals(FdClosRatio), FFormat) + " m.");
    Log("  Success...");
    return true;
}

bool TComputation::ComputeCorrLatDep()
{
    Log("Correcting latitude,departure...");
    const double total = TotalDistance();
    if (total == 0) {
        Refuse("The total distance is 0: the compass rule cannot distribute the misclosure.");
        return false;
    }
    for (std::int32_t i = FcStartSta + 1; i <= FcStopSta; ++i)
        if (i % 2 == 1) {
            TCalcLink* l = Lnk(i);
            l->FdCorrLat = l->FdCalcDist / total * FdErrNorth;
            l->FdCorrDep = l->FdCalcDist / total * FdErrEast;
        }
    Log("  Success...");
    return true;
}

void TComputation::ComputeAdjustedCoordinate()
{
    Log("Adjusting coordinates...");
    TCoordinate running = Sta(FcStartSta)->FAdjCoord;
    const TCalcLink* current = nullptr;
    for (std::int32_t i = FcStartSta + 1; i <= FcStopSta; ++i) {
        if (i % 2 == 1) {
            current = Lnk(i);
        } else {
            TCalcStation* s = Sta(i);
            s->FAdjCoord.North = running.North + current->FdLat + current->FdCorrLat;
            s->FAdjCoord.East = running.East + current->FdDep + current->FdCorrDep;
            s->FFShowCoor = true;
            running = s->FAdjCoord;
        }
    }
    // A closed traverse that closes on an azimuth alone ends at a foresight station that only gives
    // the direction: without a coordinate or a distance of its own it has no position to show.
    const std::int32_t last = FCalcList->Count() - 1;
    TCalcStation* foresight = Sta(last);
    if (FTraverseType == ttClosed && FcStopSta == last && !foresight->FFFixedCoordinate &&
        Lnk(last - 1)->FdObsHozDist == 0) {
        foresight->FFShowCoor = false;
        foresight->FAdjCoord = TCoordinate{};
    }
    Log("  Success...");
}

bool TComputation::CheckIsPolygonTraverse()
{
    const std::int32_t last = FCalcList->Count() - 1;
    if (last < 5)
        return false;
    TCalcStation* first = Sta(2);
    TCalcStation* closing = Sta(last);
    if (!first || !closing || first->FszStationName != closing->FszStationName)
        return false;
    closing->FFShowCoor = true;
    // A closing station with no coordinate of its own is the first station again.
    if (!closing->FFFixedCoordinate && FcStopSta < last)
        closing->FAdjCoord = first->FAdjCoord;
    TCalcLink* src = Lnk(1);
    TCalcLink* dst = Lnk(last - 1);
    // Only a measured first line is the closing leg again; a sight line into the loop carries no
    // distance, and the closing leg keeps what was computed for it.
    if (!src->FFUseHozDist)
        return true;
    dst->FFShowLatDep = src->FFShowLatDep;
    dst->FFShowHozDist = src->FFShowHozDist;
    dst->FFShowGridDist = src->FFShowGridDist;
    dst->FdLat = src->FdLat;
    dst->FdDep = src->FdDep;
    dst->FdCorrLat = src->FdCorrLat;
    dst->FdCorrDep = src->FdCorrDep;
    return true;
}

void TComputation::Update4FixedCoorUTMTraverse()
{
    const std::int32_t last = FCalcList->Count() - 1;
    if (last < 5 || !FUTMProj.ApplyUTM())
        return;
    // Only a line between two control stations has a distance that is not an observation.
    auto moveToGrid = [](TCalcLink* l) {
        l->FFShowHozDist = true;
        l->FdGridDist = l->FdObsHozDist;
        l->FdObsHozDist = 0;
        l->FFShowGridDist = true;
    };
    if (Sta(0)->FFFixedCoordinate && Sta(2)->FFFixedCoordinate)
        moveToGrid(Lnk(1));
    if (Sta(last - 2)->FFFixedCoordinate && Sta(last)->FFFixedCoordinate)
        moveToGrid(Lnk(last - 1));
}

bool TComputation::SettingsAreUsable()
{
    if (!FUTMProj.ApplyUTM())
        return true;
    if (!FUTMProj.UseMeanElev() && !(FUTMProj.ConstantScaleFactor() > 0)) {
        Refuse("The constant scale factor " + FormatGeneral(FUTMProj.ConstantScaleFactor(), FFormat) +
               " is not greater than 0: grid distances cannot be computed.");
        return false;
    }
    // R is never below the semi-minor axis, so below it the elevation factor 1 - h/R is
    // positive wherever the traverse lies; at or above it, the factor fails somewhere.
    const double limit = ElevationLimit(FDatum.dUserSemi(), FDatum.dUserFlat());
    if (FUTMProj.UseMeanElev() && std::isfinite(limit) && limit > 0 && !(FUTMProj.MeanElevation() < limit)) {
        Refuse("The mean elevation " + FormatGeneral(FUTMProj.MeanElevation(), FFormat) +
               " m is not below the semi-minor axis of the ellipsoid (" + FormatFixed(limit, 3, FFormat) +
               " m): the elevation factor 1 - h/R would not be positive.");
        return false;
    }
    return true;
}

bool TComputation::ControlLinesHaveLength()
{
    const std::int32_t count = FCalcList->Count();
    for (std::int32_t i = 1; i + 1 < count; i += 2) {
        const TCalcStation* p = Sta(i - 1);
        const TCalcStation* q = Sta(i + 1);
        if (Lnk(i)->FFFixedAzimuth && p->FFFixedCoordinate && q->FFFixedCoordinate &&
            p->FFixedCoord.North == q->FFixedCoord.North && p->FFixedCoord.East == q->FFixedCoord.East) {
            Refuse(ZeroControlLineText(p->FszStationName, q->FszStationName) + ".");
            return false;
        }
    }
    return true;
}

bool TComputation::ControlCoordinatesAreGiven()
{
    const std::int32_t count = FCalcList->Count();
    for (std::int32_t i = 0; i < count; i += 2) {
        const TCalcStation* s = Sta(i);
        if (!s->FFFixedCoordinate)
            continue;
        const bool north = std::isnan(s->FFixedCoord.North);
        if (north || std::isnan(s->FFixedCoord.East)) {
            Refuse(EmptyCoordinateText(s->FszStationName, !north),
                   {north ? TGridColumn::Northing : TGridColumn::Easting, i + 1});
            return false;
        }
    }
    return true;
}

bool TComputation::OnUtmGrid(const TUtmRange& range, std::int32_t station, bool control)
{
    const TCalcStation* s = Sta(station);
    const TCoordinate& p = control ? s->FFixedCoord : s->FAdjCoord;
    if (range.Holds(p.North, p.East))
        return true;
    const bool north = !(p.North >= 0 && p.North <= range.MaxNorthing);
    const std::string where = north ? "northings from 0 to " + FormatFixed(std::floor(range.MaxNorthing), 0, FFormat) +
                                          " m: from the equator (no false northing) to latitude 84 degrees north"
                                    : "eastings from " + FormatFixed(range.MinEasting, 0, FFormat) + " to " +
                                          FormatFixed(range.MaxEasting, 0, FFormat) +
                                          " m: within 400 km of the central meridian";
    const double v = north ? p.North : p.East;
    const std::string value =
        (north ? "Northing " : "Easting ") + (control ? FormatGeneral(v, FFormat) : LogNumber(v, 3, FFormat));
    if (control)
        Refuse("The " + value + " of station " + s->FszStationName +
                   " lies off the UTM grid that the mean-elevation reduction is made for, which takes " + where,
               {north ? TGridColumn::Northing : TGridColumn::Easting, station + 1});
    else
        Refuse("The traverse reaches station " + s->FszStationName + " at " + value +
               ", off the UTM grid that the mean-elevation reduction is made for, which takes " + where +
               ". Check the coordinates, angles and distances.");
    return false;
}

bool TComputation::InSection(std::int32_t station) const
{
    return FACStaSecs.size() >= 2 && station > FACStaSecs.front() && station < FACStaSecs.back();
}

bool TComputation::InputIsFinite() const
{
    const std::int32_t count = FCalcList->Count();
    for (std::int32_t i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            const TCalcStation* s = Sta(i);
            if (!AllFinite({s->FdObsHozAngle, s->FFixedCoord.North, s->FFixedCoord.East}))
                return false;
        } else if (const TCalcLink* l = Lnk(i); !AllFinite({l->FdObsHozDist, l->FdFixedAzimuth})) {
            return false;
        }
    }
    return true;
}

bool TComputation::ResultsAreFinite() const
{
    // Every computed value that reaches a row, the summary or the worksheet, in the form it is
    // shown; the inputs were checked before the run.
    const std::int32_t count = FCalcList->Count();
    for (std::int32_t i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            const TCalcStation* s = Sta(i);
            if (!AllFinite({s->FdCorrAng * 3600, s->FdAdjHozAng, s->FAdjCoord.North, s->FAdjCoord.East}))
                return false;
        } else {
            const TCalcLink* l = Lnk(i);
            if (!AllFinite({l->FdAdjAzi, l->FdGridDist, l->FdCalcDist, l->FdLat, l->FdDep, l->FdCorrLat, l->FdCorrDep}))
                return false;
        }
    }
    for (const double v : FADErrAngs)
        if (!std::isfinite(v))
            return false;
    for (const double v : FADCorrs)
        if (!std::isfinite(v * 3600))
            return false;
    return AllFinite(
        {FdSumObsDist, FdSumGridDist, FdSumLat, FdSumDep, FdErrNorth, FdErrEast, FdMisClos, FdClosRatio, FdMeanLat});
}

TComputeOutcome ComputeTraverse(TComputation& calc, const TInputList& input, TTraverseType type,
                                const TUTMProjectionPacked& utm, const TDatumInfo& datum)
{
    calc.FInputList = &input;
    calc.FTraverseType = type;
    calc.FUTMProj = utm;
    calc.FDatum = datum;
    calc.Compute();
    if (calc.FCanCompute)
        return {TComputeError::None, {}, {}, calc.FUnusedValues.size()};
    if (calc.FRefusal.empty())
        return {TComputeError::TooFewStations, TooFewStationsText((input.Count() + 1) / 2), {}};
    return {TComputeError::Refused, calc.FRefusal, calc.FRefusalCell};
}

TComputeOutcome ComputeTraverse(TComputation& calc, TInputAnalysis& analysis, const TCellTable& cells, TInputList& list,
                                const TUTMProjectionPacked& utm, const TDatumInfo& datum)
{
    try {
        analysis.DataColumnAnalization(cells, list);
    } catch (const ECellError& e) {
        return {TComputeError::BadCell, e.Text(), e.Cell()};
    }
    calc.FUnusedValues = analysis.FUnusedValues;
    TComputeOutcome outcome = ComputeTraverse(calc, list, analysis.FTraverseType, utm, datum);
    if (outcome.Error == TComputeError::TooFewStations) {
        // The first station row without a name, where the next name is typed.
        outcome.Reason = TooFewStationsText(analysis.FStationCount);
        outcome.Cell = TGridCell{TGridColumn::Station, 2 * analysis.FStationCount + 1};
    }
    return outcome;
}

} // namespace vm
