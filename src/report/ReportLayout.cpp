// The report's page frame: units, fonts scaled to the printer, the text and line primitives,
// the page break with header, footer and page number.
//
// Unusable margins (negative, not finite, or leaving less than an inch of page) fall back to the
// defaults: they would give thousands of pages or overflow pixel coordinates. The page number
// format is user text and is filled by our own substitution, never by printf.

#include "report/ReportLayout.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vm {

namespace {

int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

/// a * b / c rounded half away from zero (c > 0).
int MulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

/// A distance the layout can use: finite and within 0 to 1000 cm, else `def`.
double UsableCm(double cm, double def)
{
    return std::isfinite(cm) && cm >= 0 && cm <= 1000 ? cm : def;
}

/// Font sizes outside 1 to 500 points (a damaged settings file) draw at `def`.
int UsablePoints(int pt, int def = 10)
{
    return pt >= 1 && pt <= 500 ? pt : def;
}

} // namespace

TReportFont MakeReportFont(const QString& family, int pointSize, bool bold, bool italic)
{
    QFont f(family);
    f.setPointSize(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    return {f, kUnicodeCharset};
}

QStringList DefaultTableHeadings()
{
    return {QStringLiteral("No."),
            QStringLiteral("Station"),
            QStringLiteral("Observed\rAngle"),
            QStringLiteral("Corr.\r(sec)"),
            QStringLiteral("Adjusted\rAngle"),
            QStringLiteral("Adjusted\rAzimuth"),
            QStringLiteral("Observed\rDistance"),
            QStringLiteral("Grid\rDistance"),
            QStringLiteral("Lat."),
            QStringLiteral("Dep."),
            QStringLiteral("Correction\rLat.\rDep."),
            QStringLiteral("Adjusted Coordinate\rNorthing\rEasting")};
}

QString PageNumberText(const QString& format, int page)
{
    QString out;
    out.reserve(format.size() + 8);
    bool used = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'%' && i + 1 < format.size()) {
            const QChar n = format[i + 1];
            if (n == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (n == u'd' && !used) {
                out += QString::number(page);
                used = true;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

TReportLayout::TReportLayout(TDrawOptions& opts, const TPrinterPage& page, const TReportInputs& inputs)
    : FOpts(opts), FPage(page), FIn(inputs)
{
    const TDrawOptions def;
    FPage.PPIX = std::clamp(FPage.PPIX, 1, 100000);
    FPage.SIZEX = std::clamp(FPage.SIZEX, 1, 1 << 24);
    FPage.SIZEY = std::clamp(FPage.SIZEY, 1, 1 << 24);
    FMarginLeft = UsableCm(opts.MarginLeft, def.MarginLeft);
    FMarginTop = UsableCm(opts.MarginTop, def.MarginTop);
    FMarginRight = UsableCm(opts.MarginRight, def.MarginRight);
    FMarginBottom = UsableCm(opts.MarginBottom, def.MarginBottom);
    const double inch = FPage.PPIX;
    if (FPage.SIZEX - Inch2Cm(FMarginLeft + FMarginRight) < inch ||
        FPage.SIZEY - Inch2Cm(FMarginTop + FMarginBottom) < inch) {
        FMarginLeft = def.MarginLeft;
        FMarginTop = def.MarginTop;
        FMarginRight = def.MarginRight;
        FMarginBottom = def.MarginBottom;
    }
}

TReportLayout::~TReportLayout() = default;

int TReportLayout::XL() const
{
    return RoundEven(Inch2Cm(FMarginLeft));
}
int TReportLayout::XR() const
{
    return RoundEven(FPage.SIZEX - Inch2Cm(FMarginRight));
}
int TReportLayout::Y0() const
{
    return RoundEven(Inch2Cm(FMarginTop));
}
int TReportLayout::B() const
{
    return RoundEven(FPage.SIZEY - Inch2Cm(FMarginBottom));
}
int TReportLayout::YH() const
{
    return RoundEven(Inch2Cm(UsableCm(FOpts.HeaderMargin, 0.5)));
}
int TReportLayout::YF() const
{
    return RoundEven(FPage.SIZEY - Inch2Cm(UsableCm(FOpts.FooterMargin, 0.75)));
}

int TReportLayout::ScaledFontSize(int points) const
{
    return RoundEven(static_cast<double>(UsablePoints(points)) / kLayoutScreenPpi * FPage.PPIX);
}

namespace {

/// True for a serif family name ("Times New Roman", "times new roman [monotype]", "Georgia"...).
bool IsSerifFamily(const QString& family)
{
    const QString f = family.toLower();
    if (f.contains(QLatin1String("sans")))
        return false;
    static const char* const kSerif[] = {"serif",   "times",      "roman",   "georgia", "garamond",    "palatino",
                                         "antiqua", "cambria",    "century", "bookman", "baskerville", "bodoni",
                                         "didot",   "constantia", "angsana", "norasi"};
    for (const char* s : kSerif)
        if (f.contains(QLatin1String(s)))
            return true;
    return false;
}

} // namespace

QFont ReportDrawnFont(const QFont& font)
{
    QFont f = font;
    // An installed family is drawn as it is. A missing one falls back to a face of its own
    // kind: Qt's own fallback would print a missing serif (the default header and footer font)
    // in a sans face, and a missing Tahoma in a wide face whose angles overflow the columns.
    if (QFontInfo(font).family().compare(font.family(), Qt::CaseInsensitive) == 0)
        return f;
    if (IsSerifFamily(font.family()))
        f.setFamilies({font.family(), QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"),
                       QStringLiteral("DejaVu Serif")});
    else
        f.setFamilies({font.family(), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    return f;
}

const QFont& TReportLayout::DrawnFont(const QFont& font)
{
    // Comparing two fonts costs more than finding the one in use, so the last one found is
    // kept at the front: a table row draws in one or two fonts.
    const auto it =
        std::find_if(FDrawnFonts.begin(), FDrawnFonts.end(), [&](const auto& f) { return f.first == font; });
    if (it == FDrawnFonts.end())
        FDrawnFonts.emplace(FDrawnFonts.begin(), font, ReportDrawnFont(font));
    else
        std::rotate(FDrawnFonts.begin(), it, it + 1);
    return FDrawnFonts.front().second;
}

void TReportLayout::SetDrawFont(const TReportFont& font)
{
    TCanvasFont& f = FCanvas->Font();
    f.font = DrawnFont(font.Font);
    f.charset = font.Charset;
    f.height = -MulDiv(ScaledFontSize(font.Size()), kLayoutScreenPpi, 72);
}

int TReportLayout::CalculateFontHeight(const TReportFont& font)
{
    const TCanvasFont keep = FCanvas->Font();
    TCanvasFont& f = FCanvas->Font();
    f.font = DrawnFont(font.Font);
    f.charset = font.Charset;
    f.height = -MulDiv(UsablePoints(font.Size()), kLayoutScreenPpi, 72);
    const int q = FCanvas->TextHeight(QStringLiteral("Q"));
    FCanvas->Font() = keep;
    return RoundEven(q * 1.35 / kLayoutScreenPpi * FPage.PPIX);
}

int TReportLayout::ForceNewPageCheck(const TReportFont& font)
{
    SetDrawFont(font);
    const int h = CalculateFontHeight(font);
    BreakPageIfNoRoom(h);
    return h;
}

void TReportLayout::BreakPageIfNoRoom(int need)
{
    if (FY >= 0 && FY + need <= B())
        return; // a line whose end falls exactly on B still fits
    ++FPageNo;
    if (FY >= -1)
        NewPage(); // a page is open; the first check uses the image that already exists
    FY = Y0();
    DrawHdrFtrPage(FPageNo);
}

void TReportLayout::NewPage()
{
    FCanvas.reset();
    FImages.push_back(std::make_unique<TlmfImage>(FPage.SIZEX, FPage.SIZEY));
    FCanvas = std::make_unique<TlmfCanvas>(*FImages.back(), &FMeasure);
}

void TReportLayout::DrawHdrFtrPage(int page)
{
    DrawAlignToPageText(YH(), FOpts.HeaderAlign, FOpts.Header, FOpts.HeaderFont);
    DrawAlignToPageText(YF(), FOpts.FooterAlign, FOpts.Footer, FOpts.FooterFont);
    const QString text = PageNumberText(FOpts.PageNumText, page);
    if (FOpts.PrintPageNumber == pnBottom)
        DrawAlignToPageText(YF(), FOpts.PageNumAlign, text, FOpts.PageNumFont);
    else if (FOpts.PrintPageNumber == pnTop)
        DrawAlignToPageText(YH(), FOpts.PageNumAlign, text, FOpts.PageNumFont);
}

void TReportLayout::DrawAlignToPageText(int y, int align, const QString& text, const TReportFont& font)
{
    if (text.isEmpty())
        return;
    const TCanvasFont keep = FCanvas->Font();
    SetDrawFont(font);
    const QSize ext = FCanvas->TextExtent(text);
    int x = 0;
    if (align == taLeftJustify)
        x = static_cast<int>(Inch2Cm(FMarginLeft));
    else if (align == taRightJustify)
        x = FPage.SIZEX - RoundEven(Inch2Cm(FMarginRight)) - ext.width();
    else if (align == taCenter)
        x = FPage.SIZEX / 2 - ext.width() / 2;
    // Thai glyphs reach high above the line: the text sits a third of its height above y.
    const int top = FCanvas->Font().charset == kThaiCharset ? y - ext.height() / 3 : y - ext.height() / 2;
    FCanvas->TextOut(x, top, text);
    FCanvas->Font() = keep;
}

void TReportLayout::DrawAlignText(int x, int y, int align, const QString& text, const TReportFont& font)
{
    const TCanvasFont keep = FCanvas->Font();
    SetDrawFont(font);
    const int w = FCanvas->TextWidth(text);
    const int left = align == taLeftJustify ? x : align == taRightJustify ? x - w : align == taCenter ? x - w / 2 : 0;
    FCanvas->TextOut(left, y, text);
    FCanvas->Font() = keep;
}

void TReportLayout::DrawRectAlignText(const TLRect& r, THAlign h, TVAlign v, const QString& text,
                                      const TReportFont& font)
{
    const TCanvasFont keep = FCanvas->Font();
    SetDrawFont(font);
    const QSize ext = FCanvas->TextExtent(text);
    const int x = h == THAlign::Left     ? r.Left + 2
                  : h == THAlign::Center ? (r.Left + r.Right) / 2 - ext.width() / 2
                                         : r.Right - 5 - ext.width();
    const int y = v == TVAlign::Top      ? r.Top
                  : v == TVAlign::Center ? (r.Top + r.Bottom) / 2 - ext.height() / 2
                                         : r.Bottom - ext.height();
    FCanvas->TextRect(r, x, y, text);
    FCanvas->Font() = keep;
}

QStringList TReportLayout::WrapText(const QString& text, int width, const TReportFont& font)
{
    const TCanvasFont keep = FCanvas->Font();
    SetDrawFont(font);
    const auto fits = [&](qsizetype from, qsizetype to) {
        return FCanvas->TextWidth(text.mid(from, to - from).trimmed()) <= width;
    };
    QStringList lines;
    if (width <= 0 || fits(0, text.size())) {
        FCanvas->Font() = keep;
        return {text};
    }
    std::vector<qsizetype> breaks; // where a line may start anew, ending with the text's end
    QTextBoundaryFinder lineBreaks(QTextBoundaryFinder::Line, text);
    for (qsizetype p = lineBreaks.toNextBoundary(); p > 0; p = lineBreaks.toNextBoundary())
        breaks.push_back(p);
    qsizetype start = 0;
    std::size_t i = 0;
    while (start < text.size()) {
        qsizetype end = start; // the furthest break that still fits
        for (; i < breaks.size() && fits(start, breaks[i]); ++i)
            end = breaks[i];
        if (end == start) {
            // One piece wider than a line: as many characters as fit, at least one.
            QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, text);
            chars.setPosition(start);
            end = chars.toNextBoundary();
            for (qsizetype next = chars.toNextBoundary(); next > 0 && fits(start, next); next = chars.toNextBoundary())
                end = next;
            while (i < breaks.size() && breaks[i] <= end)
                ++i;
        }
        lines << text.mid(start, end - start).trimmed();
        start = end;
    }
    FCanvas->Font() = keep;
    return lines;
}

// Every line sets the width it needs and leaves it: the pen a record shares is copied only
// when the width changes, not twice for every line.
void TReportLayout::DrawHozLine(int x1, int x2, int y, int width)
{
    FCanvas->Pen().setWidth(width);
    FCanvas->MoveTo(x1, y);
    FCanvas->LineTo(x2, y);
}

void TReportLayout::DrawVertLine(int x, int y1, int y2, int width)
{
    FCanvas->Pen().setWidth(width);
    FCanvas->MoveTo(x, y1);
    FCanvas->LineTo(x, y2);
}

void TReportLayout::Sides(int y1, int y2)
{
    DrawVertLine(XL(), y1, y2, FOpts.FThickLine);
    DrawVertLine(XR(), y1, y2, FOpts.FThickLine);
}

TReportLayoutResult TReportLayout::DrawComputationList()
{
    FCanvas.reset();
    FImages.clear();
    NewPage();
    FPageNo = 0;
    FY = -2;
    TReportLayoutResult result;
    try {
        AssignColumnPosAndWidths();
        DrawMainTitle();
        DrawProjectInfo();
        DrawSummaryInfo();
        DrawTableHeaders();
        DrawTableBodys();
    } catch (const std::exception& e) {
        result.Error = QString::fromUtf8(e.what());
    }
    FCanvas.reset();
    result.pages = std::move(FImages);
    return result;
}

TReportLayoutResult LayoutReport(TDrawOptions& opts, const TPrinterPage& page, const TReportInputs& inputs)
{
    TReportLayout layout(opts, page, inputs);
    return layout.DrawComputationList();
}

} // namespace vm
