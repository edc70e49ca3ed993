// make_bench_drawing OUT [MEGABYTES]: writes the generated benchmark drawing (50 MB unless
// told) to OUT, for the whole-process timing of vm-dxf in read_speed.sh.
#include "dxf/DXF_write.h"
#include "generated_drawing.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_bench_drawing OUT [MEGABYTES]\n");
        return 2;
    }
    const double megabytes = argc == 3 ? std::atof(argv[2]) : 50.0;
    auto d = vm::dxf::bench::generated_drawing(megabytes);
    if (const vm::TFileStatus saved = d->Save_To_File(argv[1]); !saved.Ok()) {
        std::fprintf(stderr, "make_bench_drawing: %s: %s\n", argv[1], saved.detail.c_str());
        return 1;
    }
    return 0;
}
