// The generated drawing the DXF benchmarks read and write: about 1 KB of typical entities per
// round, MEGABYTES of DXF text in all.
#pragma once

#include "dxf/DXF_read.h"

#include <memory>
#include <string>
#include <vector>

namespace vm::dxf::bench {

// About 1 KB per round: lines, a circle, an arc, a text, a polyline and an insert with a label.
inline std::unique_ptr<DXF_Object> generated_drawing(double megabytes)
{
    // The block "BM" goes into layer "0" before any insert is made, so that the list fetched below
    // already holds it when each insert links to it by name.
    auto d = std::make_unique<DXF_Object>("bench");
    d->New_Layer("Lines", false).LAYER_COLINX = 1;
    d->New_Layer("Marks", false).LAYER_COLINX = 5;
    auto& zero = d->Create_Or_Find_Layer("0");
    auto block = std::make_unique<Block_>("BM", Point3D{});
    block->ENTITIES.push_back(std::make_unique<Line_>(Point3D{-1, 0, 0}, Point3D{1, 0, 0}, 5));
    block->ENTITIES.push_back(std::make_unique<Circle_>(WCS_Z, Point3D{}, 0.5, 5));
    zero.Add_Entity_To_Layer(std::move(block));
    // Looked up once and reused by every insert in the loop, instead of being searched for each
    // round.
    Entity_List* blocks = &zero.Create_Or_Find_List_Type("Block_");
    // 1160 is the byte count taken per round, so 50 MB gives 50e6 / 1160 = 43,103 rounds; zero or
    // negative megabytes give no rounds and only the block.
    const long rounds = static_cast<long>(megabytes * 1e6 / 1160);
    for (long i = 0; i < rounds; ++i) {
        // Rounds fill rows of 1000, 12.345 apart in x, and each new row starts 7.5 higher; for
        // example, i = 2500 gives x = 506172.5 and y = 1500015.
        const double x = 500000.0 + static_cast<double>(i % 1000) * 12.345;
        const double y = 1500000.0 + static_cast<double>(i / 1000) * 7.5;
        d->Add_Entity_To_Layer(std::make_unique<Line_>(Point3D{x, y, 0}, Point3D{x + 10, y + 5, 0}, 1), "Lines");
        d->Add_Entity_To_Layer(std::make_unique<Line_>(Point3D{x, y, 0}, Point3D{x - 3, y + 8, 0}, 2), "Lines");
        d->Add_Entity_To_Layer(std::make_unique<Circle_>(WCS_Z, Point3D{x, y, 0}, 2.5, 3), "Marks");
        d->Add_Entity_To_Layer(std::make_unique<Arc_>(WCS_Z, Point3D{x, y, 0}, 4, 10, 200, 4), "Marks");
        // The text carries the round number, so every round writes a different string.
        d->Add_Entity_To_Layer(
            std::make_unique<Text_>(WCS_Z, Point3D{x, y, 0}, Point3D{}, "P" + std::to_string(i), 2, 6, 0, VA_TOP),
            "Marks");
        d->Add_Entity_To_Layer(
            std::make_unique<Polyline_>(
                WCS_Z, std::vector<Point3D>{{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 2, 0}}, 1, false),
            "Lines");
        std::vector<std::unique_ptr<Attrib_>> atts;
        atts.push_back(std::make_unique<Attrib_>(WCS_Z, Point3D{x, y, 0}, Point3D{x, y, 0}, "S" + std::to_string(i),
                                                 "BM", 8, 0, 16, 5));
        // The insert places block "BM" and owns the one attribute built above.
        auto ins = std::make_unique<Insert_>(WCS_Z, Point3D{x, y, 0}, Point3D{6, 6, 6}, 30, 6, std::move(atts), "BM");
        // Linked to the block list before the insert moves into the drawing.
        ins->UPDATE_BLOCK_LINKS(blocks);
        d->Add_Entity_To_Layer(std::move(ins), "Marks");
    }
    return d;
}

} // namespace vm::dxf::bench
