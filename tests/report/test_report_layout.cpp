// The report layout: page frame positions, the worked example's content, a 999-station
// traverse over many pages, summary number formats, and layouts that must fail gracefully.

#include "base/TextCodec.h"
#include "report/HandRows.h"
#include "report/ReportFixtures.h"
#include "report/ReportLayout.h"
#include "report/ReportText.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QRegularExpression>

namespace vm::test {
namespace {

// Tests for the traverse report's page layout. Each test builds a TReportLayout frame, or calls
// LayoutReport with TDrawOptions, a TPrinterPage and TReportInputs (often from Compute over a
// fixture), then reads the recorded texts and lines of each page. An empty Error string means the
// layout succeeded. Other tests check font fallback, page-number filling and FormatReportNumber
// directly. The page used here is 600 by 600 resolution with 4961 by 7016 device units, and the
// ClosingRuleIsUnderTheLastRowOfEveryPage test varies the last value.
const TPrinterPage kA4At600{600, 600, 4961, 7016};

TEST(ReportFrame, DefaultMarginsAt600DpiGiveTheDocumentedEdges)
{
    TDrawOptions opts;
    TReportInputs in;
    TReportLayout layout(opts, kA4At600, in);
    EXPECT_EQ(layout.XL(), 472);
    EXPECT_EQ(layout.Y0(), 236);
    EXPECT_EQ(layout.B(), 6544); // 7016 - 472.44 = 6543.56
    EXPECT_EQ(layout.YH(), 118);
    EXPECT_EQ(layout.YF(), 6839);
    // The right edge sits 236 units in from the page width, the same inset as Y0 from the top.
    EXPECT_EQ(layout.XR(), 4961 - 236);
    EXPECT_EQ(layout.ScaledFontSize(10), 62); // 62.5 rounds to the even 62
}

TEST(ReportFrame, UnusableMarginsFallBackToTheDefaults)
{
    struct Case {
        const char* name;
        double left, top, right, bottom;
    };
    // Each case breaks the margins in one way. The layout must still leave a usable area and fit
    // the worked example on one page.
    const Case cases[] = {
        {"negative", -5, 1, 1, 2},        {"not finite", std::numeric_limits<double>::quiet_NaN(), 1, 1, 2},
        {"huge", 1e300, 1, 1, 2},         {"no page left", 15, 1, 10, 2},
        {"no height left", 2, 20, 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDrawOptions opts;
        opts.MarginLeft = c.left;
        opts.MarginTop = c.top;
        opts.MarginRight = c.right;
        opts.MarginBottom = c.bottom;
        TReportInputs in;
        TReportLayout layout(opts, kA4At600, in);
        EXPECT_GE(layout.XL(), 0);
        // More than 600 units must remain both across and down once the fallback margins are
        // applied.
        EXPECT_GT(layout.XR() - layout.XL(), 600);
        EXPECT_GT(layout.B() - layout.Y0(), 600);
        auto run = Compute(kWorkedExample);
        const TReportLayoutResult r = LayoutReport(opts, kA4At600, InputsOf(*run));
        EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(r.pages.size(), 1u);
    }
}

TEST(ReportFrame, MissingFamiliesFallBackToAFaceOfTheirKind)
{
    const TDrawOptions opts;
    struct Case {
        const char* name;
        QFont font;
        const char* drawn;
    };
    // QFontInfo reports the family that is actually resolved, so these expectations depend on the
    // fonts installed. The last case checks that a family which is present is kept as it is.
    const Case cases[] = {
        {"header (Times New Roman)", opts.HeaderFont.Font, "Liberation Serif"},
        {"footer (Times New Roman)", opts.FooterFont.Font, "Liberation Serif"},
        {"page number (the page setup's)", QFont(QStringLiteral("times new roman [monotype]")), "Liberation Serif"},
        {"Tahoma", opts.TableBodyFont.Font, "Liberation Sans"},
        {"MS Sans Serif", QFont(QStringLiteral("MS Sans Serif")), "Liberation Sans"},
        {"installed serif", QFont(QStringLiteral("DejaVu Serif")), "DejaVu Serif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QFontInfo(ReportDrawnFont(c.font)).family(), QString::fromLatin1(c.drawn)) << c.name;
}

TEST(ReportFrame, PageNumberTextIsFilledWithoutPrintf)
{
    struct Case {
        const char* name;
        const char* format;
        int page;
        const char* expected;
    };
    // Only the first %d is replaced and %% becomes %. Other placeholders and a lone trailing % are
    // left as they are, so "%d of %d" with page 4 gives "4 of %d".
    const Case cases[] = {
        {"default", "Page %d", 3, "Page 3"},
        {"no placeholder", "Traverse", 2, "Traverse"},
        {"second placeholder stays", "%d of %d", 4, "4 of %d"},
        {"text placeholder stays", "Page %s", 5, "Page %s"},
        {"percent sign", "100%% page %d", 7, "100% page 7"},
        {"trailing percent", "Page %", 1, "Page %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageNumberText(QString::fromLatin1(c.format), c.page), QString::fromLatin1(c.expected)) << c.name;
}

TEST(ReportContent, WorkedExampleFitsOnePageWithEveryBlock)
{
    auto run = Compute(FixtureLines("worked_example.txt"));
    ASSERT_TRUE(run->calc.FCanCompute);
    // The project name and organization are set on the info header before layout so that the page
    // header prints them.
    run->calc.FInfoHeader.Set(TVornakelMaxInfoHeaderPackedEx::szProjectName, Utf8ToUtf16("Canal survey"));
    run->calc.FInfoHeader.Set(TVornakelMaxInfoHeaderPackedEx::szOrganization, Utf8ToUtf16("Survey Office"));
    TDrawOptions opts;
    const TReportLayoutResult r = LayoutReport(opts, kA4At600, InputsOf(*run));
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    ASSERT_EQ(r.pages.size(), 1u);
    const QStringList t = PageTexts(*r.pages[0]);
    for (const char* expected : {"TRAVERSE COMPUTATION",
                                 "Survey Office",
                                 "PROJECT  :  Canal survey",
                                 "LOCATION  :  ",
                                 "Page 1",
                                 "Error angle = -10.00 second.",
                                 "Correction angle  = -3.33 second.",
                                 "Mean Latitude =  -",
                                 "Sum observed distance = 200.000 m.",
                                 "Linear Closure =   0.014 m.",
                                 "Closing Ratio = 1  :   13,961",
                                 "Station",
                                 "Observed",
                                 "Northing",
                                 "1,000.000 ",
                                 "1,100.000 ",
                                 "899.996 ",
                                 "100.010 ",
                                 "-3.33",
                                 "270°00'00.0\"",
                                 "A",
                                 "E",
                                 "5"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.join(u'|').toStdString();
    // A traverse computed on the ground prints no grid-distance line.
    EXPECT_TRUE(t.filter(QStringLiteral("Sum Grid")).isEmpty()) << "no grid distance on the ground";
    // LayoutReport fills the column lists in opts, so their sizes are checked only after the call.
    EXPECT_EQ(opts.FColHeads.size(), 12u);
    EXPECT_EQ(opts.FColBodys.size(), 14u);
    // The last heading spans the last two body columns.
    EXPECT_NEAR(opts.FColHeads[11].dPosX, opts.FColBodys[12].dPosX, 1e-9);
}

TEST(ReportContent, StationLinesAreNumberedAndLinkLinesAreNot)
{
    auto run = Compute(kWorkedExample); // 9 rows, 5 stations
    TDrawOptions opts;
    const TReportLayoutResult r = LayoutReport(opts, kA4At600, InputsOf(*run));
    QStringList numbers;
    // Only texts made entirely of digits count as station numbers. Link rows carry none, so the
    // five stations appear as 1 to 5 in order.
    for (const QString& s : PageTexts(*r.pages[0]))
        if (QRegularExpression(QStringLiteral("^\\d+$")).match(s).hasMatch())
            numbers << s;
    EXPECT_EQ(numbers.join(u','), QStringLiteral("1,2,3,4,5"));
}

TEST(ReportContent, LongTraverseRepeatsHeadingsAndNumbersEveryPage)
{
    constexpr int kStations = 999;
    auto run = Compute(LongTraverseLines(kStations), {}, false);
    ASSERT_TRUE(run->calc.FCanCompute);
    // With 999 stations the rows alternate between station and link lines, giving 2 × 999 − 1 =
    // 1997 calc strings.
    ASSERT_EQ(run->calc.FCalcStrs.size(), 2u * kStations - 1);
    TDrawOptions opts;
    const TReportLayoutResult r = LayoutReport(opts, kA4At600, InputsOf(*run));
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    // A traverse this long must span well over twenty pages, which exercises many page breaks.
    ASSERT_GT(r.pages.size(), 20u);
    int lastNumber = 0;
    for (std::size_t p = 0; p < r.pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QStringList t = PageTexts(*r.pages[p]);
        EXPECT_EQ(t.count(QStringLiteral("Station")), 1) << "headings once per page";
        EXPECT_EQ(t.count(QStringLiteral("Page %1").arg(p + 1)), 1);
        // The report title is printed on the first page only, while the column headings and the
        // page number are repeated on every page.
        EXPECT_EQ(t.count(QStringLiteral("TRAVERSE COMPUTATION")), p == 0 ? 1 : 0);
        // Every text lies within the page; body lines above the bottom margin.
        for (const auto& item : RecordedTexts(*r.pages[p])) {
            EXPECT_GE(item.pos.y(), 0);
            EXPECT_LT(item.pos.y(), 7016);
        }
        // Station numbers continue from the previous page without gaps.
        for (const QString& s : t)
            if (QRegularExpression(QStringLiteral("^\\d+$")).match(s).hasMatch()) {
                // lastNumber carries across pages, so a station that is skipped or repeated at a
                // page break fails here.
                EXPECT_EQ(s.toInt(), lastNumber + 1);
                lastNumber = s.toInt();
            }
        EXPECT_EQ(r.pages[p]->Width(), 4961);
        EXPECT_EQ(r.pages[p]->Height(), 7016);
    }
    EXPECT_EQ(lastNumber, kStations);
    // The last page must end the table with the END marker.
    EXPECT_TRUE(PageTexts(*r.pages.back()).contains(QStringLiteral("END")));
}

// The table's closing rule sits under the last row of each page, never one row early: a row
// ending between the rounded and the unrounded bottom limit still fits, so the page-break test
// and the closing rule must agree. Page heights are swept over a row's height so that a row end
// meets the bottom limit exactly.
TEST(ReportContent, ClosingRuleIsUnderTheLastRowOfEveryPage)
{
    auto run = Compute(LongTraverseLines(40), {}, false);
    ASSERT_TRUE(run->calc.FCanCompute);
    int pagesSeen = 0;
    // Sweeping 120 page heights moves the bottom limit across a full row height, so some height
    // lands a row end exactly on the limit.
    for (int sizeY = 7016; sizeY < 7016 + 120; ++sizeY) {
        SCOPED_TRACE(sizeY);
        const TPrinterPage page{600, 600, 4961, sizeY};
        TDrawOptions opts;
        const TReportInputs in = InputsOf(*run);
        const TReportLayout frame(opts, page, in);
        const TReportLayoutResult r = LayoutReport(opts, page, in);
        ASSERT_TRUE(r.Error.isEmpty());
        for (const auto& p : r.pages) {
            std::vector<int> rowEnds, closing;
            // Full-width horizontal lines drawn at the thin width are taken as row-end rules. Any
            // other width is a candidate for the closing rule.
            for (const auto& l : RecordedLines(*p))
                if (l.from.y() == l.to.y() && l.from.x() == frame.XL() && l.to.x() == frame.XR())
                    (l.width == opts.FThinLine ? rowEnds : closing).push_back(l.from.y());
            if (rowEnds.empty())
                continue;
            ++pagesSeen;
            const int last = *std::max_element(rowEnds.begin(), rowEnds.end());
            std::vector<int> closingAtRowEnds;
            // A candidate counts as the closing rule only where it coincides with a row end. This
            // leaves out heading rules at other heights.
            for (int y : closing)
                if (std::find(rowEnds.begin(), rowEnds.end(), y) != rowEnds.end())
                    closingAtRowEnds.push_back(y);
            ASSERT_EQ(closingAtRowEnds.size(), 1u) << "one closing rule per page";
            EXPECT_EQ(closingAtRowEnds[0], last) << "rows continue below the closing rule";
            EXPECT_LE(last, frame.B());
        }
    }
    // Over 120 sweeps there must be more than 120 pages with rows, so multi-page layouts are
    // covered.
    EXPECT_GT(pagesSeen, 120);
}

TEST(ReportContent, SummaryLabelsSectionsAndFormatsNumbers)
{
    struct Case {
        const char* name;
        std::vector<double> errors;
        double ratio;
        std::vector<const char*> expected;
    };
    // Errors are in degrees and print in seconds, for example 0.00125 × 3600 = 4.50. The ratio
    // 12345.6 is rounded and grouped as 12,346.
    const Case cases[] = {
        {"one section", {0.00125}, 12345.6, {"Error angle = 4.50 second.", "Closing Ratio = 1  :   12,346"}},
        {"two sections", {0.00125, -0.001}, 5, {"Error angle = 4.50 second.", "Error angle = -3.60 second."}},
        {"three sections",
         {0, 0, 0},
         1e6,
         {"Error angle  Section  = > 3 = 0.00 second.", "Closing Ratio = 1  :  1,000,000"}},
        {"no sections",
         {},
         0,
         {"Error angle = not computed (no closing azimuth)", "Correction angle  = not computed", "Mean Latitude =  -"}},
        // No misclosure: the closure is exact, never "1 : 0".
        {"exact closure", {0.00125}, 0, {"Linear Closure =   0.000 m.", "Closing Ratio = exact (no misclosure)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReportInputs in;
        in.FSummary.ErrorAngles = c.errors;
        // The layout must not read a correction angle past the end of this one-entry list when
        // there are more sections than that.
        in.FSummary.CorrAngles = {0.0005}; // shorter than the errors on purpose
        in.FSummary.ClosingRatio = c.ratio;
        // With a ratio of zero the misclosure is also zero, which selects the exact-closure text
        // instead of a ratio.
        in.FSummary.Misclosure = c.ratio > 0 ? 0.01 : 0;
        in.FSummary.AngularCheck = !c.errors.empty();
        in.FSummary.LinearCheck = true;
        TDrawOptions opts;
        const TReportLayoutResult r = LayoutReport(opts, kA4At600, in);
        ASSERT_TRUE(r.Error.isEmpty());
        const QStringList t = PageTexts(*r.pages[0]);
        for (const char* e : c.expected)
            EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.join(u'|').toStdString();
        // There is one error-angle line per section, and still exactly one when there are no
        // sections (the not-computed line).
        EXPECT_EQ(t.filter(QStringLiteral("Error angle")).size(),
                  static_cast<qsizetype>(std::max<std::size_t>(c.errors.size(), 1)));
    }
}

TEST(ReportContent, UtmMeanElevationLineAndCoordinatesIgnoreTheLocale)
{
    TReportInputs in;
    in.FSummary.UTMTraverse = true;
    in.FSummary.UsedMeanElev = true;
    in.FSummary.MeanLatitude = 13.5;
    in.FSummary.MeanElevation = 12.345;
    // The comma separator applies to summary values, such as 12.345 printed as 12,35 and 13.5° as
    // 13°30'00,0". The table coordinates keep the point and comma grouping.
    in.FFormat.DecimalSeparator = ",";
    // HandRows builds a row from tab-separated fields. Only the name and the two coordinate fields
    // are filled here.
    const auto rows = HandRows({"P1\t\t\t\t\t\t\t\t\t\t\t1234567.891\t500000.5\t"});
    in.FRows = &rows;
    TDrawOptions opts;
    const TReportLayoutResult r = LayoutReport(opts, kA4At600, in);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    const QStringList t = PageTexts(*r.pages[0]);
    for (const char* e : {"TRAVERSE COMPUTATION ON UTM", "Mean Latitude = 13°30'00,0\"", "Mean Elevation = 12,35 m.",
                          "1,234,567.891 ", "500,000.500 ", "Sum Grid distance =   0,000 m."})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.join(u'|').toStdString();
}

// The table shows such a value as the row writes it; the report must not stop on it.
TEST(ReportContent, AValueThatIsNoNumberIsPrintedAsTheRowWritesIt)
{
    // The second row's field "ninety" is not a number. The layout must report no error, and the
    // page shows NaN in its place.
    const auto rows = HandRows({"A\t90.0\t\t\t\t\t\t\t\t\t\t1000\t1000\t", "\t\t\t\tninety\t"});
    TReportInputs in;
    in.FRows = &rows;
    TDrawOptions opts;
    const TReportLayoutResult r = LayoutReport(opts, kA4At600, in);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    ASSERT_EQ(r.pages.size(), 1u);
    const QStringList t = PageTexts(*r.pages[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("A")));
    EXPECT_TRUE(t.contains(QStringLiteral("NaN"))) << t.join(u'|').toStdString();
}

TEST(ReportContent, EmptyResultDrawsHeadingsAndNoBody)
{
    // A null row pointer and an empty row vector must both produce a single page with headings
    // only.
    for (bool nullRows : {true, false}) {
        const std::vector<TResultValues> none;
        TReportInputs in; // all-zero summary: nothing may divide by it
        in.FRows = nullRows ? nullptr : &none;
        TDrawOptions opts;
        const TReportLayoutResult r = LayoutReport(opts, kA4At600, in);
        EXPECT_TRUE(r.Error.isEmpty());
        ASSERT_EQ(r.pages.size(), 1u);
        const QStringList t = PageTexts(*r.pages[0]);
        EXPECT_TRUE(t.contains(QStringLiteral("Station")));
        // The absence of "1" shows that no station row was numbered.
        EXPECT_FALSE(t.contains(QStringLiteral("1")));
    }
}

TEST(ReportText, Numbers)
{
    EXPECT_EQ(FormatReportNumber(1234567.891, 0, 3, true, kCoordinateTextFormat), "1,234,567.891");
    // A tiny negative value that rounds to zero prints without a minus sign.
    EXPECT_EQ(FormatReportNumber(-0.0001, 0, 3, true, kCoordinateTextFormat), "0.000");
    // A width of 7 with no decimals pads the grouped 12,346 to seven characters with a leading
    // space.
    EXPECT_EQ(FormatReportNumber(12345.6, 7, 0, true, {}), " 12,346");
    // A comma decimal separator swaps the grouping character to a point.
    EXPECT_EQ(FormatReportNumber(-1234.5, 0, 1, true, {","}), "-1.234,5");
}

} // namespace
} // namespace vm::test
