// Polylines, faces, solids and meshes. A mesh keeps all M x N vertices even when its first and
// last coincide (dropping one would break the row layout), a polyface refuses face indices past
// its vertices (they would be drawn from outside the list), and a polyline is never built
// without vertices.
#include "dxf/DXF_Entity_Helpers.h"
#include "dxf/DXF_Structs.h"

#include <cmath>
#include <utility>

namespace vm::dxf {

using detail::cut255;

namespace {

// Every polyline, face and mesh constructor runs this before storing points. It rejects zero
// vertices and any count above MAX_VERTICES_PER_POLYLINE.
void check_vertex_count(std::size_t n)
{
    if (n == 0)
        throw DXF_exception("A polyline needs at least one vertex");
    if (n > static_cast<std::size_t>(MAX_VERTICES_PER_POLYLINE))
        throw DXF_exception("Polyline contained more than " + std::to_string(MAX_VERTICES_PER_POLYLINE) + " vertices");
}

} // namespace

// An open list whose first and last points coincide becomes closed. For example, 5 points with the
// fifth equal to the first store 4 points with CLOSED set. A single point is never collapsed,
// because of the n > 1 check.
Polyline_::Polyline_(const Point3D& OCSAXIS, std::span<const Point3D> POINTS, std::int32_t COL, bool CLOSED_)
{
    // The count is checked on the input, before any repeated end point is dropped.
    check_vertex_count(POINTS.size());
    INIT_OCS_WCS_MATRIX(OCSAXIS);
    std::size_t n = POINTS.size();
    if (CLOSED_) {
        CLOSED = true;
    } else if (n > 1 && p1_eq_p2_3D(POINTS.front(), POINTS.back())) {
        CLOSED = true; // the repeated end point is dropped
        --n;
    }
    POLYPOINTS.assign(POINTS.begin(), POINTS.begin() + static_cast<std::ptrdiff_t>(n));
    SETCOLOUR_INDEX(COL);
}

// Keeps every point as given, with no closing check and no INIT_OCS_WCS_MATRIX call. Meshes use
// this because their row layout and face indices count every vertex.
Polyline_::Polyline_(Keep_All_Points, std::span<const Point3D> POINTS, std::int32_t COL)
{
    check_vertex_count(POINTS.size());
    POLYPOINTS.assign(POINTS.begin(), POINTS.end());
    SETCOLOUR_INDEX(COL);
}

// Produces one screen point per vertex in POLYPOINTS order, so indices into POLYPOINTS stay valid
// here. The mesh and polyface draws rely on this.
std::vector<ScreenPoint> Polyline_::map_vertices(const REAL_TO_SCREEN& MAP_FN, const Matrix* T) const
{
    std::vector<ScreenPoint> pts;
    pts.reserve(POLYPOINTS.size());
    for (const auto& p : POLYPOINTS)
        pts.push_back(MAP_FN(p, T).P);
    return pts;
}

void Polyline_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    const auto pts = map_vertices(MAP_FN, t);
    if (pts.empty())
        return;
    // A polygon joins the last vertex back to the first, so a dropped repeated end point still
    // shows as a closed outline.
    if (CLOSED)
        ACANVAS.Polygon(pts);
    else
        ACANVAS.Polyline(pts);
}

void Polyline_::DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    for (const auto& p : map_vertices(MAP_FN, t))
        draw_cross(ACANVAS, p);
}

void Polyline_::TRANSLATE(const Point3D& T)
{
    for (auto& p : POLYPOINTS)
        p = p1_plus_p2(p, T);
}

void Polyline_::QUANTIZE_COORDS(double EPSILON, std::uint8_t MASK)
{
    for (auto& p : POLYPOINTS) {
        if (MASK & 1)
            p.X = round_even(EPSILON * p.X) / EPSILON;
        if (MASK & 2)
            p.Y = round_even(EPSILON * p.Y) / EPSILON;
        if (MASK & 4)
            p.Z = round_even(EPSILON * p.Z) / EPSILON;
    }
}

void Polyline_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN)
{
    DXF_Entity::WRITE_TO_DXF(IO, LAYER, MAP_FN);
    // In the POLYLINE flags, 8 marks a 3D polyline and 1 a closed one. Group 66 = 1 says VERTEX
    // records follow, ending with SEQEND.
    IO.Int(70, CLOSED ? 9 : 8);
    IO.Int(66, 1);
    for (const auto& p : POLYPOINTS) {
        IO.Raw(0, "VERTEX");
        // Flag 32 marks a 3D polyline vertex.
        IO.Int(70, 32);
        IO.Text(8, LAYER);
        WRITE_DXF_POINT(IO, 10, p);
    }
    IO.Raw(0, "SEQEND");
}

// Points stop being added once the text reaches MAX_TEXT_BYTES, so a long polyline does not build
// text that cut255 would cut anyway.
std::string Polyline_::DETAILS() const
{
    std::string s = std::string(CLASS_NAME()) + "\r\n" + axis_text() + "\r\n" + (CLOSED ? "Closed" : "Open");
    for (const auto& p : POLYPOINTS) {
        if (s.size() >= MAX_TEXT_BYTES)
            break;
        s += "\r\n" + Point3DToStr(p);
    }
    return cut255(std::move(s));
}

void Polyline_::MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const
{
    for (const auto& p : POLYPOINTS) {
        max_bound(EMX, p);
        min_bound(EMN, p);
    }
}

double Polyline_::CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D& P) const
{
    // Starts at 1e10, so if every vertex is farther than that, 1e10 is returned.
    double best = 1e10;
    for (const auto& p : POLYPOINTS)
        best = dmin(sq_dist2D(p, P), best);
    return best;
}

// Returns P itself when no vertex is nearer than a squared distance of 1e10. On a tie the earlier
// vertex wins, because the comparison is strict.
Point3D Polyline_::CLOSEST_VERTEX(const Point3D& P) const
{
    double best = 1e10;
    Point3D found = P;
    for (const auto& p : POLYPOINTS)
        if (const double d = sq_dist2D(p, P); d < best) {
            best = d;
            found = p;
        }
    return found;
}

// Only the first vertex matching P moves, even when several coincide.
bool Polyline_::MOVE_POINT(const Point3D& P, const Point3D& NEWPOINT)
{
    for (auto& p : POLYPOINTS)
        if (p1_eq_p2_3D(p, P)) {
            p = NEWPOINT;
            return true;
        }
    return false;
}

// Even-odd test in XY: each edge crossing the ray from P toward +X flips the state. An open
// polyline is never inside.
bool Polyline_::IS_POINT_INSIDE_OBJECT2D(const Point3D& P) const
{
    if (!CLOSED || POLYPOINTS.empty())
        return false;
    bool inside = false;
    std::size_t j = POLYPOINTS.size() - 1;
    for (std::size_t i = 0; i < POLYPOINTS.size(); ++i) {
        const Point3D& pi = POLYPOINTS[i];
        const Point3D& pj = POLYPOINTS[j];
        // The half-open Y test counts a vertex shared by two edges only once. It also never passes
        // a horizontal edge, so the divisor is never zero. Example: square (0,0), (2,0), (2,2),
        // (0,2) with P (1,1); only the right edge lies to P's right, giving one flip, so P is
        // inside.
        if (((pi.Y <= P.Y && P.Y < pj.Y) || (pj.Y <= P.Y && P.Y < pi.Y)) &&
            P.X < (pj.X - pi.X) * (P.Y - pi.Y) / (pj.Y - pi.Y) + pi.X)
            inside = !inside;
        j = i;
    }
    return inside;
}

// ---- Face3D_ and Solid_ ------------------------------------------------------------------

Face3D_::Face3D_(std::span<const Point3D> POINTS, std::int32_t COL, bool CLOSED_)
    : Polyline_(WCS_Z, POINTS, COL, CLOSED_)
{
    // This runs after the base constructor has dropped a repeated end point, so four corners
    // followed by a copy of the first still pass.
    if (POLYPOINTS.size() > 4)
        throw DXF_exception("A face has at most four corners");
}

// Corners go to groups 10 to 13. A three-corner face repeats its third corner at 13, so all four
// groups are always written.
void Face3D_::write_face(DXF_Out& IO, std::string_view LAYER, std::string_view NAME)
{
    IO.Raw(0, NAME);
    IO.Text(8, LAYER);
    IO.Int(62, COLINX);
    for (std::size_t k = 0; k < POLYPOINTS.size(); ++k)
        WRITE_DXF_POINT(IO, 10 + static_cast<int>(k), POLYPOINTS[k]);
    if (POLYPOINTS.size() == 3)
        WRITE_DXF_POINT(IO, 13, POLYPOINTS[2]);
}

void Face3D_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    write_face(IO, LAYER, "3DFACE");
}

Solid_::Solid_(const Point3D& OCSAXIS, std::span<const Point3D> POINTS, std::int32_t COL, double T)
    : Face3D_(POINTS, COL, true), THICKNESS(T)
{
    // Face3D_ builds with WCS_Z, which leaves no matrix. The solid's own extrusion axis is applied
    // here.
    INIT_OCS_WCS_MATRIX(OCSAXIS);
}

void Solid_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    auto pts = map_vertices(MAP_FN, t);
    // The DXF order of a four-corner solid: the third and fourth corners swap places around it.
    if (pts.size() == 4)
        std::swap(pts[2], pts[3]);
    ACANVAS.Filled_Polygon(pts);
}

void Solid_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    write_face(IO, LAYER, "SOLID");
    // Thickness is written at group 39 as raw text from scientific_out.
    IO.Raw(39, scientific_out(THICKNESS));
}

std::string Solid_::DETAILS() const
{
    return cut255(Polyline_::DETAILS() + "\r\nThickness\t" + float_out(THICKNESS));
}

// ---- Polygon_mesh_ -----------------------------------------------------------------------

Polygon_mesh_::Polygon_mesh_(std::span<const Point3D> POINTS, std::int32_t MC, std::int32_t NC, std::int32_t CLOSEBITS,
                             std::int32_t COL)
    : Polyline_(Keep_All_Points{}, POINTS, COL), M(MC), N(NC), CLOSEM((CLOSEBITS & 1) != 0),
      CLOSEN((CLOSEBITS & 32) != 0)
{
    // The product is taken in 64 bits so two large counts cannot overflow: M 3 and N 4 need
    // exactly 12 points. CLOSEBITS bit 1 closes M and bit 32 closes N, the same bits WRITE_TO_DXF
    // puts in group 70.
    if (MC <= 0 || NC <= 0 || static_cast<std::int64_t>(MC) * NC != static_cast<std::int64_t>(POINTS.size()))
        throw DXF_exception("Polygon mesh of " + std::to_string(MC) + " x " + std::to_string(NC) +
                            " needs as many vertices, not " + std::to_string(POINTS.size()));
}

void Polygon_mesh_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    const auto pts = map_vertices(MAP_FN, t);
    const auto n = static_cast<std::size_t>(N);
    // Row i is the N consecutive points starting at i × N. CLOSEN joins each row's ends.
    for (std::size_t i = 0; i < static_cast<std::size_t>(M); ++i) {
        std::span<const ScreenPoint> row(pts.data() + i * n, n);
        if (CLOSEN)
            ACANVAS.Polygon(row);
        else
            ACANVAS.Polyline(row);
    }
    // Column j visits points j, N + j, 2N + j and so on; with M 2 and N 3 the columns run 0–3, 1–4
    // and 2–5. CLOSEM draws back to the column's row 0 point.
    for (std::size_t j = 0; j < n; ++j) {
        ACANVAS.Move_To(pts[j]);
        for (std::size_t k = 1; k < static_cast<std::size_t>(M); ++k)
            ACANVAS.Line_To(pts[k * n + j]);
        if (CLOSEM)
            ACANVAS.Line_To(pts[j]);
    }
}

void Polygon_mesh_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    IO.Raw(0, "POLYLINE");
    IO.Text(8, LAYER);
    IO.Int(62, COLINX);
    IO.Int(66, 1);
    // 16 marks a polygon mesh, plus 1 for closed in M and 32 for closed in N. Groups 71 and 72
    // give M and N so the rows can be rebuilt.
    IO.Int(70, 16 + (CLOSEM ? 1 : 0) + (CLOSEN ? 32 : 0));
    IO.Int(71, M);
    IO.Int(72, N);
    for (const auto& p : POLYPOINTS) {
        IO.Raw(0, "VERTEX");
        // Flag 64 marks a mesh vertex.
        IO.Int(70, 64);
        WRITE_DXF_POINT(IO, 10, p);
    }
    IO.Raw(0, "SEQEND");
}

std::string Polygon_mesh_::DETAILS() const
{
    return cut255("Polyline_ (polygon mesh)\r\n" + axis_text() + "\r\nVertices\t" + std::to_string(NUMVERTICES()) +
                  "\r\nM\t" + std::to_string(M) + "\r\nN\t" + std::to_string(N) + "\r\nClosed M\t" + BoolToStr(CLOSEM) +
                  "\r\nClosed N\t" + BoolToStr(CLOSEN));
}

// ---- Polyface_mesh_ ----------------------------------------------------------------------

Polyface_mesh_::Polyface_mesh_(std::span<const Point3D> POINTS, std::span<const POLYFACE> FACES, std::int32_t COL)
    : Polyline_(Keep_All_Points{}, POINTS, COL), FACELIST(FACES.begin(), FACES.end())
{
    // The face count and every index are checked here, so DRAW can index POLYPOINTS without an
    // upper-bound check. The message reports the index 1-based.
    if (FACELIST.size() > static_cast<std::size_t>(MAX_POLYFACE_FACES))
        throw DXF_exception("Polyface mesh contained more than " + std::to_string(MAX_POLYFACE_FACES) + " faces");
    for (const auto& f : FACELIST)
        for (const auto idx : f.NF)
            if (idx >= NUMVERTICES())
                throw DXF_exception("Polyface mesh face names vertex " + std::to_string(idx + 1) + " of " +
                                    std::to_string(NUMVERTICES()));
}

void Polyface_mesh_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    // Each face takes corners in order until a negative index, so at most four. Faces with no
    // corners are skipped, and the rest are drawn closed.
    for (const auto& f : FACELIST) {
        ScreenPoint corners[4];
        std::size_t n = 0;
        for (const auto idx : f.NF) {
            if (idx < 0)
                break;
            corners[n++] = MAP_FN(POLYPOINTS[static_cast<std::size_t>(idx)], t).P;
        }
        if (n > 0)
            ACANVAS.Polygon(std::span<const ScreenPoint>(corners, n));
    }
}

void Polyface_mesh_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    IO.Raw(0, "POLYLINE");
    IO.Text(8, LAYER);
    IO.Int(62, COLINX);
    IO.Int(66, 1);
    // 64 marks a polyface mesh. Group 71 holds the vertex count and 72 the face count. Vertices
    // carry flag 192 and face records 128.
    IO.Int(70, 64);
    IO.Int(71, NUMVERTICES());
    IO.Int(72, NUMFACES());
    for (const auto& p : POLYPOINTS) {
        IO.Raw(0, "VERTEX");
        IO.Int(70, 192);
        WRITE_DXF_POINT(IO, 10, p);
    }
    for (const auto& f : FACELIST) {
        IO.Raw(0, "VERTEX");
        IO.Int(70, 128);
        // Indices are written 1-based, so a stored -1 is written as 0.
        for (int k = 0; k < 4; ++k)
            IO.Int(71 + k, f.NF[static_cast<std::size_t>(k)] + 1);
    }
    IO.Raw(0, "SEQEND");
}

std::string Polyface_mesh_::DETAILS() const
{
    return cut255("Polyline_ (polyface mesh)\r\n" + axis_text() + "\r\nVertices\t" + std::to_string(NUMVERTICES()) +
                  "\r\nFaces\t" + std::to_string(NUMFACES()));
}

} // namespace vm::dxf
