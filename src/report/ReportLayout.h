#pragma once
// Lays the printed traverse report out onto recorded page images at the printer's resolution:
// the page frame (margins, header, footer, page number, page breaks) and the report content
// (title, project information, summary, the computation table with repeated headings).
//
// Units: centimetres become printer pixels by cm / 2.54 * PPIX (the horizontal resolution
// serves vertical distances too). Fonts of N points are recorded at round(N / 96 * PPIX)
// points of a 96-dpi measuring device, so each font is as tall on paper as its nominal size
// and every measurement is independent of the screen the program runs on.

#include "model/Computation.h"
#include "model/Records.h"
#include "report/DrawOptions.h"
#include "report/Lmf.h"
#include "report/OutputCells.h"

#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vm {

/// The resolution text is measured at while laying out (a 96-dpi screen, whatever the real one).
inline constexpr int kLayoutScreenPpi = 96;

/// The printable page: resolution in dots per inch and size in printer pixels.
struct TPrinterPage {
    int PPIX = 600;
    int PPIY = 600;
    int SIZEX = 4961; ///< A4 at 600 dpi
    int SIZEY = 7016;
    bool operator==(const TPrinterPage&) const = default;
};

/// What the report shows. `rows` is borrowed and may be null (no rows).
struct TReportInputs {
    TVornakelMaxInfoHeaderPackedEx FInfoHeader;
    TSummaryResult FSummary;
    const std::vector<TResultValues>* FRows = nullptr; ///< the computation's rows, borrowed; may be null
    TNumberFormat FFormat;                             ///< the user's number format: numbers are written with it
};

struct TReportLayoutResult {
    std::vector<std::unique_ptr<TlmfImage>> pages; ///< at least one
    QString Error; ///< empty when the layout ran to the end; else the pages so far are kept
};

/// Horizontal and vertical text placement in a cell.
enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Center, Bottom };

/// One layout run. Construct, call DrawComputationList once, take the pages.
class TReportLayout {
  public:
    /// `opts` receives the column tables of this run. Margins that leave less than an inch of
    /// the page in either direction are replaced by the defaults for this run.
    TReportLayout(TDrawOptions& opts, const TPrinterPage& page, const TReportInputs& inputs);
    ~TReportLayout();

    /// Lays out the whole report; an error stops it with the pages recorded so far.
    TReportLayoutResult DrawComputationList();

    // Page frame, public for tests.
    double Inch2Cm(double cm) const { return cm / 2.54 * FPage.PPIX; } ///< centimetres to pixels
    int XL() const;                                                    ///< left edge
    int XR() const;                                                    ///< right edge
    int Y0() const;                                                    ///< first line of a page
    int B() const;                                                     ///< lowest allowed line end
    int YH() const;                                                    ///< header line
    int YF() const;                                                    ///< footer line
    /// Size in points a font of `points` is recorded at.
    int ScaledFontSize(int points) const;
    /// Line height of `font` in printer pixels: 1.35 x the height of "Q" at the nominal size.
    int CalculateFontHeight(const TReportFont& font);
    int Page() const { return FPageNo; }
    int Y() const { return FY; }

  private:
    int ForceNewPageCheck(const TReportFont& font);
    /// Opens the next page when `need` pixels do not fit below Y.
    void BreakPageIfNoRoom(int need);
    void NewPage();
    void DrawHdrFtrPage(int page);
    void DrawAlignToPageText(int y, int align, const QString& text, const TReportFont& font);
    void DrawAlignText(int x, int y, int align, const QString& text, const TReportFont& font);
    void DrawRectAlignText(const TLRect& r, THAlign h, TVAlign v, const QString& text, const TReportFont& font);
    /// `text` in lines no wider than `width` pixels in `font`, broken where a line may break (a
    /// piece wider than a line on its own between characters); one line when it fits or when
    /// `width` leaves no room.
    QStringList WrapText(const QString& text, int width, const TReportFont& font);
    void DrawHozLine(int x1, int x2, int y, int width);
    void DrawVertLine(int x, int y1, int y2, int width);
    void SetDrawFont(const TReportFont& font);
    /// `font` with its narrow fallback, made once per font of the run.
    const QFont& DrawnFont(const QFont& font);
    void Sides(int y1, int y2);

    void AssignColumnPosAndWidths();
    void DrawMainTitle();
    void DrawProjectInfo();
    void DrawSummaryInfo();
    void DrawTableHeaders();
    void DrawTableBodys();
    void DrawRowFields(const TResultCells& cells, int ytop, int ybot);
    TLRect BodyCell(std::size_t col, int ytop, int ybot) const;
    TLRect HeadCell(std::size_t col, int ytop, int ybot) const;

    TDrawOptions& FOpts;
    TPrinterPage FPage;
    const TReportInputs& FIn;
    double FMarginLeft, FMarginTop, FMarginRight, FMarginBottom;
    std::vector<std::unique_ptr<TlmfImage>> FImages;
    std::vector<std::pair<QFont, QFont>> FDrawnFonts; ///< a report font and the font drawn for it
    TlmfTextMeasure FMeasure; ///< shared by the pages' canvases: the report's fonts are fixed for the run
    std::unique_ptr<TlmfCanvas> FCanvas;
    int FPageNo = 0;
    int FY = -2;
};

/// The font the report draws for `font`: the font itself when its family is installed, else
/// with a fallback of its kind (Liberation Serif for a serif family, Liberation Sans or Arial
/// for any other).
QFont ReportDrawnFont(const QFont& font);

/// Lays out the report in one call.
TReportLayoutResult LayoutReport(TDrawOptions& opts, const TPrinterPage& page, const TReportInputs& inputs);

} // namespace vm
