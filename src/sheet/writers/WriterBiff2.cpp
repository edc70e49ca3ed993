// Excel 2.1 worksheet (BIFF2): a bare record stream. It holds four fonts (others fall back to
// the default font), no font colours, fills, merges, centre across selection (such a cell is
// centred in itself), vertical alignment or word wrap; borders
// are on/off per side; texts are 8-bit in one code page and at most 255 characters; XF
// indexes above 62 go through IXFE records. Each column width goes out twice: as COLWIDTH, the
// record of the format, and as the later COLINFO, the only one Gnumeric reads (without it every
// column took Gnumeric's default width and cut three-digit angles).

#include "sheet/writers/BiffCommon.h"
#include "sheet/writers/WriterFormats.h"

#include <cmath>

namespace vm::writers {

namespace {

/// Record types of the format.
struct TRecord {
    // Writes a sheet as one bare BIFF2 record stream straight to the file. WriteBiff2File first
    // rejects sheets over 16384 rows or 256 columns, and sheets with more number formats than six
    // bits can number. It then writes the code page, up to four fonts, the formats (General first)
    // and one XF per cell format. Column widths, header and footer, margins and dimensions follow.
    // Each ROW record is followed at once by that row's cells, which repeat their XF's format,
    // font and alignment in their own attribute bytes. Replaced and cut characters are counted
    // into the result.
    enum : std::uint16_t {
        Bof = 0x0009,
        Eof = 0x000A,
        CodePage = 0x0042,
        Font = 0x0031,
        Format = 0x001E,
        Xf = 0x0043,
        Ixfe = 0x0044,
        DefaultRowHeight = 0x0025,
        ColWidth = 0x0024,
        ColInfo = 0x007D,
        Header = 0x0014,
        Footer = 0x0015,
        LeftMargin = 0x0026,
        RightMargin = 0x0027,
        TopMargin = 0x0028,
        BottomMargin = 0x0029,
        Dimensions = 0x0000,
        Row = 0x0008,
        Number = 0x0003,
        Label = 0x0004,
        Blank = 0x0001,
    };
};

constexpr std::size_t kMaxFonts = 4;
constexpr std::size_t kMaxFormats = 64; // six bits in the XF
// A cell's XF field has six bits. Numbers 0 to 62 are stored directly, and 63 means a preceding
// IXFE record holds the real number.
constexpr unsigned kIxfeMarker = 63;
constexpr std::size_t kMaxText = 255;
constexpr std::size_t kMaxBody = 2080;

} // namespace

TsSaveResult WriteBiff2File(const TsWorksheet& sheet, int fd)
{
    const TUsedRange used = UsedRange(sheet);
    if (used.LastRow >= 16384 || used.LastCol >= 256)
        return {TsSaveError::Encode, "the sheet is larger than the format allows"};
    const TCodePage cp = ChooseCodePage(sheet);
    const TBiffTables t = TBiffTables::Build(sheet, kMaxFonts, false);
    // General is FORMAT 0, so the table may hold at most 63 formats.
    if (t.NumberFormats.size() + 1 > kMaxFormats)
        return {TsSaveError::Encode, "more number formats than the format holds"};
    std::size_t replaced = 0, cut = 0;
    std::string which;
    // Only cell texts (cell true) are counted when cut; font names, formats, headers and footers
    // are cut to 255 bytes silently. After encoding each character is one byte, so 255 bytes are
    // 255 characters.
    const auto narrow = [&](std::string_view utf8, bool cell = false) {
        std::string s = EncodeCodePage(LfLineBreaks(ValidText(utf8, false)), cp, &replaced, &which);
        if (s.size() > kMaxText) {
            s.resize(kMaxText);
            cut += cell ? 1 : 0;
        }
        return s;
    };

    std::string out;
    const auto rec = [&](std::uint16_t id, const TBiffData& d) { AppendRecord(out, id, d.Str(), kMaxBody); };
    rec(TRecord::Bof, TBiffData().U16(0x0002).U16(0x0010));
    rec(TRecord::CodePage, TBiffData().U16(static_cast<unsigned>(cp)));
    for (const TsFont& f : t.Fonts) {
        const std::string name = narrow(f.FontName);
        // Height in twentieths of a point; the four style bits are passed on as the TsFontStyle
        // value holds them.
        rec(TRecord::Font, TBiffData()
                               .U16(static_cast<unsigned>(std::lround(f.Size * 20)))
                               .U16(f.Style & (TsFontStyle::Bold | TsFontStyle::Italic | TsFontStyle::Underline |
                                               TsFontStyle::StrikeOut))
                               .U8(static_cast<unsigned>(name.size()))
                               .Bytes(name));
    }
    // General comes first, so table entry n becomes FORMAT n, the number NumberFormatOf gives.
    rec(TRecord::Format, TBiffData().U8(7).Bytes("General"));
    for (const std::string& nf : t.NumberFormats) {
        const std::string s = narrow(nf);
        rec(TRecord::Format, TBiffData().U8(static_cast<unsigned>(s.size())).Bytes(s));
    }
    // Attribute bytes shared by XF records and cells: format, font, alignment and borders.
    const auto attrs = [&](std::size_t e) {
        const TsCellFormat& f = sheet.Format(t.CellFormats[e]);
        const unsigned fmt = static_cast<unsigned>(t.NumberFormatOf[e]);
        const unsigned font = static_cast<unsigned>(t.FontOf[e]);
        // BIFF2 has no centre across selection: centred in its own cell.
        const unsigned ha = f.HorAlignment == TsHorAlignment::CenterAcross ? BiffHorAlign(TsHorAlignment::Center)
                                                                           : BiffHorAlign(f.HorAlignment);
        // Alignment byte: horizontal alignment in the low bits, then one flag per bordered side:
        // left 0x08, right 0x10, top 0x20, bottom 0x40.
        const unsigned align =
            ha | (f.Border.Has(TsCellBorder::West) ? 0x08U : 0U) | (f.Border.Has(TsCellBorder::East) ? 0x10U : 0U) |
            (f.Border.Has(TsCellBorder::North) ? 0x20U : 0U) | (f.Border.Has(TsCellBorder::South) ? 0x40U : 0U);
        return std::array<unsigned, 3>{fmt, font, align};
    };
    for (std::size_t e = 0; e < t.CellFormats.size(); ++e) {
        const auto a = attrs(e);
        // XF record: font, a zero byte, the format with flag 0x40, then the alignment byte.
        rec(TRecord::Xf, TBiffData().U8(a[1]).U8(0).U8(a[0] | 0x40).U8(a[2]));
    }
    rec(TRecord::DefaultRowHeight, TBiffData().U16(BiffRowHeight(sheet.DefaultRowHeightPx())));
    for (int col = 0; col <= used.LastCol; ++col)
        if (sheet.HasCustomColWidth(col)) {
            const unsigned c = static_cast<unsigned>(col), width = BiffColWidth(sheet.ColWidthPx(col));
            // COLWIDTH takes 8-bit column numbers; COLINFO repeats the same width with 16-bit
            // ones.
            rec(TRecord::ColWidth, TBiffData().U8(c).U8(c).U16(width));
            rec(TRecord::ColInfo, TBiffData().U16(c).U16(c).U16(width).U16(0).U16(0).U16(0));
        }
    const TsPageLayout& pl = sheet.PageLayout;
    for (auto [id, code] :
         {std::pair{TRecord::Header, &pl.Headers[kHFOdd]}, std::pair{TRecord::Footer, &pl.Footers[kHFOdd]}})
        if (!code->empty()) {
            const std::string s = narrow(*code);
            rec(id, TBiffData().U8(static_cast<unsigned>(s.size())).Bytes(s));
        }
    rec(TRecord::LeftMargin, TBiffData().F64(MmToInch(pl.LeftMarginMm)));
    rec(TRecord::RightMargin, TBiffData().F64(MmToInch(pl.RightMarginMm)));
    rec(TRecord::TopMargin, TBiffData().F64(MmToInch(pl.TopMarginMm)));
    rec(TRecord::BottomMargin, TBiffData().F64(MmToInch(pl.BottomMarginMm)));
    const unsigned rows = static_cast<unsigned>(used.LastRow + 1), cols = static_cast<unsigned>(used.LastCol + 1);
    rec(TRecord::Dimensions, TBiffData().U16(0).U16(rows).U16(0).U16(cols));

    for (int row = 0; row <= used.LastRow; ++row) {
        const bool custom = sheet.HasCustomRowHeight(row);
        const unsigned h = BiffRowHeight(sheet.RowHeightPx(row)) | (custom ? 0U : 0x8000U);
        // Unlike BIFF5 and BIFF8, each ROW record comes directly before that row's cells.
        rec(TRecord::Row, TBiffData().U16(static_cast<unsigned>(row)).U16(0).U16(cols).U16(h).U16(0).U8(0).U16(0));
        for (int col = 0; col <= used.LastCol; ++col) {
            const TsCell* c = sheet.FindCell(col, row);
            const double* n = c->Number();
            const std::string* text = c->Text();
            // A cell with no value and the default format is left out entirely.
            if (!n && !text && c->FormatIndex == 0)
                continue;
            const auto e = static_cast<std::size_t>(t.EntryOf(c->FormatIndex));
            unsigned xf = static_cast<unsigned>(e);
            // Entry 70 writes an IXFE record holding 70, and the cell stores 63; entry 12 is
            // stored directly.
            if (xf >= kIxfeMarker) {
                rec(TRecord::Ixfe, TBiffData().U16(xf));
                xf = kIxfeMarker;
            }
            const auto a = attrs(e);
            TBiffData d;
            d.U16(static_cast<unsigned>(row)).U16(static_cast<unsigned>(col));
            // Cell attributes: the XF with 0x40, then the format in the low six bits with the font
            // in the top two (format 5 and font 2 give 133), then alignment and borders. This is
            // why there are at most 64 formats and four fonts.
            d.U8(xf | 0x40).U8(a[0] | (a[1] << 6)).U8(a[2]);
            if (n && std::isfinite(*n)) {
                rec(TRecord::Number, d.F64(*n));
            } else if (n || text) {
                // A non-finite number is written as the text "#NUM!", counted as a cell text.
                const std::string s = narrow(text ? *text : "#NUM!", true);
                rec(TRecord::Label, d.U8(static_cast<unsigned>(s.size())).Bytes(s));
            } else {
                // Reached only for an empty cell with a non-default format.
                rec(TRecord::Blank, d);
            }
        }
    }
    rec(TRecord::Eof, TBiffData());
    TsSaveResult r = WriteWholeFile(fd, out);
    r.ReplacedChars = replaced;
    r.ReplacedWhich = which;
    r.CutTexts = cut;
    r.CutLimit = kMaxText;
    return r;
}

} // namespace vm::writers
