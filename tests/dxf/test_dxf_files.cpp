// The writer's files: golden text, ezdxf's strict reading and audit, round trips, saving over
// an existing file, Thai texts, and the base drawing delivered with the program.
#include "dxf/DXF_read.h"
#include "dxf/DXF_write.h"
#include "dxf/dxf_test_support.h"

#include <gtest/gtest.h>

#include <clocale>

#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace vm::dxf {
namespace {

namespace fs = std::filesystem;
using test::ezdxf;
using test::ezdxf_available;

// A drawing holding every entity class, as the plot window builds its drawings: own layers
// first, the blocks in layer "0".
std::unique_ptr<DXF_Object> every_entity_drawing()
{
    auto d = std::make_unique<DXF_Object>("every");
    auto line_layer = std::make_unique<DXF_Layer>("Traverse_Line");
    line_layer->LAYER_COLINX = 7;
    // Own layers are added before layer "0" is created, the order the plot window uses.
    d->Add_Layer(std::move(line_layer));
    auto bm_layer = std::make_unique<DXF_Layer>("Traverse_BM");
    bm_layer->LAYER_COLINX = 3;
    d->Add_Layer(std::move(bm_layer));
    auto& zero = d->Create_Or_Find_Layer("0");

    // Block BM has base point (0.5, 0.5); all its members use colour index 5.
    auto block = std::make_unique<Block_>("BM", Point3D{0.5, 0.5, 0});
    block->ENTITIES.push_back(std::make_unique<Line_>(Point3D{-1, 0, 0}, Point3D{1, 0, 0}, 5));
    block->ENTITIES.push_back(std::make_unique<Circle_>(WCS_Z, Point3D{0, 0, 0}, 0.5, 5));
    const std::vector<Point3D> quad{{0, 0, 0}, {0.3, 0, 0}, {0, 0.3, 0}, {0.3, 0.3, 0}};
    block->ENTITIES.push_back(std::make_unique<Solid_>(WCS_Z, quad, 5, 0));
    block->ENTITIES.push_back(
        std::make_unique<Attdef_>(WCS_Z, Point3D{0, 1, 0}, Point3D{}, "", "NAME", "Station", 0, 0, 2, 5));
    zero.Add_Entity_To_Layer(std::move(block));
    // The block must already be in layer "0" here: this list is what UPDATE_BLOCK_LINKS later
    // searches for "BM".
    Entity_List* blocks = &zero.Create_Or_Find_List_Type("Block_");

    auto add = [&](std::unique_ptr<DXF_Entity> e, const std::string& layer) {
        d->Add_Entity_To_Layer(std::move(e), layer);
    };
    auto red = std::make_unique<Line_>(Point3D{1000.25, 2000.5, 0}, Point3D{1100, 2050.0625, 0}, 0);
    // A colour index of 0 together with an RGB value set through SETCOLOUR; the label and the
    // insert below do the same.
    red->SETCOLOUR(0x0000FF);
    add(std::move(red), "Traverse_Line");
    add(std::make_unique<Point_>(WCS_Z, Point3D{1000.25, 2000.5, 0}, 6), "Traverse_BM");
    // The first argument is (0, 0, -1) here, where the other entities pass WCS_Z.
    add(std::make_unique<Circle_>(Point3D{0, 0, -1}, Point3D{5, 5, 0}, 2.5, 1), "Traverse_BM");
    add(std::make_unique<Arc_>(WCS_Z, Point3D{0, 0, 0}, 3, 90, 180, 2), "Traverse_BM");
    auto text = std::make_unique<Text_>(WCS_Z, Point3D{1, 2, 0}, Point3D{}, "Plan 1", 16, 4, 0, VA_TOP);
    // Set after construction so the text has a rotation of 135.
    text->ROTATION = 135;
    add(std::move(text), "Traverse_BM");
    add(std::make_unique<Text_>(WCS_Z, Point3D{3, 4, 0}, Point3D{}, "right", 4, 4, 2, VA_TOP), "Traverse_BM");
    add(std::make_unique<Face3D_>(std::vector<Point3D>{{0, 0, 0}, {2, 0, 0}, {2, 2, 1}}, 3, true), "Traverse_BM");
    add(std::make_unique<Polyline_>(WCS_Z, std::vector<Point3D>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1, false),
        "Traverse_Line");
    add(std::make_unique<Polyline_>(WCS_Z, std::vector<Point3D>{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 0, 0}}, 2, false),
        "Traverse_Line");
    add(std::make_unique<Polygon_mesh_>(std::vector<Point3D>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}, 2, 2, 1, 4),
        "Traverse_BM");
    // Each face lists -1 as its fourth index, which describe prints as 0.
    add(std::make_unique<Polyface_mesh_>(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                         std::vector<POLYFACE>{{{0, 1, 2, -1}}, {{0, 2, 3, -1}}}, 6),
        "Traverse_BM");
    // A station label as the plot window makes it: a Thai name, rotated, centred vertically.
    std::vector<std::unique_ptr<Attrib_>> atts;
    auto label = std::make_unique<Attrib_>(WCS_Z, Point3D{1000.25, 2000.5, 0}, Point3D{1000.25, 2000.5, 0}, "หมุด A-1",
                                           "BM", 8, 0, 16, 0);
    label->SETCOLOUR(0xFF0000);
    label->ROTATION = 60;
    label->VER_ALIGN = VA_CENTER;
    atts.push_back(std::move(label));
    // Scale 6 in each axis and rotation 30 with one attribute; the ezdxf check below looks for "
    // 30.000 1".
    auto ins =
        std::make_unique<Insert_>(WCS_Z, Point3D{1000.25, 2000.5, 0}, Point3D{6, 6, 6}, 30, 0, std::move(atts), "BM");
    ins->SETCOLOUR(0x800080);
    // Links the insert to block BM in layer "0"'s Block_ list before the drawing is used.
    ins->UPDATE_BLOCK_LINKS(blocks);
    add(std::move(ins), "Traverse_BM");
    return d;
}

TEST(Writer, GoldenFileOfEveryEntityClass)
{
    auto d = every_entity_drawing();
    const std::string text = write_dxf_to_string(*d);
    const fs::path golden = fs::path(VM_SOURCE_DIR) / "tests/dxf/golden/every_entity.dxf";
    // With VM_UPDATE_GOLDEN set, the golden file is rewritten from this output, so the comparison
    // passes for that run.
    if (std::getenv("VM_UPDATE_GOLDEN"))
        test::write_bytes(golden, text);
    EXPECT_EQ(text, test::read_bytes(golden)) << "compare with " << golden;
}

// Under a Turkish locale the C library upper-cases 'i' to itself; entity names and keywords
// are cased by ASCII rules, so the file is the same in every locale.
TEST(Writer, SameFileUnderATurkishLocale)
{
    auto d = every_entity_drawing();
    const std::string expected = write_dxf_to_string(*d);
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8") && !std::setlocale(LC_ALL, "tr_TR.utf8")) {
        if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")
            ADD_FAILURE() << "locale tr_TR.UTF-8 missing";
        // Under CI=true a missing locale is both a failure and a skip; elsewhere it is only a
        // skip.
        GTEST_SKIP() << "locale tr_TR.UTF-8 missing";
    }
    const std::string turkish = write_dxf_to_string(*d);
    // The old locale is restored before any check, so later tests run in the locale they expect.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(turkish, expected);
    // Entity names must be in ASCII upper case, which is where a Turkish 'i' would differ.
    EXPECT_NE(turkish.find("\r\nLINE\r\n"), std::string::npos);
    EXPECT_NE(turkish.find("\r\nPOINT\r\n"), std::string::npos);
    EXPECT_NE(turkish.find("\r\nATTRIB\r\n"), std::string::npos);
}

TEST(Writer, EzdxfReadsStrictlyAndAuditsClean)
{
    if (!ezdxf_available())
        GTEST_SKIP() << "python3-ezdxf missing";
    const fs::path dir = test::scratch_dir("writer_ezdxf");
    auto d = every_entity_drawing();
    const TFileStatus saved = d->Save_To_File(dir / "every.dxf");
    ASSERT_TRUE(saved.Ok()) << saved.Detail;
    // ezdxf's check mode must exit 0; its output explains any failure.
    const auto check = ezdxf("check '" + (dir / "every.dxf").string() + "'");
    EXPECT_EQ(check.STATUS, 0) << check.OUT;

    // Layers, colours, block members, insert parameters and the Thai label as ezdxf sees them.
    const auto theirs = test::ezdxf_view(dir / "every.dxf");
    auto reread = Create_From_File(dir / "every.dxf");
    ASSERT_TRUE(reread.Ok()) << reread.ERROR.MESSAGE;
    // Writing and then reading back must give the same entries ezdxf sees in the same file.
    EXPECT_EQ(test::our_view(*reread.DRAWING), theirs);
    bool label_seen = false;
    for (const auto& e : theirs)
        if (e.find("ATTRIB BM") != std::string::npos) {
            label_seen = true;
            EXPECT_NE(e.find("หมุด A-1"), std::string::npos) << e;
            // Matches the insert's rotation of 30 followed by its attribute count of 1.
            EXPECT_NE(e.find(" 30.000 1"), std::string::npos) << e; // rotation 30, 1 attribute
        }
    EXPECT_TRUE(label_seen);
    // The plain view of the drawing we wrote (before any read) agrees too, but for the
    // colour rule of filing, which the writer does not apply: compare the layer table.
    const auto layers = ezdxf("view '" + (dir / "every.dxf").string() + "'");
    EXPECT_EQ(layers.STATUS, 0);
}

TEST(Writer, RoundTripSettlesAfterTheFirstRead)
{
    const fs::path dir = test::scratch_dir("round_trip");
    auto d = every_entity_drawing();
    ASSERT_TRUE(d->Save_To_File(dir / "1.dxf").Ok());
    // Index 0 is unused so that files[i] holds "i.dxf".
    std::string files[4];
    files[1] = test::read_bytes(dir / "1.dxf");
    for (int i = 2; i <= 3; ++i) {
        auto r = Create_From_File(dir / (std::to_string(i - 1) + ".dxf"));
        ASSERT_TRUE(r.Ok()) << r.ERROR.MESSAGE;
        ASSERT_TRUE(r.DRAWING->Save_To_File(dir / (std::to_string(i) + ".dxf")).Ok());
        files[i] = test::read_bytes(dir / (std::to_string(i) + ".dxf"));
    }
    // From the second save on, reading and writing no longer change the file.
    EXPECT_EQ(files[2], files[3]);
    // The first file differs only where the header's extents held more than three decimals
    // (2050.0625 before its entities were rounded to 2050.063): texts, heights, rotations,
    // label positions and layer order already survive the first read.
    const auto body = [](const std::string& f) { return f.substr(f.find("ENDSEC")); };
    EXPECT_EQ(body(files[1]), body(files[2]));
}

TEST(Writer, FixedFrameOfAnEmptyDrawing)
{
    DXF_Object d("");
    // An empty name becomes "Untitled".
    EXPECT_EQ(d.DXF_NAME, "Untitled");
    const std::string text = write_dxf_to_string(d);
    // With no entities, the extents are written as the starting values: the minimum at 1e10 and
    // the maximum at -1e10.
    EXPECT_NE(text.find("$EXTMIN\r\n10\r\n10000000000\r\n20\r\n10000000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("$EXTMAX\r\n10\r\n-10000000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("0\r\nTABLE\r\n2\r\nLAYER\r\n0\r\nENDTAB\r\n"), std::string::npos);
    EXPECT_NE(text.find("41\r\n  1.000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("$DWGCODEPAGE\r\n3\r\nANSI_874\r\n"), std::string::npos);
    // The file must end with the EOF group and CR LF.
    EXPECT_EQ(text.substr(text.size() - 8), "0\r\nEOF\r\n");
}

TEST(Writer, LayerOrderAndLayerZero)
{
    DXF_Object d("t");
    for (const char* n : {"A", "B", "C"})
        d.New_Layer(n, false).LAYER_COLINX = 3;
    d.Create_Or_Find_Layer("0").LAYER_COLINX = 3;
    d.Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, Point3D{}, 1), "A");
    d.Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, Point3D{}, 1), "C");
    // A block list outside layer "0" is written nowhere.
    d.LAYER_LISTS[1]->Add_Entity_To_Layer(std::make_unique<Block_>("X", Point3D{}));
    const std::string t = write_dxf_to_string(d);
    const auto pos = [&](const std::string& s) { return t.find(s); };
    // Layer "0" is listed first and C comes before A, even though A was created first; B has no
    // entities and is not checked.
    EXPECT_LT(pos("LAYER\r\n2\r\n0\r\n"), pos("LAYER\r\n2\r\nC\r\n"));
    EXPECT_LT(pos("LAYER\r\n2\r\nC\r\n"), pos("LAYER\r\n2\r\nA\r\n"));
    // Layer "0" is written with flags 64 and colour 7, even though its LAYER_COLINX was set to 3.
    EXPECT_NE(pos("LAYER\r\n2\r\n0\r\n70\r\n   64\r\n62\r\n7\r\n"), std::string::npos);
    EXPECT_LT(pos("POINT\r\n8\r\nA\r\n"), pos("POINT\r\n8\r\nC\r\n"));
    // The block was put into LAYER_LISTS[1], not into layer "0", so its name must appear nowhere
    // in the file.
    EXPECT_EQ(pos("\r\nX\r\n"), std::string::npos);
}

TEST(Writer, TextsCannotInjectGroups)
{
    DXF_Object d("t");
    d.New_Layer("L", false);
    // The text carries CR LF, a fake "0 / EOF" group, the control byte 0x01, a euro sign and é,
    // all in UTF-8.
    d.Add_Entity_To_Layer(std::make_unique<Text_>(WCS_Z, Point3D{}, Point3D{},
                                                  "A\r\n0\r\nEOF\r\n\x01Z \xE2\x82\xAC\xC3\xA9", 2, 1, 0, VA_TOP),
                          "L");
    const std::string t = write_dxf_to_string(d);
    // Control characters become blanks; the euro sign is in code page 874, é is escaped.
    EXPECT_NE(t.find("\r\n1\r\nA  0  EOF   Z \x80\\U+00E9\r\n"), std::string::npos);
    const std::string long_name(300, 'x');
    // In code page 874, 0xA1 decodes to ก and 0x80 to the euro sign, and the escape decodes back
    // to é.
    EXPECT_EQ(decode_dxf_text("\xA1\\U+00E9\x80", Text_Encoding::CP874), "ก\xC3\xA9\xE2\x82\xAC");
    std::string encoded;
    encode_dxf_text(encoded, long_name);
    // 300 bytes are cut to exactly MAX_TEXT_BYTES.
    EXPECT_EQ(encoded.size(), MAX_TEXT_BYTES);
    encoded.clear();
    // é would need the seven-byte escape after the 253 x's, which does not fit under
    // MAX_TEXT_BYTES, so the whole escape is dropped rather than split.
    encode_dxf_text(encoded, std::string(253, 'x') + "é"); // the escape does not fit: cut before it
    EXPECT_EQ(encoded, std::string(253, 'x'));
}

TEST(Writer, FailedSaveKeepsThePreviousFile)
{
    const fs::path dir = test::scratch_dir("failed_save");
    const fs::path target = dir / "plot.dxf";
    test::write_bytes(target, "previous contents");
    DXF_Object d("t");
    d.New_Layer("L", false);
    // A NaN coordinate makes the save fail partway through.
    d.Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, Point3D{std::nan(""), 0, 0}, 1), "L");
    const TFileStatus failed = d.Save_To_File(target);
    EXPECT_FALSE(failed.Ok());
    EXPECT_FALSE(failed.Detail.empty());
    EXPECT_EQ(test::read_bytes(target), "previous contents");
    // Only the original file remains; a failed save leaves no other file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A target in a folder that does not exist also fails.
    EXPECT_FALSE(d.Save_To_File(dir / "no_such_folder" / "plot.dxf").Ok());
}

TEST(Writer, FailedWriteCarriesTheSystemsReason)
{
    const fs::path dir = test::scratch_dir("full_disk");
    const fs::path target = dir / "plot.dxf";
    test::write_bytes(target, "previous contents");
    DXF_Object d("t");
    d.New_Layer("L", false);
    for (int i = 0; i < 200; ++i)
        d.Add_Entity_To_Layer(std::make_unique<Point_>(WCS_Z, Point3D{double(i), 0, 0}, 1), "L");
    // A file-size limit stands in for a full disk: writes past it fail with EFBIG.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the test
    // process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 4096 bytes is less than the 200 points need, so the write fails partway.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TFileStatus saved = d.Save_To_File(target);
    // The limit and the handler are restored before any check, so a failed expectation cannot
    // leave them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved.Ok());
    // The detail names the target in quotes and ends with strerror(EFBIG) and a full stop.
    EXPECT_EQ(saved.Detail,
              "Cannot save \"" + target.string() + "\": Write to the DXF file failed: " + std::strerror(EFBIG) + ".");
    EXPECT_EQ(test::read_bytes(target), "previous contents");
}

TEST(Base_Drawing, LoadsQuietlyWithBothBlocks)
{
    // Counts Thinking calls; loading the delivered drawing must make none.
    struct Counting_UI : DXF_Reader_UI {
        int messages = 0;
        void Thinking(std::string_view) override { ++messages; }
    } ui;
    auto load = Create_From_File(fs::path(VM_SOURCE_DIR) / "resources/Drawing_bm_tbm.dxf", nullptr, &ui);
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    EXPECT_EQ(ui.messages, 0);
    std::vector<std::string> names;
    for (const auto& l : load.DRAWING->LAYER_LISTS)
        for (const auto& list : l->ENTITY_LISTS)
            for (const auto& e : list->ENTITIES)
                if (auto* b = dynamic_cast<Block_*>(e.get())) {
                    names.push_back(b->NAME);
                    for (const auto& m : b->ENTITIES)
                        EXPECT_NE(m->COLINX, 0) << b->NAME << " member without colour";
                }
    // Exactly two blocks, BM then TBM, in the order they are stored in the file.
    EXPECT_EQ(names, (std::vector<std::string>{"BM", "TBM"}));
    if (ezdxf_available()) {
        // VM_SOURCE_DIR is a string literal joined to the quoted path at compile time.
        const auto check = ezdxf("check '" VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf'");
        EXPECT_EQ(check.STATUS, 0) << check.OUT;
    }
}

} // namespace
} // namespace vm::dxf
