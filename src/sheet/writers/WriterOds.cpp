// OpenDocument spreadsheet: a zip (libzip) holding "mimetype" first and stored uncompressed,
// the manifest, styles.xml (default font, page layout, footer) and content.xml (column, row,
// cell and number styles, the table with its merges, header rows and print range). ODF has no
// centre across selection: such a run is merged and centred. Every text goes through XmlText(), so
// the XML stays well-formed whatever bytes a cell holds. Numbers are written with
// std::to_chars, never through the locale.

#include "sheet/writers/WriterCommon.h"
#include "sheet/writers/WriterFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace vm::writers {

namespace {

// The same media type the manifest gives for "/"; the writer stores it as the first, uncompressed
// "mimetype" member.
constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";
// Dashed and dotted lines keep this width too, since their cases change only the kind.
constexpr double kThinBorderPt = 0.74; ///< what office programs call a thin line

/// A cell text as paragraphs, one per line: office programs drop a <text:line-break/> inside
/// a cell's paragraph and run the lines together.
std::string Paragraphs(std::string_view text)
{
    // The loop runs one step past the end, so the last line is always emitted. For example,
    // "a\r\nb" gives two paragraphs, "a" and "b". Empty text gives one empty paragraph, and a
    // trailing line break adds an empty last paragraph.
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r')
            continue;
        out += "<text:p>" + XmlText(text.substr(start, i - start)) + "</text:p>";
        // A CR directly followed by LF ends only one line: the LF is skipped so that no empty
        // paragraph appears between them.
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return out;
}

// Six lowercase hex digits from the low 24 bits of Rgb(), highest nibble first. For example,
// 0xFF8000 gives "#ff8000".
std::string Hex(TsColor c)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string s = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        s += digits[(c.Rgb() >> shift) & 0xF];
    return s;
}

std::string BorderText(const TsCellBorderStyle& s)
{
    double width = kThinBorderPt;
    std::string kind = "solid";
    switch (s.LineStyle) {
    case TsLineStyle::Thin:
        break;
    case TsLineStyle::Hair:
        width = 0.05;
        break;
    case TsLineStyle::Medium:
        width = 1.75;
        break;
    case TsLineStyle::Thick:
        width = 2.5;
        break;
    case TsLineStyle::Dashed:
        kind = "dashed";
        break;
    case TsLineStyle::Dotted:
        kind = "dotted";
        break;
    case TsLineStyle::Double:
        kind = "double";
        width = 2.5;
        break;
    }
    return NumberText(width) + "pt " + kind + " " + Hex(s.Color);
}

/// number:number-style of a format string made of 0, #, one point and a thousands comma
/// ("0.00", "#,##0.000"); empty for other formats, which stay General.
std::string NumberStyle(const std::string& name, const std::string& format)
{
    // Any character outside 0 # . , rejects the format. So "0%" and "" give an empty result, and
    // the cell then gets no data style.
    if (format.empty() || format.find_first_not_of("0#.,") != std::string::npos)
        return {};
    const std::size_t point = format.find('.');
    const std::string intPart = format.substr(0, point);
    // Every character after the point counts as a decimal place. For example, "#,##0.000" has its
    // point at index 5, which gives 9 - 5 - 1 = 3.
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(format.size() - point - 1);
    // Only the zeros before the point are required integer digits. "#,##0" gives 1 and "00" gives
    // 2.
    const int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    std::string s = "<number:number-style style:name=\"" + name + "\"><number:number number:decimal-places=\"" +
                    std::to_string(decimals) + "\" number:min-decimal-places=\"" + std::to_string(decimals) +
                    "\" number:min-integer-digits=\"" + std::to_string(minInt) + "\"";
    // A comma anywhere before the point turns on grouping. With the example above, the result is
    // decimal-places 3, min-integer-digits 1 and grouping true.
    if (intPart.find(',') != std::string::npos)
        s += " number:grouping=\"true\"";
    return s + "/></number:number-style>";
}

// Family and size are written for both the western and the complex-script attributes, so that text
// in either script gets the same font.
std::string TextProperties(const TsFont& f)
{
    std::string s = "<style:text-properties fo:font-family=\"" + XmlText(f.FontName) +
                    "\" style:font-family-complex=\"" + XmlText(f.FontName) + "\" fo:font-size=\"" +
                    NumberText(f.Size) + "pt\" style:font-size-complex=\"" + NumberText(f.Size) + "pt\" fo:color=\"" +
                    Hex(f.Color) + "\"";
    if (f.Style & TsFontStyle::Bold)
        s += " fo:font-weight=\"bold\" style:font-weight-complex=\"bold\"";
    if (f.Style & TsFontStyle::Italic)
        s += " fo:font-style=\"italic\"";
    if (f.Style & TsFontStyle::Underline)
        s += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
             "style:text-underline-color=\"font-color\"";
    if (f.Style & TsFontStyle::StrikeOut)
        s += " style:text-line-through-style=\"solid\"";
    return s + "/>";
}

// The style's parent is the "Default" style from styles.xml. A data style is linked only when
// NumberStyle produced one under `dataStyle`, and ContentXml writes that one just before this
// style.
std::string CellStyle(const std::string& name, const TsCellFormat& f, const std::string& dataStyle)
{
    std::string s =
        "<style:style style:name=\"" + name + "\" style:family=\"table-cell\" style:parent-style-name=\"Default\"";
    if (!dataStyle.empty())
        s += " style:data-style-name=\"" + dataStyle + "\"";
    s += "><style:table-cell-properties";
    if (f.Background)
        s += " fo:background-color=\"" + Hex(*f.Background) + "\"";
    // The model's compass sides map to ODF side names, and the border style array is indexed by
    // the same side.
    static constexpr std::pair<TsCellBorder, const char*> sides[] = {{TsCellBorder::North, "top"},
                                                                     {TsCellBorder::West, "left"},
                                                                     {TsCellBorder::East, "right"},
                                                                     {TsCellBorder::South, "bottom"}};
    for (const auto& [side, word] : sides)
        if (f.Border.Has(side))
            s += std::string(" fo:border-") + word + "=\"" + BorderText(f.BorderStyle[side]) + "\"";
    switch (f.VertAlignment) {
    case TsVertAlignment::Top:
        s += " style:vertical-align=\"top\"";
        break;
    case TsVertAlignment::Center:
        s += " style:vertical-align=\"middle\"";
        break;
    case TsVertAlignment::Bottom:
        s += " style:vertical-align=\"bottom\"";
        break;
    case TsVertAlignment::Default:
        break;
    }
    if (f.WordWrap)
        s += " fo:wrap-option=\"wrap\"";
    // "fix" makes readers use the paragraph's fo:text-align written below, instead of aligning by
    // value type.
    if (f.HorAlignment != TsHorAlignment::Default)
        s += " style:text-align-source=\"fix\"";
    s += "/>";
    switch (f.HorAlignment) {
    case TsHorAlignment::Left:
        s += "<style:paragraph-properties fo:text-align=\"start\"/>";
        break;
    case TsHorAlignment::Center:
    case TsHorAlignment::CenterAcross: // the cells it spans are merged
        s += "<style:paragraph-properties fo:text-align=\"center\"/>";
        break;
    case TsHorAlignment::Right:
        s += "<style:paragraph-properties fo:text-align=\"end\"/>";
        break;
    case TsHorAlignment::Default:
        break;
    }
    return s + TextProperties(f.Font) + "</style:style>";
}

// Shared by the root elements of styles.xml and content.xml, and matching the manifest's version
// 1.2.
constexpr const char* kNamespaces = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                                    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                                    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                                    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                                    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                                    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
                                    " office:version=\"1.2\"";

/// "&RPage &P of &N" style header/footer text as three ODF regions.
std::string HeaderFooterRegions(const std::string& code)
{
    // Text before any &L, &C or &R goes to the centre region. &P and &N become page fields with 1
    // as their placeholder. && becomes a literal ampersand, and any other code letter is dropped
    // together with its ampersand. For example, "&LName&RPage &P" gives a left region "Name" and a
    // right region "Page " plus a page-number field.
    std::string regions[3]; // left, centre, right
    int current = 1;
    std::string literal; // text between codes, escaped as a whole so characters stay whole
    const auto flush = [&] {
        regions[current] += XmlText(literal);
        literal.clear();
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        // An ampersand as the last character is not a code: it stays in the literal and is escaped
        // there.
        if (code[i] == '&' && i + 1 < code.size()) {
            flush();
            const char k = code[++i];
            if (k == 'L')
                current = 0;
            else if (k == 'C')
                current = 1;
            else if (k == 'R')
                current = 2;
            else if (k == 'P')
                regions[current] += "<text:page-number>1</text:page-number>";
            else if (k == 'N')
                regions[current] += "<text:page-count>1</text:page-count>";
            else if (k == '&')
                regions[current] += "&amp;";
            // The code letter has been consumed, so it must not reach the literal text.
            continue;
        }
        literal += code[i];
    }
    // Emits whatever text follows the last code.
    flush();
    static constexpr const char* names[] = {"left", "center", "right"};
    std::string s;
    // Empty regions are left out, so an empty code gives no regions at all.
    for (int i = 0; i < 3; ++i)
        if (!regions[i].empty())
            s += std::string("<style:region-") + names[i] + "><text:p>" + regions[i] + "</text:p></style:region-" +
                 names[i] + ">";
    return s;
}

// Only the odd-page header and footer are written. Landscape swaps the paper's width and height.
std::string StylesXml(const TsWorksheet& sheet)
{
    const TsPageLayout& pl = sheet.PageLayout;
    const bool landscape = pl.Orientation == TsPageOrientation::Landscape;
    const double w = landscape ? pl.PageHeightMm : pl.PageWidthMm;
    const double h = landscape ? pl.PageWidthMm : pl.PageHeightMm;
    // ODF margins run from the paper edge to the header/footer; the sheet's top and bottom
    // margins reach the body, so the header takes the difference.
    // Without a header (footer) office programs ignore its spacing: the page margin is then the
    // whole top (bottom) margin.
    const bool hasHeader = !pl.Headers[kHFOdd].empty(), hasFooter = !pl.Footers[kHFOdd].empty();
    // For example, a top margin of 25 mm and a header margin of 10 mm give a page margin of 10 mm
    // and a header spacing of 15 mm below, so the body still starts 25 mm down. A header margin
    // larger than the top margin leaves the spacing at 0.
    const double top = hasHeader ? std::min(pl.HeaderMarginMm, pl.TopMarginMm) : pl.TopMarginMm;
    const double bottom = hasFooter ? std::min(pl.FooterMarginMm, pl.BottomMarginMm) : pl.BottomMarginMm;
    std::string s =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") + kNamespaces + ">";
    // The default style carries the sheet's default font. "Default" is the parent of every cell
    // style and the default cell style of every column.
    s += "<office:styles><style:default-style style:family=\"table-cell\">" +
         TextProperties(sheet.DefaultFormat().Font) +
         "</style:default-style><style:style style:name=\"Default\" "
         "style:family=\"table-cell\"/></office:styles>";
    s += "<office:automatic-styles><style:page-layout "
         "style:name=\"pm1\"><style:page-layout-properties";
    s += " fo:page-width=\"" + NumberText(w) + "mm\" fo:page-height=\"" + NumberText(h) + "mm\"";
    s += std::string(" style:print-orientation=\"") + (landscape ? "landscape" : "portrait") + "\"";
    s += " fo:margin-left=\"" + NumberText(pl.LeftMarginMm) + "mm\" fo:margin-right=\"" + NumberText(pl.RightMarginMm) +
         "mm\"";
    s += " fo:margin-top=\"" + NumberText(top) + "mm\" fo:margin-bottom=\"" + NumberText(bottom) + "mm\"";
    // A fit of 0 pages leaves that direction free; written as 0, Gnumeric puts the whole length
    // on one page.
    if (pl.FitToPages && pl.FitWidthToPages > 0)
        s += " style:scale-to-X=\"" + std::to_string(pl.FitWidthToPages) + "\"";
    if (pl.FitToPages && pl.FitHeightToPages > 0)
        s += " style:scale-to-Y=\"" + std::to_string(pl.FitHeightToPages) + "\"";
    // With FitToPages set and both counts 0, no scale attribute is written.
    if (!pl.FitToPages)
        s += " style:scale-to=\"" + std::to_string(pl.ScalingFactorPercent) + "%\"";
    s += "/><style:header-style><style:header-footer-properties fo:min-height=\"0mm\" "
         "fo:margin-bottom=\"" +
         NumberText(std::max(0.0, pl.TopMarginMm - top)) + "mm\"/></style:header-style>";
    s += "<style:footer-style><style:header-footer-properties fo:min-height=\"0mm\" "
         "fo:margin-top=\"" +
         NumberText(std::max(0.0, pl.BottomMarginMm - bottom)) + "mm\"/></style:footer-style>";
    s += "</style:page-layout></office:automatic-styles>";
    s += "<office:master-styles><style:master-page style:name=\"Default\" "
         "style:page-layout-name=\"pm1\">";
    // An empty header is still written, but with display false.
    s += "<style:header style:display=\"" + std::string(hasHeader ? "true" : "false") + "\">" +
         HeaderFooterRegions(pl.Headers[kHFOdd]) + "</style:header>";
    s += "<style:footer style:display=\"" + std::string(hasFooter ? "true" : "false") + "\">" +
         HeaderFooterRegions(pl.Footers[kHFOdd]) + "</style:footer>";
    s += "</style:master-page></office:master-styles></office:document-styles>\n";
    return s;
}

// The table is written for rows and columns 0 through the used range's last row and column. A
// sheet without a name is called "Sheet1".
std::string ContentXml(const TsWorksheet& sheet)
{
    const TUsedRange u = UsedRange(sheet);
    const std::string table = sheet.Name.empty() ? "Sheet1" : sheet.Name;
    // ODF has no centre across selection: such runs are merged, which shows them the same.
    const TShownMerges merges(sheet);
    std::string styles;

    // Column and row styles, one per distinct size.
    std::unordered_map<std::string, std::string> sizeStyles;
    // Equal sizes share one style through a key such as "c64". Columns and rows draw from one
    // counter, so with a single column width the first row style is "ro2".
    const auto sizeStyle = [&](bool column, double px) -> const std::string& {
        const std::string key = (column ? "c" : "r") + NumberText(px);
        auto it = sizeStyles.find(key);
        if (it != sizeStyles.end())
            return it->second;
        // Widths go in inches through kPxPerInch, and heights in points through RowHeightPt. An
        // optimal row height of false makes readers keep the height rather than fit it to the
        // content.
        const std::string name = (column ? "co" : "ro") + std::to_string(sizeStyles.size() + 1);
        if (column)
            styles += "<style:style style:name=\"" + name +
                      "\" style:family=\"table-column\"><style:table-column-properties "
                      "style:column-width=\"" +
                      NumberText(px / kPxPerInch) + "in\"/></style:style>";
        else
            styles += "<style:style style:name=\"" + name +
                      "\" style:family=\"table-row\"><style:table-row-properties style:row-height=\"" +
                      NumberText(RowHeightPt(px)) + "pt\" style:use-optimal-row-height=\"false\"/></style:style>";
        // A reference into an unordered_map stays valid when later insertions rehash it, so
        // callers may hold the returned name.
        return sizeStyles[key] = name;
    };
    std::unordered_map<std::uint32_t, std::string> cellStyles;
    // There is one cell style per format index, named "ce" plus the index, and its data style is
    // "N" plus the index. Index 0 never comes here: such cells take the column's default style.
    const auto cellStyle = [&](std::uint32_t index) -> const std::string& {
        auto it = cellStyles.find(index);
        if (it != cellStyles.end())
            return it->second;
        const std::string name = "ce" + std::to_string(index);
        const TsCellFormat& f = sheet.Format(index);
        const std::string dataName = "N" + std::to_string(index);
        const std::string number = NumberStyle(dataName, f.NumberFormat);
        styles += number + CellStyle(name, f, number.empty() ? std::string() : dataName);
        return cellStyles[index] = name;
    };

    // The styles stand before the table that names them: a first pass makes them in the order
    // the table uses them, so the table is then written straight after them into one buffer.
    for (int col = 0; col <= u.LastCol; ++col)
        sizeStyle(true, sheet.ColWidthPx(col));
    // This first pass only creates styles, in the order the table will use them. The second pass
    // then finds them all in the maps.
    for (int row = 0; row <= u.LastRow; ++row) {
        sizeStyle(false, sheet.RowHeightPx(row));
        for (int col = 0; col <= u.LastCol; ++col)
            if (const std::uint32_t index = sheet.FindCell(col, row)->FormatIndex; index != 0)
                cellStyle(index);
    }

    // "ta1" is the table style named by the table:table element below.
    std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") + kNamespaces +
                    "><office:automatic-styles>" +
                    // The table names its master page: Gnumeric takes the page layout only so.
                    "<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"Default\">"
                    "<style:table-properties table:display=\"true\"/></style:style>" +
                    styles + "</office:automatic-styles><office:body><office:spreadsheet>";
    // About 100 bytes a cell: one buffer for the whole table.
    s.reserve(s.size() + 100 * static_cast<std::size_t>(u.LastRow + 1) * static_cast<std::size_t>(u.LastCol + 2));
    s += "<table:table table:name=\"" + XmlText(table) + "\" table:style-name=\"ta1\"";
    // For example, a print range from A1 to D10 on "Data" is written as 'Data'.A1:'Data'.D10.
    if (const auto& pr = sheet.PageLayout.PrintRange) {
        const std::string t = "'" + XmlText(table) + "'.";
        s +=
            " table:print-ranges=\"" + t + CellName(pr->Col1, pr->Row1) + ":" + t + CellName(pr->Col2, pr->Row2) + "\"";
    }
    s += ">";
    // There is one column element per used column, with no repeat counts.
    for (int col = 0; col <= u.LastCol; ++col) {
        s += "<table:table-column table:style-name=\"";
        s += sizeStyle(true, sheet.ColWidthPx(col));
        s += "\" table:default-cell-style-name=\"Default\"/>";
    }
    // The header-rows element opens just before row rep->first and closes just after row
    // rep->second.
    const auto& rep = sheet.PageLayout.RepeatedRows;
    for (int row = 0; row <= u.LastRow; ++row) {
        if (rep && row == rep->first)
            s += "<table:table-header-rows>";
        s += "<table:table-row table:style-name=\"";
        s += sizeStyle(false, sheet.RowHeightPx(row));
        s += "\">";
        for (int col = 0; col <= u.LastCol; ++col) {
            const TsCell* c = sheet.FindCell(col, row);
            const TsCellRange* m = merges.At(col, row);
            // Cells inside a merge other than its first cell are written as covered cells. They
            // still keep their style and value.
            const bool covered = TShownMerges::Covers(m, col, row);
            s += covered ? "<table:covered-table-cell" : "<table:table-cell";
            if (c->FormatIndex != 0) {
                s += " table:style-name=\"";
                s += cellStyle(c->FormatIndex);
                s += '"';
            }
            // Only the first cell of a merge carries the spans. For example, a merge of B2:D3
            // gives 3 columns and 2 rows.
            if (m && !covered)
                s += " table:number-columns-spanned=\"" + std::to_string(m->ColCount()) +
                     "\" table:number-rows-spanned=\"" + std::to_string(m->RowCount()) + "\"";
            // A finite number is stored as a float value, with the text the sheet shows as its
            // paragraph. NaN or an infinity falls through to the text case, or else to an empty
            // cell.
            if (const double* n = c->Number(); n && std::isfinite(*n)) {
                s += " office:value-type=\"float\" office:value=\"";
                s += NumberText(*n);
                s += "\"><text:p>";
                s += XmlText(CellTextFor(sheet, col, row, TCellTextUse::Show));
                s += "</text:p>";
            } else if (const std::string* t = c->Text()) {
                s += " office:value-type=\"string\">";
                s += Paragraphs(*t);
            } else {
                s += ">";
            }
            s += covered ? "</table:covered-table-cell>" : "</table:table-cell>";
        }
        s += "</table:table-row>";
        if (rep && row == rep->second)
            s += "</table:table-header-rows>";
    }
    s += "</table:table></office:spreadsheet></office:body></office:document-content>\n";
    return s;
}

// Lists the package root and the two XML parts. The "mimetype" member itself is not listed.
constexpr std::string_view kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">"
    "<manifest:file-entry manifest:full-path=\"/\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
    "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
    "</manifest:manifest>\n";

// Builds both XML documents whole in memory before zipping. The parts hold views into `styles` and
// `content`, which live until WriteZipPackage returns. Only "mimetype" is stored, and the others
// are deflated.
class TOdsWriter final : public TsSpreadsheetWriter {
  public:
    TsSaveResult WriteFile(const TsWorksheet& sheet, int fd) const override
    {
        const std::string styles = StylesXml(sheet);
        const std::string content = ContentXml(sheet);
        // Readers identify the file by an uncompressed "mimetype" first, at offset 38.
        const TZipPart parts[] = {{"mimetype", kMimeType, true},
                                  {"META-INF/manifest.xml", kManifest},
                                  {"styles.xml", styles},
                                  {"content.xml", content}};
        return WriteZipPackage(fd, parts);
    }
};

} // namespace

// Each call returns a new writer, which keeps no state between files.
std::unique_ptr<TsSpreadsheetWriter> MakeOdsWriter()
{
    return std::make_unique<TOdsWriter>();
}

} // namespace vm::writers
