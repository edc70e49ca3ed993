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
    // Too deep already: a long chain of blocks never recurses deeper than this. The block is
    // linked again when met nearer the top, where its own depth is found.
    if (g_linking.size() > static_cast<std::size_t>(MAX_INSERT_NESTING)) {
        insert_levels_ = MAX_INSERT_NESTING + 1;
        return;
    }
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
            ins->BLOCKLIST = BLIST;
            const int below = ins->BLOCKNAME.empty() ? 0 : ins->link_block(BLIST).INSERT_LEVELS();
            levels = std::max(levels, std::min(1 + below, MAX_INSERT_NESTING + 1));
        }
    insert_levels_ = levels;
    linked_to_ = BLIST;
}

namespace {

// Most a placement stretches a length: its largest singular value, exact for placements in
// the drawing plane (a rotation keeps lengths: nested turned blocks must not widen their reach
// level by level), otherwise bounded by the Frobenius norm of its linear part.
double stretch(const Matrix* T)
{
    if (!T)
        return 1.0;
    const auto& v = T->Val;
    if (v[0][2] == 0 && v[1][2] == 0 && v[2][0] == 0 && v[2][1] == 0) {
        const double sum = v[0][0] * v[0][0] + v[0][1] * v[0][1] + v[1][0] * v[1][0] + v[1][1] * v[1][1];
        const double det = v[0][0] * v[1][1] - v[0][1] * v[1][0];
        const double in_plane = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
        return std::max(in_plane, std::fabs(v[2][2])) * (1 + 1e-12);
    }
    double sum = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sum += v[i][j] * v[i][j];
    return std::sqrt(sum);
}

} // namespace

const Block_::Reach& Block_::MEMBER_REACH() const
{
    if (reach_found_ && reach_scale_ == SCALEFACTOR.X)
        return reach_;
    if (reach_finding_) // a block that reaches itself: never passed over
        return reach_ = {};
    reach_finding_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{reach_finding_};
    // Spheres around the members; the block's is centred among their centres and reaches the
    // farthest of them (no box between, whose corners would widen it at every level).
    std::vector<std::pair<Point3D, double>> parts;
    parts.reserve(ENTITIES.size());
    bool known = true;
    for (const auto& e : ENTITIES) {
        if (!known)
            break;
        if (const auto* ins = dynamic_cast<const Insert_*>(e.get())) {
            // An insert's attributes stay where their own coordinates put them.
            if (!ins->ATTRIBS.empty()) {
                known = false;
            } else if (!ins->BLOCKNAME.empty()) {
                try {
                    const Block_& child = ins->BLOCK();
                    const Reach& r = child.MEMBER_REACH();
                    Matrix m;
                    const Matrix* t = combine_transformations(child.OCS_WCS.get(), ins->PLACEMENT(), m);
                    known = r.KNOWN;
                    if (known)
                        parts.emplace_back(t ? TransformPoint(*t, r.CENTRE) : r.CENTRE, r.RADIUS * stretch(t));
                } catch (const DXF_exception&) {
                    known = false;
                }
            }
        } else if (dynamic_cast<const Attrib_*>(e.get()) || e->OCS_WCS) {
            known = false; // drawn at its own coordinates, or in a plane of its own
        } else if (const auto* t = dynamic_cast<const Text_*>(e.get())) {
            // As far as a text can reach from its point, whichever way it turns (a glyph is
            // rarely wider than one and a half heights; the label gap is 7 units).
            parts.emplace_back(t->ALIGN_PT, 7 + std::fabs(t->H) * 1.5 * (static_cast<double>(t->TEXTSTR.size()) + 1));
        } else if (const auto* c = dynamic_cast<const Circle_*>(e.get())) {
            parts.emplace_back(c->P1, std::fabs(c->RADIUS) * std::max(1.0, std::fabs(SCALEFACTOR.X)));
        } else {
            constexpr double kHuge = 1e300;
            Point3D mx{-kHuge, -kHuge, -kHuge}, mn{kHuge, kHuge, kHuge};
            try {
                e->MAX_MIN_EXTENTS(mx, mn);
            } catch (const DXF_exception&) {
                known = false;
            }
            if (known && mx.X >= mn.X && mx.Y >= mn.Y && mx.Z >= mn.Z)
                parts.emplace_back(Point3D{(mx.X + mn.X) / 2, (mx.Y + mn.Y) / 2, (mx.Z + mn.Z) / 2},
                                   std::hypot(mx.X - mn.X, mx.Y - mn.Y, mx.Z - mn.Z) / 2);
        }
    }
    reach_ = {};
    if (known) {
        Point3D lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
        for (const auto& [c, r] : parts) {
            lo = {std::min(lo.X, c.X), std::min(lo.Y, c.Y), std::min(lo.Z, c.Z)};
            hi = {std::max(hi.X, c.X), std::max(hi.Y, c.Y), std::max(hi.Z, c.Z)};
        }
        if (!parts.empty())
            reach_.CENTRE = {(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2, (lo.Z + hi.Z) / 2};
        for (const auto& [c, r] : parts)
            reach_.RADIUS = std::max(
                reach_.RADIUS, std::hypot(c.X - reach_.CENTRE.X, c.Y - reach_.CENTRE.Y, c.Z - reach_.CENTRE.Z) + r);
        reach_.KNOWN = std::isfinite(reach_.RADIUS);
    }
    reach_found_ = true;
    reach_scale_ = SCALEFACTOR.X;
    return reach_;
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
    OCS_WCS.reset(); // made again from the new values when next used
}

const Matrix* Insert_::PLACEMENT() const
{
    if (OCS_WCS)
        return OCS_WCS.get();
    const Point3D& N = AXIS;
    constexpr double kSmallAxis = 1.0 / 64.0;
    const Point3D ax = (std::fabs(N.X) < kSmallAxis && std::fabs(N.Y) < kSmallAxis) ? normalize(cross(WCS_Y, N))
                                                                                    : normalize(cross(WCS_Z, N));
    const Point3D ay = normalize(cross(N, ax));
    Matrix m = MatrixMultiply(IDENTITY, ZRotateMatrix(std::cos(-ROTATION), std::sin(-ROTATION)));
    m = MatrixMultiply(m, ScaleMatrix(SCALE));
    m = MatrixMultiply(m, TranslateMatrix(P1));
    m = MatrixMultiply(m, CreateTransformation(ax, ay, N));
    // The matrix is a cache of the placement fields: making it changes nothing a caller sees.
    auto& self = const_cast<Insert_&>(*this);
    self.OCS_WCS = std::make_unique<Matrix>(m);
    return OCS_WCS.get();
}

void Insert_::DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    PLACEMENT();
    Point_::DRAWVERTICES(ACANVAS, MAP_FN, OCS);
}

std::string Insert_::TOO_DEEP_TEXT(std::string_view NAME)
{
    return "Block " + std::string(NAME) + " is nested more than " + std::to_string(MAX_INSERT_NESTING) + " levels deep";
}

Block_& Insert_::link_block(const Entity_List* BLIST)
{
    BLOCKLIST = BLIST;
    try {
        Block_& block = BLOCK();
        block.UPDATE_BLOCK_LINKS(BLIST);
        return block;
    } catch (DXF_block_exception& e) {
        if (!e.AT)
            e.AT = this;
        throw;
    }
}

void Insert_::UPDATE_BLOCK_LINKS(const Entity_List* BLIST)
{
    BLOCKLIST = BLIST;
    if (BLOCKNAME.empty())
        return;
    if (1 + link_block(BLIST).INSERT_LEVELS() > MAX_INSERT_NESTING) {
        DXF_block_exception e(Block_Link_Error::Too_Deep, TOO_DEEP_TEXT(BLOCKNAME));
        e.AT = this;
        throw e;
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
    const Matrix* t = combine_transformations(PLACEMENT(), OCS, m);
    for (auto& a : ATTRIBS)
        a->DRAW(ACANVAS, MAP_FN, t);
    if (BLOCKNAME.empty())
        return;
    Block_& block = BLOCK();
    if (ACANVAS.Has_View()) {
        // A block wholly outside the view is passed over with all it nests.
        if (const Block_::Reach& r = block.MEMBER_REACH(); r.KNOWN) {
            Matrix mb;
            const Matrix* tb = combine_transformations(block.OCS_WCS.get(), t, mb);
            const Mapped_Point c = MAP_FN(r.CENTRE, tb);
            if (ACANVAS.Outside_View(c.P, r.RADIUS * stretch(tb) * c.SCALE + 2))
                return;
        }
    }
    block.DRAW(ACANVAS, MAP_FN, t);
}

void Insert_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN)
{
    DXF_Entity::WRITE_TO_DXF(IO, LAYER, MAP_FN);
    if (!OCS_WCS) // the head writes the axis only with a matrix, made on first use; an insert always writes it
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
    PLACEMENT(); // the description names the axis of every placed insert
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
