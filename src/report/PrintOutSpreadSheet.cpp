// Fills the computation table cell by cell. Sizes go into the sheet at their 96-dpi design
// values: the grid control scales them to the screen, and files carry them unscaled (a sheet
// saved on a HiDPI screen must not get wider columns). Texts are written whole; only file
// formats with a length limit cut them, each at a character boundary.

#include "report/PrintOutSpreadSheet.h"

#include "model/ComputationOutput.h"
#include "report/OutputCells.h"
#include "sheet/TextWidth.h"

#include "model/GridLayout.h"

#include <algorithm>
#include <array>

namespace vm {

namespace {

constexpr int kColA = 0, kColG = 6, kColH = 7, kColN = 13, kColO = 14;

/// Design widths of columns A to O, pixels at 96 dpi.
constexpr std::array<double, kPrintOutColCount> kColWidthsPx = {40, 85, 85, 45, 85,  85,  80, 80,
                                                                70, 70, 65, 65, 100, 100, 2};
// Design row heights, pixels at 96 dpi.
constexpr double kDefaultRowPx = 25;
constexpr double kTitleRowPx = 35;
constexpr double kProjectRowPx = 30;
constexpr double kInfoRowPx = 26;
constexpr double kHeadingRowPx = 22;

constexpr TsColor kMaroon = scMaroon, kBlue = scBlue, kNavy = scNavy, kTeal = scTeal, kPurple = scPurple;

/// The number format of a cell written as a number: its decimals, thousands grouped or not.
std::string NumberFormatOf(const TResultCell& c)
{
    return (c.Grouped ? "#,##0." : "0.") + std::string(static_cast<std::size_t>(c.Decimals), '0');
}

} // namespace

TPrintOutSpreadSheet::TPrintOutSpreadSheet(QWidget* parent) : TsTravWorkSheetGrid(parent), FNoSelect(kBlockedCellMarker)
{
    Worksheet().SetDimensions(kPrintOutColCount, kPrintOutRowCount);
    ClearContents();
    // The table shows a computed result; an edit here would reach the spreadsheet files but not
    // the printed report.
    SetEditing(false);
}

void TPrintOutSpreadSheet::ClearContents()
{
    TsWorksheet& sheet = Worksheet();
    sheet.Clear();
    sheet.Name = kPrintOutSheetName;
    sheet.SetDefaultFont(TsFont{"Tahoma", 10, TsFontStyle::None, scBlack});
}

void TPrintOutSpreadSheet::SetSummaryResult(const TSummaryResult& ASummary)
{
    FSummary = ASummary;
    // Without a section one line says that no angle was checked.
    FMaxSection = std::max(static_cast<int>(CheckedSections(FSummary)), 1);
    SetRowCount(FMaxSection + std::max(FSummary.NumberOfStation, 0) + 12);
}

void TPrintOutSpreadSheet::SetRowStrings(const std::vector<TResultValues>* FillS)
{
    FStrings = FillS;
    const TPrintOutRows rows = Rows();
    for (int I = 0; I < rows.N; ++I)
        WriteResultRow(I, RowCells(*FStrings, static_cast<std::size_t>(I), NumberFormat()));
    Worksheet().WriteBorders({kColA, rows.Heading2(), kColN, rows.LastResult()}, TsCellBorders::All());
    SetPageLayout();
}

void TPrintOutSpreadSheet::WriteResultRow(int I, const TResultCells& cells)
{
    TsWorksheet& sheet = Worksheet();
    const int row = Rows().FirstResult() + I;
    sheet.WriteBackgroundColor({kColA, row, kColN, row}, I % 2 == 0 ? CLEARGREEN : scWhite);

    for (std::size_t j = 0; j < kResultRowFieldCount; ++j) {
        const TResultCell& c = cells.Cells[j];
        const int col = static_cast<int>(j) + 1; // the station name lands in B
        TsCellFormat f = sheet.CellFormat(col, row);
        if (!sheet.TextEquals(col, row, FNoSelect)) {
            if (c.Empty()) {
                sheet.WriteText(col, row, {});
            } else if (c.Kind == TResultFieldKind::Text) {
                sheet.WriteText(col, row, c.Text);
                f.NumberFormat.clear();
            } else if (c.Kind == TResultFieldKind::Angle || !c.Value) {
                // A field that is no number is shown as it stands rather than dropped.
                sheet.WriteText(col, row, c.Text);
            } else {
                sheet.WriteNumber(col, row, *c.Value);
                f.NumberFormat = NumberFormatOf(c);
            }
        }
        f.Font = TsFont{"Tahoma", 9, TsFontStyle::None, scBlack};
        f.VertAlignment = TsVertAlignment::Center;
        f.HorAlignment = c.Kind == TResultFieldKind::Text ? TsHorAlignment::Center : TsHorAlignment::Right;
        sheet.WriteCellFormat({col, row, col, row}, f);
    }

    if (cells.StationNumber > 0) {
        sheet.WriteNumber(kColA, row, cells.StationNumber);
        TsCellFormat f = sheet.CellFormat(kColA, row);
        f.NumberFormat = "0";
        f.Font = TsFont{"Tahoma", 9, TsFontStyle::None, scBlack};
        f.HorAlignment = TsHorAlignment::Center;
        f.VertAlignment = TsVertAlignment::Center;
        sheet.WriteCellFormat({kColA, row, kColA, row}, f);
    }
}

void TPrintOutSpreadSheet::FillAndFormatHeaders()
{
    TsWorksheet& sheet = Worksheet();
    const TPrintOutRows rows = Rows();
    const int S = rows.S;
    const TNumberFormat& fmt = NumberFormat();

    // 1, 2: sizes at design resolution.
    for (int col = 0; col < kPrintOutColCount; ++col)
        sheet.SetColWidthPx(col, kColWidthsPx[static_cast<std::size_t>(col)]);
    sheet.SetDefaultRowHeightPx(kDefaultRowPx);
    sheet.SetRowHeightPx(0, kTitleRowPx);
    sheet.SetRowHeightPx(1, kTitleRowPx);
    sheet.SetRowHeightPx(2, kProjectRowPx);
    for (int row = 3; row <= 8 + S; ++row) // rows 4 to 9+S: information, sections, summary
        sheet.SetRowHeightPx(row, kInfoRowPx);
    sheet.SetRowHeightPx(rows.Heading1(), kHeadingRowPx);
    sheet.SetRowHeightPx(rows.Heading2(), kHeadingRowPx);
    for (int row = rows.FirstResult(); row <= rows.LastResult(); ++row)
        sheet.SetRowHeightPx(row, kInfoRowPx);

    // 3: the grid's own font, which is also the sheet's default.
    sheet.SetDefaultFont(TsFont{"Tahoma", 10, TsFontStyle::None, scBlack});
    setFont(QFont(QStringLiteral("Tahoma"), 10));

    const auto merged = [&](const std::string& text, int c1, int c2, int r1, int r2, TsHorAlignment ha, TsColor back,
                            TsColor fore, const TsFont& font) {
        WriteMergedCells(text, c1, c2, r1, r2, ha, TsVertAlignment::Center, back, fore, font, THIN_BORDER,
                         TsCellBorders::All());
    };
    const auto infoRow = [&](int row, const std::string& left, const std::string& right, TsColor fore,
                             const TsFont& font) {
        merged(left, kColA, kColG, row, row, TsHorAlignment::Left, scWhite, fore, font);
        merged(right, kColH, kColN, row, row, TsHorAlignment::Left, scWhite, fore, font);
    };

    // 4: title block.
    TsFont font{"Tahoma", 14, TsFontStyle::Bold, scBlack};
    merged(std::string(ComputationTitle(FSummary)), kColA, kColN, 0, 0, TsHorAlignment::Center, scWhite, kPurple, font);
    using F = TVornakelMaxInfoHeaderPackedEx;
    merged(FInfoHeader.GetUtf8(F::szOrganization), kColA, kColN, 1, 1, TsHorAlignment::Center, scWhite, kPurple, font);

    // 5: project information.
    font.Size = 12;
    infoRow(2, "Project : " + FInfoHeader.GetUtf8(F::szProjectName), "Location : " + FInfoHeader.GetUtf8(F::szLocation),
            kTeal, font);
    infoRow(3, "Loop No. : " + FInfoHeader.GetUtf8(F::szLoopNo),
            "Observed Date : " + FInfoHeader.GetUtf8(F::szTraverseDate), kTeal, font);
    infoRow(4, "From Station : " + FInfoHeader.GetUtf8(F::szStartStation),
            "To Station : " + FInfoHeader.GetUtf8(F::szStopStation), kTeal, font);

    // 6: summary lines, as the computation made them.
    font.Size = 10;
    font.Style = TsFontStyle::None;
    const TSummaryLines l = MakeSummaryLines(FSummary, kTableSummary, fmt);
    for (std::size_t i = 0; i < l.Errors.size(); ++i)
        infoRow(rows.FirstSection() + static_cast<int>(i), l.Errors[i], l.Corrections[i], kMaroon, font);
    const int mean = rows.MeanLatitude();
    infoRow(mean, l.MeanLatitude, l.MeanElevation, kBlue, font);
    infoRow(mean + 1, l.SumObserved, l.SumGrid, kBlue, font);
    infoRow(mean + 2, l.ErrorNorthing, l.ErrorEasting, kBlue, font);
    infoRow(mean + 3, l.LinearClosure, l.ClosingRatio, kNavy, font);

    // 7: the rule along the right edge of the title and summary block.
    const TsCellRange ruleO{kColO, 0, kColO, rows.Heading2()};
    sheet.WriteBorders(ruleO, TsCellBorders::None().With(TsCellBorder::West));
    sheet.WriteBorderStyle(ruleO, TsCellBorder::West, THIN_BORDER);

    // 8: two-row table heading.
    const int h1 = rows.Heading1(), h2 = rows.Heading2();
    const auto head = [&](const std::string& text, int c1, int c2, int r1, int r2) {
        merged(text, c1, c2, r1, r2, TsHorAlignment::Center, DARKGREEN, scWhite, font);
    };
    head("No.", 0, 0, h1, h2);
    head("Station", 1, 1, h1, h2);
    head("Observed\r\nAngle", 2, 2, h1, h2);
    head("Corr.\r\n(sec.)", 3, 3, h1, h2);
    head("Adjusted\r\nAngle", 4, 4, h1, h2);
    head("Adjusted\r\nAzimuth", 5, 5, h1, h2);
    head("Observed\r\nDistance", 6, 6, h1, h2);
    head("Grid\r\nDistance", 7, 7, h1, h2);
    head("Lat.", 8, 8, h1, h2);
    head("Dep.", 9, 9, h1, h2);
    head("Correction", 10, 11, h1, h1);
    head("Lat.", 10, 10, h2, h2);
    head("Dep.", 11, 11, h2, h2);
    head("Adjusted Coordinates", 12, 13, h1, h1);
    head("Northing", 12, 12, h2, h2);
    head("Easting", 13, 13, h2, h2);
    sheet.WriteWordwrap({2, h1, 7, h1}, true);
    sheet.WriteBorders({kColA, h1, kColN, h2}, TsCellBorders::All());
    sheet.WriteBorderStyle({kColA, h1, kColN, h1}, TsCellBorder::North, THIN_BORDER);
    sheet.WriteBorderStyle({kColA, h2, kColN, h2}, TsCellBorder::South, THIN_BORDER);

    // Readers without Tahoma draw the table in a wider font: a column too narrow for that
    // would cut the first digit of an angle or a northing.
    WidenColumnsToFit(sheet, {kColA, h1, kColN, rows.LastResult()}, fmt);
}

void TPrintOutSpreadSheet::SetPageLayout()
{
    const TPrintOutRows rows = Rows();
    TsPageLayout& pl = Worksheet().PageLayout;
    pl.Orientation = TsPageOrientation::Portrait;
    pl.FitToPages = true;
    pl.FitWidthToPages = 1;
    pl.FitHeightToPages = 0;
    pl.LeftMarginMm = 18;
    pl.RightMarginMm = 5;
    pl.PrintRange = TsCellRange{0, 0, kColO, rows.LastResult() + 1};
    pl.RepeatedRows = std::pair{rows.Heading1(), rows.Heading2()};
    pl.Footers[kHFOdd] = "&RPage &P of &N";
    pl.DifferentFirst = false;
    pl.DifferentOddEven = false;
}

} // namespace vm
