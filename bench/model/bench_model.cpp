// Analysis + computation + result rows: the largest grid (999 stations) against a 1 ms budget,
// and lists of 1,000 to 100,000 stations for linear growth (time per station reported).

#include "base/MemoryPolicy.h"
#include "base/NumberFormat.h"
#include "model/Computation.h"
#include "model/InputAnalysis.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

using namespace vm;

namespace {

// A straight closed traverse due east on UTM-sized coordinates, with controls at both ends.
// Legs are 1 m so that 1,000 and 100,000 stations print numbers of the same length.
constexpr double kNorth = 1524000;
constexpr double kEast = 600000;
constexpr double kLeg = 1.0; // metres
const std::string kLegText = "1.0001";

/// Easting of station `s` of `n` (0 and 1 start, n-2 and n-1 close).
double EastOf(int s, int n)
{
    return s <= 1 ? kEast - kLeg + kLeg * s : kEast + kLeg * (n - 3) + kLeg * (s - (n - 2));
}

std::vector<std::string> StraightTraverseLines(int stations)
{
    std::vector<std::string> lines;
    const std::string north = std::to_string(kNorth);
    for (int s = 0; s < stations; ++s) {
        std::string row = "S" + std::to_string(s);
        const std::string east = std::to_string(EastOf(s, stations));
        if (s == 0)
            row += "\t\t\t\t" + north + "\t" + east;
        else if (s == 1)
            row += "\t180\t\t\t" + north + "\t" + east;
        else if (s == stations - 2)
            row += "\t180\t\t\t" + north + "\t" + east;
        else if (s == stations - 1)
            row += "\t\t\t\t" + north + "\t" + east;
        else
            row += "\t180.0001";
        lines.push_back(row);
        if (s < stations - 1)
            lines.push_back(s == 0 || s == stations - 2 ? "\t\t\t" : "\t\t\t" + kLegText);
    }
    return lines;
}

void RunComputation(const TInputList& list, TTraverseType type)
{
    TComputation c;
    c.FOnProgress = [](TComputation&, std::string& msg) { benchmark::DoNotOptimize(msg.data()); };
    ComputeTraverse(c, list, type, {}, {});
    if (!c.FCanCompute)
        throw std::runtime_error("benchmark traverse not computed");
    benchmark::DoNotOptimize(c.FCalcStrs.data());
}

void BM_FullGrid999Stations(benchmark::State& state)
{
    const TCellTable cells = LayoutTableFromLines(StraightTraverseLines(999));
    for (auto _ : state) {
        TInputList list;
        TInputAnalysis analysis;
        analysis.DataColumnAnalization(cells, list);
        RunComputation(list, analysis.FTraverseType);
    }
}
BENCHMARK(BM_FullGrid999Stations)->Unit(benchmark::kMicrosecond);

/// The analysis alone, to see how the full-grid figure divides.
void BM_Analysis999Stations(benchmark::State& state)
{
    const TCellTable cells = LayoutTableFromLines(StraightTraverseLines(999));
    for (auto _ : state) {
        TInputList list;
        TInputAnalysis analysis;
        analysis.DataColumnAnalization(cells, list);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_Analysis999Stations)->Unit(benchmark::kMicrosecond);

/// The same traverse built directly as a list, past the grid's 999-station limit.
void BM_ListStations(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    TInputList list;
    for (int s = 0; s < n; ++s) {
        auto st = std::make_unique<TInputStation>();
        st->FszStationName = "S" + std::to_string(s);
        st->FFShowHozAng = s > 0 && s < n - 1;
        st->FdObsHozAngle = 180.0 + 1.0 / 3600;
        const bool control = s <= 1 || s >= n - 2;
        if (control) {
            st->FFFixedCoordinate = st->FFShowCoor = true;
            st->FFUsedCoor = s == 1 || s == n - 2;
            st->FFixedCoord = {kNorth, EastOf(s, n)};
        }
        list.AddStation(std::move(st));
        if (s < n - 1) {
            auto l = std::make_unique<TInputLink>();
            l->FFShowHozDist = l->FFShowAzimuth = true;
            l->FFUseHozDist = s != 0 && s != n - 2;
            l->FdObsHozDist = 1.0001;
            l->FFFixedAzimuth = s == 0 || s == n - 2;
            l->FdFixedAzimuth = 90;
            list.AddLink(std::move(l));
        }
    }
    for (auto _ : state)
        RunComputation(list, ttClosed);
    state.counters["per_station"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListStations)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// The number text alone: the eleven numbers of a station row and a line row, a thousand times,
/// as the result rows of the full grid write them. Shows the floor that formatting sets.
void BM_NumberText11000(benchmark::State& state)
{
    std::vector<std::pair<double, int>> numbers;
    for (int s = 0; s < 1000; ++s) {
        const double east = kEast + kLeg * s + 0.000123456 * s;
        numbers.insert(numbers.end(), {{180.0001 + 1e-7 * s, 5},
                                       {-0.00003 * (s % 3), 5},
                                       {180.00007, 5},
                                       {kNorth + 1e-6 * s, 8},
                                       {east, 8},
                                       {90.0 + 1e-9 * s, 5},
                                       {1.0001, 3},
                                       {6e-17 * s, 8},
                                       {1.00009999 + 1e-12 * s, 8},
                                       {-1e-9 * s, 8},
                                       {2e-9 * s, 8}});
    }
    const TNumberFormat fmt;
    std::vector<char> text(numbers.size() * (FixedTextCapacity(8, 1) + 1));
    for (auto _ : state) {
        char* p = text.data();
        for (const auto& [value, decimals] : numbers) {
            p = FormatFixedTo(p, value, decimals, fmt);
            *p++ = '\t';
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["per_number"] =
        benchmark::Counter(static_cast<double>(numbers.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NumberText11000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // As the program does at start: freed memory stays with the process, so one Compute after
    // another does not fault fresh pages in (see src/app/main.cpp).
    KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
