#pragma once
// Runs the analysis and the computation on grid lines, collecting the log.

#include "base/TextCodec.h"
#include "model/Computation.h"
#include "model/ComputationOutput.h"
#include "model/Datums.h"
#include "model/InputAnalysis.h"

#include <string>
#include <vector>

namespace vm::test {

struct UtmOptions {
    bool apply = false;
    bool meanElev = false;
    double elevation = 0;
    double scale = 1;
    int datum = 1;
    double semi = 0, invFlat = 0; ///< for the user-defined datum
};

struct TraverseRun {
    TInputList input;
    TComputation calc;
    std::vector<std::string> log;
    bool analysed = false;

    const std::string& Row(int i) const { return calc.FCalcStrs.at(static_cast<std::size_t>(i)); }
    const TCalcStation& Sta(int i) const { return *calc.FCalcList->Station(i); }
    const TCalcLink& Lnk(int i) const { return *calc.FCalcList->Link(i); }
    bool Logged(const std::string& line) const
    {
        for (const auto& l : log)
            if (l == line)
                return true;
        return false;
    }
};

inline std::unique_ptr<TraverseRun> Compute(const std::vector<std::string>& lines, const UtmOptions& utm = {},
                                            bool withLog = true)
{
    auto r = std::make_unique<TraverseRun>();
    TInputAnalysis analysis;
    r->analysed = analysis.DataColumnAnalization(LayoutTableFromLines(lines), r->input);
    TComputation& c = r->calc;
    c.FszFileName = "test.trv";
    TUTMProjectionPacked projection;
    projection.SetApplyUTM(utm.apply);
    projection.SetUseMeanElev(utm.meanElev);
    projection.SetMeanElevation(utm.elevation);
    projection.SetConstantScaleFactor(utm.scale);
    const bool user = utm.datum == kUserDefinedDatum;
    TDatumInfo datum;
    datum.SetcDatumIndex(utm.datum);
    datum.SetdUserSemi(user ? utm.semi : kDatumTable[static_cast<std::size_t>(utm.datum)].SemiMajor);
    datum.SetdUserFlat(user ? utm.invFlat : kDatumTable[static_cast<std::size_t>(utm.datum)].InvFlat);
    if (withLog)
        c.FOnProgress = [log = &r->log](TComputation&, std::string& msg) { log->push_back(msg); };
    ComputeTraverse(c, r->input, analysis.FTraverseType, projection, datum);
    return r;
}

/// A result row's fields by name; views into `row`.
inline TResultRowFields RowFields(const std::string& row)
{
    return ParseResultRow(row);
}

// The worked example: A and B, D and E are control pairs; one section from line A-B to D-E.
inline const std::vector<std::string> kWorkedExample = {
    "A\t\t\t\t1000\t1000",       "", "B\t270.0000\t\t\t1000\t1100", "\t\t\t100.010", "C\t90.0010", "\t\t\t99.990",
    "D\t90.0000\t\t\t900\t1200", "", "E\t\t\t\t1000\t1200",
};

/// The worked example 500 km east, on the UTM grid of the mean-elevation reduction (northern
/// hemisphere, within 400 km of the central meridian): the same angles and distances.
inline const std::vector<std::string> kWorkedExampleOnUtm = {
    "A\t\t\t\t1000\t501000",       "", "B\t270.0000\t\t\t1000\t501100", "\t\t\t100.010", "C\t90.0010", "\t\t\t99.990",
    "D\t90.0000\t\t\t900\t501200", "", "E\t\t\t\t1000\t501200",
};

/// A project header with every field filled, as the outputs' headers show it.
inline TVornakelMaxInfoHeaderPackedEx FilledProjectInfo()
{
    using F = TVornakelMaxInfoHeaderPackedEx;
    F info;
    info.Set(F::szProjectName, Utf8ToUtf16("Canal survey"));
    info.Set(F::szOrganization, Utf8ToUtf16("Survey Section 4"));
    info.Set(F::szLocation, Utf8ToUtf16("Km 12"));
    info.Set(F::szLoopNo, Utf8ToUtf16("7"));
    info.Set(F::szTraverseDate, Utf8ToUtf16("2024-05-01"));
    info.Set(F::szStartStation, Utf8ToUtf16("A"));
    info.Set(F::szStopStation, Utf8ToUtf16("E"));
    return info;
}

} // namespace vm::test
