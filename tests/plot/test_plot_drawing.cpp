// The traverse as a drawing: lines and their colours, station symbols and labels, label
// directions, extents, and lists the computation would not produce (hidden stations, no
// coordinates, a list cut short).
#include "dxf/DXF_Recording_Canvas.h"
#include "dxf/DXF_read.h"
#include "dxf/DXF_write.h"
#include "plot/PlotDrawing.h"
#include "plot/plot_test_support.h"

#include <gtest/gtest.h>

namespace vm::plot {
namespace {

using test::HandList;
using test::HandStation;

constexpr double kCoordTolM = 1e-6; // drawing coordinates, metres
constexpr double kAngleTolDeg = 1e-9;

const dxf::Entity_List* ListOf(const dxf::DXF_Object& d, const std::string& layer, const std::string& list)
{
    for (const auto& l : d.LAYER_LISTS)
        if (l->LAYER_NAME == layer)
            for (const auto& e : l->ENTITY_LISTS)
                if (e->LIST_NAME == list)
                    return e.get();
    return nullptr;
}

template <class T>
std::vector<const T*> Entities(const dxf::DXF_Object& d, const std::string& layer, const std::string& list)
{
    std::vector<const T*> out;
    if (const dxf::Entity_List* l = ListOf(d, layer, list))
        for (const auto& e : l->ENTITIES)
            out.push_back(dynamic_cast<const T*>(e.get()));
    return out;
}

std::unique_ptr<dxf::DXF_Object> Build(const TCalcList& list)
{
    auto d = NewPlotDrawing();
    AssignCalcListsToLines(*d, list);
    AssignCalcListsToBenchmark(*d, list);
    return d;
}

// Paints every list but the block definitions, as the window does; throws what a draw throws.
dxf::DXF_Recording_Canvas Paint(dxf::DXF_Object& d)
{
    dxf::DXF_Recording_Canvas canvas;
    const dxf::REAL_TO_SCREEN map = [](const dxf::Point3D& P, const dxf::Matrix* OCS) {
        const dxf::Point3D t = OCS ? dxf::TransformPoint(*OCS, P) : P;
        return dxf::Mapped_Point{{static_cast<int>(t.X), static_cast<int>(-t.Y)}, 1.0};
    };
    std::vector<dxf::Outline_Line> outline;
    d.Copy_To_Strings(outline);
    for (const auto& line : outline)
        if (line.LIST && line.LIST->LIST_NAME != "Block_")
            line.LIST->Draw_Primitives(canvas, map, nullptr);
    return canvas;
}

struct LabelCase {
    const char* name;
    bool showAngle;
    double adjAngle, forwardAzi;
    double expected;
};

class LabelAngle : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelAngle, RunsAlongTheBisectorAndNeverReadsUpsideDown)
{
    const LabelCase& c = GetParam();
    EXPECT_NEAR(LabelAngleDeg(c.showAngle, c.adjAngle, c.forwardAzi), c.expected, kAngleTolDeg);
}

INSTANTIATE_TEST_SUITE_P(Plot, LabelAngle,
                         ::testing::Values(
                             //        name                     shown  angle  azimuth expected
                             LabelCase{"AngleNotShownReadsEast", false, 123, 45, 90},
                             LabelCase{"BisectorInEastHalf", true, 90, 135, 90},
                             LabelCase{"Computed250FoldsTo70", true, 100, 300, 70},
                             LabelCase{"Exactly180Stays", true, 180, 270, 180},
                             LabelCase{"BisectorDueNorthReadsSouth", true, 100, 50, 180},
                             LabelCase{"LastStationUsesAzimuth90", true, 270, 90, 135}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlotDrawing, ClosedLoopLinesAndColours)
{
    // A (fixed), B (fixed), C, D, B (fixed), A (fixed); the line C-D carries a fixed azimuth.
    const auto list = HandList({{"A", 0, 0, true},
                                {"B", 0, 100, true},
                                {"C", 100, 150},
                                {"D", 150, 50},
                                {"B", 0, 100, true},
                                {"A", 0, 0, true}},
                               {false, false, true, false, false});
    const auto d = Build(*list);
    ASSERT_EQ(d->Num_Layers(), 3);
    EXPECT_EQ(d->LAYER_LISTS[0]->LAYER_NAME, kLineLayer);
    EXPECT_EQ(d->LAYER_LISTS[1]->LAYER_NAME, kStationLayer);
    EXPECT_EQ(d->LAYER_LISTS[0]->LAYER_COLINX, 7);

    const auto lines = Entities<dxf::Line_>(*d, kLineLayer, "Line_");
    ASSERT_EQ(lines.size(), 5u); // A-B, B-C, C-D, D-B, B-A
    struct Expect {
        double x1, y1, x2, y2;
        dxf::Colour shown;
        int number;
    };
    const Expect expect[] = {{0, 0, 100, 0, kRed, 1},
                             {100, 0, 150, 100, kBlue, 5},
                             {150, 100, 50, 150, kRed, 5},
                             {50, 150, 100, 0, kBlue, 5},
                             {100, 0, 0, 0, kRed, 1}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_NEAR(lines[i]->P1.X, expect[i].x1, kCoordTolM);
        EXPECT_NEAR(lines[i]->P1.Y, expect[i].y1, kCoordTolM);
        EXPECT_NEAR(lines[i]->P2.X, expect[i].x2, kCoordTolM);
        EXPECT_NEAR(lines[i]->P2.Y, expect[i].y2, kCoordTolM);
        EXPECT_EQ(lines[i]->COLOUR, expect[i].shown);
        EXPECT_EQ(lines[i]->COLINX, expect[i].number);
    }
}

TEST(PlotDrawing, StationsGetSymbolsLabelsAndPoints)
{
    const auto list = HandList({{"A", 0, 0, true, true, false},
                                {"B", 0, 100, true, true, true, 270},
                                {"C", 100, 150, false, true, true, 100},
                                {"D", 150, 50, true},
                                {"E", 150, 0, true}});
    const auto d = Build(*list);
    const auto inserts = Entities<dxf::Insert_>(*d, kStationLayer, "Insert_");
    const auto points = Entities<dxf::Point_>(*d, kStationLayer, "Point_");
    ASSERT_EQ(inserts.size(), 5u);
    ASSERT_EQ(points.size(), 5u);
    for (const dxf::Insert_* ins : inserts) {
        ASSERT_EQ(ins->ATTRIBS.size(), 1u);
        const dxf::Attrib_& a = *ins->ATTRIBS[0];
        SCOPED_TRACE(a.TEXTSTR);
        const bool fixed = a.TEXTSTR != "C";
        EXPECT_EQ(ins->BLOCKNAME, fixed ? "BM" : "TBM");
        EXPECT_EQ(a.TAGSTR, ins->BLOCKNAME);
        EXPECT_EQ(a.H, fixed ? kBmTextHeight : kTbmTextHeight);
        EXPECT_EQ(a.COLOUR, fixed ? kBlue : kPurple);
        EXPECT_EQ(a.VER_ALIGN, dxf::VA_CENTER);
        EXPECT_EQ(ins->COLINX, 6);
        EXPECT_EQ(ins->SCALE.X, kSymbolScale);
        EXPECT_EQ(&ins->BLOCK(), ins->BLOCKPTR);
        EXPECT_EQ(ins->BLOCK().NAME, ins->BLOCKNAME);
        EXPECT_EQ(ins->BLOCK().SCALEFACTOR.X, 1.0) << "circles scale through the insert";
    }
    // A shows no angle: its label reads east. C's label follows its bisector, and so does its
    // symbol; a BM symbol is never turned.
    EXPECT_EQ(inserts[0]->ATTRIBS[0]->ROTATION, 90);
    EXPECT_EQ(inserts[2]->ATTRIBS[0]->ROTATION, LabelAngleDeg(true, 100, 90));
    EXPECT_NEAR(inserts[2]->ROTATION * 180 / 3.14159265358979323846, LabelAngleDeg(true, 100, 90), kAngleTolDeg);
    EXPECT_EQ(inserts[1]->ROTATION, 0);
    EXPECT_EQ(points[2]->COLOUR, kPurple);
    EXPECT_EQ(points[0]->COLOUR, kBlue);

    // The whole drawing paints, labels included.
    const dxf::DXF_Recording_Canvas canvas = Paint(*const_cast<dxf::DXF_Object*>(d.get()));
    EXPECT_EQ(canvas.Of(dxf::DXF_Recording_Canvas::Op::Text_Out).size(), 5u);
}

TEST(PlotDrawing, TraverseClosingOnItsStartPairLabelsThatPairOnce)
{
    // A B C A B: the third-last item is A again, so the closing A and B get only their points.
    const auto list =
        HandList({{"A", 0, 0, true}, {"B", 0, 100, true}, {"C", 100, 50}, {"A", 0, 0, true}, {"B", 0, 100, true}});
    const auto d = Build(*list);
    const auto inserts = Entities<dxf::Insert_>(*d, kStationLayer, "Insert_");
    ASSERT_EQ(inserts.size(), 3u);
    EXPECT_EQ(inserts[0]->ATTRIBS[0]->TEXTSTR, "A");
    EXPECT_EQ(inserts[1]->ATTRIBS[0]->TEXTSTR, "B");
    EXPECT_EQ(inserts[2]->ATTRIBS[0]->TEXTSTR, "C");
    EXPECT_EQ(Entities<dxf::Point_>(*d, kStationLayer, "Point_").size(), 5u);
}

TEST(PlotDrawing, HiddenStationHasNoPointLabelOrLine)
{
    HandStation hidden{"X", 50, 50};
    hidden.shown = false;
    const auto list =
        HandList({{"A", 0, 0, true}, {"B", 0, 100, true}, hidden, {"D", 100, 100, true}, {"E", 100, 0, true}});
    const auto d = Build(*list);
    EXPECT_EQ(Entities<dxf::Line_>(*d, kLineLayer, "Line_").size(), 2u); // A-B and D-E
    EXPECT_EQ(Entities<dxf::Insert_>(*d, kStationLayer, "Insert_").size(), 4u);
    EXPECT_EQ(Entities<dxf::Point_>(*d, kStationLayer, "Point_").size(), 4u);
}

TEST(PlotDrawing, ExtentsCoverEveryShownStationTheLastIncluded)
{
    // The closing control E lies far east of the rest; the fit must still show it.
    const auto list =
        HandList({{"A", 0, 0, true}, {"B", 0, 100, true}, {"C", 50, 150}, {"D", 0, 200, true}, {"E", 10, 900, true}});
    auto d = NewPlotDrawing();
    const TStationBox box = AssignCalcListsToLines(*d, *list);
    ASSERT_TRUE(box.any);
    EXPECT_EQ(d->EMAX.X, 900);
    EXPECT_EQ(d->EMAX.Y, 50);
    EXPECT_EQ(d->EMIN.X, 0);
    EXPECT_EQ(d->EMIN.Y, 0);

    // Labels and symbols widen the extents beyond the stations.
    AssignCalcListsToBenchmark(*d, *list);
    AddLabelAllowance(*d, *list);
    EXPECT_GT(d->EMAX.X, 900 + kLabelGap);
    EXPECT_LT(d->EMIN.Y, -kSymbolScale + kCoordTolM);
}

TEST(PlotDrawing, NothingShownOrAListCutShortDrawsWhatItCan)
{
    // No station shows its coordinate: no entity, and the extents stay as they were.
    std::vector<HandStation> none(4, HandStation{"S", 10, 20});
    for (auto& s : none)
        s.shown = false;
    auto noneList = HandList(none);
    auto d = Build(*noneList);
    EXPECT_TRUE(Entities<dxf::Line_>(*d, kLineLayer, "Line_").empty());
    EXPECT_TRUE(Entities<dxf::Point_>(*d, kStationLayer, "Point_").empty());
    EXPECT_EQ(d->EMAX.X, 0);
    AddLabelAllowance(*d, *noneList);
    EXPECT_EQ(d->EMAX.X, 0);

    // A list that ends on a link, and an empty one.
    TCalcList cut;
    TCalcStation& s = cut.NewStation();
    s.FFShowCoor = s.FFFixedCoordinate = true;
    s.FszStationName = "A";
    cut.NewLink();
    auto dc = Build(cut);
    EXPECT_EQ(Entities<dxf::Point_>(*dc, kStationLayer, "Point_").size(), 1u);
    TCalcList empty;
    EXPECT_NO_THROW(Build(empty));
}

TEST(PlotDrawing, BaseDrawingBlocksAreUsedAndMissingOnesAddedEmpty)
{
    const auto list =
        HandList({{"A", 0, 0, true}, {"B", 0, 100, true}, {"C", 50, 150}, {"D", 0, 200, true}, {"E", 10, 300, true}});
    // With the delivered base drawing the inserts use its blocks.
    {
        auto d = NewPlotDrawing();
        dxf::DXF_Load base = dxf::Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf");
        ASSERT_TRUE(base.Ok()) << base.ERROR.MESSAGE;
        d->Merge_Files(*base.DRAWING);
        AssignCalcListsToLines(*d, *list);
        AssignCalcListsToBenchmark(*d, *list);
        const auto blocks = Entities<dxf::Block_>(*d, "0", "Block_");
        ASSERT_EQ(blocks.size(), 2u);
        for (const dxf::Insert_* ins : Entities<dxf::Insert_>(*d, kStationLayer, "Insert_"))
            EXPECT_FALSE(ins->BLOCK().ENTITIES.empty()) << ins->BLOCKNAME;
        EXPECT_EQ(d->LAYER_LISTS[2]->LAYER_NAME, "0");
    }
    // Without them: empty blocks, the drawing still paints its labels and writes a valid file.
    {
        auto d = Build(*list);
        const auto blocks = Entities<dxf::Block_>(*d, "0", "Block_");
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0]->NAME, "BM");
        EXPECT_EQ(blocks[1]->NAME, "TBM");
        const auto canvas = Paint(*d);
        EXPECT_EQ(canvas.Of(dxf::DXF_Recording_Canvas::Op::Text_Out).size(), 5u);
        const std::string text = dxf::write_dxf_to_string(*d);
        EXPECT_NE(text.find("\r\nTBM\r\n"), std::string::npos);
    }
}

TEST(PlotDrawing, ComputedWorkedExample)
{
    const auto run = test::ComputeLines(test::kWorkedExample);
    ASSERT_TRUE(run->calc.FCanCompute);
    const auto d = Build(run->List());
    // Lines A-B, B-C, C-D, D-E; control pairs red, traverse legs blue.
    const auto lines = Entities<dxf::Line_>(*d, kLineLayer, "Line_");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->COLINX, 1);
    EXPECT_EQ(lines[1]->COLINX, 5);
    EXPECT_EQ(lines[2]->COLINX, 5);
    EXPECT_EQ(lines[3]->COLINX, 1);
    // East is X and North is Y: A (N 1000, E 1000) to B (N 1000, E 1100) runs along X.
    EXPECT_NEAR(lines[0]->P1.X, 1000, kCoordTolM);
    EXPECT_NEAR(lines[0]->P2.X, 1100, kCoordTolM);
    EXPECT_NEAR(lines[0]->P2.Y, 1000, kCoordTolM);
    std::vector<std::string> labels;
    for (const dxf::Insert_* ins : Entities<dxf::Insert_>(*d, kStationLayer, "Insert_"))
        labels.push_back(ins->BLOCKNAME + ":" + ins->ATTRIBS[0]->TEXTSTR);
    EXPECT_EQ(labels, (std::vector<std::string>{"BM:A", "BM:B", "TBM:C", "BM:D", "BM:E"}));
}

} // namespace
} // namespace vm::plot
