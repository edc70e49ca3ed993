// The traverse computation: the worked example, log sequences, each guarded fault, cross-checks.

#include "model/computation_fixture.h"

#include "model/SurveyTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

using namespace vm;
using namespace vm::test;

namespace {

constexpr double kCoordTolM = 1e-6;
constexpr double kAngleTolDeg = 0.001 / 3600; // 0.001"

/// Compares a result row field by field and names the field that differs.
void ExpectRow(const std::string& row, const std::vector<std::string>& expected)
{
    static const char* names[] = {"station",  "obs angle", "corr sec", "adj angle", "azimuth", "obs dist", "grid dist",
                                  "latitude", "departure", "corr lat", "corr dep",  "North",   "East"};
    const auto f = RowFields(row);
    ASSERT_EQ(f.count, kResultRowFieldCount) << row;
    for (std::size_t i = 0; i < kResultRowFieldCount; ++i)
        EXPECT_EQ(f.text[i], expected[i]) << "field " << i + 1 << " (" << names[i] << ")";
}

TDatumInfo WgsDatum()
{
    TDatumInfo wgs;
    wgs.SetcDatumIndex(1);
    wgs.SetdUserSemi(6378137.0);
    wgs.SetdUserFlat(298.25722);
    return wgs;
}

/// Log lines that open a step (no leading blank).
std::vector<std::string> Headings(const std::vector<std::string>& log)
{
    std::vector<std::string> h;
    for (const auto& l : log)
        if (!l.empty() && l[0] != ' ')
            h.push_back(l);
    return h;
}

} // namespace

// A second reservation after the first block is used up must keep that block: its items are
// still in the list (the sanitizer build reports a read of freed memory otherwise).
TEST(CalcList, ReservingAgainKeepsTheItemsOfAFullBlock)
{
    TCalcList list;
    list.ReserveItems(1, 1);
    list.NewStation().FszStationName = "first station, longer than a short string";
    list.NewLink().FdLat = 1.5;
    list.ReserveItems(1, 1);
    list.NewStation().FszStationName = "second";
    EXPECT_EQ(list.Station(0)->FszStationName, "first station, longer than a short string");
    EXPECT_EQ(list.Link(1)->FdLat, 1.5);
    EXPECT_EQ(list.Station(2)->FszStationName, "second");
}

TEST(InputList, InsertPlacesBeforeTheIndexAndRefusesOutsideTheList)
{
    const auto names = [](const TInputList& l) {
        std::string out;
        for (int i = 0; i < l.Count(); ++i)
            out += l.As<TInputStation>(i) ? l.As<TInputStation>(i)->FszStationName : "-";
        return out;
    };
    const auto station = [](const char* name) {
        auto s = std::make_unique<TInputStation>();
        s->FszStationName = name;
        return s;
    };
    struct Case {
        int index;
        const char* after; ///< stations by name, a link as "-"; empty: refused
    };
    // clang-format off
    const Case cases[] = {
        {0, "XAB"}, {1, "AXB"}, {2, "ABX"}, // 2 is the count: appended
        {-1, ""}, {3, ""}, {1 << 30, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TInputList list;
        list.AddStation(station("A"));
        list.AddStation(station("B"));
        if (*c.after) {
            list.InsertStation(c.index, station("X"));
            EXPECT_EQ(names(list), c.after);
        } else {
            EXPECT_THROW(list.InsertStation(c.index, station("X")), std::out_of_range);
            EXPECT_THROW(list.InsertLink(c.index, std::make_unique<TInputLink>()), std::out_of_range);
            EXPECT_EQ(names(list), "AB");
        }
    }
    TInputList list;
    EXPECT_THROW(list.InsertLink(0, nullptr), std::invalid_argument);
    EXPECT_EQ(list.Count(), 0);
    list.InsertLink(0, std::make_unique<TInputLink>());
    list.InsertStation(0, station("A"));
    EXPECT_EQ(names(list), "A-");
}

// A list built the long way (the end pairs appended, the inner stations inserted between them,
// a line inserted after every station but the last) computes as the analysed one.
TEST(InputList, BuiltByInsertingComputesAsTheAnalysedList)
{
    const auto analysed = Compute(kWorkedExample);
    ASSERT_TRUE(analysed->calc.FCanCompute);
    const TInputList& in = analysed->input;
    const int n = in.Count() / 2 + 1;
    TInputList built;
    for (int i : {0, 2, in.Count() - 3, in.Count() - 1})
        built.AddStation(std::make_unique<TInputStation>(*in.As<TInputStation>(i)));
    for (int k = 2; k < n - 2; ++k)
        built.InsertStation(k, std::make_unique<TInputStation>(*in.As<TInputStation>(2 * k)));
    for (int k = 1; k < n; ++k)
        built.InsertLink(2 * k - 1, std::make_unique<TInputLink>(*in.As<TInputLink>(2 * k - 1)));
    ASSERT_EQ(built.Count(), in.Count());
    TComputation c;
    ASSERT_TRUE(ComputeTraverse(c, built, ttClosed, {}, {}).Ok());
    EXPECT_EQ(c.FCalcStrs, analysed->calc.FCalcStrs);
}

// Elevation is neither typed nor computed, and no step gives a line a scale factor of its own:
// both stay 0 on the ground, on the grid with a factor and with the mean elevation. The lines
// keep the names of the stations they join.
TEST(InputList, ElevationAndLineScaleFactorStayZeroThroughTheRun)
{
    const struct {
        const char* name;
        std::vector<std::string> lines;
        UtmOptions utm;
    } runs[] = {
        {"Ground", kWorkedExample, {}},
        {"ConstantFactor", kWorkedExample, {.apply = true, .scale = 0.9996}},
        {"MeanElevation", kWorkedExampleOnUtm, {.apply = true, .meanElev = true, .elevation = 250}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const auto r = Compute(run.lines, run.utm);
        ASSERT_TRUE(r->calc.FCanCompute);
        const TCalcList& l = *r->calc.FCalcList;
        for (int i = 0; i < l.Count(); i += 2) {
            EXPECT_EQ(l.Station(i)->FFixedCoord.Elevation, 0);
            EXPECT_EQ(l.Station(i)->FAdjCoord.Elevation, 0);
        }
        for (int i = 1; i < l.Count(); i += 2) {
            EXPECT_EQ(l.Link(i)->FdScaleFactor, 0);
            EXPECT_EQ(l.Link(i)->FszPrevStationName, l.Station(i - 1)->FszStationName);
            EXPECT_EQ(l.Link(i)->FszNextStationName, l.Station(i + 1)->FszStationName);
        }
    }
}

TEST(WorkedExample, LogRowsAndSummary)
{
    const auto r = Compute(kWorkedExample);
    ASSERT_TRUE(r->calc.FCanCompute);
    const std::vector<std::string> log = {"FileName : test.trv",
                                          "Preparing data to compute traverse...",
                                          "  Total station = 5 stations.",
                                          "  Success...",
                                          "Assigning horizontrol coordinates...",
                                          "    Horizontal control : ",
                                          "    First station = B",
                                          "    Closed station = D",
                                          "  Success...",
                                          "Computing error angle...",
                                          "    Control azimuth : ",
                                          "    Number of control azimuth : 2",
                                          "    1) = 90.000000",
                                          "    2) = 0.000000",
                                          "    Correction angle : ",
                                          "    1) = -3.33 sec.",
                                          "  Success...",
                                          "Correcting horizontal angle...",
                                          "  Success...",
                                          "Adjusting azimuth...",
                                          "  Success...",
                                          "Computing latitude and departure...",
                                          "    Sum of observed horizontal distance = 200.000 m.",
                                          "  Success...",
                                          "Computing error Northing,error Easting, missclosure, closing ratio...",
                                          "    Error in Northing = 0.012 m.",
                                          "    Error in Easting = 0.008 m.",
                                          "    Miss closure = 0.014 m.",
                                          "    Closing ratio 1 : 13961 m.",
                                          "  Success...",
                                          "Correcting latitude,departure...",
                                          "  Success...",
                                          "Adjusting coordinates...",
                                          "  Success...",
                                          "Building output...",
                                          "  Success...",
                                          " "};
    EXPECT_EQ(r->log, log);

    ASSERT_EQ(r->calc.FCalcStrs.size(), 9u);
    ExpectRow(r->Row(0), {"A", "", "", "", "", "", "", "", "", "", "", "1000.00000000", "1000.00000000"});
    ExpectRow(r->Row(3), {"", "", "", "", "179.99907", "100.010", "", "-100.00999999", "0.00161621", "0.00580852",
                          "0.00419232", "", ""});
    ExpectRow(r->Row(4),
              {"C", "90.00278", "-3.33333", "90.00185", "", "", "", "", "", "", "", "899.99580853", "1100.00580853"});
    EXPECT_NEAR(r->Lnk(5).FdAdjAzi, 90.000926, 1e-6);
    EXPECT_NEAR(r->Sta(6).FAdjCoord.North, 900, kCoordTolM); // D closes on its control
    EXPECT_NEAR(r->Sta(6).FAdjCoord.East, 1200, kCoordTolM);

    const TSummaryResult& s = r->calc.FSummary;
    EXPECT_EQ(s.NumberOfStation, 9);
    ASSERT_EQ(s.ErrorAngles.size(), 1u);
    EXPECT_NEAR(s.ErrorAngles[0] * 3600, -10, 1e-6);
    EXPECT_NEAR(s.CorrAngles[0] * 3600, -10.0 / 3, 1e-6);
    EXPECT_NEAR(s.SumOfObservedDist, 200, kCoordTolM);
    EXPECT_NEAR(s.ErrorNorthing, 900 - 1000 + 100.011616, 1e-6); // control minus the summed latitudes
    EXPECT_NEAR(s.ErrorEasting, 1200 - 1100 - 99.991616, 1e-6);
    EXPECT_EQ(s.SumOfGridDist, 0);
    EXPECT_FALSE(s.UTMTraverse);
}

TEST(WorkedExample, SameResultsWithoutProgressHandler)
{
    const auto with = Compute(kWorkedExample);
    const auto without = Compute(kWorkedExample, {}, false);
    EXPECT_TRUE(without->log.empty());
    EXPECT_EQ(with->calc.FCalcStrs, without->calc.FCalcStrs);
}

TEST(WorkedExample, UsersDecimalSeparatorInLogAndRows)
{
    auto r = std::make_unique<TraverseRun>();
    TInputAnalysis a(TNumberFormat{","});
    std::vector<std::string> lines = kWorkedExample;
    for (auto& l : lines)
        std::replace(l.begin(), l.end(), '.', ',');
    ASSERT_TRUE(a.DataColumnAnalization(LayoutTableFromLines(lines), r->input));
    r->calc.FInputList = &r->input;
    r->calc.FFormat = TNumberFormat{","};
    r->calc.FOnProgress = [&](TComputation&, std::string& m) { r->log.push_back(m); };
    r->calc.Compute();
    EXPECT_TRUE(r->Logged("    Miss closure = 0,014 m."));
    EXPECT_EQ(RowFields(r->Row(4))[TResultField::North], "899,99580853");
}

TEST(LogSequence, ClosedUtmRunAndSideShotRun)
{
    UtmOptions utm;
    utm.apply = true;
    utm.meanElev = true;
    utm.elevation = 50;
    const auto closed = Compute(kWorkedExampleOnUtm, utm);
    ASSERT_TRUE(closed->calc.FCanCompute);
    EXPECT_EQ(Headings(closed->log),
              (std::vector<std::string>{
                  "FileName : test.trv", "Traverse is computed on UTM...", "Preparing data to compute traverse...",
                  "Assigning horizontrol coordinates...", "Computing error angle...", "Correcting horizontal angle...",
                  "Adjusting azimuth...", "Computing latitude and departure...",
                  "Computing error Northing,error Easting, missclosure, closing ratio...",
                  "Correcting latitude,departure...", "Adjusting coordinates...", "Building output..."}));
    EXPECT_EQ(closed->log.size(), 39u);
    EXPECT_EQ(closed->log[24],
              "    Sum of grid distance = " + FormatFixed(closed->calc.FSummary.SumOfGridDist, 3) + " m.");

    const std::vector<std::string> open = {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90",
                                           "\t\t\t100",           "D"};
    const auto side = Compute(open);
    ASSERT_TRUE(side->calc.FCanCompute);
    EXPECT_EQ(side->calc.FTraverseType, ttSideShot);
    EXPECT_EQ(Headings(side->log),
              (std::vector<std::string>{"FileName : test.trv", "Preparing data to compute traverse...",
                                        "Assigning horizontrol coordinates...", "Computing azimuth for sideshot...",
                                        "Computing latitude and departure...", "Adjusting coordinates...",
                                        "Building output..."}));
}

TEST(SideShot, NoCorrectionsAndNoErrors)
{
    const auto r =
        Compute({"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t50", "D"});
    ASSERT_TRUE(r->calc.FCanCompute);
    for (int i = 0; i < r->calc.FCalcList->Count(); ++i) {
        const auto f = RowFields(r->Row(i));
        EXPECT_EQ(f[TResultField::CorrectionSeconds], "") << "row " << i;
        EXPECT_EQ(f[TResultField::LatitudeCorrection], "") << "row " << i;
        EXPECT_EQ(f[TResultField::DepartureCorrection], "") << "row " << i;
    }
    EXPECT_EQ(RowFields(r->Row(2))[TResultField::ObservedAngle],
              RowFields(r->Row(2))[TResultField::AdjustedAngle]); // adjusted equals observed
    // B-C heads south (180), C-D east (90): C at (900, 1100), D at (900, 1150).
    EXPECT_NEAR(r->Sta(6).FAdjCoord.North, 900, kCoordTolM);
    EXPECT_NEAR(r->Sta(6).FAdjCoord.East, 1150, kCoordTolM);
    const TSummaryResult& s = r->calc.FSummary;
    EXPECT_TRUE(s.ErrorAngles.empty() && s.CorrAngles.empty());
    EXPECT_EQ(s.Misclosure, 0);
    EXPECT_EQ(s.ClosingRatio, 0);
    EXPECT_EQ(s.ErrorNorthing, 0);
    EXPECT_EQ(s.ErrorEasting, 0);
}

TEST(Refusal, ShortOrMalformedListsAreNotComputed)
{
    // Fewer than six items: only the opening lines, no list, no rows, zero summary.
    TInputList shortList;
    for (int i = 0; i < 5; ++i) {
        if (i % 2 == 0)
            shortList.AddStation(std::make_unique<TInputStation>());
        else
            shortList.AddLink(std::make_unique<TInputLink>());
    }
    for (bool utm : {false, true}) {
        TComputation c;
        std::vector<std::string> log;
        c.FOnProgress = [&](TComputation&, std::string& m) { log.push_back(m); };
        c.FUTMProj.SetApplyUTM(utm);
        c.FInputList = &shortList;
        c.Compute();
        EXPECT_FALSE(c.FCanCompute);
        EXPECT_EQ(log.size(), utm ? 3u : 2u);
        EXPECT_EQ(c.FCalcList, nullptr);
        EXPECT_TRUE(c.FCalcStrs.empty());
        EXPECT_EQ(c.FSummary.NumberOfStation, 0);
        EXPECT_FALSE(c.FSummary.UTMTraverse);
    }

    // Two stations in a row, and an even count, break the alternation every step relies on.
    TInputList twoStations;
    twoStations.AddStation(std::make_unique<TInputStation>());
    twoStations.AddStation(std::make_unique<TInputStation>());
    for (int i = 0; i < 5; ++i)
        twoStations.AddLink(std::make_unique<TInputLink>());
    TInputList even;
    for (int i = 0; i < 8; ++i) {
        if (i % 2 == 0)
            even.AddStation(std::make_unique<TInputStation>());
        else
            even.AddLink(std::make_unique<TInputLink>());
    }
    for (const TInputList* l : {&twoStations, &even}) {
        TComputation c;
        const TComputeOutcome outcome = ComputeTraverse(c, *l, ttClosed, {}, {});
        EXPECT_FALSE(c.FCanCompute);
        EXPECT_EQ(c.FCalcList, nullptr);
        EXPECT_EQ(outcome.Error, TComputeError::Refused);
        EXPECT_EQ(outcome.Reason, "The list does not alternate station and line: the traverse cannot be computed.");
    }
}

// Every caller learns from the outcome whether the traverse was computed, why not, and which
// cell to show; a refusal's reason is its log line without the indentation.
TEST(Refusal, OutcomeSaysWhyAndWhere)
{
    const std::vector<std::string> negative = {
        "A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t-100", "C\t90", "", "D"};
    std::vector<std::string> badAngle = kWorkedExample;
    badAngle[2] = "B\t12x\t\t\t1000\t1100";
    TUTMProjectionPacked scaleZero;
    scaleZero.SetApplyUTM(true);
    scaleZero.SetConstantScaleFactor(0);
    TUTMProjectionPacked meanElev;
    meanElev.SetApplyUTM(true);
    meanElev.SetUseMeanElev(true);
    std::vector<std::string> farNorth = kWorkedExampleOnUtm;
    farNorth[0] = "A\t\t\t\t10500000\t501000";
    std::vector<std::string> south = kWorkedExampleOnUtm;
    south[8] = "E\t\t\t\t-0.001\t501200";
    std::vector<std::string> halfEasting = kWorkedExample;
    halfEasting[6] = "D\t90.0000\t\t\t900";
    // Northern limit: GeographicLib's TransverseMercatorProj -k 0.9996 -e 6378137 1/298.25722
    // puts latitude 84, longitude 0 at northing 9328093.8303 m.
    const std::string northRange = "northings from 0 to 9328093 m: from the equator (no false northing) to latitude "
                                   "84 degrees north";
    const std::string offGrid = " lies off the UTM grid that the mean-elevation reduction is made for, which takes ";
    const struct {
        const char* name;
        std::vector<std::string> lines;
        TUTMProjectionPacked utm;
        TComputeError Error;
        std::string reason;
        std::optional<TGridCell> cell;
    } cases[] = {
        {"worked example", kWorkedExample, {}, TComputeError::None, "", std::nullopt},
        {"no number",
         badAngle,
         {},
         TComputeError::BadCell,
         "\"12x\" is not a valid floating point value",
         TGridCell{2, 3}},
        {"negative distance",
         negative,
         {},
         TComputeError::BadCell,
         "The horizontal distance -100 is negative: a distance must be 0 or more",
         TGridCell{4, 4}},
        {"three stations",
         {"A", "", "B", "", "C"},
         {},
         TComputeError::TooFewStations,
         "Only 3 stations are named, but a traverse needs at least four: name the stations No. 1 to 4",
         TGridCell{1, 7}},
        {"no station",
         {},
         {},
         TComputeError::TooFewStations,
         "No station is named, but a traverse needs at least four: name the stations No. 1 to 4",
         TGridCell{1, 1}},
        {"closing control without its Easting",
         halfEasting,
         {},
         TComputeError::BadCell,
         "The Easting at station D is empty, but the traverse needs it: type the Easting, or clear the Northing",
         TGridCell{6, 7}},
        // A local grid on a mean-elevation run: E 1000 lies 499 km west of the central meridian.
        {"local grid", kWorkedExample, meanElev, TComputeError::Refused,
         "The Easting 1000 of station A" + offGrid +
             "eastings from 100000 to 900000 m: within 400 km of the central meridian",
         TGridCell{6, 1}},
        {"beyond 84 degrees north", farNorth, meanElev, TComputeError::Refused,
         "The Northing 10500000 of station A" + offGrid + northRange, TGridCell{5, 1}},
        {"south of the equator", south, meanElev, TComputeError::Refused,
         "The Northing -0.001 of station E" + offGrid + northRange, TGridCell{5, 9}},
        {"on the UTM grid", kWorkedExampleOnUtm, meanElev, TComputeError::None, "", std::nullopt},
        {"scale factor 0", kWorkedExample, scaleZero, TComputeError::Refused,
         "The constant scale factor 0 is not greater than 0: grid distances cannot be computed.", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TComputation calc;
        std::vector<std::string> log;
        calc.FOnProgress = [&](TComputation&, std::string& m) { log.push_back(m); };
        TInputAnalysis analysis;
        TInputList list;
        const TComputeOutcome outcome =
            ComputeTraverse(calc, analysis, LayoutTableFromLines(c.lines), list, c.utm, WgsDatum());
        EXPECT_EQ(outcome.Ok(), c.Error == TComputeError::None);
        EXPECT_EQ(outcome.Error, c.Error);
        EXPECT_EQ(outcome.Reason, c.reason);
        ASSERT_EQ(outcome.Cell.has_value(), c.cell.has_value());
        if (c.cell) {
            EXPECT_EQ(outcome.Cell->Col, c.cell->Col);
            EXPECT_EQ(outcome.Cell->Row, c.cell->Row);
        }
        if (c.Error == TComputeError::BadCell) {
            EXPECT_TRUE(log.empty()) << "a refused cell is not computed";
        }
        if (c.Error == TComputeError::Refused) {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(),
                      "    " + c.reason + (c.cell ? " (" + GridCellDescription(c.cell->Col, c.cell->Row) + ")." : ""));
        }
    }
}

// Carried azimuth 359.99972 (just below north) against a fixed 0.00028 (just above): the error
// is +2", not about -360 degrees spread over the angles. The closing end has no coordinate.
const std::vector<std::string> kAcrossNorth = {
    "A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t359.5959", "\t\t\t100", "D\t180",
    "\t\t0.0001",          "E"};

TEST(Faults, AngularErrorAcrossNorthIsFolded)
{
    const auto r = Compute(kAcrossNorth);
    ASSERT_TRUE(r->calc.FCanCompute);
    ASSERT_EQ(r->calc.FSummary.ErrorAngles.size(), 1u);
    EXPECT_NEAR(r->calc.FSummary.ErrorAngles[0], 2.0 / 3600, kAngleTolDeg);
    EXPECT_NEAR(r->Sta(4).FdCorrAng, 2.0 / 3600 / 3, kAngleTolDeg);
    EXPECT_NEAR(r->Lnk(7).FdAdjAzi, 1.0 / 3600, kAngleTolDeg); // closes on the fixed azimuth
}

TEST(Faults, NoControlCoordinateAtTheEndIsNotClosedOntoOrigin)
{
    const auto r = Compute(kAcrossNorth);
    ASSERT_TRUE(r->calc.FCanCompute);
    EXPECT_TRUE(r->Logged("    Closed station = E"));
    EXPECT_TRUE(r->Logged("    The first or the closing station has no control coordinate: "
                          "no linear misclosure, no compass rule."));
    EXPECT_FALSE(r->Logged("Correcting latitude,departure..."));
    EXPECT_EQ(r->calc.FSummary.Misclosure, 0);
    EXPECT_EQ(r->calc.FSummary.ErrorNorthing, 0);
    EXPECT_EQ(r->calc.FSummary.ClosingRatio, 0);
    // The coordinates are carried from B, not pulled towards (0, 0).
    EXPECT_NEAR(r->Sta(4).FAdjCoord.North, 900, 1e-3);
    EXPECT_NEAR(r->Sta(4).FAdjCoord.East, 1100, 1e-3);
    EXPECT_NEAR(r->Sta(6).FAdjCoord.North, 1000, 1e-2);
}

TEST(Faults, OneFixedAzimuthIsCarriedThroughTheObservedAngles)
{
    // Only line A-B has a fixed azimuth (from the coordinates); the traverse closes on D.
    const auto r = Compute({"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
                            "D\t\t\t\t900\t1200", "", "E"});
    ASSERT_TRUE(r->calc.FCanCompute);
    EXPECT_TRUE(r->Logged("    Only one control azimuth: azimuths are carried from it without angular adjustment."));
    EXPECT_NEAR(r->Lnk(3).FdAdjAzi, 180, kAngleTolDeg);
    EXPECT_NEAR(r->Lnk(5).FdAdjAzi, 90, kAngleTolDeg);
    EXPECT_EQ(r->Sta(2).FdCorrAng, 0);
    EXPECT_EQ(RowFields(r->Row(2))[TResultField::AdjustedAngle], "270.00000"); // adjusted angle shows the observed one
    EXPECT_NEAR(r->Sta(6).FAdjCoord.North, 900, kCoordTolM);
    EXPECT_NEAR(r->Sta(6).FAdjCoord.East, 1200, kCoordTolM);
}

TEST(Faults, ClosedTraverseWithoutFixedAzimuthIsRefused)
{
    const auto r =
        Compute({"A", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100", "D\t\t\t\t900\t1200", "", "E"});
    EXPECT_FALSE(r->calc.FCanCompute);
    EXPECT_EQ(r->calc.FCalcList, nullptr);
    EXPECT_TRUE(r->calc.FCalcStrs.empty());
    EXPECT_TRUE(r->Logged("    No control azimuth: a closed traverse needs at least one line with a control azimuth."));
}

TEST(Faults, CompassRuleCorrectsEveryWalkedLine)
{
    // D has no coordinate: the traverse ends on the foresight E, over line D-E.
    const auto r = Compute({"A\t\t\t\t1000\t1000", "", "B\t270.0000\t\t\t1000\t1100", "\t\t\t100.010", "C\t90.0010",
                            "\t\t\t99.990", "D\t90.0000", "\t\t0.0000\t100", "E\t\t\t\t1000\t1200"});
    ASSERT_TRUE(r->calc.FCanCompute);
    EXPECT_TRUE(r->Logged("    Closed station = E"));
    EXPECT_NE(r->Lnk(7).FdCorrLat, 0);
    EXPECT_NEAR(r->Sta(8).FAdjCoord.North, 1000, kCoordTolM);
    EXPECT_NEAR(r->Sta(8).FAdjCoord.East, 1200, kCoordTolM);
}

TEST(Faults, MeasuredStartLineKeepsItsDistanceOnTheGrid)
{
    UtmOptions utm;
    utm.apply = true;
    utm.scale = 0.9996;
    // A alone is fixed at the start: line A-B is a measured line.
    const auto r = Compute(
        {"A\t\t\t\t0\t0", "\t\t90\t50", "B\t180", "\t\t\t50", "C\t180\t\t\t0\t100", "", "D\t\t\t\t0\t200"}, utm);
    ASSERT_TRUE(r->calc.FCanCompute);
    EXPECT_TRUE(r->Logged("    First station = A"));
    const auto f = RowFields(r->Row(1));
    EXPECT_EQ(f[TResultField::ObservedDistance], "50.000");
    EXPECT_EQ(f[TResultField::GridDistance], FormatFixed(50 * 0.9996, 8));
    // The closing line joins two control stations: its derived distance is no observation.
    EXPECT_EQ(RowFields(r->Row(5))[TResultField::ObservedDistance], "");
}

TEST(Faults, PolygonClosingStationWithoutCoordinateShowsTheFirstStation)
{
    const auto r = Compute({"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
                            "X\t90\t\t\t900\t1200", "", "B"});
    ASSERT_TRUE(r->calc.FCanCompute);
    const auto f = RowFields(r->Row(8));
    EXPECT_EQ(f[TResultField::North], "1000.00000000");
    EXPECT_EQ(f[TResultField::East], "1100.00000000");
}

TEST(Faults, DivisionByZeroAndBadEllipsoidAreRefused)
{
    std::vector<std::string> zero = kWorkedExample;
    zero[3] = "\t\t\t0";
    zero[5] = "\t\t\t0";
    auto r = Compute(zero);
    EXPECT_FALSE(r->calc.FCanCompute);
    EXPECT_TRUE(r->Logged("    The total distance is 0: the compass rule cannot distribute the misclosure."));

    for (auto [semi, inv] : {std::pair{0.0, 0.0}, std::pair{6378137.0, 0.0}, std::pair{-1.0, 298.0}}) {
        UtmOptions utm;
        utm.apply = true;
        utm.meanElev = true;
        utm.datum = kUserDefinedDatum;
        utm.semi = semi;
        utm.invFlat = inv;
        r = Compute(kWorkedExample, utm);
        EXPECT_FALSE(r->calc.FCanCompute) << semi << " " << inv;
        EXPECT_TRUE(r->calc.FCalcStrs.empty());
    }
    // A constant scale factor does not need the ellipsoid.
    UtmOptions scale;
    scale.apply = true;
    scale.datum = kUserDefinedDatum;
    EXPECT_TRUE(Compute(kWorkedExample, scale)->calc.FCanCompute);
}

TEST(CrossCheck, ForwardsAndBackwardsCloseTheSame)
{
    const auto fwd = Compute(kWorkedExample);
    // E, D, C, B, A with the angles turned the other way (360 - angle) and the legs reversed.
    const auto back = Compute({"E\t\t\t\t1000\t1200", "", "D\t270.0000\t\t\t900\t1200", "\t\t\t99.990", "C\t269.5950",
                               "\t\t\t100.010", "B\t90.0000\t\t\t1000\t1100", "", "A\t\t\t\t1000\t1000"});
    ASSERT_TRUE(fwd->calc.FCanCompute && back->calc.FCanCompute);
    EXPECT_NEAR(back->calc.FSummary.Misclosure, fwd->calc.FSummary.Misclosure, kCoordTolM);
    EXPECT_NEAR(back->calc.FSummary.ErrorAngles[0], -fwd->calc.FSummary.ErrorAngles[0], kAngleTolDeg);
    EXPECT_NEAR(back->Sta(4).FAdjCoord.North, fwd->Sta(4).FAdjCoord.North, kCoordTolM);
    EXPECT_NEAR(back->Sta(4).FAdjCoord.East, fwd->Sta(4).FAdjCoord.East, kCoordTolM);
}

TEST(CrossCheck, UtmWithScaleFactorOneMatchesThePlainRun)
{
    UtmOptions utm;
    utm.apply = true;
    utm.scale = 1;
    const auto plain = Compute(kWorkedExample);
    const auto grid = Compute(kWorkedExample, utm);
    ASSERT_TRUE(grid->calc.FCanCompute);
    for (int i = 0; i < 9; ++i) {
        const auto a = RowFields(plain->Row(i));
        const auto b = RowFields(grid->Row(i));
        for (TResultField f : {TResultField::Latitude, TResultField::Departure, TResultField::LatitudeCorrection,
                               TResultField::DepartureCorrection, TResultField::North, TResultField::East})
            EXPECT_EQ(a[f], b[f]) << "row " << i << " field " << FieldIndex(f) + 1;
    }
    EXPECT_EQ(grid->calc.FSummary.MeanLatitude, 0);
    EXPECT_NEAR(grid->calc.FSummary.SumOfGridDist, 200, kCoordTolM);
}

TEST(UtmReduction, GridDistanceEdgeCases)
{
    TDatumInfo wgs;
    wgs.SetdUserSemi(6378137.0);
    wgs.SetdUserFlat(298.25722);
    TEllipsoid e;
    ASSERT_TRUE(InitSpheroidValue(wgs, e));
    EXPECT_NEAR(e.AA * std::sqrt(1 - e.E2), 6356752.3, 0.1); // the semi-minor axis
    // The record's other constants, as the reduction's derivation names them.
    EXPECT_EQ(e.K0, 0.9996);
    EXPECT_EQ(e.FInv, 298.25722);
    EXPECT_DOUBLE_EQ(e.FF, 1 / 298.25722);
    EXPECT_NEAR(e.BB, 6356752.3, 0.1);
    EXPECT_NEAR(e.E2T, e.E2 / (1 - e.E2), 1e-15);
    EXPECT_NEAR(e.NN, (e.AA - e.BB) / (e.AA + e.BB), 1e-15);
    TDatumInfo none; // no ellipsoid: every constant but K0 stays 0
    none.SetdUserSemi(6378137.0);
    none.SetdUserFlat(0);
    TEllipsoid z;
    EXPECT_FALSE(InitSpheroidValue(none, z));
    EXPECT_EQ(std::tuple(z.AA, z.BB, z.NN, z.FInv, z.FF, z.E2, z.E2T), std::tuple(0., 0., 0., 0., 0., 0., 0.));
    double phi = -1;
    EXPECT_NEAR(ComputeGridDist(1e6, 500000, 1000, 0, 0, phi, e), 999.6, 1e-9);
    EXPECT_LT(ComputeGridDist(1e6, 500000, 1000, 0, 500, phi, e), 999.6);
    ComputeGridDist(0, 400000, 100, 0, 0, phi, e);
    EXPECT_EQ(phi, 0);
    // Due north: x2 = x1, so the scale is k0 (1 + x^2 / 2R^2).
    const double lat = EstimateLatitude(e, 2e6);
    const double s = std::sin(lat);
    const double rr = e.AA * std::sqrt(1 - e.E2) / (1 - e.E2 * s * s);
    EXPECT_NEAR(ComputeGridDist(2e6, 600000, 100, 0, 0, phi, e), 100 * 0.9996 * (1 + 1e10 / (2 * rr * rr)), 1e-9);
}

// Reference values worked out by hand from the reduction formulas (R = 6359095.3946 m at the
// footpoint latitude of N 1500000): each 250 m of elevation shortens the 1000 m line by 39.3 mm.
TEST(UtmReduction, MeanElevationReducesByItsFullTerm)
{
    TDatumInfo wgs;
    wgs.SetdUserSemi(6378137.0);
    wgs.SetdUserFlat(298.25722);
    TEllipsoid e;
    ASSERT_TRUE(InitSpheroidValue(wgs, e));
    const struct {
        double elevation, grid;
    } cases[] = {{0, 999.7242151692437}, {500, 999.6456092691157}, {1000, 999.5670033689951}};
    for (const auto& c : cases) {
        double phi = 0;
        EXPECT_NEAR(ComputeGridDist(1.5e6, 600000, 1000, 30, c.elevation, phi, e), c.grid, 1e-9) << c.elevation;
        EXPECT_NEAR(phi, 0.23681415283621327, 1e-12);
    }
}

// GeographicLib's exact transverse Mercator gives the point scale factor; Simpson's rule over
// start, middle and end of a 200 m line is the integrated scale our grid distance must match.
// The reduction takes the scale as k0 (1 + x^2 / 2R^2), without the k0^2 under x^2 of the exact
// series: 1e-7 relative out to about 90 km from the central meridian, 4e-7 at 200 km.
TEST(UtmReduction, AgreesWithGeographicLib)
{
    const char* tool = "/usr/bin/TransverseMercatorProj";
    if (std::FILE* f = std::fopen(tool, "r"))
        std::fclose(f);
    else if (std::getenv("CI"))
        FAIL() << tool << " missing (geographiclib-tools)";
    else
        GTEST_SKIP() << tool << " missing";

    auto pointScale = [&](double x, double y) {
        const std::string cmd = "echo '" + std::to_string(x) + " " + std::to_string(y) + "' | " + tool +
                                " -k 0.9996 -e 6378137 1/298.25722 -r -p 12";
        std::FILE* p = popen(cmd.c_str(), "r");
        double lat = 0, lon = 0, gamma = 0, k = 0;
        const int n = std::fscanf(p, "%lf %lf %lf %lf", &lat, &lon, &gamma, &k);
        pclose(p);
        EXPECT_EQ(n, 4);
        return k;
    };
    TDatumInfo wgs;
    wgs.SetdUserSemi(6378137.0);
    wgs.SetdUserFlat(298.25722);
    TEllipsoid e;
    ASSERT_TRUE(InitSpheroidValue(wgs, e));
    constexpr double kLen = 200; // metres
    struct {
        double x, y, az, tol;
    } points[] = {{0, 3e6, 30, 1e-7},      {-90000, 1.5e6, 90, 1e-7}, {60000, 5e6, 135, 1e-7},
                  {85000, 8e5, 250, 1e-7}, {-40000, 6.5e6, 10, 1e-7}, {200000, 8e5, 250, 5e-7}};
    for (const auto& pt : points) {
        const double dx = kLen * 0.9996 * std::sin(DegToRad(pt.az));
        const double dy = kLen * 0.9996 * std::cos(DegToRad(pt.az));
        const double k =
            (pointScale(pt.x, pt.y) + 4 * pointScale(pt.x + dx / 2, pt.y + dy / 2) + pointScale(pt.x + dx, pt.y + dy)) /
            6;
        double phi = 0;
        const double grid = ComputeGridDist(pt.y, pt.x + 500000, kLen, pt.az, 0, phi, e);
        EXPECT_NEAR(grid / (kLen * k), 1.0, pt.tol) << "x " << pt.x << " y " << pt.y;
    }
}

// ---- hostile and unusual input: no row, summary field or log line ever holds INF or NaN ----

namespace {

/// Whether `text` holds a non-finite number as FormatFixed or to_chars would write it.
bool ShowsNonFinite(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("inf") != std::string::npos || text.find("nan") != std::string::npos;
}

struct HostileCase {
    const char* name;
    std::vector<std::string> lines;
    UtmOptions utm;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class Hostile : public testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, NoNonFiniteValueIsShown)
{
    const HostileCase& c = GetParam();
    const auto r = Compute(c.lines, c.utm);
    for (const auto& line : r->log)
        EXPECT_FALSE(ShowsNonFinite(line)) << line;
    for (const auto& row : r->calc.FCalcStrs) {
        EXPECT_FALSE(ShowsNonFinite(row)) << row;
        const auto f = RowFields(row);
        if (!f[TResultField::Azimuth].empty()) { // every shown azimuth lies in one turn
            EXPECT_LT(std::stod(std::string(f[TResultField::Azimuth])), 360.0) << row;
        }
    }
    if (r->calc.FCalcList) {
        for (int i = 1; i < r->calc.FCalcList->Count(); i += 2)
            EXPECT_TRUE(r->Lnk(i).FdAdjAzi >= 0 && r->Lnk(i).FdAdjAzi < 360) << r->Lnk(i).FdAdjAzi;
    }
    const TSummaryResult& s = r->calc.FSummary;
    for (double v : {s.MeanLatitude, s.MeanElevation, s.SumOfObservedDist, s.SumOfGridDist, s.ErrorNorthing,
                     s.ErrorEasting, s.Misclosure, s.ClosingRatio})
        EXPECT_TRUE(std::isfinite(v));
    for (const auto* a : {&s.ErrorAngles, &s.CorrAngles})
        for (double v : *a)
            EXPECT_TRUE(std::isfinite(v));
}

const std::string kTail[] = {"\t\t\t100", "C\t90", "\t\t\t100", "D\t90\t\t\t900\t1200", "", "E\t\t\t\t1000\t1200"};

const std::vector<std::string> kOverflowingSum = {"A\t\t\t\t1000\t1000",  "",      "B\t270\t\t\t1000\t1100",
                                                  "\t\t\t1.7e308",        "C\t90", "\t\t\t1.7e308",
                                                  "D\t90\t\t\t900\t1200", "",      "E\t\t\t\t1000\t1200"};

std::vector<std::string> WithHead(std::string a, std::string ab, std::string b, std::string bc = "\t\t\t100")
{
    std::vector<std::string> v{std::move(a), std::move(ab), std::move(b), std::move(bc)};
    v.insert(v.end(), std::begin(kTail) + 1, std::end(kTail));
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Hostile,
    testing::Values(
        // Guards: squares of these overflowing to infinity in the first line's distance.
        HostileCase{"hugeControlCoordinates", WithHead("A\t\t\t\t1.4e154\t1000", "", "B\t270\t\t\t1000\t1.4e154"), {}},
        HostileCase{
            "coordinatesWhoseDistanceOverflows", WithHead("A\t\t\t\t1.7e308\t0", "", "B\t270\t\t\t-1.7e308\t0"), {}},
        HostileCase{"angleOf1e300", WithHead("A\t\t\t\t1000\t1000", "", "B\t1e300\t\t\t1000\t1100"), {}},
        HostileCase{"controlAzimuthOf1e300", WithHead("A", "\t\t1e300", "B\t270\t\t\t1000\t1100"), {}},
        HostileCase{"distancesSummingPastTheLargestDouble", kOverflowingSum, {}},
        HostileCase{"sideShotWithHugeDistance",
                    {"A", "\t\t90", "B\t90\t\t\t0\t0", "\t\t\t1e308", "C\t90", "\t\t\t1e308", "D"},
                    {}},
        HostileCase{"scaleFactorOf1e308", WithHead("A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100"),
                    UtmOptions{true, false, 0, 1e308}},
        HostileCase{"meanElevationNearTheEarthRadius", WithHead("A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100"),
                    UtmOptions{true, true, 6.4e6}},
        HostileCase{"meanElevationOfInfinity", WithHead("A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100"),
                    UtmOptions{true, true, HUGE_VAL}},
        HostileCase{"userEllipsoidOf1e308", WithHead("A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100"),
                    UtmOptions{true, true, 0, 1, kUserDefinedDatum, 1e308, 298}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(Hostile, NonFiniteValuesRefuseTheRunWithAReason)
{
    const auto r = Compute(kOverflowingSum);
    EXPECT_FALSE(r->calc.FCanCompute);
    EXPECT_TRUE(r->calc.FCalcStrs.empty());
    EXPECT_TRUE(r->Logged("    A computed value is out of range: check the distances and coordinates."));
    const auto u = Compute(kWorkedExample, UtmOptions{true, true, std::nan("")});
    EXPECT_FALSE(u->calc.FCanCompute);
    EXPECT_TRUE(u->Logged("    A UTM setting is not a finite number: check the UTM settings."));
}

TEST(Hostile, AzimuthsOfHugeAnglesStayInOneTurn)
{
    const auto r = Compute(WithHead("A\t\t\t\t1000\t1000", "", "B\t1e300\t\t\t1000\t1100"));
    ASSERT_TRUE(r->calc.FCanCompute);
    for (int i = 1; i < r->calc.FCalcList->Count(); i += 2) {
        EXPECT_GE(r->Lnk(i).FdAdjAzi, 0);
        EXPECT_LT(r->Lnk(i).FdAdjAzi, 360);
        EXPECT_LE(RowFields(r->Row(i))[TResultField::Azimuth].size(), 9u) << r->Row(i); // "359.99999" at most
    }
}

TEST(Hostile, NegativeDistanceIsRefusedNamingTheCell)
{
    TInputList list;
    TInputAnalysis analysis;
    try {
        analysis.DataColumnAnalization(
            LayoutTableFromLines(WithHead("A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t-100")), list);
        FAIL() << "a negative distance was taken";
    } catch (const ECellError& e) {
        EXPECT_EQ(e.Row(), 4);
        EXPECT_EQ(e.Col(), TGridColumn::HozDist);
        EXPECT_STREQ(e.what(),
                     "The horizontal distance -100 is negative: a distance must be 0 or more (row 4, column 4)");
    }
    EXPECT_EQ(list.Count(), 0);
}

// A loop that closes exactly in theory leaves floating-point noise (3.8e-14 m gave "Closing ratio
// 1 : 2611942160735616 m."); noise counts as no misclosure, a real fraction of a millimetre keeps
// its ratio.
TEST(Misclosure, NoiseIsZeroButASmallRealErrorKeepsItsRatio)
{
    auto loop = [](const char* lastSide) {
        return std::vector<std::string>{"D",
                                        "\t\t33.3333",
                                        "A\t90\t\t\t1000.123\t2000.456",
                                        "\t\t\t123.456",
                                        "B\t90",
                                        "\t\t\t234.567",
                                        "C\t90",
                                        "\t\t\t123.456",
                                        "D\t90",
                                        lastSide,
                                        "A\t\t\t\t1000.123\t2000.456"};
    };
    const auto exact = Compute(loop("\t\t\t234.567"));
    ASSERT_TRUE(exact->calc.FCanCompute);
    double sumLat = 0;
    for (std::int32_t i = 1; i < exact->calc.FCalcList->Count(); i += 2)
        sumLat += exact->Lnk(i).FdLat;
    EXPECT_NE(sumLat, 0);                          // the noise is there...
    EXPECT_EQ(exact->calc.FSummary.Misclosure, 0); // ...and counts as none
    EXPECT_EQ(exact->calc.FSummary.ErrorNorthing, 0);
    EXPECT_EQ(exact->calc.FSummary.ClosingRatio, 0);
    EXPECT_TRUE(ExactClosure(exact->calc.FSummary));
    EXPECT_TRUE(exact->Logged("    Closing ratio exact (no misclosure)."));

    const auto real = Compute(loop("\t\t\t234.5675")); // 0.5 mm too long
    ASSERT_TRUE(real->calc.FCanCompute);
    EXPECT_NEAR(real->calc.FSummary.Misclosure, 0.0005, 1e-9);
    EXPECT_NEAR(real->calc.FSummary.ClosingRatio, 716.0465 / 0.0005, 1);
    EXPECT_FALSE(ExactClosure(real->calc.FSummary));
    // Without a linear check there is no closure to call exact.
    EXPECT_FALSE(ExactClosure(Compute(kAcrossNorth)->calc.FSummary));
}

// A north azimuth carried to 359.9999972 would be written "360.00000", and 359.99999 reads as
// 360-00'00.0" in every output that shows it in degrees, minutes and seconds: both are 0.
TEST(ResultRow, AzimuthThatRoundsToAFullTurnIsWrittenAsZero)
{
    const struct {
        const char* azimuth;
        const char* field;
    } cases[] = {{"359.595999", "0.00000"}, {"359.595996", "0.00000"}, {"359.595994", "359.99998"}, {"0", "0.00000"}};
    for (const auto& c : cases) {
        const auto r =
            Compute({"A", std::string("\t\t") + c.azimuth, "B\t180\t\t\t0\t0", "\t\t\t10", "C\t180", "\t\t\t10", "D"});
        ASSERT_TRUE(r->calc.FCanCompute) << c.azimuth;
        for (int i : {1, 3, 5})
            EXPECT_EQ(RowFields(r->Row(i))[TResultField::Azimuth], c.field) << c.azimuth << " line " << i;
    }
}

// A row's numbers are packed: every set of up to seven number fields reads back exactly, by field,
// with the other fields absent; an eighth number or one added out of field order is refused and
// leaves the row as it was.
TEST(ResultRow, NumbersReadBackByField)
{
    for (unsigned mask = 0; mask < (1u << kResultRowFieldCount); mask += 2) { // field 0 is the name
        TResultNumbers n;
        std::size_t added = 0;
        std::size_t refused = 0;
        for (std::size_t f = 1; f < kResultRowFieldCount; ++f) {
            if (!(mask & (1u << f)))
                continue;
            if (added == kMaxResultRowNumbers) {
                EXPECT_THROW(n.Add(static_cast<TResultField>(f), -1.0), std::logic_error);
                ++refused;
                continue;
            }
            n.Add(static_cast<TResultField>(f), 1000.0 * f + 0.125);
            ++added;
        }
        for (std::size_t f = 0, seen = 0; f < kResultRowFieldCount; ++f) {
            const bool held = (mask & (1u << f)) && seen++ < kMaxResultRowNumbers;
            ASSERT_EQ(n[f].has_value(), held) << "fields " << mask << ", field " << f;
            if (held) {
                EXPECT_EQ(*n[static_cast<TResultField>(f)], 1000.0 * f + 0.125);
            }
        }
        if (added > 0 && !(mask & 2)) {
            EXPECT_THROW(n.Add(TResultField::ObservedAngle, -1.0), std::logic_error) << "fields " << mask;
            EXPECT_FALSE(n[TResultField::ObservedAngle].has_value());
        }
        EXPECT_EQ(refused, added == kMaxResultRowNumbers ? std::popcount(mask) - added : 0) << "fields " << mask;
    }
    EXPECT_FALSE(TResultNumbers{}[kResultRowFieldCount].has_value());
}

// A typed 0 is an observation: the angle 0 turns the line back on itself, the distance 0 leaves
// C on B.
TEST(Faults, TypedZeroIsComputedAsTyped)
{
    const auto r = Compute({"A", "\t\t90", "B\t0\t\t\t100\t100", "\t\t\t0", "C\t0", "\t\t\t10", "D"});
    ASSERT_TRUE(r->calc.FCanCompute);
    EXPECT_NEAR(r->Lnk(3).FdAdjAzi, 270, kAngleTolDeg);
    EXPECT_NEAR(r->Sta(4).FAdjCoord.East, 100, kCoordTolM);
    EXPECT_NEAR(r->Lnk(5).FdAdjAzi, 90, kAngleTolDeg);
    EXPECT_NEAR(r->Sta(6).FAdjCoord.East, 110, kCoordTolM);
}

// A list built without the input analysis that closes on a control coordinate without starting
// from one is refused: carried from (0, 0), the closing control would move.
namespace {

/// An analysed list copied with some stations and lines changed: a list the analysis refuses,
/// which the computation, given it by another caller, refuses as well.
std::unique_ptr<TInputList> ChangedCopy(const TInputList& in,
                                        const std::function<void(std::int32_t, TInputStation&)>& station,
                                        const std::function<void(std::int32_t, TInputLink&)>& link)
{
    auto list = std::make_unique<TInputList>();
    for (std::int32_t i = 0; i < in.Count(); ++i) {
        if (i % 2 == 0) {
            auto s = std::make_unique<TInputStation>(*in.As<TInputStation>(i));
            station(i, *s);
            list->AddStation(std::move(s));
        } else {
            auto l = std::make_unique<TInputLink>(*in.As<TInputLink>(i));
            link(i, *l);
            list->AddLink(std::move(l));
        }
    }
    return list;
}

void ExpectRefused(const TInputList& list, TTraverseType type, const std::string& lastLogLine)
{
    TComputation c;
    std::vector<std::string> log;
    c.FOnProgress = [&](TComputation&, std::string& m) { log.push_back(m); };
    ComputeTraverse(c, list, type, {}, {});
    EXPECT_FALSE(c.FCanCompute);
    EXPECT_TRUE(c.FCalcStrs.empty());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), lastLogLine);
}

} // namespace

TEST(Refusal, ClosingControlWithoutStartCoordinates)
{
    const auto good = Compute(kWorkedExample);
    ASSERT_TRUE(good->calc.FCanCompute);
    const auto list = ChangedCopy(
        good->input,
        [](std::int32_t i, TInputStation& s) {
            if (i <= 2)
                s.FFFixedCoordinate = s.FFUsedCoor = s.FFShowCoor = false;
        },
        [](std::int32_t, TInputLink&) {});
    ExpectRefused(*list, ttClosed,
                  "    The first station A has no coordinates, but the traverse closes on those of D: give the "
                  "coordinates of the first station.");
}

// A side-shot is carried from its first line's azimuth alone: without one it would start from 0.
TEST(Refusal, SideShotWithoutAnAzimuthOnItsFirstLine)
{
    const auto good =
        Compute({"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t50", "D"});
    ASSERT_TRUE(good->calc.FCanCompute);
    ASSERT_EQ(good->calc.FTraverseType, ttSideShot);
    const auto list = ChangedCopy(
        good->input,
        [](std::int32_t i, TInputStation& s) {
            if (i == 0)
                s.FFFixedCoordinate = s.FFUsedCoor = s.FFShowCoor = false;
        },
        [](std::int32_t i, TInputLink& l) {
            if (i == 1)
                l.FFFixedAzimuth = false, l.FdFixedAzimuth = 0;
        });
    ExpectRefused(*list, ttSideShot,
                  "    The first line A-B has no control azimuth: give the control azimuth of the line or the "
                  "coordinates of both stations.");
}

// A closed traverse that closes on an azimuth alone: its foresight station has no coordinate and
// no distance, so it shows no coordinate (it was shown at the closing station's).
TEST(Faults, ForesightOfAnAzimuthClosureShowsNoCoordinate)
{
    const auto r = Compute({"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100",
                            "D\t90", "\t\t0", "E"});
    ASSERT_TRUE(r->calc.FCanCompute);
    EXPECT_EQ(r->calc.FTraverseType, ttClosed);
    const auto f = RowFields(r->Row(8));
    EXPECT_EQ(f[TResultField::North], "");
    EXPECT_EQ(f[TResultField::East], "");
    EXPECT_EQ(RowFields(r->Row(6))[TResultField::North], "900.00000000"); // the closing station keeps its own
}

// Two ways of entering a loop. The closing leg takes link 1's values only when link 1 is the same
// measured line; when row 1 is the last loop station as a sight, the leg keeps its own values and
// its corrections add up with the others to the misclosure.
TEST(Faults, LoopClosingLegForBothWaysOfEntry)
{
    const auto measured = Compute({"A\t\t\t\t1000\t1000", "\t\t90\t100", "B\t90", "\t\t\t100", "C\t90", "\t\t\t100.01",
                                   "D\t90", "\t\t\t100", "A\t90\t\t\t1000\t1000", "\t\t90", "B"});
    ASSERT_TRUE(measured->calc.FCanCompute);
    const auto first = RowFields(measured->Row(1));
    const auto closing = RowFields(measured->Row(9));
    for (TResultField f : {TResultField::Latitude, TResultField::Departure, TResultField::LatitudeCorrection,
                           TResultField::DepartureCorrection})
        EXPECT_EQ(closing[f], first[f]) << "field " << FieldIndex(f) + 1;

    const auto sight = Compute({"D", "\t\t0", "A\t90\t\t\t1000\t1000", "\t\t\t100", "B\t90", "\t\t\t100.01", "C\t90",
                                "\t\t\t100", "D\t90", "\t\t\t100", "A\t\t\t\t1000\t1000"});
    ASSERT_TRUE(sight->calc.FCanCompute);
    const auto leg = RowFields(sight->Row(9));
    EXPECT_EQ(leg[TResultField::ObservedDistance], "100.000");
    EXPECT_EQ(leg[TResultField::Latitude], "100.00000000");
    EXPECT_EQ(leg[TResultField::LatitudeCorrection], "0.00249994");
    double sumCorrLat = 0;
    for (int i = 3; i <= 9; i += 2)
        sumCorrLat += std::stod(std::string(RowFields(sight->Row(i))[TResultField::LatitudeCorrection]));
    EXPECT_NEAR(sumCorrLat, sight->calc.FSummary.ErrorNorthing, 1e-7);
}

TEST(ResultRow, ParseCutsAtTabsAndTheKindsMatchTheBuilder)
{
    const auto r = Compute(kWorkedExample);
    ASSERT_TRUE(r->calc.FCanCompute);
    for (const std::string& row : r->calc.FCalcStrs) {
        const TResultRowFields f = ParseResultRow(row);
        EXPECT_EQ(f.count, kResultRowFieldCount) << row;
    }
    const TResultRowFields station = ParseResultRow(r->Row(4));
    EXPECT_EQ(station[TResultField::Station], "C");
    EXPECT_EQ(station[TResultField::ObservedAngle], "90.00278");
    EXPECT_EQ(station[TResultField::East], "1100.00580853");

    const TResultRowFields cut = ParseResultRow("B\t270.00000\tleft over");
    EXPECT_EQ(cut.count, 2u);
    EXPECT_EQ(cut[TResultField::ObservedAngle], "270.00000");
    EXPECT_EQ(cut[TResultField::North], "");

    // Readers turn exactly the angle fields into degree-minute-second text.
    std::vector<TResultField> angles;
    for (std::size_t i = 0; i < kResultRowFieldCount; ++i)
        if (kResultFieldKinds[i] == TResultFieldKind::Angle)
            angles.push_back(static_cast<TResultField>(i));
    EXPECT_EQ(angles, (std::vector{TResultField::ObservedAngle, TResultField::AdjustedAngle, TResultField::Azimuth}));
    EXPECT_EQ(KindOf(TResultField::CorrectionSeconds), TResultFieldKind::Seconds);
    EXPECT_EQ(KindOf(TResultField::Latitude), TResultFieldKind::Distance);
    EXPECT_EQ(KindOf(TResultField::North), TResultFieldKind::Coordinate);
}

namespace {

/// The worked example's input list with station `moved` put on station `onto`'s control point:
/// a list the input analysis would refuse, as another caller might build it.
std::unique_ptr<TInputList> WorkedExampleWithCoincidentStations(int moved, int onto)
{
    TInputList analysed;
    TInputAnalysis analysis;
    EXPECT_TRUE(analysis.DataColumnAnalization(LayoutTableFromLines(kWorkedExample), analysed));
    std::vector<TInputStation> stations;
    std::vector<TInputLink> links;
    for (int i = 0; i < analysed.Count(); ++i) {
        if (i % 2 == 0)
            stations.push_back(*analysed.As<TInputStation>(i));
        else
            links.push_back(*analysed.As<TInputLink>(i));
    }
    stations[static_cast<std::size_t>(moved)].FFixedCoord = stations[static_cast<std::size_t>(onto)].FFixedCoord;
    auto list = std::make_unique<TInputList>();
    list->AddAlternating(std::move(stations), std::move(links));
    return list;
}

struct SettingRefusal {
    const char* name;
    UtmOptions utm;
    const char* logged; ///< the refusal's log line starts with it
};

class RefusedSetting : public ::testing::TestWithParam<SettingRefusal> {};

} // namespace

// A control line of zero length has no azimuth (the azimuth of two equal points is 0, which
// gave corrections of -216000 sec and "Success..." in every line): refused naming both stations.
TEST(Refusal, CoincidentControlStationsAreNamed)
{
    for (auto [moved, onto, names] : {std::tuple{0, 1, "A and B"}, std::tuple{4, 3, "D and E"}}) {
        const auto list = WorkedExampleWithCoincidentStations(moved, onto);
        TComputation c;
        std::vector<std::string> log;
        c.FOnProgress = [&log](TComputation&, std::string& msg) { log.push_back(msg); };
        c.FInputList = list.get();
        c.Compute();
        EXPECT_FALSE(c.FCanCompute) << names;
        EXPECT_TRUE(c.FCalcStrs.empty());
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "    Control stations " + std::string(names) +
                                  " have the same coordinates: a control line of zero length has no azimuth.");
    }
}

// Settings that make grid distances nothing or negative are refused naming the setting, on every
// ellipsoid and wherever the traverse lies.
TEST_P(RefusedSetting, NamesTheSetting)
{
    const SettingRefusal& c = GetParam();
    const auto r = Compute(kWorkedExample, c.utm);
    EXPECT_FALSE(r->calc.FCanCompute);
    EXPECT_TRUE(r->calc.FCalcStrs.empty());
    ASSERT_FALSE(r->log.empty());
    EXPECT_EQ(r->log.back().rfind(c.logged, 0), 0u) << r->log.back();
    EXPECT_FALSE(r->Logged("    The total distance is 0: the compass rule cannot distribute the misclosure."));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSetting,
    ::testing::Values(
        SettingRefusal{"ScaleFactorZero", UtmOptions{true, false, 0, 0},
                       "    The constant scale factor 0 is not greater"},
        SettingRefusal{"ScaleFactorNegative", UtmOptions{true, false, 0, -0.9996},
                       "    The constant scale factor -0.9996 is not greater"},
        // b of WGS 1984 is 6356752.314 m; R grows towards the poles, so at the worked example's
        // northing (near the equator) this already fails and elsewhere it would pass.
        SettingRefusal{"ElevationAtTheMinorAxisWgs84", UtmOptions{true, true, 6356752.3142452, 1, 1},
                       "    The mean elevation 6356752.3142452 m is not below the semi-minor axis of the ellipsoid "
                       "(6356752.314 m)"},
        SettingRefusal{"ElevationBetweenTheAxesEverest", UtmOptions{true, true, 6370000, 1, 0},
                       "    The mean elevation 6370000 m is not below the semi-minor axis"},
        SettingRefusal{"ElevationAboveUserEllipsoid", UtmOptions{true, true, 1000.5, 1, kUserDefinedDatum, 1000, 300},
                       "    The mean elevation 1000.5 m is not below the semi-minor axis"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refusal, ElevationJustBelowTheMinorAxisIsComputed)
{
    const auto r = Compute(kWorkedExampleOnUtm, UtmOptions{true, true, 8848, 1, 1});
    EXPECT_TRUE(r->calc.FCanCompute);
    // A user ellipsoid of a = 1000 m, 1/f = 300: b = 996.667 m.
    EXPECT_TRUE(
        Compute(kWorkedExampleOnUtm, UtmOptions{true, true, 996, 1, kUserDefinedDatum, 1000, 300})->calc.FCanCompute);
}

namespace {

struct CheckCase {
    const char* name;
    std::vector<std::string> lines;
    bool angular, linear;
};

class ChecksMade : public ::testing::TestWithParam<CheckCase> {};

} // namespace

// The summary says which checks were made; a correction the run never computed is an empty field,
// never a 0 that reads as a perfect closure.
TEST_P(ChecksMade, SummaryFlagsAndCorrectionFieldsAgree)
{
    const CheckCase& c = GetParam();
    const auto r = Compute(c.lines);
    ASSERT_TRUE(r->calc.FCanCompute);
    const TSummaryResult& s = r->calc.FSummary;
    EXPECT_EQ(s.AngularCheck, c.angular);
    EXPECT_EQ(s.LinearCheck, c.linear);
    bool anyAngleCorr = false, anyLatDepCorr = false;
    for (int i = 0; i < r->calc.FCalcList->Count(); ++i) {
        const auto f = RowFields(r->Row(i));
        anyAngleCorr |= !f[TResultField::CorrectionSeconds].empty();
        anyLatDepCorr |= !f[TResultField::LatitudeCorrection].empty() || !f[TResultField::DepartureCorrection].empty();
    }
    EXPECT_EQ(anyAngleCorr, c.angular);
    EXPECT_EQ(anyLatDepCorr, c.linear);
}

INSTANTIATE_TEST_SUITE_P(Table, ChecksMade,
                         ::testing::Values(CheckCase{"ClosedOnBothEnds", kWorkedExample, true, true},
                                           CheckCase{"SideShot",
                                                     {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100",
                                                      "C\t90", "\t\t\t50", "D"},
                                                     false,
                                                     false},
                                           // Closed on an azimuth alone: the angles are checked, the position is not.
                                           CheckCase{"ClosedWithoutEndCoordinates", kAcrossNorth, true, false},
                                           // One control azimuth: the position is checked, the angles are not.
                                           CheckCase{"OneControlAzimuth",
                                                     {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100",
                                                      "C\t90", "\t\t\t100", "D\t\t\t\t900\t1200", "", "E"},
                                                     false,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- values the computation must not take as 0, grids it is not made for, closures past 1 : 1 ----

// A list made elsewhere than the input analysis carries an empty coordinate cell as NaN: refused
// at that cell like the analysis does, never computed with 0.
TEST(Refusal, EmptyControlCoordinateInAListIsRefusedAtItsCell)
{
    for (const bool easting : {false, true}) {
        TInputAnalysis analysis;
        TInputList list;
        ASSERT_TRUE(analysis.DataColumnAnalization(LayoutTableFromLines(kWorkedExample), list));
        TCoordinate& at = list.As<TInputStation>(6)->FFixedCoord; // D
        (easting ? at.East : at.North) = std::nan("");
        TComputation calc;
        std::vector<std::string> log;
        calc.FOnProgress = [&](TComputation&, std::string& m) { log.push_back(m); };
        const TComputeOutcome outcome = ComputeTraverse(calc, list, analysis.FTraverseType, {}, {});
        EXPECT_EQ(outcome.Error, TComputeError::Refused);
        EXPECT_EQ(outcome.Reason, EmptyCoordinateText("D", easting));
        ASSERT_TRUE(outcome.Cell.has_value());
        EXPECT_EQ(outcome.Cell->Col, easting ? 6 : 5);
        EXPECT_EQ(outcome.Cell->Row, 7);
        EXPECT_EQ(log.back(),
                  "    " + outcome.Reason + (easting ? " (station No. 4, Easting)." : " (station No. 4, Northing)."));
        EXPECT_EQ(calc.FCalcList, nullptr);
    }
}

// Without the grid, too few stations still answer with the one sentence, without a cell.
TEST(Refusal, TooFewStationsInAListSayHowMany)
{
    TInputList list;
    for (int i = 0; i < 3; ++i) {
        list.AddStation(std::make_unique<TInputStation>());
        if (i < 2)
            list.AddLink(std::make_unique<TInputLink>());
    }
    TComputation calc;
    const TComputeOutcome outcome = ComputeTraverse(calc, list, ttClosed, {}, {});
    EXPECT_EQ(outcome.Error, TComputeError::TooFewStations);
    EXPECT_EQ(outcome.Reason,
              "Only 3 stations are named, but a traverse needs at least four: name the stations No. 1 to 4");
    EXPECT_FALSE(outcome.Cell.has_value());
}

// The northing of latitude 84 on the central meridian, by GeographicLib's exact transverse
// Mercator (TransverseMercatorProj -k 0.9996 -e A 1/F, input "84 0"): the footpoint series of the
// reduction must place the limit within a metre of it.
TEST(UtmReduction, RangeEndsAtLatitude84)
{
    const struct {
        double semi, invFlat, northing;
    } cases[] = {{6378137.0, 298.25722, 9328093.8303}, {6377276.34518, 300.80173, 9326995.8407}};
    for (const auto& c : cases) {
        TDatumInfo d;
        d.SetdUserSemi(c.semi);
        d.SetdUserFlat(c.invFlat);
        TEllipsoid e;
        ASSERT_TRUE(InitSpheroidValue(d, e));
        const TUtmRange r = UtmRange(e);
        EXPECT_NEAR(r.MaxNorthing, c.northing, 1.0) << c.semi;
        EXPECT_EQ(r.MinEasting, 100000);
        EXPECT_EQ(r.MaxEasting, 900000);
        EXPECT_TRUE(r.Holds(0, 100000) && r.Holds(r.MaxNorthing, 900000));
        EXPECT_FALSE(r.Holds(-0.001, 500000) || r.Holds(r.MaxNorthing + 0.01, 500000) || r.Holds(0, 99999.999) ||
                     r.Holds(0, 900000.001));
    }
}

// Every line start the reduction works from lies on the grid: a traverse that walks south of
// the equator from controls just north of it is refused at the first line that starts there.
// C = B moved 100 m south on the grid: 50 - 100 x 0.9996 (1 + 3 x 1100^2 / 6R^2) = -49.960.
TEST(Refusal, LineStartSouthOfTheEquatorIsRefusedNamingTheStation)
{
    UtmOptions utm{true, true, 0, 1, 1};
    const auto r =
        Compute({"A\t\t\t\t50\t501000", "", "B\t270\t\t\t50\t501100", "\t\t\t100", "C\t90", "\t\t\t100", "D"}, utm);
    EXPECT_FALSE(r->calc.FCanCompute);
    EXPECT_EQ(r->calc.FRefusal,
              "The traverse reaches station C at Northing -49.960, off the UTM grid that the mean-elevation reduction "
              "is made for, which takes northings from 0 to 9328093 m: from the equator (no false northing) to "
              "latitude 84 degrees north. Check the coordinates, angles and distances.");
    EXPECT_FALSE(r->calc.FRefusalCell.has_value());
    // A constant scale factor does not depend on where the points lie.
    utm.meanElev = false;
    EXPECT_TRUE(Compute(kWorkedExample, utm)->calc.FCanCompute);
}

// 1 : N keeps two significant digits of N below 1 and never reads 1 or more there, nor 0: a
// misclosure longer than the traverse is never written 1 : 0 or 1 : 1.0, and from 1 on N is a
// whole number as before.
TEST(ClosingRatio, DecimalsKeepTwoDigitsBelowOne)
{
    const struct {
        double ratio;
        int decimals;
        const char* text;
    } cases[] = {
        {13961.4, 0, "13961"},
        {1, 0, "1"},
        {0, 0, "0"},
        {0.9602, 2, "0.96"},
        {0.4, 2, "0.40"},
        {0.39999, 2, "0.40"},
        {0.000095, 6, "0.000095"},
        {0.1, 2, "0.10"},
        {0.04, 3, "0.040"},
        {0.36, 2, "0.36"},
        {2e-7, 8, "0.00000020"},
        // Two digits that would round up to 1: as many more as keep it below.
        {0.996, 3, "0.996"},
        {0.99999, 5, "0.99999"},
        {0.9999999999999999, 16, "0.9999999999999999"},
        // Two digits that round up into a third: one fewer.
        {0.0996, 2, "0.10"},
        {0.00999, 3, "0.010"},
        {0.0096, 4, "0.0096"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClosingRatioDecimals(c.ratio), c.decimals) << c.ratio;
        EXPECT_EQ(FormatFixed(c.ratio, ClosingRatioDecimals(c.ratio)), c.text) << c.ratio;
    }
    // Every ratio below 1 reads below 1 and above 0, with two significant digits unless more
    // are needed to stay below 1.
    for (double r = 1e-300; r < 1; r = r * 1.37 + 1e-17) {
        const std::string text = FormatFixed(r, ClosingRatioDecimals(r));
        ASSERT_EQ(text.substr(0, 2), "0.") << r;
        const std::size_t first = text.find_first_not_of("0.");
        ASSERT_NE(first, std::string::npos) << r;
        if (text.size() - first != 2) { // only 9s before the last digit
            EXPECT_GE(text.find_first_not_of('9', first), text.size() - 1) << r << " " << text;
        }
    }
    for (const double r : {0.99, 0.999, 0.9999, 1 - 1e-12, std::nextafter(1.0, 0.0), 4.9e-324})
        EXPECT_EQ(FormatFixed(r, ClosingRatioDecimals(r)).substr(0, 2), "0.") << r;
}

// D's and E's Northings 500 m north of the worked example's: the traverse (200 m) misses D by
// 400 - (-100.011616) = 500.011616 m north and 1200 - 1100 - 99.991616 = 0.008384 m east (the
// worked example's sums), a misclosure of 500.01162 m and a ratio of 200 / 500.01162 = 0.39999.
TEST(ClosingRatio, MisclosureLongerThanTheTraverseIsWrittenAsARatio)
{
    std::vector<std::string> lines = kWorkedExample;
    lines[6] = "D\t90.0000\t\t\t1400\t1200";
    lines[8] = "E\t\t\t\t1500\t1200";
    const auto r = Compute(lines);
    ASSERT_TRUE(r->calc.FCanCompute);
    EXPECT_NEAR(r->calc.FSummary.Misclosure, 500.01162, 1e-5);
    EXPECT_NEAR(r->calc.FSummary.ClosingRatio, 0.39999, 1e-5);
    EXPECT_TRUE(r->Logged("    Closing ratio 1 : 0.40 m."));
}

// Typed values the computation does not read: each in the log with its cell, the preparing
// step's success line says so, the outcome counts them, and the result is the one without them.
TEST(UnusedValues, LoggedWithTheirCellsAndCounted)
{
    std::vector<std::string> lines = kWorkedExample;
    lines[1] = "\t\t45";                   // azimuth of A-B, which comes from A's and B's coordinates
    lines[4] = "C\t90.0010\t\t\t500\t600"; // an inner station's coordinates
    TComputation calc;
    std::vector<std::string> log;
    calc.FOnProgress = [&](TComputation&, std::string& m) { log.push_back(m); };
    TInputAnalysis analysis;
    TInputList list;
    const TComputeOutcome outcome =
        ComputeTraverse(calc, analysis, LayoutTableFromLines(lines), list, {}, TDatumInfo{});
    ASSERT_TRUE(outcome.Ok());
    EXPECT_EQ(outcome.UnusedValues, 3u);
    const std::vector<std::string> expected = {
        "  Total station = 5 stations.",
        "    Not used: the Control Azimuth 45 of the line A-B (leg between stations No. 1 and 2, Control Azimuth): "
        "the azimuth of a line between two control stations comes from their coordinates.",
        "    Not used: the Northing 500 of station C (station No. 3, Northing): only the first two and the last two "
        "stations are control stations.",
        "    Not used: the Easting 600 of station C (station No. 3, Easting): only the first two and the last two "
        "stations are control stations.",
        "  Success, but 3 typed values are not used (listed above)...",
        "Assigning horizontrol coordinates..."};
    const auto at = std::find(log.begin(), log.end(), expected.front());
    ASSERT_NE(at, log.end());
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(expected.size())), expected);
    const auto plain = Compute(kWorkedExample);
    EXPECT_EQ(calc.FCalcStrs, plain->calc.FCalcStrs);
}
