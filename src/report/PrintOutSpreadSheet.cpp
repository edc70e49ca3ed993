// Fills the computation table cell by cell. Sizes go into the sheet at their 96-dpi design
// values: the grid control scales them to the screen, and files carry them unscaled (a sheet
// saved on a HiDPI screen must not get wider columns). Texts are written whole; only file
// formats with a length limit cut them, each at a character boundary.

#include "report/PrintOutSpreadSheet.h"

#include "model/ComputationOutput.h"
#include "report/ReportText.h"
#include "sheet/TextWidth.h"

#include "model/GridLayout.h"
#include "model/SurveyTools.h"

#include <algorithm>
#include <array>
#include <cstdio>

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

/// The number format of a field written as a number; names and angles go in as text.
const char* NumberFormatOf(TResultFieldKind kind)
{
    switch (kind) {
    case TResultFieldKind::Seconds:
        return "0.00";
    case TResultFieldKind::Distance:
        return "0.000";
    case TResultFieldKind::Coordinate:
        return "#,##0.000";
    case TResultFieldKind::Text:
    case TResultFieldKind::Angle:
        break;
    }
    return "";
}

std::string Printf(const char* format, int i, const std::string& number)
{
    // `format` holds %d and %s only; our own constants.
    char buf[160];
    std::snprintf(buf, sizeof buf, format, i, number.c_str());
    return buf;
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
    sheet.SetDefaultFont(TsFont{"Tahoma", 10, fssNone, scBlack});
}

void TPrintOutSpreadSheet::SetSummaryResult(const TSummaryResult& ASummary)
{
    FSummary = ASummary;
    // Without a section one line says that no angle was checked.
    FMaxSection = std::max(static_cast<int>(CheckedSections(FSummary)), 1);
    SetRowCount(FMaxSection + std::max(FSummary.NumberOfStation, 0) + 12);
}

void TPrintOutSpreadSheet::SetRowStrings(const std::vector<std::string>* FillS)
{
    FStrings = FillS;
    const TPrintOutRows rows = Rows();
    for (int I = 0; I < rows.N; ++I)
        WriteResultRow(I, (*FStrings)[static_cast<std::size_t>(I)]);
    Worksheet().WriteBorders({kColA, rows.Heading2(), kColN, rows.LastResult()}, TsCellBorders::All());
    SetPageLayout();
}

void TPrintOutSpreadSheet::WriteResultRow(int I, std::string_view text)
{
    TsWorksheet& sheet = Worksheet();
    const TNumberFormat& fmt = NumberFormat();
    const int row = Rows().FirstResult() + I;
    sheet.WriteBackgroundColor({kColA, row, kColN, row}, I % 2 == 0 ? CLEARGREEN : scWhite);

    const TResultRowFields fields = ParseResultRow(text); // the text after the last TAB is no field
    for (std::size_t j = 0; j < fields.count; ++j) {
        const auto field = static_cast<TResultField>(j);
        const std::string_view piece = fields[field];
        const int col = static_cast<int>(FieldIndex(field)) + 1; // the station name lands in B
        const TResultFieldKind kind = KindOf(field);
        TsCellFormat f = sheet.CellFormat(col, row);
        if (!sheet.TextEquals(col, row, FNoSelect)) {
            if (piece.empty()) {
                sheet.WriteText(col, row, {});
            } else if (kind == TResultFieldKind::Text) {
                sheet.WriteText(col, row, std::string(piece));
                f.NumberFormat.clear();
            } else {
                try {
                    const double value = StrToFloatEx(piece, fmt);
                    if (kind == TResultFieldKind::Angle) {
                        sheet.WriteText(col, row, DegreeToDMSTextUtf8(TSeparatorType::stSymbolSign, value, fmt));
                    } else {
                        sheet.WriteNumber(col, row, value);
                        f.NumberFormat = NumberFormatOf(kind);
                    }
                } catch (const EConvertError&) {
                    // Rows come from the computation in this number format; anything else is
                    // shown as it stands rather than dropped.
                    sheet.WriteText(col, row, std::string(piece));
                }
            }
        }
        f.Font = TsFont{"Tahoma", 9, fssNone, scBlack};
        f.VertAlignment = TsVertAlignment::vaCenter;
        f.HorAlignment = kind == TResultFieldKind::Text ? TsHorAlignment::haCenter : TsHorAlignment::haRight;
        sheet.WriteCellFormat({col, row, col, row}, f);
    }

    if (I % 2 == 0) {
        sheet.WriteNumber(kColA, row, I / 2 + 1);
        TsCellFormat f = sheet.CellFormat(kColA, row);
        f.NumberFormat = "0";
        f.Font = TsFont{"Tahoma", 9, fssNone, scBlack};
        f.HorAlignment = TsHorAlignment::haCenter;
        f.VertAlignment = TsVertAlignment::vaCenter;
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
    sheet.SetDefaultFont(TsFont{"Tahoma", 10, fssNone, scBlack});
    setFont(QFont(QStringLiteral("Tahoma"), 10));

    const auto merged = [&](const std::string& text, int c1, int c2, int r1, int r2, TsHorAlignment ha, TsColor back,
                            TsColor fore, const TsFont& font) {
        WriteMergedCells(text, c1, c2, r1, r2, ha, TsVertAlignment::vaCenter, back, fore, font, THIN_BORDER,
                         TsCellBorders::All());
    };
    const auto infoRow = [&](int row, const std::string& left, const std::string& right, TsColor fore,
                             const TsFont& font) {
        merged(left, kColA, kColG, row, row, TsHorAlignment::haLeft, scWhite, fore, font);
        merged(right, kColH, kColN, row, row, TsHorAlignment::haLeft, scWhite, fore, font);
    };

    // 4: title block.
    TsFont font{"Tahoma", 14, fssBold, scBlack};
    merged(FUTMProj.ApplyUTM() ? "TRAVERSE COMPUTATION ON UTM" : "TRAVERSE COMPUTATION", kColA, kColN, 0, 0,
           TsHorAlignment::haCenter, scWhite, kPurple, font);
    using F = TVornakelMaxInfoHeaderPackedEx;
    merged(FInfoHeader.GetUtf8(F::szOrganization), kColA, kColN, 1, 1, TsHorAlignment::haCenter, scWhite, kPurple,
           font);

    // 5: project information.
    font.Size = 12;
    infoRow(2, "Project : " + FInfoHeader.GetUtf8(F::szProjectName), "Location : " + FInfoHeader.GetUtf8(F::szLocation),
            kTeal, font);
    infoRow(3, "Loop No. : " + FInfoHeader.GetUtf8(F::szLoopNo),
            "Observed Date : " + FInfoHeader.GetUtf8(F::szTraverseDate), kTeal, font);
    infoRow(4, "From Station : " + FInfoHeader.GetUtf8(F::szStartStation),
            "To Station : " + FInfoHeader.GetUtf8(F::szStopStation), kTeal, font);

    // 6: summary lines.
    font.Size = 10;
    font.Style = fssNone;
    const bool checked = CheckedSections(FSummary) > 0;
    if (!checked)
        infoRow(rows.FirstSection(), "Error angle = " + std::string(kAngularErrorNotComputed),
                "Correction angle = " + std::string(kNotComputed), kMaroon, font);
    for (int i = 1; checked && i <= S; ++i) {
        const auto at = [&](const TDoubleArray& a) {
            const auto k = static_cast<std::size_t>(i - 1);
            return FormatReportNumber(k < a.size() ? a[k] * 3600 : 0.0, 3, 2, false, fmt);
        };
        const std::string err = at(FSummary.ErrorAngles), corr = at(FSummary.CorrAngles);
        if (S > 1)
            infoRow(rows.FirstSection() + i - 1, Printf("Error angle section %d = %s second", i, err),
                    Printf("Correction angle section %d = %s second", i, corr), kMaroon, font);
        else
            infoRow(rows.FirstSection(), "Error angle = " + err + " second", "Correction angle = " + corr + " second",
                    kMaroon, font);
    }
    const int mean = rows.MeanLatitude();
    if (FUTMProj.ApplyUTM() && FUTMProj.UseMeanElev())
        infoRow(
            mean, "Mean Latitude = " + DegreeToDMSTextUtf8(TSeparatorType::stSymbolSign, FSummary.MeanLatitude, fmt),
            "Mean Elevation = " + FormatReportNumber(FSummary.MeanElevation, 4, 1, false, fmt) + " m.", kBlue, font);
    else
        // The factor the distances were multiplied by: 1 on the ground.
        infoRow(mean, "Mean Latitude = N/A",
                "Combined Scale Factor = " +
                    FormatReportNumber(FUTMProj.ApplyUTM() ? FUTMProj.ConstantScaleFactor() : 1.0, 0, 8, false, fmt),
                kBlue, font);
    infoRow(mean + 1,
            "Sum Observed Distance = " + FormatReportNumber(FSummary.SumOfObservedDist, 8, 3, true, fmt) + " m.",
            FUTMProj.ApplyUTM()
                ? "Sum Grid Distance = " + FormatReportNumber(FSummary.SumOfGridDist, 8, 3, true, fmt) + " m."
                : std::string(),
            kBlue, font);
    if (FSummary.LinearCheck) {
        infoRow(mean + 2, "Error in Northing = " + FormatReportNumber(FSummary.ErrorNorthing, 5, 3, false, fmt) + " m.",
                "Error in Easting = " + FormatReportNumber(FSummary.ErrorEasting, 5, 3, false, fmt) + " m.", kBlue,
                font);
        infoRow(mean + 3, "Linear Closure = " + FormatReportNumber(FSummary.Misclosure, 5, 3, false, fmt) + " m.",
                ExactClosure(FSummary)
                    ? "Closing Ratio = " + std::string(kExactClosure)
                    : "Closing Ratio = 1 : " + FormatReportNumber(FSummary.ClosingRatio, 7, 0, true, fmt),
                kNavy, font);
    } else {
        const std::string no(kNotComputed);
        infoRow(mean + 2, "Error in Northing = " + no, "Error in Easting = " + no, kBlue, font);
        infoRow(mean + 3, "Linear Closure = " + std::string(kLinearClosureNotComputed), "Closing Ratio = " + no, kNavy,
                font);
    }

    // 7: the rule along the right edge of the title and summary block.
    const TsCellRange ruleO{kColO, 0, kColO, rows.Heading2()};
    sheet.WriteBorders(ruleO, TsCellBorders::None().With(cbWest));
    sheet.WriteBorderStyle(ruleO, cbWest, THIN_BORDER);

    // 8: two-row table heading.
    const int h1 = rows.Heading1(), h2 = rows.Heading2();
    const auto head = [&](const std::string& text, int c1, int c2, int r1, int r2) {
        merged(text, c1, c2, r1, r2, TsHorAlignment::haCenter, DARKGREEN, scWhite, font);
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
    sheet.WriteBorderStyle({kColA, h1, kColN, h1}, cbNorth, THIN_BORDER);
    sheet.WriteBorderStyle({kColA, h2, kColN, h2}, cbSouth, THIN_BORDER);

    // Readers without Tahoma draw the table in a wider font: a column too narrow for that
    // would cut the first digit of an angle or a northing.
    WidenColumnsToFit(sheet, {kColA, h1, kColN, rows.LastResult()}, fmt);
}

void TPrintOutSpreadSheet::SetPageLayout()
{
    const TPrintOutRows rows = Rows();
    TsPageLayout& pl = Worksheet().PageLayout;
    pl.Orientation = TsPageOrientation::spoPortrait;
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
