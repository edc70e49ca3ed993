// Cells of the input grid into the input list. The steps read the cells in the documented order
// (first pair, last pair, inner stations, angles, distances, azimuths, then the values the
// computation needs), so the first bad cell is the one reported; the list is assembled at the end in one pass, and
// stays empty on an error.

#include "model/InputAnalysis.h"

#include "model/SurveyTools.h"

#include <algorithm>

namespace vm {

namespace {

class Cells {
  public:
    Cells(const TCellTable& t, const TNumberFormat& f) : table(t), fmt(f) {}

    std::string_view Trimmed(int col, int row) const
    {
        if (col < 0 || static_cast<std::size_t>(col) >= table.size())
            return {};
        const auto& column = table[static_cast<std::size_t>(col)];
        if (row < 0 || static_cast<std::size_t>(row) >= column.size())
            return {};
        return TrimText(column[static_cast<std::size_t>(row)]);
    }

    /// Rows present in column `col` (missing ones read as empty), at most the grid's.
    int Rows(int col) const
    {
        if (col < 0 || static_cast<std::size_t>(col) >= table.size())
            return 0;
        return static_cast<int>(std::min<std::size_t>(table[static_cast<std::size_t>(col)].size(), kGridRowCount));
    }

    /// Neither empty nor the lone "." that leaves a number cell visibly blank.
    bool Given(int col, int row) const
    {
        const auto t = Trimmed(col, row);
        return !t.empty() && t != ".";
    }

    double Number(int col, int row) const
    {
        try {
            return StrToFloatEx(Trimmed(col, row), fmt);
        } catch (const EConvertError& e) {
            throw ECellError(e.what(), col, row);
        }
    }

    /// A DDD.MMSS cell in decimal degrees; minutes or seconds of 60 or more are a typing error
    /// ("212.3377" would otherwise read as 212 deg 34 min 17 sec).
    double Angle(int col, int row, std::string_view what) const
    {
        const PackedDms dms{Number(col, row)};
        const TDmsFields f = DmsFields(dms);
        if (f.minutes >= 60 || f.seconds >= 60)
            throw ECellError(std::string(what) + " " + std::string(Trimmed(col, row)) + " has " +
                                 (f.minutes >= 60 ? std::to_string(f.minutes) + " minutes"
                                                  : FormatFixed(f.seconds, 2, fmt) + " seconds") +
                                 ": in DDD.MMSS the minutes and the seconds are below 60",
                             col, row);
        return DMSToDegree(dms);
    }

  private:
    const TCellTable& table;
    const TNumberFormat& fmt;
};

/// A station of an end pair. `occupied` is the inner one of the pair (B or C), which shows its
/// angle and always uses its coordinate; the outer one uses it only when the inner has none.
void ReadEndStation(const Cells& c, int row, bool occupied, const TInputStation* inner, TInputStation& s)
{
    s.FszStationName = c.Trimmed(TGridColumn::Station, row);
    s.FFShowHozAng = occupied;
    if (c.Given(TGridColumn::Northing, row) || c.Given(TGridColumn::Easting, row)) {
        s.FFixedCoord.North = c.Number(TGridColumn::Northing, row);
        s.FFixedCoord.East = c.Number(TGridColumn::Easting, row);
        s.FFFixedCoordinate = true;
        s.FFShowCoor = true;
        s.FFUsedCoor = occupied || !inner->FFFixedCoordinate;
    }
}

void SetDistanceFlags(TInputLink& l, bool on)
{
    l.FFHaveObsHozDist = l.FFShowHozDist = l.FFUseHozDist = on;
}

} // namespace

bool TInputAnalysis::DataColumnAnalization(const TCellTable& fills, TInputList& list)
{
    const Cells c(fills, FFormat);

    // Step 1: the extent. Leg rows hold the blocked-cell marker in the name column, so the scan
    // stops at the first station row without a name.
    int stop = 1;
    while (stop < kGridRowCount - 1 && !c.Trimmed(TGridColumn::Station, stop).empty())
        ++stop;
    const int last = stop % 2 == 1 ? stop - 2 : stop - 1; // L, the last station row in use
    // Anything typed below the extent would be dropped without a word (a closing station whose
    // name was forgotten closes the traverse one station early): the unnamed station is named.
    const int unnamed = last + 2;
    for (int col = TGridColumn::Station; col <= TGridColumn::Easting; ++col)
        for (int r = std::max(1, last + 1); r < c.Rows(col); ++r)
            if (!IsBlockedCell(col, r) && c.Given(col, r)) {
                // Below the last station row the grid has there is no station to name.
                if (unnamed >= kGridRowCount - 1)
                    throw ECellError("Row " + std::to_string(r) +
                                         " is below the last station the grid holds (station No. " +
                                         std::to_string((last + 1) / 2) + "): clear what is typed there",
                                     col, r);
                throw ECellError("Station No. " + std::to_string((unnamed + 1) / 2) +
                                     " has no name, but values are typed below it: name the station, or "
                                     "clear what is typed from there on",
                                 TGridColumn::Station, unnamed);
            }
    // Two or three stations would make the end pairs share rows: at least four are needed.
    if (last < 7)
        return false;
    const int n = (last + 1) / 2;

    // Steps 2 to 4: the stations in row order.
    std::vector<TInputStation> stations(static_cast<std::size_t>(n));
    ReadEndStation(c, 3, true, nullptr, stations[1]);
    ReadEndStation(c, 1, false, &stations[1], stations[0]);
    ReadEndStation(c, last - 2, true, nullptr, stations[static_cast<std::size_t>(n - 2)]);
    ReadEndStation(c, last, false, &stations[static_cast<std::size_t>(n - 2)],
                   stations[static_cast<std::size_t>(n - 1)]);
    for (int r = 5; r <= last - 4; r += 2)
        stations[static_cast<std::size_t>((r - 1) / 2)].FszStationName = c.Trimmed(TGridColumn::Station, r);

    // Step 5: observed angles of every station but the two outer ones.
    for (int r = 3; r <= last - 2; r += 2) {
        TInputStation& s = stations[static_cast<std::size_t>((r - 1) / 2)];
        s.FdObsHozAngle =
            c.Given(TGridColumn::HozAngle, r) ? c.Angle(TGridColumn::HozAngle, r, "The horizontal angle") : 0;
        s.FFShowHozAng = true;
    }

    // Step 6: the lines and their distances.
    std::vector<TInputLink> links(static_cast<std::size_t>(n - 1));
    for (int k = 1; k <= n - 1; ++k) {
        TInputLink& l = links[static_cast<std::size_t>(k - 1)];
        SetDistanceFlags(l, true);
        l.FdObsHozDist = c.Given(TGridColumn::HozDist, 2 * k) ? c.Number(TGridColumn::HozDist, 2 * k) : 0;
        if (l.FdObsHozDist < 0)
            throw ECellError("The horizontal distance " + std::string(c.Trimmed(TGridColumn::HozDist, 2 * k)) +
                                 " is negative: a distance must be 0 or more",
                             TGridColumn::HozDist, 2 * k);
        l.FszPrevStationName = stations[static_cast<std::size_t>(k - 1)].FszStationName;
        l.FszNextStationName = stations[static_cast<std::size_t>(k)].FszStationName;
    }
    const TInputStation& a = stations[0];
    const TInputStation& b = stations[1];
    const TInputStation& cc = stations[static_cast<std::size_t>(n - 2)];
    const TInputStation& d = stations[static_cast<std::size_t>(n - 1)];
    TInputLink& first = links.front();
    TInputLink& closing = links.back();
    if (a.FFFixedCoordinate && b.FFFixedCoordinate) {
        first.FdObsHozDist =
            FindDistance(a.FFixedCoord.North, a.FFixedCoord.East, b.FFixedCoord.North, b.FFixedCoord.East);
        first.FFUseHozDist = false;
    } else if (!a.FFFixedCoordinate && b.FFFixedCoordinate) {
        SetDistanceFlags(first, false); // a sight line without a distance
    }
    if (cc.FFFixedCoordinate && d.FFFixedCoordinate) {
        closing.FdObsHozDist =
            FindDistance(cc.FFixedCoord.North, cc.FFixedCoord.East, d.FFixedCoord.North, d.FFixedCoord.East);
        closing.FFUseHozDist = false;
    } else if (cc.FFFixedCoordinate && !d.FFFixedCoordinate) {
        SetDistanceFlags(closing, false);
    }

    // Step 7: control azimuths, from two control coordinates or from the azimuth cell.
    for (int k = 1; k <= n - 1; ++k) {
        TInputLink& l = links[static_cast<std::size_t>(k - 1)];
        const TInputStation& p = stations[static_cast<std::size_t>(k - 1)];
        const TInputStation& q = stations[static_cast<std::size_t>(k)];
        l.FFShowAzimuth = true;
        if (p.FFFixedCoordinate && q.FFFixedCoordinate) {
            if (p.FFixedCoord.North == q.FFixedCoord.North && p.FFixedCoord.East == q.FFixedCoord.East)
                throw ECellError(ZeroControlLineText(p.FszStationName, q.FszStationName), TGridColumn::Northing,
                                 2 * k + 1);
            l.FdFixedAzimuth =
                FindAzimuth(p.FFixedCoord.North, p.FFixedCoord.East, q.FFixedCoord.North, q.FFixedCoord.East);
            l.FFFixedAzimuth = true;
        } else if (c.Given(TGridColumn::ControlAzi, 2 * k)) {
            l.FdFixedAzimuth = NormalizeAzimuth(c.Angle(TGridColumn::ControlAzi, 2 * k, "The azimuth"));
            l.FFFixedAzimuth = true;
        }
    }
    const TTraverseType type =
        !cc.FFFixedCoordinate && !d.FFFixedCoordinate && !closing.FFFixedAzimuth ? ttSideShot : ttClosed;

    // Step 8: what the computation needs. Closing coordinates without start coordinates would
    // place the whole traverse, the closing controls with it, from (0, 0).
    if (!a.FFFixedCoordinate && !b.FFFixedCoordinate && (cc.FFFixedCoordinate || d.FFFixedCoordinate))
        throw ECellError("Neither the backsight station " + a.FszStationName + " nor the first station " +
                             b.FszStationName + " has coordinates, but the traverse closes on those of " +
                             (cc.FFFixedCoordinate ? cc.FszStationName : d.FszStationName) +
                             ": type the coordinates of " + b.FszStationName + " (or of " + a.FszStationName + ")",
                         TGridColumn::Northing, 3);
    // A side-shot is carried from the azimuth of its first line alone: without one it would start
    // from an azimuth nobody gave.
    if (type == ttSideShot && !first.FFFixedAzimuth)
        throw ECellError("The first line " + a.FszStationName + "-" + b.FszStationName +
                             " has no control azimuth, and " + a.FszStationName + " and " + b.FszStationName +
                             " do not both have coordinates to give one: give the Control Azimuth of the line " +
                             a.FszStationName + "-" + b.FszStationName + " or the coordinates of both " +
                             a.FszStationName + " and " + b.FszStationName,
                         TGridColumn::ControlAzi, 2);
    // A blank angle or distance would be computed as 0 without a word; a typed 0 is an
    // observation. Walked in grid order, so the first blank cell is the one named. Every line
    // from the first station with a coordinate to the closing one is walked, besides the first
    // line when A has no coordinates (a sight line) and the last line of a traverse closed on
    // an azimuth alone (a foresight direction). Every occupied station's angle carries the
    // azimuths, besides that of an end station whose outer line leads nowhere (no control, no
    // distance): that line then shows no azimuth.
    const bool looseStart =
        type == ttClosed && !a.FFFixedCoordinate && !first.FFFixedAzimuth && !c.Given(TGridColumn::HozDist, 2);
    const bool looseEnd = type == ttClosed && !d.FFFixedCoordinate && !closing.FFFixedAzimuth;
    for (int r = 2; r <= last - 1; ++r) {
        if (r % 2 == 1) {
            if (c.Given(TGridColumn::HozAngle, r))
                continue;
            if (r == 3 && looseStart) {
                first.FFShowAzimuth = false;
                continue;
            }
            if (r == last - 2 && looseEnd) {
                closing.FFShowAzimuth = false;
                continue;
            }
            throw ECellError("The horizontal angle at station " +
                                 stations[static_cast<std::size_t>((r - 1) / 2)].FszStationName +
                                 " is empty, but the traverse needs it: type the angle",
                             TGridColumn::HozAngle, r);
        }
        const int k = r / 2;
        bool walked = true;
        if (k == 1)
            walked = a.FFFixedCoordinate && !b.FFFixedCoordinate;
        else if (k == n - 1)
            walked = !cc.FFFixedCoordinate && (d.FFFixedCoordinate || type == ttSideShot);
        if (walked && !c.Given(TGridColumn::HozDist, r)) {
            const TInputLink& l = links[static_cast<std::size_t>(k - 1)];
            throw ECellError("The horizontal distance from " + l.FszPrevStationName + " to " + l.FszNextStationName +
                                 " is empty, but the traverse needs it: type the distance",
                             TGridColumn::HozDist, r);
        }
    }
    FTraverseType = type;

    list.AddAlternating(std::move(stations), std::move(links));
    return true;
}

} // namespace vm
