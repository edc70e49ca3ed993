// The two products of a run: the result rows (13 TAB-terminated fields per result-list item)
// and the summary record.

#include "Computation.h"

namespace vm {

namespace {

enum RowField { fStation, fObsAng, fCorrSec, fAdjAng, fAzi, fObsDist, fGridDist, fLat, fDep, fCorrLat, fCorrDep, fNorth, fEast, kFieldCount };

} // namespace

void TComputation::BuildCalcStrings()
{
    Log("Building output...");
    const bool closed = FTraverseType == ttClosed;
    const bool utm = FUTMProj.ApplyUTM();
    const std::int32_t count = FCalcList->Count();
    FCalcStrs.reserve(FCalcStrs.size() + static_cast<std::size_t>(count));
    std::string row; // built here, then stored at its exact size
    row.reserve(256);
    for (std::int32_t i = 0; i < count; ++i) {
        row.clear();
        // Appends the fields up to and including `field`, each with its TAB; `fill` writes it.
        int next = 0;
        auto field = [&](int f, auto fill) {
            for (; next < f; ++next)
                row.push_back('\t');
            fill();
            row.push_back('\t');
            next = f + 1;
        };
        auto number = [&](int f, double v, int decimals) { field(f, [&] { AppendFixed(row, v, decimals, FFormat); }); };

        if (const TCalcStation* s = FCalcList->Station(i)) {
            field(fStation, [&] { row += s->FszStationName; });
            if (s->FFShowHozAng) {
                number(fObsAng, s->FdObsHozAngle, 5);
                if (closed)
                    number(fCorrSec, s->FdCorrAng * 3600, 5);
                number(fAdjAng, s->FdAdjHozAng, 5);
            }
            if (s->FFShowCoor) {
                number(fNorth, s->FAdjCoord.North, 8);
                number(fEast, s->FAdjCoord.East, 8);
            }
        } else if (const TCalcLink* l = FCalcList->Link(i)) {
            if (l->FFShowAzimuth)
                number(fAzi, l->FdAdjAzi, 5);
            if (l->FFShowHozDist && l->FdObsHozDist != 0)
                number(fObsDist, l->FdObsHozDist, 3);
            if (l->FFShowHozDist && l->FFUseHozDist && utm)
                number(fGridDist, l->FdGridDist, 8);
            if (l->FFShowLatDep) {
                number(fLat, l->FdLat, 8);
                number(fDep, l->FdDep, 8);
                if (closed) {
                    number(fCorrLat, l->FdCorrLat, 8);
                    number(fCorrDep, l->FdCorrDep, 8);
                }
            }
        }
        for (; next < kFieldCount; ++next)
            row.push_back('\t');
        FCalcStrs.emplace_back(row);
    }
    Log("  Success...");
    Log(" ");
}

void TComputation::BuildSummaryResult()
{
    FSummary.NumberOfStation = FCalcList->Count();
    FSummary.MeanLatitude = FdMeanLat;
    FSummary.MeanElevation = FUTMProj.MeanElevation();
    FSummary.ErrorAngles = FADErrAngs;
    FSummary.CorrAngles = FADCorrs;
    FSummary.SumOfObservedDist = FdSumObsDist;
    FSummary.SumOfGridDist = FdSumGridDist;
    FSummary.ErrorNorthing = FdErrNorth;
    FSummary.ErrorEasting = FdErrEast;
    FSummary.Misclosure = FdMisClos;
    FSummary.ClosingRatio = FdClosRatio;
    FSummary.UsedMeanElev = FUTMProj.UseMeanElev();
    FSummary.UTMTraverse = FUTMProj.ApplyUTM();
}

} // namespace vm
