// vm-dxf FILE [--write OUT]: reads FILE with the drawing library (no busy box, no waits) and
// prints the DXF records it read, "SCOPE TYPE COUNT" per line and then "total N", so that
// other readers can be compared with ours on the same file.
#include "DXF_read.h"
#include "DXF_write.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vm::dxf;
using Counts = std::map<std::string, long>;

void count(const DXF_Entity& e, Counts& c)
{
    if (auto* ins = dynamic_cast<const Insert_*>(&e)) {
        ++c["INSERT"];
        c["ATTRIB"] += ins->NUM_ATTRIBS();
        return;
    }
    if (auto* pf = dynamic_cast<const Polyface_mesh_*>(&e)) {
        ++c["POLYLINE"];
        c["VERTEX"] += pf->NUMVERTICES() + pf->NUMFACES();
        return;
    }
    const std::string name = e.PROPER_NAME();
    ++c[name];
    if (name == "POLYLINE")
        c["VERTEX"] += dynamic_cast<const Polyline_&>(e).NUMVERTICES();
}

void print(const char* scope, const Counts& c, long& total)
{
    static const std::vector<std::string> kOrder = {"LINE",     "CIRCLE", "ARC",    "TEXT",   "POINT", "3DFACE",
                                                    "POLYLINE", "VERTEX", "INSERT", "ATTRIB", "ATTDEF"};
    auto line = [&](const std::string& type, long n) {
        if (n == 0)
            return;
        std::printf("%s %s %ld\n", scope, type.c_str(), n);
        total += n;
    };
    for (const auto& t : kOrder)
        if (auto it = c.find(t); it != c.end())
            line(t, it->second);
    for (const auto& [t, n] : c) // std::map: the others alphabetically
        if (std::find(kOrder.begin(), kOrder.end(), t) == kOrder.end())
            line(t, n);
}

} // namespace

int main(int argc, char** argv)
{
    std::string in, out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--write" && i + 1 < argc)
            out = argv[++i];
        else if (in.empty() && !a.starts_with("--"))
            in = argv[i];
        else {
            std::fprintf(stderr, "usage: vm-dxf FILE [--write OUT]\n");
            return 2;
        }
    }
    if (in.empty()) {
        std::fprintf(stderr, "usage: vm-dxf FILE [--write OUT]\n");
        return 2;
    }
    DXF_Load load = Create_From_File(in);
    if (!load.ok()) {
        std::fprintf(stderr, "vm-dxf: %s: %s\n", in.c_str(), load.ERROR.MESSAGE.c_str());
        return 1;
    }
    Counts model, blocks;
    for (const auto& l : load.DRAWING->LAYER_LISTS)
        for (const auto& list : l->ENTITY_LISTS)
            for (const auto& e : list->ENTITIES) {
                if (auto* b = dynamic_cast<const Block_*>(e.get())) {
                    for (const auto& m : b->ENTITIES)
                        count(*m, blocks);
                } else {
                    count(*e, model);
                }
            }
    long total = 0;
    print("model", model, total);
    print("blocks", blocks, total);
    std::printf("total %ld\n", total);
    if (const vm::TFileStatus saved = out.empty() ? vm::TFileStatus{} : load.DRAWING->Save_To_File(out); !saved.Ok()) {
        std::fprintf(stderr, "vm-dxf: %s: %s\n", out.c_str(), saved.detail.c_str());
        return 1;
    }
    return 0;
}
