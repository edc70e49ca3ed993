// Blocks and inserts. The insert's placement follows the DXF reference: block points are
// rotated, scaled, moved to the insertion point and carried from the OCS into the world.
// Nesting is bounded: a block that inserts itself, directly or through others, stops drawing
// at MAX_INSERT_NESTING levels and fails linking, instead of recursing without end. Linking
// visits each block once per block list: walking every path through nested blocks instead
// takes as many steps as the drawing has placed entities, 4^24 for a 4 KB file whose blocks
// each insert the one before four times. Drawing such a file stops at the canvas's limit.
#include "dxf/DXF_Containers.h"
#include "dxf/DXF_Entity_Helpers.h"
#include "dxf/DXF_Structs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vm::dxf {

using detail::cut255;

namespace {

int g_nesting = 0;                    // insert levels entered by the current drawing, linking or description
std::vector<const Block_*> g_linking; // blocks whose inserts are being linked, outermost first

DXF_block_exception too_deep(const std::string& name)
{
    return DXF_block_exception(Block_Link_Error::Too_Deep, "Block " + name + " is nested more than " +
                                                               std::to_string(MAX_INSERT_NESTING) + " levels deep");
}

class Nesting_Guard {
  public:
    Nesting_Guard() { ++g_nesting; }
    ~Nesting_Guard() { --g_nesting; }
    Nesting_Guard(const Nesting_Guard&) = delete;
    Nesting_Guard& operator=(const Nesting_Guard&) = delete;
    bool too_deep() const { return g_nesting > MAX_INSERT_NESTING; }
};

} // namespace

// ---- Block_ ------------------------------------------------------------------------------

Block_::Block_(std::string BNAME, const Point3D& REFPOINT) : NAME(std::move(BNAME)), BASEPOINT(REFPOINT)
{
    if (!p1_eq_p2_3D(BASEPOINT, ORIGIN3D))
        OCS_WCS = std::make_unique<Matrix>(TranslateMatrix(p1_minus_p2(ORIGIN3D, BASEPOINT)));
}

void Block_::UPDATE_BLOCK_LINKS(const Entity_List* BLIST)
{
    if (linking_) {
        // Met again while its own inserts are linked: name the blocks it goes through.
        const auto self = std::find(g_linking.begin(), g_linking.end(), this);
        std::string through;
        for (auto it = self == g_linking.end() ? self : self + 1; it != g_linking.end(); ++it)
            through += (through.empty() ? "" : ", ") + (*it)->NAME;
        throw DXF_block_exception(Block_Link_Error::Cycle,
                                  "Block " + NAME + " inserts itself" + (through.empty() ? "" : " through " + through));
    }
    if (BLIST && linked_to_ == BLIST)
        return;
    // Refused on the way down, so that a long chain of blocks never recurses deeper than this.
    if (g_linking.size() > static_cast<std::size_t>(MAX_INSERT_NESTING))
        throw too_deep(NAME);
    linking_ = true;
    g_linking.push_back(this);
    struct Done {
        bool& flag;
        ~Done()
        {
            flag = false;
            g_linking.pop_back();
        }
    } done{linking_};
    int levels = 0;
    for (auto& e : ENTITIES)
        if (auto* ins = dynamic_cast<Insert_*>(e.get())) {
            ins->UPDATE_BLOCK_LINKS(BLIST);
            levels = std::max(levels, 1 + (ins->BLOCKNAME.empty() ? 0 : ins->BLOCK().INSERT_LEVELS()));
        }
    insert_levels_ = levels;
    linked_to_ = BLIST;
}

void Block_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = combine_transformations(OCS_WCS.get(), OCS, m);
    const bool nested = g_nesting >= 2;
    for (auto& e : ENTITIES) {
        if (!ACANVAS.Count_Drawn(e->DRAW_COST()))
            return;
        if (nested)
            ++ACANVAS.Nested_Entities;
        if (auto* c = dynamic_cast<Circle_*>(e.get()))
            c->SCALEFACTOR = SCALEFACTOR;
        e->DRAW(ACANVAS, MAP_FN, t);
    }
}

void Block_::DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    for (auto& e : ENTITIES)
        e->DRAWVERTICES(ACANVAS, MAP_FN, OCS);
}

void Block_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    IO.Raw(0, "BLOCK");
    IO.Text(8, LAYER);
    IO.Text(2, NAME);
    IO.Int(70, 2);
    WRITE_DXF_POINT(IO, 10, BASEPOINT);
    IO.Text(3, NAME);
    IO.Raw(1, "");
    for (auto& e : ENTITIES)
        e->WRITE_TO_DXF(IO, LAYER, {});
    IO.Raw(0, "ENDBLK");
}

std::string Block_::DETAILS() const
{
    std::string s = "Name :\t" + NAME + "\r\nBase :\t" + Point3DToStr(BASEPOINT);
    for (const auto& e : ENTITIES) {
        if (s.size() >= MAX_TEXT_BYTES)
            break;
        s += "\r\n\r\n" + e->DETAILS();
    }
    return cut255(std::move(s));
}

// ---- Insert_ -----------------------------------------------------------------------------

Insert_::Insert_(const Point3D& OCSAXIS, const Point3D& P, const Point3D& S_F, double ROT, std::int32_t COL,
                 std::vector<std::unique_ptr<Attrib_>>&& ATTS, std::string BLOCK)
    : Point_(OCSAXIS, P, COL), BLOCKNAME(std::move(BLOCK)), SCALE(S_F), ROTATION(ROT * std::numbers::pi / 180)
{
    if (ATTS.size() > static_cast<std::size_t>(MAX_ATTRIBS))
        throw DXF_exception("This version only handles " + std::to_string(MAX_ATTRIBS) + " ATTRIBs");
    INIT_OCS_WCS_MATRIX(OCSAXIS);
    ATTRIBS = std::move(ATTS);
}

void Insert_::INIT_OCS_WCS_MATRIX(const Point3D& OCSAXIS)
{
    AXIS = OCSAXIS;
    const Point3D& N = OCSAXIS;
    constexpr double kSmallAxis = 1.0 / 64.0;
    const Point3D ax = (std::fabs(N.X) < kSmallAxis && std::fabs(N.Y) < kSmallAxis) ? normalize(cross(WCS_Y, N))
                                                                                    : normalize(cross(WCS_Z, N));
    const Point3D ay = normalize(cross(N, ax));
    Matrix m = MatrixMultiply(IDENTITY, ZRotateMatrix(std::cos(-ROTATION), std::sin(-ROTATION)));
    m = MatrixMultiply(m, ScaleMatrix(SCALE));
    m = MatrixMultiply(m, TranslateMatrix(P1));
    m = MatrixMultiply(m, CreateTransformation(ax, ay, N));
    if (!OCS_WCS)
        OCS_WCS = std::make_unique<Matrix>();
    *OCS_WCS = m;
}

void Insert_::UPDATE_BLOCK_LINKS(const Entity_List* BLIST)
{
    BLOCKLIST = BLIST;
    if (BLOCKNAME.empty())
        return;
    try {
        Block_& block = BLOCK();
        block.UPDATE_BLOCK_LINKS(BLIST);
        if (1 + block.INSERT_LEVELS() > MAX_INSERT_NESTING)
            throw too_deep(BLOCKNAME);
    } catch (DXF_block_exception& e) {
        if (!e.AT)
            e.AT = this;
        throw;
    }
}

Block_& Insert_::BLOCK() const
{
    if (BLOCKPTR)
        return *BLOCKPTR;
    if (BLOCKLIST)
        if (Block_* b = BLOCKLIST->Find_Block(BLOCKNAME)) {
            BLOCKPTR = b;
            return *b;
        }
    throw DXF_block_exception(Block_Link_Error::Not_Found, "Block reference " + BLOCKNAME + " not found");
}

void Insert_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Nesting_Guard guard;
    if (guard.too_deep())
        return;
    Matrix m;
    const Matrix* t = combine_transformations(OCS_WCS.get(), OCS, m);
    for (auto& a : ATTRIBS)
        a->DRAW(ACANVAS, MAP_FN, t);
    if (!BLOCKNAME.empty())
        BLOCK().DRAW(ACANVAS, MAP_FN, t);
}

void Insert_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN)
{
    DXF_Entity::WRITE_TO_DXF(IO, LAYER, MAP_FN);
    if (!OCS_WCS) // the head writes the axis only with a matrix; an insert always has one
        WRITE_DXF_POINT(IO, 210, AXIS);
    WRITE_DXF_POINT(IO, 10, P1);
    if (!BLOCKNAME.empty())
        IO.Text(2, BLOCKNAME);
    if (SCALE.X != 1 || SCALE.Y != 1 || SCALE.Z != 1) {
        IO.Real(41, SCALE.X);
        IO.Real(42, SCALE.Y);
        IO.Real(43, SCALE.Z);
    }
    if (ROTATION != 0)
        IO.Real(50, ROTATION * 180 / std::numbers::pi);
    if (ATTRIBS.empty()) {
        IO.Int(66, 0);
        return;
    }
    IO.Int(66, 1);
    for (auto& a : ATTRIBS)
        a->WRITE_TO_DXF(IO, LAYER, MAP_FN);
    IO.Raw(0, "SEQEND");
}

std::string Insert_::DETAILS() const
{
    Nesting_Guard guard;
    std::string s = Point_::DETAILS() + "\r\nBlock \t" + BLOCKNAME + "\r\nScaling\t" + Point3DToStr(SCALE) +
                    "\r\nRotation\t" + float_out(ROTATION * 180 / std::numbers::pi) + "\r\nAttribs \t" +
                    std::to_string(NUM_ATTRIBS());
    for (std::size_t i = 0; i < ATTRIBS.size() && s.size() < MAX_TEXT_BYTES; ++i)
        s += "\r\n\r\n" + std::to_string(i + 1) + " : " + ATTRIBS[i]->DETAILS();
    if (s.size() < MAX_TEXT_BYTES && !guard.too_deep()) {
        s += "\r\n\r\n----BLOCK-----\r\n";
        s += BLOCK().DETAILS();
        s += "\r\n---ENDBLOCK---";
    }
    return cut255(std::move(s));
}

} // namespace vm::dxf
