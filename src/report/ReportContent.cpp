// The report's content: boxed title, project information, summary and the computation table,
// one line per result row, with the headings repeated on every page the table continues on.
//
// - The table headings move to a new page unless both heading lines and the first body line
//   fit: headings standing alone at a page foot, or starting above the top margin, tell the
//   reader nothing.
// - The table is closed with a thick rule after its last row, also in mid-page, so a table that
//   ends early is seen to end.
// - The summary lines and the result cells come from the display step (OutputCells.h) in the
//   report's wording, kReportSummary: error angles carry section numbers only from three
//   sections on, and a correction-angle list shorter than the error angles prints 0.00.

#include "model/ComputationOutput.h"
#include "model/SurveyTools.h"
#include "report/OutputCells.h"
#include "report/ReportLayout.h"
#include "report/ReportText.h"

#include <array>

namespace vm {

namespace {

constexpr std::array<double, 12> FCOLWIDTHS1 = {18, 30, 30, 20, 30, 30, 30, 30, 23, 23, 50, 66};
constexpr std::array<double, 14> FCOLWIDTHS2 = {18, 30, 30, 20, 30, 30, 30, 30, 23, 23, 25, 25, 33, 33};
constexpr int kBlockRuleLift = 10;  ///< pixels: the title and information rules sit above the block end
constexpr double kFieldGapCm = 0.3; ///< centimetres kept free before the next field or the frame

QString U(const std::string& s)
{
    return QString::fromUtf8(s);
}
QString U(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

TColumnTables ColumnTable(const double* w, std::size_t n, double width)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += w[i];
    TColumnTables t(n);
    for (std::size_t i = 0; i < n; ++i) {
        t[i].dWidth = width * w[i] / sum;
        t[i].dPosX = i == 0 ? 0 : t[i - 1].dPosX + t[i - 1].dWidth;
    }
    return t;
}

int Round(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

void TReportLayout::AssignColumnPosAndWidths()
{
    const double p = FPage.SIZEX - Inch2Cm(FMarginLeft) - Inch2Cm(FMarginRight);
    FOpts.FColHeads = ColumnTable(FCOLWIDTHS1.data(), FCOLWIDTHS1.size(), p);
    FOpts.FColBodys = ColumnTable(FCOLWIDTHS2.data(), FCOLWIDTHS2.size(), p);
}

TLRect TReportLayout::HeadCell(std::size_t col, int ytop, int ybot) const
{
    const TColumnTable& c = FOpts.FColHeads.at(col);
    const int x1 = Round(Inch2Cm(FMarginLeft) + c.dPosX);
    return {x1, ytop, Round(x1 + c.dWidth), ybot};
}

TLRect TReportLayout::BodyCell(std::size_t col, int ytop, int ybot) const
{
    const TColumnTable& c = FOpts.FColBodys.at(col);
    const int x1 = Round(Inch2Cm(FMarginLeft) + c.dPosX);
    return {x1, ytop, Round(x1 + c.dWidth), ybot};
}

void TReportLayout::DrawMainTitle()
{
    const TReportFont& font = FOpts.MainTitleFont;
    int h = ForceNewPageCheck(font); // opens page 1 with its frame
    FY = Y0();
    const int ytop = FY;
    DrawHozLine(XL(), XR(), ytop, FOpts.FThickLine);
    FY += h;
    DrawAlignToPageText(FY, taCenter, QString::fromUtf8(ComputationTitle(FIn.FSummary)), font);
    FY += h;
    h = ForceNewPageCheck(font);
    DrawAlignToPageText(FY, taCenter, U(FIn.FInfoHeader.Get(TVornakelMaxInfoHeaderPackedEx::szOrganization)), font);
    const int ybot = FY + h;
    Sides(ytop, ybot);
    DrawHozLine(XL(), XR(), ybot - kBlockRuleLift, FOpts.FThickLine);
    FY = ybot;
}

void TReportLayout::DrawProjectInfo()
{
    using H = TVornakelMaxInfoHeaderPackedEx;
    const TReportFont& font = FOpts.ProjInfoFont;
    const double p = FPage.SIZEX - Inch2Cm(FMarginLeft) - Inch2Cm(FMarginRight);
    const int xa = Round(Inch2Cm(FMarginLeft + 1.2));
    const int xb = Round(Inch2Cm(FMarginLeft + 1.0) + p * 0.5);
    const auto field = [&](H::Field f) { return U(FIn.FInfoHeader.Get(f)); };
    const struct {
        const char* left;
        H::Field leftField;
        const char* right;
        H::Field rightField;
    } lines[] = {
        {"PROJECT  :  ", H::szProjectName, "LOCATION  :  ", H::szLocation},
        {"LOOP NO.  :  ", H::szLoopNo, "OBSERVED DATE  :  ", H::szTraverseDate},
        {"FROM STATION  :  ", H::szStartStation, "TO STATION  :  ", H::szStopStation},
    };
    // A value too long for its half of the block wraps under itself, never over the next field.
    const int gap = Round(Inch2Cm(kFieldGapCm));
    const auto wrapped = [&](const char* label, H::Field f, int x, int right) {
        SetDrawFont(font);
        const int indent = FCanvas->TextWidth(QLatin1String(label));
        QStringList l = WrapText(field(f), right - gap - x - indent, font);
        l[0].prepend(QLatin1String(label));
        return std::pair(l, indent);
    };
    int h = ForceNewPageCheck(font);
    const int ystart = FY;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const auto [left, leftIndent] = wrapped(lines[i].left, lines[i].leftField, xa, xb);
        const auto [right, rightIndent] = wrapped(lines[i].right, lines[i].rightField, xb, XR());
        for (qsizetype k = 0; k < std::max(left.size(), right.size()); ++k) {
            if (i > 0 || k > 0)
                h = ForceNewPageCheck(font);
            if (k < left.size())
                DrawAlignText(k == 0 ? xa : xa + leftIndent, FY, taLeftJustify, left[k], font);
            if (k < right.size())
                DrawAlignText(k == 0 ? xb : xb + rightIndent, FY, taLeftJustify, right[k], font);
            FY += h;
        }
    }
    Sides(ystart, FY);
    DrawHozLine(XL(), XR(), FY - kBlockRuleLift, FOpts.FThickLine);
}

void TReportLayout::DrawSummaryInfo()
{
    const TReportFont& font = FOpts.SummFont;
    const double p = FPage.SIZEX - Inch2Cm(FMarginLeft) - Inch2Cm(FMarginRight);
    const int xa = Round(Inch2Cm(FMarginLeft + 1.2));
    const int xb = Round(Inch2Cm(FMarginLeft + 1.0) + p * 0.5);
    TSummaryWording wording = kReportSummary;
    wording.LatitudeSign =
        FIn.FInfoHeader.FDisplayMinusAngleSep() ? TSeparatorType::stMinusSign : TSeparatorType::stSymbolSign;
    const TSummaryLines l = MakeSummaryLines(FIn.FSummary, wording, FIn.FFormat);
    const auto line = [&](const std::string& left, const std::string& right) {
        const int h = ForceNewPageCheck(font);
        DrawAlignText(xa, FY, taLeftJustify, U(left), font);
        DrawAlignText(xb, FY, taLeftJustify, U(right), font);
        FY += h;
    };

    const int ystart = FY;
    for (std::size_t i = 0; i < l.Errors.size(); ++i)
        line(l.Errors[i], l.Corrections[i]);
    line(l.MeanLatitude, l.MeanElevation);
    line(l.SumObserved, l.SumGrid);
    line(l.ErrorNorthing, l.ErrorEasting);
    line(l.LinearClosure, l.ClosingRatio);
    Sides(ystart, FY);
    DrawHozLine(XL(), XR(), FY, FOpts.FThickLine);
}

void TReportLayout::DrawTableHeaders()
{
    const TReportFont& font = FOpts.TableHeaderFont;
    SetDrawFont(font);
    const int h = CalculateFontHeight(font);
    const bool rows = FIn.FRows && !FIn.FRows->empty();
    // Both heading lines, and the first body line when there is one, go on the same page.
    BreakPageIfNoRoom(2 * h + (rows ? CalculateFontHeight(FOpts.TableBodyFont) : 0));
    SetDrawFont(font);
    const int ytop = FY, ybot = FY + 2 * h;
    DrawHozLine(XL(), XR(), ytop, FOpts.FThickLine);
    DrawHozLine(XL(), XR(), ybot, FOpts.FThickLine);
    Sides(ytop, ybot);
    for (std::size_t i = 0; i < FOpts.FColHeads.size(); ++i) {
        const QString heading =
            i < static_cast<std::size_t>(FOpts.FAszCols.size()) ? FOpts.FAszCols[static_cast<qsizetype>(i)] : QString();
        const QStringList parts = heading.split(u'\r', Qt::SkipEmptyParts);
        const TLRect cell = HeadCell(i, ytop, ybot);
        const auto text = [&](int x1, int y1, int x2, int y2, const QString& t) {
            DrawRectAlignText({x1, y1, x2, y2}, THAlign::Center, TVAlign::Center, t, font);
        };
        if (parts.size() == 1) {
            text(cell.Left, ytop, cell.Right, ybot, parts[0]);
        } else if (parts.size() == 2) {
            text(cell.Left, ytop, cell.Right, ytop + h, parts[0]);
            text(cell.Left, ytop + h, cell.Right, ybot, parts[1]);
        } else if (parts.size() == 3) {
            const int xm = (cell.Left + cell.Right) / 2;
            text(cell.Left, ytop, cell.Right, ytop + h, parts[0]);
            text(cell.Left, ytop + h, xm, ybot, parts[1]);
            text(xm, ytop + h, cell.Right, ybot, parts[2]);
            DrawHozLine(cell.Left, cell.Right, ytop + h, FOpts.FThickLine);
            DrawVertLine(xm, ytop + h, ybot, FOpts.FThickLine);
        }
        if (parts.size() >= 1 && parts.size() <= 3)
            DrawVertLine(cell.Right, ytop, ybot, FOpts.FThickLine);
    }
    FY = ybot;
}

void TReportLayout::DrawRowFields(const TResultCells& cells, int ytop, int ybot)
{
    const TNumberFormat& fmt = FIn.FFormat;
    const auto edge = [&](std::size_t col) {
        DrawVertLine(BodyCell(col, ytop, ybot).Right, ytop, ybot, FOpts.FThickLine);
    };
    // Body column 0 holds the station number; field f sits in column FieldIndex(f) + 1.
    for (std::size_t j = 0; j < kResultRowFieldCount; ++j) {
        const TResultCell& c = cells.Cells[j];
        const std::size_t col = j + 1;
        if (!c.Empty()) {
            const TLRect cell = BodyCell(col, ytop, ybot);
            QString text;
            THAlign align = THAlign::Right;
            const TReportFont* font = &FOpts.TableBodyFont;
            switch (c.Kind) {
            case TResultFieldKind::Text:
                text = U(c.Text);
                align = THAlign::Center;
                font = &FOpts.StationFont;
                break;
            case TResultFieldKind::Angle:
                text = U(c.Text);
                break;
            case TResultFieldKind::Seconds:
                text = U(c.NumberText(fmt));
                align = THAlign::Center;
                break;
            case TResultFieldKind::Distance:
                text = U(c.NumberText(fmt)) + u' ';
                break;
            case TResultFieldKind::Coordinate:
                // Coordinates are printed with "," grouping and "." decimals whatever the user's format.
                text = U(c.NumberText(kCoordinateTextFormat)) + u' ';
                break;
            }
            DrawRectAlignText(cell, align, TVAlign::Center, text, *font);
        }
        edge(col);
    }
}

void TReportLayout::DrawTableBodys()
{
    if (!FIn.FRows)
        return;
    const std::vector<TResultValues>& rows = *FIn.FRows;
    const TReportFont& font = FOpts.TableBodyFont;
    int page = FPageNo;
    if (rows.empty())
        return;
    int h = ForceNewPageCheck(font);
    if (FPageNo != page) {
        DrawTableHeaders();
        page = FPageNo;
    }
    bool closed = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int ytop = FY, ybot = FY + h;
        DrawHozLine(XL(), XR(), ybot, FOpts.FThinLine);
        Sides(ytop, ybot);
        const TLRect numCell = BodyCell(0, ytop, ybot);
        const TResultCells cells = RowCells(rows, i, FIn.FFormat);
        if (cells.StationNumber > 0)
            DrawRectAlignText(numCell, THAlign::Center, TVAlign::Center, QString::number(cells.StationNumber), font);
        DrawVertLine(numCell.Right, ytop, ybot, FOpts.FThickLine);
        DrawRowFields(cells, ytop, ybot);
        FY += h;
        closed = FY < 0 || FY + h > B(); // the page break's own test: the next row goes to a new page
        if (closed)
            DrawHozLine(XL(), XR(), FY, FOpts.FThickLine); // the table ends on this page
        if (i + 1 < rows.size()) {
            h = ForceNewPageCheck(font);
            if (FPageNo != page) {
                DrawTableHeaders();
                SetDrawFont(font);
                page = FPageNo;
            }
        }
    }
    if (!closed)
        DrawHozLine(XL(), XR(), FY, FOpts.FThickLine);
}

} // namespace vm
