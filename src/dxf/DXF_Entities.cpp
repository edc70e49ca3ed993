// Entity base, points, lines, circles and arcs. The arbitrary axis algorithm is the
// DXF reference's (threshold 1/64). Circles and arcs take their pixel radius from the full
// transform, so they follow an insert's scale and rotation; a circle's SCALEFACTOR starts at
// (1, 1, 1), so one outside a block is drawn at its own size.
#include "base/TextCodec.h"
#include "dxf/DXF_Entity_Helpers.h"
#include "dxf/DXF_Structs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vm::dxf {

using detail::cut255;
using detail::placement_mirrors;
using detail::placement_scale;
using detail::trunc_pixel;

namespace {

// Count of entities constructed and not yet destroyed: each constructor adds one and the
// destructor takes one away.
long g_entities_alive = 0;

// When both X and Y of the normal are below this, the normal lies close to WCS Z, so WCS Z crossed
// with it would be nearly zero. WCS Y is crossed instead.
constexpr double kSmallAxis = 1.0 / 64.0; // arbitrary axis algorithm threshold

} // namespace

// The sign is dropped and the index wraps modulo DEF_COLS + 1, so any int32 picks a slot in the
// layer colour table. SETCOLOUR_INDEX still keeps the signed value in COLINX.
Colour colour_of_index(std::int32_t COL)
{
    // The value is widened to 64 bits before negating, because negating INT32_MIN in 32 bits would
    // overflow.
    const std::int64_t a = COL < 0 ? -static_cast<std::int64_t>(COL) : COL;
    return DXF_LAYER_COLOURS[static_cast<std::size_t>(a % (DEF_COLS + 1))];
}

// Marks a vertex with a small X of two diagonal strokes around P1. The DRAWVERTICES methods and
// Point_::DRAW use it.
void draw_cross(DXF_Canvas& ACANVAS, ScreenPoint P1)
{
    ACANVAS.Move_To({P1.X - 2, P1.Y - 2});
    ACANVAS.Line_To({P1.X + 3, P1.Y + 3});
    ACANVAS.Move_To({P1.X - 2, P1.Y + 2});
    ACANVAS.Line_To({P1.X + 3, P1.Y - 3});
}

// ---- DXF_Entity --------------------------------------------------------------------------

DXF_Entity::DXF_Entity()
{
    ++g_entities_alive;
}
DXF_Entity::~DXF_Entity()
{
    --g_entities_alive;
}
// Returns the live count kept by the constructor and destructor. It drops back only as entities
// made since an earlier reading are destroyed.
long DXF_Entity::ENTITIES_IN_EXISTENCE()
{
    return g_entities_alive;
}

// Every base virtual below calls this. A derived class that lacks an override therefore throws an
// exception naming the operation and the class, instead of silently doing nothing.
void DXF_Entity::abstract_operation(const char* name) const
{
    throw DXF_exception(std::string("Abstract operation ") + name + " of " + CLASS_NAME());
}

// Builds the OCS-to-WCS matrix from an extrusion direction. An axis equal to WCS Z leaves OCS_WCS
// null. OCS_AXIS, WRITE_TO_DXF and begin_draw read a null matrix as world coordinates.
void DXF_Entity::INIT_OCS_WCS_MATRIX(const Point3D& OCSAXIS)
{
    if (p1_eq_p2_3D(OCSAXIS, WCS_Z)) {
        OCS_WCS.reset();
        return;
    }
    const Point3D& N = OCSAXIS;
    // The OCS X axis is a world axis crossed with N. For example, N = (0.01, 0, 1) has both X and
    // Y below 1/64, so it takes the WCS Y branch.
    const Point3D ax = (std::fabs(N.X) < kSmallAxis && std::fabs(N.Y) < kSmallAxis) ? normalize(cross(WCS_Y, N))
                                                                                    : normalize(cross(WCS_Z, N));
    // N crossed with the X axis gives the Y axis, which completes a right-handed frame.
    const Point3D ay = normalize(cross(N, ax));
    // An existing matrix is overwritten in place, not allocated again.
    if (!OCS_WCS)
        OCS_WCS = std::make_unique<Matrix>();
    *OCS_WCS = CreateTransformation(ax, ay, N);
}

void DXF_Entity::UPDATE_BLOCK_LINKS(const Entity_List*)
{
    abstract_operation("UPDATE_BLOCK_LINKS");
}
void DXF_Entity::DRAW(DXF_Canvas&, const REAL_TO_SCREEN&, const Matrix*)
{
    abstract_operation("DRAW");
}
void DXF_Entity::DRAWVERTICES(DXF_Canvas&, const REAL_TO_SCREEN&, const Matrix*)
{
    abstract_operation("DRAWVERTICES");
}
void DXF_Entity::TRANSLATE(const Point3D&)
{
    abstract_operation("TRANSLATE");
}
void DXF_Entity::QUANTIZE_COORDS(double, std::uint8_t)
{
    abstract_operation("QUANTIZE_COORDS");
}
std::string DXF_Entity::DETAILS() const
{
    abstract_operation("DETAILS");
}
void DXF_Entity::MAX_MIN_EXTENTS(Point3D&, Point3D&) const
{
    abstract_operation("MAX_MIN_EXTENTS");
}
double DXF_Entity::CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D&) const
{
    abstract_operation("CLOSEST_VERTEX_SQUARE_DISTANCE_2D");
}
Point3D DXF_Entity::CLOSEST_VERTEX(const Point3D&) const
{
    abstract_operation("CLOSEST_VERTEX");
}

// COLINX keeps the index as given, sign included, while COLOUR comes from its absolute value. So
// -5 and 5 draw alike but write different values at group 62.
void DXF_Entity::SETCOLOUR_INDEX(std::int32_t COL)
{
    COLINX = COL;
    COLOUR = colour_of_index(COL);
}

// The search runs from the top index down and stops at the first hit, so a colour found at several
// indices gets the highest one. A colour not in the table leaves COLINX at 0, while COLOUR keeps
// the exact value.
void DXF_Entity::SETCOLOUR(Colour COL)
{
    COLOUR = COL;
    COLINX = 0;
    for (int i = DEF_COLS; i >= 0; --i)
        if (DXF_LAYER_COLOURS[static_cast<std::size_t>(i)] == COL) {
            COLINX = i;
            break;
        }
}

// The DXF type name is the class name with its last character removed, upper-cased: a class name
// "Line_" would give "LINE".
std::string DXF_Entity::PROPER_NAME() const
{
    std::string_view name = CLASS_NAME();
    name.remove_suffix(1);
    return UpperAscii(name);
}

// A DXF point puts its coordinates at N, N + 10 and N + 20. So N = 10 writes codes 10, 20, 30; N =
// 11 writes 11, 21, 31; and N = 210 writes 210, 220, 230.
void DXF_Entity::WRITE_DXF_POINT(DXF_Out& IO, int N, const Point3D& P) const
{
    IO.Real(N, P.X);
    IO.Real(N + 10, P.Y);
    IO.Real(N + 20, P.Z);
}

// Writes the header every entity record starts with: the type at group 0, the layer at 8 and the
// colour index at 62. The extrusion direction at 210 is written only when an OCS matrix exists.
// The mapper is not used.
void DXF_Entity::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    IO.Raw(0, PROPER_NAME());
    IO.Text(8, LAYER);
    IO.Int(62, COLINX);
    if (OCS_WCS)
        WRITE_DXF_POINT(IO, 210, OCS_AXIS());
}

// Row 2 holds the normal because INIT_OCS_WCS_MATRIX passes N as the third axis to
// CreateTransformation.
Point3D DXF_Entity::OCS_AXIS() const
{
    if (!OCS_WCS)
        return WCS_Z;
    const auto& n = OCS_WCS->Val[2];
    return {n[0], n[1], n[2]};
}

std::string DXF_Entity::axis_text() const
{
    return OCS_WCS ? "OCS Axis " + Point3DToStr(OCS_AXIS()) : std::string("WCS");
}

// Shared first step of every DRAW. It combines the entity's own OCS matrix with the placement
// passed in, possibly writing the result into STORAGE. The caller's local Matrix must therefore
// outlive every use of the returned pointer. The pen is changed only when its colour differs.
const Matrix* DXF_Entity::begin_draw(DXF_Canvas& ACANVAS, const Matrix* OCS, Matrix& storage) const
{
    const Matrix* t = combine_transformations(OCS_WCS.get(), OCS, storage);
    if (ACANVAS.Pen_Colour() != COLOUR)
        ACANVAS.Set_Pen_Colour(COLOUR);
    return t;
}

// ---- Point_ ------------------------------------------------------------------------------

Point_::Point_(const Point3D& OCSAXIS, const Point3D& P, std::int32_t COL) : P1(P)
{
    // The colour is set first, then the OCS matrix for the given axis.
    SETCOLOUR_INDEX(COL);
    INIT_OCS_WCS_MATRIX(OCSAXIS);
}

void Point_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    draw_cross(ACANVAS, MAP_FN(P1, t).P);
}

void Point_::DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    // The qualified call skips virtual dispatch, so a derived class that inherits this method
    // still marks only P1.
    Point_::DRAW(ACANVAS, MAP_FN, OCS);
}

void Point_::TRANSLATE(const Point3D& T)
{
    P1 = p1_plus_p2(P1, T);
}

namespace {
// Snaps each coordinate picked by MASK (bit 1 X, bit 2 Y, bit 4 Z) to a grid of 1/eps: scale up,
// round with round_even, scale back. For example, eps 4 gives quarter units. Unmasked coordinates
// are left as they are.
void quantize(Point3D& p, double eps, std::uint8_t mask)
{
    if (mask & 1)
        p.X = round_even(eps * p.X) / eps;
    if (mask & 2)
        p.Y = round_even(eps * p.Y) / eps;
    if (mask & 4)
        p.Z = round_even(eps * p.Z) / eps;
}
} // namespace

void Point_::QUANTIZE_COORDS(double EPSILON, std::uint8_t MASK)
{
    quantize(P1, EPSILON, MASK);
}

// Writes the base header, then the first point at groups 10, 20, 30. Derived writers add their own
// groups after this. The base call is qualified, so no override is re-entered.
void Point_::write_point_record(DXF_Out& IO, std::string_view LAYER)
{
    DXF_Entity::WRITE_TO_DXF(IO, LAYER, {});
    WRITE_DXF_POINT(IO, 10, P1);
}

void Point_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    write_point_record(IO, LAYER);
}

// Lines are joined with CR LF, and cut255 keeps the text within MAX_TEXT_BYTES.
std::string Point_::DETAILS() const
{
    return cut255(std::string(CLASS_NAME()) + "\r\n" + axis_text() + "\r\n" + Point3DToStr(P1));
}

// Only widens the running bounds passed in and never resets them, so the caller seeds them before
// the first entity.
void Point_::MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const
{
    max_bound(EMX, P1);
    min_bound(EMN, P1);
}

double Point_::CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D& P) const
{
    return sq_dist2D(P1, P);
}

// A point has one vertex, so the query position is ignored.
Point3D Point_::CLOSEST_VERTEX(const Point3D&) const
{
    return P1;
}

// P1 moves only when it matches P under p1_eq_p2_3D. The result tells the caller whether this
// entity held the point.
bool Point_::MOVE_POINT(const Point3D& P, const Point3D& NEWPOINT)
{
    if (!p1_eq_p2_3D(P1, P))
        return false;
    P1 = NEWPOINT;
    return true;
}

// ---- Line_ -------------------------------------------------------------------------------

Line_::Line_(const Point3D& P_1, const Point3D& P_2, std::int32_t COL) : Point_(WCS_Z, P_1, COL), P2(P_2) {}

// Lines pass WCS_Z to Point_, so they have no OCS matrix and t is just the placement passed in.
void Line_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    ACANVAS.Move_To(MAP_FN(P1, t).P);
    ACANVAS.Line_To(MAP_FN(P2, t).P);
}

// Crosses both ends under the same transform that DRAW uses.
void Line_::DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    draw_cross(ACANVAS, MAP_FN(P1, t).P);
    draw_cross(ACANVAS, MAP_FN(P2, t).P);
}

void Line_::TRANSLATE(const Point3D& T)
{
    P1 = p1_plus_p2(P1, T);
    P2 = p1_plus_p2(P2, T);
}

void Line_::QUANTIZE_COORDS(double EPSILON, std::uint8_t MASK)
{
    quantize(P1, EPSILON, MASK);
    quantize(P2, EPSILON, MASK);
}

void Line_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    write_point_record(IO, LAYER);
    WRITE_DXF_POINT(IO, 11, P2);
}

std::string Line_::DETAILS() const
{
    return cut255(Point_::DETAILS() + "\r\n" + Point3DToStr(P2));
}

void Line_::MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const
{
    Point_::MAX_MIN_EXTENTS(EMX, EMN);
    max_bound(EMX, P2);
    min_bound(EMN, P2);
}

double Line_::CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D& P) const
{
    // Squared XY distances are compared, so no square root is taken and Z plays no part.
    return dmin(sq_dist2D(P1, P), sq_dist2D(P2, P));
}

Point3D Line_::CLOSEST_VERTEX(const Point3D& P) const
{
    // The strict comparison sends ties to P2.
    return sq_dist2D(P1, P) < sq_dist2D(P2, P) ? P1 : P2;
}

bool Line_::MOVE_POINT(const Point3D& P, const Point3D& NEWPOINT)
{
    // P1 is tried first, so when both ends match P only P1 moves.
    if (Point_::MOVE_POINT(P, NEWPOINT))
        return true;
    if (!p1_eq_p2_3D(P2, P))
        return false;
    P2 = NEWPOINT;
    return true;
}

// ---- Circle_ and Arc_ --------------------------------------------------------------------

Circle_::Circle_(const Point3D& OCSAXIS, const Point3D& P_1, double RADIUS_, std::int32_t COL)
    : Point_(OCSAXIS, P_1, COL), RADIUS(RADIUS_)
{
}

void Circle_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    const Mapped_Point pa = MAP_FN(P1, t);
    // Pixel radius = SCALEFACTOR.X × RADIUS × the mapper's scale at the centre × the placement's
    // uniform scale. For example, RADIUS 2, SCALE 10 and a placement with XY determinant 9 (scale
    // 3) give 60 pixels.
    const double crad = round_even(SCALEFACTOR.X * RADIUS * pa.SCALE * placement_scale(t));
    // A circle whose square, grown by two pixels, misses the view is skipped.
    if (ACANVAS.Outside_View(pa.P, std::fabs(crad) + 2))
        return;
    // A radius of one pixel or less, a negative one, or one of 1e8 or more becomes a single pixel.
    // The upper limit keeps the int cast in range.
    if (crad > 1 && crad < 1e8)
        DrawArc(ACANVAS, pa.P, static_cast<int>(crad), 0, 360);
    else
        ACANVAS.Set_Pixel(pa.P, ACANVAS.Pen_Colour());
}

// Turns a start and a sweep in degrees into the two end points that Canvas Arc takes, using the
// circle's bounding square. A zero or negative sweep swaps the angles: start 90 with sweep -45
// draws from 45 to 90.
void Circle_::DrawArc(DXF_Canvas& ACANVAS, ScreenPoint CENTER, int CRADIUS, double DSTARTDEGREES, double DSWEEPDEGREES)
{
    double start = DSTARTDEGREES;
    double end = DSTARTDEGREES + DSWEEPDEGREES;
    if (DSWEEPDEGREES <= 0)
        std::swap(start, end);
    start *= DEGREETORADIANS;
    end *= DEGREETORADIANS;
    auto r = [](double v) { return static_cast<int>(std::lround(v)); }; // halves away from zero
    // The sine is subtracted from the centre's Y, so canvas Y runs opposite to the angle's Y.
    const ScreenPoint ps{CENTER.X + r(std::cos(start) * CRADIUS), CENTER.Y - r(std::sin(start) * CRADIUS)};
    const ScreenPoint pe{CENTER.X + r(std::cos(end) * CRADIUS), CENTER.Y - r(std::sin(end) * CRADIUS)};
    ACANVAS.Arc({CENTER.X - CRADIUS, CENTER.Y - CRADIUS}, {CENTER.X + CRADIUS, CENTER.Y + CRADIUS}, ps, pe);
}

void Circle_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    write_point_record(IO, LAYER);
    // Only RADIUS is written, at group 40.
    IO.Real(40, RADIUS);
}

std::string Circle_::DETAILS() const
{
    return cut255(Point_::DETAILS() + "\r\nRadius = " + float_out(RADIUS));
}

// The box is the centre ± RADIUS in X and Y, taken from P1 as stored, without the OCS matrix.
void Circle_::MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const
{
    max_bound(EMX, p1_plus_p2(P1, {RADIUS, RADIUS, 0}));
    min_bound(EMN, p1_minus_p2(P1, {RADIUS, RADIUS, 0}));
}

bool Circle_::IS_POINT_INSIDE_OBJECT2D(const Point3D& P) const
{
    // A point on the circle counts as inside, and Z is ignored.
    return dist2D(P, P1) <= RADIUS;
}

// The angles arrive in degrees and are stored in radians: 90 becomes π/2.
Arc_::Arc_(const Point3D& OCSAXIS, const Point3D& P_1, double RADIUS_, double SA, double EA, std::int32_t COL)
    : Circle_(OCSAXIS, P_1, RADIUS_, COL), ANGLE1(SA * std::numbers::pi / 180), ANGLE2(EA * std::numbers::pi / 180)
{
}

void Arc_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    const Matrix* t = begin_draw(ACANVAS, OCS, m);
    const double R = RADIUS;
    const Mapped_Point c = MAP_FN(P1, t);
    // Pixel radius = the mapper's scale at the centre × the placement's uniform scale.
    const double rpix = R * c.SCALE * placement_scale(t);
    // The end points go through the same transform as the centre, so they follow the placement's
    // rotation.
    ScreenPoint pw = MAP_FN({P1.X + R * std::cos(ANGLE1), P1.Y + R * std::sin(ANGLE1), P1.Z}, t).P;
    ScreenPoint px = MAP_FN({P1.X + R * std::cos(ANGLE2), P1.Y + R * std::sin(ANGLE2), P1.Z}, t).P;
    // Rounds a positive radius to the nearest pixel: 4.6 + 0.5 = 5.1, which truncates to 5.
    const int ri = trunc_pixel(rpix + 0.5);
    if (ACANVAS.Outside_View(c.P, std::fabs(rpix) + 2))
        return;
    // As with circles, radii outside the range become a single pixel.
    if (ri >= 1 && ri < 100000000) {
        if (placement_mirrors(t)) // a mirrored placement turns the arc clockwise
            std::swap(pw, px);
        ACANVAS.Arc({c.P.X - ri, c.P.Y + ri}, {c.P.X + ri, c.P.Y - ri}, pw, px);
    } else {
        ACANVAS.Set_Pixel(c.P, ACANVAS.Pen_Colour());
    }
}

void Arc_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    write_point_record(IO, LAYER);
    IO.Real(40, RADIUS);
    // The angles are converted back to degrees for groups 50 and 51.
    IO.Real(50, ANGLE1 * 180 / std::numbers::pi);
    IO.Real(51, ANGLE2 * 180 / std::numbers::pi);
}

std::string Arc_::DETAILS() const
{
    // The angles are shown as stored, in radians.
    return cut255(Circle_::DETAILS() + "\r\nAngle 1 = " + float_out(ANGLE1) + "\r\nAngle 2 = " + float_out(ANGLE2));
}

// Grows the bounds by both end points and by each axis point (0, 90, 180, 270 degrees) met going
// counter-clockwise from start to end. These points use Z 0.
void Arc_::MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const
{
    const double R = RADIUS;
    auto at = [&](double rad) {
        const Point3D p{P1.X + R * std::cos(rad), P1.Y + R * std::sin(rad), 0};
        max_bound(EMX, p);
        min_bound(EMN, p);
    };
    at(ANGLE1);
    at(ANGLE2);
    // Angles outside 0..360 are reduced first, so the quarter walk below always ends.
    auto reduced_deg = [](double rad) {
        double d = std::fmod(rad * 180 / std::numbers::pi, 360.0);
        if (d < 0)
            d += 360;
        return std::isfinite(d) ? static_cast<int>(d) : 0;
    };
    const int d1 = reduced_deg(ANGLE1);
    const int d2 = reduced_deg(ANGLE2);
    // last is the first multiple of 90 at or above the end angle, and b the first strictly above
    // the start, both mod 360. For example, start 30 and end 200 give b 90 and last 270, so 90 and
    // 180 are added.
    int last = ((d2 + 89) / 90) * 90 % 360;
    int b = ((d1 + 90) / 90) * 90 % 360;
    // The guard caps the walk at four axis points.
    for (int guard = 0; b != last && guard < 4; ++guard) {
        at(b * std::numbers::pi / 180);
        b = (b + 90) % 360;
    }
}

} // namespace vm::dxf
