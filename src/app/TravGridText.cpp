// The grid's text forms. These rules keep pasted and loaded text where the user expects it:
// - every field named by the text writes its cell, also an empty one at the end of a row, so
//   no stale value (an old easting) survives a paste;
// - rows end at CR, LF or CR LF, so text from other programs lands row by row with no line
//   feed left in column 1;
// - an empty line is an empty row: editors drop the TABs of an empty leg line, and the lines
//   after it must keep their rows;
// - no cell keeps a line break or a TAB, so the clipboard text of a cell is always one field of
//   one row; loading drops only a leading line break of a field, never text before a line feed;
// - a cell in double quotes (how spreadsheet programs write one holding a line break) is one
//   field, and a paste with a value that cannot land where it would go (a blocked cell, past
//   the last column or row) writes nothing, so rows shifted by a stray line break never
//   half-arrive.

#include "app/TravGridText.h"

#include "base/GetTokens.h"
#include "ui/TsTravWorkSheetGrid.h"

#include <algorithm>
#include <charconv>

namespace vm {

namespace {

constexpr char kTab = '\t';
constexpr int kFirstDataCol = TGridColumn::Station;
constexpr int kLastDataCol = kGridColCount - 1;                       // the free column 7
constexpr int kLastRow = kGridRowCount - 1;                           // 1999: neither numbered nor blocked
constexpr TsCellBorderStyle kThinBorder{TsLineStyle::Thin, scSilver}; ///< TravGrid.THIN_BORDER
constexpr TsColor kHeadingBlue{9, 109, 178};

/// The first `max` TAB-separated fields of a stored line, as views into it, walked with
/// RemoveFirstWord as the stored format is read (an empty field comes back as the TAB itself);
/// `more` says whether text follows the last of them. At most `max` walks, so a line of many TABs
/// costs no more than its length. `out` is reused from line to line.
void LineFields(std::string_view rest, std::size_t max, std::vector<std::string_view>& out, bool& more)
{
    out.clear();
    more = true;
    while (out.size() < max) {
        const std::string_view piece = RemoveFirstWord(kTab, rest);
        if (piece.empty()) {
            // No TAB left: the rest is the last field; a lone TAB is two empty ones.
            if (rest.size() == 1 && rest[0] == kTab) {
                out.emplace_back();
                if (out.size() == max)
                    return;
                rest = {};
            }
            out.push_back(rest);
            more = false;
            return;
        }
        out.push_back(piece.size() == 1 && piece[0] == kTab ? std::string_view() : piece);
    }
}

/// A text that starts with a double quote is written in quotes, its quotes doubled, as
/// spreadsheet programs do: pasted back (here or there) it is the same text.
std::string ClipboardField(std::string text)
{
    if (text.empty() || text.front() != '"')
        return text;
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

bool IsMarker(const TsWorksheet& sheet, int col, int row)
{
    return sheet.TextEquals(col, row, kBlockedCellMarker);
}

/// How many stations the rows given hold typed work in: a leg row counts with the station above
/// it, so a column of distances is many stations' work.
class TStationTally {
  public:
    void Add(int row)
    {
        const auto station = static_cast<std::size_t>((row + 1) / 2);
        if (!FSeen[station]) {
            FSeen[station] = true;
            ++FCount;
        }
    }
    int Count() const { return FCount; }

  private:
    std::vector<bool> FSeen = std::vector<bool>(static_cast<std::size_t>(kLastRow + 1) / 2 + 1);
    int FCount = 0;
};

void WriteField(TsWorksheet& sheet, int col, int row, std::string_view field, const TNumberFormat& fmt)
{
    WriteTypedText(sheet, col, row, field, fmt);
}

std::string ItoS(int v)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

void LayoutInputSheet(TsWorksheet& sheet)
{
    if (sheet.ColCount() < kGridColCount || sheet.RowCount() < kGridRowCount)
        sheet.SetDimensions(std::max(sheet.ColCount(), kGridColCount), std::max(sheet.RowCount(), kGridRowCount));

    const TsFont bold{"Tahoma", 10, TsFontStyle::Bold, scBlack};
    for (int i = 0; i < 7; ++i) {
        WriteMergedCells(sheet, std::string(kGridColumnTitles[i]), i, i, 0, 0, TsHorAlignment::Center,
                         TsVertAlignment::Center, kHeadingBlue, scWhite, bold, kThinBorder, TsCellBorders::All());
        sheet.WriteWordwrap({i, 0, i, 0}, true);
    }
    for (int col = TGridColumn::HozAngle; col <= TGridColumn::HozDist; ++col)
        sheet.WriteText(col, 1, std::string(kBlockedCellMarker));
    for (int row = 1; row <= kGridLastStationRow; row += 2)
        sheet.WriteText(TGridColumn::No, row, ItoS((row + 1) / 2));

    sheet.WriteBorders({0, 0, TGridColumn::Easting, kLastRow}, TsCellBorders::All());
    for (TsCellBorder side : {TsCellBorder::North, TsCellBorder::South, TsCellBorder::East, TsCellBorder::West})
        sheet.WriteBorderStyle({0, 0, TGridColumn::Easting, kLastRow}, side, kThinBorder);

    static constexpr TsColor kColumnColors[] = {scWhite, scNavy, scMaroon, scBlue, scGreen, scPurple, scPurple};
    for (int col = 0; col <= TGridColumn::Easting; ++col)
        sheet.WriteFontColor({col, 1, col, kLastRow}, kColumnColors[col]);
    sheet.WriteBackgroundColor({TGridColumn::No, 1, TGridColumn::No, kLastRow}, kHeadingBlue);

    sheet.WriteVertAlignment({0, 0, kLastDataCol, kLastRow}, TsVertAlignment::Center);
    sheet.WriteHorAlignment({TGridColumn::No, 1, TGridColumn::Station, kLastRow}, TsHorAlignment::Center);
    sheet.WriteHorAlignment({TGridColumn::HozAngle, 1, kLastDataCol, kLastRow}, TsHorAlignment::Right);

    // Typed, pasted and loaded numbers become number cells shown to the precision a surveyor
    // reads them at (DDD.MMSS to 0.01", distances to 0.1 mm, coordinates to 1 mm); project files
    // and the clipboard keep their shortest form.
    sheet.WriteNumberFormat({TGridColumn::HozAngle, 1, TGridColumn::ControlAzi, kLastRow}, "#0.000000");
    sheet.WriteNumberFormat({TGridColumn::HozDist, 1, TGridColumn::HozDist, kLastRow}, "#0.0000");
    sheet.WriteNumberFormat({TGridColumn::Northing, 1, TGridColumn::Easting, kLastRow}, "#0.000");

    for (int row = 2; row < kLastRow; ++row)
        for (int col = kFirstDataCol; col <= kLastDataCol; ++col)
            if (IsBlockedCell(col, row))
                sheet.WriteText(col, row, std::string(kBlockedCellMarker));
}

void ClearInputCells(TsWorksheet& sheet)
{
    for (int row = 1; row <= kLastRow; ++row)
        for (int col = kFirstDataCol; col <= kLastDataCol; ++col) {
            if (IsBlockedCell(col, row))
                sheet.WriteText(col, row, std::string(kBlockedCellMarker));
            else
                sheet.WriteBlank(col, row);
        }
}

std::vector<std::string> GridTextLines(const TsWorksheet& sheet)
{
    std::vector<std::string> lines;
    lines.reserve(kLastRow);
    for (int row = 1; row <= kLastRow; ++row) {
        std::string line;
        for (int col = kFirstDataCol; col <= kLastDataCol; ++col) {
            if (col > kFirstDataCol)
                line += kTab;
            line += TrimText(CellTextFor(sheet, col, row, TCellTextUse::Save));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void LoadGridTextLines(TsWorksheet& sheet, const std::vector<std::string>& lines, const TNumberFormat& fmt)
{
    const std::size_t rows = std::min<std::size_t>(lines.size(), kLastRow);
    std::vector<std::string_view> fields;
    for (std::size_t i = 0; i < rows; ++i) {
        const int row = static_cast<int>(i) + 1;
        bool more = false;
        LineFields(lines[i], kLastDataCol, fields, more);
        for (std::size_t j = 0; j < fields.size(); ++j) {
            const int col = static_cast<int>(j) + kFirstDataCol;
            if (IsMarker(sheet, col, row))
                continue;
            std::string_view field = fields[j];
            if (j + 1 == fields.size() && !more)
                field = TrimText(field);
            if (field == kOldBlockedCellMarker)
                field = kBlockedCellMarker;
            while (!field.empty() && (field.front() == '\n' || field.front() == '\r'))
                field.remove_prefix(1);
            // Most fields hold no line break and are written as they are, without a copy.
            if (std::none_of(field.begin(), field.end(), [](char c) { return c == '\r' || c == '\n'; }))
                WriteField(sheet, col, row, field, fmt);
            else
                WriteField(sheet, col, row, SingleLineText(field), fmt);
        }
    }
}

std::string ClipboardText(const TsWorksheet& sheet, const std::vector<TsCellRange>& ranges)
{
    const TsCellRange data{kFirstDataCol, 1, kLastDataCol, kLastRow};
    std::vector<TsCellRange> inside;
    for (const TsCellRange& r : ranges)
        if (r.Intersects(data))
            inside.push_back({std::max(r.Col1, data.Col1), std::max(r.Row1, data.Row1), std::min(r.Col2, data.Col2),
                              std::min(r.Row2, data.Row2)});
    if (inside.empty())
        return {};
    TsCellRange box = inside.front();
    for (const TsCellRange& r : inside)
        box = {std::min(box.Col1, r.Col1), std::min(box.Row1, r.Row1), std::max(box.Col2, r.Col2),
               std::max(box.Row2, r.Row2)};
    const auto selected = [&](int col, int row) {
        return std::any_of(inside.begin(), inside.end(), [&](const TsCellRange& r) { return r.Contains(col, row); });
    };
    std::string out;
    out.reserve(static_cast<std::size_t>(box.RowCount()) * static_cast<std::size_t>(box.ColCount()) * 4);
    for (int row = box.Row1; row <= box.Row2; ++row) {
        for (int col = box.Col1; col <= box.Col2; ++col) {
            if (col > box.Col1)
                out += kTab;
            if (!IsMarker(sheet, col, row) && (inside.size() == 1 || selected(col, row)))
                out += ClipboardField(CellTextFor(sheet, col, row, TCellTextUse::Copy));
        }
        out += '\r';
    }
    return out;
}

std::string ClipboardText(const TsWorksheet& sheet)
{
    return ClipboardText(sheet, {{kFirstDataCol, 1, kLastDataCol, kLastRow}});
}

std::vector<std::string_view> ClipboardRows(std::string_view text)
{
    std::vector<std::string_view> rows;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        rows.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        rows.push_back(text.substr(start));
    return rows;
}

std::vector<std::vector<std::string>> ClipboardCells(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    std::size_t i = 0;
    while (i < text.size()) {
        std::string field;
        bool quoted = false;
        if (text[i] == '"') {
            // A quoted field ends at a lone quote followed by TAB, a line break or the end.
            std::string inner;
            for (std::size_t j = i + 1; j < text.size(); ++j) {
                if (text[j] != '"') {
                    inner += text[j];
                    continue;
                }
                if (j + 1 < text.size() && text[j + 1] == '"') {
                    inner += '"';
                    ++j;
                    continue;
                }
                if (j + 1 == text.size() || text[j + 1] == kTab || isBreak(text[j + 1])) {
                    field = SingleLineText(inner, false);
                    quoted = true;
                    i = j + 1;
                }
                break;
            }
        }
        if (!quoted) {
            const std::size_t end = std::min(text.find_first_of("\t\r\n", i), text.size());
            field.assign(text.substr(i, end - i));
            i = end;
        }
        row.push_back(std::move(field));
        if (i < text.size() && text[i] == kTab) {
            ++i;
            if (i == text.size())
                row.emplace_back(); // a TAB at the very end names one more, empty field
            continue;
        }
        if (i < text.size()) { // a line break ends the row
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++i;
        }
        rows.push_back(std::move(row));
        row.clear();
        // An empty line is an empty row.
        while (i < text.size() && isBreak(text[i])) {
            rows.push_back({std::string()});
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++i;
        }
    }
    if (!row.empty())
        rows.push_back(std::move(row));
    return rows;
}

namespace {

struct TPasteWrite {
    int col, row;
    std::string value;
};

/// The cells a paste writes, or the first value that cannot go where it would land.
TPasteResult PlanPaste(const TsWorksheet& sheet, std::string_view text, int col, int row,
                       std::vector<TPasteWrite>& writes)
{
    TPasteResult result;
    if (col < kFirstDataCol || col > kLastDataCol || row < 1 || row > kLastRow) {
        result.Refused = true;
        result.Line = result.Field = 1;
        result.Col = col, result.Row = row;
        return result;
    }
    const auto cells = ClipboardCells(text);
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t j = 0; j < cells[i].size(); ++j) {
            const int c = col + static_cast<int>(j), r = row + static_cast<int>(i);
            std::string value = cells[i][j];
            const bool none = value.empty() || value == kBlockedCellMarker || value == kOldBlockedCellMarker;
            const bool inside = c <= kLastDataCol && r <= kLastRow;
            if (inside && IsMarker(sheet, c, r) && none)
                continue;
            if (!inside && none)
                continue;
            const std::size_t length = Utf16Length(value);
            if (!inside || IsMarker(sheet, c, r) || length > kMaxCellChars) {
                if (length > kMaxCellChars)
                    result.TooLong = length;
                result.Refused = true;
                result.Line = static_cast<int>(i) + 1;
                result.Field = static_cast<int>(j) + 1;
                result.Col = c, result.Row = r;
                result.Value = std::move(value);
                return result;
            }
            writes.push_back({c, r, none ? std::string() : std::move(value)});
        }
    return result;
}

} // namespace

TPasteResult PasteClipboardText(TsWorksheet& sheet, std::string_view text, int col, int row, const TNumberFormat& fmt)
{
    std::vector<TPasteWrite> writes;
    TPasteResult result = PlanPaste(sheet, text, col, row, writes);
    if (!result.Ok())
        return result;
    for (const TPasteWrite& w : writes)
        if (!CellAlreadyHolds(sheet, w.col, w.row, w.value, fmt)) {
            WriteField(sheet, w.col, w.row, w.value, fmt);
            result.Changed = true;
        }
    return result;
}

TPasteEffect PasteEffect(const TsWorksheet& sheet, std::string_view text, int col, int row, const TNumberFormat& fmt)
{
    TPasteEffect effect;
    std::vector<TPasteWrite> writes;
    if (!PlanPaste(sheet, text, col, row, writes).Ok())
        return effect;
    TStationTally stations;
    for (const TPasteWrite& w : writes) {
        if (CellTextFor(sheet, w.col, w.row, TCellTextUse::Question).empty() ||
            CellAlreadyHolds(sheet, w.col, w.row, w.value, fmt))
            continue;
        ++(w.value.empty() ? effect.Empties : effect.Changes);
        stations.Add(w.row);
    }
    effect.Stations = stations.Count();
    return effect;
}

bool HasTypedData(const TsWorksheet& sheet)
{
    for (int row = 1; row <= kLastRow; ++row)
        for (int col = kFirstDataCol; col <= kLastDataCol; ++col) {
            if (!IsMarker(sheet, col, row) && !CellTextFor(sheet, col, row, TCellTextUse::Question).empty())
                return true;
        }
    return false;
}

namespace {

/// Calls `f(col, row)` for each typed cell of `ranges`: data columns only, no blocked cell.
template <class F> void ForEachTypedCell(const TsWorksheet& sheet, const std::vector<TsCellRange>& ranges, F f)
{
    for (const TsCellRange& r : ranges)
        for (int row = std::max(r.Row1, 1); row <= std::min(r.Row2, kLastRow); ++row)
            for (int col = std::max(r.Col1, kFirstDataCol); col <= std::min(r.Col2, kLastDataCol); ++col) {
                if (!IsMarker(sheet, col, row) && !CellTextFor(sheet, col, row, TCellTextUse::Question).empty())
                    f(col, row);
            }
}

} // namespace

TTypedCells CountTypedCells(const TsWorksheet& sheet, const std::vector<TsCellRange>& ranges)
{
    TTypedCells typed;
    TStationTally stations;
    ForEachTypedCell(sheet, ranges, [&](int, int row) {
        ++typed.Cells;
        stations.Add(row);
    });
    typed.Stations = stations.Count();
    return typed;
}

bool EmptyCells(TsWorksheet& sheet, const std::vector<TsCellRange>& ranges)
{
    bool changed = false;
    ForEachTypedCell(sheet, ranges, [&](int col, int row) {
        sheet.WriteBlank(col, row);
        changed = true;
    });
    return changed;
}

TCellTable SnapshotCells(const TsWorksheet& sheet, const TNumberFormat& fmt)
{
    const int cols = std::max(sheet.ColCount(), kGridColCount);
    const int rows = std::max(sheet.RowCount(), kGridRowCount);
    TCellTable t(static_cast<std::size_t>(cols), std::vector<std::string>(static_cast<std::size_t>(rows)));
    for (int col = 0; col < sheet.ColCount(); ++col)
        for (int row = 0; row < sheet.RowCount(); ++row)
            t[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] =
                CellTextFor(sheet, col, row, TCellTextUse::Edit, fmt);
    return t;
}

} // namespace vm
