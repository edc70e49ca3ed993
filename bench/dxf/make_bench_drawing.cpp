// make_bench_drawing OUT [MEGABYTES]: writes the generated benchmark drawing (50 MB unless
// told) to OUT, for the whole-process timing of vm-dxf in read_speed.sh.
// make_bench_drawing --blocks N OUT: N blocks of a few lines, each placed by 10 inserts.
// make_bench_drawing --lines BYTES OUT: plain lines, about BYTES of DXF text.
// make_bench_drawing --worst OUT [COPIES]: the costliest drawing to paint that a few KB can
// ask for (COPIES inserts per level, 2 unless told).
// make_bench_drawing --survey MEGABYTES OUT: a flat survey drawing (single-level inserts).
#include "dxf/DXF_write.h"
#include "generated_drawing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace vm::dxf;

int save(DXF_Object& d, const char* out)
{
    if (const vm::TFileStatus saved = d.Save_To_File(out); !saved.Ok()) {
        std::fprintf(stderr, "make_bench_drawing: %s: %s\n", out, saved.Detail.c_str());
        return 1;
    }
    return 0;
}

Entity_List& block_list(DXF_Object& d)
{
    return d.Create_Or_Find_Layer("0").Create_Or_Find_List_Type("Block_");
}

void add_insert(DXF_Object& d, const std::string& layer, const std::string& block, Point3D at, double scale,
                double rotation)
{
    auto ins = std::make_unique<Insert_>(WCS_Z, at, Point3D{scale, scale, scale}, rotation, 256,
                                         std::vector<std::unique_ptr<Attrib_>>{}, block);
    ins->UPDATE_BLOCK_LINKS(&block_list(d));
    d.Add_Entity_To_Layer(std::move(ins), layer);
}

// Blocks of three lines and a circle (a tree, a manhole), each placed ten times.
std::unique_ptr<DXF_Object> many_blocks(long n)
{
    auto d = std::make_unique<DXF_Object>("blocks");
    d->New_Layer("Symbols", false).LAYER_COLINX = 3;
    auto& zero = d->Create_Or_Find_Layer("0");
    for (long b = 0; b < n; ++b) {
        auto block = std::make_unique<Block_>("SYM" + std::to_string(b), Point3D{});
        block->ENTITIES.push_back(std::make_unique<Line_>(Point3D{-1, 0, 0}, Point3D{1, 0, 0}, 3));
        block->ENTITIES.push_back(std::make_unique<Line_>(Point3D{0, -1, 0}, Point3D{0, 1, 0}, 3));
        block->ENTITIES.push_back(std::make_unique<Line_>(Point3D{-1, -1, 0}, Point3D{1, 1, 0}, 3));
        block->ENTITIES.push_back(std::make_unique<Circle_>(WCS_Z, Point3D{}, 0.75, 3));
        zero.Add_Entity_To_Layer(std::move(block));
    }
    for (long b = 0; b < n; ++b)
        for (int k = 0; k < 10; ++k)
            add_insert(*d, "Symbols", "SYM" + std::to_string(b),
                       {500000.0 + static_cast<double>(b % 300) * 3.1,
                        1500000.0 + static_cast<double>(b / 300) * 2.9 + k * 0.2, 0},
                       1, 0);
    return d;
}

std::unique_ptr<DXF_Object> lines(double bytes)
{
    auto d = std::make_unique<DXF_Object>("lines");
    d->New_Layer("Lines", false).LAYER_COLINX = 1;
    const long n = static_cast<long>(bytes / 114); // bytes of one LINE record as written
    for (long i = 0; i < n; ++i) {
        const double x = 500000.0 + static_cast<double>(i % 1000) * 1.25;
        const double y = 1500000.0 + static_cast<double>(i / 1000) * 1.5;
        d->Add_Entity_To_Layer(std::make_unique<Line_>(Point3D{x, y, 0}, Point3D{x + 10, y + 5, 0}, 1), "Lines");
    }
    return d;
}

// 16 blocks, each placing the one below twice (COPIES times), each copy turned 13.7 degrees more; the
// innermost holds a rotated text and a wide arc: 65,536 of each from a few KB, the texts at
// as many angles, the arcs reaching across the view when zoomed in.
std::unique_ptr<DXF_Object> worst(int copies)
{
    auto d = std::make_unique<DXF_Object>("worst");
    d->New_Layer("Texts", false).LAYER_COLINX = 2;
    auto& zero = d->Create_Or_Find_Layer("0");
    auto leaf = std::make_unique<Block_>("N0", Point3D{});
    auto text = std::make_unique<Text_>(WCS_Z, Point3D{0, 0, 0}, Point3D{}, "Rotated survey text", 12, 2, 0, VA_CENTER);
    text->ROTATION = 37;
    leaf->ENTITIES.push_back(std::move(text));
    leaf->ENTITIES.push_back(std::make_unique<Arc_>(WCS_Z, Point3D{2, 1, 0}, 40, 15, 300, 4));
    zero.Add_Entity_To_Layer(std::move(leaf));
    for (int k = 1; k <= 16; ++k) {
        auto b = std::make_unique<Block_>("N" + std::to_string(k), Point3D{});
        for (int c = 0; c < copies; ++c) {
            auto ins = std::make_unique<Insert_>(WCS_Z, Point3D{c * 3.0, c * 1.5, 0}, Point3D{1, 1, 1}, c * 13.7, 256,
                                                 std::vector<std::unique_ptr<Attrib_>>{}, "N" + std::to_string(k - 1));
            b->ENTITIES.push_back(std::move(ins));
        }
        zero.Add_Entity_To_Layer(std::move(b));
    }
    for (auto& b : block_list(*d).ENTITIES)
        b->UPDATE_BLOCK_LINKS(&block_list(*d));
    add_insert(*d, "Texts", "N16", {0, 0, 0}, 1, 0);
    return d;
}

// A flat survey: points with their number and level texts, breaklines, and a tree or manhole
// symbol (one insert) at every tenth point; about 100 bytes per entity.
std::unique_ptr<DXF_Object> survey(double megabytes)
{
    auto d = std::make_unique<DXF_Object>("survey");
    for (const char* l : {"Points", "Numbers", "Levels", "Breaklines", "Symbols"})
        d->New_Layer(l, false).LAYER_COLINX = 1 + static_cast<int>(std::strlen(l)) % 7;
    auto& zero = d->Create_Or_Find_Layer("0");
    auto tree = std::make_unique<Block_>("TREE", Point3D{});
    tree->ENTITIES.push_back(std::make_unique<Circle_>(WCS_Z, Point3D{}, 1.5, 3));
    tree->ENTITIES.push_back(std::make_unique<Line_>(Point3D{-1, 0, 0}, Point3D{1, 0, 0}, 3));
    tree->ENTITIES.push_back(std::make_unique<Line_>(Point3D{0, -1, 0}, Point3D{0, 1, 0}, 3));
    zero.Add_Entity_To_Layer(std::move(tree));
    const long points = static_cast<long>(megabytes * 1e6 / 460);
    for (long i = 0; i < points; ++i) {
        const double x = 500000.0 + static_cast<double>(i % 700) * 2.5;
        const double y = 1500000.0 + static_cast<double>(i / 700) * 2.5;
        const Point3D p{x, y, 10 + static_cast<double>(i % 37) * 0.1};
        d->Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, p, 256), "Points");
        auto number = std::make_unique<Text_>(WCS_Z, Point3D{x + 0.3, y + 0.3, 0}, Point3D{}, std::to_string(i + 1),
                                              0.5, 256, 0, VA_CENTER);
        number->ROTATION = 90; // level: group 50 is 0
        d->Add_Entity_To_Layer(std::move(number), "Numbers");
        char level[16];
        std::snprintf(level, sizeof level, "%.2f", p.Z);
        auto height =
            std::make_unique<Text_>(WCS_Z, Point3D{x + 0.3, y - 0.6, 0}, Point3D{}, level, 0.5, 256, 0, VA_CENTER);
        height->ROTATION = 90;
        d->Add_Entity_To_Layer(std::move(height), "Levels");
        d->Add_Entity_To_Layer(std::make_unique<Line_>(p, Point3D{x + 2.5, y, p.Z}, 256), "Breaklines");
        if (i % 10 == 0)
            add_insert(*d, "Symbols", "TREE", {x + 1, y + 1, 0}, 1, 0);
    }
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--blocks") == 0)
        return save(*many_blocks(std::atol(argv[2])), argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--lines") == 0)
        return save(*lines(std::atof(argv[2])), argv[3]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--worst") == 0)
        return save(*worst(argc == 4 ? std::atoi(argv[3]) : 2), argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--survey") == 0)
        return save(*survey(std::atof(argv[2])), argv[3]);
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_bench_drawing OUT [MEGABYTES] | --blocks N OUT | --lines BYTES OUT | "
                             "--worst OUT [COPIES] | --survey MEGABYTES OUT\n");
        return 2;
    }
    const double megabytes = argc == 3 ? std::atof(argv[2]) : 50.0;
    return save(*vm::dxf::bench::generated_drawing(megabytes), argv[1]);
}
