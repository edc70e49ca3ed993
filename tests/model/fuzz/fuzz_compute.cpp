// Feeds arbitrary grid lines to the input analysis and the computation, on the ground and on the
// UTM grid (settings from the first byte). No log line, row or summary value may be INF or NaN,
// and every adjusted azimuth lies in [0, 360).
#include "model/Computation.h"
#include "model/ComputationOutput.h"
#include "model/Datums.h"
#include "model/GridLayout.h"
#include "model/InputAnalysis.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool ShowsNonFinite(const std::string& text)
{
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        const std::string w = {static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))),
                               static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1]))),
                               static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])))};
        if (w == "inf" || w == "nan")
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 1; i < size && lines.size() < vm::kGridRowCount - 1; ++i) {
        if (data[i] == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    lines.push_back(line);

    vm::TInputList list;
    vm::TInputAnalysis analysis;
    try {
        if (!analysis.DataColumnAnalization(vm::LayoutTableFromLines(lines), list))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    vm::TComputation calc;
    vm::TUTMProjectionPacked utm;
    utm.SetApplyUTM(mode & 1);
    utm.SetUseMeanElev(mode & 2);
    utm.SetMeanElevation((mode & 4) ? 6.3e6 : 100);
    utm.SetConstantScaleFactor((mode & 8) ? 1e308 : 0.9996);
    const auto& ellipsoid = vm::kDatumTable[(mode >> 4) % 2];
    vm::TDatumInfo datum;
    datum.SetdUserSemi(ellipsoid.SemiMajor);
    datum.SetdUserFlat(ellipsoid.InvFlat);
    std::vector<std::string> log;
    calc.FOnProgress = [&log](vm::TComputation&, std::string& msg) { log.push_back(msg); };
    vm::ComputeTraverse(calc, list, analysis.FTraverseType, utm, datum);

    // Lines that echo a station name are the user's text ("Info" is a name, not a number).
    for (const auto& l : log)
        if (l.rfind("    First station = ", 0) != 0 && l.rfind("    Closed station = ", 0) != 0 && ShowsNonFinite(l))
            std::abort();
    // So are the station names of the rows; every other field is a number.
    for (const auto& row : calc.FCalcStrs) {
        const vm::TResultRowFields f = vm::ParseResultRow(row);
        for (std::size_t i = 0; i < f.count; ++i)
            if (vm::kResultFieldKinds[i] != vm::TResultFieldKind::Text && ShowsNonFinite(std::string(f.text[i])))
                std::abort();
    }
    const vm::TSummaryResult& s = calc.FSummary;
    for (double v : {s.MeanLatitude, s.MeanElevation, s.SumOfObservedDist, s.SumOfGridDist, s.ErrorNorthing,
                     s.ErrorEasting, s.Misclosure, s.ClosingRatio})
        if (!std::isfinite(v))
            std::abort();
    if (calc.FCalcList)
        for (std::int32_t i = 1; i < calc.FCalcList->Count(); i += 2)
            if (const vm::TCalcLink* l = calc.FCalcList->Link(i); !(l->FdAdjAzi >= 0 && l->FdAdjAzi < 360))
                std::abort();
    return 0;
}
