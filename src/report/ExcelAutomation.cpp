// The Excel export. Every call goes by member name with automation values (texts as UTF-16,
// whole numbers as 32-bit, column widths as doubles) and Excel's own enumeration values.
// Station names and the organisation go over with a leading apostrophe, which Excel takes as
// "keep as text": a name such as "007" or "1E3" must stay a name, not become a number. The
// table's column styles are set only when there are result rows, so that an empty table leaves
// the heading row as it is. Every failure comes back from Execute with its reason: the caller
// must learn that the user got no workbook.

#include "report/ExcelAutomation.h"

#include "base/GetTokens.h"
#include "base/TextCodec.h"
#include "model/ComputationOutput.h"
#include "report/OutputCells.h"
#include "report/ReportText.h"
#include "sheet/TextWidth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vm {

using automation::EAutomationError;
using automation::TAutoErrorKind;
using automation::TAutoObjectRef;
using automation::TAutoValue;
using F = TVornakelMaxInfoHeaderPackedEx;

namespace {

// Put before the application title and the file name for the Excel window caption in Execute.
constexpr const char* kCaptionPrefix = "Microsoft Excel - ";
// Added to the result rows and the summary sections to give the progress total in
// ComputeTotalLines.
constexpr std::int32_t kFixedRows = 12; // title 2, information 3, summary 4, heading 2, next 1

// Excel's enumeration values.
constexpr std::int32_t xlCenter = -4108, xlCenterAcrossSelection = 7, xlLeft = -4131, xlRight = -4152;
// Edge indices address a range's Borders; the xlStyle values below address a style's Borders in
// CreateExcelStyles.
constexpr std::int32_t xlEdgeLeft = 7, xlEdgeTop = 8, xlEdgeBottom = 9, xlEdgeRight = 10;
constexpr std::int32_t xlStyleLeft = -4131, xlStyleRight = -4152, xlStyleBottom = -4107;
constexpr std::int32_t xlContinuous = 1, xlMedium = -4138, xlThin = 2;
constexpr std::int32_t kWhiteIndex = 2, xlSolid = 1, xlAutomatic = -4105;

// One named workbook style: CreateExcelStyles adds it, and NeededPx reads its font, size and
// boldness to estimate text widths.
struct TStyleDef {
    const char* name;
    const char* font;
    std::int32_t size;
    bool bold;
    bool borders;
    std::int32_t horizontal;
    const char* numberFormat; // nullptr: none
};

// An unknown name passed to StyleNamed falls back to the first entry, TableHeader.
constexpr TStyleDef kStyles[] = {
    {"TableHeader", "Cordia New", 14, true, false, xlCenter, nullptr},
    {"ProjectHeader", "Cordia New", 20, true, false, xlCenterAcrossSelection, nullptr},
    {"ProjectInformation", "Cordia New", 18, true, false, xlLeft, nullptr},
    {"TraverseSummary", "Arial", 10, true, false, xlLeft, nullptr},
    {"TableColDecimal3", "Tahoma", 10, false, true, xlRight, "#0.000"},
    {"TableColNEDecimal3", "Tahoma", 10, false, true, xlRight, "#,###,##0.000"},
    {"TableColDecimal6", "Tahoma", 10, false, true, xlRight, "#0.000000"},
    {"TableColDecimal2", "Tahoma", 10, false, true, xlRight, "#0.00"},
    {"TableColStation", "Cordia New", 14, false, true, xlCenter, nullptr},
};

// A run of columns first..last, inclusive and counted from 1, sharing one style; SetTableStyles
// applies it to the result rows only.
struct TColumnStyle {
    std::int32_t first, last;
    const char* style;
    double width; // Excel character units; 0: not set
};

/// Column A holds the station number; field f goes into column FieldIndex(f) + 2 (counted from 1).
constexpr std::int32_t kNumberColumn = 1;
// A field whose FieldIndex is 0 lands in column 2 (B), next to the number column.
constexpr std::int32_t ColumnOf(TResultField f)
{
    return static_cast<std::int32_t>(FieldIndex(f)) + 2;
}

using enum TResultField;
// A run given by a first and a last field covers every column between them; a width of 0 leaves
// Excel's width, which ColumnPx counts as 8.43.
constexpr TColumnStyle kColumnStyles[] = {
    {kNumberColumn, kNumberColumn, "TableColStation", 6},
    {ColumnOf(Station), ColumnOf(Station), "TableColStation", 10},
    {ColumnOf(ObservedAngle), ColumnOf(ObservedAngle), "TableColDecimal6", 11},
    {ColumnOf(CorrectionSeconds), ColumnOf(CorrectionSeconds), "TableColDecimal2", 0},
    {ColumnOf(AdjustedAngle), ColumnOf(Azimuth), "TableColDecimal6", 11},
    {ColumnOf(ObservedDistance), ColumnOf(DepartureCorrection), "TableColDecimal3", 0},
    {ColumnOf(North), ColumnOf(East), "TableColNEDecimal3", 12.2},
};

// Linear search by exact name; the first match wins.
const TStyleDef& StyleNamed(const char* name)
{
    for (const TStyleDef& d : kStyles)
        if (std::strcmp(d.name, name) == 0)
            return d;
    return kStyles[0];
}

/// What a text of style `style` needs, in pixels, drawn in the widest common substitute font.
double NeededPx(std::string_view text, const char* style)
{
    // Only the style's font, size and boldness affect the width; alignment, borders and number
    // format do not.
    const TStyleDef& d = StyleNamed(style);
    return FittingColumnWidthPx(
        text, TsFont{d.font, static_cast<double>(d.size), d.bold ? TsFontStyle::Bold : TsFontStyle::None});
}

// A ColumnWidth counts digits of the Normal font (7 pixels in Excel's Tahoma 10 and Calibri 11);
// the column adds the cell's padding.
constexpr double kDigitPx = 7, kPaddingPx = 5, kUnsetColumnWidth = 8.43;

/// Pixels of a column `chars` wide (0: not set).
double ColumnPx(double chars)
{
    // Example: 11 characters give 11 × 7 + 5 = 82 px; unset gives 8.43 × 7 + 5 = 64.01, floored to
    // 64. The tiny addend keeps a product that should be whole but falls just below it from
    // flooring one pixel short.
    return std::floor((chars > 0 ? chars : kUnsetColumnWidth) * kDigitPx + kPaddingPx + 1e-9);
}

/// The narrowest ColumnWidth, in hundredths, whose column holds `px` pixels.
double ColumnWidthFor(double px)
{
    // Rounded up in hundredths so the column holds at least `px`: 90 px gives (90 − 5) / 7 =
    // 12.1428…, rounded up to 12.15, and ColumnPx(12.15) = floor(90.05) = 90.
    return std::ceil((px - kPaddingPx) / kDigitPx * 100) / 100;
}

/// The style of the table's column `col` (counted from 1).
const char* StyleOfColumn(std::int32_t col)
{
    // The first run containing the column wins; a column in no run gets TableColDecimal3.
    for (const TColumnStyle& cs : kColumnStyles)
        if (col >= cs.first && col <= cs.last)
            return cs.style;
    return "TableColDecimal3";
}

// Joins a UTF-16 prefix such as the apostrophe with text held as UTF-8, converting the UTF-8 side
// first.
std::u16string operator+(std::u16string a, const std::string& b)
{
    return a + Utf8ToUtf16(b);
}

} // namespace

TExcelAutomation::TExcelAutomation(automation::TAutomationRegistry& registry) : FRegistry(registry)
{
    // The "\r" parts are laid out by WriteTableHeaders: two parts stack in one column, three put
    // the first across two columns and the other two side by side below, so these twelve headings
    // span 14 columns.
    FAszCols = {"No.",
                "Station",
                "Observed\rAngle",
                "Corr.\r(sec)",
                "Adjusted\rAngle",
                "Adjusted\rAzimuth",
                "Observed\rDistance",
                "Grid\rDistance",
                "Lat.",
                "Dep.",
                "Correction\rLat.\rDep.",
                "Adjusted Coordinate\rNorthing\rEasting"};
}

// --- helpers ------------------------------------------------------------------------------

std::u16string TExcelAutomation::StrToWideStr(std::string_view AString)
{
    return Utf8ToUtf16(AString);
}

TAutoObjectRef TExcelAutomation::Cell(std::int32_t row, std::int32_t col) const
{
    // Row and column counted from 1, as Excel counts them.
    const TAutoValue args[] = {row, col};
    return FSheet->GetObject("Cells", args);
}

TAutoObjectRef TExcelAutomation::Range(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) const
{
    const TAutoValue args[] = {Cell(row1, col1), Cell(row2, col2)};
    return FSheet->GetObject("Range", args);
}

void TExcelAutomation::SetCell(std::int32_t row, std::int32_t col, const std::u16string& text) const
{
    const TAutoValue args[] = {row, col};
    // Written through the sheet's Cells collection, with its item property taking the row and
    // column as arguments.
    FSheet->GetObject("Cells")->Put("item", text, args);
}

void TExcelAutomation::SetStyle(const TAutoObjectRef& range, const char* style) const
{
    range->Put("style", StrToWideStr(style));
}

// With `report` false only the row advances; otherwise the percentage is the row over FTotal,
// truncated and clamped: row 10 of 40 gives 25, and a total of 0 gives 100.
void TExcelAutomation::NextRow(std::int32_t& row, bool report)
{
    ++row;
    if (!report)
        return;
    const double percent = FTotal > 0 ? std::trunc(static_cast<double>(row) / FTotal * 100) : 100;
    FPercentDone = static_cast<std::int32_t>(std::clamp(percent, 0.0, 100.0));
    if (FOnProgress)
        FOnProgress(*this, FPercentDone);
}

void TExcelAutomation::NeedWidth(std::int32_t col1, std::int32_t col2, double px)
{
    // Needs are merged only for the exact same column pair, keeping the larger; different or
    // overlapping pairs stay separate and are applied in insertion order.
    for (TWidthNeed& n : FWidthNeeds)
        if (n.col1 == col1 && n.col2 == col2) {
            n.px = std::max(n.px, px);
            return;
        }
    FWidthNeeds.push_back({col1, col2, px});
}

void TExcelAutomation::ReleaseExcel()
{
    // Released in reverse order of acquisition: sheet, workbook, then application.
    FSheet.reset();
    FWorkbook.reset();
    FExcelApp.reset();
}

// --- the export ---------------------------------------------------------------------------

TExcelResult TExcelAutomation::Execute()
{
    // The phase names what failed if an automation error escapes: NoExcel while connecting,
    // Automation while building the sheet, NotShown only when making Excel visible fails.
    TExcelError phase = TExcelError::NoExcel;
    TExcelResult result;
    try {
        FExcelRun = ConnectExcel();
        // No application object and no exception: returned directly as NoExcel with its own text.
        if (!FExcelRun)
            return {TExcelError::NoExcel, "Excel gave no application object"};
        phase = TExcelError::Automation;
        FWorkbook = FExcelApp->GetObject("WorkBooks")->InvokeObject("Add");
        FSheet = FExcelApp->GetObject("Sheets")->InvokeObject("Add");
        FExcelApp->Put("Caption", StrToWideStr(kCaptionPrefix + FAppTitle + "-" + FFileName));
        // Progress total, percentage and width needs are reset before any row is written, so a
        // second Execute starts from zero.
        FTotal = ComputeTotalLines();
        FPercentDone = 0;
        FWidthNeeds.clear();
        CreateExcelStyles();
        // Without a result list an empty one is used: the heading rows are still written, and
        // SetTableStyles then returns at once.
        static const std::vector<TResultValues> kNoRows;
        const std::vector<TResultValues>& rows = FRows ? *FRows : kNoRows;
        std::int32_t first = 0;
        // Each writer continues from FCurRow and leaves it on the row after its block;
        // WriteRowStrings records in `first` where the results start, which SetTableStyles needs,
        // so the order of these calls must stay.
        WriteProjectHeader(FCurRow);
        WriteProjectInfo(FCurRow);
        WriteTraverseSummary(FCurRow);
        WriteTableHeaders(FCurRow, FAszCols);
        WriteRowStrings(first, FCurRow, rows);
        SetTableStyles(first, FCurRow);
        phase = TExcelError::NotShown;
        FExcelApp->Put("Visible", true);
    } catch (const EAutomationError& e) {
        // Automation errors keep the current phase, any other exception becomes Failed; in both
        // cases the references are released before returning.
        result = {phase, e.what()};
    } catch (const std::exception& e) {
        result = {TExcelError::Failed, e.what()};
    }
    ReleaseExcel();
    return result;
}

bool TExcelAutomation::ConnectExcel()
{
    try {
        // A running Excel is reused; only a "server not running" error starts a new one, and any
        // other automation error reaches Execute while the phase is still NoExcel.
        FExcelApp = FRegistry.GetActiveOleObject("Excel.Application");
    } catch (const EAutomationError& e) {
        if (e.Kind() != TAutoErrorKind::ServerNotRunning)
            throw;
        FExcelApp = FRegistry.CreateOleObject("Excel.Application");
        FExcelApp->Put("visible", true);
    }
    return FExcelApp != nullptr;
}

std::int32_t TExcelAutomation::ComputeTotalLines() const
{
    const std::size_t rows = FRows ? FRows->size() : 0;
    // At least one summary section is counted even when CheckedSections gives 0: 2 sections and 30
    // rows give 2 + 30 + 12 = 44.
    return static_cast<std::int32_t>(std::max<std::size_t>(CheckedSections(FSummary), 1) + rows) + kFixedRows;
}

void TExcelAutomation::CreateExcelStyles()
{
    // Styles are added to the new workbook before any cell uses them, since SetStyle refers to a
    // style only by its name.
    const TAutoObjectRef styles = FWorkbook->GetObject("Styles");
    for (const TStyleDef& d : kStyles) {
        const TAutoValue name[] = {StrToWideStr(d.name)};
        const TAutoObjectRef style = styles->InvokeObject("Add", name);
        const TAutoObjectRef font = style->GetObject("Font");
        if (d.bold)
            font->Put("Bold", true);
        font->Put("Size", d.size);
        font->Put("Name", StrToWideStr(d.font));
        // Only the table column styles carry borders: medium left and right edges and a thin
        // bottom, so every result cell gets vertical rules and a thin line under it.
        if (d.borders)
            for (const auto& [index, weight] : {std::pair{xlStyleLeft, xlMedium}, std::pair{xlStyleRight, xlMedium},
                                                std::pair{xlStyleBottom, xlThin}}) {
                const TAutoValue idx[] = {index};
                const TAutoObjectRef border = style->GetObject("Borders", idx);
                border->Put("LineStyle", xlContinuous);
                border->Put("Weight", weight);
            }
        style->Put("HorizontalAlignment", d.horizontal);
        if (d.numberFormat)
            style->Put("NumberFormat", StrToWideStr(d.numberFormat));
        // Every style centres vertically, whatever its horizontal alignment.
        style->Put("VerticalAlignment", xlCenter);
    }
}

void TExcelAutomation::WriteBigBorderStyle(const TAutoObjectRef& RA)
{
    // A medium frame on all four edges of the range and a solid white fill.
    for (const std::int32_t index : {xlEdgeRight, xlEdgeBottom, xlEdgeTop, xlEdgeLeft}) {
        const TAutoValue idx[] = {index};
        const TAutoObjectRef border = RA->GetObject("Borders", idx);
        border->Put("LineStyle", xlContinuous);
        border->Put("Weight", xlMedium);
    }
    const TAutoObjectRef interior = RA->GetObject("Interior");
    interior->Put("ColorIndex", kWhiteIndex);
    interior->Put("Pattern", xlSolid);
    interior->Put("PatternColorIndex", xlAutomatic);
}

void TExcelAutomation::WriteProjectHeader(std::int32_t& CurRow)
{
    // Always starts at row 1, whatever FCurRow held before.
    CurRow = 1;
    SetCell(CurRow, 1, StrToWideStr(ComputationTitle(FSummary)));
    SetStyle(Range(CurRow, 1, CurRow, FMaxCol), "ProjectHeader");
    NextRow(CurRow);
    SetCell(CurRow, 1, u"'" + FInfoHeader.Get(F::szOrganization));
    SetStyle(Range(CurRow, 1, CurRow, FMaxCol), "ProjectHeader");
    // Both title rows are framed together as one block across columns 1 to FMaxCol.
    WriteBigBorderStyle(Range(1, 1, CurRow, FMaxCol));
    NextRow(CurRow);
}

void TExcelAutomation::WriteProjectInfo(std::int32_t& CurRow)
{
    const std::int32_t first = CurRow;
    const struct {
        const char* left;
        F::Field leftField;
        const char* right;
        F::Field rightField;
    } lines[] = {
        {"PROJECT : ", F::szProjectName, "LOCATION : ", F::szLocation},
        {"LOOP NO. : ", F::szLoopNo, "OBSERVED DATE : ", F::szTraverseDate},
        {"FROM STATION : ", F::szStartStation, "TO STATION : ", F::szStopStation},
    };
    for (const auto& l : lines) {
        // Left texts go in column 2 and right texts at FHalfMaxCol + 2; each half gets the style
        // separately.
        SetCell(CurRow, 2, StrToWideStr(l.left) + FInfoHeader.Get(l.leftField));
        SetCell(CurRow, FHalfMaxCol + 2, StrToWideStr(l.right) + FInfoHeader.Get(l.rightField));
        SetStyle(Range(CurRow, 1, CurRow, FHalfMaxCol), "ProjectInformation");
        SetStyle(Range(CurRow, FHalfMaxCol + 1, CurRow, FMaxCol), "ProjectInformation");
        // The last line is found by address; the frame then spans from `first` through this row,
        // before CurRow advances.
        if (&l == &lines[2])
            WriteBigBorderStyle(Range(first, 1, CurRow, FMaxCol));
        NextRow(CurRow);
    }
}

void TExcelAutomation::WriteTraverseSummary(std::int32_t& CurRow)
{
    const std::int32_t first = CurRow;
    const TSummaryLines l = MakeSummaryLines(FSummary, kExcelSummary, FNumberFormat);
    // An empty right half (the grid distance on the ground) leaves its cell alone.
    const auto line = [&](const std::string& left, const std::string& right) {
        SetCell(CurRow, 2, StrToWideStr(left));
        if (!right.empty())
            SetCell(CurRow, FHalfMaxCol + 2, StrToWideStr(right));
    };
    // Errors and Corrections are read in pairs by index, so Corrections must hold at least as many
    // entries as Errors.
    for (std::size_t i = 0; i < l.Errors.size(); ++i) {
        line(l.Errors[i], l.Corrections[i]);
        NextRow(CurRow);
    }
    line(l.MeanLatitude, l.MeanElevation);
    // This row advances without a progress report.
    NextRow(CurRow, false);
    line(l.SumObserved, l.SumGrid);
    NextRow(CurRow);
    line(l.ErrorNorthing, l.ErrorEasting);
    NextRow(CurRow);
    line(l.LinearClosure, l.ClosingRatio);
    // The block runs from `first` through the closing-ratio row, which is styled and framed before
    // the final advance.
    const TAutoObjectRef block = Range(first, 1, CurRow, FMaxCol);
    SetStyle(block, "TraverseSummary");
    WriteBigBorderStyle(block);
    NextRow(CurRow);
}

void TExcelAutomation::WriteTableHeaders(std::int32_t& CurRow, const std::vector<std::string>& ASzCols)
{
    // Headings occupy rows r and r + 1; `c` advances one column per heading, two for a heading of
    // three or more parts, and parts after the third are not written.
    const std::int32_t r = CurRow;
    std::int32_t c = 1;
    const auto framed = [this](const TAutoObjectRef& range, bool merge) {
        if (merge)
            range->Invoke("Merge");
        SetStyle(range, "TableHeader");
        WriteBigBorderStyle(range);
    };
    for (const std::string& heading : ASzCols) {
        TGetTokens tokens;
        tokens.FszSep = "\r";
        tokens.FszTarget = heading;
        const std::vector<std::string>& parts = tokens.GetAllTokens();
        for (std::size_t i = 0; i < parts.size() && i < 3; ++i) {
            // The third part sits in the second column; the first part of a three-part heading
            // spans both columns, so its need is shared between them.
            const std::int32_t col = i == 2 ? c + 1 : c;
            NeedWidth(col, parts.size() >= 3 && i == 0 ? c + 1 : col, NeededPx(parts[i], "TableHeader"));
        }
        if (parts.size() >= 3) {
            SetCell(r, c, StrToWideStr(parts[0]));
            SetCell(r + 1, c, StrToWideStr(parts[1]));
            SetCell(r + 1, c + 1, StrToWideStr(parts[2]));
            // Three parts: the first is merged across both columns in row r, the other two are
            // framed singly below it.
            framed(Range(r, c, r, c + 1), true);
            framed(Range(r + 1, c, r + 1, c), false);
            framed(Range(r + 1, c + 1, r + 1, c + 1), false);
            c += 2;
        } else if (parts.size() == 2) {
            SetCell(r, c, StrToWideStr(parts[0]));
            SetCell(r + 1, c, StrToWideStr(parts[1]));
            // Two parts stack in one column, framed as one two-row block without merging.
            framed(Range(r, c, r + 1, c), false);
            ++c;
        } else {
            // One part, or none, is merged over both heading rows.
            SetCell(r, c, StrToWideStr(parts.empty() ? std::string() : parts[0]));
            framed(Range(r, c, r + 1, c), true);
            ++c;
        }
    }
    // The heading used two rows: one step without a progress report, then NextRow past the second.
    ++CurRow;
    NextRow(CurRow);
}

void TExcelAutomation::WriteRowStrings(std::int32_t& BeginRow, std::int32_t& CurRow,
                                       const std::vector<TResultValues>& FillS)
{
    // BeginRow gets the first result row even when FillS is empty; CurRow then stays equal to it
    // and SetTableStyles does nothing.
    BeginRow = CurRow;
    std::int32_t k = CurRow;
    for (std::size_t i = 0; i < FillS.size(); ++i) {
        const TResultCells cells = RowCells(FillS, i, FNumberFormat);
        // A station number of 0 or below leaves column A of that row unwritten.
        if (cells.StationNumber > 0) {
            const std::string number = std::to_string(cells.StationNumber);
            SetCell(k, kNumberColumn, StrToWideStr(number));
            NeedWidth(kNumberColumn, kNumberColumn, NeededPx(number, "TableColStation"));
        }
        for (std::size_t j = 0; j < kResultRowFieldCount; ++j) {
            const TResultCell& c = cells.Cells[j];
            const std::int32_t col = ColumnOf(static_cast<TResultField>(j));
            if (c.Empty()) {
                // An empty cell is still written, as empty text.
                SetCell(k, col, u"");
            } else if (c.Kind == TResultFieldKind::Angle) {
                SetCell(k, col, StrToWideStr(c.Text));
                NeedWidth(col, col, NeededPx(c.Text, StyleOfColumn(col)));
            } else if (c.Kind == TResultFieldKind::Text) {
                SetCell(k, col, u"'" + c.Text); // a station name stays text
                NeedWidth(col, col, NeededPx(c.Text, StyleOfColumn(col)));
            } else {
                // Handed over as the row writes it: Excel reads typed text in the user's format.
                SetCell(k, col, StrToWideStr(c.Written));
                // The width is measured on the number as NumberText formats it, while the cell is
                // given c.Written.
                NeedWidth(col, col, NeededPx(c.NumberText(FNumberFormat), StyleOfColumn(col)));
            }
        }
        NextRow(k);
    }
    CurRow = k;
}

void TExcelAutomation::SetTableStyles(std::int32_t& BeginRow, std::int32_t& CurRow)
{
    if (CurRow <= BeginRow)
        return; // no result rows: nothing to style, and the heading row keeps its own
    const std::int32_t last = CurRow - 1;
    // Indexed by column number; index 0 is unused.
    std::vector<double> widths(static_cast<std::size_t>(FMaxCol) + 1, 0.0); // by column, 0: not set
    for (const TColumnStyle& cs : kColumnStyles) {
        const TAutoObjectRef range = Range(BeginRow, cs.first, last, cs.last);
        SetStyle(range, cs.style);
        if (cs.width > 0)
            range->Put("ColumnWidth", cs.width);
        // A column in two runs keeps the width of the later run.
        for (std::int32_t c = cs.first; c <= cs.last; ++c)
            widths[static_cast<std::size_t>(c)] = cs.width;
    }
    // Readers without Tahoma and Cordia New draw in a wider font: a column too narrow for that
    // gets just the width it needs, and a text across two columns shares what it lacks.
    std::vector<double> wanted = widths;
    const auto px = [&](std::int32_t c) { return ColumnPx(wanted[static_cast<std::size_t>(c)]); };
    // Example: a need of 90 px on one unset column has 64 px, so each = 26 and the column becomes
    // ColumnWidthFor(90) = 12.15; 150 px across two unset columns gives each ceil(22 / 2) = 11, so
    // each becomes ColumnWidthFor(75) = 10.
    for (const TWidthNeed& n : FWidthNeeds) {
        // Needs outside columns 1 to FMaxCol are skipped, so `wanted` is never indexed past its
        // size.
        if (n.col1 < 1 || n.col2 > FMaxCol)
            continue;
        double have = 0;
        for (std::int32_t c = n.col1; c <= n.col2; ++c)
            have += px(c);
        // The shortfall is shared equally and rounded up to whole pixels; a need already met gives
        // `each` of 0 or below and changes nothing.
        const double each = std::ceil((n.px - have) / (n.col2 - n.col1 + 1));
        if (each > 0)
            for (std::int32_t c = n.col1; c <= n.col2; ++c)
                wanted[static_cast<std::size_t>(c)] = ColumnWidthFor(px(c) + each);
    }
    // Only columns whose width changed are written, through the result rows' range of that column.
    for (std::int32_t c = 1; c <= FMaxCol; ++c)
        if (wanted[static_cast<std::size_t>(c)] != widths[static_cast<std::size_t>(c)])
            Range(BeginRow, c, last, c)->Put("ColumnWidth", wanted[static_cast<std::size_t>(c)]);
    // A medium line under the last result row closes the table.
    const TAutoValue bottom[] = {xlEdgeBottom};
    const TAutoObjectRef line = Range(last, 1, last, FMaxCol)->GetObject("Borders", bottom);
    line->Put("LineStyle", xlContinuous);
    line->Put("Weight", xlMedium);
}

} // namespace vm
