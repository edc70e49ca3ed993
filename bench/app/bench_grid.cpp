// The input grid: creating and laying out 8 x 2000 cells, loading 1999 grid text lines and
// painting one screen of rows near the end (offscreen).

#include "QtBenchMain.h"
#include "app/TravGrid.h"

#include "model/GridLayout.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace vm;

namespace {

std::vector<std::string> FullGridLines()
{
    const std::string m(kBlockedCellMarker);
    std::vector<std::string> lines(1999);
    for (int r = 1; r <= 1999; ++r)
        lines[static_cast<std::size_t>(r - 1)] =
            r % 2 ? "S" + std::to_string(r) + "\t90.3000\t" + m + "\t" + m + "\t1524191.511\t712345.678\t"
                  : m + "\t" + m + "\t45.1530\t123.4560\t" + m + "\t" + m + "\t";
    return lines;
}

void BM_CreateAndLayOut(benchmark::State& state)
{
    for (auto _ : state) {
        TTravGrid g(nullptr);
        g.SetShowHeaders(false);
        g.BeginUpdate();
        g.FillUnselectedCell();
        g.EndUpdate();
    }
}
BENCHMARK(BM_CreateAndLayOut)->Unit(benchmark::kMillisecond);

void BM_Load1999Lines(benchmark::State& state)
{
    TTravGrid grid(nullptr);
    grid.SetShowHeaders(false);
    grid.FillUnselectedCell();
    const auto lines = FullGridLines();
    for (auto _ : state)
        grid.AssignLineStrings(lines);
}
BENCHMARK(BM_Load1999Lines)->Unit(benchmark::kMillisecond);

void BM_PaintScreenNearEnd(benchmark::State& state)
{
    TTravGrid grid(nullptr);
    grid.resize(1000, 700);
    grid.SetShowHeaders(false);
    grid.FillUnselectedCell();
    grid.AssignLineStrings(FullGridLines());
    grid.show();
    grid.MoveToCell(1, 1991);
    QPixmap pm(grid.viewport()->size());
    for (auto _ : state)
        grid.viewport()->render(&pm);
}
BENCHMARK(BM_PaintScreenNearEnd)->Unit(benchmark::kMillisecond);

// Moving the current cell onto a cell of free text and off again, one screen repainted each
// time: a short note (the baseline), the longest a paste or the editor takes (32,767 characters),
// and 10 MB as a damaged or foreign project file may hold. A move must not cost more with the
// long texts than with the short one.
void BM_MoveOverALongCell(benchmark::State& state)
{
    TTravGrid grid(nullptr);
    grid.resize(1000, 700);
    grid.SetShowHeaders(false);
    grid.FillUnselectedCell();
    std::vector<std::string> lines(3);
    lines[2] = "B\t\t\t\t\t\t" + std::string(static_cast<std::size_t>(state.range(0)), 'n');
    grid.AssignLineStrings(lines);
    grid.show();
    QPixmap pm(grid.viewport()->size());
    for (auto _ : state) {
        grid.MoveToCell(7, 3);
        grid.viewport()->render(&pm);
        grid.MoveToCell(1, 3);
        grid.viewport()->render(&pm);
    }
}
BENCHMARK(BM_MoveOverALongCell)->Arg(16)->Arg(32767)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vm::bench::RunQtBenchmarks(argc, argv);
}
