// Grid cells into the input list.

#include "model/InputAnalysis.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace vm;

namespace {

constexpr double kAngleTolDeg = 1e-9;
constexpr double kLenTolM = 1e-9;

struct Analysed {
    bool ok = false;
    TTraverseType type = ttClosed;
    std::unique_ptr<TInputList> list = std::make_unique<TInputList>();
    const TInputStation& Sta(int i) const { return *list->As<TInputStation>(i); }
    const TInputLink& Lnk(int i) const { return *list->As<TInputLink>(i); }
};

Analysed Analyse(const std::vector<std::string>& lines, TNumberFormat fmt = {})
{
    TInputAnalysis a(std::move(fmt));
    Analysed r;
    r.ok = a.DataColumnAnalization(LayoutTableFromLines(lines), *r.list);
    r.type = a.FTraverseType;
    return r;
}

// Grid lines: station rows "name\tangle\t\t\tN\tE", leg rows "\t\tazimuth\tdistance".
const std::vector<std::string> kFourControls = {
    "A\t\t\t\t1000\t1000",    "\t\t\t", "B\t270\t\t\t1000\t1100", "\t\t\t100",
    "C\t90.3\t\t\t900\t1100", "\t\t\t", "D\t\t\t\t900\t1200",
};

} // namespace

TEST(Analysis, FourStationsMakeSevenAlternatingItems)
{
    const auto r = Analyse(kFourControls);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.list->Count(), 7);
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.Sta(2 * i).FszStationName, names[i]);
    EXPECT_NEAR(r.Sta(2).FdObsHozAngle, 270, kAngleTolDeg);
    EXPECT_NEAR(r.Sta(4).FdObsHozAngle, 90.5, kAngleTolDeg); // DDD.MMSS 90.3 is 90 deg 30 min
    EXPECT_FALSE(r.Sta(0).FFShowHozAng);
    EXPECT_FALSE(r.Sta(6).FFShowHozAng);
    EXPECT_EQ(r.type, ttClosed);
}

TEST(Analysis, ControlsAtBothEndsDeriveTheEndLines)
{
    const auto r = Analyse(kFourControls);
    // Only the occupied stations B and C start and end the traverse.
    EXPECT_FALSE(r.Sta(0).FFUsedCoor);
    EXPECT_TRUE(r.Sta(2).FFUsedCoor);
    EXPECT_TRUE(r.Sta(4).FFUsedCoor);
    EXPECT_FALSE(r.Sta(6).FFUsedCoor);
    for (int i : {1, 5}) {
        EXPECT_TRUE(r.Lnk(i).FFFixedAzimuth);
        EXPECT_TRUE(r.Lnk(i).FFShowHozDist);
        EXPECT_FALSE(r.Lnk(i).FFUseHozDist);
        EXPECT_NEAR(r.Lnk(i).FdObsHozDist, 100, kLenTolM);
    }
    EXPECT_NEAR(r.Lnk(1).FdFixedAzimuth, 90, kAngleTolDeg);
    EXPECT_NEAR(r.Lnk(5).FdFixedAzimuth, 90, kAngleTolDeg);
    // B and C are both control stations: their line takes its azimuth from them but keeps its
    // measured distance as an observation.
    EXPECT_NEAR(r.Lnk(3).FdFixedAzimuth, 180, kAngleTolDeg);
    EXPECT_TRUE(r.Lnk(3).FFUseHozDist);
}

TEST(Analysis, StartEndVariants)
{
    // Coordinates only in row 1: A starts, line 1 keeps its entered distance.
    auto r = Analyse({"A\t\t\t\t1000\t1000", "\t\t45.0000\t50", "B\t180", "\t\t\t10", "C\t180\t\t\t5\t5", "\t\t\t",
                      "D\t\t\t\t6\t6"});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.Sta(0).FFUsedCoor);
    EXPECT_TRUE(r.Lnk(1).FFUseHozDist && r.Lnk(1).FFShowHozDist);
    EXPECT_NEAR(r.Lnk(1).FdObsHozDist, 50, kLenTolM);
    EXPECT_NEAR(r.Lnk(1).FdFixedAzimuth, 45, kAngleTolDeg);

    // Coordinates only in row 3: B starts, line 1 is a sight line without distance.
    r = Analyse({"A", "\t\t45\t50", "B\t180\t\t\t1\t2", "\t\t\t10", "C\t180", "\t\t\t7", "D"});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.Sta(2).FFUsedCoor);
    EXPECT_FALSE(r.Sta(0).FFFixedCoordinate);
    EXPECT_FALSE(r.Lnk(1).FFUseHozDist || r.Lnk(1).FFShowHozDist);
    EXPECT_TRUE(r.Lnk(1).FFFixedAzimuth);
}

// Each line knows the stations it joins and whether a distance belongs to it: typed, derived from
// two control coordinates, or none on a sight line into a control station.
TEST(Analysis, LinesCarryTheirStationsAndDistanceFlags)
{
    struct Case {
        const char* name;
        bool a, b, c, d;                  ///< which end stations are control stations
        bool have1, show1, use1;          ///< the first line's three distance flags
        bool haveLast, showLast, useLast; ///< the closing line's
    };
    // clang-format off
    const Case cases[] = {
        {"AllFour",       true,  true,  true,  true,  true,  true,  false, true,  true,  false},
        {"OuterOnly",     true,  false, false, true,  true,  true,  true,  true,  true,  true},
        {"InnerOnly",     false, true,  true,  false, false, false, false, false, false, false},
        {"StartPairOnly", true,  true,  false, false, true,  true,  false, true,  true,  true},
    };
    // clang-format on
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto xy = [](bool fixed, const char* at) { return fixed ? std::string(at) : std::string("\t"); };
        const auto r = Analyse({"A\t\t\t\t" + xy(k.a, "0\t0"), "\t\t45\t50", "B\t180\t\t\t" + xy(k.b, "0\t100"),
                                "\t\t\t60", "X\t180", "\t\t\t70", "C\t180\t\t\t" + xy(k.c, "500\t500"), "\t\t30\t80",
                                "D\t\t\t\t" + xy(k.d, "600\t500")});
        ASSERT_TRUE(r.ok);
        const char* names[] = {"A", "B", "X", "C", "D"};
        for (int i = 1; i < r.list->Count(); i += 2) {
            EXPECT_EQ(r.Lnk(i).FszPrevStationName, names[(i - 1) / 2]);
            EXPECT_EQ(r.Lnk(i).FszNextStationName, names[(i + 1) / 2]);
        }
        const TInputLink& first = r.Lnk(1);
        const TInputLink& last = r.Lnk(7);
        EXPECT_EQ(std::tuple(first.FFHaveObsHozDist, first.FFShowHozDist, first.FFUseHozDist),
                  std::tuple(k.have1, k.show1, k.use1));
        EXPECT_EQ(std::tuple(last.FFHaveObsHozDist, last.FFShowHozDist, last.FFUseHozDist),
                  std::tuple(k.haveLast, k.showLast, k.useLast));
        for (int i : {3, 5}) // inner lines always have their typed distance
            EXPECT_TRUE(r.Lnk(i).FFHaveObsHozDist && r.Lnk(i).FFUseHozDist);
        for (int i = 0; i < r.list->Count(); i += 2)
            EXPECT_EQ(r.Sta(i).FFixedCoord.Elevation, 0);
    }
}

TEST(Analysis, TraverseTypeIsDecidedByTheClosingEnd)
{
    const std::vector<std::string> open = {"A\t\t\t\t0\t0", "\t\t\t", "B\t10\t\t\t0\t10", "\t\t\t5", "C\t20",
                                           "\t\t\t5",       "D"};
    EXPECT_EQ(Analyse(open).type, ttSideShot);
    auto dotted = open;
    dotted[5] = "\t\t.\t5";
    EXPECT_EQ(Analyse(dotted).type, ttSideShot);
    auto withAzimuth = open;
    withAzimuth[5] = "\t\t123.4530\t5";
    EXPECT_EQ(Analyse(withAzimuth).type, ttClosed);
}

TEST(Analysis, CellsThatCountAsEmpty)
{
    auto r = Analyse({"A\t\t\t\t1000\t0", "\t\t30\t12", "B\t0\t\t\t.\t.", "\t\t\t0", "C\t0", "\t\t\t5", "D"});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.Sta(0).FFFixedCoordinate); // a typed 0 is a coordinate
    EXPECT_EQ(r.Sta(0).FFixedCoord.East, 0);
    EXPECT_FALSE(r.Sta(2).FFFixedCoordinate); // "." leaves a number cell blank
    // A typed 0 is an observation like any other.
    EXPECT_EQ(r.Sta(2).FdObsHozAngle, 0);
    EXPECT_TRUE(r.Sta(2).FFShowHozAng);
    EXPECT_EQ(r.Lnk(3).FdObsHozDist, 0);
    EXPECT_TRUE(r.Lnk(3).FFUseHozDist);
}

// Lines the computation does not walk may stay blank: a sight line to a backsight without
// coordinates, the sight line into a control station, the foresight direction of a traverse
// closed on an azimuth alone.
TEST(Analysis, BlankLinesTheTraverseDoesNotWalk)
{
    const std::vector<std::string> cases[] = {
        {"A", "\t\t45", "B\t180\t\t\t1\t2", "\t\t\t10", "C\t180", "\t\t\t7", "D"},
        {"A", "\t\t45", "B\t180", "\t\t\t10", "C\t180", "\t\t\t7", "D"},
        {"A", "\t\t45", "B\t180\t\t\t1\t2", "\t\t\t10", "C\t180", "\t\t90", "D"},
        {"A\t\t\t\t1\t1", "", "B\t180\t\t\t1\t2", "\t\t\t10", "C\t180\t\t\t5\t5", "", "D\t\t\t\t6\t6"},
    };
    for (const auto& lines : cases)
        EXPECT_TRUE(Analyse(lines).ok) << lines[0] << " " << lines[1];
}

// The angle at an end station whose outer line leads nowhere (no control, no distance) carries
// nothing but that line's azimuth: left blank, the line shows no azimuth.
TEST(Analysis, BlankAngleTowardsALooseEndHidesThatAzimuth)
{
    auto r = Analyse({"A\t\t\t\t1\t1", "", "B\t90\t\t\t1\t2", "\t\t\t10", "C\t\t\t\t5\t5", "", "D"});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.Lnk(3).FFShowAzimuth);
    EXPECT_FALSE(r.Lnk(5).FFShowAzimuth);
    r = Analyse({"A", "", "B\t\t\t\t1\t2", "\t\t\t10", "C\t90", "\t\t30\t10", "D\t90\t\t\t5\t5", "", "E\t\t\t\t6\t6"});
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.Lnk(1).FFShowAzimuth);
    EXPECT_TRUE(r.Lnk(3).FFShowAzimuth);
    // Typed, the angle gives the line its azimuth as before.
    r = Analyse({"A\t\t\t\t1\t1", "", "B\t90\t\t\t1\t2", "\t\t\t10", "C\t0\t\t\t5\t5", "", "D"});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.Lnk(5).FFShowAzimuth);
}

TEST(Analysis, MinutesAndSecondsBelowSixtyAreRead)
{
    const auto ok = Analyse({"A", "\t\t359.5959", "B\t0.5959\t\t\t1\t2", "\t\t\t10", "C\t10.005999", "\t\t\t7", "D"});
    ASSERT_TRUE(ok.ok);
    EXPECT_NEAR(ok.Lnk(1).FdFixedAzimuth, 359 + 59 / 60.0 + 59 / 3600.0, kAngleTolDeg);
    EXPECT_NEAR(ok.Sta(2).FdObsHozAngle, 59 / 60.0 + 59 / 3600.0, kAngleTolDeg);
    EXPECT_NEAR(ok.Sta(4).FdObsHozAngle, 10 + 59.99 / 3600.0, kAngleTolDeg);
}

TEST(Analysis, BadCellNamesRowAndColumnAndLeavesListEmpty)
{
    struct {
        std::vector<std::string> lines;
        int col, row;
    } cases[] = {
        {{"A\t\t\t\t.\t5", "", "B", "", "C", "", "D"}, 5, 1}, // "." beside a given easting
        {{"A", "", "B\t12x", "", "C", "", "D"}, 2, 3},        // angle
        {{"A", "", "B", "\t\t\t1,5", "C", "", "D"}, 4, 4},    // thousands/comma in point format
        {{"A", "", "B", "", "C", "\t\tnorth", "D"}, 3, 6},    // azimuth
    };
    for (const auto& c : cases) {
        TInputAnalysis a;
        TInputList list;
        try {
            a.DataColumnAnalization(LayoutTableFromLines(c.lines), list);
            ADD_FAILURE() << "no error for row " << c.row;
        } catch (const ECellError& e) {
            EXPECT_EQ(e.Col(), c.col);
            EXPECT_EQ(e.Row(), c.row);
            EXPECT_NE(std::string(e.what()).find("row " + std::to_string(c.row)), std::string::npos);
        }
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(Analysis, ExtentAndRefusal)
{
    // Two or three named station rows would share the end pairs: refused with an empty list.
    EXPECT_FALSE(Analyse({"A", "", "B"}).ok);
    const auto three = Analyse({"A", "", "B", "", "C"});
    EXPECT_FALSE(three.ok);
    EXPECT_EQ(three.list->Count(), 0);
    // Below the extent only the free column and lone dots may hold anything.
    const auto r =
        Analyse({"A", "\t\t45", "B\t1", "\t\t\t1", "C\t1", "\t\t\t1", "D", "", "", "\t.", "\t\t\t\t\t\tnote"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.list->Count(), 7);
    // Inner stations' coordinate cells are never read.
    EXPECT_TRUE(
        Analyse({"A", "\t\t45", "B\t1", "\t\t\t1", "I\t0\t\t\tjunk\tjunk", "\t\t\t1", "C\t1", "\t\t\t1", "D"}).ok);
}

TEST(Analysis, FullGridOf999Stations)
{
    std::vector<std::string> lines;
    for (int s = 1; s <= 999; ++s) {
        lines.push_back("S" + std::to_string(s) + "\t180");
        if (s < 999)
            lines.push_back(s == 1 ? "\t\t45\t10" : "\t\t\t10");
    }
    lines.push_back("row 1999 is never read");
    const auto r = Analyse(lines);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.list->Count(), 1997);
    EXPECT_EQ(r.Sta(1996).FszStationName, "S999");
}

// Lines from another machine's project file or paste, and coordinates copied back from the
// computation table, read alike whatever the user's separator is.
TEST(Analysis, PointsAndTheTablesGroupedCoordinatesInEitherFormat)
{
    for (const char* sep : {".", ","}) {
        SCOPED_TRACE(sep);
        const auto r =
            Analyse({"A\t\t\t\t1,524,012.482\t1000", "\t\t45\t1", "B\t90.3", "\t\t\t12.25", "C\t1", "\t\t\t1", "D"},
                    TNumberFormat{sep});
        ASSERT_TRUE(r.ok);
        EXPECT_NEAR(r.Sta(0).FFixedCoord.North, 1524012.482, kLenTolM);
        EXPECT_NEAR(r.Sta(2).FdObsHozAngle, 90.5, kAngleTolDeg);
        EXPECT_NEAR(r.Lnk(3).FdObsHozDist, 12.25, kLenTolM);
    }
}

TEST(Analysis, UsersDecimalComma)
{
    const auto r = Analyse({"A\t\t\t\t1000,5\t1000", "\t\t45,3\t1", "B\t90,3", "\t\t\t12,25", "C\t1", "\t\t\t1", "D"},
                           TNumberFormat{","});
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.Lnk(1).FdFixedAzimuth, 45.5, kAngleTolDeg);
    EXPECT_NEAR(r.Sta(0).FFixedCoord.North, 1000.5, kLenTolM);
    EXPECT_NEAR(r.Sta(2).FdObsHozAngle, 90.5, kAngleTolDeg);
    EXPECT_NEAR(r.Lnk(3).FdObsHozDist, 12.25, kLenTolM);
}

namespace {

struct RefusalCase {
    const char* name;
    std::vector<std::string> lines;
    int col, row;         ///< the cell made current
    const char* contains; ///< in the sentence
};

class Refused : public ::testing::TestWithParam<RefusalCase> {};

/// Every station row of the grid named (999 stations, the last in row 1997), then rows 1998 and
/// 1999 as given.
std::vector<std::string> FullGridThen(const std::string& row1998, const std::string& row1999)
{
    std::vector<std::string> lines;
    for (int row = 1; row <= 1997; ++row)
        lines.push_back(row % 2 == 1 ? "S" + std::to_string((row + 1) / 2) : "");
    lines.push_back(row1998);
    lines.push_back(row1999);
    return lines;
}

} // namespace

// Typed values that would silently drop out of the traverse, and control lines without an
// azimuth, are refused naming the cell; the list stays empty.
TEST_P(Refused, NamesTheCellAndLeavesTheListEmpty)
{
    const RefusalCase& c = GetParam();
    TInputAnalysis a;
    TInputList list;
    try {
        a.DataColumnAnalization(LayoutTableFromLines(c.lines), list);
        FAIL() << "not refused";
    } catch (const ECellError& e) {
        EXPECT_EQ(e.Col(), c.col);
        EXPECT_EQ(e.Row(), c.row);
        EXPECT_NE(e.Text().find(c.contains), std::string::npos) << e.Text();
    }
    EXPECT_EQ(list.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(
        // The closing station's name forgotten while its coordinates are typed: it would close
        // one station early, on C, with a plausible ratio.
        RefusalCase{"UnnamedClosingStation",
                    {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
                     "D\t90\t\t\t900\t1200", "", "\t\t\t\t1000\t1200"},
                    TGridColumn::Station,
                    9,
                    "Station No. 5 has no name"},
        RefusalCase{"DistanceOnTheLegBelow",
                    {"A", "", "B", "", "C", "", "D", "\t\t\t12.5"},
                    TGridColumn::Station,
                    9,
                    "Station No. 5"},
        RefusalCase{"StationFarBelow",
                    {"A", "", "B", "", "C", "", "D", "", "", "", "", "", "F"},
                    TGridColumn::Station,
                    9,
                    "Station No. 5"},
        // Fewer than four named stations is no excuse for dropping what follows.
        RefusalCase{
            "ThirdStationUnnamed", {"A", "", "B", "", "", "", "D", "", "E"}, TGridColumn::Station, 5, "Station No. 3"},
        RefusalCase{"AngleOfAnUnnamedRow",
                    {"A", "", "B", "", "C", "", "D", "", "\t90"},
                    TGridColumn::Station,
                    9,
                    "Station No. 5"},
        // Below the grid's last station row there is no station to name: the row is named.
        RefusalCase{"DistanceInRow1998", FullGridThen("\t\t\t12.5", ""), TGridColumn::HozDist, 1998,
                    "Row 1998 is below"},
        RefusalCase{"NameInRow1999", FullGridThen("", "Z"), TGridColumn::Station, 1999,
                    "Row 1999 is below the last station the grid holds (station No. 999)"},
        // Two control stations typed on the same point: the line between them has no azimuth.
        RefusalCase{"BacksightOnTheStartStation",
                    {"A\t\t\t\t1000\t1100", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
                     "D\t90\t\t\t900\t1200", "", "E\t\t\t\t1000\t1200"},
                    TGridColumn::Northing,
                    3,
                    "Control stations A and B have the same coordinates"},
        RefusalCase{"ForesightOnTheClosingStation",
                    {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
                     "D\t90\t\t\t900\t1200", "", "E\t\t\t\t900\t1200"},
                    TGridColumn::Northing,
                    9,
                    "Control stations D and E"},
        // A blank angle or distance the computation needs; a lone "." is blank too.
        RefusalCase{"BlankAngleAtAnOccupiedStation",
                    {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C", "\t\t\t100",
                     "D\t90\t\t\t900\t1200", "", "E\t\t\t\t1000\t1200"},
                    TGridColumn::HozAngle,
                    5,
                    "The horizontal angle at station C is empty"},
        RefusalCase{"DotAngleAtTheFirstStation",
                    {"A", "\t\t90", "B\t.\t\t\t1\t1", "\t\t\t10", "C\t90", "\t\t\t10", "D"},
                    TGridColumn::HozAngle,
                    3,
                    "at station B is empty"},
        RefusalCase{"BlankInnerDistance",
                    {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "",
                     "D\t90\t\t\t900\t1200", "", "E\t\t\t\t1000\t1200"},
                    TGridColumn::HozDist,
                    6,
                    "The horizontal distance from C to D is empty"},
        RefusalCase{"BlankLastLegOfASideShot",
                    {"A", "\t\t90", "B\t90\t\t\t1\t1", "\t\t\t10", "C\t90", "\t\t\t.", "D"},
                    TGridColumn::HozDist,
                    6,
                    "from C to D is empty"},
        RefusalCase{"BlankFirstLegFromTheBacksight",
                    {"A\t\t\t\t1\t1", "\t\t90", "B\t90", "\t\t\t10", "C\t90", "\t\t\t10", "D"},
                    TGridColumn::HozDist,
                    2,
                    "from A to B is empty"},
        RefusalCase{"BlankLastLegIntoTheClosingControl",
                    {"A\t\t\t\t1\t1", "", "B\t90\t\t\t1\t2", "\t\t\t10", "C\t90", "", "D\t\t\t\t5\t5"},
                    TGridColumn::HozDist,
                    6,
                    "from C to D is empty"},
        // Closing controls without start coordinates: the traverse would be placed from (0, 0).
        RefusalCase{"ClosedWithoutStartCoordinates",
                    {"A", "\t\t90", "B\t270", "\t\t\t100", "C\t90", "\t\t\t100", "D\t90\t\t\t900\t1200", "",
                     "E\t\t\t\t1000\t1200"},
                    TGridColumn::Northing,
                    3,
                    "Neither the backsight station A nor the first station B has coordinates, but the traverse "
                    "closes on those of D"},
        RefusalCase{"OnlyTheForesightHasCoordinates",
                    {"A", "\t\t90", "B\t270", "\t\t\t100", "C\t90", "\t\t\t100", "D\t\t\t\t5\t5"},
                    TGridColumn::Northing,
                    3,
                    "closes on those of D"},
        // A side-shot without an azimuth on its first line would be carried from azimuth 0; one
        // typed further on is no start.
        RefusalCase{"SideShotWithoutCoordinatesOrAzimuth",
                    {"A", "", "B\t90", "\t\t\t10", "C\t90", "\t\t\t10", "D"},
                    TGridColumn::ControlAzi,
                    2,
                    "The first line A-B has no control azimuth, and A and B do not both have coordinates to give "
                    "one: give the Control Azimuth of the line A-B or the coordinates of both A and B"},
        RefusalCase{"SideShotFromTheBacksightWithoutAzimuth",
                    {"A\t\t\t\t1\t1", "\t\t.\t10", "B\t90", "\t\t\t10", "C\t90", "\t\t\t10", "D"},
                    TGridColumn::ControlAzi,
                    2,
                    "The first line A-B has no control azimuth"},
        RefusalCase{"SideShotWithAnAzimuthOnlyFurtherOn",
                    {"A", "", "B\t90\t\t\t1\t1", "\t\t30\t10", "C\t90", "\t\t\t10", "D"},
                    TGridColumn::ControlAzi,
                    2,
                    "The first line A-B has no control azimuth"},
        // A control coordinate typed in one cell only would be computed with 0 in the other: a
        // side-shot's azimuth, or a closing control, would move by the whole coordinate.
        RefusalCase{"EmptyEastingOfTheClosingControl",
                    {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
                     "D\t90\t\t\t900\t1200", "", "E\t\t\t\t1000\t"},
                    TGridColumn::Easting,
                    9,
                    "The Easting at station E is empty, but the traverse needs it: type the Easting, or clear the "
                    "Northing"},
        RefusalCase{"EmptyNorthingOfTheBacksight",
                    {"A\t\t\t\t\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100", "D"},
                    TGridColumn::Northing,
                    1,
                    "The Northing at station A is empty, but the traverse needs it: type the Northing, or clear the "
                    "Easting"},
        RefusalCase{"DotNorthingBesideAnEasting",
                    {"A", "\t\t90", "B\t270\t\t\t.\t1100", "\t\t\t100", "C\t90", "\t\t\t100", "D"},
                    TGridColumn::Northing,
                    3,
                    "The Northing at station B is empty"},
        RefusalCase{"EmptyCoordinateOfTheThirdOfFourStations",
                    {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90\t\t\t900", "",
                     "D\t\t\t\t900\t1200"},
                    TGridColumn::Easting,
                    5,
                    "The Easting at station C is empty"},
        // The end rows in grid order: the first bad cell is named, a number error before a blank.
        RefusalCase{"FirstEmptyCoordinateInGridOrder",
                    {"A\t\t\t\t1000\t", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
                     "D\t90\t\t\t\t1200", "", "E\t\t\t\t1000\t1200"},
                    TGridColumn::Easting,
                    1,
                    "The Easting at station A is empty"},
        RefusalCase{"NoNumberBeforeTheEmptyCell",
                    {"A\t\t\t\t1x00\t", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100", "D"},
                    TGridColumn::Northing,
                    1,
                    "\"1x00\" is not a valid floating point value"},
        // Minutes or seconds of 60 or more in DDD.MMSS are typing errors.
        RefusalCase{"SecondsOfAnAngle",
                    {"A", "\t\t90", "B\t212.3377\t\t\t1\t1", "\t\t\t10", "C\t90", "\t\t\t10", "D"},
                    TGridColumn::HozAngle,
                    3,
                    "The horizontal angle 212.3377 has 77.00 seconds"},
        RefusalCase{"MinutesOfAnAngle",
                    {"A", "\t\t90", "B\t90\t\t\t1\t1", "\t\t\t10", "C\t90.6", "\t\t\t10", "D"},
                    TGridColumn::HozAngle,
                    5,
                    "The horizontal angle 90.6 has 60 minutes"},
        RefusalCase{"SecondsOfAnAzimuth",
                    {"A", "\t\t10.0060", "B\t90\t\t\t1\t1", "\t\t\t10", "C\t90", "\t\t\t10", "D"},
                    TGridColumn::ControlAzi,
                    2,
                    "The azimuth 10.0060 has 60.00 seconds"}),
    [](const auto& info) { return std::string(info.param.name); });

// Typed values the computation does not read are listed with their cells, in grid order; the
// traverse is analysed as without them.
TEST(Analysis, UnusedValuesAreListedWithTheirCells)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::tuple<int, int, std::string>> unused; ///< column, row, the start of What
    };
    const Case cases[] = {
        {"worked example",
         {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100.010", "C\t90.0010", "\t\t\t99.990",
          "D\t90\t\t\t900\t1200", "", "E\t\t\t\t1000\t1200"},
         {}},
        {"coordinates of an inner station, angle of the last",
         {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90\t\t\t500\t600", "\t\t\t100",
          "D\t90\t\t\t900\t1200", "", "E\t45\t\t\t1000\t1200"},
         {{5, 5, "the Northing 500 of station C"},
          {6, 5, "the Easting 600 of station C"},
          {2, 9, "the Horizontal Angle 45 of station E"}}},
        {"azimuths and distances of lines between control stations",
         {"A\t\t\t\t1000\t1000", "\t\t90\t100", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
          "D\t90\t\t\t900\t1200", "\t\t0.0000\t100", "E\t\t\t\t1000\t1200"},
         {{3, 2, "the Control Azimuth 90 of the line A-B"},
          {4, 2, "the Horizontal Distance 100 of the line A-B"},
          {3, 8, "the Control Azimuth 0.0000 of the line D-E"},
          {4, 8, "the Horizontal Distance 100 of the line D-E"}}},
        {"four control stations: the inner line's azimuth too",
         {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t180\t100", "C\t90\t\t\t900\t1100", "",
          "D\t\t\t\t900\t1200"},
         {{3, 4, "the Control Azimuth 180 of the line B-C"}}},
        {"side-shot: azimuths past the first line",
         {"A", "\t\t90", "B\t90\t\t\t1\t1", "\t\t30\t10", "C\t90", "\t\t\t10", "D"},
         {{3, 4, "the Control Azimuth 30 of the line B-C"}}},
        {"distances of the end lines the traverse does not walk",
         {"A", "\t\t90\t55", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90\t\t\t900\t1100", "\t\t\t66", "D"},
         {{4, 2, "the Horizontal Distance 55 of the line A-B"}, {4, 6, "the Horizontal Distance 66 of the line C-D"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TInputAnalysis a;
        TInputList list;
        ASSERT_TRUE(a.DataColumnAnalization(LayoutTableFromLines(c.lines), list));
        ASSERT_EQ(a.FUnusedValues.size(), c.unused.size());
        for (std::size_t i = 0; i < c.unused.size(); ++i) {
            const auto& [col, row, what] = c.unused[i];
            EXPECT_EQ(a.FUnusedValues[i].Cell.Col, col) << i;
            EXPECT_EQ(a.FUnusedValues[i].Cell.Row, row) << i;
            EXPECT_EQ(a.FUnusedValues[i].What, what);
            EXPECT_FALSE(a.FUnusedValues[i].Why.empty());
        }
    }
}
