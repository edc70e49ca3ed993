// Text widths in the font that spreadsheet programs on Linux draw our Tahoma, Arial and
// Cordia New cells with. Advances of DejaVu Sans and DejaVu Sans Bold (2048 units per em) for
// U+0020 to U+007E and U+00A0 to U+00FF, read from the fonts of fonts-dejavu-core.

#include "sheet/TextWidth.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vm {

namespace {

constexpr double kUnitsPerEm = 2048;

// Sixteen advances a line.
// clang-format off
constexpr std::array<std::uint16_t, 95> kAsciiRegular = {
    651, 821, 942, 1716, 1303, 1946, 1597, 563, 799, 799, 1024, 1716, 651, 739, 651, 690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690, 690, 1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604, 604, 1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799, 690, 799, 1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721, 1300, 1298, 569, 569, 1186, 569, 1995, 1298, 1253,
    1300, 1300, 842, 1067, 803, 1298, 1212, 1675, 1212, 1212, 1075, 1303, 690, 1303, 1716,
};
constexpr std::array<std::uint16_t, 96> kLatin1Regular = {
    651, 821, 1303, 1303, 1303, 1303, 690, 1024, 1024, 2048, 965, 1253, 1716, 739, 2048, 1024,
    1024, 1716, 821, 821, 1024, 1303, 1303, 651, 1024, 821, 965, 1253, 1985, 1985, 1985, 1087,
    1401, 1401, 1401, 1401, 1401, 1401, 1995, 1430, 1294, 1294, 1294, 1294, 604, 604, 604, 604,
    1587, 1532, 1612, 1612, 1612, 1612, 1612, 1716, 1612, 1499, 1499, 1499, 1499, 1251, 1239, 1290,
    1255, 1255, 1255, 1255, 1255, 1255, 2011, 1126, 1260, 1260, 1260, 1260, 569, 569, 569, 569,
    1253, 1298, 1253, 1253, 1253, 1253, 1253, 1716, 1253, 1298, 1298, 1298, 1298, 1212, 1300, 1212,
};
constexpr std::array<std::uint16_t, 95> kAsciiBold = {
    713, 934, 1067, 1716, 1425, 2052, 1786, 627, 936, 936, 1071, 1716, 778, 850, 778, 748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819, 819, 1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762, 762, 1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936, 748, 936, 1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891, 1466, 1458, 702, 702, 1362, 702, 2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979, 1458, 1335, 1892, 1321, 1335, 1192, 1458, 748, 1458, 1716,
};
constexpr std::array<std::uint16_t, 96> kLatin1Bold = {
    713, 934, 1425, 1425, 1303, 1425, 748, 1024, 1024, 2048, 1155, 1323, 1716, 850, 2048, 1024,
    1024, 1716, 897, 897, 1024, 1507, 1303, 778, 1024, 897, 1155, 1323, 2120, 2120, 2120, 1188,
    1585, 1585, 1585, 1585, 1585, 1585, 2222, 1503, 1399, 1399, 1399, 1399, 762, 762, 762, 762,
    1716, 1714, 1741, 1741, 1741, 1741, 1741, 1716, 1741, 1663, 1663, 1663, 1663, 1483, 1511, 1473,
    1382, 1382, 1382, 1382, 1382, 1382, 2146, 1214, 1389, 1389, 1389, 1389, 702, 702, 702, 702,
    1407, 1458, 1407, 1407, 1407, 1407, 1407, 1716, 1407, 1458, 1458, 1458, 1458, 1335, 1466, 1335,
};
// clang-format on

bool IsCombining(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

/// Advance in font units; a character outside the tables counts as a whole em (as wide as a CJK
/// character; Thai letters of the fallback fonts are narrower), a combining mark as nothing.
double Advance(char32_t c, bool bold)
{
    if (c >= 0x20 && c <= 0x7E)
        return (bold ? kAsciiBold : kAsciiRegular)[c - 0x20];
    if (c >= 0xA0 && c <= 0xFF)
        return (bold ? kLatin1Bold : kLatin1Regular)[c - 0xA0];
    return IsCombining(c) ? 0 : kUnitsPerEm;
}

} // namespace

double DrawnTextWidthPx(std::string_view utf8, const TsFont& font)
{
    const double pxPerEm = font.Size * kPxPerPoint;
    const bool bold = (font.Style & TsFontStyle::Bold) != 0;
    double widest = 0, line = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, pos);
        if (c == U'\r' || c == U'\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        // A program that hints the font at screen size rounds every advance to a pixel.
        const double exact = Advance(c, bold) / kUnitsPerEm * pxPerEm;
        line += std::max(exact, std::round(exact));
    }
    return std::max(widest, line);
}

double FittingColumnWidthPx(std::string_view utf8, const TsFont& font)
{
    return std::ceil(DrawnTextWidthPx(utf8, font) + kCellPaddingPx);
}

void WidenColumnsToFit(TsWorksheet& sheet, const TsCellRange& area, const TNumberFormat& fmt)
{
    // Merges do not overlap; those of a row are looked up among the few that reach the area.
    std::vector<TsCellRange> merges;
    for (const TsCellRange& m : sheet.MergedRanges())
        if (m.Intersects(area))
            merges.push_back(m);
    std::vector<TsCellRange> inRow;
    for (int row = area.Row1; row <= area.Row2; ++row) {
        inRow.clear();
        for (const TsCellRange& m : merges)
            if (m.Row1 <= row && row <= m.Row2)
                inRow.push_back(m);
        for (int col = area.Col1; col <= area.Col2; ++col) {
            std::optional<TsCellRange> merge;
            for (const TsCellRange& m : inRow)
                if (m.Col1 <= col && col <= m.Col2)
                    merge = m;
            if (merge && (merge->Col1 != col || merge->Row1 != row))
                continue;
            const std::string text = CellTextFor(sheet, col, row, TCellTextUse::Show, fmt);
            if (text.empty())
                continue;
            const TsCellRange cells = merge.value_or(TsCellRange{col, row, col, row});
            double have = 0;
            for (int c = cells.Col1; c <= cells.Col2; ++c)
                have += sheet.ColWidthPx(c);
            const double lacking = FittingColumnWidthPx(text, sheet.CellFormat(col, row).Font) - have;
            if (lacking <= 0)
                continue;
            // A merged text shares what it lacks among its columns, in whole pixels.
            const int n = cells.ColCount();
            const double each = std::ceil(lacking / n);
            for (int c = cells.Col1; c <= cells.Col2; ++c)
                sheet.SetColWidthPx(c, sheet.ColWidthPx(c) + each);
        }
    }
}

} // namespace vm
