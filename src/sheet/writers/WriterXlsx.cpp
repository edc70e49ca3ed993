// Office Open XML (.xlsx): a zip package (libzip) of the workbook with its print area and print
// titles, one style table and the sheet with its sizes, cells, merges and page setup. Each
// shared worksheet format that a cell uses becomes one cell format; merges are listed apart from
// the cells, so each cell of a merged range keeps its own borders and fill. Texts are inline
// strings, so the sheet is written in one pass, and every text goes through XmlText(), so the XML
// stays well-formed whatever bytes a cell holds.

#include "sheet/writers/WriterCommon.h"
#include "sheet/writers/WriterFormats.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace vm::writers {

namespace {

// The writer first checks the sheet name and size, then builds the worksheet XML. While it visits
// each cell, that pass fills a TStyleTable, which gives each font, fill, border and number format
// an index through a TPool. The named styles are added after the cells, and only then is the style
// table turned into XML, so the order in WriteFile matters: a format first met after Xml() would
// be missing from the file. The workbook part adds the print area and print titles as defined
// names, and the six parts go into one zip package.
constexpr int kPaperA4 = 9;
constexpr std::size_t kMaxCellChars = 32767;   // Excel's limit for one cell
constexpr std::size_t kMaxHeaderChars = 255;   // Excel's limit for one header or footer
constexpr std::size_t kMaxSheetNameChars = 31; // Excel's limit for a sheet name
constexpr int kMaxRows = 1048576;              // Excel's sheet size
constexpr int kMaxCols = 16384;
constexpr double kStandardRowHeightPt = 15;   // Excel's row height for its standard font
constexpr int kFirstCustomNumberFormat = 164; // ids below are Excel's built-in formats
// Used only to size the single reserve() in SheetXml; if the estimate is low, the string just
// grows again, and nothing is cut.
constexpr std::size_t kBytesPerCell = 40;     // a number cell with its reference and style

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

constexpr std::string_view kPackageRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

constexpr std::string_view kWorkbookRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

constexpr std::string_view kNamespaces =
    " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Puts an opaque alpha "FF" before the six hex digits of Rgb(); the buffer holds these eight
// digits and the terminator.
std::string Argb(TsColor c)
{
    char buf[9];
    std::snprintf(buf, sizeof buf, "FF%06X", static_cast<unsigned>(c.Rgb()));
    return buf;
}

const char* BorderStyleName(TsLineStyle s)
{
    switch (s) {
    case TsLineStyle::Thin:
        return "thin";
    case TsLineStyle::Medium:
        return "medium";
    case TsLineStyle::Dashed:
        return "dashed";
    case TsLineStyle::Dotted:
        return "dotted";
    case TsLineStyle::Thick:
        return "thick";
    case TsLineStyle::Double:
        return "double";
    case TsLineStyle::Hair:
        return "hair";
    }
    // Any line style not listed above is written as a thin line.
    return "thin";
}

// Elements go in the order b, i, strike, u, sz, color, name. The colour is left out for black, so
// two fonts that differ only in carrying an explicit black still compare equal as strings and
// share one pool index.
std::string FontXml(const TsFont& f)
{
    std::string s = "<font>";
    if (f.Style & TsFontStyle::Bold)
        s += "<b/>";
    if (f.Style & TsFontStyle::Italic)
        s += "<i/>";
    if (f.Style & TsFontStyle::StrikeOut)
        s += "<strike/>";
    if (f.Style & TsFontStyle::Underline)
        s += "<u/>";
    s += "<sz val=\"" + NumberText(f.Size) + "\"/>";
    if (f.Color != scBlack)
        s += "<color rgb=\"" + Argb(f.Color) + "\"/>";
    return s + "<name val=\"" + XmlText(f.FontName) + "\"/></font>";
}

std::string BorderXml(const TsCellFormat& f)
{
    std::string s = "<border>";
    // The file's order of sides.
    const std::pair<TsCellBorder, const char*> sides[] = {{TsCellBorder::West, "left"},
                                                          {TsCellBorder::East, "right"},
                                                          {TsCellBorder::North, "top"},
                                                          {TsCellBorder::South, "bottom"}};
    // A side without a border still gets an empty element, so all four sides always appear, in
    // this order.
    for (const auto& [side, name] : sides) {
        if (!f.Border.Has(side)) {
            s += std::string("<") + name + "/>";
            continue;
        }
        const TsCellBorderStyle& b = f.BorderStyle[side];
        s += std::string("<") + name + " style=\"" + BorderStyleName(b.LineStyle) + "\"><color rgb=\"" + Argb(b.Color) +
             "\"/></" + name + ">";
    }
    return s + "<diagonal/></border>";
}

std::string AlignmentXml(const TsCellFormat& f)
{
    std::string s;
    switch (f.HorAlignment) {
    case TsHorAlignment::Left:
        s += " horizontal=\"left\"";
        break;
    case TsHorAlignment::Center:
        s += " horizontal=\"center\"";
        break;
    case TsHorAlignment::Right:
        s += " horizontal=\"right\"";
        break;
    case TsHorAlignment::CenterAcross:
        s += " horizontal=\"centerContinuous\"";
        break;
    case TsHorAlignment::Default:
        break;
    }
    switch (f.VertAlignment) {
    case TsVertAlignment::Top:
        s += " vertical=\"top\"";
        break;
    case TsVertAlignment::Center:
        s += " vertical=\"center\"";
        break;
    case TsVertAlignment::Bottom:
        s += " vertical=\"bottom\"";
        break;
    case TsVertAlignment::Default:
        break;
    }
    if (f.WordWrap)
        s += " wrapText=\"1\"";
    // Returns an empty string when neither alignment nor wrapping is set; CellFormatXml then
    // writes a self-closing <xf> with no applyAlignment.
    return s.empty() ? s : "<alignment" + s + "/>";
}

/// Distinct XML elements of one kind, each with its index in the file's list.
class TPool {
  public:
    // Preset items take indices 0, 1, … in the order given. For fills, "none" is 0 and "gray125"
    // is 1, so the first solid fill added gets 2.
    explicit TPool(std::initializer_list<std::string> first)
    {
        for (const std::string& item : first)
            Add(item);
    }
    int Add(const std::string& item)
    {
        // The pool's current size is the index a new item would get; for a string already present,
        // try_emplace keeps its old index and nothing is appended.
        const auto [it, added] = FIndex.try_emplace(item, static_cast<int>(FItems.size()));
        if (added)
            FItems.push_back(item);
        return it->second;
    }
    const std::vector<std::string>& Items() const { return FItems; }

  private:
    std::vector<std::string> FItems;
    std::unordered_map<std::string, int> FIndex;
};

/// The style table: fonts, fills, borders and number formats each once, and one cell format
/// per worksheet format that a cell uses. Cell format 0 is the file's default, with the
/// sheet's default font: empty cells, row heights and the width of a digit follow it.
class TStyleTable {
  public:
    // The default font becomes font 0, so a cell font equal to it reuses index 0 instead of adding
    // a copy.
    explicit TStyleTable(const TsWorksheet& sheet) : FSheet(sheet), FFonts{FontXml(sheet.DefaultFormat().Font)} {}

    /// The cell format of worksheet format `index`; 0 for the worksheet's default.
    int CellFormatOf(std::uint32_t index)
    {
        // Worksheet format 0 maps to the preset record 0 without building one. Other formats get a
        // record on first use, numbered in the order met: formats 7, 3, 7 become 1, 2, 1.
        if (index == 0)
            return 0;
        const auto [it, added] = FCellFormatOf.try_emplace(index, static_cast<int>(FCellFormats.size()));
        if (added)
            FCellFormats.push_back(CellFormatXml(FSheet.Format(index)));
        return it->second;
    }

    std::string Xml() const
    {
        std::string s = std::string(kXmlDeclaration) + "<styleSheet" + std::string(kNamespaces) + ">";
        if (!FNumberFormats.Items().empty()) {
            s += "<numFmts count=\"" + std::to_string(FNumberFormats.Items().size()) + "\">";
            // Ids are handed out in pool order from 164, which matches the 164 + pool index that
            // CellFormatXml gave each cell.
            int id = kFirstCustomNumberFormat;
            for (const std::string& code : FNumberFormats.Items())
                s += "<numFmt numFmtId=\"" + std::to_string(id++) + "\" formatCode=\"" + code + "\"/>";
            s += "</numFmts>";
        }
        s += List("fonts", FFonts.Items()) + List("fills", FFills.Items()) + List("borders", FBorders.Items());
        // The lists follow the style sheet's fixed order: number formats, fonts, fills, borders,
        // style formats, cell formats, then style names.
        s += List("cellStyleXfs", FStyleFormats);
        s += List("cellXfs", FCellFormats);
        s += List("cellStyles", FStyleNames);
        return s + "</styleSheet>";
    }

  private:
    static std::string List(const char* name, const std::vector<std::string>& items)
    {
        std::string s = std::string("<") + name + " count=\"" + std::to_string(items.size()) + "\">";
        for (const std::string& item : items)
            s += item;
        return s + "</" + name + ">";
    }

  public:
    /// Adds the sheet's named styles; call before Xml, after the cells.
    void AddNamedStyles()
    {
        // "Normal" is preset as style 0, and a nameless style can't be written, so both are
        // skipped. The xfId is the count of style formats before the push, so the first added
        // style gets 1.
        for (const TsWorksheet::TNamedStyle& n : FSheet.NamedStyles) {
            if (n.Name.empty() || n.Name == "Normal")
                continue;
            // This also adds to the font, fill, border and number format pools, which is why the
            // method must run before Xml().
            std::string xf = CellFormatXml(n.Format, false); // a style's own format names no style
            FStyleNames.push_back("<cellStyle name=\"" + XmlText(ValidText(n.Name, true)) + "\" xfId=\"" +
                                  std::to_string(FStyleFormats.size()) + "\"/>");
            FStyleFormats.push_back(std::move(xf));
        }
    }

  private:
    /// A cell format's <xf> record; a cell's names the Normal style (`ofStyle`), a named style's none.
    std::string CellFormatXml(const TsCellFormat& f, bool ofStyle = true)
    {
        // An empty format code uses built-in format 0; any other goes through the pool, e.g. its
        // third distinct code gets id 166.
        const int numFmt =
            f.NumberFormat.empty() ? 0 : kFirstCustomNumberFormat + FNumberFormats.Add(XmlText(f.NumberFormat));
        const int font = FFonts.Add(FontXml(f.Font));
        const int fill = f.Background
                             ? FFills.Add("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
                                          Argb(*f.Background) + "\"/><bgColor indexed=\"64\"/></patternFill></fill>")
                             : 0;
        // A cell with no borders uses the preset all-empty border 0; any other border set is
        // pooled by its XML text.
        const int border = f.Border == TsCellBorders::None() ? 0 : FBorders.Add(BorderXml(f));
        const std::string alignment = AlignmentXml(f);
        // A cell's record points at style 0 ("Normal"); a named style's own record has no xfId.
        std::string s = "<xf numFmtId=\"" + std::to_string(numFmt) + "\" fontId=\"" + std::to_string(font) +
                        "\" fillId=\"" + std::to_string(fill) + "\" borderId=\"" + std::to_string(border) +
                        (ofStyle ? "\" xfId=\"0\"" : "\"");
        if (numFmt != 0)
            s += " applyNumberFormat=\"1\"";
        // applyFont is always set, even for font 0.
        s += " applyFont=\"1\"";
        if (fill != 0)
            s += " applyFill=\"1\"";
        if (border != 0)
            s += " applyBorder=\"1\"";
        if (alignment.empty())
            return s + "/>";
        return s + " applyAlignment=\"1\">" + alignment + "</xf>";
    }

    // A reference only: the sheet must outlive the table.
    const TsWorksheet& FSheet;
    TPool FNumberFormats{};
    TPool FFonts;
    TPool FFills{"<fill><patternFill patternType=\"none\"/></fill>",
                 "<fill><patternFill patternType=\"gray125\"/></fill>"};
    TPool FBorders{"<border><left/><right/><top/><bottom/><diagonal/></border>"};
    // Record 0, which every cell with worksheet format 0 uses.
    std::vector<std::string> FCellFormats{"<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"};
    std::vector<std::string> FStyleFormats{"<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"};
    std::vector<std::string> FStyleNames{"<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"};
    // Worksheet format index to its index in FCellFormats, so each format is built once.
    std::unordered_map<std::uint32_t, int> FCellFormatOf;
};

/// Whether Excel accepts `name` for a sheet.
bool IsAllowedSheetName(std::string_view name)
{
    // The length is counted in UTF-8 characters, not bytes; a name that starts or ends with an
    // apostrophe is refused, as are the listed characters anywhere in it.
    if (name.empty() || Utf8Length(name) > kMaxSheetNameChars || name.front() == '\'' || name.back() == '\'')
        return false;
    return name.find_first_of("[]:*?/\\") == std::string_view::npos;
}

/// The sheet's name as formulas quote it: 'Traverse'.
std::string QuotedSheetName(std::string_view name)
{
    // The name is always quoted, even where that isn't needed. Inner apostrophes are doubled, so
    // Site's becomes 'Site''s'.
    std::string s = "'";
    for (char c : name)
        s += c == '\'' ? "''" : std::string(1, c);
    return s + "'";
}

std::string WorkbookXml(const TsWorksheet& sheet, const std::string& sheetName)
{
    const TsPageLayout& pl = sheet.PageLayout;
    const std::string prefix = QuotedSheetName(sheetName) + "!";
    std::string names;
    const auto definedName = [&](const char* name, const std::string& formula) {
        names +=
            std::string("<definedName name=\"") + name + "\" localSheetId=\"0\">" + XmlText(formula) + "</definedName>";
    };
    if (pl.PrintRange) {
        const TsCellRange& r = *pl.PrintRange;
        // Rows are 0-based here and 1-based in the file: Row1 0 and Row2 9 are written $1 and $10.
        // All references are absolute.
        definedName("_xlnm.Print_Area", prefix + "$" + ColumnName(r.Col1) + "$" + std::to_string(r.Row1 + 1) + ":$" +
                                            ColumnName(r.Col2) + "$" + std::to_string(r.Row2 + 1));
    }
    std::string titles;
    // Columns come first, then rows, joined by a comma when both are set; either one alone makes a
    // valid title.
    if (pl.RepeatedCols)
        titles = prefix + "$" + ColumnName(pl.RepeatedCols->first) + ":$" + ColumnName(pl.RepeatedCols->second);
    if (pl.RepeatedRows)
        titles += (titles.empty() ? "" : ",") + prefix + "$" + std::to_string(pl.RepeatedRows->first + 1) + ":$" +
                  std::to_string(pl.RepeatedRows->second + 1);
    if (!titles.empty())
        definedName("_xlnm.Print_Titles", titles);

    // sheetId 1 and r:id rId1 must agree with the first relationship in kWorkbookRelationships,
    // which points at sheet1.xml.
    std::string s = std::string(kXmlDeclaration) + "<workbook" + std::string(kNamespaces) +
                    "><bookViews><workbookView/></bookViews><sheets><sheet name=\"" + XmlText(sheetName) +
                    "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
    if (!names.empty())
        s += "<definedNames>" + names + "</definedNames>";
    return s + "</workbook>";
}

/// One cell's element, or nothing for a cell with neither value nor format.
void AppendCell(std::string& s, const TsCell& c, const std::string& ref, int cellFormat)
{
    const std::string* text = c.Text();
    const double* number = c.Number();
    // A cell with no value and the default format is left out completely.
    if (!text && !number && cellFormat == 0)
        return;
    s += "<c r=\"";
    s += ref;
    s += '"';
    if (cellFormat != 0) {
        s += " s=\"";
        s += std::to_string(cellFormat);
        s += '"';
    }
    // A finite number is written as a value. NaN and infinities go to the text path below, which
    // writes "#NUM!" when the cell has no text.
    if (number && std::isfinite(*number)) {
        s += "><v>";
        s += NumberText(*number);
        s += "</v></c>";
        return;
    }
    // A cell with a format but no value keeps an empty element, so its format survives.
    if (!text && !number) {
        s += "/>";
        return;
    }
    // Invalid bytes are replaced before the cut, so the cut never splits a character; CR LF and CR
    // line breaks then become LF.
    const std::string value = text ? LfLineBreaks(CutToChars(ValidText(*text, true), kMaxCellChars)) : "#NUM!";
    // Excel trims white space at either end of a text unless told to keep it.
    const bool keepSpace = !value.empty() && (std::isspace(static_cast<unsigned char>(value.front())) ||
                                              std::isspace(static_cast<unsigned char>(value.back())));
    // With leading or trailing white space, xml:space="preserve" is needed, or that space is lost
    // on reading.
    s += keepSpace ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    s += XmlText(value);
    s += "</t></is></c>";
}

std::string SheetXml(const TsWorksheet& sheet, const TUsedRange& u, TStyleTable& styles)
{
    const TsPageLayout& pl = sheet.PageLayout;
    std::string s = std::string(kXmlDeclaration) + "<worksheet" + std::string(kNamespaces) + ">";
    // For 100 rows and 10 columns this reserves 40000 bytes beyond the header; a negative LastRow
    // or LastCol gives a product of zero.
    s.reserve(s.size() +
              kBytesPerCell * static_cast<std::size_t>(u.LastRow + 1) * static_cast<std::size_t>(u.LastCol + 1));
    // The elements follow the worksheet schema's fixed order, so sheetPr has to come first.
    if (pl.FitToPages)
        s += "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    // A negative LastRow means the sheet has nothing in it, and "A1" is written as its extent.
    s += "<dimension ref=\"" + (u.LastRow < 0 ? std::string("A1") : RangeName({0, 0, u.LastCol, u.LastRow})) + "\"/>";
    s += "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>";
    const double defaultHeight = RowHeightPt(sheet.DefaultRowHeightPx());
    // customHeight is set only when the default height differs from Excel's 15 pt.
    s += "<sheetFormatPr defaultRowHeight=\"" + NumberText(defaultHeight) + "\"" +
         (defaultHeight != kStandardRowHeightPt ? " customHeight=\"1\"" : "") + "/>";

    std::string cols;
    for (int col = 0; col <= u.LastCol; ++col)
        if (sheet.HasCustomColWidth(col) || sheet.DefaultColWidthPx() != TsWorksheet::kDefaultColWidthPx) {
            const std::string n = std::to_string(col + 1);
            // Whole pixels in 1/256 characters, as Excel keeps a width.
            const double width =
                std::floor(ColWidthChars(static_cast<double>(std::lround(sheet.ColWidthPx(col)))) * 256) / 256;
            cols += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + NumberText(width) + "\" customWidth=\"1\"/>";
        }
    if (!cols.empty())
        s += "<cols>" + cols + "</cols>";

    // The column letters are computed once and reused for every row.
    std::vector<std::string> columnNames;
    for (int col = 0; col <= u.LastCol; ++col)
        columnNames.push_back(ColumnName(col));
    s += "<sheetData>";
    for (int row = 0; row <= u.LastRow; ++row) {
        const std::string rowNumber = std::to_string(row + 1);
        // Marks where the row began, so an empty row can be removed again.
        const std::size_t rowStart = s.size();
        s += "<row r=\"" + rowNumber + "\"";
        if (sheet.HasCustomRowHeight(row))
            s += " ht=\"" + NumberText(RowHeightPt(sheet.RowHeightPx(row))) + "\" customHeight=\"1\"";
        s += ">";
        const std::size_t cellsStart = s.size();
        for (int col = 0; col <= u.LastCol; ++col) {
            const TsCell* c = sheet.FindCell(col, row);
            AppendCell(s, *c, columnNames[static_cast<std::size_t>(col)] + rowNumber,
                       styles.CellFormatOf(c->FormatIndex));
        }
        // A row with no cell elements and no custom height is cut back to rowStart, so it leaves
        // no <row> in the file.
        if (s.size() == cellsStart && !sheet.HasCustomRowHeight(row))
            s.resize(rowStart); // nothing to say about this row
        else
            s += "</row>";
    }
    s += "</sheetData>";

    const auto& merges = sheet.MergedRanges();
    if (!merges.empty()) {
        // Merges are written from the sheet's own list, whether or not they lie within the used
        // range.
        s += "<mergeCells count=\"" + std::to_string(merges.size()) + "\">";
        for (const TsCellRange& m : merges)
            s += "<mergeCell ref=\"" + RangeName(m) + "\"/>";
        s += "</mergeCells>";
    }

    // Inches to a millionth: 17.78 mm is written 0.7, as Excel writes it.
    const auto inches = [](double mm) { return NumberText(std::round(MmToInch(mm) * 1e6) / 1e6); };
    s += "<pageMargins left=\"" + inches(pl.LeftMarginMm) + "\" right=\"" + inches(pl.RightMarginMm) + "\" top=\"" +
         inches(pl.TopMarginMm) + "\" bottom=\"" + inches(pl.BottomMarginMm) + "\" header=\"" +
         inches(pl.HeaderMarginMm) + "\" footer=\"" + inches(pl.FooterMarginMm) + "\"/>";
    // Paper is always A4, whatever the sheet's layout says.
    s += "<pageSetup paperSize=\"" + std::to_string(kPaperA4) + "\"";
    if (pl.FitToPages) {
        // 1 is the file's default for both fits, so it is left out. When fitting to pages, any
        // scale is not written at all.
        if (pl.FitWidthToPages != 1)
            s += " fitToWidth=\"" + std::to_string(pl.FitWidthToPages) + "\"";
        if (pl.FitHeightToPages != 1)
            s += " fitToHeight=\"" + std::to_string(pl.FitHeightToPages) + "\"";
    } else if (pl.ScalingFactorPercent != 100) {
        s += " scale=\"" + std::to_string(pl.ScalingFactorPercent) + "\"";
    }
    s += std::string(" orientation=\"") + (pl.Orientation == TsPageOrientation::Landscape ? "landscape" : "portrait") +
         "\"/>";

    // A picture code needs a picture the sheet does not have; valid text first, as dropping a
    // forbidden character could join one. Excel refuses a longer header or footer.
    std::string headerFooter;
    const auto part = [&](const char* element, const std::string& code) {
        const std::string text = WithoutPictureCodes(ValidText(code, true));
        // A header or footer that is empty after cleaning, or longer than 255 characters, is
        // dropped without an error.
        if (!text.empty() && Utf8Length(text) <= kMaxHeaderChars)
            headerFooter += std::string("<") + element + ">" + XmlText(text) + "</" + element + ">";
    };
    // Only the odd-page header and footer are written; any other entries in Headers and Footers
    // are ignored.
    part("oddHeader", pl.Headers[kHFOdd]);
    part("oddFooter", pl.Footers[kHFOdd]);
    if (!headerFooter.empty())
        s += "<headerFooter>" + headerFooter + "</headerFooter>";
    s += "</worksheet>";
    return s;
}

class TXlsxWriter final : public TsSpreadsheetWriter {
  public:
    TsSaveResult WriteFile(const TsWorksheet& sheet, int fd) const override
    {
        const std::string valid = ValidText(sheet.Name, true);
        // Invalid bytes are removed before the check; a name left empty becomes "Sheet1". The
        // error message quotes the unchanged name.
        const std::string sheetName = valid.empty() ? "Sheet1" : valid;
        if (!IsAllowedSheetName(sheetName))
            return {TsSaveError::Encode, "sheet name \"" + sheet.Name + "\" is not allowed"};
        const TUsedRange u = UsedRange(sheet);
        // LastRow and LastCol are 0-based, so a value equal to the limit is already one row or
        // column too many.
        if (u.LastRow >= kMaxRows || u.LastCol >= kMaxCols)
            return {TsSaveError::Encode, "the sheet is larger than the format allows"};
        TStyleTable styles(sheet);
        const std::string sheetXml = SheetXml(sheet, u, styles); // fills the style table
        styles.AddNamedStyles();
        const std::string stylesXml = styles.Xml();
        const std::string workbookXml = WorkbookXml(sheet, sheetName);
        // These paths must match the part names in kContentTypes and the targets in both
        // relationship files.
        const TZipPart parts[] = {
            {"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kPackageRelationships},
            {"xl/workbook.xml", workbookXml},       {"xl/_rels/workbook.xml.rels", kWorkbookRelationships},
            {"xl/styles.xml", stylesXml},           {"xl/worksheets/sheet1.xml", sheetXml}};
        TsSaveResult r = WriteZipPackage(fd, parts);
        // The cut-text count is filled in even when writing the zip failed.
        r.CutTexts = CountLongTexts(sheet, kMaxCellChars, true);
        r.CutLimit = kMaxCellChars;
        return r;
    }
};

} // namespace

std::unique_ptr<TsSpreadsheetWriter> MakeXlsxWriter()
{
    return std::make_unique<TXlsxWriter>();
}

} // namespace vm::writers
