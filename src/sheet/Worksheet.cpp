// Dense storage: 8 x 2000 input cells or the result sheet fit in well under a megabyte, and
// a dense block keeps reads during painting and file writing free of lookups.
// Formats are interned: a range write maps each old format index to its changed one once,
// so formatting thousands of cells costs a few hash lookups, not one per cell.

#include "sheet/Worksheet.h"

#include "sheet/WorksheetNumberFormat.h"

#include <algorithm>
#include <functional>

namespace vm {

// Trailing breaks are cut first, so they vanish rather than turn into spaces. Then CR LF becomes
// one space and every other CR, LF or TAB becomes one. Example: "a\r\nb\t\n" ends at "a\r\nb" and
// gives "a b"; with `dropTrailing` false it gives "a b  ".
std::string SingleLineText(std::string_view text, bool dropTrailing)
{
    const auto isBreak = [](char c) { return c == '\r' || c == '\n' || c == '\t'; };
    std::size_t end = text.size();
    while (dropTrailing && end > 0 && isBreak(text[end - 1]))
        --end;
    std::string out;
    out.reserve(end);
    for (std::size_t i = 0; i < end; ++i) {
        // The CR of a pair is skipped and its LF becomes the space. The `i + 1 < end` test keeps a
        // CR that is last before the cut end from being read as half of a pair.
        if (text[i] == '\r' && i + 1 < end && text[i + 1] == '\n')
            continue; // CR LF is one line break
        out += isBreak(text[i]) ? ' ' : text[i];
    }
    return out;
}

// Counts every byte that is not a continuation byte (10xxxxxx) as one unit, and counts a lead byte
// of 0xF0 or above once more. Example: "é😀" is C3 A9 F0 9F 98 80, which gives 1 + 2 = 3.
std::size_t Utf16Length(std::string_view text)
{
    std::size_t n = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80)
            ++n; // a character's first byte
        if (c >= 0xF0)
            ++n; // a four-byte character is a surrogate pair
    }
    return n;
}

// Empty text blanks the cell but keeps its format. Only a cell with a non-empty number format
// tries the parse; in any other cell "12" stays text.
void WriteTypedText(TsWorksheet& sheet, int col, int row, std::string_view text, const TNumberFormat& fmt)
{
    if (text.empty()) {
        sheet.WriteBlank(col, row);
        return;
    }
    // Text of blanks only is stored as text, not handed to StrToFloatEx.
    if (!sheet.CellFormat(col, row).NumberFormat.empty() && !TrimText(text).empty()) {
        try {
            sheet.WriteNumber(col, row, StrToFloatEx(text, fmt));
            return;
        } catch (const EConvertError&) {
            // not a number: kept as the text typed
        }
    }
    sheet.WriteText(col, row, std::string(text));
}

// Show and Edit honour `user`. Copy, Save and Question fall out of the switch and read with a
// default TNumberFormat, so the user's separator never reaches clipboard or project text.
std::string CellTextFor(const TsWorksheet& sheet, int col, int row, TCellTextUse use, const TNumberFormat& user)
{
    switch (use) {
    case TCellTextUse::Show:
        return sheet.ReadAsDisplayText(col, row, user);
    case TCellTextUse::Edit:
        return sheet.ReadAsText(col, row, user);
    case TCellTextUse::Copy:
    case TCellTextUse::Save:
    case TCellTextUse::Question:
        break;
    }
    return sheet.ReadAsText(col, row, TNumberFormat{});
}

// Tries the cell's stored, edited and shown forms in turn, then parses `value` as a number and
// compares it exactly. Example: 1.5 shown as "1.50" makes "1.500" match none of the forms but
// parse to 1.5, so the result is true. An empty cell holds "" in every form, so empty text matches
// it.
bool CellAlreadyHolds(const TsWorksheet& sheet, int col, int row, std::string_view value, const TNumberFormat& user)
{
    for (TCellTextUse use : {TCellTextUse::Copy, TCellTextUse::Edit, TCellTextUse::Show})
        if (CellTextFor(sheet, col, row, use, user) == value)
            return true;
    const TsCell* cell = sheet.FindCell(col, row);
    const double* number = cell ? cell->Number() : nullptr;
    if (!number || TrimText(value).empty())
        return false;
    try {
        return StrToFloatEx(value, user) == *number;
    } catch (const EConvertError&) {
        return false;
    }
}

namespace {

// Mixes `v` into `h` in the way of the usual hash_combine: the golden-ratio constant and the
// shifts make the result depend on the order of the mixed values.
void HashMix(std::size_t& h, std::size_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

} // namespace

// InternFormat compares only formats within one hash bucket, so formats that compare equal must
// hash alike. A field left out here only makes buckets fuller, but a hashed field that equality
// ignores would split equal formats into separate entries.
std::size_t HashFormat(const TsCellFormat& f)
{
    std::size_t h = std::hash<std::string>{}(f.Font.FontName);
    HashMix(h, std::hash<double>{}(f.Font.Size));
    HashMix(h, f.Font.Style);
    HashMix(h, f.Font.Color.Rgb());
    // The + 1 keeps a background whose Rgb() is 0 apart from no background, which mixes 0.
    HashMix(h, f.Background ? f.Background->Rgb() + 1 : 0);
    // Packs both alignments into one value; the pairs stay distinct while vertical values are
    // below 8.
    HashMix(h, static_cast<std::size_t>(f.HorAlignment) * 8 + static_cast<std::size_t>(f.VertAlignment));
    HashMix(h, f.WordWrap);
    HashMix(h, f.Border.Bits);
    // Each side's colour and line style are packed the same way, in side order.
    for (const auto& s : f.BorderStyle)
        HashMix(h, s.Color.Rgb() * 8 + static_cast<std::size_t>(s.LineStyle));
    HashMix(h, std::hash<std::string>{}(f.NumberFormat));
    return h;
}

// Format 0 and its parsed number format exist before any cell does, because a new cell's
// FormatIndex 0 points at them. FNumberFormats stays parallel to FFormats from here on.
TsWorksheet::TsWorksheet(int colCount, int rowCount)
{
    FFormats.emplace_back();
    FNumberFormats.emplace_back();
    FFormatLookup[HashFormat(FFormats.front())].push_back(0);
    SetDimensions(colCount, rowCount);
}

// Builds a new row-major block and moves the overlap across. FColCount is updated only after the
// copy, because Index() still needs the old width to find each source. Example: going from 3x2 to
// 2x3 moves cell (1,1) from old index 4 to new index 3.
void TsWorksheet::SetDimensions(int colCount, int rowCount)
{
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    if (colCount == FColCount && rowCount == FRowCount)
        return;
    std::vector<TsCell> cells(static_cast<std::size_t>(colCount) * static_cast<std::size_t>(rowCount));
    const int keepCols = std::min(colCount, FColCount);
    const int keepRows = std::min(rowCount, FRowCount);
    for (int row = 0; row < keepRows; ++row)
        for (int col = 0; col < keepCols; ++col)
            cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(colCount) + static_cast<std::size_t>(col)] =
                std::move(FCells[Index(col, row)]);
    FCells = std::move(cells);
    FColCount = colCount;
    FRowCount = rowCount;
    // Existing custom sizes are kept; new columns and rows get -1, which means default.
    FColWidths.resize(static_cast<std::size_t>(colCount), -1.0);
    FRowHeights.resize(static_cast<std::size_t>(rowCount), -1.0);
    // Observers hear MergesChanged only when a merge was actually cut.
    const auto outside = [&](const TsCellRange& m) { return m.Col2 >= colCount || m.Row2 >= rowCount; };
    const bool mergesDropped = std::erase_if(FMerges, outside) > 0;
    if (FObserver) {
        FObserver->DimensionsChanged();
        if (mergesDropped)
            FObserver->MergesChanged();
    }
}

// Cells are reset before the format table shrinks, so no cell keeps an index past format 0.
// CellsChanged is skipped for an empty sheet, whose range would end at -1.
void TsWorksheet::Clear()
{
    for (auto& c : FCells)
        c = TsCell{};
    FFormats.resize(1);
    FFormats.front() = TsCellFormat{};
    FNumberFormats.resize(1);
    // Rebuilds the parsed number format of format 0 so it matches the reset format.
    FNumberFormats.front() = TsNumberFormatParsed(FFormats.front().NumberFormat);
    FFormatLookup.clear();
    FFormatLookup[HashFormat(FFormats.front())].push_back(0);
    FMerges.clear();
    std::fill(FColWidths.begin(), FColWidths.end(), -1.0);
    std::fill(FRowHeights.begin(), FRowHeights.end(), -1.0);
    FDefaultColWidth = kDefaultColWidthPx;
    FDefaultRowHeight = kDefaultRowHeightPx;
    PageLayout = TsPageLayout{};
    if (FObserver) {
        FObserver->FormatsChanged();
        FObserver->MergesChanged();
        FObserver->ColWidthChanged(-1);
        FObserver->RowHeightChanged(-1);
        if (FColCount > 0 && FRowCount > 0)
            FObserver->CellsChanged({0, 0, FColCount - 1, FRowCount - 1});
    }
}

// Orders the corners first, then clamps each at 0, then grows the sheet. Example: {5,-2,1,3}
// becomes {1,0,5,3}, and the sheet grows to at least 6 columns and 4 rows.
TsCellRange TsWorksheet::Reach(TsCellRange r)
{
    if (r.Col1 > r.Col2)
        std::swap(r.Col1, r.Col2);
    if (r.Row1 > r.Row2)
        std::swap(r.Row1, r.Row2);
    r.Col1 = std::max(r.Col1, 0);
    r.Row1 = std::max(r.Row1, 0);
    r.Col2 = std::max(r.Col2, 0);
    r.Row2 = std::max(r.Row2, 0);
    if (r.Col2 >= FColCount || r.Row2 >= FRowCount)
        SetDimensions(std::max(FColCount, r.Col2 + 1), std::max(FRowCount, r.Row2 + 1));
    return r;
}

// A negative coordinate is clamped by Reach, so writing at (-1,2) reaches cell (0,2).
TsCell& TsWorksheet::CellRef(int col, int row)
{
    if (col >= 0 && row >= 0 && col < FColCount && row < FRowCount)
        return FCells[Index(col, row)];
    const TsCellRange r = Reach({col, row, col, row});
    return FCells[Index(r.Col1, r.Row1)];
}

const TsCell* TsWorksheet::FindCell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        return nullptr;
    return &FCells[Index(col, row)];
}

void TsWorksheet::WriteText(int col, int row, std::string text)
{
    TsCell& c = CellRef(col, row);
    if (text.empty())
        c.Value = std::monostate{};
    else
        c.Value = std::move(text);
    NotifyCells({col, row, col, row});
}

void TsWorksheet::WriteNumber(int col, int row, double value)
{
    CellRef(col, row).Value = value;
    NotifyCells({col, row, col, row});
}

void TsWorksheet::WriteBlank(int col, int row)
{
    CellRef(col, row).Value = std::monostate{};
    NotifyCells({col, row, col, row});
}

std::string TsWorksheet::ReadAsText(int col, int row, const TNumberFormat& fmt) const
{
    const TsCell* c = FindCell(col, row);
    if (!c)
        return {};
    if (const auto* t = c->Text())
        return *t;
    if (const auto* n = c->Number())
        return FormatGeneral(*n, fmt);
    return {};
}

// Indexes FNumberFormats by the cell's FormatIndex without a check, relying on the table staying
// parallel to FFormats.
std::string TsWorksheet::ReadAsDisplayText(int col, int row, const TNumberFormat& fmt) const
{
    const TsCell* c = FindCell(col, row);
    if (!c)
        return {};
    if (const auto* n = c->Number())
        return FNumberFormats[c->FormatIndex].Format(*n, fmt);
    if (const auto* t = c->Text())
        return *t;
    return {};
}

// A cell without text (empty, a number, or outside the sheet) matches only empty `text`.
bool TsWorksheet::TextEquals(int col, int row, std::string_view text) const
{
    const TsCell* c = FindCell(col, row);
    const std::string* t = c ? c->Text() : nullptr;
    return t ? *t == text : text.empty();
}

const TsCellFormat& TsWorksheet::CellFormat(int col, int row) const
{
    const TsCell* c = FindCell(col, row);
    return FFormats[c ? c->FormatIndex : 0];
}

// Format 0 is changed in place, so its hash changes and the whole lookup is rebuilt. Indices are
// pushed in order, so 0 leads its bucket if another format now equals it. The number format is
// untouched, so FNumberFormats needs no rebuild.
void TsWorksheet::SetDefaultFont(const TsFont& font)
{
    // Index 0 stays the default; cells that use it follow.
    FFormatLookup.clear();
    FFormats.front().Font = font;
    for (std::uint32_t i = 0; i < FFormats.size(); ++i)
        FFormatLookup[HashFormat(FFormats[i])].push_back(i);
    if (FObserver) {
        FObserver->FormatsChanged();
        if (FColCount > 0 && FRowCount > 0)
            FObserver->CellsChanged({0, 0, FColCount - 1, FRowCount - 1});
    }
}

// Formats are only appended and are removed only by Clear, so an index once returned stays valid
// for every cell that holds it.
std::uint32_t TsWorksheet::InternFormat(const TsCellFormat& f)
{
    // operator[] creates an empty bucket for a new hash, and the new index is then added to it.
    auto& bucket = FFormatLookup[HashFormat(f)];
    for (std::uint32_t i : bucket)
        if (FFormats[i] == f)
            return i;
    FNumberFormats.emplace_back(f.NumberFormat);
    FFormats.push_back(f);
    const auto index = static_cast<std::uint32_t>(FFormats.size() - 1);
    bucket.push_back(index);
    return index;
}

// Each distinct old format is changed and interned once, then reused. Example: 1000 cells using
// formats 0 and 3 cost two calls to `change` and two InternFormat lookups. Reach has already grown
// the sheet, so every Index is in range.
template <class Fn> void TsWorksheet::ModifyFormats(const TsCellRange& range, Fn&& change)
{
    const TsCellRange r = Reach(range);
    // Old index -> new index; a range seldom holds more than a handful of formats.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> memo;
    for (int row = r.Row1; row <= r.Row2; ++row) {
        for (int col = r.Col1; col <= r.Col2; ++col) {
            TsCell& c = FCells[Index(col, row)];
            auto it = std::find_if(memo.begin(), memo.end(), [&](const auto& p) { return p.first == c.FormatIndex; });
            if (it == memo.end()) {
                TsCellFormat f = FFormats[c.FormatIndex];
                change(f);
                memo.emplace_back(c.FormatIndex, InternFormat(f));
                it = memo.end() - 1;
            }
            c.FormatIndex = it->second;
        }
    }
    NotifyCells(r);
}

void TsWorksheet::WriteFont(const TsCellRange& r, const TsFont& font)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.Font = font; });
}
void TsWorksheet::WriteFontName(const TsCellRange& r, const std::string& name)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.Font.FontName = name; });
}
void TsWorksheet::WriteFontSize(const TsCellRange& r, double points)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.Font.Size = points; });
}
void TsWorksheet::WriteFontStyle(const TsCellRange& r, std::uint8_t style)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.Font.Style = style; });
}
void TsWorksheet::WriteFontColor(const TsCellRange& r, TsColor color)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.Font.Color = color; });
}
void TsWorksheet::WriteBackgroundColor(const TsCellRange& r, std::optional<TsColor> color)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.Background = color; });
}
void TsWorksheet::WriteHorAlignment(const TsCellRange& r, TsHorAlignment a)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.HorAlignment = a; });
}
void TsWorksheet::WriteVertAlignment(const TsCellRange& r, TsVertAlignment a)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.VertAlignment = a; });
}
void TsWorksheet::WriteWordwrap(const TsCellRange& r, bool wrap)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.WordWrap = wrap; });
}
void TsWorksheet::WriteBorders(const TsCellRange& r, TsCellBorders sides)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.Border = sides; });
}
void TsWorksheet::WriteBorderStyle(const TsCellRange& r, TsCellBorder side, TsCellBorderStyle style)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.BorderStyle[side] = style; });
}
void TsWorksheet::WriteNumberFormat(const TsCellRange& r, const std::string& formatString)
{
    ModifyFormats(r, [&](TsCellFormat& f) { f.NumberFormat = formatString; });
}
void TsWorksheet::WriteCellFormat(const TsCellRange& range, const TsCellFormat& format)
{
    // Every cell of the range gets the same format, whatever it had: one lookup for the range.
    const TsCellRange r = Reach(range);
    const std::uint32_t index = InternFormat(format);
    for (int row = r.Row1; row <= r.Row2; ++row)
        for (int col = r.Col1; col <= r.Col2; ++col)
            FCells[Index(col, row)].FormatIndex = index;
    NotifyCells(r);
}

// Removing every merge that intersects `r` keeps merges disjoint. A single cell only clears the
// overlaps. Observers are told even when nothing changed.
void TsWorksheet::MergeCells(const TsCellRange& range)
{
    const TsCellRange r = Reach(range);
    std::erase_if(FMerges, [&](const TsCellRange& m) { return m.Intersects(r); });
    if (r.ColCount() > 1 || r.RowCount() > 1)
        FMerges.push_back(r);
    if (FObserver)
        FObserver->MergesChanged();
}

// Merges are disjoint, so at most one merge contains the cell.
void TsWorksheet::UnmergeCells(int col, int row)
{
    if (std::erase_if(FMerges, [&](const TsCellRange& m) { return m.Contains(col, row); }) > 0 && FObserver)
        FObserver->MergesChanged();
}

// Returns the first merge found that contains the cell; disjointness makes it the only one.
std::optional<TsCellRange> TsWorksheet::FindMergedRange(int col, int row) const
{
    for (const auto& m : FMerges)
        if (m.Contains(col, row))
            return m;
    return std::nullopt;
}

// ColWidthChanged(-1) means every column that has no custom width follows the new default.
void TsWorksheet::SetDefaultColWidthPx(double px)
{
    FDefaultColWidth = std::max(px, 0.0);
    if (FObserver)
        FObserver->ColWidthChanged(-1);
}

void TsWorksheet::SetDefaultRowHeightPx(double px)
{
    FDefaultRowHeight = std::max(px, 0.0);
    if (FObserver)
        FObserver->RowHeightChanged(-1);
}

// Grows the sheet to hold `col`; a sheet with no rows also gets one row, since Reach asks for row
// 0.
void TsWorksheet::SetColWidthPx(int col, double px)
{
    if (col < 0)
        return;
    Reach({col, 0, col, 0});
    FColWidths[static_cast<std::size_t>(col)] = std::max(px, 0.0);
    if (FObserver)
        FObserver->ColWidthChanged(col);
}

void TsWorksheet::SetRowHeightPx(int row, double px)
{
    if (row < 0)
        return;
    Reach({0, row, 0, row});
    FRowHeights[static_cast<std::size_t>(row)] = std::max(px, 0.0);
    if (FObserver)
        FObserver->RowHeightChanged(row);
}

// A column outside the sheet, or one still marked -1, reads as the default width.
double TsWorksheet::ColWidthPx(int col) const
{
    return HasCustomColWidth(col) ? FColWidths[static_cast<std::size_t>(col)] : FDefaultColWidth;
}

double TsWorksheet::RowHeightPx(int row) const
{
    return HasCustomRowHeight(row) ? FRowHeights[static_cast<std::size_t>(row)] : FDefaultRowHeight;
}

// Only -1 marks the default; a stored 0 (from a zero or negative set) counts as custom.
bool TsWorksheet::HasCustomColWidth(int col) const
{
    return col >= 0 && col < FColCount && FColWidths[static_cast<std::size_t>(col)] >= 0;
}

bool TsWorksheet::HasCustomRowHeight(int row) const
{
    return row >= 0 && row < FRowCount && FRowHeights[static_cast<std::size_t>(row)] >= 0;
}

} // namespace vm
