// Positions in the input grid: which rows hold stations and legs, and which columns each kind of
// row may edit.
#include "model/GridLayout.h"

#include <algorithm>
#include <iterator>

namespace vm {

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

std::string GridCellDescription(int col, int row)
{
    const std::string heading =
        col >= 0 && col < static_cast<int>(std::size(kGridColumnTitles)) ? std::string(kGridColumnTitles[col]) : "note";
    if (IsStationRow(row))
        return "station No. " + std::to_string((row + 1) / 2) + ", " + heading;
    return "leg between stations No. " + std::to_string(row / 2) + " and " + std::to_string(row / 2 + 1) + ", " +
           heading;
}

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
    const int rows = static_cast<int>(std::min<std::size_t>(lines.size(), kGridRowCount - 1));
    for (int row = 1; row <= rows; ++row) {
        std::string_view line = lines[static_cast<std::size_t>(row - 1)];
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t start = 0;
        for (int col = 1; col < kGridColCount; ++col) {
            const auto tab = line.find('\t', start);
            const std::string_view cell =
                line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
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

} // namespace vm
