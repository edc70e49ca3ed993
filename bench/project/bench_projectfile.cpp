// Open and save of a project with the largest grid (1999 lines); target under 2 ms each.
// BM_PlainWrite is the baseline: the same bytes written in place with no flush and no rename.
#include "model/GridLayout.h"
#include "project/BlockFile.h"
#include "project/ProjectFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace vm;

// Odd rows are station rows with the blocked-cell marker in two columns; even rows are link rows
// with a distance. BM_Open checks for 1999 grid cells after reading.
std::vector<std::string> LargestGrid()
{
    const std::string m(kBlockedCellMarker);
    std::vector<std::string> lines;
    for (int row = 1; row < kGridRowCount; ++row) {
        if (row % 2 == 1)
            lines.push_back("STA" + std::to_string(row) + "\t" + "123.4530" + "\t" + m + "\t" + m + "\t" +
                            "1523456.789" + "\t" + "654321.123" + "\t");
        else
            lines.push_back(m + "\t" + m + "\t\t125.431\t" + m + "\t" + m + "\t");
    }
    return lines;
}

std::filesystem::path BenchFolder()
{
    // mkdtemp replaces the XXXXXX and creates the folder; the run aborts if it cannot. The static
    // keeps one folder for every benchmark, and main removes it at the end.
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "vm-bench-XXXXXX").string();
        if (!::mkdtemp(t.data()))
            std::abort();
        return std::filesystem::path(t);
    }();
    return dir;
}

TProjectRecords Records()
{
    TProjectRecords r;
    r.AppHeader.Set(TVornakelMaxAppHeaderPacked::szProductName, kSignatureProductName);
    r.AppHeader.Set(TVornakelMaxAppHeaderPacked::szLegalCopyright, kSignatureCopyright);
    r.AppHeader.Set(TVornakelMaxAppHeaderPacked::szFileVersion, "2.75");
    return r;
}

void BM_Save(benchmark::State& state)
{
    const auto lines = LargestGrid();
    const auto path = BenchFolder() / "save.trv";
    // Each iteration uses a new writer on the same path, so every save replaces the last one.
    for (auto _ : state) {
        TBlockFileReadWrite f;
        f.FFileName = path;
        f.SetCurAppHeader(Records().AppHeader);
        f.AssignLineStrings(lines);
        if (!f.WriteTraverseFile().Ok())
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state)
{
    const auto path = BenchFolder() / "open.trv";
    // The file to open is written once, before timing.
    if (!WriteProjectFile(path, Records(), LargestGrid()).Ok())
        state.SkipWithError("write failed");
    for (auto _ : state) {
        TBlockFileReadWrite f;
        f.FFileName = path;
        if (!f.ReadTraverseFile().Ok() || f.FGridCells.size() != 1999)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(f.FGridCells.data());
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_PlainWrite(benchmark::State& state)
{
    // The bytes are built once, so the loop times only the open, write and close.
    const TProjectBytes b = BuildProjectBytes(Records(), LargestGrid());
    const auto path = BenchFolder() / "plain.trv";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, b.bytes.data(), b.bytes.size()));
        ::close(fd);
    }
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // An error_code is passed so that a failed removal does not throw at exit.
    std::error_code ec;
    std::filesystem::remove_all(BenchFolder(), ec);
    return 0;
}
