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
constexpr int kRows = 2 * kStations - 1;

std::vector<std::string> LargestRows()
{
    std::vector<std::string> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.push_back(i % 2 == 0 ? "S" + std::to_string(i / 2 + 1) +
                                        "\t90.00278\t-3.33333\t90.00185\t\t\t\t\t\t\t\t1524191."
                                        "51100000\t712345.67800000\t"
                                  : "\t\t\t\t179.99907\t100.010\t100.01234567\t-100.00999999\t0."
                                    "00161621\t0.00580852\t"
                                    "0.00419232\t\t\t");
    return rows;
}

TSummaryResult LargestSummary()
{
    TSummaryResult s;
    s.NumberOfStation = kRows;
    s.ErrorAngles = {10.0 / 3600};
    s.CorrAngles = {-0.01 / 3600};
    s.SumOfObservedDist = 99900;
    s.ClosingRatio = 25000;
    return s;
}

void Fill(TPrintOutSpreadSheet& g, const std::vector<std::string>& rows, const TSummaryResult& s)
{
    g.ClearContents();
    g.BeginUpdate();
    g.SetUTMProjection({});
    g.SetInfoHeader({});
    g.SetSummaryResult(s);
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
    Fill(g, rows, LargestSummary());
    const auto path =
        std::filesystem::temp_directory_path() / (std::string("vm-bench-sheet") + SpreadsheetFileExtension(format));
    for (auto _ : state)
        if (!g.SaveToSpreadsheetFile(path, format).Ok())
            state.SkipWithError("save failed");
    std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_Save, xlsx, TsSpreadsheetFormat::sfOOXML)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, biff8, TsSpreadsheetFormat::sfExcel8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, ods, TsSpreadsheetFormat::sfOpenDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vm::bench::RunQtBenchmarks(argc, argv);
}
