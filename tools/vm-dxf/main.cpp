// vm-dxf FILE [--write OUT]: reads FILE with the drawing library (no busy box, no waits) and
// prints the DXF records it read, "SCOPE TYPE COUNT" per line and then "total N", so that
// other readers can be compared with ours on the same file; then "not read TYPE COUNT" for each
// kind of entity record it passed over. Like the program it reads regular
// files only: a pipe or a device is refused (exit 1) instead of blocking or reading without end.
#include "dxf/DXF_read.h"
#include "dxf/DXF_write.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vm::dxf;
using Counts = std::map<std::string, long>;

// Counts the records of entities of one class (the entities of one list, or one block
// member): the class is looked up once, on the first.
template <typename Entities> void count(const Entities& es, Counts& c)
{
    const DXF_Entity& first = *es.front();
    long carried = 0;
    if (dynamic_cast<const Insert_*>(&first)) {
        for (const auto& e : es)
            carried += static_cast<const Insert_&>(*e).NUM_ATTRIBS();
        c["INSERT"] += static_cast<long>(es.size());
        c["ATTRIB"] += carried;
        return;
    }
    if (dynamic_cast<const Polyface_mesh_*>(&first)) {
        for (const auto& e : es) {
            const auto& pf = static_cast<const Polyface_mesh_&>(*e);
            carried += pf.NUMVERTICES() + pf.NUMFACES();
        }
        c["POLYLINE"] += static_cast<long>(es.size());
        c["VERTEX"] += carried;
        return;
    }
    const std::string name = first.PROPER_NAME();
    c[name] += static_cast<long>(es.size());
    if (name == "POLYLINE") {
        for (const auto& e : es)
            carried += static_cast<const Polyline_&>(*e).NUMVERTICES();
        c["VERTEX"] += carried;
    }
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
    if (!load.Ok()) {
        std::fprintf(stderr, "vm-dxf: %s: %s\n", in.c_str(), load.ERROR.MESSAGE.c_str());
        return 1;
    }
    Counts model, blocks;
    for (const auto& l : load.DRAWING->LAYER_LISTS)
        for (const auto& list : l->ENTITY_LISTS) {
            if (list->ENTITIES.empty())
                continue;
            if (list->LIST_NAME != "Block_") {
                count(list->ENTITIES, model);
                continue;
            }
            for (const auto& e : list->ENTITIES)
                for (const auto& m : static_cast<const Block_&>(*e).ENTITIES)
                    count(std::span(&m, 1), blocks);
        }
    long total = 0;
    print("model", model, total);
    print("blocks", blocks, total);
    std::printf("total %ld\n", total);
    for (const auto& [kind, n] : load.UNREAD)
        std::printf("not read %s %ld\n", kind.c_str(), n);
    if (const vm::TFileStatus saved = out.empty() ? vm::TFileStatus{} : load.DRAWING->Save_To_File(out); !saved.Ok()) {
        std::fprintf(stderr, "vm-dxf: %s: %s\n", out.c_str(), saved.Detail.c_str());
        return 1;
    }
    return 0;
}
