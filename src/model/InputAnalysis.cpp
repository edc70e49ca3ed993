// Cells of the input grid into the input list. The steps read the cells in the documented order
// (the extent, the stations with their end pairs and angles, the lines with their distances and
// azimuths, then the blank cells the computation needs), so the first bad cell is the one
// reported; the list is assembled at the end in one pass, and stays empty on an error.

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

} // namespace

std::string EmptyCoordinateText(const std::string& station, bool eastingEmpty)
{
    const std::string empty = eastingEmpty ? "Easting" : "Northing";
    return "The " + empty + " at station " + station + " is empty, but the traverse needs it: type the " + empty +
           ", or clear the " + (eastingEmpty ? "Northing" : "Easting");
}

namespace {

std::size_t At(int i)
{
    return static_cast<std::size_t>(i);
}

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

/// The extent: L, the last station row in use. Leg rows hold the blocked-cell marker in the name
/// column, so the scan stops at the first station row without a name. Anything typed below
/// would be dropped without a word (a closing station whose name was forgotten closes the
/// traverse one station early): the unnamed station is named.
int ReadExtent(const Cells& c)
{
    int stop = 1;
    while (stop < kGridRowCount - 1 && !c.Trimmed(TGridColumn::Station, stop).empty())
        ++stop;
    const int last = stop % 2 == 1 ? stop - 2 : stop - 1;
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
    return last;
}

/// The end pairs, the inner stations' names and the observed angles, in row order. A control
/// coordinate typed in one cell only would be computed with 0 for the other: refused at the
/// empty cell, the end rows walked in grid order.
std::vector<TInputStation> ReadStations(const Cells& c, int last)
{
    const int n = (last + 1) / 2;
    for (const int r : {1, 3, last - 2, last}) {
        const bool north = c.Given(TGridColumn::Northing, r);
        const bool east = c.Given(TGridColumn::Easting, r);
        if (north)
            c.Number(TGridColumn::Northing, r);
        if (east)
            c.Number(TGridColumn::Easting, r);
        if (north != east)
            throw ECellError(EmptyCoordinateText(std::string(c.Trimmed(TGridColumn::Station, r)), north),
                             north ? TGridColumn::Easting : TGridColumn::Northing, r);
    }
    std::vector<TInputStation> stations(At(n));
    ReadEndStation(c, 3, true, nullptr, stations[1]);
    ReadEndStation(c, 1, false, &stations[1], stations[0]);
    ReadEndStation(c, last - 2, true, nullptr, stations[At(n - 2)]);
    ReadEndStation(c, last, false, &stations[At(n - 2)], stations[At(n - 1)]);
    for (int r = 5; r <= last - 4; r += 2)
        stations[At((r - 1) / 2)].FszStationName = c.Trimmed(TGridColumn::Station, r);
    // Observed angles of every station but the two outer ones.
    for (int r = 3; r <= last - 2; r += 2) {
        TInputStation& s = stations[At((r - 1) / 2)];
        s.FdObsHozAngle =
            c.Given(TGridColumn::HozAngle, r) ? c.Angle(TGridColumn::HozAngle, r, "The horizontal angle") : 0;
        s.FFShowHozAng = true;
    }
    return stations;
}

/// The lines: distances (an end line between two control stations takes its distance from
/// them), control azimuths (from two control coordinates, else from the azimuth cell), and
/// from them the traverse type.
std::vector<TInputLink> ReadLinks(const Cells& c, const std::vector<TInputStation>& stations, TTraverseType& type)
{
    const int n = static_cast<int>(stations.size());
    std::vector<TInputLink> links(At(n - 1));
    for (int k = 1; k <= n - 1; ++k) {
        TInputLink& l = links[At(k - 1)];
        SetDistanceFlags(l, true);
        l.FszPrevStationName = stations[At(k - 1)].FszStationName;
        l.FszNextStationName = stations[At(k)].FszStationName;
        l.FdObsHozDist = c.Given(TGridColumn::HozDist, 2 * k) ? c.Number(TGridColumn::HozDist, 2 * k) : 0;
        if (l.FdObsHozDist < 0)
            throw ECellError("The horizontal distance " + std::string(c.Trimmed(TGridColumn::HozDist, 2 * k)) +
                                 " is negative: a distance must be 0 or more",
                             TGridColumn::HozDist, 2 * k);
    }
    const TInputStation& a = stations[0];
    const TInputStation& b = stations[1];
    const TInputStation& cc = stations[At(n - 2)];
    const TInputStation& d = stations[At(n - 1)];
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

    for (int k = 1; k <= n - 1; ++k) {
        TInputLink& l = links[At(k - 1)];
        const TInputStation& p = stations[At(k - 1)];
        const TInputStation& q = stations[At(k)];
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
    type = !cc.FFFixedCoordinate && !d.FFFixedCoordinate && !closing.FFFixedAzimuth ? ttSideShot : ttClosed;
    return links;
}

std::string LineName(const std::vector<TInputStation>& stations, int k)
{
    return stations[At(k - 1)].FszStationName + "-" + stations[At(k)].FszStationName;
}

/// What the computation needs: start coordinates for closing coordinates, a first azimuth for a
/// side-shot, and every angle and distance it uses typed. A blank angle or distance would be
/// computed as 0 without a word; a typed 0 is an observation. Walked in grid order, so the first
/// blank cell is the one named. Every line from the first station with a coordinate to the
/// closing one is walked, besides the first line when A has no coordinates (a sight line) and
/// the last line of a traverse closed on an azimuth alone (a foresight direction). Every
/// occupied station's angle carries the azimuths, besides that of an end station whose outer
/// line leads nowhere (no control, no distance): that line then shows no azimuth.
void CheckBlankCells(const Cells& c, int last, const std::vector<TInputStation>& stations,
                     std::vector<TInputLink>& links, TTraverseType type)
{
    const int n = static_cast<int>(stations.size());
    const TInputStation& a = stations[0];
    const TInputStation& b = stations[1];
    const TInputStation& cc = stations[At(n - 2)];
    const TInputStation& d = stations[At(n - 1)];
    TInputLink& first = links.front();
    TInputLink& closing = links.back();
    // Closing coordinates without start coordinates would place the whole traverse, the closing
    // controls with it, from (0, 0).
    if (!a.FFFixedCoordinate && !b.FFFixedCoordinate && (cc.FFFixedCoordinate || d.FFFixedCoordinate))
        throw ECellError("Neither the backsight station " + a.FszStationName + " nor the first station " +
                             b.FszStationName + " has coordinates, but the traverse closes on those of " +
                             (cc.FFFixedCoordinate ? cc.FszStationName : d.FszStationName) +
                             ": type the coordinates of " + b.FszStationName + " (or of " + a.FszStationName + ")",
                         TGridColumn::Northing, 3);
    // A side-shot is carried from the azimuth of its first line alone: without one it would start
    // from an azimuth nobody gave.
    if (type == ttSideShot && !first.FFFixedAzimuth)
        throw ECellError(
            "The first line " + LineName(stations, 1) + " has no control azimuth, and " + a.FszStationName + " and " +
                b.FszStationName + " do not both have coordinates to give one: give the Control Azimuth of the line " +
                LineName(stations, 1) + " or the coordinates of both " + a.FszStationName + " and " + b.FszStationName,
            TGridColumn::ControlAzi, 2);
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
            throw ECellError("The horizontal angle at station " + stations[At((r - 1) / 2)].FszStationName +
                                 " is empty, but the traverse needs it: type the angle",
                             TGridColumn::HozAngle, r);
        }
        const int k = r / 2;
        bool walked = true;
        if (k == 1)
            walked = a.FFFixedCoordinate && !b.FFFixedCoordinate;
        else if (k == n - 1)
            walked = !cc.FFFixedCoordinate && (d.FFFixedCoordinate || type == ttSideShot);
        if (walked && !c.Given(TGridColumn::HozDist, r))
            throw ECellError("The horizontal distance from " + stations[At(k - 1)].FszStationName + " to " +
                                 stations[At(k)].FszStationName +
                                 " is empty, but the traverse needs it: type the distance",
                             TGridColumn::HozDist, r);
    }
}

/// Typed values the computation does not read, in grid order: coordinates of inner stations, the
/// angle of the last station, a control azimuth between two control stations or on an inner
/// line of a side-shot, and a distance of an end line that the traverse does not walk.
std::vector<TUnusedValue> UnusedValues(const Cells& c, int last, const std::vector<TInputStation>& stations,
                                       TTraverseType type)
{
    const int n = static_cast<int>(stations.size());
    const TInputStation& a = stations[0];
    const TInputStation& b = stations[1];
    const TInputStation& cc = stations[At(n - 2)];
    const TInputStation& d = stations[At(n - 1)];
    std::vector<TUnusedValue> unused;
    // Names are put together only for the few cells that hold something.
    const auto note = [&](int col, int row, std::string_view why) {
        if (!c.Given(col, row))
            return;
        const std::string of = row % 2 == 1 ? "station " + stations[At(row / 2)].FszStationName
                                            : "the line " + LineName(stations, row / 2);
        unused.push_back(
            {{col, row},
             "the " + std::string(kGridColumnTitles[col]) + " " + std::string(c.Trimmed(col, row)) + " of " + of,
             std::string(why)});
    };
    for (int r = 2; r <= last; ++r) {
        const int k = r / 2;
        if (r % 2 == 1) {
            if (r >= 5 && r <= last - 4) {
                for (const int col : {TGridColumn::Northing, TGridColumn::Easting})
                    note(col, r, "only the first two and the last two stations are control stations");
            } else if (r == last) {
                note(TGridColumn::HozAngle, r, "no line leaves the last station, so it has no angle");
            }
            continue;
        }
        const TInputStation& p = stations[At(k - 1)];
        const TInputStation& q = stations[At(k)];
        if (p.FFFixedCoordinate && q.FFFixedCoordinate)
            note(TGridColumn::ControlAzi, r,
                 "the azimuth of a line between two control stations comes from their coordinates");
        else if (type == ttSideShot && k > 1)
            note(TGridColumn::ControlAzi, r, "a side-shot is carried from the azimuth of its first line alone");
        if (p.FFFixedCoordinate && q.FFFixedCoordinate && (k == 1 || k == n - 1))
            note(TGridColumn::HozDist, r, "the distance between two control stations comes from their coordinates");
        else if (k == 1 && !a.FFFixedCoordinate && b.FFFixedCoordinate)
            note(TGridColumn::HozDist, r,
                 "the traverse starts at " + b.FszStationName + ", and the line " + LineName(stations, 1) +
                     " gives only the direction");
        else if (k == n - 1 && cc.FFFixedCoordinate && !d.FFFixedCoordinate)
            note(TGridColumn::HozDist, r,
                 "the traverse ends at " + cc.FszStationName + ", and the line " + LineName(stations, n - 1) +
                     " gives only the direction");
    }
    return unused;
}

} // namespace

bool TInputAnalysis::DataColumnAnalization(const TCellTable& fills, TInputList& list)
{
    const Cells c(fills, FFormat);
    FUnusedValues.clear();
    const int last = ReadExtent(c);
    FStationCount = std::max(0, (last + 1) / 2);
    // Two or three stations would make the end pairs share rows: at least four are needed.
    if (last < 7)
        return false;
    std::vector<TInputStation> stations = ReadStations(c, last);
    TTraverseType type = ttClosed;
    std::vector<TInputLink> links = ReadLinks(c, stations, type);
    CheckBlankCells(c, last, stations, links, type);
    FUnusedValues = UnusedValues(c, last, stations, type);
    FTraverseType = type;
    list.AddAlternating(std::move(stations), std::move(links));
    return true;
}

} // namespace vm
