// The reader against ezdxf's view of the same files, on line and group edge cases, on files
// of other programs, and at its limits: every bad file gives an error, never a crash or hang.
#include "dxf/DXF_read.h"
#include "dxf/DXF_write.h"
#include "dxf/dxf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace vm::dxf {
namespace {

using Groups = std::vector<std::pair<int, std::string>>;

std::string dxf(const Groups& groups, const char* eol = "\n")
{
    std::string s;
    for (const auto& [code, value] : groups)
        s += std::to_string(code) + eol + value + eol;
    return s;
}

Groups operator+(Groups a, const Groups& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Groups entities(const Groups& body)
{
    Groups g{{0, "SECTION"}, {2, "ENTITIES"}};
    g.insert(g.end(), body.begin(), body.end());
    g.push_back({0, "ENDSEC"});
    g.push_back({0, "EOF"});
    return g;
}

Groups line_on(const std::string& layer, int colour = -1)
{
    Groups g{{0, "LINE"}, {8, layer}};
    if (colour >= 0)
        g.push_back({62, std::to_string(colour)});
    Groups rest{{10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"}};
    g.insert(g.end(), rest.begin(), rest.end());
    return g;
}

// All entities of a drawing outside the block list.
std::vector<DXF_Entity*> model(const DXF_Object& d)
{
    std::vector<DXF_Entity*> out;
    for (const auto& l : d.LAYER_LISTS)
        for (const auto& list : l->ENTITY_LISTS)
            if (list->LIST_NAME != "Block_")
                for (const auto& e : list->ENTITIES)
                    out.push_back(e.get());
    return out;
}

// ---- differential against ezdxf -----------------------------------------------------------

class Ezdxf_Fixture : public ::testing::TestWithParam<const char*> {};

TEST_P(Ezdxf_Fixture, ReadsWhatEzdxfReads)
{
    if (!test::ezdxf_available())
        GTEST_SKIP() << "python3-ezdxf missing";
    const auto dir = test::scratch_dir(std::string("fixture_") + GetParam());
    const auto file = dir / "fixture.dxf";
    const auto made = test::ezdxf(std::string("make ") + GetParam() + " '" + file.string() + "'");
    ASSERT_EQ(made.STATUS, 0) << made.OUT;
    std::vector<std::string> skipped;
    auto load = Create_From_File(file, &skipped);
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    EXPECT_EQ(test::our_view(*load.DRAWING), test::ezdxf_view(file));
    // The layers in the order of the file's table.
    std::string ours;
    for (const auto& l : load.DRAWING->LAYER_LISTS)
        ours += l->LAYER_NAME + "\n";
    EXPECT_EQ(ours, test::ezdxf("layers '" + file.string() + "'").OUT);
    // What we write of it passes ezdxf's strict read and audit (no errors, no fixes).
    ASSERT_TRUE(load.DRAWING->Save_To_File(dir / "ours.dxf").Ok());
    const auto check = test::ezdxf("check '" + (dir / "ours.dxf").string() + "'");
    EXPECT_EQ(check.STATUS, 0) << check.OUT;
}

INSTANTIATE_TEST_SUITE_P(Versions, Ezdxf_Fixture, ::testing::Values("R12", "R2000"));

// Colour numbers that no DXF colour is, and entities on no layer of the table: what we write
// of such a drawing still passes ezdxf's audit without a fix.
TEST(Ezdxf_Fixture_Odd, ColourNumbersOutsideTheRangeWriteClean)
{
    if (!test::ezdxf_available())
        GTEST_SKIP() << "python3-ezdxf missing";
    const Groups tables{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"},  {2, "A"},
                        {62, "300"},    {0, "LAYER"},  {2, "B"},     {62, "-2"},   {0, "ENDTAB"}, {0, "ENDSEC"}};
    const Groups body = line_on("A", 257) + line_on("B", 0) +
                        Groups{{0, "CIRCLE"}, {8, "X"}, {62, "-5"}, {10, "0"}, {20, "0"}, {40, "1"}};
    auto load = test::load_text(dxf(tables) + dxf(entities(body)));
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    auto m = model(*load.DRAWING);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0]->COLINX, 7); // BYLAYER on a layer whose 300 became 7
    EXPECT_EQ(m[1]->COLINX, 2); // black on a layer that is off: the layer's colour
    EXPECT_EQ(m[2]->COLINX, 0); // BYLAYER on a layer made for it (colour 0)
    const auto dir = test::scratch_dir("odd_colours");
    const TFileStatus saved = load.DRAWING->Save_To_File(dir / "ours.dxf");
    ASSERT_TRUE(saved.Ok()) << saved.Detail;
    const auto check = test::ezdxf("check '" + (dir / "ours.dxf").string() + "'");
    EXPECT_EQ(check.STATUS, 0) << check.OUT;
}

// ---- line and group edge cases ------------------------------------------------------------

TEST(Reader_Lines, LineEndsBlanksAndLongLines)
{
    const Groups body = line_on("A", 1);
    const std::string lf = dxf(entities(body));
    const std::string crlf = dxf(entities(body), "\r\n");
    std::string mixed = crlf;
    mixed.replace(mixed.find("\r\n"), 2, "\n");
    for (const auto& text : {lf, crlf, mixed}) {
        auto load = test::load_text(text);
        ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
        auto m = model(*load.DRAWING);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(dynamic_cast<Line_*>(m[0])->P2.Y, 4);
    }
    // Blanks before codes, an empty line before a code, no line break after the last line.
    auto padded = test::load_text("  0\nSECTION\n\n  2\nENTITIES\n0\nPOINT\n 10\n5\n0\nENDSEC\n0\nEOF");
    ASSERT_TRUE(padded.Ok()) << padded.ERROR.MESSAGE;
    EXPECT_EQ(model(*padded.DRAWING).size(), 1u);

    auto long_text = test::load_text(
        dxf(entities({{0, "TEXT"}, {8, "A"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, std::string(300, 'x')}})));
    ASSERT_TRUE(long_text.Ok());
    EXPECT_EQ(dynamic_cast<Text_*>(model(*long_text.DRAWING)[0])->TEXTSTR, std::string(255, 'x'));
}

// The reader works through the data in blocks of 1 MiB: a line longer than several blocks
// keeps its first 255 bytes without CRs, and lines cut by a block's end read whole, with the
// line numbers still counted.
TEST(Reader_Lines, LinesLongerThanAndAcrossTheReadBlocks)
{
    const std::string huge = std::string(10, '\r') + "ab\rc" + std::string(3 << 20, 'x') + "\r";
    Groups body{{0, "TEXT"}, {8, "A"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, huge}};
    for (int i = 0; i < 60000; ++i) // about 1.4 MB of points with values of varying length
        body.insert(body.end(), {{0, "POINT"}, {8, "A"}, {10, std::to_string(i)}, {20, std::to_string(i % 7)}});
    const std::string text = dxf(entities(body), "\r\n");
    auto load = test::load_text(text);
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    auto m = model(*load.DRAWING);
    ASSERT_EQ(m.size(), 60001u);
    EXPECT_EQ(dynamic_cast<Text_*>(m[0])->TEXTSTR, "abc" + std::string(252, 'x'));
    for (std::size_t i = 1; i < m.size(); i += 997) {
        const Point3D p = dynamic_cast<Point_*>(m[i])->P1;
        ASSERT_EQ(p.X, static_cast<double>(i - 1));
        ASSERT_EQ(p.Y, static_cast<double>((i - 1) % 7));
    }
    // A bad number at the very end is reported at its own line.
    const long lines = 4 + 12 + 60000 * 8;
    auto bad = test::load_text(text.substr(0, text.rfind("0\r\nENDSEC")) + "0\r\nPOINT\r\n10\r\nx\r\n");
    EXPECT_EQ(bad.ERROR.STATUS, DXF_Read_Status::Invalid_Value);
    EXPECT_EQ(bad.ERROR.LINE, lines + 4);
}

struct Bad_File {
    const char* name;
    std::string text;
    DXF_Read_Status status;
    long line; ///< -1: no line applies
};

class Reader_Refuses : public ::testing::TestWithParam<Bad_File> {};

TEST_P(Reader_Refuses, WithAStatusAndLine)
{
    auto load = test::load_text(GetParam().text);
    EXPECT_EQ(load.ERROR.STATUS, GetParam().status) << load.ERROR.MESSAGE;
    EXPECT_EQ(load.ERROR.LINE, GetParam().line) << load.ERROR.MESSAGE;
    EXPECT_FALSE(load.ERROR.MESSAGE.empty());
}

Groups polyline(int vertices, int flags = 8)
{
    Groups g{{0, "POLYLINE"}, {8, "A"}, {66, "1"}, {70, std::to_string(flags)}};
    for (int i = 0; i < vertices; ++i) {
        g.push_back({0, "VERTEX"});
        g.push_back({70, "32"});
        g.push_back({10, std::to_string(i)});
        g.push_back({20, "0"});
    }
    g.push_back({0, "SEQEND"});
    return g;
}

Groups insert_with(int attribs, const std::string& block = "")
{
    Groups g{{0, "INSERT"}, {8, "A"}, {10, "0"}, {20, "0"}, {66, "1"}};
    if (!block.empty())
        g.push_back({2, block});
    for (int i = 0; i < attribs; ++i) {
        Groups a{{0, "ATTRIB"}, {8, "A"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "v"}, {2, "T"}};
        g.insert(g.end(), a.begin(), a.end());
    }
    g.push_back({0, "SEQEND"});
    return g;
}

Groups blocks(const Groups& body)
{
    Groups g{{0, "SECTION"}, {2, "BLOCKS"}};
    g.insert(g.end(), body.begin(), body.end());
    g.push_back({0, "ENDSEC"});
    return g;
}

std::string join(const Groups& a, const Groups& b)
{
    return dxf(a) + dxf(b);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Reader_Refuses,
    ::testing::Values(
        // A bad value is reported at its own line (counting from 1); a damaged record at the
        // line of the group that ended it.
        Bad_File{"bad_number", dxf(entities({{0, "POINT"}, {10, "1,5"}})), DXF_Read_Status::Invalid_Value, 8},
        Bad_File{"bad_integer", dxf(entities({{0, "POINT"}, {62, "red"}})), DXF_Read_Status::Invalid_Value, 8},
        // A code line that is no number ends the data: here before ENDSEC.
        Bad_File{"code_no_number", "0\nSECTION\n2\nENTITIES\nten\n5\n0\nENDSEC\n", DXF_Read_Status::No_Entities, -1},
        Bad_File{"nan_is_no_number", dxf(entities({{0, "POINT"}, {10, "nan"}})), DXF_Read_Status::Invalid_Value, 8},
        Bad_File{"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "garbage", DXF_Read_Status::Binary_File,
                 -1},
        Bad_File{"empty", "", DXF_Read_Status::No_Entities, -1},
        Bad_File{"entities_without_end", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n", DXF_Read_Status::Bad_Entity, 9},
        Bad_File{"too_many_vertices", dxf(entities(polyline(8193))), DXF_Read_Status::Too_Large, 12 + 8193 * 8 + 2},
        Bad_File{"polyline_without_vertices", dxf(entities(polyline(0))), DXF_Read_Status::Bad_Entity, 14},
        Bad_File{"polyface_index_past_vertices",
                 dxf(entities({{0, "POLYLINE"},
                               {8, "A"},
                               {66, "1"},
                               {70, "64"},
                               {0, "VERTEX"},
                               {70, "192"},
                               {10, "0"},
                               {0, "VERTEX"},
                               {70, "128"},
                               {71, "1"},
                               {72, "2"},
                               {73, "1"},
                               {0, "SEQEND"}})),
                 DXF_Read_Status::Bad_Entity, 30},
        Bad_File{"undefined_block", dxf(entities(insert_with(0, "NONE"))), DXF_Read_Status::Undefined_Block, 18},
        Bad_File{"self_inserting_block",
                 join(blocks({{0, "BLOCK"},
                              {8, "0"},
                              {2, "LOOP"},
                              {10, "0"},
                              {20, "0"},
                              {0, "INSERT"},
                              {8, "0"},
                              {2, "LOOP"},
                              {10, "1"},
                              {20, "1"},
                              {0, "ENDBLK"}}),
                      entities({})),
                 DXF_Read_Status::Self_Insert, 26},
        Bad_File{"zero_extrusion",
                 dxf(entities({{0, "CIRCLE"}, {10, "0"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "0"}})),
                 DXF_Read_Status::Bad_Entity, 18}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reader_Limits, AtTheLimitsStillReads)
{
    auto poly = test::load_text(dxf(entities(polyline(8192))));
    ASSERT_TRUE(poly.Ok()) << poly.ERROR.MESSAGE;
    EXPECT_EQ(dynamic_cast<Polyline_*>(model(*poly.DRAWING)[0])->NUMVERTICES(), 8192);

    const std::string block = dxf(blocks({{0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}}));
    auto ins = test::load_text(block + dxf(entities(insert_with(16, "B"))));
    ASSERT_TRUE(ins.Ok()) << ins.ERROR.MESSAGE;
    EXPECT_EQ(dynamic_cast<Insert_*>(model(*ins.DRAWING)[0])->NUM_ATTRIBS(), 16);
}

// ---- what the records become ----------------------------------------------------------------

TEST(Reader_Records, ColoursScalesFacesAndAttributes)
{
    const Groups tables{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},  {2, "LAYER"}, {0, "LAYER"},
                        {2, "G"},       {62, "3"},     {0, "ENDTAB"}, {0, "ENDSEC"}};
    const std::string block = dxf(blocks({{0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}}));
    Groups body = line_on("G") + line_on("G", 5);
    const Groups rest{{0, "INSERT"}, {8, "G"},      {2, "B"},        {10, "1"},   {20, "1"},     {66, "1"},
                      {0, "ATTRIB"}, {8, "G"},      {10, "0"},       {20, "0"},   {40, "1"},     {1, "12.345"},
                      {2, "ELEV"},   {0, "SEQEND"}, {0, "POLYLINE"}, {8, "G"},    {66, "1"},     {70, "64"},
                      {0, "VERTEX"}, {70, "192"},   {10, "0"},       {20, "0"},   {0, "VERTEX"}, {70, "192"},
                      {10, "1"},     {20, "0"},     {0, "VERTEX"},   {70, "192"}, {10, "1"},     {20, "1"},
                      {0, "VERTEX"}, {70, "128"},   {71, "1"},       {72, "-2"},  {73, "3"},     {0, "SEQEND"}};
    body.insert(body.end(), rest.begin(), rest.end());
    auto load = test::load_text(dxf(tables) + block + dxf(entities(body)));
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    auto m = model(*load.DRAWING);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0]->COLINX, 3); // no group 62: the layer's colour
    EXPECT_EQ(m[1]->COLINX, 5);
    auto* ins = dynamic_cast<Insert_*>(m[2]);
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(ins->SCALE.X, 1);
    EXPECT_EQ(ins->SCALE.Z, 1);
    EXPECT_EQ(ins->ATTRIBS[0]->TEXTSTR, "12.345");
    EXPECT_EQ(ins->ATTRIBS[0]->TAGSTR, "ELEV");
    auto* pf = dynamic_cast<Polyface_mesh_*>(m[3]);
    ASSERT_NE(pf, nullptr);
    EXPECT_EQ(pf->FACELIST[0].NF, (std::array<std::int32_t, 4>{0, 1, 2, -1}));
}

// ---- files of other programs ------------------------------------------------------------------

TEST(Reader_Other_Programs, SectionsInAnyOrderAndTolerantTables)
{
    // R2000 style: CLASSES before TABLES, handles before names, no *ACTIVE viewport, an
    // OBJECTS section at the end. A reader that searches the sections in a fixed order ends
    // all of it in "No Entities".
    const Groups g{{0, "SECTION"},    {2, "HEADER"},
                   {9, "$ACADVER"},   {1, "AC1015"},
                   {0, "ENDSEC"},     {0, "SECTION"},
                   {2, "CLASSES"},    {0, "CLASS"},
                   {1, "X"},          {0, "ENDSEC"},
                   {0, "SECTION"},    {2, "TABLES"},
                   {0, "TABLE"},      {2, "VPORT"},
                   {5, "8"},          {0, "VPORT"},
                   {5, "29"},         {2, "*Active"},
                   {0, "ENDTAB"},     {0, "TABLE"},
                   {2, "LAYER"},      {5, "2"},
                   {70, "1"},         {0, "LAYER"},
                   {5, "10"},         {100, "AcDbSymbolTableRecord"},
                   {2, "Walls"},      {62, "4"},
                   {0, "ENDTAB"},     {0, "ENDSEC"},
                   {0, "SECTION"},    {2, "ENTITIES"},
                   {0, "LINE"},       {5, "20"},
                   {8, "Walls"},      {10, "0"},
                   {20, "0"},         {11, "1"},
                   {21, "1"},         {0, "LWPOLYLINE"},
                   {8, "Walls"},      {0, "ENDSEC"},
                   {0, "SECTION"},    {2, "OBJECTS"},
                   {0, "DICTIONARY"}, {0, "ENDSEC"},
                   {0, "EOF"}};
    std::vector<std::string> skipped;
    DXF_Reader reader;
    reader.Set_Skipped_List(&skipped);
    ASSERT_TRUE(reader.Read_Buffer(dxf(g))) << reader.Error().MESSAGE;
    auto layers = reader.Release_Control_Of_Layers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->LAYER_NAME, "Walls");
    EXPECT_EQ(layers[0]->ENTITY_LISTS[0]->ENTITIES[0]->COLINX, 4);
    EXPECT_NE(std::find(skipped.begin(), skipped.end(), "LWPOLYLINE"), skipped.end());
    EXPECT_NE(std::find(skipped.begin(), skipped.end(), "CLASSES"), skipped.end());

    // A VPORT table with only another entry still ends at its ENDTAB.
    const Groups other_vport{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},  {2, "VPORT"}, {0, "VPORT"},
                             {2, "SIDE"},    {0, "ENDTAB"}, {0, "TABLE"},  {2, "LAYER"}, {0, "LAYER"},
                             {2, "L"},       {62, "2"},     {0, "ENDTAB"}, {0, "ENDSEC"}};
    auto load = test::load_text(dxf(other_vport) + dxf(entities(line_on("L"))));
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    EXPECT_EQ(model(*load.DRAWING)[0]->COLINX, 2);
}

TEST(Reader_Other_Programs, LayerTableKeepsTheFileOrder)
{
    const Groups tables{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},  {0, "LAYER"},
                        {2, "Z"},       {62, "1"},     {0, "LAYER"}, {2, "A"},      {62, "2"},
                        {0, "LAYER"},   {2, "M"},      {62, "-3"},   {0, "ENDTAB"}, {0, "ENDSEC"}};
    const Groups body = line_on("M") + line_on("Z");
    auto load = test::load_text(dxf(tables) + dxf(entities(body)));
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    std::vector<Outline_Line> outline;
    load.DRAWING->Copy_To_Strings(outline);
    std::vector<std::string> names;
    for (const auto& l : outline)
        names.push_back(l.TEXT);
    EXPECT_EQ(names, (std::vector<std::string>{"memory", "  Z", "    Line_", "  A", "  M", "    Line_"}));
    // The line on the switched-off layer takes its colour, never the negative number.
    EXPECT_EQ(load.DRAWING->LAYER_LISTS[2]->ENTITY_LISTS[0]->ENTITIES[0]->COLINX, 3);

    // Our own files list layers last to first; they come back in the order they were made.
    DXF_Object ours("o");
    for (const char* n : {"A", "B", "C"})
        ours.New_Layer(n, false).LAYER_COLINX = 2;
    auto again = test::load_text(write_dxf_to_string(ours));
    ASSERT_TRUE(again.Ok()) << again.ERROR.MESSAGE;
    ASSERT_EQ(again.DRAWING->Num_Layers(), 3);
    EXPECT_EQ(again.DRAWING->LAYER_LISTS[0]->LAYER_NAME, "A");
    EXPECT_EQ(again.DRAWING->LAYER_LISTS[2]->LAYER_NAME, "C");
}

TEST(Reader_Other_Programs, TextsInTheirCodePage)
{
    const std::string thai_cp874 = "\xCB\xC1\xD8\xB4"; // หมุด
    auto cp874 =
        test::load_text(dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_874"}, {0, "ENDSEC"}}) +
                        dxf(entities({{0, "TEXT"}, {10, "0"}, {40, "1"}, {1, thai_cp874 + " \\U+00E9"}})));
    ASSERT_TRUE(cp874.Ok());
    EXPECT_EQ(dynamic_cast<Text_*>(model(*cp874.DRAWING)[0])->TEXTSTR, "หมุด é");
    auto utf8 = test::load_text(dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1027"}, {0, "ENDSEC"}}) +
                                dxf(entities({{0, "TEXT"}, {10, "0"}, {40, "1"}, {1, "หมุด"}})));
    ASSERT_TRUE(utf8.Ok());
    EXPECT_EQ(dynamic_cast<Text_*>(model(*utf8.DRAWING)[0])->TEXTSTR, "หมุด");
}

// ---- what the busy box is told ------------------------------------------------------------------

struct Recording_UI : DXF_Reader_UI {
    std::vector<std::string> messages;
    int delays = 0;
    bool answer = true;
    std::vector<std::string> asked;  ///< OK/Cancel questions
    std::vector<std::string> told;   ///< plain messages
    std::vector<std::string> errors; ///< errors that ended the read
    std::vector<std::string> events; ///< busy-box texts and questions, in the order shown
    void Thinking(std::string_view m) override
    {
        messages.emplace_back(m);
        events.emplace_back(m);
    }
    void Message_Delay(int ms) override { delays += ms; }
    bool Continue_After_Entity_Error(std::string_view t) override
    {
        asked.emplace_back(t);
        events.emplace_back("asked: " + std::string(t.substr(0, t.find('\r'))));
        return answer;
    }
    void Entity_Message(std::string_view t) override { told.emplace_back(t); }
    void Read_Error(std::string_view t) override { errors.emplace_back(t); }
};

TEST(Reader_UI, MissingSectionsAndScannedExtents)
{
    // The missing sections are named first, then the damaged entity is asked about, then the
    // extents are scanned.
    Recording_UI ui;
    auto load = test::load_text(dxf(entities({{0, "POINT"}, {62, "x"}, {0, "POINT"}, {10, "5"}, {20, "7"}})), &ui);
    ASSERT_TRUE(load.Ok());
    EXPECT_EQ(ui.events, (std::vector<std::string>{"No Header or invalid Header section in DXF file",
                                                   "No Layers or invalid Tables section in DXF file",
                                                   "No Blocks or invalid Blocks section in DXF file",
                                                   "asked: Invalid Integer conversion: \"x\"",
                                                   "File contained no Max/Min extents. Scanning..."}));
    EXPECT_EQ(ui.delays, 4 * 1500);
    // Without an ENTITIES section the three texts come before its error, each once.
    Recording_UI none;
    auto empty = test::load_text(dxf({{0, "SECTION"}, {2, "CLASSES"}, {0, "ENDSEC"}, {0, "EOF"}}), &none);
    EXPECT_EQ(empty.ERROR.STATUS, DXF_Read_Status::No_Entities);
    EXPECT_EQ(none.messages.size(), 3u);
    EXPECT_EQ(none.errors.size(), 1u);
    EXPECT_EQ(load.DRAWING->EMIN.X, 0); // the scan starts from the origin
    EXPECT_EQ(load.DRAWING->EMAX.Y, 7);
}

TEST(Reader_UI, DamagedEntityAsksAndGoesOnOrStops)
{
    const std::string text = dxf(entities({{0, "POINT"}, {8, "A"}, {62, "x"}, {0, "POINT"}, {8, "A"}, {10, "2"}}));
    Recording_UI go_on;
    auto kept = test::load_text(text, &go_on);
    ASSERT_TRUE(kept.Ok()) << kept.ERROR.MESSAGE;
    ASSERT_EQ(go_on.asked.size(), 1u);
    EXPECT_EQ(go_on.asked[0], "Invalid Integer conversion: \"x\"\r\nError occured at or near line number 10");
    EXPECT_EQ(kept.WARNINGS.size(), 1u);
    EXPECT_EQ(model(*kept.DRAWING).size(), 1u);

    Recording_UI cancel;
    cancel.answer = false;
    auto stopped = test::load_text(text, &cancel);
    EXPECT_EQ(stopped.ERROR.STATUS, DXF_Read_Status::User_Aborted);
    EXPECT_EQ(stopped.ERROR.MESSAGE, "User aborted");
}

struct Fault_Case {
    const char* name;
    std::string text;
    std::size_t asked, told, errors; ///< boxes of each kind the user sees
    std::size_t entities;            ///< kept in the model
    const char* shown;               ///< part of the one message shown
};

class Reader_Faults : public ::testing::TestWithParam<Fault_Case> {};

// Each fault gives one message of its kind, or none where the model simply drops the record.
TEST_P(Reader_Faults, OneMessageOfItsKind)
{
    const Fault_Case& f = GetParam();
    Recording_UI ui;
    auto load = test::load_text(f.text, &ui);
    EXPECT_EQ(ui.asked.size(), f.asked);
    EXPECT_EQ(ui.told.size(), f.told);
    EXPECT_EQ(ui.errors.size(), f.errors);
    EXPECT_EQ(load.ERROR.SHOWN, f.errors == 1);
    ASSERT_NE(load.DRAWING, nullptr);
    EXPECT_EQ(model(*load.DRAWING).size(), f.entities);
    std::string all;
    for (const auto* v : {&ui.asked, &ui.told, &ui.errors})
        for (const auto& m : *v)
            all += m;
    EXPECT_NE(all.find(f.shown), std::string::npos) << all;
}

const std::string kBlockB = dxf(blocks({{0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}}));
const Groups kPoint{{0, "POINT"}, {8, "A"}, {10, "1"}, {20, "1"}};
// An ENTITIES section of one point (12 lines), not yet ended.
const std::string kOnePointOpen = dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {8, "A"}, {10, "1"}, {20, "1"}});

INSTANTIATE_TEST_SUITE_P(Table, Reader_Faults,
                         ::testing::Values(
                             // 17 attributes: a plain message, the insert is left out, its attributes too, the
                             // point after it is read.
                             Fault_Case{"too_many_attribs", kBlockB + dxf(entities(insert_with(17, "B") + kPoint)), 0,
                                        1, 0, 1, "This version only handles 16 ATTRIBs"},
                             Fault_Case{"mesh_of_wrong_count",
                                        dxf(entities(Groups{{0, "POLYLINE"},
                                                            {8, "A"},
                                                            {66, "1"},
                                                            {70, "16"},
                                                            {71, "2"},
                                                            {72, "2"},
                                                            {0, "VERTEX"},
                                                            {70, "64"},
                                                            {10, "0"},
                                                            {0, "SEQEND"}} +
                                                     kPoint)),
                                        0, 0, 0, 1, ""},
                             Fault_Case{"damaged_entity",
                                        dxf(entities(Groups{{0, "POINT"}, {8, "A"}, {62, "x"}} + kPoint)), 1, 0, 0, 1,
                                        "Invalid Integer conversion"},
                             // The data ends at a code line that is no number: the record it cuts off ends the
                             // read with its own error (nothing is left to go on with), else the section's error.
                             Fault_Case{"code_no_number_in_a_record", kOnePointOpen + "0\nPOINT\n10\n1\nten\n5\n", 0, 0,
                                        1, 1, "Error reading POINT entity\r\nError occured at or near line number 17"},
                             Fault_Case{"code_no_number_before_any_record",
                                        dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + "ten\n5\n" + dxf(entities(kPoint)), 0,
                                        0, 1, 0, "No Entities or invalid Entities section in DXF file"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- blocks inserted within blocks ----------------------------------------------------------

// Counts what is drawn without keeping it: millions of calls.
struct Counting_Canvas : DXF_Canvas {
    long lines = 0;
    Colour Pen_Colour() const override { return 0; }
    void Set_Pen_Colour(Colour) override {}
    void Move_To(ScreenPoint) override {}
    void Line_To(ScreenPoint) override { ++lines; }
    void Polyline(std::span<const ScreenPoint>) override {}
    void Polygon(std::span<const ScreenPoint>) override {}
    void Filled_Polygon(std::span<const ScreenPoint>) override {}
    void Arc(ScreenPoint, ScreenPoint, ScreenPoint, ScreenPoint) override {}
    void Set_Pixel(ScreenPoint, Colour) override {}
    int Font_Height() const override { return 0; }
    void Set_Font_Height(int) override {}
    Colour Font_Colour() const override { return 0; }
    void Set_Font_Colour(Colour) override {}
    void Set_Font_Orientation(int) override {}
    int Text_Width(std::string_view) override { return 0; }
    int Text_Height() override { return 0; }
    void Text_Out(ScreenPoint, std::string_view) override {}
};

void draw_model(DXF_Object& d, DXF_Canvas& c)
{
    const REAL_TO_SCREEN map = [](const Point3D& p, const Matrix* ocs) {
        const Point3D w = ocs ? TransformPoint(*ocs, p) : p;
        return Mapped_Point{{static_cast<int>(w.X), static_cast<int>(-w.Y)}, 1.0};
    };
    for (auto& l : d.LAYER_LISTS)
        for (auto& list : l->ENTITY_LISTS)
            if (list->LIST_NAME != "Block_")
                list->Draw_Primitives(c, map, nullptr);
}

// Blocks L0 (one line) to L<levels - 1>, each inserting the one before COPIES times, defined
// from L0 on or from the outermost on, and one insert of the last in the model: inserts nested
// LEVELS deep.
std::string nested_blocks(int levels, int copies, bool outermost_first = false)
{
    std::vector<Groups> blocks;
    blocks.push_back(Groups{{0, "BLOCK"}, {8, "0"}, {2, "L0"}, {10, "0"}, {20, "0"}} + line_on("0") +
                     Groups{{0, "ENDBLK"}});
    for (int k = 1; k < levels; ++k) {
        Groups b{{0, "BLOCK"}, {8, "0"}, {2, "L" + std::to_string(k)}, {10, "0"}, {20, "0"}};
        for (int i = 0; i < copies; ++i)
            b = b + Groups{{0, "INSERT"}, {8, "0"}, {2, "L" + std::to_string(k - 1)}, {10, std::to_string(i)}};
        blocks.push_back(b + Groups{{0, "ENDBLK"}});
    }
    if (outermost_first)
        std::reverse(blocks.begin(), blocks.end());
    Groups g{{0, "SECTION"}, {2, "BLOCKS"}};
    for (const Groups& b : blocks)
        g = g + b;
    g = g + Groups{{0, "ENDSEC"}};
    return dxf(g) + dxf(entities({{0, "INSERT"}, {8, "0"}, {2, "L" + std::to_string(levels - 1)}}));
}

// The fixture (also a fuzzer seed): 24 blocks, each inserting the one before four times, 4 KB
// that place 4^23 lines. Linking each block once reads it at once; walking every path through
// the nesting never finished. Drawing stops at the canvas's limit.
TEST(Reader_Nested_Inserts, ReadOnceMergedWrittenAndDrawnUpToTheLimit)
{
    auto load = Create_From_File(std::filesystem::path(VM_SOURCE_DIR) / "tests/dxf/fixtures/nested_inserts.dxf");
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    const Entity_List& blocks = load.DRAWING->Create_Or_Find_Layer("0").Create_Or_Find_List_Type("Block_");
    ASSERT_EQ(blocks.ENTITIES.size(), 24u);
    EXPECT_EQ(dynamic_cast<const Block_&>(*blocks.ENTITIES.back()).INSERT_LEVELS(), 23);
    ASSERT_EQ(model(*load.DRAWING).size(), 1u);

    // Each block is written once and reads back the same.
    auto again = test::load_text(write_dxf_to_string(*load.DRAWING));
    ASSERT_TRUE(again.Ok()) << again.ERROR.MESSAGE;
    EXPECT_EQ(again.DRAWING->Create_Or_Find_Layer("0").Create_Or_Find_List_Type("Block_").ENTITIES.size(), 24u);

    // Merging links every insert again, against the plot drawing's blocks.
    DXF_Object plot("plot");
    plot.Merge_Files(*load.DRAWING);
    Counting_Canvas canvas;
    draw_model(plot, canvas);
    EXPECT_TRUE(canvas.Drawing_Stopped());
    // Inserts count too: about three lines in four entities drawn.
    EXPECT_GT(canvas.lines, MAX_DRAWN_ENTITIES / 3);
    EXPECT_LE(canvas.lines, MAX_DRAWN_ENTITIES);
}

TEST(Reader_Nested_Inserts, SmallNestingDrawsWholeAndDepthIsBounded)
{
    auto small = test::load_text(nested_blocks(6, 4));
    ASSERT_TRUE(small.Ok()) << small.ERROR.MESSAGE;
    Counting_Canvas canvas;
    draw_model(*small.DRAWING, canvas);
    EXPECT_FALSE(canvas.Drawing_Stopped());
    EXPECT_EQ(canvas.lines, 4 * 4 * 4 * 4 * 4); // each line draws one Line_To

    // A lower limit stops the same drawing, and nothing is drawn after it.
    Counting_Canvas limited;
    limited.Set_Drawing_Limit(100);
    draw_model(*small.DRAWING, limited);
    EXPECT_TRUE(limited.Drawing_Stopped());
    EXPECT_LT(limited.lines, 100);

    // Inserts nested MAX_INSERT_NESTING deep (the model's insert and the blocks' below it) are
    // read and drawn to the bottom; one level more is refused.
    auto deepest = test::load_text(nested_blocks(MAX_INSERT_NESTING, 1));
    ASSERT_TRUE(deepest.Ok()) << deepest.ERROR.MESSAGE;
    Counting_Canvas bottom;
    draw_model(*deepest.DRAWING, bottom);
    EXPECT_EQ(bottom.lines, 1);
    // One level more is refused, whichever way the file orders the blocks, naming the
    // outermost block: at the model's insert (33 levels) and in the blocks themselves (34 and
    // more). The message used to name the block where the limit was passed at 34.
    for (const int levels : {MAX_INSERT_NESTING + 1, MAX_INSERT_NESTING + 2, MAX_INSERT_NESTING + 10})
        for (const bool outermost_first : {false, true}) {
            SCOPED_TRACE(std::to_string(levels) + (outermost_first ? " outermost first" : " innermost first"));
            const auto too_deep = test::load_text(nested_blocks(levels, 1, outermost_first));
            EXPECT_EQ(too_deep.ERROR.STATUS, DXF_Read_Status::Too_Deep);
            EXPECT_EQ(too_deep.ERROR.MESSAGE.substr(0, too_deep.ERROR.MESSAGE.find('\r')),
                      "Block L" + std::to_string(levels - 1) + " is nested more than 32 levels deep");
            EXPECT_GT(too_deep.ERROR.LINE, 0);
        }
    // A chain far longer is refused without recursing through all of it.
    for (const bool outermost_first : {false, true}) {
        const auto longest = test::load_text(nested_blocks(2'000, 1, outermost_first));
        EXPECT_EQ(longest.ERROR.STATUS, DXF_Read_Status::Too_Deep);
        EXPECT_EQ(longest.ERROR.MESSAGE.substr(0, longest.ERROR.MESSAGE.find('\r')),
                  "Block L1999 is nested more than 32 levels deep");
    }
}

// A block wholly outside the view is passed over with everything it nests; inside it, drawn
// as before. The reach of 16 levels of turned copies stays the size of what they draw.
TEST(Reader_Nested_Inserts, BlocksOutsideTheViewArePassedOver)
{
    auto small = test::load_text(nested_blocks(6, 4));
    ASSERT_TRUE(small.Ok()) << small.ERROR.MESSAGE;
    Counting_Canvas inside;
    inside.Set_View(2000, 2000);
    draw_model(*small.DRAWING, inside);
    EXPECT_EQ(inside.lines, 4 * 4 * 4 * 4 * 4);
    Counting_Canvas outside;
    outside.Set_View(100, 100);
    const REAL_TO_SCREEN far_away = [](const Point3D& p, const Matrix* ocs) {
        const Point3D w = ocs ? TransformPoint(*ocs, p) : p;
        return Mapped_Point{{static_cast<int>(w.X) + 5000, static_cast<int>(-w.Y)}, 1.0};
    };
    for (auto& l : small.DRAWING->LAYER_LISTS)
        for (auto& list : l->ENTITY_LISTS)
            if (list->LIST_NAME != "Block_")
                list->Draw_Primitives(outside, far_away, nullptr);
    EXPECT_EQ(outside.lines, 0);
    EXPECT_EQ(outside.Entities_Drawn(), 1) << "the model's insert only";

    auto turned =
        Create_From_File(std::filesystem::path(VM_SOURCE_DIR) / "tests/dxf/fixtures/nested_rotated_texts.dxf");
    ASSERT_TRUE(turned.Ok()) << turned.ERROR.MESSAGE;
    const Block_* top = turned.DRAWING->Create_Or_Find_Layer("0").Create_Or_Find_List_Type("Block_").Find_Block("N16");
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->MEMBER_REACH().KNOWN);
    EXPECT_LT(top->MEMBER_REACH().RADIUS, 500); // its text reaches about 370, the copies spread some 50
}

Groups block_inserting(const std::string& name, const std::vector<std::string>& children)
{
    Groups g{{0, "BLOCK"}, {8, "0"}, {2, name}, {10, "0"}, {20, "0"}};
    g = g + line_on("0");
    for (const auto& c : children)
        g = g + Groups{{0, "INSERT"}, {8, "0"}, {2, c}, {10, "5"}, {20, "5"}};
    return g + Groups{{0, "ENDBLK"}};
}

std::string with_blocks(const Groups& defs, const std::string& placed)
{
    return join(blocks(defs), entities({{0, "INSERT"}, {8, "0"}, {2, placed}, {10, "0"}, {20, "0"}}));
}

// Other programs (and a merged plot, whose block list runs backwards) define a block after the
// blocks that insert it: the inserts are linked once the whole BLOCKS section is read.
TEST(Reader_Blocks, BlockDefinedAfterItsInsertReadsAndDraws)
{
    auto load = test::load_text(with_blocks(block_inserting("TOP", {"MID", "MID"}) + block_inserting("MID", {"LEAF"}) +
                                                block_inserting("LEAF", {}),
                                            "TOP"));
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    Counting_Canvas canvas;
    draw_model(*load.DRAWING, canvas);
    EXPECT_EQ(canvas.lines, 1 + 2 * (1 + 1)); // TOP's line, and per MID its own and LEAF's

    // Written back, each block comes after the blocks it inserts, so that readers that link at
    // once read our files too.
    const std::string text = write_dxf_to_string(*load.DRAWING);
    const auto at = [&](const std::string& name) { return text.find("\nBLOCK\r\n8\r\n0\r\n2\r\n" + name + "\r\n"); };
    ASSERT_NE(at("TOP"), std::string::npos) << text.substr(0, 2000);
    EXPECT_LT(at("LEAF"), at("MID"));
    EXPECT_LT(at("MID"), at("TOP"));
    EXPECT_TRUE(test::load_text(text).Ok());
}

// Each fault of the block structure in its own words, at the line of the insert that shows it.
TEST(Reader_Blocks, CyclesAndMissingBlocksSayWhatIsWrong)
{
    struct Case {
        const char* name;
        Groups defs;
        DXF_Read_Status status;
        const char* says;
    };
    const Case cases[] = {
        {"itself", block_inserting("A", {"A"}), DXF_Read_Status::Self_Insert, "Block A inserts itself\r\n"},
        {"through_one", block_inserting("A", {"B"}) + block_inserting("B", {"A"}), DXF_Read_Status::Self_Insert,
         "Block A inserts itself through B\r\n"},
        {"through_two", block_inserting("A", {"B"}) + block_inserting("B", {"C"}) + block_inserting("C", {"A"}),
         DXF_Read_Status::Self_Insert, "Block A inserts itself through B, C\r\n"},
        {"missing", block_inserting("A", {"NONE"}), DXF_Read_Status::Undefined_Block,
         "Cannot reference an undefined BLOCK"},
    };
    for (const Case& c : cases) {
        const auto load = test::load_text(with_blocks(c.defs, "A"));
        EXPECT_EQ(load.ERROR.STATUS, c.status) << c.name;
        EXPECT_EQ(load.ERROR.MESSAGE.rfind(c.says, 0), 0u) << c.name << ": " << load.ERROR.MESSAGE;
        EXPECT_GT(load.ERROR.LINE, 0) << c.name;
    }
}

// Finding a block by name is the first of that name in list order, and does not walk the list:
// a drawing of many blocks and inserts reads in time linear in its size.
TEST(Reader_Blocks, FirstBlockOfANameIsFoundAsTheListChanges)
{
    Entity_List list("Block_", nullptr);
    auto add = [&](const char* name) {
        list.Add_Entity_To_List(std::make_unique<Block_>(name, ORIGIN3D));
        return static_cast<Block_*>(list.ENTITIES.back().get());
    };
    Block_* first = add("BM");
    add("BM");
    EXPECT_EQ(list.Find_Block("BM"), first);
    EXPECT_EQ(list.Find_Block("bm"), nullptr);
    Block_* later = add("TBM"); // added after a look-up
    EXPECT_EQ(list.Find_Block("TBM"), later);
    std::reverse(list.ENTITIES.begin(), list.ENTITIES.end()); // as merging does
    EXPECT_NE(list.Find_Block("BM"), first);
    EXPECT_EQ(list.Find_Block("TBM"), later);
    list.ENTITIES.clear();
    EXPECT_EQ(list.Find_Block("TBM"), nullptr);

    // A block replaced in place (same size, same last entity) is never found under its old name.
    add("A");
    add("B");
    add("C");
    ASSERT_NE(list.Find_Block("B"), nullptr);
    list.ENTITIES[1] = std::make_unique<Block_>("D", ORIGIN3D);
    EXPECT_EQ(list.Find_Block("B"), nullptr);
    EXPECT_EQ(list.Find_Block("D"), list.ENTITIES[1].get());
}

// A pipe would block the read for good and a device never end it: only regular files are read.
TEST(Reader_Files, MissingFilePipeAndDeviceAreErrorsNotDrawings)
{
    const auto fifo = test::scratch_dir("reader_fifo") / "pipe.dxf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& name :
         {std::filesystem::path("/nonexistent/folder/x.dxf"), fifo, std::filesystem::path("/dev/zero")}) {
        auto load = Create_From_File(name);
        EXPECT_EQ(load.ERROR.STATUS, DXF_Read_Status::Cannot_Open) << name;
        EXPECT_EQ(load.ERROR.MESSAGE.rfind("Cannot open " + name.string(), 0), 0u) << load.ERROR.MESSAGE;
        EXPECT_EQ(load.DRAWING, nullptr);
    }
}

} // namespace

// A value the reader cannot take is named, cut when long, with the file it is in (a file read
// from memory has no name); a finite number however large is taken.
TEST(Reader_Values, ANumberItCannotTakeIsNamedWithItsFile)
{
    struct Case {
        const char* group;
        std::string value;
        std::string message; ///< without the file and the line
    };
    const std::string long_value(60, '9');
    const std::vector<Case> cases = {
        {"10", "1e400", "Invalid Floating point conversion: \"1e400\""},
        {"10", "nan", "Invalid Floating point conversion: \"nan\""},
        {"20", "inf", "Invalid Floating point conversion: \"inf\""},
        {"20", "-inf", "Invalid Floating point conversion: \"-inf\""},
        {"10", long_value + "x", "Invalid Floating point conversion: \"" + long_value.substr(0, 40) + "...\""},
        {"62", "x", "Invalid Integer conversion: \"x\""},
        {"62", "1e308", "Invalid Integer conversion: \"1e308\""},
        {"10", "1e308", ""},
        {"10", "-1.7976931348623157e308", ""},
    };
    const std::filesystem::path dir = test::scratch_dir("values");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = dxf(entities({{0, "LINE"}, {8, "0"}, {std::stoi(c.group), c.value}, {11, "1"}}));
        const std::filesystem::path file = dir / "base drawing.dxf";
        test::write_bytes(file, text);
        const auto from_file = Create_From_File(file);
        const auto from_memory = test::load_text(text);
        if (c.message.empty()) {
            EXPECT_TRUE(from_file.Ok()) << from_file.ERROR.MESSAGE;
            continue;
        }
        EXPECT_EQ(from_file.ERROR.STATUS, DXF_Read_Status::Invalid_Value);
        const long line = from_file.ERROR.LINE;
        EXPECT_EQ(from_file.ERROR.MESSAGE, c.message + " in \"" + file.string() +
                                               "\"\r\nError occured at or near line number " + std::to_string(line));
        EXPECT_EQ(from_memory.ERROR.MESSAGE,
                  c.message + "\r\nError occured at or near line number " + std::to_string(line));
    }
}

// Entities this reader does not read are counted by kind, in the model and in blocks, in the
// order first met; the fixture is an R2000 file written by ezdxf with a line, two LWPOLYLINEs,
// an MTEXT and a HATCH.
TEST(Reader_Unread, EntityKindsPassedOverAreCounted)
{
    const std::filesystem::path fixture = std::filesystem::path(VM_SOURCE_DIR) / "tests/dxf/fixtures/r2000_unread.dxf";
    const auto r2000 = Create_From_File(fixture);
    ASSERT_TRUE(r2000.Ok()) << r2000.ERROR.MESSAGE;
    using Kinds = std::vector<std::pair<std::string, long>>;
    EXPECT_EQ(r2000.UNREAD, (Kinds{{"LWPOLYLINE", 2}, {"MTEXT", 1}, {"HATCH", 1}}));
    EXPECT_EQ(model(*r2000.DRAWING).size(), 1u) << "the line";
    if (test::ezdxf_available()) {
        const std::vector<std::string> theirs = test::ezdxf_view(fixture);
        for (const auto& [kind, n] : r2000.UNREAD)
            EXPECT_EQ(std::count_if(theirs.begin(), theirs.end(),
                                    [&](const std::string& e) { return e.rfind(kind + " ", 0) == 0; }),
                      n)
                << kind;
    }

    const auto mixed = test::load_text(
        dxf({{0, "SECTION"},
             {2, "BLOCKS"},
             {0, "BLOCK"},
             {8, "0"},
             {2, "B"},
             {10, "0"},
             {20, "0"},
             {0, "SPLINE"},
             {8, "0"},
             {0, "ENDBLK"},
             {0, "ENDSEC"}}) +
        dxf(entities({{0, "ELLIPSE"}, {8, "0"}, {0, "SPLINE"}, {8, "0"}, {0, "SEQEND"}, {0, "LINE"}, {8, "0"}})));
    ASSERT_TRUE(mixed.Ok()) << mixed.ERROR.MESSAGE;
    EXPECT_EQ(mixed.UNREAD, (Kinds{{"SPLINE", 2}, {"ELLIPSE", 1}})) << "a stray SEQEND is no entity";
}

} // namespace vm::dxf
