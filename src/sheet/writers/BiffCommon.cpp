// Record building, the colour palette and the font and format tables of the .xls writers.

#include "sheet/writers/BiffCommon.h"

#include "sheet/TextWidth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace vm::writers {

// Writes the double's IEEE bit pattern as two little-endian 32-bit words, low word first, so all
// eight bytes come out in little-endian order; memcpy reads the bits without breaking aliasing
// rules.
TBiffData& TBiffData::F64(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFU));
    return U32(static_cast<std::uint32_t>(bits >> 32));
}

// Cuts the body into chunks of at most maxBody bytes: the first chunk goes out under id, each
// later one under the CONTINUE id, and each chunk gets a 4-byte header of record id and chunk
// length, both little-endian. For example, a 10000-byte body with kBiff8MaxBody (8224) becomes a
// record of 8224 bytes followed by a CONTINUE of 1776.
void AppendRecord(std::string& out, std::uint16_t id, std::string_view body, std::size_t maxBody)
{
    constexpr std::uint16_t kContinue = 0x003C;
    std::size_t pos = 0;
    // A do-while, so an empty body still produces one record, with length zero.
    do {
        const std::size_t n = std::min(maxBody, body.size() - pos);
        const std::uint16_t rid = pos == 0 ? id : kContinue;
        out += static_cast<char>(rid & 0xFF);
        out += static_cast<char>(rid >> 8);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out.append(body.substr(pos, n));
        pos += n;
    } while (pos < body.size());
}

namespace {

// Entry i is colour index 8 + i, 56 entries in all; some colours appear twice, for example
// 0x000080 at entries 10 and 24.
constexpr std::array<std::uint32_t, TBiffPalette::kCount> kDefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

TsColor FromRgb(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Squared Euclidean distance in RGB; the square root is left out because it is only compared,
// never shown.
int Distance(TsColor a, TsColor b)
{
    const auto d = [](int x, int y) { return (x - y) * (x - y); };
    return d(a.R, b.R) + d(a.G, b.G) + d(a.B, b.B);
}

} // namespace

TBiffPalette::TBiffPalette(const TsWorksheet& sheet)
{
    for (std::size_t i = 0; i < kCount; ++i)
        FColors[i] = FromRgb(kDefaultPalette[i]);
    // Colours the sheet uses, in first-use order.
    std::vector<TsColor> wanted;
    // The linear search keeps wanted free of duplicates and in first-use order.
    const auto want = [&](TsColor c) {
        if (std::find(wanted.begin(), wanted.end(), c) == wanted.end())
            wanted.push_back(c);
    };
    // Walks every format the sheet holds, even one no cell uses, and collects its font colour, its
    // background when set and the colour of each border side it has.
    for (std::uint32_t i = 0; i < sheet.FormatCount(); ++i) {
        const TsCellFormat& f = sheet.Format(i);
        want(f.Font.Color);
        if (f.Background)
            want(*f.Background);
        for (int s = 0; s < kBorderSideCount; ++s)
            if (f.Border.Has(static_cast<TsCellBorder>(s)))
                want(f.BorderStyle[static_cast<std::size_t>(s)].Color);
    }
    std::vector<bool> taken(kCount, false);
    std::vector<TsColor> missing;
    for (TsColor c : wanted) {
        // An exact match only marks its slot as taken. find returns the first slot, so for a
        // colour listed twice only the earlier slot is kept, and the later one stays free for
        // sheet colours.
        const auto it = std::find(FColors.begin(), FColors.end(), c);
        if (it != FColors.end())
            taken[static_cast<std::size_t>(it - FColors.begin())] = true;
        else
            missing.push_back(c);
    }
    // Slots are filled from the top down, skipping taken ones: the first missing colour lands in
    // slot 55 (index 63) unless that slot is taken. Once no free slot is left, the remaining
    // colours are dropped, and Index maps them to the nearest colour.
    std::size_t slot = kCount;
    for (TsColor c : missing) {
        while (slot > 0 && taken[slot - 1])
            --slot;
        if (slot == 0)
            break;
        FColors[--slot] = c;
        taken[slot] = true;
    }
}

// Linear search for the smallest Distance. An exact match scores 0, and the strict < gives ties to
// the lowest slot. The slot is then offset by kFirst, so slot 0 becomes index 8.
std::uint16_t TBiffPalette::Index(TsColor c) const
{
    std::size_t best = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        if (Distance(FColors[i], c) < Distance(FColors[best], c))
            best = i;
    return static_cast<std::uint16_t>(kFirst + best);
}

// Writes the count, then four bytes per colour (R, G, B, 0): 2 + 56 * 4 = 226 bytes.
std::string TBiffPalette::Body() const
{
    TBiffData d;
    d.U16(kCount);
    for (TsColor c : FColors)
        d.U8(c.R).U8(c.G).U8(c.B).U8(0);
    return d.Str();
}

TBiffTables TBiffTables::Build(const TsWorksheet& sheet, std::size_t maxFonts, bool colours)
{
    TBiffTables t;
    // Without colours, each font is compared and stored as black, so fonts that differ only in
    // colour compare equal.
    const auto drawn = [colours](TsFont f) {
        if (!colours)
            f.Color = scBlack;
        return f;
    };
    t.Fonts.push_back(drawn(sheet.DefaultFormat().Font));
    // Entry 0 is always sheet format 0, even when no cell uses it. Other formats get entries in
    // row-major order of first use, and formats no cell uses stay at -1 in XfOfFormat.
    t.CellFormats.push_back(0);
    t.XfOfFormat.assign(sheet.FormatCount(), -1);
    t.XfOfFormat[0] = 0;
    for (int row = 0; row < sheet.RowCount(); ++row)
        for (int col = 0; col < sheet.ColCount(); ++col) {
            const std::uint32_t fi = sheet.FindCell(col, row)->FormatIndex;
            if (t.XfOfFormat[fi] < 0) {
                t.XfOfFormat[fi] = static_cast<int>(t.CellFormats.size());
                t.CellFormats.push_back(fi);
            }
        }
    for (std::uint32_t fi : t.CellFormats) {
        const TsCellFormat& f = sheet.Format(fi);
        // Fonts are deduplicated by equality. Once maxFonts entries exist, a font not yet listed
        // maps to entry 0. With maxFonts 4, the default and three more fonts are kept, and a fifth
        // distinct font falls back to the default.
        auto font = std::find(t.Fonts.begin(), t.Fonts.end(), drawn(f.Font));
        if (font == t.Fonts.end() && t.Fonts.size() < maxFonts)
            font = t.Fonts.insert(t.Fonts.end(), drawn(f.Font));
        t.FontOf.push_back(font == t.Fonts.end() ? 0 : static_cast<std::size_t>(font - t.Fonts.begin()));
        std::size_t nf = 0;
        // Empty and "General" both map to 0. Other formats are deduplicated and numbered from 1,
        // so 0 keeps meaning General.
        if (!f.NumberFormat.empty() && f.NumberFormat != "General") {
            auto it = std::find(t.NumberFormats.begin(), t.NumberFormats.end(), f.NumberFormat);
            if (it == t.NumberFormats.end())
                it = t.NumberFormats.insert(t.NumberFormats.end(), f.NumberFormat);
            nf = static_cast<std::size_t>(it - t.NumberFormats.begin()) + 1;
        }
        t.NumberFormatOf.push_back(nf);
    }
    return t;
}

unsigned BiffLineStyle(TsLineStyle s)
{
    switch (s) {
    case TsLineStyle::Thin:
        return 1;
    case TsLineStyle::Medium:
        return 2;
    case TsLineStyle::Dashed:
        return 3;
    case TsLineStyle::Dotted:
        return 4;
    case TsLineStyle::Thick:
        return 5;
    case TsLineStyle::Double:
        return 6;
    case TsLineStyle::Hair:
        return 7;
    }
    // Reached only by a value outside the enumerators; such a value is written as thin.
    return 1;
}

unsigned BiffHorAlign(TsHorAlignment a)
{
    switch (a) {
    case TsHorAlignment::Left:
        return 1;
    case TsHorAlignment::Center:
        return 2;
    case TsHorAlignment::Right:
        return 3;
    case TsHorAlignment::CenterAcross:
        return 6;
    case TsHorAlignment::Default:
        return 0;
    }
    return 0;
}

unsigned BiffVertAlign(TsVertAlignment a)
{
    switch (a) {
    case TsVertAlignment::Top:
        return 0;
    case TsVertAlignment::Center:
        return 1;
    case TsVertAlignment::Bottom:
    case TsVertAlignment::Default:
        return 2;
    }
    return 2;
}

std::uint16_t BiffColWidth(double px)
{
    // Example: 64 px is 64 / 7 = 9.142857 characters, times 256 is 2340.57, which rounds to 2341.
    // The result is clamped into the 16-bit range.
    return static_cast<std::uint16_t>(std::clamp(std::lround(ColWidthChars(px) * 256), 0L, 65535L));
}

std::uint16_t BiffRowHeight(double px)
{
    // Example: 20 px is 15 pt, which is 300 twips. The cap at 0x7FFF keeps the top bit of the
    // 16-bit field clear.
    return static_cast<std::uint16_t>(std::clamp(std::lround(RowHeightPt(px) * 20), 0L, 0x7FFFL));
}

void FlattenMerges(const TsWorksheet& sheet, TsWorksheet& out, bool centreAcross)
{
    // Copies the sheet-wide settings first, then custom widths and heights only where they are
    // set, so the defaults still apply everywhere else.
    out.Name = sheet.Name;
    out.SetDimensions(sheet.ColCount(), sheet.RowCount());
    out.SetDefaultFont(sheet.DefaultFormat().Font);
    out.SetDefaultColWidthPx(sheet.DefaultColWidthPx());
    out.SetDefaultRowHeightPx(sheet.DefaultRowHeightPx());
    out.PageLayout = sheet.PageLayout;
    for (int col = 0; col < sheet.ColCount(); ++col)
        if (sheet.HasCustomColWidth(col))
            out.SetColWidthPx(col, sheet.ColWidthPx(col));
    for (int row = 0; row < sheet.RowCount(); ++row) {
        if (sheet.HasCustomRowHeight(row))
            out.SetRowHeightPx(row, sheet.RowHeightPx(row));
        for (int col = 0; col < sheet.ColCount();) {
            // Formats by runs of one format: one lookup a run, not a cell.
            const std::uint32_t index = sheet.FindCell(col, row)->FormatIndex;
            // The run extends right while the format index stays the same. Formats 0,3,3,3,0
            // across five columns give one WriteCellFormat for columns 1 to 3; runs of format 0
            // are not written, so out keeps its default there.
            int last = col;
            while (last + 1 < sheet.ColCount() && sheet.FindCell(last + 1, row)->FormatIndex == index)
                ++last;
            if (index != 0)
                out.WriteCellFormat({col, row, last, row}, sheet.Format(index));
            for (int c = col; c <= last; ++c) {
                const TsCell* cell = sheet.FindCell(c, row);
                if (const std::string* t = cell->Text())
                    out.WriteText(c, row, *t);
                else if (const double* n = cell->Number())
                    out.WriteNumber(c, row, *n);
            }
            col = last + 1;
        }
    }

    // A second pass, done after every cell is copied, because it reads back out's formats and
    // texts and changes them.
    for (const TsCellRange& m : sheet.MergedRanges()) {
        for (int row = m.Row1; row <= m.Row2; ++row)
            for (int col = m.Col1; col <= m.Col2; ++col) {
                // Each cell keeps a border side only if it lies on the matching edge of the range
                // and the cell already had it, so interior sides disappear. A cell is written only
                // when its borders change.
                const TsCellBorders had = out.CellFormat(col, row).Border;
                TsCellBorders outline = TsCellBorders::None();
                for (const auto& [side, edge] :
                     {std::pair{TsCellBorder::North, row == m.Row1}, std::pair{TsCellBorder::South, row == m.Row2},
                      std::pair{TsCellBorder::West, col == m.Col1}, std::pair{TsCellBorder::East, col == m.Col2}})
                    if (edge && had.Has(side))
                        outline = outline.With(side);
                if (outline != had)
                    out.WriteBorders({col, row, col, row}, outline);
            }
        const std::string* text = sheet.FindCell(m.Col1, m.Row1)->Text();
        if (!text)
            continue;
        // The lines of the text, top to bottom, each into its own row when there are rows enough.
        std::vector<std::string> lines;
        // Splits on \r\n, \r or \n, with \r\n counting as one break. "a\r\nb" gives "a" and "b"; a
        // trailing break gives an empty last line.
        for (std::size_t pos = 0;;) {
            const std::size_t br = text->find_first_of("\r\n", pos);
            lines.push_back(text->substr(pos, br == std::string::npos ? std::string::npos : br - pos));
            if (br == std::string::npos)
                break;
            pos = br + ((*text)[br] == '\r' && br + 1 < text->size() && (*text)[br + 1] == '\n' ? 2 : 1);
        }
        // If there are more lines than rows, the whole text goes unsplit into the first row.
        if (lines.size() > static_cast<std::size_t>(m.RowCount()))
            lines.assign(1, *text);
        const int firstRow = m.Row1;
        const int lastRow = m.Row1 + static_cast<int>(lines.size()) - 1;
        // Cells that take a line look like the first: its font, colour and alignment, their own outline.
        const TsCellFormat& anchor = sheet.CellFormat(m.Col1, m.Row1);
        // Copies the anchor's whole format but keeps the cell's own borders as already trimmed in
        // out.
        const auto likeAnchor = [&](int col, int row) {
            TsCellFormat f = anchor;
            f.Border = out.CellFormat(col, row).Border;
            f.BorderStyle = out.CellFormat(col, row).BorderStyle;
            out.WriteCellFormat({col, row, col, row}, f);
        };
        // Covers every cell in the rows that take lines, except the anchor itself, which already
        // has its format.
        for (int row = firstRow; row <= lastRow; ++row)
            for (int col = m.Col1; col <= m.Col2; ++col)
                if (row > firstRow || col > m.Col1)
                    likeAnchor(col, row);
        // The first row is aligned to the bottom and the last to the top, so the block of lines
        // sits together. With one line in a multi-row range, only the first row gets bottom
        // alignment.
        if (m.RowCount() > 1) {
            // The lines close up at the middle of the range, as a merged cell centres them.
            out.WriteVertAlignment({m.Col1, firstRow, m.Col2, firstRow}, TsVertAlignment::Bottom);
            if (lastRow > firstRow)
                out.WriteVertAlignment({m.Col1, lastRow, m.Col2, lastRow}, TsVertAlignment::Top);
        }
        const TsHorAlignment ha = anchor.HorAlignment;
        const bool centred = m.ColCount() > 1 && (ha == TsHorAlignment::Center || ha == TsHorAlignment::CenterAcross);
        // The default column is the middle one, or the left of the two middles: with Col1 = 2,
        // four columns give column 3 and five give column 4.
        int textCol = centred && !centreAcross ? m.Col1 + (m.ColCount() - 1) / 2 : m.Col1;
        if (centred && !centreAcross) {
            // Centred text runs on to both sides alike, as far as the nearer end of the range:
            // of the columns it fits around, the one nearest the middle; else the first column,
            // left-aligned, so that it runs on over the range.
            double widest = 0;
            for (const std::string& line : lines)
                widest = std::max(widest, FittingColumnWidthPx(line, anchor.Font));
            // The column's width plus twice the narrower side within the range: the width that
            // text centred on this column can spread over without leaving the range. With three
            // 64-px columns, the middle one has 192 px and either edge column 64.
            const auto room = [&](int col) {
                double left = 0, right = 0;
                for (int c = m.Col1; c < col; ++c)
                    left += sheet.ColWidthPx(c);
                for (int c = col + 1; c <= m.Col2; ++c)
                    right += sheet.ColWidthPx(c);
                return sheet.ColWidthPx(col) + 2 * std::min(left, right);
            };
            // Picks, among the columns whose room fits the widest line, the one nearest textCol;
            // the strict < keeps the leftmost on a tie.
            int best = -1;
            for (int c = m.Col1; c <= m.Col2; ++c)
                if (room(c) >= widest && (best < 0 || std::abs(c - textCol) < std::abs(best - textCol)))
                    best = c;
            if (best >= 0) {
                textCol = best;
            } else {
                textCol = m.Col1;
                // Left alignment covers every row that holds a line, so each line runs on to the
                // right from Col1.
                out.WriteHorAlignment({m.Col1, firstRow, m.Col2, lastRow}, TsHorAlignment::Left);
            }
        }
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            if (textCol != m.Col1 || i > 0 || lines.size() > 1)
                out.WriteText(m.Col1, firstRow + i, "");
            out.WriteText(textCol, firstRow + i, lines[static_cast<std::size_t>(i)]);
        }
        // With centreAcross, the text stays at Col1, and the alignment spans the range's columns
        // over the rows that hold lines.
        if (centred && centreAcross)
            out.WriteHorAlignment({m.Col1, firstRow, m.Col2, lastRow}, TsHorAlignment::CenterAcross);
    }
}

} // namespace vm::writers
