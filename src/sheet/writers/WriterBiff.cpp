// Excel 97-2003 (BIFF8) and Excel 5 (BIFF5) workbooks: one worksheet in an OLE2 compound file.
// Record layouts follow the published Excel binary file format. BIFF8 texts are UTF-16 in the
// shared string table (SST, split over CONTINUE records at character boundaries); BIFF5 texts
// are 8-bit in one code page (1252, or 874 when a text holds Thai) in LABEL records of at most
// 255 characters. BIFF5 has no merged cells (FlattenMerges lays the sheet out without them).
// Both keep centre across selection (alignment 6),
// the print range and the repeated rows (the built-in names Print_Area and Print_Titles).

#include "base/TextCodec.h"
#include "sheet/writers/BiffCommon.h"
#include "sheet/writers/Ole2.h"
#include "sheet/writers/WriterFormats.h"

#include <cmath>
#include <unordered_map>

namespace vm::writers {

namespace {

/// Record types of the format.
struct TRecord {
    // Builds a one-sheet BIFF8 or BIFF5 workbook stream and writes it inside an OLE2 compound
    // file. TBiffWriter::WriteFile flattens merges for versions other than 8 and hands version 2
    // to WriteBiff2File. It checks the sheet against the row and column limits and then runs
    // TBiffBook::Build. Build must produce the sheet substream before the globals. Writing the
    // cells fills the shared-string state (FStrings, FSstCount) that Globals then emits as SST,
    // and the final size of the globals is the offset patched into BOUNDSHEET. The book keeps
    // counters of replaced and cut characters, which WriteFile copies into the save result.
    enum : std::uint16_t {
        Eof = 0x000A,
        Bof = 0x0809,
        CodePage = 0x0042,
        Window1 = 0x003D,
        Font = 0x0031,
        Format = 0x041E,
        Xf = 0x00E0,
        Style = 0x0293,
        Palette = 0x0092,
        BoundSheet = 0x0085,
        SupBook = 0x01AE,
        ExternSheet = 0x0017,
        ExternCount = 0x0016,
        Name = 0x0018,
        Sst = 0x00FC,
        Continue = 0x003C,
        DefaultRowHeight = 0x0225,
        WsBool = 0x0081,
        Header = 0x0014,
        Footer = 0x0015,
        LeftMargin = 0x0026,
        RightMargin = 0x0027,
        TopMargin = 0x0028,
        BottomMargin = 0x0029,
        Setup = 0x00A1,
        ColInfo = 0x007D,
        Dimensions = 0x0200,
        Row = 0x0208,
        Number = 0x0203,
        LabelSst = 0x00FD,
        Label = 0x0204,
        Blank = 0x0201,
        Window2 = 0x023E,
        MergedCells = 0x00E5,
    };
};

// BOF substream types: the workbook globals and the worksheet.
constexpr std::uint16_t kBofGlobals = 0x0005, kBofSheet = 0x0010;
// Custom FORMAT records are numbered from 164 upwards; the numbers below are left to the built-in
// formats.
constexpr std::uint16_t kFirstCustomFormat = 164;
constexpr int kStyleXfCount = 15; // XF 0-14 are styles, XF 15 the default cell format
// Longest text put into the SST, in code points; longer cell texts are cut, and CountLongTexts
// counts them.
constexpr std::size_t kMaxSstChars = 32767;
constexpr std::size_t kMaxLabelBytes = 255;
constexpr std::size_t kMaxSheetName = 31;
// Ranges per MERGEDCELLS record; further ranges go on in further records.
constexpr std::size_t kMergesPerRecord = 1026;
constexpr std::uint16_t kPaperA4 = 9;
// Charset byte of every FONT record when the book uses code page 874.
constexpr std::uint8_t kThaiCharset = 222;

class TBiffBook {
  public:
    // The code page, palette, format tables and used range are fixed here from the sheet. Later
    // calls change only the SST state and the counters.
    TBiffBook(const TsWorksheet& sheet, int version)
        : FSheet(sheet), FV(version), FCp(ChooseCodePage(sheet)), FPalette(sheet),
          FTables(TBiffTables::Build(sheet, SIZE_MAX)), FUsed(UsedRange(sheet))
    {
    }

    std::string Build()
    {
        // Must run first: Cell calls SstIndex, so FStrings and FSstCount are complete only once
        // the sheet substream exists, and Sst inside Globals writes them out.
        std::string sheetStream = SheetStream();
        std::string globals = Globals();
        // The sheet's BOF follows the globals: patch BOUNDSHEET's stream position.
        const auto pos = static_cast<std::uint32_t>(globals.size());
        // Writes the offset little-endian into the four bytes left as zero in the BOUNDSHEET body.
        // Globals of 0x1234 bytes give 34 12 00 00.
        for (int i = 0; i < 4; ++i)
            globals[FBoundSheetPos + static_cast<std::size_t>(i)] = static_cast<char>((pos >> (8 * i)) & 0xFF);
        return globals + sheetStream;
    }

  private:
    // Largest record body for the version, passed to AppendRecord with every record.
    std::size_t MaxBody() const { return FV == 8 ? kBiff8MaxBody : kBiff5MaxBody; }
    void Rec(std::string& out, std::uint16_t id, const TBiffData& d) const
    {
        AppendRecord(out, id, d.Str(), MaxBody());
    }

    /// 8-bit text in the book's code page, at most `maxBytes`.
    std::string Narrow(std::string_view utf8, std::size_t maxBytes) const
    {
        // ValidText yields UTF-8 and EncodeCodePage turns it into one byte per character.
        // Characters the page lacks are counted in FReplaced and FReplacedWhich, which are mutable
        // so that this const method can update them. Cutting by bytes is therefore cutting by
        // characters.
        std::string s = EncodeCodePage(ValidText(utf8, false), FCp, &FReplaced, &FReplacedWhich);
        if (s.size() > maxBytes)
            s.resize(maxBytes);
        return s;
    }
    /// BIFF8 string: length (8 or 16 bits), flags 1 (UTF-16), characters.
    static void Wide(TBiffData& d, std::string_view utf8, bool shortLength, std::size_t maxChars)
    {
        // maxChars counts code points, but the length field holds UTF-16 units, so a character
        // outside the basic plane counts twice.
        const std::u16string u = Utf8ToUtf16(CutToChars(utf8, maxChars));
        if (shortLength)
            d.U8(static_cast<unsigned>(u.size()));
        else
            d.U16(static_cast<unsigned>(u.size()));
        d.U8(1);
        for (char16_t c : u)
            d.U16(c);
    }
    /// A string as the version writes it in FONT, FORMAT, BOUNDSHEET, HEADER and FOOTER.
    void Text(TBiffData& d, std::string_view utf8, bool shortLength, std::size_t maxChars) const
    {
        if (FV == 8) {
            Wide(d, utf8, shortLength, maxChars);
        } else {
            // BIFF5 always writes an 8-bit length whatever shortLength says, hence the cap of 255.
            const std::string s = Narrow(utf8, std::min<std::size_t>(maxChars, 255));
            d.U8(static_cast<unsigned>(s.size())).Bytes(s);
        }
    }

    /// Excel's built-in number formats 1 to 4, or -1.
    static int BuiltinFormat(const std::string& f)
    {
        // Compared as exact strings: "0.00" is built-in 2, while "0.000" is custom.
        static constexpr std::pair<const char*, int> builtins[] = {
            {"0", 1}, {"0.00", 2}, {"#,##0", 3}, {"#,##0.00", 4}};
        for (const auto& [text, index] : builtins)
            if (f == text)
                return index;
        return -1;
    }
    /// File index of entry `nf` of the number format table (0: General): a built-in number, or
    /// 164 on for the others, in table order.
    unsigned FormatIndex(std::size_t nf) const
    {
        if (nf == 0)
            return 0;
        if (const int b = BuiltinFormat(FTables.NumberFormats[nf - 1]); b >= 0)
            return static_cast<unsigned>(b);
        // Entry nf is NumberFormats[nf - 1]. A custom format gets 164 plus the number of custom
        // formats before it, so the FORMAT records in Globals and the XFs agree. With the table
        // {"0.0%", "0", "yyyy"}, nf 1 gives 164, nf 2 gives built-in 1, and nf 3 gives 165.
        unsigned custom = kFirstCustomFormat;
        for (std::size_t i = 0; i + 1 < nf; ++i)
            if (BuiltinFormat(FTables.NumberFormats[i]) < 0)
                ++custom;
        return custom;
    }

    // Font table entry k is record k below 4 and record k + 1 from 4 on (entry 4 is record 5),
    // because the format's font numbering has no index 4.
    static unsigned FontRecordIndex(std::size_t k) { return static_cast<unsigned>(k < 4 ? k : k + 1); }

    std::string Globals()
    {
        std::string g;
        TBiffData bof;
        bof.U16(FV == 8 ? 0x0600 : 0x0500).U16(kBofGlobals).U16(0x0DBB).U16(0x07CC);
        if (FV == 8)
            bof.U32(0).U32(0x0006);
        // Globals order: BOF, code page, window, fonts, custom formats, XFs, style, palette,
        // BOUNDSHEET, names, SST (BIFF8 only), EOF.
        Rec(g, TRecord::Bof, bof);
        // BIFF8 declares code page 1200 because its texts are UTF-16; BIFF5 declares the 8-bit
        // page chosen from the sheet's texts.
        Rec(g, TRecord::CodePage, TBiffData().U16(FV == 8 ? 1200 : static_cast<unsigned>(FCp)));
        Rec(g, TRecord::Window1,
            TBiffData().U16(0).U16(0).U16(0x4000).U16(0x2000).U16(0x38).U16(0).U16(0).U16(1).U16(0x258));
        for (const TsFont& f : FTables.Fonts) {
            TBiffData d;
            // Height in twentieths of a point: 10.5 pt gives 210.
            d.U16(static_cast<unsigned>(std::lround(f.Size * 20)));
            // Attribute bits: bold 1, italic 2, strikeout 8. Boldness is also given as weight 700
            // or 400 on the next line.
            d.U16(((f.Style & TsFontStyle::Bold) ? 1U : 0U) | ((f.Style & TsFontStyle::Italic) ? 2U : 0U) |
                  ((f.Style & TsFontStyle::StrikeOut) ? 8U : 0U));
            d.U16(FPalette.Index(f.Color)).U16((f.Style & TsFontStyle::Bold) ? 700 : 400).U16(0);
            // The underline byte is 1 or 0. The Thai charset is set only when the whole book is in
            // code page 874.
            d.U8((f.Style & TsFontStyle::Underline) ? 1 : 0).U8(0).U8(FCp == TCodePage::cp874 ? kThaiCharset : 0).U8(0);
            Text(d, f.FontName, true, 31);
            Rec(g, TRecord::Font, d);
        }
        for (std::size_t i = 0; i < FTables.NumberFormats.size(); ++i) {
            // Built-in formats get no FORMAT record; XFs refer to them by number only.
            if (BuiltinFormat(FTables.NumberFormats[i]) >= 0)
                continue; // readers know these by number; libfreexl even refuses a FORMAT "0"
            TBiffData d;
            // The same number FormatIndex gives every XF that uses this entry.
            d.U16(FormatIndex(i + 1));
            if (FV == 8)
                Wide(d, FTables.NumberFormats[i], false, 255);
            else
                Text(d, FTables.NumberFormats[i], true, 255);
            Rec(g, TRecord::Format, d);
        }
        // 15 style XFs, all from a plain format, come first, then one cell XF per cell format
        // entry. Entry e is therefore XF 15 + e, which Cell relies on.
        for (int i = 0; i < kStyleXfCount; ++i)
            Rec(g, TRecord::Xf, Xf(0, true));
        for (std::size_t e = 0; e < FTables.CellFormats.size(); ++e)
            Rec(g, TRecord::Xf, Xf(e, false));
        Rec(g, TRecord::Style, TBiffData().U16(0x8000).U8(0).U8(0xFF));
        AppendRecord(g, TRecord::Palette, FPalette.Body(), MaxBody());
        // The body starts after the record's 4-byte header, and its first four bytes are the
        // stream offset that Build patches.
        FBoundSheetPos = g.size() + 4;
        TBiffData bs;
        bs.U32(0).U8(0).U8(0);
        // An unnamed sheet is written as "Sheet1", cut to 31 characters.
        Text(bs, FSheet.Name.empty() ? "Sheet1" : FSheet.Name, true, kMaxSheetName);
        Rec(g, TRecord::BoundSheet, bs);
        Names(g);
        if (FV == 8)
            Sst(g);
        Rec(g, TRecord::Eof, TBiffData());
        return g;
    }

    TBiffData Xf(std::size_t entry, bool style) const
    {
        // Style XFs use font 0, format General and a default TsCellFormat. Cell XFs take their
        // font, number format and every attribute from the table entry.
        const TsCellFormat& f = FSheet.Format(FTables.CellFormats[entry]);
        const unsigned font = FontRecordIndex(style ? 0 : FTables.FontOf[entry]);
        const std::size_t nf = style ? 0 : FTables.NumberFormatOf[entry];
        const unsigned fmt = FormatIndex(nf);
        TBiffData d;
        d.U16(font).U16(fmt).U16(style ? 0xFFF5 : 0x0001);
        const TsCellFormat plain;
        const TsCellFormat& x = style ? plain : f;
        // Alignment byte: horizontal alignment in the low bits, wrap as 0x08, vertical alignment
        // from bit 4 up.
        d.U8(BiffHorAlign(x.HorAlignment) | (x.WordWrap ? 0x08U : 0U) | (BiffVertAlign(x.VertAlignment) << 4));
        // A side without a border gets line style 0 and colour 0, whatever BorderStyle holds for
        // it.
        const auto line = [&](TsCellBorder s) {
            return x.Border.Has(s) ? BiffLineStyle(x.BorderStyle[s].LineStyle) : 0U;
        };
        const auto color = [&](TsCellBorder s) -> unsigned {
            return x.Border.Has(s) ? FPalette.Index(x.BorderStyle[s].Color) : 0U;
        };
        // A background becomes a solid fill (pattern 1) in its palette colour. Without one, the
        // pattern is 0 and the system colours stand in for both fill colours.
        const unsigned fls = x.Background ? 1 : 0;
        const unsigned fore = x.Background ? FPalette.Index(*x.Background) : TBiffPalette::kSystemBack;
        const unsigned back = x.Background ? TBiffPalette::kSystemBack : TBiffPalette::kSystemBack + 1;
        // Cell XFs mark their attribute groups as used; style XFs leave them clear.
        const unsigned used = style ? 0 : 0xFC;
        if (FV == 8) {
            d.U8(0).U8(0).U8(used);
            // BIFF8 packing: 4-bit line styles for left, right, top and bottom, then 7-bit left
            // and right colours at bits 16 and 23. The next word holds the top and bottom colours
            // and the fill pattern at bit 26; the last holds the two fill colours.
            d.U32(line(TsCellBorder::West) | (line(TsCellBorder::East) << 4) | (line(TsCellBorder::North) << 8) |
                  (line(TsCellBorder::South) << 12) | (color(TsCellBorder::West) << 16) |
                  (color(TsCellBorder::East) << 23));
            d.U32(color(TsCellBorder::North) | (color(TsCellBorder::South) << 7) | (fls << 26));
            d.U16(fore | (back << 7));
        } else {
            d.U8(used);
            // BIFF5 packs differently. The fill colours, the pattern at bit 16, and the bottom
            // line (3 bits at 22) with its colour share one word. The top, left and right lines
            // take three bits each in the second word, followed by their colours.
            d.U32(fore | (back << 7) | (fls << 16) | (line(TsCellBorder::South) << 22) |
                  (color(TsCellBorder::South) << 25));
            d.U32(line(TsCellBorder::North) | (line(TsCellBorder::West) << 3) | (line(TsCellBorder::East) << 6) |
                  (color(TsCellBorder::North) << 9) | (color(TsCellBorder::West) << 16) |
                  (color(TsCellBorder::East) << 23));
        }
        return d;
    }

    /// Built-in names Print_Area and Print_Titles, through the one reference to our own sheet
    /// (BIFF8: SUPBOOK and EXTERNSHEET; BIFF5: EXTERNCOUNT and an EXTERNSHEET naming the sheet).
    void Names(std::string& g) const
    {
        const TsPageLayout& pl = FSheet.PageLayout;
        // Without a print range or repeated rows, no external reference and no NAME is written.
        if (!pl.PrintRange && !pl.RepeatedRows)
            return;
        if (FV == 8) {
            // BIFF8 writes one SUPBOOK for this workbook with one sheet. The single EXTERNSHEET
            // entry points at it for sheet 0 to 0, and the ptg's index 0 selects that entry.
            Rec(g, TRecord::SupBook, TBiffData().U16(1).U16(0x0401));
            Rec(g, TRecord::ExternSheet, TBiffData().U16(1).U16(0).U16(0).U16(0));
        } else {
            constexpr std::uint8_t kOwnSheet = 0x03;
            // The BIFF5 EXTERNSHEET names the sheet by its 8-bit name, "Sheet1" when unnamed, as
            // BOUNDSHEET does.
            const std::string sheetName = Narrow(FSheet.Name.empty() ? "Sheet1" : FSheet.Name, kMaxSheetName);
            Rec(g, TRecord::ExternCount, TBiffData().U16(1));
            Rec(g, TRecord::ExternSheet,
                TBiffData().U8(static_cast<unsigned>(sheetName.size())).U8(kOwnSheet).Bytes(sheetName));
        }
        const auto name = [&](std::uint8_t code, int r1, int r2, int c1, int c2) {
            // One ptgArea3d, absolute: BIFF8 rows and columns in 16 bits; BIFF5 the negative
            // EXTERNSHEET number, sheet range, 16-bit rows and 8-bit columns.
            TBiffData f;
            f.U8(0x3B);
            if (FV == 8) {
                f.U16(0).U16(static_cast<unsigned>(r1)).U16(static_cast<unsigned>(r2));
                f.U16(static_cast<unsigned>(c1)).U16(static_cast<unsigned>(c2));
            } else {
                f.U16(0xFFFF).U32(0).U32(0).U16(0).U16(0);
                f.U16(static_cast<unsigned>(r1)).U16(static_cast<unsigned>(r2));
                f.U8(static_cast<unsigned>(c1)).U8(static_cast<unsigned>(c2));
            }
            TBiffData d;
            // NAME header: built-in flag 0x0020, a name of one character (the code byte), the
            // formula size, and sheet index 1, which makes the name local to the only sheet.
            d.U16(0x0020).U8(0).U8(1).U16(static_cast<unsigned>(f.Size())).U16(0).U16(1).U8(0).U8(0).U8(0).U8(0);
            if (FV == 8)
                d.U8(0); // name characters compressed to 8 bits
            d.U8(code).Bytes(f.Str());
            Rec(g, TRecord::Name, d);
        };
        if (pl.PrintRange)
            name(0x06, pl.PrintRange->Row1, pl.PrintRange->Row2, pl.PrintRange->Col1, pl.PrintRange->Col2);
        if (pl.RepeatedRows)
            name(0x07, pl.RepeatedRows->first, pl.RepeatedRows->second, 0, 0xFF);
    }

    /// Shared strings; a string that does not fit goes on in a CONTINUE record, which then
    /// starts with the string's flags byte again.
    void Sst(std::string& g) const
    {
        std::string body;
        bool first = true;
        const auto flush = [&] {
            AppendRecord(g, first ? TRecord::Sst : TRecord::Continue, body, kBiff8MaxBody);
            first = false;
            body.clear();
        };
        TBiffData head;
        // Header: the total number of LABELSST references (FSstCount), then the number of unique
        // strings.
        head.U32(FSstCount).U32(static_cast<std::uint32_t>(FStrings.size()));
        body = head.Str();
        for (const std::u16string& s : FStrings) {
            // Five bytes are the 3-byte string header plus one 2-byte character, so a header never
            // ends a record without its first character.
            if (body.size() + 5 > kBiff8MaxBody)
                flush();
            TBiffData h;
            h.U16(static_cast<unsigned>(s.size())).U8(1);
            body += h.Str();
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Each 2-byte unit goes whole into one record: with a single byte left in the
                // body, the record is flushed before the unit.
                if (body.size() + 2 > kBiff8MaxBody) {
                    flush();
                    body += '\x01';
                }
                body += static_cast<char>(s[i] & 0xFF);
                body += static_cast<char>(s[i] >> 8);
            }
        }
        // Writes the last or only record, so an SST record exists even when there are no strings.
        flush();
    }

    std::uint32_t SstIndex(const std::string& utf8)
    {
        // Every reference is counted, duplicates included. Deduplication happens after cutting to
        // 32767 code points and turning CR and CRLF into LF, so "a\r\nb" and "a\nb" share one
        // entry. Two cells holding "x" give a count of 2, one string, and index 0 for both.
        ++FSstCount;
        std::u16string u = Utf16Of(LfLineBreaks(CutToChars(utf8, kMaxSstChars)));
        const auto [it, added] = FSstLookup.try_emplace(u, static_cast<std::uint32_t>(FStrings.size()));
        if (added)
            FStrings.push_back(std::move(u));
        return it->second;
    }
    static std::u16string Utf16Of(std::string_view s) { return Utf8ToUtf16(s); }

    std::string SheetStream()
    {
        std::string s;
        const TsPageLayout& pl = FSheet.PageLayout;
        TBiffData bof;
        bof.U16(FV == 8 ? 0x0600 : 0x0500).U16(kBofSheet).U16(0x0DBB).U16(0x07CC);
        if (FV == 8)
            bof.U32(0).U32(0x0006);
        Rec(s, TRecord::Bof, bof);
        // Flags 0, then the height derived from the sheet's default row height in pixels.
        Rec(s, TRecord::DefaultRowHeight, TBiffData().U16(0).U16(BiffRowHeight(FSheet.DefaultRowHeightPx())));
        // Fit-to-pages adds 0x0100 to the fixed flags.
        Rec(s, TRecord::WsBool, TBiffData().U16(0x04C1 | (pl.FitToPages ? 0x0100 : 0)));
        // Only the odd-page header and footer are written, each only when it is not empty.
        for (auto [id, code] :
             {std::pair{TRecord::Header, &pl.Headers[kHFOdd]}, std::pair{TRecord::Footer, &pl.Footers[kHFOdd]}})
            if (!code->empty()) {
                TBiffData d;
                Text(d, *code, false, 255);
                Rec(s, id, d);
            }
        // Margins are given in inches as 64-bit floats.
        Rec(s, TRecord::LeftMargin, TBiffData().F64(MmToInch(pl.LeftMarginMm)));
        Rec(s, TRecord::RightMargin, TBiffData().F64(MmToInch(pl.RightMarginMm)));
        Rec(s, TRecord::TopMargin, TBiffData().F64(MmToInch(pl.TopMarginMm)));
        Rec(s, TRecord::BottomMargin, TBiffData().F64(MmToInch(pl.BottomMarginMm)));
        TBiffData setup;
        // SETUP fields: A4 paper, scale, start page 1, fit width and height, 0x02 for portrait (0
        // for landscape), 600 by 600 dpi, header and footer margins, one copy.
        setup.U16(kPaperA4).U16(static_cast<unsigned>(pl.ScalingFactorPercent)).U16(1);
        setup.U16(static_cast<unsigned>(pl.FitWidthToPages)).U16(static_cast<unsigned>(pl.FitHeightToPages));
        setup.U16(pl.Orientation == TsPageOrientation::Portrait ? 0x02 : 0x00).U16(600).U16(600);
        setup.F64(MmToInch(pl.HeaderMarginMm)).F64(MmToInch(pl.FooterMarginMm)).U16(1);
        Rec(s, TRecord::Setup, setup);
        // A COLINFO is written only for columns with a custom width, each covering one column with
        // the default cell XF 15.
        for (int col = 0; col <= FUsed.LastCol; ++col)
            if (FSheet.HasCustomColWidth(col))
                Rec(s, TRecord::ColInfo,
                    TBiffData()
                        .U16(static_cast<unsigned>(col))
                        .U16(static_cast<unsigned>(col))
                        .U16(BiffColWidth(FSheet.ColWidthPx(col)))
                        .U16(15)
                        .U16(0)
                        .U16(0));
        // Dimensions run to one past the last used row and column; BIFF8 stores rows in 32 bits,
        // BIFF5 in 16.
        const unsigned rows = static_cast<unsigned>(FUsed.LastRow + 1), cols = static_cast<unsigned>(FUsed.LastCol + 1);
        if (FV == 8)
            Rec(s, TRecord::Dimensions, TBiffData().U32(0).U32(rows).U16(0).U16(cols).U16(0));
        else
            Rec(s, TRecord::Dimensions, TBiffData().U16(0).U16(rows).U16(0).U16(cols).U16(0));
        // Every row up to the last used one gets a ROW record, even when it is empty.
        for (int row = 0; row <= FUsed.LastRow; ++row) {
            const bool custom = FSheet.HasCustomRowHeight(row);
            // Rows without a custom height set 0x8000 and leave the 0x40 flag clear; rows with a
            // custom height set 0x40 instead.
            const unsigned h = BiffRowHeight(FSheet.RowHeightPx(row)) | (custom ? 0U : 0x8000U);
            Rec(s, TRecord::Row,
                TBiffData()
                    .U16(static_cast<unsigned>(row))
                    .U16(0)
                    .U16(cols)
                    .U16(h)
                    .U16(0)
                    .U16(0)
                    .U16(0x0100 | (custom ? 0x40 : 0))
                    .U16(15));
        }
        // Cells follow all ROW records, row by row and left to right.
        for (int row = 0; row <= FUsed.LastRow; ++row)
            for (int col = 0; col <= FUsed.LastCol; ++col)
                Cell(s, col, row);
        if (FV == 8)
            Rec(s, TRecord::Window2, TBiffData().U16(0x06B6).U16(0).U16(0).U32(64).U16(0).U16(0).U32(0));
        else
            Rec(s, TRecord::Window2, TBiffData().U16(0x06B6).U16(0).U16(0).U32(0));
        // Only BIFF8 writes MERGEDCELLS, because BIFF5 sheets arrive flattened. 2100 ranges give
        // records of 1026, 1026 and 48.
        if (FV == 8) {
            const auto& merges = FSheet.MergedRanges();
            for (std::size_t i = 0; i < merges.size(); i += kMergesPerRecord) {
                const std::size_t n = std::min(kMergesPerRecord, merges.size() - i);
                TBiffData d;
                d.U16(static_cast<unsigned>(n));
                for (std::size_t k = i; k < i + n; ++k)
                    d.U16(static_cast<unsigned>(merges[k].Row1))
                        .U16(static_cast<unsigned>(merges[k].Row2))
                        .U16(static_cast<unsigned>(merges[k].Col1))
                        .U16(static_cast<unsigned>(merges[k].Col2));
                Rec(s, TRecord::MergedCells, d);
            }
        }
        Rec(s, TRecord::Eof, TBiffData());
        return s;
    }

    void Cell(std::string& s, int col, int row)
    {
        // Every position in the used range is visited, empty ones included.
        const TsCell* c = FSheet.FindCell(col, row);
        // The cell's XF comes after the 15 style XFs: format entry e is XF 15 + e.
        const auto xf = static_cast<unsigned>(kStyleXfCount + FTables.EntryOf(c->FormatIndex));
        TBiffData d;
        d.U16(static_cast<unsigned>(row)).U16(static_cast<unsigned>(col)).U16(xf);
        const double* n = c->Number();
        const std::string* t = c->Text();
        const std::string nonFinite = "#NUM!";
        // NaN and infinities get no NUMBER record; they are written as the text "#NUM!".
        if (n && !std::isfinite(*n))
            t = &nonFinite;
        // Record choice: a finite number gets NUMBER, text gets LABELSST (BIFF8) or LABEL (BIFF5),
        // an empty cell with a non-default format gets BLANK, and an empty default cell gets
        // nothing.
        if (n && std::isfinite(*n)) {
            Rec(s, TRecord::Number, d.F64(*n));
        } else if (t && FV == 8) {
            Rec(s, TRecord::LabelSst, d.U32(SstIndex(*t)));
        } else if (t) {
            const std::string lf = LfLineBreaks(*t);
            const std::string b = Narrow(lf, kMaxLabelBytes);
            // A cut is counted only when the text exceeds 255 code points. The byte test runs
            // first as a cheap filter, since a UTF-8 text never has fewer bytes than code points.
            if (lf.size() > kMaxLabelBytes && Utf8Length(ValidText(lf, false)) > kMaxLabelBytes)
                ++FCutTexts;
            // LABEL body: a 16-bit byte count, then the code-page bytes.
            Rec(s, TRecord::Label, d.U16(static_cast<unsigned>(b.size())).Bytes(b));
        } else if (c->FormatIndex != 0) {
            Rec(s, TRecord::Blank, d);
        }
    }

    const TsWorksheet& FSheet;
    int FV;
    TCodePage FCp;
    TBiffPalette FPalette;
    TBiffTables FTables;
    TUsedRange FUsed;
    // Position of BOUNDSHEET's stream-offset field inside the globals; Globals sets it and Build
    // fills it in.
    std::size_t FBoundSheetPos = 0;
    // Unique SST strings in order of first use; a LABELSST index is a position in this list.
    std::vector<std::u16string> FStrings;
    std::unordered_map<std::u16string, std::uint32_t> FSstLookup;
    // References to the SST, duplicates included; this is the first field of the SST header.
    std::uint32_t FSstCount = 0;

  public:
    mutable std::size_t FReplaced = 0; ///< characters the 8-bit code page lacked
    mutable std::string FReplacedWhich;
    // BIFF5 label texts longer than 255 characters; for BIFF8, WriteFile counts cuts from the
    // sheet instead.
    std::size_t FCutTexts = 0;
};

class TBiffWriter final : public TsSpreadsheetWriter {
  public:
    explicit TBiffWriter(int version) : FVersion(version) {}
    TsSaveResult WriteFile(const TsWorksheet& given, int fd) const override
    {
        // BIFF5 and BIFF2 have no merged cells: they get the sheet laid out without them.
        TsWorksheet flat;
        // Only sheets of versions other than 8 that have merges are copied; otherwise the given
        // sheet is written as it is.
        const bool flatten = FVersion != 8 && !given.MergedRanges().empty();
        if (flatten)
            FlattenMerges(given, flat, FVersion == 5);
        const TsWorksheet& sheet = flatten ? flat : given;
        if (FVersion == 2)
            return WriteBiff2File(sheet, fd);
        const TUsedRange used = UsedRange(sheet);
        // LastRow and LastCol are zero-based, so a LastRow of 65536 (BIFF8) or 16384 (others), or
        // a LastCol of 256, is already over the limit.
        if (used.LastRow >= (FVersion == 8 ? 65536 : 16384) || used.LastCol >= 256)
            return {TsSaveError::Encode, "the sheet is larger than the format allows"};
        TBiffBook book(sheet, FVersion);
        // The stream is named "Workbook" for BIFF8 and "Book" otherwise. An empty result from
        // BuildCompoundFile means the stream did not fit.
        auto file = BuildCompoundFile(FVersion == 8 ? "Workbook" : "Book", book.Build());
        if (!file)
            return {TsSaveError::Encode, "the workbook is too large for the file container"};
        TsSaveResult r = WriteWholeFile(fd, *file);
        r.ReplacedChars = book.FReplaced;
        r.ReplacedWhich = book.FReplacedWhich;
        r.CutLimit = FVersion == 8 ? kMaxSstChars : kMaxLabelBytes;
        // BIFF8 counts cuts from the sheet's texts against 32767 code points; BIFF5 uses the count
        // taken while writing labels.
        r.CutTexts = FVersion == 8 ? CountLongTexts(sheet, kMaxSstChars, false) : book.FCutTexts;
        return r;
    }

  private:
    int FVersion;
};

} // namespace

std::unique_ptr<TsSpreadsheetWriter> MakeBiffWriter(int version)
{
    // Versions other than 8 and 2 take the BIFF5 path.
    return std::make_unique<TBiffWriter>(version);
}

} // namespace vm::writers
