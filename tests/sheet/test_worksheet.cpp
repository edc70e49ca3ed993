/*
 * Checks the worksheet model through its public calls: it writes values and formats into cells,
 * reads them back as raw or formatted text, grows and shrinks the grid, and covers merging,
 * sizing, clearing and the SingleLineText helper. Cells are addressed column first, then row.
 * Ranges are {left column, top row, right column, bottom row}, so {0, 0, 13, 0} spans columns 0 to
 * 13 of row 0. The Recorder observer is attached with SetObserver to count the notifications one
 * call produces, and each test that attaches it detaches it again.
 */
#include "sheet/Worksheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace vm {
namespace {

// Stores every range reported by CellsChanged and only counts the other notifications, ignoring
// the column or row index they carry.
struct Recorder : TsWorksheetObserver {
    std::vector<TsCellRange> cells;
    int dims = 0, merges = 0, widths = 0, heights = 0;
    void CellsChanged(const TsCellRange& r) override { cells.push_back(r); }
    void DimensionsChanged() override { ++dims; }
    void MergesChanged() override { ++merges; }
    void ColWidthChanged(int) override { ++widths; }
    void RowHeightChanged(int) override { ++heights; }
};

// A number keeps its raw text apart from its shown text: ReadAsText gives 90.3 with the default or
// a supplied decimal separator, while ReadAsDisplayText applies the cell's number format, so
// "#0.000000" gives 90.300000.
TEST(Worksheet, ValuesAsTextAndAsShown)
{
    TsWorksheet s(3, 3);
    s.WriteNumber(0, 0, 90.3);
    s.WriteNumberFormat({0, 0, 0, 0}, "#0.000000");
    s.WriteText(1, 0, "BM1");
    s.WriteText(2, 0, "");
    EXPECT_EQ(s.ReadAsText(0, 0), "90.3");
    EXPECT_EQ(s.ReadAsText(0, 0, TNumberFormat{","}), "90,3");
    EXPECT_EQ(s.ReadAsDisplayText(0, 0), "90.300000");
    EXPECT_EQ(s.ReadAsDisplayText(1, 0), "BM1");
    EXPECT_EQ(s.FindCell(2, 0)->ContentType(), TsCellContentType::Empty) << "empty text is an empty cell";
    EXPECT_EQ(s.ReadAsText(5, 5), "") << "outside the sheet reads empty";
    EXPECT_TRUE(s.TextEquals(1, 0, "BM1"));
    EXPECT_FALSE(s.TextEquals(0, 0, "90.3")) << "a number is not a text value";

    // The shown text follows every way a cell's number format changes.
    s.WriteNumberFormat({0, 0, 0, 0}, "0.0\" m\"");
    // The quoted part of the format is printed as it stands after one decimal, giving "90.3 m".
    EXPECT_EQ(s.ReadAsDisplayText(0, 0), "90.3 m");
    TsCellFormat whole;
    whole.NumberFormat = "0";
    // Writing a whole cell format replaces the number format as well; under "0", 90.3 rounds to
    // 90.
    s.WriteCellFormat({0, 0, 0, 0}, whole);
    EXPECT_EQ(s.ReadAsDisplayText(0, 0), "90");
    // Clear drops the cell's format, so the rewritten number shows in General form as 90.3.
    s.Clear();
    s.WriteNumber(0, 0, 90.3);
    EXPECT_EQ(s.ReadAsDisplayText(0, 0), "90.3");
    s.WriteNumberFormat({0, 0, 0, 0}, "0.00");
    EXPECT_EQ(s.ReadAsDisplayText(0, 0), "90.30") << "a format made after Clear is read anew";
}

// Writing at column 4, row 6 of a 2 by 2 sheet grows it to 5 columns and 7 rows, keeps the
// existing text and font colour, and sends exactly one DimensionsChanged.
TEST(Worksheet, WritingOutsideGrowsAndKeepsCells)
{
    TsWorksheet s(2, 2);
    Recorder rec;
    s.SetObserver(&rec);
    s.WriteText(1, 1, "keep");
    s.WriteFontColor({1, 1, 1, 1}, scMaroon);
    s.WriteText(4, 6, "far");
    EXPECT_EQ(s.ColCount(), 5);
    EXPECT_EQ(s.RowCount(), 7);
    EXPECT_EQ(s.ReadAsText(1, 1), "keep");
    EXPECT_EQ(s.CellFormat(1, 1).Font.Color, scMaroon);
    EXPECT_EQ(rec.dims, 1);
    // The recorder is destroyed before the sheet, so it is detached first.
    s.SetObserver(nullptr);
}

// Each write merges into the cell's current format, so column 1 ends up bordered and navy at once.
// Cells whose final formats are equal share one FormatIndex across all 16000 cells of the 8 by
// 2000 sheet.
TEST(Worksheet, FormatsAreSharedAndIndependent)
{
    TsWorksheet s(8, 2000);
    s.WriteBorders({0, 0, 6, 1999}, TsCellBorders::All());
    s.WriteFontColor({1, 1, 1, 1999}, scNavy);
    s.WriteFontColor({2, 1, 2, 1999}, scMaroon);
    s.WriteBackgroundColor({0, 0, 0, 0}, TsColor{9, 109, 178});
    // default, bordered, navy, maroon, blue heading: formats are interned, not per cell
    EXPECT_EQ(s.FormatCount(), 5u);
    EXPECT_EQ(s.CellFormat(1, 5).Font.Color, scNavy);
    EXPECT_TRUE(s.CellFormat(1, 5).Border.Has(TsCellBorder::South));
    EXPECT_EQ(s.CellFormat(2, 5).Font.Color, scMaroon);
    EXPECT_FALSE(s.CellFormat(7, 5).Border.Has(TsCellBorder::South)) << "column 7 outside the bordered range";
    EXPECT_FALSE(s.CellFormat(1, 0).Background.has_value()) << "a neighbour's change does not leak";
    // Two cells with the same final format point to the same interned entry.
    EXPECT_EQ(s.FindCell(1, 5)->FormatIndex, s.FindCell(1, 6)->FormatIndex);
}

// Only the sides named in WriteBorders are set. WriteBorderStyle changes the style of one side,
// and a side given no style keeps Thin.
TEST(Worksheet, BorderStylePerSide)
{
    TsWorksheet s(2, 2);
    s.WriteBorders({0, 0, 0, 0}, TsCellBorders::None().With(TsCellBorder::North).With(TsCellBorder::East));
    s.WriteBorderStyle({0, 0, 0, 0}, TsCellBorder::East, {TsLineStyle::Medium, scBlue});
    const auto& f = s.CellFormat(0, 0);
    EXPECT_TRUE(f.Border.Has(TsCellBorder::North));
    EXPECT_FALSE(f.Border.Has(TsCellBorder::West));
    EXPECT_EQ(f.BorderStyle[TsCellBorder::East].LineStyle, TsLineStyle::Medium);
    EXPECT_EQ(f.BorderStyle[TsCellBorder::East].Color, scBlue);
    EXPECT_EQ(f.BorderStyle[TsCellBorder::North].LineStyle, TsLineStyle::Thin);
}

// The title {0,0,13,0} stays. {0,2,6,2} is replaced because {3,2,8,3} overlaps it. The single cell
// {5,5,5,5} is not stored as a merge, which leaves two ranges.
TEST(Worksheet, MergesReplaceOverlapsAndIgnoreSingleCells)
{
    TsWorksheet s(16, 20);
    Recorder rec;
    s.SetObserver(&rec);
    s.MergeCells({0, 0, 13, 0});
    s.MergeCells({0, 2, 6, 2});
    s.MergeCells({3, 2, 8, 3}); // overlaps the second: it replaces it
    s.MergeCells({5, 5, 5, 5});
    ASSERT_EQ(s.MergedRanges().size(), 2u);
    EXPECT_EQ(s.FindMergedRange(13, 0), (TsCellRange{0, 0, 13, 0}));
    EXPECT_EQ(s.FindMergedRange(8, 3), (TsCellRange{3, 2, 8, 3}));
    EXPECT_FALSE(s.FindMergedRange(0, 2).has_value());
    EXPECT_FALSE(s.FindMergedRange(5, 5).has_value());
    // Any cell inside a merge names it: (4,3) lies in {3,2,8,3}, so that range is removed.
    s.UnmergeCells(4, 3);
    EXPECT_EQ(s.MergedRanges().size(), 1u);
    s.SetDimensions(10, 20); // the title merge reaches column 13: dropped
    EXPECT_TRUE(s.MergedRanges().empty());
    EXPECT_EQ(rec.merges, 6);
    s.SetObserver(nullptr);
}

// Unset widths fall back to kDefaultColWidthPx, and unset rows fall back to the sheet's default
// row height, which SetDefaultRowHeightPx changes. Rows that only use the default report no custom
// height.
TEST(Worksheet, SizesInPixelsWithDefaults)
{
    TsWorksheet s(3, 3);
    EXPECT_EQ(s.ColWidthPx(2), TsWorksheet::kDefaultColWidthPx);
    s.SetDefaultRowHeightPx(25);
    s.SetRowHeightPx(0, 35);
    s.SetColWidthPx(1, 140);
    s.SetColWidthPx(2, -5);
    EXPECT_EQ(s.RowHeightPx(0), 35);
    EXPECT_EQ(s.RowHeightPx(1), 25);
    EXPECT_FALSE(s.HasCustomRowHeight(1));
    EXPECT_EQ(s.ColWidthPx(1), 140);
    EXPECT_EQ(s.ColWidthPx(2), 0) << "negative widths are taken as 0";
}

// Clear keeps the 4 by 4 size but drops values, every format except the default, merges, custom
// sizes and the page layout.
TEST(Worksheet, ClearEmptiesEverythingButDimensions)
{
    TsWorksheet s(4, 4);
    s.WriteText(1, 1, "x");
    s.WriteFontColor({0, 0, 3, 3}, scTeal);
    s.MergeCells({0, 0, 1, 0});
    s.SetColWidthPx(0, 100);
    s.PageLayout.FitToPages = true;
    s.PageLayout.Footers[kHFOdd] = "&RPage &P of &N";
    s.Clear();
    EXPECT_EQ(s.ColCount(), 4);
    EXPECT_EQ(s.ReadAsText(1, 1), "");
    EXPECT_EQ(s.FormatCount(), 1u);
    EXPECT_EQ(s.CellFormat(2, 2), TsCellFormat{});
    EXPECT_TRUE(s.MergedRanges().empty());
    EXPECT_FALSE(s.HasCustomColWidth(0));
    EXPECT_EQ(s.PageLayout, TsPageLayout{});
}

// {3,3,1,1} is applied as {1,1,3,3}, so (2,2) becomes bold and italic while (0,0) stays plain.
// {-3,-3,0,0} is cut down to cell (0,0).
TEST(Worksheet, ReversedAndNegativeRangesAreNormalised)
{
    TsWorksheet s(4, 4);
    s.WriteFontStyle({3, 3, 1, 1}, TsFontStyle::Bold | TsFontStyle::Italic);
    EXPECT_EQ(s.CellFormat(2, 2).Font.Style, TsFontStyle::Bold | TsFontStyle::Italic);
    EXPECT_EQ(s.CellFormat(0, 0).Font.Style, TsFontStyle::None);
    s.WriteFontSize({-3, -3, 0, 0}, 14);
    EXPECT_EQ(s.CellFormat(0, 0).Font.Size, 14);
    EXPECT_EQ(s.ColCount(), 4) << "negative coordinates are clamped, not grown";
}

// SetDefaultFont reaches cells that still use the default format, while a cell with its own format
// keeps the font it had, Arial here. A cell formatted after the change starts from the new
// default, Tahoma.
TEST(Worksheet, DefaultFontFollowsIntoUnformattedCells)
{
    TsWorksheet s(2, 2);
    s.WriteFontColor({1, 1, 1, 1}, scPurple);
    s.SetDefaultFont({"Tahoma", 10, TsFontStyle::None, scBlack});
    EXPECT_EQ(s.CellFormat(0, 0).Font.FontName, "Tahoma");
    EXPECT_EQ(s.CellFormat(1, 1).Font.FontName, "Arial") << "formatted cells keep their own font";
    s.WriteFontColor({0, 0, 0, 0}, scPurple);
    EXPECT_EQ(s.CellFormat(0, 0).Font.FontName, "Tahoma");
}

// Each run of CR, LF and tab becomes one space, and a run at the end is dropped: "a\rb\tc\t\t\n"
// gives "a b c", while a leading "\n" still gives a space. Passing false keeps the trailing space,
// so "a\r\n" gives "a ".
TEST(SingleLineText, LineBreaksAndTabsBecomeSpacesAndGoAtTheEnd)
{
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case c : {Case{"BX\n", "BX"}, Case{"BX\r\n", "BX"}, Case{"B\nX", "B X"}, Case{"a\r\nb", "a b"},
                         Case{"a\rb\tc\t\t\n", "a b c"}, Case{"\nBX", " BX"}, Case{"\r\n\t", ""}, Case{"", ""},
                         Case{"ทด\nสอบ", "ทด สอบ"}})
        EXPECT_EQ(SingleLineText(c.in), c.out) << c.in;
    EXPECT_EQ(SingleLineText("a\r\n", false), "a ") << "the part before a cursor";
}

} // namespace
} // namespace vm
