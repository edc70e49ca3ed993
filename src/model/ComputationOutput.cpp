// The two products of a run: the result rows (13 TAB-terminated fields per result-list item)
// and the summary record.

#include "Computation.h"

#include <algorithm>

namespace vm {

namespace {

enum RowField {
    fStation,
    fObsAng,
    fCorrSec,
    fAdjAng,
    fAzi,
    fObsDist,
    fGridDist,
    fLat,
    fDep,
    fCorrLat,
    fCorrDep,
    fNorth,
    fEast,
    kFieldCount
};

} // namespace

void TComputation::BuildCalcStrings()
{
    Log("Building output...");
    const bool closed = FTraverseType == ttClosed;
    const bool utm = FUTMProj.ApplyUTM();
    const std::int32_t count = FCalcList->Count();
    const std::size_t numberRoom = FixedTextCapacity(8, FFormat.DecimalSeparator.size());
    FCalcStrs.reserve(FCalcStrs.size() + static_cast<std::size_t>(count));
    // Rows are composed in one scratch buffer (room for every field) and stored at their size.
    std::vector<char> scratch;
    for (std::int32_t i = 0; i < count; ++i) {
        const TCalcStation* s = FCalcList->Station(i);
        const std::size_t room = (s ? s->FszStationName.size() : 0) + kFieldCount * (numberRoom + 1);
        if (scratch.size() < room)
            scratch.resize(room);
        char* p = scratch.data();
        int next = 0;
        // Writes the TABs of the fields before `f`; the caller writes field `f`, then its TAB.
        auto to = [&](int f) {
            for (; next < f; ++next)
                *p++ = '\t';
            next = f + 1;
        };
        auto number = [&](int f, double v, int decimals) {
            to(f);
            p = FormatFixedTo(p, v, decimals, FFormat);
            *p++ = '\t';
        };

        if (s) {
            to(fStation);
            p = std::copy(s->FszStationName.begin(), s->FszStationName.end(), p);
            *p++ = '\t';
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
            *p++ = '\t';
        FCalcStrs.emplace_back(scratch.data(), p);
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
