// The plot of the largest traverse (999 stations): building the drawing, opening the plot
// window up to its first paint (offscreen), and painting the whole view again (what every
// zoom, pan or copy costs). Loading the Qt libraries comes on top of the window's figure.

#include "QtBenchMain.h"
#include "dxf/DXF_read.h"
#include "model/Computation.h"
#include "model/Datums.h"
#include "model/GridLayout.h"
#include "model/InputAnalysis.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotTraverse.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace vm;

namespace {

// The largest grid: 999 station rows with 998 link rows between them.
constexpr int kStations = 999;
constexpr double kLegM = 25;

// A zig-zag traverse heading east between two control pairs.
struct Largest {
    // Filled by the analysis in the constructor, then read by ComputeTraverse, so it must be
    // complete before the computation runs.
    TInputList input;
    TComputation calc;
    Largest()
    {
        std::vector<std::string> lines;
        for (int s = 0; s < kStations; ++s) {
            std::string row = "S" + std::to_string(s) + "\t";
            // Interior stations alternate between 170 (odd s) and 190 (even s), which makes the
            // zig-zag; the first and last stations get no angle.
            if (s > 0 && s < kStations - 1)
                row += s % 2 ? "170.0000" : "190.0000";
            if (s <= 1 || s >= kStations - 2) {
                // Controls sit on northing 1000. The start pair is at 1000 and 1025 east. The end
                // pair is shrunk by 0.9962: s = 997 gives 1000 + 24900 × 0.9962 = 25805.38, and s
                // = 998 gives 25830.285.
                const double east = s <= 1 ? 1000.0 + kLegM * s : 1000.0 + kLegM * (s - 1) * 0.9962;
                row += "\t\t\t1000\t" + std::to_string(east);
            }
            lines.push_back(row);
            if (s < kStations - 1)
                lines.push_back(s == 0 || s == kStations - 2 ? "" : "\t\t\t" + std::to_string(kLegM));
        }
        TInputAnalysis analysis;
        analysis.DataColumnAnalization(LayoutTableFromLines(lines), input);
        TDatumInfo datum;
        // Datum index 1, with its semi-major axis and inverse flattening taken from the same row
        // of kDatumTable.
        datum.SetcDatumIndex(1);
        datum.SetdUserSemi(kDatumTable[1].SemiMajor);
        datum.SetdUserFlat(kDatumTable[1].InvFlat);
        ComputeTraverse(calc, input, analysis.FTraverseType, {}, datum);
    }
};

const Largest& Traverse()
{
    // Built on the first call and shared by all three benchmarks, so the computation stays outside
    // every timed loop.
    static const Largest t;
    return t;
}

void BM_BuildPlotDrawing(benchmark::State& state)
{
    const TCalcList* list = Traverse().calc.FCalcList.get();
    // FCalcList is null when the traverse could not be computed.
    if (!list) {
        state.SkipWithError("traverse not computed");
        return;
    }
    for (auto _ : state) {
        auto drawing = plot::NewPlotDrawing();
        // The base drawing is read from the source tree inside the loop, so its load counts in
        // each iteration.
        dxf::DXF_Load base = dxf::Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf");
        drawing->Merge_Files(*base.DRAWING);
        plot::AssignCalcListsToLines(*drawing, *list);
        plot::AssignCalcListsToBenchmark(*drawing, *list);
        plot::AddLabelAllowance(*drawing, *list);
        benchmark::DoNotOptimize(drawing.get());
    }
    state.counters["items"] = list->Count();
}
BENCHMARK(BM_BuildPlotDrawing)->Unit(benchmark::kMillisecond);

void BM_OpenPlotWindow(benchmark::State& state)
{
    const TCalcList* list = Traverse().calc.FCalcList.get();
    // The window gets a temporary user folder, passed with a trailing slash, with the base drawing
    // copied into its Resources folder.
    QTemporaryDir user;
    QDir().mkpath(user.path() + "/Resources");
    QFile::copy(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", user.path() + "/Resources/Drawing_bm_tbm.dxf");
    QWidget owner;
    owner.resize(1060, 657);
    for (auto _ : state) {
        plot::TfrmPlotTraverse w(&owner, user.path() + "/");
        w.FReaderWaits = false;
        w.SetCalcList(list);
        w.show();
        // SkipWithError does not leave the loop body, so the rest of this iteration still runs.
        if (!QTest::qWaitForWindowExposed(&w))
            state.SkipWithError("window not shown");
        // Pending events are handled so that the first paint has happened before the drawing is
        // checked.
        QCoreApplication::processEvents();
        if (!w.CadWin()->Initialized())
            state.SkipWithError("no drawing");
    }
}
BENCHMARK(BM_OpenPlotWindow)->Unit(benchmark::kMillisecond);

void BM_RepaintWholePlot(benchmark::State& state)
{
    QTemporaryDir user;
    QDir().mkpath(user.path() + "/Resources");
    QFile::copy(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", user.path() + "/Resources/Drawing_bm_tbm.dxf");
    QWidget owner;
    owner.resize(1060, 657);
    plot::TfrmPlotTraverse w(&owner, user.path() + "/");
    w.FReaderWaits = false;
    w.SetCalcList(Traverse().calc.FCalcList.get());
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        state.SkipWithError("window not shown");
    // Zoomed in so that the labels are drawn, as a user reads them.
    w.CadWin()->Zoom(1 / 8.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.PlotImage());
    // If VM_BENCH_PLOT_PNG is set, the window is saved to that path for inspection.
    if (std::getenv("VM_BENCH_PLOT_PNG"))
        w.grab().save(std::getenv("VM_BENCH_PLOT_PNG"));
}
BENCHMARK(BM_RepaintWholePlot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vm::bench::RunQtBenchmarks(argc, argv);
}
