// The computation table at its largest (999 stations, 1997 result rows): filling the sheet in
// the main window's calling order, and saving it as .xlsx, BIFF8 .xls and .ods.
// Targets: fill under 100 ms, .xlsx and .ods saves within 16 ms (one screen frame).

#include "QtBenchMain.h"
#include "report/PrintOutSpreadSheet.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

using namespace vm;

namespace {

constexpr int kStations = 999;
// Station rows and the rows between them: 2 × 999 − 1 = 1997.
constexpr int kRows = 2 * kStations - 1;

std::vector<TResultValues> LargestRows()
{
    using enum TResultField;
    std::vector<TResultValues> rows(kRows);
    for (int i = 0; i < kRows; ++i) {
        TResultValues& r = rows[static_cast<std::size_t>(i)];
        const auto set = [&r](TResultField f, double v) { r.Values.Add(f, v); };
        if (i % 2 == 0) {
            // Even rows are station rows named from 1: i = 0 gives S1 and i = 1996 gives S999. Odd
            // rows hold the leg values.
            r.Station = "S" + std::to_string(i / 2 + 1);
            set(ObservedAngle, 90.00278);
            set(CorrectionSeconds, -3.33333);
            set(AdjustedAngle, 90.00185);
            set(North, 1524191.511);
            set(East, 712345.678);
        } else {
            set(Azimuth, 179.99907);
            set(ObservedDistance, 100.010);
            set(GridDistance, 100.01234567);
            set(Latitude, -100.00999999);
            set(Departure, 0.00161621);
            set(LatitudeCorrection, 0.00580852);
            set(DepartureCorrection, 0.00419232);
        }
    }
    return rows;
}

TSummaryResult LargestSummary()
{
    TSummaryResult s;
    // The row count 1997 is used here, not the station count.
    s.NumberOfStation = kRows;
    // Ten seconds and −0.01 seconds, written in degrees.
    s.ErrorAngles = {10.0 / 3600};
    s.CorrAngles = {-0.01 / 3600};
    s.SumOfObservedDist = 99900;
    s.ClosingRatio = 25000;
    return s;
}

void Fill(TPrintOutSpreadSheet& g, const std::vector<TResultValues>& rows, const TSummaryResult& s)
{
    g.ClearContents();
    g.BeginUpdate();
    g.SetInfoHeader({});
    g.SetSummaryResult(s);
    // Only a pointer is passed, so the rows must outlive every later use of the sheet; both
    // benchmarks keep them alive through their loops.
    g.SetRowStrings(&rows);
    g.FillAndFormatHeaders();
    g.EndUpdate();
}

void BM_FillLargestTable(benchmark::State& state)
{
    TPrintOutSpreadSheet g(nullptr);
    const auto rows = LargestRows();
    const auto summary = LargestSummary();
    for (auto _ : state)
        Fill(g, rows, summary);
}
BENCHMARK(BM_FillLargestTable)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state, TsSpreadsheetFormat format)
{
    TPrintOutSpreadSheet g(nullptr);
    const auto rows = LargestRows();
    // Filled once before timing, so the loop measures only the save.
    Fill(g, rows, LargestSummary());
    const auto path =
        std::filesystem::temp_directory_path() / (std::string("vm-bench-sheet") + SpreadsheetFileExtension(format));
    for (auto _ : state)
        if (!g.SaveToSpreadsheetFile(path, format).Ok())
            state.SkipWithError("save failed");
    std::filesystem::remove(path);
}
// BENCHMARK_CAPTURE registers BM_Save once for each format, named by the second argument.
BENCHMARK_CAPTURE(BM_Save, xlsx, TsSpreadsheetFormat::sfOOXML)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, biff8, TsSpreadsheetFormat::sfExcel8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, ods, TsSpreadsheetFormat::sfOpenDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vm::bench::RunQtBenchmarks(argc, argv);
}
