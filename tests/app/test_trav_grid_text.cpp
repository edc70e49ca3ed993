// Grid text lines and clipboard text on a laid-out input sheet, without a widget.

#include "app/TravGridText.h"

#include "project/BlockFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <tuple>

namespace vm {
namespace {

// Exercises the two text forms of the traverse input sheet and their parsing. GridTextLines and
// LoadGridTextLines give and take one TAB-separated line of seven fields per data row, with
// blocked cells written as kM. ClipboardText and PasteClipboardText give and take CR-ended rows in
// which blocked cells travel empty, and ClipboardRows and ClipboardCells split pasted text into
// rows and quoted fields. Each fixture starts from a freshly laid-out TsWorksheet, so headings,
// station numbers and blocked cells are in place before any write. A paste writes all of its
// fields or none, and reports where a refused field would land; PasteEffect and CountTypedCells
// count in advance what a paste or an emptying would touch.
const std::string kM{kBlockedCellMarker};
// The older marker text. The load cases below read it as kM on blocked cells, and even turn it
// into kM on a free cell.
const std::string kOldM{kOldBlockedCellMarker};

// Each test gets a sheet laid out by LayoutInputSheet: column 0 holds station numbers, row 0 the
// headings, and columns 1 to 7 of the data rows the input, with blocked cells already holding kM.
struct InputSheet : ::testing::Test {
    InputSheet() { LayoutInputSheet(sheet); }
    // Reads by (column, row), the order every sheet call in these tests uses; a cleared cell reads
    // back as the empty string.
    std::string Cell(int col, int row) const { return sheet.ReadAsText(col, row); }
    /// Columns 1 to 7 of a row.
    std::array<std::string, 7> Row(int row) const
    {
        // Index 0 holds column 1, so the expected arrays list columns 1 to 7 in order.
        std::array<std::string, 7> r;
        for (int c = 1; c <= 7; ++c)
            r[static_cast<std::size_t>(c - 1)] = Cell(c, row);
        return r;
    }
    TsWorksheet sheet;
};

// --- grid text lines -------------------------------------------------------------------------

TEST_F(InputSheet, LinesOfAFreshGridWithOneStation)
{
    // Row 1 is a station row whose columns 2 to 4 are blocked, so only columns 1, 5, 6 and 7 take
    // values.
    sheet.WriteText(1, 1, "BM1");
    sheet.WriteNumber(5, 1, 1000);
    // Padded text in column 6; the line below must carry it as 2000, without the blanks.
    sheet.WriteText(6, 1, " 2000 ");
    const auto lines = GridTextLines(sheet);
    // One line for every data row, rows 1 to 1999, whether or not the row holds anything.
    ASSERT_EQ(lines.size(), 1999u);
    // In row 1 the blocked columns come out as kM, the number as written and the padded text
    // trimmed; the empty note is the empty seventh field after the last TAB.
    EXPECT_EQ(lines[0], "BM1\t" + kM + "\t" + kM + "\t" + kM + "\t1000\t2000\t");
    // Row 2 is a leg row: columns 1, 2, 5 and 6 are blocked, and 3 and 4 are free.
    EXPECT_EQ(lines[1], kM + "\t" + kM + "\t\t\t" + kM + "\t" + kM + "\t");
    // Row 3, like the later station rows, blocks only columns 3 and 4.
    EXPECT_EQ(lines[2], "\t\t" + kM + "\t" + kM + "\t\t\t");
    EXPECT_EQ(lines[1998], "\t\t\t\t\t\t") << "row 1999 has no blocked cells";
}

// Writes trimmed and padded text, numbers, typed numbers, a mistyped number and the last row, then
// saves the lines, clears the sheet and reloads. Loading must rebuild the same cells and give back
// the very same lines.
TEST_F(InputSheet, LinesRoundTripThroughClearAndLoad)
{
    sheet.WriteText(1, 1, "  A ");
    sheet.WriteNumber(5, 1, 1524191.511);
    // WriteTypedText takes the text as the user would type it, so a number column stores the
    // value, not the typed digits.
    WriteTypedText(sheet, 2, 3, "270.0000", {});
    WriteTypedText(sheet, 4, 4, "100.010", {});
    // Does not read as a number, so it must come back as the same text.
    sheet.WriteText(6, 3, "9o.3"); // a typing error
    sheet.WriteText(7, 5, " free note ");
    sheet.WriteText(1, 1999, "last row");
    const auto lines = GridTextLines(sheet);
    // Clearing between save and load proves that the values come from the lines and not from cells
    // left behind.
    ClearInputCells(sheet);
    EXPECT_EQ(Cell(1, 1), "");
    LoadGridTextLines(sheet, lines);
    EXPECT_EQ(Cell(1, 1), "A");
    EXPECT_EQ(Cell(5, 1), "1524191.511");
    ASSERT_NE(sheet.FindCell(5, 1)->Number(), nullptr) << "numbers come back as numbers, shown as typed ones";
    EXPECT_EQ(sheet.ReadAsDisplayText(5, 1), "1524191.511");
    // The stored text is the shortest form of the number, while the shown text pads it to the
    // column's decimals: 270 shows as 270.000000 in column 2, and 100.01 as 100.0100 in column 4.
    EXPECT_EQ(Cell(2, 3), "270");
    EXPECT_EQ(sheet.ReadAsDisplayText(2, 3), "270.000000");
    EXPECT_EQ(Cell(4, 4), "100.01");
    EXPECT_EQ(sheet.ReadAsDisplayText(4, 4), "100.0100");
    EXPECT_EQ(Cell(6, 3), "9o.3");
    EXPECT_EQ(Cell(1, 1999), "last row");
    // A note written with blanks comes back without them.
    EXPECT_EQ(Cell(7, 5), "free note");
    // A second save equals the first, so nothing drifts over a round trip.
    EXPECT_EQ(GridTextLines(sheet), lines);
}

// One line is loaded into one row over cells that already hold "old". Each expected column then
// tells whether the line wrote it (a new value or empty) or left it ("old").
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
    // Only free cells get "old"; blocked cells keep kM, so the expected arrays show whether a
    // field ever replaces them.
    for (int col = 1; col <= 7; ++col)
        if (!IsBlockedCell(col, c.row))
            sheet.WriteText(col, c.row, "old");
    // Rows above reload their own text; the row under test gets the case's line.
    auto lines = GridTextLines(sheet);
    // Cutting the list to c.row lines makes the row under test the last one loaded.
    lines.resize(static_cast<std::size_t>(c.row));
    lines.back() = c.line;
    LoadGridTextLines(sheet, lines);
    EXPECT_EQ(Row(c.row), c.expected);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, LoadLineTest, ::testing::Values(
    LoadCase{"FullStationLine", 3, "B\t270.0000\t" + kM + "\t" + kM + "\t1000\t1100\tnote",
             {"B", "270", kM, kM, "1000", "1100", "note"}},
    LoadCase{"TrailingEmptyFieldsClear", 3, "B\t270\t" + kM + "\t" + kM + "\t\t\t",
             {"B", "270", kM, kM, "", "", ""}},
    LoadCase{"ShortLineKeepsTheRest", 3, "B", {"B", "old", kM, kM, "old", "old", "old"}},
    LoadCase{"OverlongLineStopsAtSeven", 3, "a\tb\tc\td\te\tf\tg\th\ti\tj",
             {"a", "b", kM, kM, "e", "f", "g"}},
    LoadCase{"SeventhFieldWithMoreAfterItIsNotTrimmed", 3, "a\tb\tc\td\te\tf\t g \th",
             {"a", "b", kM, kM, "e", "f", " g "}},
    LoadCase{"EighthEmptyFieldStillEmptiesTheSeventh", 3, "a\tb\tc\td\te\tf\t\t", {"a", "b", kM, kM, "e", "f", ""}},
    LoadCase{"LoneTabAsTheLastTwoFields", 3, "B\t\t\t\t\t\t", {"B", "", kM, kM, "", "", ""}},
    LoadCase{"BlockedCellsNeverOverwritten", 2, "x\ty\t45.3000\t100.5\tz\tw\tfree",
             {kM, kM, "45.3", "100.5", kM, kM, "free"}},
    LoadCase{"OlderMarkerInBlockedCells", 2, kOldM + "\t" + kOldM + "\t\t12.5\t" + kOldM + "\t" + kOldM + "\t",
             {kM, kM, "", "12.5", kM, kM, ""}},
    LoadCase{"OlderMarkerBlocksAFreeCell", 3, "B\t" + kOldM + "\t" + kOldM + "\t" + kOldM + "\t\t\t " + kOldM + " ",
             {"B", kM, kM, kM, "", "", kM}},
    LoadCase{"LineBreaksInsideAFieldBecomeSpaces", 3, "abc\ndef\r\nghi\rjk\n\t\t\t\t\t\t",
             {"abc def ghi jk", "", kM, kM, "", "", ""}},
    LoadCase{"LeadingLineBreakDropped", 3, "\r\nname\t\t\t\t\t\t", {"name", "", kM, kM, "", "", ""}}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(InputSheet, LinesPastTheLastRowAreIgnored)
{
    // That is 101 lines more than the 1999 data rows; the extra ones must be dropped without
    // growing the sheet.
    std::vector<std::string> lines(2100, "x\t\t\t\t\t\t");
    LoadGridTextLines(sheet, lines);
    EXPECT_EQ(Cell(1, 1999), "x");
    EXPECT_EQ(sheet.RowCount(), kGridRowCount);
}

// Fills every cell of columns 1 to 7, blocked ones included, so clearing has to write kM back into
// the blocked cells and not merely empty the free ones.
TEST_F(InputSheet, ClearRestoresLayoutIncludingLastRowAndFreeColumn)
{
    // Row 0 is the heading row, so the data rows run from 1 to kGridRowCount - 1, which takes in
    // the last row and its lack of blocked cells.
    for (int row = 1; row < kGridRowCount; ++row)
        for (int col = 1; col <= 7; ++col)
            sheet.WriteText(col, row, "data");
    ClearInputCells(sheet);
    for (int row = 1; row < kGridRowCount; ++row)
        for (int col = 1; col <= 7; ++col)
            ASSERT_EQ(Cell(col, row), IsBlockedCell(col, row) ? kM : "") << col << "," << row;
    // Station numbers step once every two rows: row 1997 holds (1997 + 1) / 2 = 999, just as row 1
    // holds 1.
    EXPECT_EQ(Cell(0, 1997), "999") << "station numbers stay";
    EXPECT_EQ(Cell(2, 0), "Horizontal Angle") << "headings stay";
}

// --- clipboard -------------------------------------------------------------------------------

TEST_F(InputSheet, CopyGivesEmptyBlockedCellsAndCarriageReturns)
{
    // Leading and trailing blanks survive the copy, unlike the project lines.
    sheet.WriteText(1, 1, " BM1 ");
    sheet.WriteNumber(5, 1, 1000.5);
    const std::string text = ClipboardText(sheet);
    // The substring up to and including the first CR is row 1: seven fields with columns 2 to 4
    // empty, although the sheet shows kM there.
    EXPECT_EQ(text.substr(0, text.find('\r') + 1), " BM1 \t\t\t\t1000.5\t\t\r") << "untrimmed, blocked cells empty";
    // Each of the 1999 rows ends in a CR, the last one included, and no LF is ever written.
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
    // Texts in quotes, as a spreadsheet program would read them.
    sheet.WriteText(1, 3, "\"BM 1\"");
    // A lone quote, and text with inch and foot signs, must also survive the round trip unchanged.
    sheet.WriteText(7, 3, "\"");
    sheet.WriteText(7, 5, "5\" 12'");
    const auto before = GridTextLines(sheet);
    const std::string text = ClipboardText(sheet);
    // Row 3 starts with a quote, so the first CR followed by a quote opens it. The field goes out
    // wrapped in quotes with each inner quote doubled: "BM 1" in quotes becomes ten characters,
    // three quotes, BM 1, three quotes.
    EXPECT_EQ(text.substr(text.find("\r\"") + 1, 10), "\"\"\"BM 1\"\"\"");
    // Pasted without a target cell, the text starts at column 1 of row 1, which puts every row
    // back in its place.
    PasteClipboardText(sheet, text);
    EXPECT_EQ(GridTextLines(sheet), before);
    EXPECT_EQ(Cell(1, 3), "\"BM 1\"");
}

// Clipboard text pasted from row 1 over rows 1 to 4 prefilled with "old"; only the named row is
// checked.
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
    // Rows 1 to 4 cover every case's checked row; blocked cells keep kM.
    for (int row = 1; row <= 4; ++row)
        for (int col = 1; col <= 7; ++col)
            if (!IsBlockedCell(col, row))
                sheet.WriteText(col, row, "old");
    // With no cell given, the paste begins at column 1 of row 1. In "A\r" + kLeg + "\r" +
    // kStation, kStation is the third line and so lands on row 3.
    PasteClipboardText(sheet, c.text);
    EXPECT_EQ(Row(c.row), c.expected);
}
// A station line with empty fields where the station row's columns 3 and 4 are blocked.
const std::string kStation = "B\t270\t\t\t1000\t1100\tnote";
// A leg line: empty fields over the blocked columns 1, 2, 5 and 6, and values only in columns 3
// and 4.
const std::string kLeg = "\t\t45.3\t100.01\t\t\t";
// clang-format off
INSTANTIATE_TEST_SUITE_P(Paste, PasteTest, ::testing::Values(
    PasteCase{"CarriageReturnRows", "A\r" + kLeg + "\r" + kStation + "\r", 3, {"B", "270", kM, kM, "1000", "1100", "note"}},
    PasteCase{"LineFeedRows", "A\n" + kLeg + "\n" + kStation + "\n", 3, {"B", "270", kM, kM, "1000", "1100", "note"}},
    PasteCase{"CrLfRowsLeaveNoLineFeed", "A\r\n" + kLeg + "\r\n" + kStation + "\r\n", 3,
              {"B", "270", kM, kM, "1000", "1100", "note"}},
    PasteCase{"EmptyLegLineKeepsTheNextStationInItsRow", "A\n\n" + kStation + "\n", 3,
              {"B", "270", kM, kM, "1000", "1100", "note"}},
    PasteCase{"EmptyStationLineEmptiesItsName", "A\r\n\r\n\r\n" + kLeg + "\r\n", 3, {"", "old", kM, kM, "old", "old", "old"}},
    PasteCase{"EmptyFieldsPastColumnSeven", "a\t\t\t\te\tf\tg\t\t", 1, {"a", kM, kM, kM, "e", "f", "g"}},
    PasteCase{"MarkersPassOverBlockedCells", "a\t" + kM + "\t=**=#=*=#=**=#*=\t\t5", 1, {"a", kM, kM, kM, "5", "old", "old"}},
    PasteCase{"StationOverLegRowPastesNothing", "A\r" + kStation, 2, {kM, kM, "old", "old", kM, kM, "old"}},
    PasteCase{"TrailingEmptyFieldsClear", "A\t\t\t\t\t\t", 1, {"A", kM, kM, kM, "", "", ""}},
    PasteCase{"ShortRowKeepsTheRest", "A\t\t\t\tx", 1, {"A", kM, kM, kM, "x", "old", "old"}},
    PasteCase{"FieldsUntrimmedNumbersRead", " A \t\t\t\t 5 \t\t x ", 1, {" A ", kM, kM, kM, "5", "", " x "}}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST(ClipboardRows, EmptyLinesAreRowsAndAFinalBreakEndsTheLast)
{
    using V = std::vector<std::string_view>;
    // Gives three rows: CR LF counts as one break, the empty middle line is a row, and the final
    // break ends "b" without opening an empty fourth row.
    EXPECT_EQ(ClipboardRows("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
    EXPECT_EQ(ClipboardRows("a\n\nb"), (V{"a", "", "b"}));
    // Lone CRs break rows the same way.
    EXPECT_EQ(ClipboardRows("a\r\rb\r"), (V{"a", "", "b"}));
    // A lone break is one empty row, while empty text is no rows at all.
    EXPECT_EQ(ClipboardRows("\n"), (V{""}));
    EXPECT_EQ(ClipboardRows(""), (V{}));
}

TEST(ClipboardCells, AQuotedFieldIsOneCell)
{
    using R = std::vector<std::vector<std::string>>;
    // LibreOffice and Excel quote a cell holding a line break, a TAB or a quote.
    EXPECT_EQ(ClipboardCells("C\t\"set up over\nnail\"\r\nD\t1\r\n"), (R{{"C", "set up over nail"}, {"D", "1"}}));
    // Inside quotes, a CR LF and a TAB each become one space, so a, b and c join into one cell.
    EXPECT_EQ(ClipboardCells("\"a\r\nb\tc\"\n"), (R{{"a b c"}}));
    // A doubled quote inside a quoted field is one literal quote.
    EXPECT_EQ(ClipboardCells("\"say \"\"hi\"\"\"\tx"), (R{{"say \"hi\"", "x"}}));
    // Two quoted empty fields give two empty cells, not quote characters.
    EXPECT_EQ(ClipboardCells("\"\"\t\"\""), (R{{"", ""}}));
    // A quote that does not close a field is text.
    EXPECT_EQ(ClipboardCells("\"open\nx"), (R{{"\"open"}, {"x"}}));
    // A closing quote must end its field; here b follows it, so the quotes stay as text.
    EXPECT_EQ(ClipboardCells("\"a\"b\tc"), (R{{"\"a\"b", "c"}}));
    // A quote in the middle of a field never opens quoting, so measurement texts pass as typed.
    EXPECT_EQ(ClipboardCells("5\" 12'\t1"), (R{{"5\" 12'", "1"}}));
    // Rows as ClipboardRows gives them; a TAB at the end names an empty field.
    EXPECT_EQ(ClipboardCells("a\r\n\r\nb\t\r\n"), (R{{"a"}, {""}, {"b", ""}}));
    EXPECT_EQ(ClipboardCells("\n"), (R{{""}}));
    EXPECT_EQ(ClipboardCells(""), (R{}));
}

// Line and field are 1-based positions in the pasted text. atCol and atRow give the cell the
// offending field would land on, which may lie outside the sheet, such as column 8 or row 2000.
struct RefusedCase {
    const char* name;
    std::string text;
    int col, row;
    int line, field, atCol, atRow;
    std::string value;
};
class RefusedPasteTest : public InputSheet, public ::testing::WithParamInterface<RefusedCase> {};
TEST_P(RefusedPasteTest, PastesNothingAndNamesTheField)
{
    const auto& c = GetParam();
    // These marks, one of them near the bottom, must all still stand when any field is refused.
    sheet.WriteText(1, 1, "A");
    sheet.WriteText(7, 1998, "keep");
    const auto before = GridTextLines(sheet);
    const TPasteResult r = PasteClipboardText(sheet, c.text, c.col, c.row);
    EXPECT_TRUE(r.Refused);
    EXPECT_FALSE(r.Changed);
    EXPECT_EQ(r.Line, c.line);
    EXPECT_EQ(r.Field, c.field);
    EXPECT_EQ(r.Col, c.atCol);
    EXPECT_EQ(r.Row, c.atRow);
    EXPECT_EQ(r.Value, c.value);
    EXPECT_EQ(GridTextLines(sheet), before) << "not even the cells before the one that does not fit";
    // Asked with the default number format, PasteEffect must report zero everywhere, so no
    // overwrite question is put for a paste that will not happen.
    const TPasteEffect effect = PasteEffect(sheet, c.text, c.col, c.row, {});
    EXPECT_EQ(effect.Empties + effect.Changes + effect.Stations, 0) << "a refused paste asks nothing";
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Refused, RefusedPasteTest, ::testing::Values(
    RefusedCase{"ValueOnABlockedCell", "T2\t90\tq\tq\t5", 1, 3, 1, 3, 3, 3, "q"},
    RefusedCase{"PastTheNotesColumn", "a\tb\tc", 6, 3, 1, 3, 8, 3, "c"},
    RefusedCase{"BelowTheLastRow", "x\ny\nz\n", 7, 1998, 3, 1, 7, 2000, "z"},
    RefusedCase{"StationLineOnALegRow", "A\nB", 1, 1, 2, 1, 1, 2, "B"},
    // A two-line note copied unquoted (as Gnumeric writes it) splits its row: the next station's
    // name then lands on a leg row.
    RefusedCase{"UnquotedLineBreakShiftsTheRows", "A\t\t\t\t1000\t1000\tset up over\nnail\n\t\t45\t100\nB\t270", 1, 1,
                2, 1, 1, 2, "nail"}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

// --- the Edit commands: selection copy, paste at a cell, emptying ------------------------------

struct SelectionSheet : InputSheet {
    // Data for the copy, paste-at and emptying tests: station 1 on rows 1 and 2 and station 2 on
    // rows 3 and 4. The column 5 value of row 1 is a number cell; the rest are text.
    SelectionSheet()
    {
        sheet.WriteText(1, 1, "A");
        sheet.WriteNumber(5, 1, 1000.5);
        sheet.WriteText(2, 3, "270");
        sheet.WriteText(5, 3, "1000");
        sheet.WriteText(4, 4, "100.01");
        sheet.WriteText(7, 4, "note");
    }
};

// Ranges are {first column, first row, last column, last row}. {2, 3, 5, 4} takes columns 2 to 5
// of rows 3 and 4: 270, two blocked empties and 1000, then a row holding an empty blocked column
// 2, an empty column 3, 100.01 and an empty blocked column 5.
TEST_F(SelectionSheet, CopyGivesTheSelectedRectangle)
{
    // Blocked cells travel empty; a number with a point, whatever the user's separator, as the
    // text travels between machines.
    EXPECT_EQ(ClipboardText(sheet, {{2, 3, 5, 4}}), "270\t\t\t1000\r\t\t100.01\t\r");
    // A single cell gives one field and its CR, and 1000.5 comes out with a point.
    EXPECT_EQ(ClipboardText(sheet, {{5, 1, 5, 1}}), "1000.5\r");
    // Headings and station numbers are not data: a drag over them copies the data part only.
    EXPECT_EQ(ClipboardText(sheet, {{0, 0, 1, 1}}), "A\r");
    // A range over station numbers only leaves nothing and gives empty text, without even a CR.
    EXPECT_EQ(ClipboardText(sheet, {{0, 0, 0, 9}}), "");
    // Two ranges: their rectangle, unselected cells empty.
    EXPECT_EQ(ClipboardText(sheet, {{1, 1, 1, 1}, {5, 3, 5, 3}}), "A\t\t\t\t\r\t\t\t\t\r\t\t\t\t1000\r");
}

// The cells list gives (column, row, text) triples checked after the paste; cells not listed are
// not checked.
struct PasteAtCase {
    const char* name;
    std::string text;
    int col, row;
    std::vector<std::tuple<int, int, std::string>> cells; ///< expected afterwards
};
class PasteAtTest : public SelectionSheet, public ::testing::WithParamInterface<PasteAtCase> {};
TEST_P(PasteAtTest, WritesFromTheCellOnwards)
{
    const auto& c = GetParam();
    // Every case fits the sheet, so the paste must succeed and report a change.
    const TPasteResult r = PasteClipboardText(sheet, c.text, c.col, c.row);
    EXPECT_TRUE(r.Changed);
    EXPECT_FALSE(r.Refused);
    for (const auto& [col, row, text] : c.cells)
        EXPECT_EQ(Cell(col, row), text) << col << "," << row;
    // A paste that ends at the last column or row must not grow the sheet.
    EXPECT_EQ(sheet.ColCount(), kGridColCount);
    EXPECT_EQ(sheet.RowCount(), kGridRowCount);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(PasteAt, PasteAtTest, ::testing::Values(
    PasteAtCase{"OneCellLeavesTheOthers", "1500\r", 5, 3, {{5, 3, "1500"}, {5, 1, "1000.5"}, {1, 1, "A"}, {2, 3, "270"}}},
    PasteAtCase{"UpToTheLastColumn", "a\tb\t\t", 6, 3, {{6, 3, "a"}, {7, 3, "b"}, {5, 3, "1000"}}},
    PasteAtCase{"UpToTheLastRow", "x\ny\n\n", 7, 1998, {{7, 1998, "x"}, {7, 1999, "y"}}},
    PasteAtCase{"BlockedCellsLeftAlone", "T2\t90\t\t\t5\r\n\t\t45\t99\t\r\n", 1, 3,
                {{1, 3, "T2"}, {2, 3, "90"}, {3, 3, kM}, {4, 3, kM}, {5, 3, "5"},
                 {1, 4, kM}, {2, 4, kM}, {3, 4, "45"}, {4, 4, "99"}, {5, 4, kM}}},
    PasteAtCase{"EmptyLineEmptiesItsCellAndKeepsTheRows", "n1\n\nn3\n", 7, 2, {{7, 2, "n1"}, {7, 3, ""}, {7, 4, "n3"}}},
    PasteAtCase{"ARowOfThreeFromColumnFive", "1\t2\t3", 5, 1, {{5, 1, "1"}, {6, 1, "2"}, {7, 1, "3"}, {1, 1, "A"}}},
    PasteAtCase{"QuotedNoteIsOneCell", "C\t90\t\t\t\t\t\"set up over\nnail\"\n\t\t\t99.99\t\t\t\nD\n", 1, 5,
                {{1, 5, "C"}, {7, 5, "set up over nail"}, {4, 6, "99.99"}, {1, 7, "D"}}}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(SelectionSheet, PasteOfWhatIsThereChangesNothing)
{
    // Pasting what a cell already holds, or aiming at a place that takes no data, reports Changed
    // as false.
    EXPECT_FALSE(PasteClipboardText(sheet, "270", 2, 3).Changed);
    sheet.WriteNumber(5, 1, 1000.5); // a typed number is a number cell
    EXPECT_FALSE(PasteClipboardText(sheet, "1000.5", 5, 1).Changed) << "a number pasted onto itself";
    // Under a comma format, the same value typed with a comma also matches the stored number.
    EXPECT_FALSE(PasteClipboardText(sheet, "1000,5", 5, 1, TNumberFormat{","}).Changed)
        << "as the user's grid shows it";
    EXPECT_FALSE(PasteClipboardText(sheet, "x", 2, 2).Changed) << "a blocked cell";
    EXPECT_FALSE(PasteClipboardText(sheet, "x", 0, 1).Changed) << "station numbers are not data";
    EXPECT_FALSE(PasteClipboardText(sheet, "x", 1, 0).Changed) << "the heading row";
    // The station number and the heading are untouched after pastes aimed at them.
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_EQ(Cell(1, 0), "Station");
}

TEST_F(SelectionSheet, EmptyCellsEmptiesOnlyUnblockedDataCells)
{
    // The range from (0, 0) to (5, 3) also covers column 0 and row 0, which must survive.
    // EmptyCells answers whether any cell changed.
    EXPECT_TRUE(EmptyCells(sheet, {{0, 0, 5, 3}}));
    // Row 1 keeps its blocked kM cells and loses A and 1000.5; columns 6 and 7 were empty already.
    EXPECT_EQ(Row(1), (std::array<std::string, 7>{"", kM, kM, kM, "", "", ""}));
    EXPECT_EQ(Row(3), (std::array<std::string, 7>{"", "", kM, kM, "", "", ""}));
    EXPECT_EQ(Cell(4, 4), "100.01") << "outside the range";
    EXPECT_EQ(Cell(0, 3), "2");
    EXPECT_EQ(Cell(1, 0), "Station");
    EXPECT_FALSE(EmptyCells(sheet, {{0, 0, 5, 3}})) << "nothing left to empty";
}

// A line break stored inside a field (written by another program) must not split the row when
// the grid is copied and pasted: every later station would move down and blank the ones below.
TEST_F(InputSheet, LoadedLineBreakKeepsRowsThroughCopyAndPaste)
{
    // Row 3's line holds an LF inside the name and line breaks at the ends of fields. Loading
    // turns the inner break into a space and drops the trailing ones, so the line stays one row.
    LoadGridTextLines(sheet,
                      {"A\t" + kM + "\t" + kM + "\t" + kM + "\t1000\t1000\t",
                       kM + "\t" + kM + "\t\t100.01\t" + kM + "\t" + kM + "\t",
                       "B\nX\t270\n\t" + kM + "\t" + kM + "\t\t\tnote\r\n",
                       kM + "\t" + kM + "\t\t99.99\t" + kM + "\t" + kM + "\t", "C\t90\t" + kM + "\t" + kM + "\t\t\t"});
    EXPECT_EQ(Cell(1, 3), "B X");
    EXPECT_EQ(Cell(2, 3), "270");
    EXPECT_EQ(Cell(7, 3), "note");
    const auto before = GridTextLines(sheet);
    // Copying now writes "B X" as one field. A kept break would split the row and push C down from
    // row 5.
    PasteClipboardText(sheet, ClipboardText(sheet));
    EXPECT_EQ(GridTextLines(sheet), before);
    EXPECT_EQ(Cell(1, 5), "C");
}

TEST_F(InputSheet, PasteBeyondLastRowPastesNothing)
{
    std::string text;
    for (int i = 0; i < 2100; ++i)
        text += (i % 2 ? "\n" : "r" + std::to_string(i + 1) + "\n");
    const TPasteResult r = PasteClipboardText(sheet, text);
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(r.Line, 2001);
    EXPECT_EQ(r.Row, 2001);
    // Refused means nothing is written, not even row 1.
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(sheet.RowCount(), kGridRowCount);
}

TEST_F(InputSheet, ProjectFileLinesLoadExactly)
{
    // Typed numbers in project-line form plus a non-ASCII note, so the file must keep both numbers
    // and UTF-8 text.
    sheet.WriteText(1, 1, "A");
    for (const auto& [col, row, typed] :
         {std::tuple{5, 1, "1000"}, {6, 1, "1000"}, {4, 2, "100.010"}, {2, 3, "270.0000"}})
        WriteTypedText(sheet, col, row, typed, {});
    sheet.WriteText(7, 3, "ทดสอบ"); // Thai free text
    const auto lines = GridTextLines(sheet);
    const auto path = std::filesystem::path(::testing::TempDir()) / "vm_grid_roundtrip.trv";
    {
        // The writer lives in its own block, so it is gone before the reader opens the same path.
        TBlockFileReadWrite w(path);
        TVornakelMaxAppHeaderPacked header{};
        header.Set(TVornakelMaxAppHeaderPacked::szProductName, kSignatureProductName);
        header.Set(TVornakelMaxAppHeaderPacked::szLegalCopyright, kSignatureCopyright);
        header.Set(TVornakelMaxAppHeaderPacked::szFileVersion, "2.75");
        w.SetCurAppHeader(header);
        w.AssignLineStrings(lines);
        const TProjectStatus ws = w.WriteTraverseFile();
        ASSERT_TRUE(ws.Ok()) << ProjectErrorName(ws) << ": " << ws.Detail;
    }
    TBlockFileReadWrite r(path);
    const TProjectStatus st = r.ReadTraverseFile();
    ASSERT_TRUE(st.Ok()) << ProjectErrorName(st) << ": " << st.Detail;
    TsWorksheet reopened;
    LayoutInputSheet(reopened);
    // The reader's FGridCells holds the lines read back; loading them into a fresh sheet must give
    // the original lines exactly.
    LoadGridTextLines(reopened, r.FGridCells);
    EXPECT_EQ(GridTextLines(reopened), lines);
    EXPECT_EQ(reopened.ReadAsText(7, 3), "ทดสอบ");
    std::filesystem::remove(path);
}

// --- numbers in the number columns ---------------------------------------------------------

// A number loaded or pasted is a number shown in its column's format, as a typed one; anything
// else is the text as it came; files and the clipboard get the shortest form with a point.
struct ShownCase {
    const char* name;
    int col;
    const char* field;
    const char* decimalSeparator;
    const char* shown;  ///< what the cell shows
    const char* stored; ///< its field in the project line and in the clipboard text
};
class ShownTest : public InputSheet, public ::testing::WithParamInterface<ShownCase> {};
// For example, with a point separator EastingGrouped's "1,524,012.482" is read as 1524012.482 and
// shown and stored without grouping, while "1000,5" is not a number there and stays text.
TEST_P(ShownTest, LoadedAndPastedAlike)
{
    const auto& c = GetParam();
    const TNumberFormat fmt{c.decimalSeparator};
    // Columns 3 and 4 are blocked on station rows, so those cases use leg row 4; every other
    // column is free on station row 3.
    const int row = c.col == 3 || c.col == 4 ? 4 : 3;
    // Seven fields, all empty except the one under test.
    std::vector<std::string> fields(7);
    fields[static_cast<std::size_t>(c.col - 1)] = c.field;
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "\t" : "") + fields[i];
    // One line per row down to the test row, with empty lines above it.
    std::vector<std::string> lines(static_cast<std::size_t>(row));
    lines.back() = line;
    LoadGridTextLines(sheet, lines, fmt);
    EXPECT_EQ(sheet.ReadAsDisplayText(c.col, row, fmt), c.shown) << "loaded";
    // The lines are 0-based, so row 3 is element 2.
    const std::string stored = GridTextLines(sheet)[static_cast<std::size_t>(row - 1)];
    std::size_t start = 0;
    // Skipping c.col - 1 TABs finds the field's start: for column 4, three finds step past fields
    // 1 to 3.
    for (int col = 1; col < c.col; ++col)
        start = stored.find('\t', start) + 1;
    EXPECT_EQ(stored.substr(start, stored.find('\t', start) - start), c.stored) << stored;
    // Copying that single cell must give the same point form as the project line.
    EXPECT_EQ(ClipboardText(sheet, {{c.col, row, c.col, row}}), std::string(c.stored) + "\r");

    // Cleared before the paste, so the pasted value never matches what is already there.
    ClearInputCells(sheet);
    ASSERT_TRUE(PasteClipboardText(sheet, c.field, c.col, row, fmt).Ok());
    EXPECT_EQ(sheet.ReadAsDisplayText(c.col, row, fmt), c.shown) << "pasted";
    // Typing the same field into a separate sheet must show it alike, so load, paste and typing
    // follow one rule.
    TsWorksheet typed;
    LayoutInputSheet(typed);
    WriteTypedText(typed, c.col, row, c.field, fmt);
    EXPECT_EQ(typed.ReadAsDisplayText(c.col, row, fmt), c.shown) << "typed";
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Columns, ShownTest, ::testing::Values(
    ShownCase{"AngleWithItsZeros", 2, "216.5510", ".", "216.551000", "216.551"},
    ShownCase{"AngleWhole", 2, "90", ".", "90.000000", "90"},
    ShownCase{"AzimuthBeyondSixDecimalsRounds", 3, "45.30001234", ".", "45.300012", "45.30001234"},
    ShownCase{"Distance", 4, "100.010", ".", "100.0100", "100.01"},
    ShownCase{"NegativeDistanceAsTyped", 4, "-5", ".", "-5.0000", "-5"},
    ShownCase{"Northing", 5, "1000", ".", "1000.000", "1000"},
    ShownCase{"EastingGrouped", 6, "1,524,012.482", ".", "1524012.482", "1524012.482"},
    ShownCase{"CommaSeparatorShownWithComma", 5, "1524191.5", ",", "1524191,500", "1524191.5"},
    ShownCase{"CommaTypedWithComma", 2, "90,3", ",", "90,300000", "90.3"},
    ShownCase{"TypingErrorAsTyped", 2, "9o.3", ".", "9o.3", "9o.3"},
    ShownCase{"DotLeftBlankAsTyped", 4, ".", ".", ".", "."},
    ShownCase{"CommaWhereThePointIsTheSeparator", 5, "1000,5", ".", "1000,5", "1000,5"},
    ShownCase{"NameStaysText", 1, "100", ".", "100", "100"},
    ShownCase{"NoteStaysText", 7, "12.50", ".", "12.50", "12.50"}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

// A cell longer than a spreadsheet cell refuses the whole paste, named by its line and field;
// the longest one is taken whole. Lengths count UTF-16 units, as the cell editor does.
TEST_F(InputSheet, PasteOfACellLongerThanACellPastesNothing)
{
    sheet.WriteText(1, 1, "A");
    const auto before = GridTextLines(sheet);
    // Six TABs put the long text into the seventh field, one unit over kMaxCellChars.
    const std::string tooLong = "B\t\t\t\t\t\t" + std::string(kMaxCellChars + 1, 'n');
    // The long line is the third: "x", then an empty line, then it. Even "x" on row 1 is not
    // written.
    TPasteResult r = PasteClipboardText(sheet, "x\n\n" + tooLong, 1, 1);
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(r.TooLong, kMaxCellChars + 1);
    EXPECT_EQ(r.Line, 3);
    EXPECT_EQ(r.Field, 7);
    EXPECT_EQ(r.Col, 7);
    EXPECT_EQ(r.Row, 3);
    EXPECT_EQ(GridTextLines(sheet), before);

    std::string emoji; // U+1F600 is two UTF-16 units
    // Integer halving plus one gives kMaxCellChars + 1 units when the limit is odd: a limit of 9
    // would take 5 emojis, 10 units.
    for (std::size_t i = 0; i < kMaxCellChars / 2 + 1; ++i)
        emoji += "\xF0\x9F\x98\x80";
    // Pasted at column 7 of row 3, a free cell, so only the length can refuse it.
    r = PasteClipboardText(sheet, emoji, 7, 3);
    EXPECT_EQ(r.TooLong, kMaxCellChars + 1);

    // Exactly the limit is accepted and stored whole.
    const std::string longest(kMaxCellChars, 'n');
    r = PasteClipboardText(sheet, longest, 7, 3);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(Cell(7, 3), longest);
}

// A range, followed by how many non-empty free cells it holds and how many stations those cells
// belong to.
struct TypedCase {
    const char* name;
    TsCellRange range;
    int cells, stations;
};
class TypedCellsTest : public InputSheet, public ::testing::WithParamInterface<TypedCase> {};
TEST_P(TypedCellsTest, CountsWhatWouldBeEmptied)
{
    // Typed cells: station 1 on rows 1 and 2, station 2 on rows 3 and 4, station 3 on row 5, plus
    // row 1999.
    sheet.WriteText(1, 1, "A");
    sheet.WriteText(5, 1, "1000");
    sheet.WriteText(4, 2, "100");
    sheet.WriteText(1, 3, "B");
    sheet.WriteText(7, 4, "note");
    sheet.WriteText(1, 5, "C");
    sheet.WriteText(1, 1999, "last");
    const auto& c = GetParam();
    // BlockedAndEmptyCellsDoNotCount, {2, 1, 6, 5}, counts only 1000 and 100, both in station 1.
    // Everything takes all seven typed cells in four stations, since row 1999 is station 1000.
    const TTypedCells t = CountTypedCells(sheet, {c.range});
    EXPECT_EQ(t.Cells, c.cells);
    EXPECT_EQ(t.Stations, c.stations);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Ranges, TypedCellsTest, ::testing::Values(
    TypedCase{"OneCell", {1, 1, 1, 1}, 1, 1},
    TypedCase{"StationAndItsLeg", {1, 1, 7, 2}, 3, 1},
    TypedCase{"TwoStations", {1, 1, 1, 3}, 2, 2},
    TypedCase{"BlockedAndEmptyCellsDoNotCount", {2, 1, 6, 5}, 2, 1},
    TypedCase{"LegRowsOfTwoStations", {4, 2, 7, 4}, 2, 2},
    TypedCase{"Everything", {0, 0, 7, 1999}, 7, 4}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

// What a paste would do to typed cells, for the question before it: emptied and changed cells
// apart, a leg row counted with the station above it, a value the cell already shows no change.
struct EffectCase {
    const char* name;
    std::string text;
    int col, row;
    int empties, changes, stations;
};
class PasteEffectTest : public InputSheet, public ::testing::WithParamInterface<EffectCase> {};
TEST_P(PasteEffectTest, CountsEmptiedAndChangedTypedCells)
{
    // The default format, with a point separator.
    const TNumberFormat fmt;
    WriteTypedText(sheet, 1, 1, "A", fmt);
    WriteTypedText(sheet, 5, 1, "1000.0004", fmt); // shows 1000.000
    WriteTypedText(sheet, 4, 2, "100.01", fmt);
    WriteTypedText(sheet, 1, 3, "B", fmt);
    WriteTypedText(sheet, 2, 3, "270", fmt);
    WriteTypedText(sheet, 7, 4, "note", fmt);
    WriteTypedText(sheet, 1, 5, "C", fmt);
    const auto& c = GetParam();
    const auto before = GridTextLines(sheet);
    // Traced for BlankLinesEmptyTyping: five empty lines from column 1 of row 1 each empty their
    // first cell. Rows 2 and 4 are blocked there, so A, B and C are emptied, in stations 1, 2 and
    // 3.
    const TPasteEffect e = PasteEffect(sheet, c.text, c.col, c.row, fmt);
    // Traced for EmptiesAndChanges: Z replaces A; the empty fifth field empties 1000.0004; the
    // empty line meets blocked column 1 on row 2; and the lone TAB empties B and 270. That is
    // three emptied and one changed, in stations 1 and 2.
    EXPECT_EQ(e.Empties, c.empties);
    EXPECT_EQ(e.Changes, c.changes);
    EXPECT_EQ(e.Stations, c.stations);
    EXPECT_EQ(GridTextLines(sheet), before) << "a dry run";
    // The paste itself changes exactly what was counted (and cells that were empty).
    const TPasteResult r = PasteClipboardText(sheet, c.text, c.col, c.row, fmt);
    ASSERT_TRUE(r.Ok());
    if (c.empties + c.changes > 0) {
        EXPECT_TRUE(r.Changed);
    }
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pastes, PasteEffectTest, ::testing::Values(
    // Five blank lines at station No. 1: every typed cell of rows 1 to 5, in three stations.
    EffectCase{"BlankLinesEmptyTyping", "\n\n\n\n\n", 1, 1, 3, 0, 3},
    EffectCase{"BlankRowsOfSevenFields", "\t\t\t\t\t\t\n\t\t\t\t\t\t\n\t\t\t\t\t\t\n", 1, 1, 5, 0, 2},
    EffectCase{"ValuesOverTwoStations", "X\t\t\t\t1\t2\n\t\t\t5\t\t\tn2\nY\t271\n", 1, 1, 0, 5, 2},
    EffectCase{"EmptiesAndChanges", "Z\t\t\t\t\n\n\t\n", 1, 1, 3, 1, 2},
    EffectCase{"LegRowCountsWithItsStation", "1\n\n", 4, 2, 0, 1, 1},
    EffectCase{"OneCellOverATypedCell", "Q", 1, 3, 0, 1, 1},
    EffectCase{"IntoEmptyRows", "P\t1\n\t\t\t5\nQ\n", 1, 11, 0, 0, 0},
    EffectCase{"WhatIsThereIsNoChange", "A\t\t\t\t1000.0004\n\t\t\t100.0100\nB\t270.000000\n", 1, 1, 0, 0, 0},
    EffectCase{"TheNumberShownIsNoChange", "1000.000\n", 5, 1, 0, 0, 0}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

// Each use reads one form of a cell: shown through its number format, edited and analysed with
// the user's separator, copied, saved and asked about with a point.
TEST(CellText, OneFormPerUse)
{
    // A three-by-three sheet with a three-decimal format on every cell: (0, 0) holds a number, (1,
    // 0) a padded mistyped text and (2, 0) nothing.
    TsWorksheet sheet(3, 3);
    sheet.WriteNumberFormat({0, 0, 2, 2}, "#0.000");
    sheet.WriteNumber(0, 0, 1000.5);
    sheet.WriteText(1, 0, " 9o.3 ");
    const TNumberFormat comma{","};
    // With a comma separator, Show uses the format, Edit the shortest form with the user's
    // separator, and the other uses the shortest form with a point.
    const std::pair<TCellTextUse, const char*> number[] = {{TCellTextUse::Show, "1000,500"},
                                                           {TCellTextUse::Edit, "1000,5"},
                                                           {TCellTextUse::Copy, "1000.5"},
                                                           {TCellTextUse::Save, "1000.5"},
                                                           {TCellTextUse::Question, "1000.5"}};
    for (const auto& [use, text] : number) {
        EXPECT_EQ(CellTextFor(sheet, 0, 0, use, comma), text) << static_cast<int>(use);
        EXPECT_EQ(CellTextFor(sheet, 1, 0, use, comma), " 9o.3 ") << "text as it stands";
        EXPECT_EQ(CellTextFor(sheet, 2, 0, use, comma), "") << "an empty cell";
        // Each of the five forms counts as what the cell already holds.
        EXPECT_TRUE(CellAlreadyHolds(sheet, 0, 0, text, comma)) << text;
    }
    EXPECT_TRUE(CellAlreadyHolds(sheet, 0, 0, "1000,50", comma)) << "the same number";
    EXPECT_FALSE(CellAlreadyHolds(sheet, 0, 0, "1000,6", comma));
    // Empty text never matches a number cell, but it does match an empty cell.
    EXPECT_FALSE(CellAlreadyHolds(sheet, 0, 0, "", comma));
    EXPECT_FALSE(CellAlreadyHolds(sheet, 1, 0, "9o.3", comma)) << "text is compared as it stands";
    EXPECT_TRUE(CellAlreadyHolds(sheet, 2, 0, "", comma));
}

} // namespace
} // namespace vm
