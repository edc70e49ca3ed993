// Grid text lines and clipboard text on a laid-out input sheet, without a widget.

#include "TravGridText.h"

#include "BlockFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace vm {
namespace {

const std::string kM{kBlockedCellMarker};
const std::string kOldM{kOldBlockedCellMarker};

struct InputSheet : ::testing::Test {
    InputSheet() { LayoutInputSheet(sheet); }
    std::string Cell(int col, int row) const { return sheet.ReadAsText(col, row); }
    /// Columns 1 to 7 of a row.
    std::array<std::string, 7> Row(int row) const
    {
        std::array<std::string, 7> r;
        for (int c = 1; c <= 7; ++c)
            r[static_cast<std::size_t>(c - 1)] = Cell(c, row);
        return r;
    }
    TsWorksheet sheet;
};

// --- field functions -------------------------------------------------------------------------

struct RemoveCase {
    const char* name;
    std::string in, result, rest;
};
class RemoveFirstWordTest : public ::testing::TestWithParam<RemoveCase> {};
TEST_P(RemoveFirstWordTest, SplitsOffFirstField)
{
    std::string tar = GetParam().in;
    EXPECT_EQ(RemoveFirstWord('\t', tar), GetParam().result);
    EXPECT_EQ(tar, GetParam().rest);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Fields, RemoveFirstWordTest, ::testing::Values(
    RemoveCase{"FirstOfThree",     "a\tb\tc", "a",  "b\tc"},
    RemoveCase{"EmptyFirstField",  "\tb",     "\t", "b"},
    RemoveCase{"NoSeparator",      "c",       "",   "c"},
    RemoveCase{"SeparatorLast",    "c\t",     "c",  ""},
    RemoveCase{"SeparatorAlone",   "\t",      "",   "\t"}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST(StripFirstWord, DropsFirstFieldOnly)
{
    EXPECT_EQ(StripFirstWord('\n', "x\ny"), "y");
    EXPECT_EQ(StripFirstWord('\n', "y"), "y");
    EXPECT_EQ(StripFirstWord('\n', "x\n"), "");
}

// --- grid text lines -------------------------------------------------------------------------

TEST_F(InputSheet, LinesOfAFreshGridWithOneStation)
{
    sheet.WriteText(1, 1, "BM1");
    sheet.WriteNumber(5, 1, 1000);
    sheet.WriteText(6, 1, " 2000 ");
    const auto lines = GridTextLines(sheet, {});
    ASSERT_EQ(lines.size(), 1999u);
    EXPECT_EQ(lines[0], "BM1\t" + kM + "\t" + kM + "\t" + kM + "\t1000\t2000\t");
    EXPECT_EQ(lines[1], kM + "\t" + kM + "\t\t\t" + kM + "\t" + kM + "\t");
    EXPECT_EQ(lines[2], "\t\t" + kM + "\t" + kM + "\t\t\t");
    EXPECT_EQ(lines[1998], "\t\t\t\t\t\t") << "row 1999 has no blocked cells";
}

TEST_F(InputSheet, LinesRoundTripThroughClearAndLoad)
{
    sheet.WriteText(1, 1, "  A ");
    sheet.WriteNumber(5, 1, 1524191.511);
    sheet.WriteText(2, 3, "270.0000");
    sheet.WriteText(4, 4, "100.010");
    sheet.WriteText(7, 5, " free note ");
    sheet.WriteText(1, 1999, "last row");
    const auto lines = GridTextLines(sheet, {});
    ClearInputCells(sheet);
    EXPECT_EQ(Cell(1, 1), "");
    LoadGridTextLines(sheet, lines);
    EXPECT_EQ(Cell(1, 1), "A");
    EXPECT_EQ(Cell(5, 1), "1524191.511");
    EXPECT_NE(sheet.FindCell(5, 1)->Text(), nullptr) << "values come back as text";
    EXPECT_EQ(Cell(2, 3), "270.0000");
    EXPECT_EQ(Cell(4, 4), "100.010");
    EXPECT_EQ(Cell(1, 1999), "last row");
    EXPECT_EQ(Cell(7, 5), "free note");
    EXPECT_EQ(GridTextLines(sheet, {}), lines);
}

struct LoadCase {
    const char* name;
    int row;
    std::string line;
    std::array<std::string, 7> expected; // columns 1 to 7 after loading over "old" data
};
class LoadLineTest : public InputSheet, public ::testing::WithParamInterface<LoadCase> {};
TEST_P(LoadLineTest, WritesColumnsItNames)
{
    const auto& c = GetParam();
    for (int col = 1; col <= 7; ++col)
        if (!IsBlockedCell(col, c.row))
            sheet.WriteText(col, c.row, "old");
    // Rows above reload their own text; the row under test gets the case's line.
    auto lines = GridTextLines(sheet, {});
    lines.resize(static_cast<std::size_t>(c.row));
    lines.back() = c.line;
    LoadGridTextLines(sheet, lines);
    EXPECT_EQ(Row(c.row), c.expected);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, LoadLineTest, ::testing::Values(
    LoadCase{"FullStationLine", 3, "B\t270.0000\t" + kM + "\t" + kM + "\t1000\t1100\tnote",
             {"B", "270.0000", kM, kM, "1000", "1100", "note"}},
    LoadCase{"TrailingEmptyFieldsClear", 3, "B\t270\t" + kM + "\t" + kM + "\t\t\t",
             {"B", "270", kM, kM, "", "", ""}},
    LoadCase{"ShortLineKeepsTheRest", 3, "B", {"B", "old", kM, kM, "old", "old", "old"}},
    LoadCase{"OverlongLineStopsAtSeven", 3, "a\tb\tc\td\te\tf\tg\th\ti\tj",
             {"a", "b", kM, kM, "e", "f", "g"}},
    LoadCase{"BlockedCellsNeverOverwritten", 2, "x\ty\t45.3000\t100.5\tz\tw\tfree",
             {kM, kM, "45.3000", "100.5", kM, kM, "free"}},
    LoadCase{"OlderMarkerInBlockedCells", 2, kOldM + "\t" + kOldM + "\t\t12.5\t" + kOldM + "\t" + kOldM + "\t",
             {kM, kM, "", "12.5", kM, kM, ""}},
    LoadCase{"OlderMarkerBlocksAFreeCell", 3, "B\t" + kOldM + "\t" + kOldM + "\t" + kOldM + "\t\t\t " + kOldM + " ",
             {"B", kM, kM, kM, "", "", kM}},
    LoadCase{"LineFeedInsideFieldKept", 3, "abc\ndef\t\t\t\t\t\t", {"abc\ndef", "", kM, kM, "", "", ""}},
    LoadCase{"LeadingLineBreakDropped", 3, "\r\nname\t\t\t\t\t\t", {"name", "", kM, kM, "", "", ""}}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(InputSheet, LinesPastTheLastRowAreIgnored)
{
    std::vector<std::string> lines(2100, "x\t\t\t\t\t\t");
    LoadGridTextLines(sheet, lines);
    EXPECT_EQ(Cell(1, 1999), "x");
    EXPECT_EQ(sheet.RowCount(), kGridRowCount);
}

TEST_F(InputSheet, ClearRestoresLayoutIncludingLastRowAndFreeColumn)
{
    for (int row = 1; row < kGridRowCount; ++row)
        for (int col = 1; col <= 7; ++col)
            sheet.WriteText(col, row, "data");
    ClearInputCells(sheet);
    for (int row = 1; row < kGridRowCount; ++row)
        for (int col = 1; col <= 7; ++col)
            ASSERT_EQ(Cell(col, row), IsBlockedCell(col, row) ? kM : "") << col << "," << row;
    EXPECT_EQ(Cell(0, 1997), "999") << "station numbers stay";
    EXPECT_EQ(Cell(2, 0), "Horizontal Angle") << "headings stay";
}

// --- clipboard -------------------------------------------------------------------------------

TEST_F(InputSheet, CopyGivesEmptyBlockedCellsAndCarriageReturns)
{
    sheet.WriteText(1, 1, " BM1 ");
    sheet.WriteNumber(5, 1, 1000.5);
    const std::string text = ClipboardText(sheet, {});
    EXPECT_EQ(text.substr(0, text.find('\r') + 1), " BM1 \t\t\t\t1000.5\t\t\r") << "untrimmed, blocked cells empty";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1999);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST_F(InputSheet, CopyThenPasteLeavesCellsUnchanged)
{
    sheet.WriteText(1, 1, "A");
    sheet.WriteText(5, 1, "1000");
    sheet.WriteText(4, 2, "100.01");
    sheet.WriteText(2, 3, "90.0010");
    sheet.WriteText(7, 1999, "end");
    const auto before = GridTextLines(sheet, {});
    PasteClipboardText(sheet, ClipboardText(sheet, {}));
    EXPECT_EQ(GridTextLines(sheet, {}), before);
}

struct PasteCase {
    const char* name;
    std::string text;
    int row;
    std::array<std::string, 7> expected; // columns 1 to 7 after pasting over "old" data
};
class PasteTest : public InputSheet, public ::testing::WithParamInterface<PasteCase> {};
TEST_P(PasteTest, FillsFromFirstRow)
{
    const auto& c = GetParam();
    for (int row = 1; row <= 4; ++row)
        for (int col = 1; col <= 7; ++col)
            if (!IsBlockedCell(col, row))
                sheet.WriteText(col, row, "old");
    PasteClipboardText(sheet, c.text);
    EXPECT_EQ(Row(c.row), c.expected);
}
const std::string kStation = "B\t270\t\t\t1000\t1100\tnote";
const std::string kLeg = "\t\t45.3\t100.01\t\t\t";
// clang-format off
INSTANTIATE_TEST_SUITE_P(Paste, PasteTest, ::testing::Values(
    PasteCase{"CarriageReturnRows", "A\r" + kLeg + "\r" + kStation + "\r", 3, {"B", "270", kM, kM, "1000", "1100", "note"}},
    PasteCase{"LineFeedRows", "A\n" + kLeg + "\n" + kStation + "\n", 3, {"B", "270", kM, kM, "1000", "1100", "note"}},
    PasteCase{"CrLfRowsLeaveNoLineFeed", "A\r\n" + kLeg + "\r\n" + kStation + "\r\n", 3,
              {"B", "270", kM, kM, "1000", "1100", "note"}},
    PasteCase{"BlankLineSkipped", "A\r\n\r\n" + kLeg + "\r\n", 2, {kM, kM, "45.3", "100.01", kM, kM, ""}},
    PasteCase{"MoreThanSevenFields", "a\tb\tc\td\te\tf\tg\th\ti\tj", 1, {"a", kM, kM, kM, "e", "f", "g"}},
    PasteCase{"StationOverLegRow", "A\r" + kStation, 2, {kM, kM, "", "", kM, kM, "note"}},
    PasteCase{"TrailingEmptyFieldsClear", "A\t\t\t\t\t\t", 1, {"A", kM, kM, kM, "", "", ""}},
    PasteCase{"ShortRowKeepsTheRest", "A\tx", 1, {"A", kM, kM, kM, "old", "old", "old"}},
    PasteCase{"FieldsUntrimmed", " A \t\t\t\t 5 ", 1, {" A ", kM, kM, kM, " 5 ", "old", "old"}}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(InputSheet, PasteBeyondLastRowIsIgnored)
{
    std::string text;
    for (int i = 0; i < 2100; ++i)
        text += "r" + std::to_string(i + 1) + "\n";
    PasteClipboardText(sheet, text);
    EXPECT_EQ(Cell(1, 1999), "r1999");
    EXPECT_EQ(sheet.RowCount(), kGridRowCount);
}

TEST_F(InputSheet, ProjectFileLinesLoadExactly)
{
    sheet.WriteText(1, 1, "A");
    sheet.WriteText(5, 1, "1000");
    sheet.WriteText(6, 1, "1000");
    sheet.WriteText(4, 2, "100.010");
    sheet.WriteText(2, 3, "270.0000");
    sheet.WriteText(7, 3, "ทดสอบ"); // Thai free text
    const auto lines = GridTextLines(sheet, {});
    const auto path = std::filesystem::path(::testing::TempDir()) / "vm_grid_roundtrip.trv";
    {
        TBlockFileReadWrite w(path);
        TVornakelMaxAppHeaderPacked header{};
        header.Set(TVornakelMaxAppHeaderPacked::szProductName, kSignatureProductName);
        header.Set(TVornakelMaxAppHeaderPacked::szLegalCopyright, kSignatureCopyright);
        header.Set(TVornakelMaxAppHeaderPacked::szFileVersion, "2.75");
        w.SetCurAppHeader(header);
        w.AssignLineStrings(lines);
        const TProjectStatus ws = w.WriteTraverseFile();
        ASSERT_TRUE(ws.Ok()) << ProjectErrorName(ws) << ": " << ws.detail;
    }
    TBlockFileReadWrite r(path);
    const TProjectStatus st = r.ReadTraverseFile();
    ASSERT_TRUE(st.Ok()) << ProjectErrorName(st) << ": " << st.detail;
    TsWorksheet reopened;
    LayoutInputSheet(reopened);
    LoadGridTextLines(reopened, r.FGridCells);
    EXPECT_EQ(GridTextLines(reopened, {}), lines);
    EXPECT_EQ(reopened.ReadAsText(7, 3), "ทดสอบ");
    std::filesystem::remove(path);
}

} // namespace
} // namespace vm
