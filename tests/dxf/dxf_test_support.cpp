/*
 * Turns drawings into sorted text entries in the line format tests/dxf/ezdxf_view.py prints, so
 * our reading and ezdxf's can be compared as plain vectors. describe maps each entity class to one
 * entry, with block members and attributes on indented lines. our_view and ezdxf_view both sort
 * blocks first and then model entities, so entity order in the file does not matter. Further
 * helpers run the Python script, report whether ezdxf is installed, make scratch folders, read and
 * write raw bytes, and load DXF text from memory.
 */
#include "dxf/dxf_test_support.h"
#include "CLocaleScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

namespace vm::dxf::test {

namespace {

// Formats under the C locale so the decimal mark is always '.', and turns "-0.000" into "0.000".
// For example, -0.0004 prints as "0.000", matching a value that rounded from the positive side.
std::string f3(double v)
{
    const vm::test::TCLocaleScope c;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    return s == "-0.000" ? "0.000" : s;
}

std::string pt(const Point3D& p)
{
    return f3(p.X) + " " + f3(p.Y) + " " + f3(p.Z);
}

std::string head(const char* type, const std::string& layer, int colour)
{
    return std::string(type) + " " + layer + " " + std::to_string(colour);
}

// Tries the casts in a fixed order and the first match wins. The mesh and Face3D_ branches
// therefore come before Polyline_, and a Solid_ reached through the Face3D_ branch is labelled
// SOLID.
std::vector<std::string> describe(DXF_Entity& e, const std::string& layer)
{
    const int c = e.COLINX;
    if (auto* b = dynamic_cast<Block_*>(&e)) {
        std::string s = "BLOCK " + b->NAME + " " + pt(b->BASEPOINT);
        for (auto& m : b->ENTITIES)
            for (const auto& l : describe(*m, layer))
                s += "\n  " + l;
        return {s};
    }
    if (auto* ins = dynamic_cast<Insert_*>(&e)) {
        // Rotation is stored in radians and printed in degrees. Each attribute adds a line with
        // half its H and 90 minus its ROTATION, the same conversions used for ATTDEF and TEXT.
        std::string s = head("INSERT", layer, c) + " " + ins->BLOCKNAME + " " + pt(ins->P1) + " " + pt(ins->SCALE) +
                        " " + f3(ins->ROTATION * 180 / std::numbers::pi) + " " + std::to_string(ins->NUM_ATTRIBS());
        for (auto& a : ins->ATTRIBS)
            s += "\n  ATTRIB " + a->TAGSTR + " " + pt(a->P1) + " " + f3(a->H * 0.5) + " " + f3(90 - a->ROTATION) + " " +
                 a->TEXTSTR;
        return {s};
    }
    if (auto* a = dynamic_cast<Attdef_*>(&e))
        return {head("ATTDEF", layer, c) + " " + pt(a->P1) + " " + f3(a->H * 0.5) + " " + f3(90 - a->ROTATION) + " " +
                a->TAGSTR + " " + a->TEXTSTR + " " + a->PROMPTSTR};
    if (auto* t = dynamic_cast<Text_*>(&e))
        return {head("TEXT", layer, c) + " " + pt(t->P1) + " " + f3(t->H * 0.5) + " " + f3(90 - t->ROTATION) + " " +
                t->TEXTSTR};
    if (auto* a = dynamic_cast<Arc_*>(&e))
        return {head("ARC", layer, c) + " " + pt(a->P1) + " " + f3(a->RADIUS) + " " +
                f3(a->ANGLE1 * 180 / std::numbers::pi) + " " + f3(a->ANGLE2 * 180 / std::numbers::pi)};
    if (auto* ci = dynamic_cast<Circle_*>(&e))
        return {head("CIRCLE", layer, c) + " " + pt(ci->P1) + " " + f3(ci->RADIUS)};
    if (auto* l = dynamic_cast<Line_*>(&e))
        return {head("LINE", layer, c) + " " + pt(l->P1) + " " + pt(l->P2)};
    if (auto* p = dynamic_cast<Point_*>(&e))
        return {head("POINT", layer, c) + " " + pt(p->P1)};
    if (auto* m = dynamic_cast<Polygon_mesh_*>(&e)) {
        // The flag is 1 for CLOSEM plus 32 for CLOSEN, so a mesh closed both ways prints 33.
        std::string s = head("POLYLINE", layer, c) + " mesh " + std::to_string(m->M) + " " + std::to_string(m->N) +
                        " " + std::to_string((m->CLOSEM ? 1 : 0) + (m->CLOSEN ? 32 : 0));
        for (const auto& v : m->POLYPOINTS)
            s += "\n  " + pt(v);
        return {s};
    }
    if (auto* pf = dynamic_cast<Polyface_mesh_*>(&e)) {
        std::string s = head("POLYLINE", layer, c) + " polyface " + std::to_string(pf->NUMVERTICES()) + " " +
                        std::to_string(pf->NUMFACES());
        for (const auto& v : pf->POLYPOINTS)
            s += "\n  " + pt(v);
        for (const auto& f : pf->FACELIST)
            s += "\n  face " + std::to_string(f.NF[0] + 1) + " " + std::to_string(f.NF[1] + 1) + " " +
                 std::to_string(f.NF[2] + 1) + " " + std::to_string(f.NF[3] + 1);
        return {s};
    }
    if (auto* fa = dynamic_cast<Face3D_*>(&e)) {
        std::string s = head(dynamic_cast<Solid_*>(&e) ? "SOLID" : "3DFACE", layer, c);
        // Always prints four corners; with three points, the third is repeated for the fourth.
        for (std::size_t k = 0; k < 4; ++k)
            s += " " + pt(fa->POLYPOINTS[std::min(k, fa->POLYPOINTS.size() - 1)]);
        return {s};
    }
    if (auto* pl = dynamic_cast<Polyline_*>(&e)) {
        std::string s = head("POLYLINE", layer, c) + " polyline " + std::to_string(pl->NUMVERTICES()) + " " +
                        (pl->CLOSED ? "1" : "0");
        for (const auto& v : pl->POLYPOINTS)
            s += "\n  " + pt(v);
        return {s};
    }
    // Any other class gets one marker line, which makes a mismatch visible instead of dropping the
    // entity.
    return {std::string(e.CLASS_NAME()) + " (unknown)"};
}

// Model and paper space blocks that R12 and R2000 files carry; ezdxf keeps them apart.
bool is_layout_block(std::string name)
{
    for (auto& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!name.empty() && (name[0] == '*' || name[0] == '$'))
        name.erase(0, 1);
    return name == "model_space" || name == "paper_space" || name == "paper_space0";
}

} // namespace

// Stderr is merged into OUT so script errors appear in test messages. ARGS goes into the shell
// line as is, so callers quote paths themselves. STATUS stays -1 when popen fails or the script
// does not exit normally.
Run_Result ezdxf(const std::string& ARGS)
{
    const std::string cmd = std::string(VM_PYTHON) + " " + VM_SOURCE_DIR + "/tests/dxf/ezdxf_view.py " + ARGS + " 2>&1";
    Run_Result r;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.OUT.append(buf, n);
    const int status = pclose(p);
    r.STATUS = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool ezdxf_available()
{
    // The import test runs once per process, but the CI check below runs on every call, so each
    // test that asks fails under CI=true.
    static const bool available = [] {
        const std::string cmd = std::string(VM_PYTHON) + " -c 'import ezdxf' 2>/dev/null";
        return std::system(cmd.c_str()) == 0;
    }();
    if (!available) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            ADD_FAILURE() << "python3-ezdxf is missing (CI=true: a missing checker fails)";
    }
    return available;
}

std::vector<std::string> our_view(const DXF_Object& DRAWING)
{
    std::vector<std::string> blocks, model;
    for (const auto& l : DRAWING.LAYER_LISTS)
        for (const auto& list : l->ENTITY_LISTS)
            for (const auto& e : list->ENTITIES) {
                // Layout blocks are skipped together with their members, because ezdxf keeps them
                // apart.
                if (auto* b = dynamic_cast<Block_*>(e.get()); b && is_layout_block(b->NAME))
                    continue;
                auto lines = describe(*e, l->LAYER_NAME);
                // The list name alone decides the group: entities in a "Block_" list go first,
                // whatever layer holds them.
                auto& to = list->LIST_NAME == "Block_" ? blocks : model;
                to.insert(to.end(), lines.begin(), lines.end());
            }
    std::sort(blocks.begin(), blocks.end());
    std::sort(model.begin(), model.end());
    blocks.insert(blocks.end(), model.begin(), model.end());
    return blocks;
}

std::vector<std::string> ezdxf_view(const std::filesystem::path& FILE)
{
    const Run_Result r = ezdxf("view '" + FILE.string() + "'");
    std::vector<std::string> blocks, model;
    std::istringstream in(r.OUT);
    std::string line;
    std::vector<std::string>* to = nullptr;
    while (std::getline(in, line)) {
        // A line indented by two spaces continues the previous entry; such a line seen before any
        // entry starts an entry of its own.
        if (line.rfind("  ", 0) == 0 && to && !to->empty()) {
            to->back() += "\n" + line;
            continue;
        }
        // Only lines beginning "BLOCK " join the blocks group, which mirrors how our_view splits
        // its entries.
        to = line.rfind("BLOCK ", 0) == 0 ? &blocks : &model;
        to->push_back(line);
    }
    std::sort(blocks.begin(), blocks.end());
    std::sort(model.begin(), model.end());
    blocks.insert(blocks.end(), model.begin(), model.end());
    return blocks;
}

std::filesystem::path scratch_dir(const std::string& NAME)
{
    auto dir = std::filesystem::path(VM_BINARY_DIR) / "test-scratch" / "dxf" / NAME;
    // Clears what an earlier run left, so each test starts with an empty folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string read_bytes(const std::filesystem::path& FILE)
{
    std::ifstream in(FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& FILE, const std::string& BYTES)
{
    std::ofstream out(FILE, std::ios::binary);
    out << BYTES;
}

DXF_Load load_text(const std::string& TEXT, DXF_Reader_UI* UI)
{
    DXF_Load load;
    DXF_Reader reader(UI);
    (void)reader.Read_Buffer(TEXT);
    load.ERROR = reader.Error();
    load.WARNINGS = reader.Warnings();
    load.UNREAD = reader.Unread_Entities();
    load.DRAWING = std::make_unique<DXF_Object>("memory");
    load.DRAWING->EMAX = reader.Get_Max_Extent();
    load.DRAWING->EMIN = reader.Get_Min_Extent();
    // The reader hands over its layers here, after the extents have been taken from it.
    load.DRAWING->LAYER_LISTS = reader.Release_Control_Of_Layers();
    return load;
}

} // namespace vm::dxf::test
