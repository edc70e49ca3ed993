// The two products of a run: the result rows (13 TAB-terminated fields per result-list item)
// and the summary record.

#include "model/ComputationOutput.h"

#include "model/Computation.h"
#include "model/SurveyTools.h"

#include <algorithm>

namespace vm {

TResultRowFields ParseResultRow(std::string_view row)
{
    TResultRowFields r;
    std::size_t start = 0;
    while (r.count < kResultRowFieldCount) {
        const std::size_t tab = row.find('\t', start);
        if (tab == std::string_view::npos)
            break;
        r.text[r.count++] = row.substr(start, tab - start);
        start = tab + 1;
    }
    return r;
}

void TComputation::BuildCalcStrings()
{
    Log("Building output...");
    const bool closed = FTraverseType == ttClosed;
    const bool utm = FUTMProj.ApplyUTM();
    const std::int32_t count = FCalcList->Count();
    const std::size_t numberRoom = FixedTextCapacity(8, FFormat.DecimalSeparator.size());
    FCalcStrs.reserve(FCalcStrs.size() + static_cast<std::size_t>(count));
    FCalcValues.reserve(FCalcValues.size() + static_cast<std::size_t>(count));
    // Rows are composed in one scratch buffer (room for every field) and stored at their size.
    std::vector<char> scratch;
    for (std::int32_t i = 0; i < count; ++i) {
        const TCalcStation* s = FCalcList->Station(i);
        const std::size_t room = (s ? s->FszStationName.size() : 0) + kResultRowFieldCount * (numberRoom + 1);
        if (scratch.size() < room)
            scratch.resize(room);
        char* p = scratch.data();
        TResultValues& values = FCalcValues.emplace_back();
        int next = 0;
        // Writes the TABs of the fields before `f`; the caller writes field `f`, then its TAB.
        auto to = [&](TResultField field) {
            const auto f = static_cast<int>(FieldIndex(field));
            for (; next < f; ++next)
                *p++ = '\t';
            next = f + 1;
        };
        // The value kept is the one its text reads as.
        auto number = [&](TResultField f, double v) {
            to(f);
            double rounded = 0;
            p = FormatFixedTo(p, v, kResultFieldDecimals[FieldIndex(f)], FFormat, rounded);
            values.Values.Add(f, rounded);
            *p++ = '\t';
        };

        if (s) {
            to(TResultField::Station);
            p = std::copy(s->FszStationName.begin(), s->FszStationName.end(), p);
            *p++ = '\t';
            values.Station = s->FszStationName;
            if (s->FFShowHozAng) {
                number(TResultField::ObservedAngle, s->FdObsHozAngle);
                // Only an angle between two control azimuths has a correction.
                if (closed && InSection(i))
                    number(TResultField::CorrectionSeconds, s->FdCorrAng * 3600);
                number(TResultField::AdjustedAngle, s->FdAdjHozAng);
            }
            if (s->FFShowCoor) {
                number(TResultField::North, s->FAdjCoord.North);
                number(TResultField::East, s->FAdjCoord.East);
            }
        } else if (const TCalcLink* l = FCalcList->Link(i)) {
            // A full turn reads 0; rounding that value again leaves it as it is.
            if (l->FFShowAzimuth)
                number(TResultField::Azimuth,
                       RoundAzimuth(l->FdAdjAzi, kResultFieldDecimals[FieldIndex(TResultField::Azimuth)]));
            if (l->FFShowHozDist && l->FdObsHozDist != 0)
                number(TResultField::ObservedDistance, l->FdObsHozDist);
            if (l->FFShowHozDist && l->FFUseHozDist && utm)
                number(TResultField::GridDistance, l->FdGridDist);
            if (l->FFShowLatDep) {
                number(TResultField::Latitude, l->FdLat);
                number(TResultField::Departure, l->FdDep);
                // Without control at both ends there is no misclosure to distribute.
                if (closed && FEndsHaveControl) {
                    number(TResultField::LatitudeCorrection, l->FdCorrLat);
                    number(TResultField::DepartureCorrection, l->FdCorrDep);
                }
            }
        }
        for (; next < static_cast<int>(kResultRowFieldCount); ++next)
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
    FSummary.CombinedScaleFactor =
        FUTMProj.ApplyUTM() && !FUTMProj.UseMeanElev() ? FUTMProj.ConstantScaleFactor() : 1.0;
    FSummary.AngularCheck = FTraverseType == ttClosed && !FADErrAngs.empty();
    FSummary.LinearCheck = FTraverseType == ttClosed && FEndsHaveControl;
}

} // namespace vm
