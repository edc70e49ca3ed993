#include "GridLayout.h"

namespace vm {

bool IsBlockedCell(int col, int row)
{
    if (row == 1)
        return col == gcHozAngle || col == gcControlAzi || col == gcHozDist;
    if (row >= 2 && row <= kGridLastStationRow + 1 && row % 2 == 0)
        return col == gcStation || col == gcHozAngle || col == gcNorthing || col == gcEasting;
    if (row >= 3 && row <= kGridLastStationRow && row % 2 == 1)
        return col == gcControlAzi || col == gcHozDist;
    return false;
}

TCellTable MakeLayoutTable()
{
    TCellTable t(kGridColCount, std::vector<std::string>(kGridRowCount));
    for (int col = 0; col < kGridColCount; ++col)
        for (int row = 1; row < kGridRowCount; ++row)
            if (IsBlockedCell(col, row))
                t[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] = kBlockedCellMarker;
    for (int row = 1; row <= kGridLastStationRow; row += 2)
        t[gcNo][static_cast<std::size_t>(row)] = std::to_string((row + 1) / 2);
    return t;
}

} // namespace vm
