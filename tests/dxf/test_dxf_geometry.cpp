// Geometry helpers, number texts, colours, matrices and what entities draw on a canvas.
#include "dxf/DXF_Containers.h"
#include "dxf/DXF_Recording_Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace vm::dxf {
namespace {

constexpr double kCoordTol = 1e-12; // drawing units, for exact-arithmetic results

// Each axis is checked on its own, so a failure names the coordinate that is off, and Z is
// compared even where a helper only works in the plane.
void expect_point(const Point3D& got, const Point3D& want, double tol = kCoordTol)
{
    EXPECT_NEAR(got.X, want.X, tol);
    EXPECT_NEAR(got.Y, want.Y, tol);
    EXPECT_NEAR(got.Z, want.Z, tol);
}

// One row of the float_out table; the name becomes the test's suffix through the lambda below, so
// each must be unique and a valid identifier.
struct Float_Case {
    const char* name;
    double value;
    const char* text;
};

class Float_Out : public ::testing::TestWithParam<Float_Case> {};

// 0.0625 is 1/16, so it is held exactly in binary and is a true tie: it goes to 0.063 and -0.063.
// -0.0001 rounds to zero but keeps its minus, while -0.0 itself prints plain 0.000.
// 1.2345678901234567e20 shows that digits past the seventeenth print as zeros.
TEST_P(Float_Out, WritesThreeDecimalsHalfAwayFromZero)
{
    EXPECT_EQ(float_out(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Float_Out,
    ::testing::Values(
        Float_Case{"half_up", 2.5, "2.500"}, Float_Case{"large_negative_half", -1234567.5, "-1234567.500"},
        Float_Case{"zero", 0.0, "0.000"}, Float_Case{"exact_tie_away_from_zero", 0.0625, "0.063"},
        Float_Case{"negative_tie", -0.0625, "-0.063"}, Float_Case{"negative_rounds_to_zero", -0.0001, "-0.000"},
        Float_Case{"negative_zero_is_zero", -0.0, "0.000"}, Float_Case{"not_a_tie_in_binary", 2.0005, "2.001"},
        Float_Case{"ten_to_ten", 1e10, "10000000000.000"},
        Float_Case{"seventeen_digits_then_zeros", 1.2345678901234567e20, "123456789012345670000.000"}),
    [](const auto& info) { return std::string(info.param.name); });

// float_out has no text for NaN or infinity, so both must throw DXF_exception rather than return a
// string.
TEST(Float_Out, RefusesValuesWithoutText)
{
    EXPECT_THROW(float_out(std::numeric_limits<double>::quiet_NaN()), DXF_exception);
    EXPECT_THROW(float_out(std::numeric_limits<double>::infinity()), DXF_exception);
}

TEST(Number_Texts, GeneralScientificAndDescriptionForms)
{
    // general_out drops trailing zeros and the point; 123456789012345 (15 digits) stays plain,
    // while 1e15 (16 digits) turns to the exponent form with a sign and two digits.
    EXPECT_EQ(general_out(1e10), "10000000000");
    EXPECT_EQ(general_out(-1e10), "-10000000000");
    EXPECT_EQ(general_out(-45), "-45");
    EXPECT_EQ(general_out(56.5), "56.5");
    // Plain down to 1e-5 (printf's %G would turn to the exponent below 1e-4).
    EXPECT_EQ(general_out(0.0001), "0.0001");
    EXPECT_EQ(general_out(0.00005), "0.00005");
    EXPECT_EQ(general_out(-0.000012345), "-0.000012345");
    EXPECT_EQ(general_out(0.00001), "0.00001");
    // 5e-6 is the first value here below 1e-5, so it is the first to use the exponent.
    EXPECT_EQ(general_out(0.000005), "5E-06");
    EXPECT_EQ(general_out(123456789012345), "123456789012345");
    EXPECT_EQ(general_out(1e15), "1E+15");
    // scientific_out puts a blank where a minus would go, writes 16 decimals and a signed
    // three-digit exponent, so every value has the same width.
    EXPECT_EQ(scientific_out(2.5), " 2.5000000000000000E+000");
    EXPECT_EQ(scientific_out(0), " 0.0000000000000000E+000");
    EXPECT_EQ(scientific_out(-0.03125), "-3.1250000000000000E-002");
    // Descriptions round to two decimals: 1234.567 shows as 1234.57.
    EXPECT_EQ(Point3DToStr({1, 2.5, 0}), "(1.00, 2.50, 0.00)");
    // Descriptions take the user's decimal separator; files never do.
    set_user_decimal_separator(",");
    EXPECT_EQ(Point3DToStr({1, -2.5, 1234.567}), "(1,00, -2,50, 1234,57)");
    // DETAILS joins its lines with CR LF and uses the same separator as Point3DToStr.
    EXPECT_EQ(Point_(WCS_Z, {0.5, 0, 0}, 1).DETAILS(), "Point_\r\nWCS\r\n(0,50, 0,00, 0,00)");
    EXPECT_EQ(float_out(0.5), "0.500");
    // The separator is shared state for all later tests; the empty string puts back the point, as
    // the next check proves, so it must be reset before the test ends.
    set_user_decimal_separator("");
    EXPECT_EQ(Point3DToStr({1, 2.5, 0}), "(1.00, 2.50, 0.00)");
    EXPECT_STREQ(BoolToStr(true), "TRUE");
}

TEST(Geometry, HelpersOnTheirEdgeCases)
{
    // With 2 as the first argument each coordinate lands on a whole number here: 0.25 goes to 0,
    // 0.75 to 1 and 1.25 to 1.
    expect_point(set_accuracy(2, {0.25, 0.75, 1.25}), {0, 1, 1});
    // Z is ignored: (0, 0) to (3, 4) is 5 and its square 25, though the Z values differ by 7.
    EXPECT_DOUBLE_EQ(dist2D({0, 0, 5}, {3, 4, -2}), 5);
    EXPECT_DOUBLE_EQ(sq_dist2D({0, 0, 5}, {3, 4, -2}), 25);
    // The comparison is exact: 0.1 + 0.2 differs from 0.3 in its last bit, so the points count as
    // different.
    EXPECT_FALSE(p1_eq_p2_3D({0.1 + 0.2, 0, 0}, {0.3, 0, 0}));
    EXPECT_FALSE(p1_eq_p2_3D({std::nan(""), 0, 0}, {std::nan(""), 0, 0}));
    // A zero vector has no direction, so normalize throws rather than divide by zero length.
    EXPECT_THROW(normalize({0, 0, 0}), DXF_exception);
    Point3D hi{0, 0, 0};
    // A NaN coordinate leaves the bound as it is: X stays 0, Y rises to 2, and Z stays 0 because
    // -1 is lower.
    max_bound(hi, {std::nan(""), 2, -1});
    expect_point(hi, {0, 2, 0});
}

TEST(Matrices, RowVectorConvention)
{
    const Point3D a{1, 2, 3}, b{-4, 5, 0.5};
    // Under the row-vector convention two translations in a row equal one translation by their
    // sum; all 16 entries are compared.
    const Matrix ab = MatrixMultiply(TranslateMatrix(a), TranslateMatrix(b));
    const Matrix sum = TranslateMatrix(p1_plus_p2(a, b));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_DOUBLE_EQ(ab.Val[r][c], sum.Val[r][c]);
    expect_point(TransformPoint(IDENTITY, {7, 8, 9}), {7, 8, 9});
    // ZRotateMatrix turns clockwise for a positive sine.
    expect_point(TransformPoint(ZRotateMatrix(0, 1), {1, 0, 0}), {0, -1, 0});

    // When one side is null, update_transformations hands back the other pointer itself, so the
    // result may alias the caller's matrix.
    Matrix own = TranslateMatrix({1, 0, 0});
    EXPECT_EQ(update_transformations(nullptr, nullptr), nullptr);
    EXPECT_EQ(update_transformations(&own, nullptr), &own);
    EXPECT_EQ(update_transformations(nullptr, &own), &own);
}

// has_matrix says whether the entity must build an OCS_WCS matrix; for the world Z axis none is
// made and object points are world points.
struct Axis_Case {
    const char* name;
    Point3D axis;
    bool has_matrix;
    Point3D object_point;
    Point3D world_point;
};

class Arbitrary_Axis : public ::testing::TestWithParam<Axis_Case> {};

TEST_P(Arbitrary_Axis, MapsObjectToWorld)
{
    const auto& p = GetParam();
    Point_ e(p.axis, p.object_point, 1);
    ASSERT_EQ(e.OCS_WCS != nullptr, p.has_matrix);
    // Without a matrix the object point is used as it stands, the same path a caller takes for a
    // WCS entity.
    const Point3D w = e.OCS_WCS ? TransformPoint(*e.OCS_WCS, p.object_point) : p.object_point;
    expect_point(w, p.world_point, 1e-12);
}

// For the -Z axis Ax is Wy x N = (-1, 0, 0) and Ay = N x Ax = (0, 1, 0), so (1, 2, 3) maps to (-1,
// 2, -3). At the threshold Ax is Wz x N, which points along world Y, so object (1, 0, 0) lands on
// (0, 1, 0).
INSTANTIATE_TEST_SUITE_P(Table, Arbitrary_Axis,
                         ::testing::Values(Axis_Case{"world_z", {0, 0, 1}, false, {1, 2, 3}, {1, 2, 3}},
                                           Axis_Case{"minus_z_mirrors", {0, 0, -1}, true, {1, 2, 3}, {-1, 2, -3}},
                                           // 1/64 exactly is not small: Ax from the world Z axis.
                                           Axis_Case{"x_at_threshold", {0.015625, 0, 1}, true, {1, 0, 0}, {0, 1, 0}},
                                           // just below: Ax from the world Y axis, close to the world X axis.
                                           Axis_Case{"x_below_threshold",
                                                     {0.0156, 0, 1},
                                                     true,
                                                     {1, 0, 0},
                                                     {1 / std::sqrt(1 + 0.0156 * 0.0156), 0,
                                                      -0.0156 / std::sqrt(1 + 0.0156 * 0.0156)}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Colours, TableAndBothDirections)
{
    Point_ p(WCS_Z, {}, 0);
    // A colour found in the table takes its index: black gives 7 and 0x808080 gives 12.
    p.SETCOLOUR(0x000000);
    EXPECT_EQ(p.COLINX, 7);
    p.SETCOLOUR(0x808080);
    EXPECT_EQ(p.COLINX, 12);
    // An RGB value not in the table gives index 0 and is kept as the colour itself.
    p.SETCOLOUR(0x123456);
    EXPECT_EQ(p.COLINX, 0);
    EXPECT_EQ(p.COLOUR, 0x123456);
    p.SETCOLOUR_INDEX(BYLAYER);
    EXPECT_EQ(p.COLOUR, 0xFF00FF);
    // An index sets COLOUR from the table, so index 13 gives black.
    p.SETCOLOUR_INDEX(13);
    EXPECT_EQ(p.COLOUR, 0x000000);
    // A layer that is off has a negative number: it keeps it and shows its colour.
    p.SETCOLOUR_INDEX(-5);
    EXPECT_EQ(p.COLINX, -5);
    EXPECT_EQ(p.COLOUR, 0xFF0000);
    // The most negative int32 has no positive counterpart in int32; this row checks that the index
    // is still kept exactly as given.
    p.SETCOLOUR_INDEX(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(p.COLINX, std::numeric_limits<std::int32_t>::min());
}

TEST(Entities, NamesCountsAndVertices)
{
    // PROPER_NAME gives the DXF record name, which need not match the class name: Face3D_ gives
    // "3DFACE".
    Text_ t(WCS_Z, {}, {}, "A", 1, 0, 0, VA_TOP);
    Attdef_ d(WCS_Z, {}, {}, "A", "T", "P", 0, 0, 1, 0);
    Face3D_ f(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0, true);
    EXPECT_EQ(t.PROPER_NAME(), "TEXT");
    EXPECT_EQ(d.PROPER_NAME(), "ATTDEF");
    EXPECT_EQ(f.PROPER_NAME(), "3DFACE");

    Line_ l({0, 0, 0}, {2, 0, 0}, 1);
    EXPECT_EQ(l.OCS_WCS, nullptr);
    expect_point(l.CLOSEST_VERTEX({1, 5, 0}), {2, 0, 0}); // a tie goes to P2
    Line_ same({3, 3, 0}, {3, 3, 0}, 1);
    // On a zero-length line both ends match the point; only P1 moves, and the call reports
    // success.
    EXPECT_TRUE(same.MOVE_POINT({3, 3, 0}, {9, 9, 0}));
    expect_point(same.P1, {9, 9, 0});
    expect_point(same.P2, {3, 3, 0});

    Point_ q(WCS_Z, {1.25, 1.25, 1.25}, 0);
    // Only Y changes, from 1.25 to 1.2; X and Z keep their values.
    q.QUANTIZE_COORDS(10, 2);
    expect_point(q.P1, {1.25, 1.2, 1.25});
    EXPECT_THROW(q.UPDATE_BLOCK_LINKS(nullptr), DXF_exception); // not a block or insert
}

TEST(Polylines, ClosingRuleAndInsideTest)
{
    const std::vector<Point3D> five{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // The first and last points are equal, so the polyline counts as closed though false was
    // passed, and the repeated last point is dropped: 5 points give 4 vertices.
    Polyline_ open_given(WCS_Z, five, 0, false);
    EXPECT_TRUE(open_given.CLOSED);
    EXPECT_EQ(open_given.NUMVERTICES(), 4);
    // Already marked closed, the same five points are kept as given.
    Polyline_ closed_given(WCS_Z, five, 0, true);
    EXPECT_EQ(closed_given.NUMVERTICES(), 5);
    // One point keeps its vertex: a polyline is never left without one.
    Polyline_ single(WCS_Z, std::vector<Point3D>{{1, 1, 0}}, 0, false);
    EXPECT_EQ(single.NUMVERTICES(), 1);
    // Without a single point the constructor throws.
    EXPECT_THROW(Polyline_(WCS_Z, std::vector<Point3D>{}, 0, false), DXF_exception);

    EXPECT_TRUE(open_given.IS_POINT_INSIDE_OBJECT2D({5, 5, 0}));
    EXPECT_FALSE(open_given.IS_POINT_INSIDE_OBJECT2D({15, 5, 0}));
    // The edge test is half-open: a point on the left edge at x = 0 is inside, one on the right
    // edge at x = 10 is not.
    EXPECT_TRUE(open_given.IS_POINT_INSIDE_OBJECT2D({0, 5, 0}));
    EXPECT_FALSE(open_given.IS_POINT_INSIDE_OBJECT2D({10, 5, 0}));
    Polyline_ three(WCS_Z, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0, false);
    // Three segments are counted for the three vertices, though the polyline counts as open.
    EXPECT_EQ(three.COUNT_LINES(), 3);
    EXPECT_EQ(three.COUNT_POLYS_OPEN(), 1);
    // (0.9, 0.1) lies within the triangle the vertices span, yet the answer is false because the
    // polyline is open.
    EXPECT_FALSE(three.IS_POINT_INSIDE_OBJECT2D({0.9, 0.1, 0}));
    Polyline_ tie(WCS_Z, std::vector<Point3D>{{-1, 0, 0}, {1, 0, 0}, {0, 5, 0}}, 0, false);
    // (0, 0) is 1 from both (-1, 0) and (1, 0); the tie goes to the vertex that comes first.
    expect_point(tie.CLOSEST_VERTEX({0, 0, 0}), {-1, 0, 0});
}

TEST(Polylines, MeshesKeepTheirShape)
{
    // First and last vertex equal: all 2 x 2 stay (the closing rule would drop one).
    const std::vector<Point3D> ring{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    // A 2 x 2 mesh keeps all four points, and 33 sets both the 1 and the 32 bits, giving CLOSEM
    // and CLOSEN.
    Polygon_mesh_ mesh(ring, 2, 2, 33, 0);
    EXPECT_EQ(mesh.NUMVERTICES(), 4);
    EXPECT_TRUE(mesh.CLOSEM);
    EXPECT_TRUE(mesh.CLOSEN);
    // Two by three needs six vertices but only four are given, so the constructor throws.
    EXPECT_THROW(Polygon_mesh_(ring, 2, 3, 0, 0), DXF_exception);
    const std::vector<Point3D> tri{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // Index 3 points past the three vertices, which are numbered 0 to 2, so the face is refused.
    EXPECT_THROW(Polyface_mesh_(tri, std::vector<POLYFACE>{{{0, 1, 3, -1}}}, 0), DXF_exception);
}

struct Arc_Extent_Case {
    const char* name;
    double start_deg, end_deg;
    Point3D max, min;
};

class Arc_Extents : public ::testing::TestWithParam<Arc_Extent_Case> {};

TEST_P(Arc_Extents, IncludeTheQuarterPointsPassed)
{
    const auto& c = GetParam();
    Arc_ a(WCS_Z, {0, 0, 0}, 1, c.start_deg, c.end_deg, 0);
    // The bounds start at extremes that any point on the unit arc replaces, so the result holds
    // only the arc's own extent.
    Point3D mx{-1e10, -1e10, -1e10}, mn{1e10, 1e10, 1e10};
    a.MAX_MIN_EXTENTS(mx, mn);
    expect_point(mx, c.max, 1e-12);
    expect_point(mn, c.min, 1e-12);
}

// For 10 to 100 degrees the walk passes 90, so max Y is 1; the end at 100 gives min X = cos 100 =
// -sin 10, and the lower end gives min Y = sin 10. From 350 to 10 the arc wraps through 0, so max
// X is 1.
const double c10 = std::cos(10 * std::numbers::pi / 180), s10 = std::sin(10 * std::numbers::pi / 180);
INSTANTIATE_TEST_SUITE_P(Table, Arc_Extents,
                         ::testing::Values(Arc_Extent_Case{"ten_to_hundred", 10, 100, {c10, 1, 0}, {-s10, s10, 0}},
                                           Arc_Extent_Case{"across_zero", 350, 10, {1, s10, 0}, {c10, -s10, 0}},
                                           Arc_Extent_Case{"full_turn", 0, 360, {1, 1, 0}, {-1, -1, 0}},
                                           // Angles beyond a turn end the walk too.
                                           Arc_Extent_Case{"beyond_a_turn", 370, 460, {c10, 1, 0}, {-s10, s10, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Inserts, PlacementMatrixAndAttributeLimit)
{
    // Rotation 90, scale 2 and insertion point (10, 20): the rotation is applied first, then the
    // scale, then the move.
    Insert_ ins(WCS_Z, {10, 20, 0}, {2, 2, 2}, 90, 0, {}, "");
    ASSERT_NE(ins.PLACEMENT(), nullptr);
    // A block point (1, 0) turns to (0, 1), doubles and moves to the insertion point.
    expect_point(TransformPoint(*ins.PLACEMENT(), {1, 0, 0}), {10, 22, 0}, 1e-12);

    // Builds n attributes that differ only in their objects, so only their count can decide the
    // outcome.
    auto attribs = [](int n) {
        std::vector<std::unique_ptr<Attrib_>> v;
        for (int i = 0; i < n; ++i)
            v.push_back(std::make_unique<Attrib_>(WCS_Z, Point3D{}, Point3D{}, "x", "T", 0, 0, 1, 0));
        return v;
    };
    // Exactly MAX_ATTRIBS attributes are accepted; one more is refused with the message checked
    // below.
    auto sixteen = attribs(MAX_ATTRIBS);
    EXPECT_NO_THROW(Insert_(WCS_Z, {}, {1, 1, 1}, 0, 0, std::move(sixteen), ""));
    auto seventeen = attribs(MAX_ATTRIBS + 1);
    try {
        Insert_ bad(WCS_Z, {}, {1, 1, 1}, 0, 0, std::move(seventeen), "");
        ADD_FAILURE() << "17 attributes accepted";
    } catch (const DXF_exception& e) {
        EXPECT_STREQ(e.what(), "This version only handles 16 ATTRIBs");
    }
    // std::move only casts; all 17 attributes are still in the vector after the throw, so the
    // constructor did not take them.
    EXPECT_EQ(seventeen.size(), 17u); // still the caller's
}

// ---- containers ----------------------------------------------------------------------------

TEST(Containers, FilingColoursAndLayerNames)
{
    DXF_Object d("Plot");
    DXF_Layer& a = d.New_Layer("A", false);
    a.LAYER_COLINX = 3;
    // Layer names must be unique: New_Layer and Add_Layer both throw on "A", and a refused pointer
    // stays with the caller.
    EXPECT_THROW(d.New_Layer("A", false), DXF_exception);
    auto dup = std::make_unique<DXF_Layer>("A");
    EXPECT_THROW(d.Add_Layer(std::move(dup)), DXF_exception);
    EXPECT_NE(dup, nullptr); // refused: still the caller's
    auto stray = std::unique_ptr<DXF_Entity>(std::make_unique<Point_>(WCS_Z, Point3D{}, 1));
    // Filing onto a layer that does not exist throws, and the entity is left with the caller.
    EXPECT_THROW(d.Add_Entity_To_Layer(std::move(stray), "nowhere"), DXF_exception);
    EXPECT_NE(stray, nullptr);
    // "a" is a different layer from "A": it is made new and appended at the end, giving two
    // layers.
    const DXF_Layer* lower = &d.Create_Or_Find_Layer("a"); // layers: case matters
    EXPECT_EQ(lower, d.LAYER_LISTS.back().get());
    EXPECT_EQ(d.Num_Layers(), 2);

    // On layer colour 3, colour 7 and BYLAYER both become 3, while colour 1 is kept.
    for (int colour : {7, BYLAYER, 1})
        d.Add_Entity_To_Layer(std::make_unique<Line_>(Point3D{}, Point3D{1, 1, 0}, colour), "A");
    d.Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, Point3D{}, 2), "A");
    // Each entity class gets one list, named in the order the classes first arrived.
    ASSERT_EQ(a.ENTITY_NAMES, (std::vector<std::string>{"Line_", "Point_"}));
    EXPECT_EQ(&a.Create_Or_Find_List_Type("LINE_"), a.ENTITY_LISTS[0].get()); // lists: case ignored
    const auto& lines = a.ENTITY_LISTS[0]->ENTITIES;
    EXPECT_EQ(lines[0]->COLINX, 3);
    EXPECT_EQ(lines[1]->COLINX, 3);
    EXPECT_EQ(lines[2]->COLINX, 1);

    // A layer switched off keeps its negative number; its entities take the colour itself,
    // since a negative colour number on an entity is no valid DXF.
    DXF_Layer& off = d.New_Layer("Off", false);
    off.LAYER_COLINX = -3;
    off.Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, Point3D{}, 0));
    off.Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, Point3D{}, BYLAYER));
    for (const auto& e : off.ENTITY_LISTS[0]->ENTITIES) {
        EXPECT_EQ(e->COLINX, 3);
        EXPECT_EQ(e->COLOUR, DXF_LAYER_COLOURS[3]);
    }

    // The outline gives the drawing's name, then each layer indented two spaces and each of its
    // lists four, and each line points back to its layer or list.
    std::vector<Outline_Line> outline;
    d.Copy_To_Strings(outline);
    ASSERT_GE(outline.size(), 4u);
    EXPECT_EQ(outline[0].TEXT, "Plot");
    EXPECT_EQ(outline[1].TEXT, "  A");
    EXPECT_EQ(outline[1].LAYER, &a);
    EXPECT_EQ(outline[2].TEXT, "    Line_");
    EXPECT_EQ(outline[2].LIST, a.ENTITY_LISTS[0].get());
}

TEST(Containers, MergeMovesEntitiesInReverseAndRelinksInserts)
{
    DXF_Object base("base");
    auto& zero = base.Create_Or_Find_Layer("0");
    zero.Add_Entity_To_Layer(std::make_unique<Block_>("BM", Point3D{}));
    DXF_Layer& marks = base.New_Layer("Marks", false);
    for (double x : {1.0, 2.0, 3.0})
        marks.Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, Point3D{x, 0, 0}, 1));
    marks.Add_Entity_To_Layer(std::make_unique<Insert_>(WCS_Z, Point3D{}, Point3D{1, 1, 1}, 0, 1,
                                                        std::vector<std::unique_ptr<Attrib_>>{}, "BM"));

    DXF_Object plot("Vornakel_Max");
    plot.New_Layer("Traverse_Line", false);
    // The base's layers follow the plot's own: "0" at index 1 and "Marks" at 2, with its points in
    // reverse order (3, 2, 1).
    plot.Merge_Files(base);
    ASSERT_EQ(plot.Num_Layers(), 3);
    EXPECT_EQ(plot.LAYER_LISTS[1]->LAYER_NAME, "0");
    const auto& points = plot.LAYER_LISTS[2]->Create_Or_Find_List_Type("Point_").ENTITIES;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(dynamic_cast<Point_&>(*points[0]).P1.X, 3);
    EXPECT_EQ(dynamic_cast<Point_&>(*points[2]).P1.X, 1);
    auto& ins = dynamic_cast<Insert_&>(*plot.LAYER_LISTS[2]->Create_Or_Find_List_Type("Insert_").ENTITIES[0]);
    // The merged insert is linked again, to a block named "BM".
    EXPECT_EQ(ins.BLOCK().NAME, "BM");
    // The entities are moved, not copied: the base's layer is left with an empty list.
    EXPECT_TRUE(marks.ENTITY_LISTS[0]->ENTITIES.empty());

    DXF_Object empty_target("t"), no_blocks("s");
    // Even merging an empty drawing leaves the target with one layer whose only list is "Block_".
    empty_target.Merge_Files(no_blocks);
    ASSERT_EQ(empty_target.Num_Layers(), 1);
    EXPECT_EQ(empty_target.LAYER_LISTS[0]->ENTITY_NAMES, (std::vector<std::string>{"Block_"}));
}

// ---- drawing through a recording canvas ---------------------------------------------------

// Pixels = drawing units x SCALE, Y flipped, origin at (100, 100).
REAL_TO_SCREEN mapping(double scale)
{
    // X grows to the right and Y is flipped, about (100, 100): at scale 1 the point (10, 5) lands
    // on pixel (110, 95).
    return [scale](const Point3D& p, const Matrix* ocs) {
        const Point3D w = ocs ? TransformPoint(*ocs, p) : p;
        return Mapped_Point{
            {static_cast<int>(std::lround(100 + w.X * scale)), static_cast<int>(std::lround(100 - w.Y * scale))},
            scale};
    };
}

using Op = DXF_Recording_Canvas::Op;

TEST(Drawing, CrossCoversFivePixelsEachWay)
{
    DXF_Recording_Canvas c;
    // Each stroke is a move and a line; the line's end pixel is not drawn, so (8, 8) to (13, 13)
    // covers 8 to 12, five pixels.
    draw_cross(c, {10, 10});
    ASSERT_EQ(c.CALLS.size(), 4u);
    EXPECT_EQ(c.CALLS[0].PTS[0], (ScreenPoint{8, 8}));
    EXPECT_EQ(c.CALLS[1].PTS[0], (ScreenPoint{13, 13})); // end pixel left out
    EXPECT_EQ(c.CALLS[2].PTS[0], (ScreenPoint{8, 12}));
    EXPECT_EQ(c.CALLS[3].PTS[0], (ScreenPoint{13, 7}));
}

TEST(Drawing, CircleRadiusInPixels)
{
    Circle_ circle(WCS_Z, {0, 0, 0}, 10, 1);
    // Radius 10 times 6 is 60 units; at 0.04 pixels per unit that is 2.4, which rounds to 2, so
    // the box runs from (98, 98) to (102, 102).
    circle.SCALEFACTOR = {6, 6, 6};
    DXF_Recording_Canvas c;
    circle.DRAW(c, mapping(0.04), nullptr); // round(2.4) = 2 pixels: a circle
    auto arcs = c.Of(Op::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].PTS[0], (ScreenPoint{98, 98}));
    EXPECT_EQ(arcs[0].PTS[1], (ScreenPoint{102, 102}));
    EXPECT_EQ(arcs[0].PEN, 0x0000FF);
    DXF_Recording_Canvas small;
    // At 0.02 the radius is 1.2, which rounds to 1: a single pixel is set and no arc is drawn.
    circle.DRAW(small, mapping(0.02), nullptr); // 1 pixel: one pixel set
    EXPECT_TRUE(small.Of(Op::Arc).empty());
    EXPECT_EQ(small.Of(Op::Set_Pixel).size(), 1u);

    // Outside any block a circle has its real size.
    Circle_ plain(WCS_Z, {0, 0, 0}, 10, 1);
    DXF_Recording_Canvas c2;
    plain.DRAW(c2, mapping(1), nullptr);
    ASSERT_EQ(c2.Of(Op::Arc).size(), 1u);
    EXPECT_EQ(c2.Of(Op::Arc)[0].PTS[1], (ScreenPoint{110, 110}));
}

TEST(Drawing, TextThresholdAndPlacement)
{
    // Height 2 at scale 1 is 2 pixels, which is too small to draw; at scale 1.5 it is 3, which is
    // drawn.
    Text_ t(WCS_Z, {0, 0, 0}, {}, "AB", 2, 1, 0, VA_TOP);
    t.ROTATION = 90;
    DXF_Recording_Canvas c;
    t.DRAW(c, mapping(1), nullptr); // 2 pixels high: not drawn
    EXPECT_TRUE(c.Of(Op::Text_Out).empty());
    t.DRAW(c, mapping(1.5), nullptr); // 3 pixels: drawn
    auto texts = c.Of(Op::Text_Out);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].FONT_HEIGHT, 3);
    // In this convention a ROTATION of 90 gives screen orientation 0.
    EXPECT_EQ(texts[0].ORIENTATION, 0); // reads to the right
    // Starts 7 units right of its point, its top at the point's height.
    EXPECT_EQ(texts[0].PTS[0], (ScreenPoint{110, 100}));
}

TEST(Drawing, TextSizeNeedsNoPointFarAway)
{
    // A label at UTM coordinates, zoomed in deeply: the mapping is asked only about the label's
    // own point, never about the world origin 1.5e6 units away.
    constexpr double kScale = 2000; // pixels per unit
    // Measured from the world origin, this point would lie 1.5e6 x 2000 = 3e9 pixels away, past
    // the int range of about 2.1e9; the mapping is centred on the label instead.
    const Point3D at{650000, 1500000, 0};
    std::vector<Point3D> asked;
    const REAL_TO_SCREEN map = [&](const Point3D& p, const Matrix* ocs) {
        const Point3D w = ocs ? TransformPoint(*ocs, p) : p;
        asked.push_back(w);
        return Mapped_Point{{static_cast<int>(std::lround(400 + (w.X - at.X) * kScale)),
                             static_cast<int>(std::lround(300 - (w.Y - at.Y) * kScale))},
                            kScale};
    };
    Attrib_ label(WCS_Z, at, at, "A1", "BM", 8, 0, 0.01, 1);
    label.ROTATION = 90;
    DXF_Recording_Canvas c;
    label.DRAW(c, map, nullptr);
    ASSERT_EQ(c.Of(Op::Text_Out).size(), 1u);
    EXPECT_EQ(c.Of(Op::Text_Out)[0].FONT_HEIGHT, 20); // 0.01 units at 2000 pixels per unit
    // Each point the mapping was asked about lies within one unit of the label.
    for (const auto& p : asked)
        EXPECT_LT(dist2D(p, at), 1.0);
}

// Only a solid is filled: a closed polyline, a 3DFACE, polyface faces and closed mesh rows are
// drawn as polygons with the canvas's brush, which the plot keeps clear.
TEST(Drawing, OnlySolidsAreFilled)
{
    const std::vector<Point3D> tri{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const std::vector<Point3D> quad{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<std::unique_ptr<DXF_Entity>> outlined;
    outlined.push_back(std::make_unique<Polyline_>(WCS_Z, quad, 1, true));
    outlined.push_back(std::make_unique<Face3D_>(tri, 1, true));
    outlined.push_back(std::make_unique<Polyface_mesh_>(quad, std::vector<POLYFACE>{{{0, 1, 2, 3}}}, 1));
    // Only the 32 bit is set here, so the rows are closed in one direction only.
    outlined.push_back(std::make_unique<Polygon_mesh_>(quad, 2, 2, 32, 1));
    for (const auto& e : outlined) {
        DXF_Recording_Canvas c;
        e->DRAW(c, mapping(1), nullptr);
        // The class name is streamed so that a failure tells which entity was filled.
        EXPECT_FALSE(c.Of(Op::Polygon).empty()) << e->CLASS_NAME();
        EXPECT_TRUE(c.Of(Op::Filled_Polygon).empty()) << e->CLASS_NAME();
    }
}

TEST(Drawing, SolidIsFilledAroundItsCorners)
{
    // DXF gives a four-corner solid's corners as 1, 2, 4, 3 around the shape.
    const std::vector<Point3D> square{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    Solid_ four(WCS_Z, square, 5, 0);
    DXF_Recording_Canvas c;
    four.DRAW(c, mapping(1), nullptr);
    auto polys = c.Of(Op::Filled_Polygon);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_TRUE(c.Of(Op::Polygon).empty());
    // Corners (0,0), (10,0), (10,10), (0,10) flip to pixels (100,100), (110,100), (110,90),
    // (100,90), in order around the square.
    EXPECT_EQ(polys[0].PTS, (std::vector<ScreenPoint>{{100, 100}, {110, 100}, {110, 90}, {100, 90}}));
    Solid_ three(WCS_Z, std::vector<Point3D>{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 5, 0);
    DXF_Recording_Canvas c3;
    three.DRAW(c3, mapping(1), nullptr);
    // Three corners are drawn in the order given.
    EXPECT_EQ(c3.Of(Op::Filled_Polygon)[0].PTS, (std::vector<ScreenPoint>{{100, 100}, {110, 100}, {100, 90}}));
    // The file keeps the DXF order.
    DXF_Out out;
    four.WRITE_TO_DXF(out, "0", {});
    // Group 12/22 is the third corner as given, (0, 10), so the file is not reordered.
    EXPECT_NE(out.Collected().find("12\r\n0.000\r\n22\r\n10.000\r\n"), std::string::npos);
}

TEST(Drawing, AttributesKeepDrawingCoordinatesInsideAnInsert)
{
    DXF_Object d("t");
    auto& zero = d.Create_Or_Find_Layer("0");
    auto block = std::make_unique<Block_>("B", Point3D{});
    auto text = std::make_unique<Text_>(WCS_Z, Point3D{0, 0, 0}, Point3D{}, "in", 20, 1, 0, VA_TOP);
    text->ROTATION = 90; // reads to the right inside the block
    block->ENTITIES.push_back(std::move(text));
    block->ENTITIES.push_back(std::make_unique<Arc_>(WCS_Z, Point3D{0, 0, 0}, 10, 0, 90, 1));
    zero.Add_Entity_To_Layer(std::move(block));
    std::vector<std::unique_ptr<Attrib_>> atts;
    atts.push_back(std::make_unique<Attrib_>(WCS_Z, Point3D{0, 0, 0}, Point3D{}, "lbl", "T", 0, 0, 20, 1));
    auto ins = std::make_unique<Insert_>(WCS_Z, Point3D{50, 0, 0}, Point3D{2, 2, 2}, 90, 1, std::move(atts), "B");
    // The insert finds block "B" only through this link; without it, drawing has no block to draw.
    ins->UPDATE_BLOCK_LINKS(&zero.Create_Or_Find_List_Type("Block_"));
    DXF_Recording_Canvas c;
    ins->DRAW(c, mapping(1), nullptr);
    auto texts = c.Of(Op::Text_Out);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].TEXT, "lbl");
    // The attribute is drawn before the block's entities; the height of 20 doubles to 40 with the
    // insert's scale.
    EXPECT_EQ(texts[1].TEXT, "in");
    EXPECT_EQ(texts[1].FONT_HEIGHT, 40); // scaled with the insert
    // The block's text turns with the insert: it reads upward on screen.
    EXPECT_EQ(texts[1].ORIENTATION, 900);
    // The arc in the rotated insert is still an arc of radius 20 pixels around (150, 100).
    auto arcs = c.Of(Op::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    // Radius 10 doubles to 20 about (50, 0), which is pixel (150, 100): the box runs from (130,
    // 120) to (170, 80), with Y flipped.
    EXPECT_EQ(arcs[0].PTS[0], (ScreenPoint{130, 120}));
    EXPECT_EQ(arcs[0].PTS[1], (ScreenPoint{170, 80}));
    EXPECT_EQ(arcs[0].PTS[2], (ScreenPoint{150, 80}));  // 0 degrees turned to 90
    EXPECT_EQ(arcs[0].PTS[3], (ScreenPoint{130, 100})); // 90 degrees turned to 180
}

TEST(Drawing, SelfInsertingBlockStopsAtNestingLimit)
{
    DXF_Object d("t");
    auto& zero = d.Create_Or_Find_Layer("0");
    auto block = std::make_unique<Block_>("LOOP", Point3D{});
    Block_* raw = block.get();
    zero.Add_Entity_To_Layer(std::move(block));
    auto& blocks = zero.Create_Or_Find_List_Type("Block_");
    raw->ENTITIES.push_back(std::make_unique<Line_>(Point3D{0, 0, 0}, Point3D{1, 0, 0}, 1));
    auto self = std::make_unique<Insert_>(WCS_Z, Point3D{}, Point3D{1, 1, 1}, 0, 1,
                                          std::vector<std::unique_ptr<Attrib_>>{}, "LOOP");
    // BLOCKLIST is set directly, so the loop is built without the link step that would refuse it.
    self->BLOCKLIST = &blocks;
    raw->ENTITIES.push_back(std::move(self));
    Insert_ top(WCS_Z, {}, {1, 1, 1}, 0, 1, {}, "LOOP");
    top.BLOCKLIST = &blocks;
    DXF_Recording_Canvas c;
    top.DRAW(c, mapping(1), nullptr);
    // Each nested level draws its one line until the nesting limit stops it, so the count of lines
    // equals MAX_INSERT_NESTING.
    EXPECT_EQ(c.Of(Op::Line_To).size(), static_cast<std::size_t>(MAX_INSERT_NESTING));
    // Linking the same loop through UPDATE_BLOCK_LINKS is refused with a throw.
    EXPECT_THROW(top.UPDATE_BLOCK_LINKS(&blocks), DXF_exception);
}

} // namespace
} // namespace vm::dxf
