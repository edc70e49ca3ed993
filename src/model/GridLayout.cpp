// Positions in the input grid: which rows hold stations and legs, and which columns each kind of
// row may edit.
#include "model/GridLayout.h"

#include "base/Cp874.h"
#include "base/NumberFormat.h"
#include "base/TextCodec.h"

#include <algorithm>
#include <iterator>

namespace vm {

// Row 1 takes no angle, control azimuth or distance. Even rows from 2 to kGridLastStationRow + 1
// take no station, angle, northing or easting. Odd rows from 3 to kGridLastStationRow take no
// control azimuth or distance. Row 0 and rows outside these ranges block nothing.
bool IsBlockedCell(int col, int row)
{
    if (row == 1)
        return col == TGridColumn::HozAngle || col == TGridColumn::ControlAzi || col == TGridColumn::HozDist;
    if (row >= 2 && row <= kGridLastStationRow + 1 && row % 2 == 0)
        return col == TGridColumn::Station || col == TGridColumn::HozAngle || col == TGridColumn::Northing ||
               col == TGridColumn::Easting;
    if (row >= 3 && row <= kGridLastStationRow && row % 2 == 1)
        return col == TGridColumn::ControlAzi || col == TGridColumn::HozDist;
    return false;
}

// Station rows count from (row + 1) / 2, so row 5 is station No. 3. Any other row is the leg after
// station row / 2, so row 4 reads "between stations No. 2 and 3". A column without a title reads
// "note".
std::string GridCellDescription(int col, int row)
{
    const std::string heading =
        col >= 0 && col < static_cast<int>(std::size(kGridColumnTitles)) ? std::string(kGridColumnTitles[col]) : "note";
    if (IsStationRow(row))
        return "station No. " + std::to_string((row + 1) / 2) + ", " + heading;
    return "leg between stations No. " + std::to_string(row / 2) + " and " + std::to_string(row / 2 + 1) + ", " +
           heading;
}

// The table is indexed column first, then row, and row 0 stays empty. Blocked cells get the
// marker, and the No column numbers each odd row up to kGridLastStationRow the way
// GridCellDescription does.
TCellTable MakeLayoutTable()
{
    TCellTable t(kGridColCount, std::vector<std::string>(kGridRowCount));
    for (int col = 0; col < kGridColCount; ++col)
        for (int row = 1; row < kGridRowCount; ++row)
            if (IsBlockedCell(col, row))
                t[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] = kBlockedCellMarker;
    for (int row = 1; row <= kGridLastStationRow; row += 2)
        t[TGridColumn::No][static_cast<std::size_t>(row)] = std::to_string((row + 1) / 2);
    return t;
}

TCellTable LayoutTableFromLines(const std::vector<std::string>& lines)
{
    TCellTable t = MakeLayoutTable();
    // Line k fills row k + 1, and lines beyond the grid's kGridRowCount - 1 rows are dropped.
    const int rows = static_cast<int>(std::min<std::size_t>(lines.size(), kGridRowCount - 1));
    for (int row = 1; row <= rows; ++row) {
        std::string_view line = lines[static_cast<std::size_t>(row - 1)];
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t start = 0;
        // Cells fill columns from 1 on, so the No column keeps its numbers; cells past the last
        // column are ignored, and a short line leaves its remaining cells as the layout made them.
        for (int col = 1; col < kGridColCount; ++col) {
            const auto tab = line.find('\t', start);
            const std::string_view cell =
                line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
            // A blocked cell keeps its marker whatever the line holds, and a marker typed into an
            // open cell reads as empty.
            if (!IsBlockedCell(col, row))
                t[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] =
                    cell == kBlockedCellMarker ? std::string_view() : cell;
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
    }
    return t;
}

namespace {

/// Whether a cell's text is something a Save would lose.
bool HoldsValue(std::string_view cell)
{
    // Both the current and the old blocked-cell marker count as nothing to lose, as does blank
    // text.
    cell = TrimText(cell);
    return !cell.empty() && cell != kBlockedCellMarker && cell != kOldBlockedCellMarker;
}

/// A cell's text for a message: trimmed, shortened, in quotes. Lines of older files that are not
/// UTF-8 are code page 874, as the project reader takes them.
std::string Quoted(std::string_view cell)
{
    constexpr std::size_t kShown = 40;
    cell = TrimText(cell);
    // Text longer than kShown bytes is cut at the length Utf8PrefixLength gives and ends in "...".
    std::string text = IsValidUtf8(cell) ? std::string(cell) : Cp874ToUtf8(cell);
    if (text.size() > kShown) {
        text.resize(Utf8PrefixLength(text, kShown));
        text += "...";
    }
    return "\"" + text + "\"";
}

std::string Count(std::int64_t n, const char* one, const char* many)
{
    // Count(1, "line", "lines") gives "1 line"; Count(3, ...) gives "3 lines".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

void TGridTextCheck::Add(std::string_view line)
{
    ++FLines;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // FLines counts from 1, so line n is shown in row n while n < kGridRowCount; every later line
    // is checked as the last row only for whether it holds anything.
    const bool shown = FLines < kGridRowCount;
    // Every line is checked while a file is read: a cell is looked at only where it could hold
    // something the grid does not show, and a line not at all once there is nothing left to find.
    if (shown ? FBlockedRow != 0 && FExtraCellLine != 0 : FFirstUnshownLine != 0)
        return;
    // Lines past the grid take row kGridRowCount here; they never reach the blocked test because
    // `shown` is false for them.
    const int row = static_cast<int>(std::min<std::int64_t>(FLines, kGridRowCount));
    std::size_t start = 0;
    for (int cellNo = 1;; ++cellNo) {
        const auto tab = line.find('\t', start);
        const bool extra = cellNo >= kGridColCount;
        // Only the first blocked value is recorded: once FBlockedRow is set, later cells are no
        // longer tested as blocked, though extra cells still are.
        const bool blocked = !extra && FBlockedRow == 0 && IsBlockedCell(cellNo, row);
        if (!shown || (extra && FExtraCellLine == 0) || blocked) {
            const std::string_view cell =
                line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
            if (HoldsValue(cell)) {
                if (!shown) {
                    // The first unshown line with a value is enough, because Warning derives the
                    // count of unread lines from FLines.
                    FFirstUnshownLine = FLines;
                    return;
                }
                if (extra) {
                    FExtraCellLine = FLines;
                    FExtraCellNo = cellNo;
                    FExtraCellText = Quoted(cell);
                    return; // later cells of this line tell nothing more
                }
                FBlockedRow = row;
                FBlockedCol = cellNo;
                FBlockedText = Quoted(cell);
            }
        } else if (extra) {
            return; // a cell past the 7th was found on an earlier line
        }
        if (tab == std::string_view::npos)
            return;
        start = tab + 1;
    }
}

std::string TGridTextCheck::Warning() const
{
    std::vector<std::string> parts;
    if (FFirstUnshownLine != 0) {
        // For example, FLines = kGridRowCount + 1 leaves past = 2, which reads "the 2 lines from
        // line kGridRowCount on were not read".
        const std::int64_t past = FLines - (kGridRowCount - 1);
        const std::string first = "line " + std::to_string(kGridRowCount);
        parts.push_back(
            "the file holds " + Count(FLines, "line", "lines") + ", but the grid shows " +
            std::to_string(kGridRowCount - 1) + ": " +
            (past == 1 ? first + " was" : "the " + Count(past, "line", "lines") + " from " + first + " on were") +
            " not read");
    }
    if (FExtraCellLine != 0)
        parts.push_back("cells past the 7th of a line were not read, the first " + FExtraCellText + " (line " +
                        std::to_string(FExtraCellLine) + ", cell " + std::to_string(FExtraCellNo) + ")");
    if (FBlockedRow != 0)
        parts.push_back("values in blocked cells were not read, the first " + FBlockedText + " (line " +
                        std::to_string(FBlockedRow) + ", " + GridCellDescription(FBlockedCol, FBlockedRow) + ")");
    if (parts.empty())
        return {};
    std::string text;
    for (const std::string& p : parts)
        text += p + "; ";
    // The parts are joined by "; " and closed with one shared ending; an empty string means
    // nothing would be lost.
    return text + "a Save will not keep them";
}

TGridTextCheck CheckGridTextLines(const std::vector<std::string>& lines)
{
    // Lines are fed in file order, so the recorded firsts are the earliest in the file.
    TGridTextCheck check;
    for (const std::string& line : lines)
        check.Add(line);
    return check;
}

} // namespace vm
