// Laying out the printed report of a 999-station traverse (about 27 A4 pages at 600 dpi).

#include "QtBenchMain.h"
#include "ReportFixtures.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_Layout999Stations(benchmark::State& state)
{
    auto run = vm::test::Compute(vm::test::LongTraverseLines(999), {}, false);
    const vm::TReportInputs in = vm::test::InputsOf(*run);
    for (auto _ : state) {
        vm::TDrawOptions opts;
        auto r = vm::LayoutReport(opts, {600, 600, 4961, 7016}, in);
        benchmark::DoNotOptimize(r.pages.size());
    }
}
BENCHMARK(BM_Layout999Stations)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return vm::bench::RunQtBenchmarks(argc, argv);
}
