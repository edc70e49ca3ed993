// Reading and writing a generated drawing of about 50 MB (VM_BENCH_DXF_MB to change it), side
// by side with Debian's dxflib (a small C++ reader) and with ezdxf (Python, timed once).
// Targets: our reader no slower than dxflib, at least 10 times faster than ezdxf; our writer
// at least 100 MB/s. Two floors of a read are timed on their own: the group walk without a
// model, and the first touch of as much fresh memory as the file has bytes (the model takes
// about 1.15 times that).
#include "dxf/DXF_Group_Source.h"
#include "dxf/DXF_read.h"
#include "dxf/DXF_write.h"
#include "generated_drawing.h"

#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace vm::dxf;
using vm::dxf::bench::generated_drawing;
namespace fs = std::filesystem;

double megabytes()
{
    const char* v = std::getenv("VM_BENCH_DXF_MB");
    return v ? std::atof(v) : 50.0;
}

// Removes the generated file when the run ends.
struct Scratch_File {
    fs::path path;
    ~Scratch_File()
    {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

const fs::path& bench_file()
{
    static const Scratch_File file{[] {
        const fs::path f = fs::temp_directory_path() / "vm_bench_dxf.dxf";
        auto d = generated_drawing(megabytes());
        if (const vm::TFileStatus saved = d->Save_To_File(f); !saved.Ok()) {
            std::fprintf(stderr, "cannot write %s: %s\n", f.c_str(), saved.Detail.c_str());
            std::exit(1);
        }
        return f;
    }()};
    return file.path;
}

void BM_Write_Ours(benchmark::State& state)
{
    auto d = generated_drawing(megabytes());
    const fs::path out = fs::temp_directory_path() / "vm_bench_dxf_out.dxf";
    for (auto _ : state) {
        if (const vm::TFileStatus saved = d->Save_To_File(out); !saved.Ok())
            state.SkipWithError(saved.Detail.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(out)));
    fs::remove(out);
}

void BM_Read_Ours(benchmark::State& state)
{
    const auto& f = bench_file();
    for (auto _ : state) {
        auto load = Create_From_File(f);
        if (!load.Ok())
            state.SkipWithError(load.ERROR.MESSAGE.c_str());
        benchmark::DoNotOptimize(load.DRAWING);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(f)));
}

// Every group read and every coordinate, size and angle (codes 10 to 59) parsed, no model.
void BM_Read_Groups_Only(benchmark::State& state)
{
    const auto& f = bench_file();
    for (auto _ : state) {
        std::FILE* file = std::fopen(f.c_str(), "rb");
        if (!file) {
            state.SkipWithError("cannot open the drawing");
            break;
        }
        detail::Group_Source in(file, {}, fs::file_size(f), nullptr);
        double sum = 0;
        for (int c = in.Next(); c != -2; c = in.Next())
            if (c >= 10 && c < 60)
                sum += in.Real();
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(f)));
}

// Fresh pages from the system, one write each: what building a model of that size costs
// before any of its bytes are computed.
void BM_Fresh_Memory_Floor(benchmark::State& state)
{
    const auto bytes = static_cast<std::size_t>(fs::file_size(bench_file()));
    for (auto _ : state) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        auto* bytes_at = static_cast<volatile char*>(p);
        for (std::size_t i = 0; i < bytes; i += 4096)
            bytes_at[i] = 1;
        munmap(p, bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// dxflib hands every entity to an adapter; this one only counts, so the time is its parsing.
class Counting_Adapter : public DL_CreationAdapter {
  public:
    long n = 0;
    void addLine(const DL_LineData&) override { ++n; }
    void addCircle(const DL_CircleData&) override { ++n; }
    void addArc(const DL_ArcData&) override { ++n; }
    void addText(const DL_TextData&) override { ++n; }
    void addPolyline(const DL_PolylineData&) override { ++n; }
    void addVertex(const DL_VertexData&) override { ++n; }
    void addInsert(const DL_InsertData&) override { ++n; }
    void addAttribute(const DL_AttributeData&) override { ++n; }
};

void BM_Read_Dxflib(benchmark::State& state)
{
    const auto& f = bench_file();
    for (auto _ : state) {
        Counting_Adapter adapter;
        DL_Dxf dxf;
        if (!dxf.in(f.string(), &adapter))
            state.SkipWithError("dxflib could not read the file");
        benchmark::DoNotOptimize(adapter.n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(f)));
}

// ezdxf reads the same file once in a Python process that times its own readfile.
void BM_Read_Ezdxf(benchmark::State& state)
{
    const auto& f = bench_file();
    for (auto _ : state) {
        const std::string cmd = "/usr/bin/python3 -c \"import time,ezdxf; t=time.perf_counter(); "
                                "ezdxf.readfile('" +
                                f.string() + "'); print(time.perf_counter()-t)\"";
        std::FILE* p = popen(cmd.c_str(), "r");
        double seconds = -1;
        if (!p || std::fscanf(p, "%lf", &seconds) != 1 || seconds < 0) {
            state.SkipWithError("ezdxf could not be run");
            if (p)
                pclose(p);
            break;
        }
        pclose(p);
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(f)));
}

} // namespace

BENCHMARK(BM_Write_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Read_Ours)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly();
BENCHMARK(BM_Read_Groups_Only)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly();
BENCHMARK(BM_Fresh_Memory_Floor)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly();
BENCHMARK(BM_Read_Dxflib)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly();
BENCHMARK(BM_Read_Ezdxf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

BENCHMARK_MAIN();
