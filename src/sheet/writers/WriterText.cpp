// The two plain-text formats. CSV follows RFC 4180 (CR LF line ends, fields with a comma,
// quote or line break quoted, quotes doubled) after a UTF-8 byte-order mark, without which
// Excel and LibreOffice's import read "°" as two 8-bit characters; it carries values only: numbers in their
// shortest form with a point, merged text in the merge's first cell; a text that a spreadsheet
// program would take as a formula gets a leading apostrophe. The MediaWiki table keeps
// merges (colspan/rowspan; a centre-across run becomes a centred colspan), fill and text
// colours, bold and alignment as inline styles. Both write valid UTF-8 whatever the cells hold.

#include "sheet/WorksheetNumberFormat.h"
#include "sheet/writers/WriterCommon.h"
#include "sheet/writers/WriterFormats.h"

#include <algorithm>
#include <cstdio>

namespace vm::writers {

namespace {

void AppendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

/// A station name or project text such as "=HYPERLINK(...)" or "=cmd|..." would be evaluated
/// by the program that opens the file: such texts start with an apostrophe, which spreadsheet
/// programs show as a plain-text mark. Numbers are written as they are.
std::string InertCsvText(std::string text)
{
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        text.insert(text.begin(), '\'');
    return text;
}

/// Last row and column that hold a value: CSV has nothing to say about formats.
TUsedRange ValueRange(const TsWorksheet& sheet)
{
    TUsedRange u;
    for (int row = 0; row < sheet.RowCount(); ++row)
        for (int col = 0; col < sheet.ColCount(); ++col)
            if (sheet.FindCell(col, row)->ContentType() != TsCellContentType::Empty) {
                u.LastCol = std::max(u.LastCol, col);
                u.LastRow = std::max(u.LastRow, row);
            }
    return u;
}

class TCsvWriter final : public TsSpreadsheetWriter {
  public:
    TsSaveResult WriteFile(const TsWorksheet& sheet, int fd) const override
    {
        const TUsedRange u = ValueRange(sheet);
        std::string out = "\xEF\xBB\xBF";
        for (int row = 0; row <= u.LastRow; ++row) {
            for (int col = 0; col <= u.LastCol; ++col) {
                if (col > 0)
                    out += ',';
                // "." whatever the user's format; valid UTF-8 whatever bytes the cell holds
                std::string text = ValidText(sheet.ReadAsText(col, row), false);
                if (sheet.FindCell(col, row)->ContentType() == TsCellContentType::Text)
                    text = InertCsvText(std::move(text));
                AppendCsvField(out, text);
            }
            out += "\r\n";
        }
        return WriteWholeFile(fd, out);
    }
};

std::string HexColor(TsColor c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c.Rgb()));
    return buf;
}

/// Cell text safe inside a table cell: line breaks become <br />, markup characters entities.
std::string WikiText(std::string_view bytes)
{
    const std::string text = ValidText(bytes, false);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        switch (c) {
        case '\r':
        case '\n':
            out += "<br />";
            break;
        case '|':
            out += "&#124;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '{':
            out += "&#123;";
            break;
        case '}':
            out += "&#125;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

class TWikiWriter final : public TsSpreadsheetWriter {
  public:
    TsSaveResult WriteFile(const TsWorksheet& sheet, int fd) const override
    {
        const TUsedRange u = UsedRange(sheet);
        // Centre-across runs become spans, as merges do.
        const TShownMerges merges(sheet);
        std::string out = "{| class=\"wikitable\"\n";
        for (int row = 0; row <= u.LastRow; ++row) {
            out += "|-\n";
            for (int col = 0; col <= u.LastCol; ++col) {
                const TsCellRange* m = merges.At(col, row);
                if (TShownMerges::Covers(m, col, row))
                    continue;
                const TsCellFormat& f = sheet.CellFormat(col, row);
                std::string attrs;
                if (m) {
                    if (m->ColCount() > 1)
                        attrs += "colspan=\"" + std::to_string(m->ColCount()) + "\" ";
                    if (m->RowCount() > 1)
                        attrs += "rowspan=\"" + std::to_string(m->RowCount()) + "\" ";
                }
                std::string style;
                if (f.Background)
                    style += "background-color:" + HexColor(*f.Background) + ";";
                if (f.Font.Color != scBlack)
                    style += "color:" + HexColor(f.Font.Color) + ";";
                if (f.Font.Style & TsFontStyle::Bold)
                    style += "font-weight:bold;";
                if (f.HorAlignment == TsHorAlignment::Center || f.HorAlignment == TsHorAlignment::CenterAcross)
                    style += "text-align:center;";
                else if (f.HorAlignment == TsHorAlignment::Right)
                    style += "text-align:right;";
                if (!style.empty())
                    attrs += "style=\"" + style + "\" ";
                out += "| ";
                if (!attrs.empty())
                    out += attrs + "| ";
                out += WikiText(CellTextFor(sheet, col, row, TCellTextUse::Show));
                out += '\n';
            }
        }
        out += "|}\n";
        return WriteWholeFile(fd, out);
    }
};

} // namespace

std::unique_ptr<TsSpreadsheetWriter> MakeCsvWriter()
{
    return std::make_unique<TCsvWriter>();
}
std::unique_ptr<TsSpreadsheetWriter> MakeWikiWriter()
{
    return std::make_unique<TWikiWriter>();
}

} // namespace vm::writers
