// Laying out the printed report of a 999-station traverse (about 27 A4 pages at 600 dpi).

#include "QtBenchMain.h"
#include "report/ReportFixtures.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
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

/// The straight traverse above repeats its angles, distances and eastings, and each distinct
/// text is shaped only once. Here every station turns by its own angle and every leg has its
/// own length, so nearly every text is shaped: the floor the text measure leaves.
static void BM_Layout999StationsEveryValueDiffers(benchmark::State& state)
{
    std::vector<std::string> lines = {"A\t\t\t\t1000\t1000", "", "B\t270.0000\t\t\t1000\t1100"};
    char text[32];
    for (int k = 1; k <= 996; ++k) {
        std::snprintf(text, sizeof text, "\t\t\t%d.%03d", 10 + k % 7, (k * 37) % 1000);
        lines.push_back(text);
        std::snprintf(text, sizeof text, "S%d\t%d.%02d%02d", k, k % 2 ? 179 : 180, (k * 7) % 60, (k * 13) % 60);
        lines.push_back(text);
    }
    lines.push_back("\t\t\t10.000");
    lines.push_back("END");
    auto run = vm::test::Compute(lines, {}, false);
    const vm::TReportInputs in = vm::test::InputsOf(*run);
    for (auto _ : state) {
        vm::TDrawOptions opts;
        auto r = vm::LayoutReport(opts, {600, 600, 4961, 7016}, in);
        benchmark::DoNotOptimize(r.pages.size());
    }
}
BENCHMARK(BM_Layout999StationsEveryValueDiffers)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return vm::bench::RunQtBenchmarks(argc, argv);
}
