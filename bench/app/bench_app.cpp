// The main window: creating it up to its first paint, and Compute of the largest traverse
// (999 stations) including the computation table's fill, and that fill alone (offscreen). Loading
// the Qt libraries (about 25 ms per process here) comes on top of the first figure. The heap is
// kept as the program keeps it (src/app/main.cpp). compute_vs.sh times two builds side by side.

#include "QtBenchMain.h"
#include "app/AppPaths.h"
#include "app/MainWindow.h"
#include "app/TravGrid.h"
#include "base/MemoryPolicy.h"
#include "model/GridLayout.h"
#include "report/PrintOutSpreadSheet.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace vm;

namespace {

std::vector<std::string> LargestTraverseLines()
{
    const std::string m(kBlockedCellMarker);
    std::vector<std::string> lines;
    const int n = 999;
    for (int s = 0; s < n; ++s) {
        std::string coords;
        if (s <= 1 || s >= n - 2) {
            const double east = s <= 1 ? 990.0 + 10 * s : 1000 + 10.0 * (n - 3) + 10 * (s - (n - 2));
            coords = "1000\t" + std::to_string(east);
        } else {
            coords = "\t";
        }
        const std::string angle = s == 0 || s == n - 1 ? (s == 0 ? m : "") : "180.0001";
        lines.push_back("S" + std::to_string(s) + "\t" + angle + "\t" + m + "\t" + m + "\t" + coords + "\t");
        if (s < n - 1)
            lines.push_back(m + "\t" + m + "\t\t" + (s == 0 || s == n - 2 ? "" : "10.001") + "\t" + m + "\t" + m +
                            "\t");
    }
    lines.resize(1999);
    return lines;
}

void BM_CreateAndShowMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        TfrmMain w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            state.SkipWithError("window not shown");
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CreateAndShowMainWindow)->Unit(benchmark::kMillisecond);

void BM_ComputeLargestTraverse(benchmark::State& state)
{
    TfrmMain w;
    w.show();
    w.TravGrid1()->AssignLineStrings(LargestTraverseLines());
    for (auto _ : state) {
        if (const TComputeOutcome outcome = w.ComputeAndFillTable(); !outcome.Ok())
            state.SkipWithError(("not computed: " + outcome.Reason).c_str());
        QCoreApplication::processEvents(); // the table's repaint
    }
}
BENCHMARK(BM_ComputeLargestTraverse)->Unit(benchmark::kMillisecond);

/// The table fill of the Compute above: its rows and summary put into the computation table again.
void BM_FillComputationTable(benchmark::State& state)
{
    TfrmMain w;
    w.show();
    w.TravGrid1()->AssignLineStrings(LargestTraverseLines());
    if (const TComputeOutcome outcome = w.ComputeAndFillTable(); !outcome.Ok())
        state.SkipWithError(("not computed: " + outcome.Reason).c_str());
    const TComputation& calc = *w.Calc();
    TPrintOutSpreadSheet* table = w.PrintOutGrid();
    for (auto _ : state) {
        table->ClearContents();
        table->BeginUpdate();
        table->SetInfoHeader(calc.FInfoHeader);
        table->SetSummaryResult(calc.FSummary);
        table->SetRowStrings(&calc.FCalcValues);
        table->FillAndFormatHeaders();
        table->EndUpdate();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FillComputationTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    QTemporaryDir user;
    return vm::bench::RunQtBenchmarks(argc, argv, [&] {
        QApplication::setApplicationName("Vornakel Max");
        SetUserFolderOverride(user.path());
    });
}
