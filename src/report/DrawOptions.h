#pragma once
// The printed report's options: margins, fonts, line widths, table headings, header, footer
// and page number. Owned by the print preview window, filled from the stored page setup and
// edited in place by the page setup dialog. Distances in centimetres, line widths in printer
// pixels, font sizes in points.

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

namespace vm {

enum class TDrawStyle { dsStandard, dsOwnerDrawFixed, dsOwnerDrawVariable };

/// Text alignment values as the dialog stores them; any other value (-1 when a dialog group
/// had no selection) places the text at the page's left edge.
inline constexpr int taLeftJustify = 0;
inline constexpr int taRightJustify = 1;
inline constexpr int taCenter = 2;

/// Where the page number goes.
inline constexpr int pnBottom = 0;
inline constexpr int pnTop = 1;
inline constexpr int pnNone = 2;

/// The paper orientation the report is laid out and printed in.
inline constexpr int poPortrait = 0;
inline constexpr int poLandscape = 1;

/// Character sets the layout distinguishes.
inline constexpr int kUnicodeCharset = 4;
inline constexpr int kThaiCharset = 222;

/// A report font: family and style in `Font`, nominal size in points (`Font.pointSize()`).
struct TReportFont {
    QFont Font;
    int Charset = kUnicodeCharset;
    int Size() const { return Font.pointSize(); }
};

TReportFont MakeReportFont(const QString& family, int pointSize, bool bold = false, bool italic = false);

/// One table column: width and position from the left margin, both in printer pixels.
struct TColumnTable {
    double dWidth = 0;
    double dPosX = 0;
};
using TColumnTables = std::vector<TColumnTable>;

/// The twelve table headings; "\r" stacks the parts of a heading.
QStringList DefaultTableHeadings();

struct TDrawOptions {
    TDrawStyle DrawStyle = TDrawStyle::dsStandard;
    double MarginLeft = 2.0;
    double MarginTop = 1.0;
    double MarginRight = 1.0;
    double MarginBottom = 2.0;
    int Orientation = poPortrait; ///< applied to the printer by the preview
    TReportFont MainTitleFont = MakeReportFont(QStringLiteral("Tahoma"), 14);
    TReportFont ProjInfoFont = MakeReportFont(QStringLiteral("Tahoma"), 10);
    TReportFont SummFont = MakeReportFont(QStringLiteral("Tahoma"), 9);
    TReportFont TableHeaderFont = MakeReportFont(QStringLiteral("Tahoma"), 8);
    TReportFont TableBodyFont = MakeReportFont(QStringLiteral("Tahoma"), 6);
    TReportFont StationFont = MakeReportFont(QStringLiteral("Tahoma"), 6);
    QStringList FAszCols = DefaultTableHeadings();
    TColumnTables FColHeads;                                           ///< filled by the layout (12 entries)
    TColumnTables FColBodys;                                           ///< filled by the layout (14 entries)
    int FThinLine = 1;                                                 ///< printer pixels
    int FThickLine = 3;                                                ///< printer pixels
    TReportFont BodyFont = MakeReportFont(QStringLiteral("Arial"), 9); ///< no part of the report uses it
    TReportFont HeaderFont = MakeReportFont(QStringLiteral("Times New Roman"), 5, true);
    TReportFont FooterFont = MakeReportFont(QStringLiteral("Times New Roman"), 5, false, true);
    TReportFont PageNumFont = FooterFont;
    QString Header;
    QString Footer;
    double HeaderMargin = 0.5;
    double FooterMargin = 0.75;
    int HeaderAlign = taCenter;
    int FooterAlign = taCenter;
    int PrintPageNumber = pnBottom;
    int PageNumAlign = taRightJustify;
    QString PageNumText = QStringLiteral("Page %d");
};

/// The page label: the first "%d" of `format` becomes `page`, "%%" becomes "%"; any other "%"
/// stays as it is. (The format is user text: it is never handed to printf.)
QString PageNumberText(const QString& format, int page);

} // namespace vm
