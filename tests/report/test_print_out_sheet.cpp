// The computation table: every text, merge, height, colour, border and number format for
// 0 to 3 angle sections and the three UTM modes; result rows; the two faults it must not have
// (texts cut at 255 bytes, sizes multiplied by the screen ratio); the worked example on screen
// and saved in every format.

#include "report/PrintOutSpreadSheet.h"

#include "base/TextCodec.h"
#include "model/computation_fixture.h"
#include "report/HandRows.h"
#include "sheet/SheetChecker.h"
#include "ui/ScaleDpi.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

namespace vm {
namespace {

using namespace vm::testing;

// Each mode sets the UTM flags in MakeSummary: None clears both flags and keeps the factor 1,
// MeanElevation sets UsedMeanElev, and ConstantFactor sets the factor 0.99961234.
enum class TUtmMode { None, MeanElevation, ConstantFactor };

struct TContentCase {
    const char* name;
    // The number of angle sections, from 0 to 3.
    int S;
    TUtmMode utm;
};

const TContentCase kContentCases[] = {
    {"S0_side_shot", 0, TUtmMode::None},
    {"S1_no_utm", 1, TUtmMode::None},
    {"S1_utm_mean_elev", 1, TUtmMode::MeanElevation},
    {"S1_utm_constant", 1, TUtmMode::ConstantFactor},
    {"S2_no_utm", 2, TUtmMode::None},
    {"S2_utm_mean_elev", 2, TUtmMode::MeanElevation},
    {"S2_utm_constant", 2, TUtmMode::ConstantFactor},
    {"S3_no_utm", 3, TUtmMode::None},
    {"S3_utm_mean_elev", 3, TUtmMode::MeanElevation},
    {"S3_utm_constant", 3, TUtmMode::ConstantFactor},
};

// Tab-separated fields of a station row. 90.00278 degrees reads 90°00'10.0", because 0.00278 *
// 3600 = 10.008 seconds. North 899.99580853 shows as 899.996 in column M, and the correction
// -3.33333 shows as -3.33.
const std::string kStationRow = "C\t90.00278\t-3.33333\t90.00185\t\t\t\t\t\t\t\t899.99580853\t1100.00580853\t";
// The two literals join into one row, so the sixth field is 0.00161621. Its azimuth 179.99907 is
// 179°59'56.652", which shows as 56.7", and the latitude -100.00999999 shows as -100.010.
const std::string kLinkRow = "\t\t\t\t179.99907\t100.010\t100.01234567\t-100.00999999\t0."
                             "00161621\t0.00580852\t0.00419232\t\t\t";
// Even indexes are stations and odd ones are links, so station numbers run 1, 2, 3.
constexpr int kRowCount = 5; // station, link, station, link, station

TSummaryResult MakeSummary(int S, TUtmMode mode = TUtmMode::None)
{
    TSummaryResult s;
    s.UTMTraverse = mode != TUtmMode::None;
    s.UsedMeanElev = mode == TUtmMode::MeanElevation;
    // Without UTM the factor stays 1, which the table prints as 1.00000000.
    s.CombinedScaleFactor = mode == TUtmMode::ConstantFactor ? 0.99961234 : 1;
    s.NumberOfStation = kRowCount;
    // 13.75 degrees is shown as 13°45'00.0", and the elevation 125.34 below as 125.3 m.
    s.MeanLatitude = 13.75;
    s.MeanElevation = 125.34;
    for (int i = 1; i <= S; ++i) {
        s.ErrorAngles.push_back(10.0 * i / 3600);     // 10.00, 20.00, 30.00 seconds
        s.CorrAngles.push_back(-10.0 * i / 3600 / 3); // -3.33, -6.67, -10.00
    }
    s.SumOfObservedDist = 200;
    // The sum 12345.6789 appears as 12,345.679 with grouping, and 13961.4 below appears as 1 :
    // 13,961.
    s.SumOfGridDist = 12345.6789;
    s.ErrorNorthing = 0.0123;
    s.ErrorEasting = -0.008;
    // Only a case with at least one section reports an angular check.
    s.AngularCheck = S > 0;
    s.LinearCheck = true;
    s.Misclosure = 0.0144;
    s.ClosingRatio = 13961.4;
    return s;
}

/// The main window's calling order after Compute.
void Fill(TPrintOutSpreadSheet& g, const TVornakelMaxInfoHeaderPackedEx& info, const TSummaryResult& summary,
          const std::vector<TResultValues>* rows)
{
    // The contents are cleared before each fill. The three setters come before
    // FillAndFormatHeaders, all between BeginUpdate and EndUpdate.
    g.ClearContents();
    g.BeginUpdate();
    g.SetInfoHeader(info);
    g.SetSummaryResult(summary);
    g.SetRowStrings(rows);
    g.FillAndFormatHeaders();
    g.EndUpdate();
}

std::vector<std::string> SyntheticRowTexts()
{
    std::vector<std::string> rows;
    for (int i = 0; i < kRowCount; ++i)
        rows.push_back(i % 2 == 0 ? kStationRow : kLinkRow);
    return rows;
}

std::vector<TResultValues> SyntheticRows()
{
    return test::HandRows(SyntheticRowTexts());
}

struct TContent : ::testing::TestWithParam<TContentCase> {};

TEST_P(TContent, EveryPartOfTheTableSitsWhereItBelongs)
{
    const TContentCase& tc = GetParam();
    TPrintOutSpreadSheet g(nullptr);
    const auto rows = SyntheticRows();
    Fill(g, test::FilledProjectInfo(), MakeSummary(tc.S, tc.utm), &rows);
    const TsWorksheet& sh = g.Worksheet();
    const int S = std::max(tc.S, 1); // without a section one line says no angle was checked
    // r1 counts sheet rows from 1, so 1 is subtracted for the 0-based worksheet calls. Columns
    // stay 0-based, with 0 being column A.
    const auto text = [&](int c, int r1) { return sh.ReadAsText(c, r1 - 1); }; // r1: sheet row from 1
    const auto fmt = [&](int c, int r1) -> const TsCellFormat& { return sh.CellFormat(c, r1 - 1); };
    // The merge found at the top-left cell must match the given range exactly; a larger or smaller
    // merge fails.
    const auto merged = [&](int c1, int r1, int c2, int r2) {
        const auto m = sh.FindMergedRange(c1, r1 - 1);
        return m && *m == TsCellRange{c1, r1 - 1, c2, r2 - 1};
    };

    // For example, S = 2 gives 2 + 5 + 12 = 19 rows. tc.S = 0 counts as one section because of its
    // single line.
    EXPECT_EQ(sh.RowCount(), S + kRowCount + 12);
    EXPECT_EQ(sh.Name, "Traverse");
    EXPECT_EQ(sh.DefaultFormat().Font, (TsFont{"Tahoma", 10, TsFontStyle::None, scBlack}));

    // Title block.
    EXPECT_EQ(text(0, 1), tc.utm == TUtmMode::None ? "TRAVERSE COMPUTATION" : "TRAVERSE COMPUTATION ON UTM");
    EXPECT_EQ(text(0, 2), "Survey Section 4");
    for (int r : {1, 2}) {
        EXPECT_TRUE(merged(0, r, 13, r)) << r;
        EXPECT_EQ(fmt(0, r).Font, (TsFont{"Tahoma", 14, TsFontStyle::Bold, scPurple}));
        EXPECT_EQ(fmt(0, r).HorAlignment, TsHorAlignment::Center);
        EXPECT_EQ(fmt(0, r).VertAlignment, TsVertAlignment::Center);
        // Column H lies inside the merged title, and its own format must still have a white
        // background.
        EXPECT_EQ(fmt(7, r).Background, scWhite);
        EXPECT_EQ(fmt(0, r).Border, TsCellBorders::All());
    }

    // Project information: A-G and H-N merged, teal 12 bold, left.
    const std::pair<std::string, std::string> info[] = {{"Project : Canal survey", "Location : Km 12"},
                                                        {"Loop No. : 7", "Observed Date : 2024-05-01"},
                                                        {"From Station : A", "To Station : E"}};
    for (int i = 0; i < 3; ++i) {
        const int r = 3 + i;
        EXPECT_EQ(text(0, r), info[i].first);
        EXPECT_EQ(text(7, r), info[i].second);
        EXPECT_TRUE(merged(0, r, 6, r) && merged(7, r, 13, r)) << r;
        EXPECT_EQ(fmt(7, r).Font, (TsFont{"Tahoma", 12, TsFontStyle::Bold, scTeal}));
        EXPECT_EQ(fmt(0, r).HorAlignment, TsHorAlignment::Left);
    }

    // Section lines, maroon 10 regular.
    if (tc.S == 0) {
        EXPECT_EQ(text(0, 6), "Error angle = not computed (no closing azimuth)");
        EXPECT_EQ(text(7, 6), "Correction angle = not computed");
        EXPECT_EQ(fmt(0, 6).Font, (TsFont{"Tahoma", 10, TsFontStyle::None, scMaroon}));
    }
    for (int i = 1; i <= tc.S; ++i) {
        const int r = 5 + i;
        const std::string err = i == 1 ? "10.00" : i == 2 ? "20.00" : "30.00";
        const std::string corr = i == 1 ? "-3.33" : i == 2 ? "-6.67" : "-10.00";
        // A single section omits the section number from both texts.
        if (S == 1) {
            EXPECT_EQ(text(0, r), "Error angle = " + err + " second");
            EXPECT_EQ(text(7, r), "Correction angle = " + corr + " second");
        } else {
            EXPECT_EQ(text(0, r), "Error angle section " + std::to_string(i) + " = " + err + " second");
            EXPECT_EQ(text(7, r), "Correction angle section " + std::to_string(i) + " = " + corr + " second");
        }
        EXPECT_EQ(fmt(0, r).Font, (TsFont{"Tahoma", 10, TsFontStyle::None, scMaroon}));
    }

    // Summary lines.
    const int m = 6 + S;
    if (tc.utm == TUtmMode::MeanElevation) {
        EXPECT_EQ(text(0, m), "Mean Latitude = 13\xC2\xB0"
                              "45'00.0\"");
        EXPECT_EQ(text(7, m), "Mean Elevation = 125.3 m.");
    } else {
        // The factor the distances were multiplied by: 1 on the ground.
        EXPECT_EQ(text(0, m), "Mean Latitude = N/A");
        EXPECT_EQ(text(7, m), tc.utm == TUtmMode::None ? "Combined Scale Factor = 1.00000000"
                                                       : "Combined Scale Factor = 0.99961234");
    }
    EXPECT_EQ(text(0, m + 1), "Sum Observed Distance =  200.000 m.");
    // No grid distance is computed on the ground.
    EXPECT_EQ(text(7, m + 1), tc.utm == TUtmMode::None ? "" : "Sum Grid Distance = 12,345.679 m.");
    EXPECT_EQ(text(0, m + 2), "Error in Northing = 0.012 m.");
    EXPECT_EQ(text(7, m + 2), "Error in Easting = -0.008 m.");
    EXPECT_EQ(text(0, m + 3), "Linear Closure = 0.014 m.");
    // The ratio 13961.4 is printed without its decimals and with grouping.
    EXPECT_EQ(text(7, m + 3), "Closing Ratio = 1 :  13,961");
    for (int r = m; r <= m + 2; ++r)
        EXPECT_EQ(fmt(7, r).Font.Color, scBlue) << r;
    EXPECT_EQ(fmt(0, m + 3).Font.Color, scNavy);

    // Rule along column O down to the second heading row, and no further.
    for (int r = 1; r <= 11 + S; ++r) {
        EXPECT_EQ(fmt(14, r).Border, TsCellBorders::None().With(TsCellBorder::West)) << r;
        EXPECT_EQ(fmt(14, r).BorderStyle[TsCellBorder::West], THIN_BORDER);
    }
    EXPECT_EQ(fmt(14, 12 + S).Border, TsCellBorders::None());

    // Two-row heading.
    const int h1 = 10 + S, h2 = 11 + S;
    const std::pair<int, const char*> both[] = {{0, "No."},
                                                {1, "Station"},
                                                {2, "Observed\r\nAngle"},
                                                {3, "Corr.\r\n(sec.)"},
                                                {4, "Adjusted\r\nAngle"},
                                                {5, "Adjusted\r\nAzimuth"},
                                                {6, "Observed\r\nDistance"},
                                                {7, "Grid\r\nDistance"},
                                                {8, "Lat."},
                                                {9, "Dep."}};
    for (const auto& [c, t] : both) {
        EXPECT_EQ(text(c, h1), t);
        EXPECT_TRUE(merged(c, h1, c, h2)) << c;
        // Word wrap is on only for columns C to H, whose titles hold a line break.
        EXPECT_EQ(fmt(c, h1).WordWrap, c >= 2 && c <= 7) << c;
    }
    // K:L and M:N each share one merged title across the first heading row and get their own
    // titles in the second.
    EXPECT_EQ(text(10, h1), "Correction");
    EXPECT_TRUE(merged(10, h1, 11, h1));
    EXPECT_EQ(text(10, h2), "Lat.");
    EXPECT_EQ(text(11, h2), "Dep.");
    EXPECT_EQ(text(12, h1), "Adjusted Coordinates");
    EXPECT_TRUE(merged(12, h1, 13, h1));
    EXPECT_EQ(text(12, h2), "Northing");
    EXPECT_EQ(text(13, h2), "Easting");
    for (int c = 0; c <= 13; ++c)
        for (int r : {h1, h2}) {
            EXPECT_EQ(fmt(c, r).Background, DARKGREEN) << c << "," << r;
            EXPECT_EQ(fmt(c, r).Border, TsCellBorders::All()) << c << "," << r;
        }
    EXPECT_EQ(fmt(12, h2).Font, (TsFont{"Tahoma", 10, TsFontStyle::None, scWhite}));

    // Result rows: numbering, alternating fill, formats, borders.
    const int first = 12 + S;
    // Indexed by column from A to N. Empty entries belong to columns whose cells are not checked
    // as numbers here.
    const char* numberFormats[] = {"0",     "",      "",      "0.00",  "",      "",          "0.000",
                                   "0.000", "0.000", "0.000", "0.000", "0.000", "#,##0.000", "#,##0.000"};
    for (int i = 0; i < kRowCount; ++i) {
        const int r = first + i;
        // Station rows (even i) are filled with CLEARGREEN and link rows are left white.
        EXPECT_EQ(fmt(13, r).Background, i % 2 == 0 ? CLEARGREEN : scWhite) << r;
        for (int c = 0; c <= 13; ++c)
            EXPECT_EQ(fmt(c, r).Border, TsCellBorders::All()) << c << "," << r;
        if (i % 2 == 0) {
            EXPECT_EQ(text(0, r), std::to_string(i / 2 + 1));
            EXPECT_EQ(text(1, r), "C");
            EXPECT_EQ(text(2, r), "90\xC2\xB0"
                                  "00'10.0\"");
            // ReadAsDisplayText applies the cell's number format, so -3.33333 with format 0.00
            // reads -3.33.
            EXPECT_EQ(sh.ReadAsDisplayText(3, r - 1), "-3.33");
            EXPECT_EQ(sh.ReadAsDisplayText(12, r - 1), "899.996");
            EXPECT_EQ(fmt(1, r).HorAlignment, TsHorAlignment::Center);
            EXPECT_EQ(fmt(0, r).HorAlignment, TsHorAlignment::Center);
            EXPECT_TRUE(text(5, r).empty());
        } else {
            EXPECT_TRUE(text(0, r).empty()) << "a link row has no number";
            EXPECT_EQ(text(5, r), "179\xC2\xB0"
                                  "59'56.7\"");
            EXPECT_EQ(sh.ReadAsDisplayText(8, r - 1), "-100.010");
        }
        for (int c = 0; c <= 13; ++c) {
            // Column A of a link row is empty and is skipped.
            if (i % 2 == 1 && c == 0)
                continue;
            EXPECT_EQ(fmt(c, r).Font, (TsFont{"Tahoma", 9, TsFontStyle::None, scBlack})) << c << "," << r;
            EXPECT_EQ(fmt(c, r).VertAlignment, TsVertAlignment::Center);
            if (c >= 2) {
                EXPECT_EQ(fmt(c, r).HorAlignment, TsHorAlignment::Right) << c << "," << r;
            }
            // The number format is checked only where the cell holds a number.
            if (sh.FindCell(c, r - 1)->Number()) {
                EXPECT_EQ(fmt(c, r).NumberFormat, numberFormats[c]) << c << "," << r;
            }
        }
    }

    // Heights at 96-dpi design size.
    const auto height = [&](int r1) { return sh.RowHeightPx(r1 - 1); };
    EXPECT_EQ(height(1), 35);
    EXPECT_EQ(height(2), 35);
    EXPECT_EQ(height(3), 30);
    for (int r = 4; r <= 9 + S; ++r)
        EXPECT_EQ(height(r), 26) << r;
    EXPECT_EQ(height(h1), 22);
    EXPECT_EQ(height(h2), 22);
    for (int r = first; r < first + kRowCount; ++r)
        EXPECT_EQ(height(r), 26) << r;
    // The single row after the last result row is 25 high.
    EXPECT_EQ(height(first + kRowCount), 25);

    // Page layout.
    const TsPageLayout& pl = sh.PageLayout;
    EXPECT_EQ(pl.Orientation, TsPageOrientation::Portrait);
    EXPECT_TRUE(pl.FitToPages);
    EXPECT_EQ(pl.FitWidthToPages, 1);
    EXPECT_EQ(pl.FitHeightToPages, 0);
    EXPECT_EQ(pl.LeftMarginMm, 18);
    EXPECT_EQ(pl.RightMarginMm, 5);
    EXPECT_EQ(pl.TopMarginMm, 19.05);
    EXPECT_EQ(pl.HeaderMarginMm, 7.62);
    // The range is 0-based and runs across columns A to O. Its last row is the one after the
    // results, for example row 17 when S = 1.
    EXPECT_EQ(pl.PrintRange, (TsCellRange{0, 0, 14, S + 11 + kRowCount}));
    // 0-based rows S + 9 and S + 10 are the two heading rows h1 and h2.
    EXPECT_EQ(pl.RepeatedRows, (std::pair{S + 9, S + 10}));
    // Standard header and footer codes: &R aligns right, &P is the page number and &N is the page
    // count.
    EXPECT_EQ(pl.Footers[kHFOdd], "&RPage &P of &N");
}

INSTANTIATE_TEST_SUITE_P(Sections, TContent, ::testing::ValuesIn(kContentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintOutSheet, ColumnWidthsAreDesignSizesWhateverTheScreen)
{
    // Widths used to be multiplied by the screen ratio before they went into files. The ratio
    // is fixed when the application starts and is 1.0 here: check on a 144-dpi screen in a
    // second run of this test.
    if (ComputeRatio() == 1.0) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
        env.insert("QT_FONT_DPI", "144");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter runs only this test in the child, so the child goes straight to the checks
        // below.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=PrintOutSheet.ColumnWidthsAreDesignSizesWhateverTheScreen"});
        ASSERT_TRUE(child.waitForFinished(30000));
        // Channels are merged, so the child's full output appears in the failure message.
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    // 144 dpi against the 96-dpi design size gives 144 / 96 = 1.5.
    ASSERT_EQ(ComputeRatio(), 1.5);
    TPrintOutSpreadSheet g(nullptr);
    const auto rows = SyntheticRows();
    Fill(g, test::FilledProjectInfo(), MakeSummary(1), &rows);
    // F holds the three-digit azimuth 179°59'56.7": wide enough for it in DejaVu Sans.
    const double widths[] = {40, 85, 85, 45, 85, 89, 80, 80, 70, 70, 65, 65, 100, 100, 2};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(g.Worksheet().ColWidthPx(c), widths[c]) << c;
}

TEST(PrintOutSheet, LongTextsAreWrittenWhole)
{
    // Rows and project texts used to be cut at 255 bytes: the last fields and the end of a long
    // project name vanished.
    using F = TVornakelMaxInfoHeaderPackedEx;
    TVornakelMaxInfoHeaderPackedEx info = test::FilledProjectInfo();
    // 200 + 9 + 100 = 309 bytes, more than 255.
    const std::string longName = std::string(200, 'P') + "\xE0\xB8\x87\xE0\xB8\xB2\xE0\xB8\x99" + std::string(100, 'Q');
    info.Set(F::szProjectName, Utf8ToUtf16(longName));
    std::vector<std::string> texts = SyntheticRowTexts();
    // substr(1) drops the station name "C" and puts 300 'S' characters in its place, leaving the
    // other fields in place.
    texts[0] = std::string(300, 'S') + kStationRow.substr(1);
    const auto rows = test::HandRows(texts);
    TPrintOutSpreadSheet g(nullptr);
    Fill(g, info, MakeSummary(1), &rows);
    // 0-based row 2 is the first project line.
    EXPECT_EQ(g.Worksheet().ReadAsText(0, 2), "Project : " + longName);
    // 0-based row 12 is the first result row for one section.
    EXPECT_EQ(g.Worksheet().ReadAsText(1, 12), std::string(300, 'S'));
    // The last field of the long row still lands: 1100.00580853 shows as 1,100.006 in column N.
    EXPECT_EQ(g.Worksheet().ReadAsDisplayText(13, 12), "1,100.006");
}

TEST(PrintOutSheet, NoResultStillShowsHeadingAndAllZeroSummary)
{
    TPrintOutSpreadSheet g(nullptr);
    const std::vector<TResultValues> none;
    Fill(g, test::FilledProjectInfo(), TSummaryResult{}, &none);
    const TsWorksheet& sh = g.Worksheet();
    // 1 + 0 + 12 = 13, because an empty summary is laid out as one section with no result rows.
    EXPECT_EQ(sh.RowCount(), 13);
    // No result checked nothing.
    EXPECT_EQ(sh.ReadAsText(0, 5), "Error angle = not computed (no closing azimuth)");
    EXPECT_EQ(sh.ReadAsText(0, 6), "Mean Latitude = N/A");
    EXPECT_EQ(sh.ReadAsText(0, 8), "Error in Northing = not computed");
    EXPECT_EQ(sh.ReadAsText(0, 9), "Linear Closure = not computed (no closing control)");
    EXPECT_EQ(sh.ReadAsText(7, 9), "Closing Ratio = not computed");
    EXPECT_EQ(sh.ReadAsText(1, 10), "Station");
    // The print range ends at row S + 11 + 0 = 12.
    EXPECT_EQ(sh.PageLayout.PrintRange, (TsCellRange{0, 0, 14, 12}));
}

TEST(PrintOutSheet, DecimalCommaRowsAndSummary)
{
    TPrintOutSpreadSheet g(nullptr);
    // The format is set before Fill, and it changes the displayed and written texts.
    g.SetNumberFormat(TNumberFormat{","});
    const auto rows = test::HandRows({"A\t90.00278\t-3.33333\t90.00185\t\t\t\t\t\t\t\t1000.5\t2000.25\t"});
    TSummaryResult s = MakeSummary(1, TUtmMode::ConstantFactor);
    s.NumberOfStation = 1;
    Fill(g, test::FilledProjectInfo(), s, &rows);
    const TsWorksheet& sh = g.Worksheet();
    // The stored value stays 1000.5; only the texts take the comma format.
    EXPECT_EQ(*sh.FindCell(12, 12)->Number(), 1000.5);
    EXPECT_EQ(sh.ReadAsText(2, 12), "90\xC2\xB0"
                                    "00'10,0\"");
    EXPECT_EQ(sh.ReadAsText(0, 5), "Error angle = 10,00 second");
    // With a comma for decimals, thousands are grouped with a dot.
    EXPECT_EQ(sh.ReadAsText(7, 7), "Sum Grid Distance = 12.345,679 m.");
}

// A loop computed from textbook values closes exactly: the table says so instead of "1 : 0",
// and on the ground shows the factor 1 it used and no grid-distance sum.
TEST(PrintOutSheet, ExactClosureOnTheGround)
{
    // Four right angles and four sides of 100 close the loop exactly. The factor is typed without
    // .apply, so the computation uses 1.
    const auto run = test::Compute({"D", "\t\t0", "A\t90\t\t\t0\t0", "\t\t\t100", "B\t90", "\t\t\t100", "C\t90",
                                    "\t\t\t100", "D\t90", "\t\t\t100", "A\t\t\t\t0\t0"},
                                   {.scale = 0.9996}); // a factor typed once, not used on the ground
    ASSERT_TRUE(run->calc.FCanCompute);
    TPrintOutSpreadSheet g(nullptr);
    Fill(g, test::FilledProjectInfo(), run->calc.FSummary, &run->calc.FCalcValues);
    const TsWorksheet& sh = g.Worksheet();
    EXPECT_EQ(sh.ReadAsText(7, 6), "Combined Scale Factor = 1.00000000");
    EXPECT_EQ(sh.ReadAsText(0, 7), "Sum Observed Distance =  400.000 m.");
    EXPECT_EQ(sh.ReadAsText(7, 7), "");
    EXPECT_EQ(sh.ReadAsText(0, 9), "Linear Closure = 0.000 m.");
    EXPECT_EQ(sh.ReadAsText(7, 9), "Closing Ratio = exact (no misclosure)");

    // Every saved file says the same.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vm-report-exact-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    for (const TFormatCase& fc : kFormatCases) {
        SCOPED_TRACE(fc.name);
        const auto path = dir / (std::string("exact_") + fc.name + SpreadsheetFileExtension(fc.format));
        ASSERT_TRUE(g.SaveToSpreadsheetFile(path, fc.format).Ok());
        const TDump dump = RunSheetDump(fc.checker, path);
        // A missing reader skips that format, but only outside CI.
        if (dump.Missing) {
            EXPECT_FALSE(InCI()) << "reader for " << fc.checker << " missing under CI";
            continue;
        }
        ASSERT_TRUE(dump.Error.empty()) << dump.Error;
        EXPECT_TRUE(DumpHasFacts(dump.Lines, ExpectedFacts(sh, fc, false)));
        bool said = false;
        // The dump may break lines differently, so any line containing the sentence is enough.
        for (const auto& line : dump.Lines)
            said = said || line.find("Closing Ratio = exact (no misclosure)") != std::string::npos;
        EXPECT_TRUE(said);
    }
    std::filesystem::remove_all(dir);
}

// The summary lines tell what the computation did: a run with a constant factor shows that
// factor, a run on the ground 1 even with a factor typed.
TEST(PrintOutSheet, ScaleFactorLineIsTheOneTheComputationUsed)
{
    const struct {
        const char* name;
        test::UtmOptions computedWith;
        const char* factor;
    } cases[] = {
        {"constant factor", {.apply = true, .scale = 0.9996}, "Combined Scale Factor = 0.99960000"},
        {"ground, a factor typed", {.scale = 0.5}, "Combined Scale Factor = 1.00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both runs use the worked example; only the UTM options differ.
        const auto run = test::Compute(test::kWorkedExample, c.computedWith);
        ASSERT_TRUE(run->calc.FCanCompute);
        TPrintOutSpreadSheet g(nullptr);
        Fill(g, test::FilledProjectInfo(), run->calc.FSummary, &run->calc.FCalcValues);
        // Neither case uses a mean elevation, so the latitude line shows N/A.
        EXPECT_EQ(g.Worksheet().ReadAsText(0, 6), "Mean Latitude = N/A");
        EXPECT_EQ(g.Worksheet().ReadAsText(7, 6), c.factor);
    }
}

TEST(PrintOutSheet, WorkedExampleOnScreenAndInEveryFormat)
{
    const auto w = test::Compute(test::kWorkedExample);
    ASSERT_TRUE(w->calc.FCanCompute);
    TPrintOutSpreadSheet g(nullptr);
    // A fixed size gives the screenshot below a stable area.
    g.resize(1180, 560);
    Fill(g, test::FilledProjectInfo(), w->calc.FSummary, &w->calc.FCalcValues);
    const TsWorksheet& sh = g.Worksheet();
    // Row of station C (the third station) and of the line B-C.
    EXPECT_EQ(sh.ReadAsText(0, 16), "3");
    EXPECT_EQ(sh.ReadAsText(1, 16), "C");
    EXPECT_EQ(sh.ReadAsDisplayText(12, 16), "899.996");
    EXPECT_EQ(sh.ReadAsDisplayText(6, 15), "100.010");
    EXPECT_EQ(sh.ReadAsText(0, 5), "Error angle = -10.00 second");
    // The north azimuth of the closing line D-E reads 0, not 360.
    EXPECT_EQ(sh.ReadAsText(5, 19), "0\xC2\xB0"
                                    "00'00.0\"");

    g.show();
    const QString png = QStringLiteral("/tmp/vm_printout_worked_example.png");
    EXPECT_TRUE(g.grab().toImage().save(png));

    std::string tmpl = (std::filesystem::temp_directory_path() / "vm-report-sheet-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    for (const TFormatCase& fc : kFormatCases) {
        SCOPED_TRACE(fc.name);
        const auto path = dir / (std::string("worked_") + fc.name + SpreadsheetFileExtension(fc.format));
        const TsSaveResult r = g.SaveToSpreadsheetFile(path, fc.format);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        const TDump dump = RunSheetDump(fc.checker, path);
        if (dump.Missing) {
            EXPECT_FALSE(InCI()) << "reader for " << fc.checker << " missing under CI";
            continue;
        }
        ASSERT_TRUE(dump.Error.empty()) << dump.Error;
        EXPECT_TRUE(DumpHasFacts(dump.Lines, ExpectedFacts(sh, fc, false)));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vm
