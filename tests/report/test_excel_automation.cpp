// The Excel export through the "Excel.Application" stand-in: the worked example's sheet cell by
// cell (texts, merges, styles, widths) and its handed-over .xlsx read back by openpyxl; the
// summary rows for 0 to 3 sections; progress; the caption; and every failure coming back from
// Execute with its reason instead of a silent success.

#include "report/ExcelAutomation.h"
#include "report/HandRows.h"

#include "automation/ExcelStandIn.h"
#include "base/TextCodec.h"
#include "model/SurveyTools.h"
#include "model/computation_fixture.h"
#include "report/ReportText.h"
#include "sheet/SheetChecker.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vm {
namespace {

using namespace automation;

// Lines of a fixture file under the source tree; a file that cannot be opened gives an empty list.
std::vector<std::string> FixtureLines(const char* name)
{
    std::ifstream in(std::string(VM_SOURCE_DIR) + "/tests/model/fixtures/" + name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

class ExcelExport : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id and the test name keep the folders of concurrent runs and of different
        // tests apart.
        FRoot =
            std::filesystem::temp_directory_path() / ("vm-excel-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same id and name is cleared before use.
        std::filesystem::remove_all(FRoot);
        std::filesystem::create_directories(FRoot);
        std::filesystem::permissions(FRoot, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        TExcelStandInOptions o;
        o.TempRoot = FRoot;
        // The opener holds its own reference to the log vector, so it does not depend on the
        // fixture's `this`.
        o.OpenFile = [log = FOpened](const std::filesystem::path& p) {
            log->push_back(p);
            return TOpenFileResult{true, {}};
        };
        RegisterExcelStandIn(FRegistry, o);
        // Each progress callback must come from this export, and the percent is recorded
        // unchanged.
        FExport.FOnProgress = [this](TExcelAutomation& sender, std::int32_t& percent) {
            EXPECT_EQ(&sender, &FExport);
            FProgress.push_back(percent);
        };
    }
    void TearDown() override { std::filesystem::remove_all(FRoot); }

    // SetRows receives a pointer into `run`, so `run` must outlive every Execute that follows.
    void Fill(const test::TraverseRun& run, std::string fileName = "WORKED.XLS")
    {
        FExport.FFileName = std::move(fileName);
        FExport.FInfoHeader = run.calc.FInfoHeader;
        FExport.FSummary = run.calc.FSummary;
        FExport.SetRows(&run.calc.FCalcValues);
    }
    TExcelApplication& App() { return dynamic_cast<TExcelApplication&>(*FRegistry.GetActiveOleObject(kExcelProgId)); }
    // The last workbook is the newest one, which matters once Execute has run twice in the same
    // instance.
    const TsWorksheet& Sheet() { return *App().Book(App().BookCount() - 1).ActiveSheet; }
    // Rows and columns are one-based, as in Excel, and become the zero-based (column, row) the
    // sheet takes.
    std::string Text(int row, int col) { return Sheet().ReadAsText(col - 1, row - 1); }
    std::string Shown(int row, int col) { return Sheet().ReadAsDisplayText(col - 1, row - 1); }
    // True only when the merge holding the first cell is exactly the given range, not a larger or
    // smaller one.
    bool Merged(int r1, int c1, int r2, int c2)
    {
        const auto m = Sheet().FindMergedRange(c1 - 1, r1 - 1);
        return m && *m == TsCellRange{c1 - 1, r1 - 1, c2 - 1, r2 - 1};
    }

    std::filesystem::path FRoot;
    std::shared_ptr<std::vector<std::filesystem::path>> FOpened =
        std::make_shared<std::vector<std::filesystem::path>>();
    TAutomationRegistry FRegistry;
    // FRegistry is declared above FExport and so is built before it; the export takes the registry
    // when it is constructed.
    TExcelAutomation FExport{FRegistry};
    std::vector<std::int32_t> FProgress;
};

TEST_F(ExcelExport, WorkedExampleGivesTheSheetAndTheFile)
{
    const auto run = test::Compute(FixtureLines("worked_example.txt"));
    ASSERT_TRUE(run->calc.FCanCompute);
    TVornakelMaxInfoHeaderPackedEx info;
    info.Set(TVornakelMaxInfoHeaderPackedEx::szOrganization, Utf8ToUtf16("007 Survey Office"));
    info.Set(TVornakelMaxInfoHeaderPackedEx::szProjectName, Utf8ToUtf16("Canal"));
    run->calc.FInfoHeader = info;
    Fill(*run);
    const TExcelResult r = FExport.Execute();
    ASSERT_TRUE(r.Ok()) << r.Detail;

    // S is the number of sections (one error angle each) and N the number of result rows.
    const int S = static_cast<int>(run->calc.FSummary.ErrorAngles.size());
    const int N = static_cast<int>(run->calc.FCalcStrs.size());
    ASSERT_EQ(S, 1);
    // The worked example has one section, so the export counts N + 13 rows in all.
    EXPECT_EQ(FExport.FTotal, S + N + 12);
    EXPECT_EQ(FExport.FExcelApp, nullptr) << "references released";

    // Title block and information.
    EXPECT_EQ(Text(1, 1), "TRAVERSE COMPUTATION");
    EXPECT_EQ(Text(2, 1), "007 Survey Office") << "the organisation stays text";
    EXPECT_FALSE(Sheet().FindMergedRange(0, 0)) << "the title is centred across, not merged";
    EXPECT_EQ(App().StyleAt(0, 1, 14), "ProjectHeader");
    EXPECT_EQ(Text(3, 2), "PROJECT : Canal");
    EXPECT_EQ(Text(4, 9), "OBSERVED DATE : ");
    EXPECT_EQ(App().StyleAt(0, 5, 8), "ProjectInformation");
    EXPECT_TRUE(Sheet().CellFormat(13, 4).Border.Has(TsCellBorder::South)) << "big border under row 5";
    EXPECT_EQ(Sheet().CellFormat(13, 4).BorderStyle[TsCellBorder::South].LineStyle, TsLineStyle::Medium);

    // Summary rows 6 .. 9+S.
    EXPECT_EQ(Text(6, 2).rfind("Error angle = ", 0), 0u) << Text(6, 2);
    EXPECT_EQ(Text(6, 9).rfind("Correction angle = ", 0), 0u) << Text(6, 9);
    EXPECT_EQ(Text(7, 2), "Mean Latitude =   -");
    EXPECT_EQ(Text(7, 9), "Mean Elevation =    -");
    EXPECT_EQ(Text(8, 2).rfind("Sum observed distance = ", 0), 0u);
    EXPECT_EQ(Text(10, 9).rfind("Closing Ratio = 1 :  ", 0), 0u);
    EXPECT_EQ(App().StyleAt(0, 9 + S, 14), "TraverseSummary");

    // Heading rows 10+S and 11+S.
    const int h = 10 + S;
    const struct {
        int row, col;
        const char* text;
    } heads[] = {{h, 1, "No."},           {h, 2, "Station"},
                 {h, 3, "Observed"},      {h + 1, 3, "Angle"},
                 {h, 4, "Corr."},         {h + 1, 4, "(sec)"},
                 {h + 1, 6, "Azimuth"},   {h + 1, 8, "Distance"},
                 {h, 9, "Lat."},          {h, 10, "Dep."},
                 {h, 11, "Correction"},   {h + 1, 11, "Lat."},
                 {h + 1, 12, "Dep."},     {h, 13, "Adjusted Coordinate"},
                 {h + 1, 13, "Northing"}, {h + 1, 14, "Easting"}};
    for (const auto& x : heads)
        EXPECT_EQ(Text(x.row, x.col), x.text) << "row " << x.row << " col " << x.col;
    // No. and Dep. span both heading rows; Correction and Adjusted Coordinate each span two
    // columns of the first row.
    EXPECT_TRUE(Merged(h, 1, h + 1, 1));
    EXPECT_TRUE(Merged(h, 10, h + 1, 10));
    EXPECT_TRUE(Merged(h, 11, h, 12));
    EXPECT_TRUE(Merged(h, 13, h, 14));
    EXPECT_FALSE(Sheet().FindMergedRange(2, h - 1)) << "two-line headings are not merged";
    EXPECT_EQ(App().StyleAt(0, h + 1, 14), "TableHeader");

    // Result rows: station numbers on station rows, fields from B, angles as DMS, O empty.
    const int first = 12 + S;
    // Stations sit on every other row, so rows 0, 2, 4 are numbered 1, 2, 3 and the rows between
    // them stay unnumbered.
    for (int i = 0; i < N; ++i) {
        const TResultRowFields fields = test::RowFields(run->calc.FCalcStrs[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Text(first + i, 1), i % 2 == 0 ? std::to_string(i / 2 + 1) : "") << "row " << i;
        EXPECT_EQ(Text(first + i, 2), fields[TResultField::Station]) << "station name, row " << i;
        EXPECT_EQ(Text(first + i, 15), "");
        if (const std::string_view angle = fields[TResultField::ObservedAngle]; !angle.empty()) {
            EXPECT_EQ(Text(first + i, 3), DegreeToDMSTextUtf8(TSeparatorType::stSymbolSign, StrToFloatEx(angle)));
        }
        if (const std::string_view east = fields[TResultField::East]; !east.empty()) {
            EXPECT_EQ(Shown(first + i, 14), FormatReportNumber(StrToFloatEx(east), 0, 3, true, kCoordinateTextFormat))
                << "row " << i;
        }
    }
    EXPECT_EQ(App().StyleAt(0, first, 1), "TableColStation");
    EXPECT_EQ(App().StyleAt(0, first + N - 1, 4), "TableColDecimal2");
    EXPECT_EQ(App().StyleAt(0, first + N - 1, 13), "TableColNEDecimal3");
    EXPECT_EQ(App().StyleAt(0, first + N, 1), "") << "nothing below the table";
    // Zero-based row first + N - 2 is the table's last row, whose bottom edge gets the medium
    // border.
    EXPECT_TRUE(Sheet().CellFormat(5, first + N - 2).Border.Has(TsCellBorder::South));
    EXPECT_EQ(Sheet().CellFormat(5, first + N - 2).BorderStyle[TsCellBorder::South].LineStyle, TsLineStyle::Medium);
    // Widths in pixels: the given ones where the texts fit them drawn in DejaVu Sans (A, 6
    // digits; D left unset), else just wide enough: the headings in bold 14 points ("Station",
    // "Observed", "Adjusted", "Distance", "Adjusted Coordinate" over M and N) and a latitude.
    const double widths[] = {47, 83, 107, 64, 99, 99, 107, 98, 66, 64, 64, 64, 112, 112};
    for (int col = 0; col < 14; ++col)
        EXPECT_EQ(Sheet().ColWidthPx(col), widths[col]) << "column " << col;
    EXPECT_EQ(automation::ExcelColumnWidthPx(6), 47.0);
    for (const int unset : {3, 9, 10, 11})
        EXPECT_FALSE(Sheet().HasCustomColWidth(unset)) << unset;

    // Progress: rising, every written row but the mean-latitude row, ending at 100.
    ASSERT_EQ(FProgress.size(), static_cast<std::size_t>(2 + 3 + S + 3 + 1 + N));
    EXPECT_TRUE(std::is_sorted(FProgress.begin(), FProgress.end()));
    EXPECT_EQ(FProgress.back(), 100);
    EXPECT_LT(FProgress.front(), 100);

    // The handed-over file, read by openpyxl: everything the sheet holds, plus our own facts.
    ASSERT_EQ(FOpened->size(), 1u);
    // The handed-over name is a fixed prefix, a dash and the base of FFileName, with .xlsx in
    // place of .XLS.
    EXPECT_EQ(FOpened->front().filename(), "Vornakel Max-WORKED.xlsx");
    const testing::TDump dump = testing::RunSheetDump("xlsx", FOpened->front());
    if (dump.Missing) {
        if (testing::InCI())
            FAIL() << "openpyxl is missing";
        GTEST_SKIP() << "openpyxl is missing";
    }
    ASSERT_TRUE(dump.Error.empty()) << dump.Error;
    // The .xlsx writer's own tests check that a merged range shows the outline of the whole
    // range at its first cell. Widths are whole pixels: 6 digits and the padding are 47,
    // stored as 6.714 with the padding.
    std::vector<std::string> facts;
    // The expected BORDER facts of these six heading cells are dropped; A11's border is given
    // instead as all four sides in the list below.
    for (const std::string& f : testing::ExpectedFacts(Sheet(), testing::kFormatCases[0], false)) {
        const auto p = testing::SplitTabs(f);
        const bool mergeAnchor = p[0] == "BORDER" && (p[1] == "A11" || p[1] == "B11" || p[1] == "I11" ||
                                                      p[1] == "J11" || p[1] == "K11" || p[1] == "M11");
        if (!mergeAnchor)
            facts.push_back(f);
    }
    facts.insert(facts.end(), {"V\tA1\ts\tTRAVERSE COMPUTATION", "M\tA11:A12", "M\tK11:L11", "COLW\tA\t6.714",
                               "COLW\tM\t16", "BORDER\tA11\tTLRB", "FONT\tA1\tCordia New\t20\t1\t000000",
                               "NUMFMT\tN13\t#,###,##0.000", "V\tB13\ts\tA", "V\tA13\tn\t1",
                               // widths count digits of the Normal font: the table's Tahoma 10
                               "INFO\tdefaultfont\tTahoma\t10",
                               // the nine named styles are the workbook's own
                               "STYLE\tTableHeader\tCordia New\t14\t1\tcenter\tGeneral",
                               "STYLE\tProjectHeader\tCordia New\t20\t1\tcenterContinuous\tGeneral",
                               "STYLE\tProjectInformation\tCordia New\t18\t1\tleft\tGeneral",
                               "STYLE\tTraverseSummary\tArial\t10\t1\tleft\tGeneral",
                               "STYLE\tTableColDecimal3\tTahoma\t10\t0\tright\t#0.000",
                               "STYLE\tTableColNEDecimal3\tTahoma\t10\t0\tright\t#,###,##0.000",
                               "STYLE\tTableColDecimal6\tTahoma\t10\t0\tright\t#0.000000",
                               "STYLE\tTableColDecimal2\tTahoma\t10\t0\tright\t#0.00",
                               "STYLE\tTableColStation\tCordia New\t14\t0\tcenter\tGeneral"});
    EXPECT_TRUE(testing::DumpHasFacts(dump.Lines, facts));
}

/// openpyxl's answer to `script`, run on `file` (sys.argv[1]); empty with `missing` set when
/// openpyxl is not installed.
std::string OpenpyxlSays(const std::string& script, const std::filesystem::path& file, bool& missing)
{
    // The script is written beside the file; its prelude exits with 3 when openpyxl cannot be
    // imported, then loads the workbook and runs `script` on the active sheet.
    const std::filesystem::path py = file.string() + ".py";
    std::ofstream(py) << "import sys\ntry:\n    import openpyxl\nexcept ImportError:\n    sys.exit(3)\n"
                      << "wb = openpyxl.load_workbook(sys.argv[1])\nws = wb.active\n"
                      << script;
    // Standard error is joined to standard output, so a Python traceback comes back as the answer.
    const std::string cmd = std::string(VM_PYTHON) + " '" + py.string() + "' '" + file.string() + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    for (int ch; p && (ch = std::fgetc(p)) != EOF;)
        out += static_cast<char>(ch);
    const int rc = p ? ::pclose(p) : -1;
    // Only exit status 3, from the failed import, counts as missing; any other failure shows up in
    // the output.
    missing = WIFEXITED(rc) && WEXITSTATUS(rc) == 3;
    return out;
}

TEST_F(ExcelExport, TitleIsCentredAcrossAToNAndRowsFitTheirFonts)
{
    // `.apply = true` makes the summary a UTM one, hence "ON UTM" in the expected title.
    const auto run = test::Compute(FixtureLines("worked_example.txt"), {.apply = true});
    ASSERT_TRUE(run->calc.FCanCompute);
    TVornakelMaxInfoHeaderPackedEx info;
    info.Set(TVornakelMaxInfoHeaderPackedEx::szOrganization, Utf8ToUtf16("Survey Office"));
    run->calc.FInfoHeader = info;
    Fill(*run, ".XLS"); // a project never saved
    ASSERT_TRUE(FExport.Execute().Ok());
    ASSERT_EQ(FOpened->size(), 1u);
    EXPECT_EQ(FOpened->front().filename(), "Vornakel Max.xlsx");
    bool missing = false;
    // For rows 1 and 2 this prints A's value, alignment and size, whether B to N are empty and
    // centred across, and O's alignment; then the merges touching those rows and, for rows 1 to 5,
    // whether the row is at least as high as its largest font.
    const std::string said = OpenpyxlSays(
        "for r in (1, 2):\n"
        "    a = ws.cell(r, 1)\n"
        "    print(r, a.value, a.alignment.horizontal, a.font.sz,\n"
        "          all(ws.cell(r, c).value is None and ws.cell(r, c).alignment.horizontal == 'centerContinuous'\n"
        "              for c in range(2, 15)), ws.cell(r, 15).alignment.horizontal)\n"
        "print('merged', [str(m) for m in ws.merged_cells.ranges if m.min_row <= 2])\n"
        "for r in range(1, 6):\n"
        "    big = max(ws.cell(r, c).font.sz or 0 for c in range(1, 15))\n"
        "    print('row', r, ws.row_dimensions[r].height is not None and ws.row_dimensions[r].height >= big)\n",
        FOpened->front(), missing);
    if (missing) {
        if (testing::InCI())
            FAIL() << "openpyxl is missing";
        GTEST_SKIP() << "openpyxl is missing";
    }
    EXPECT_EQ(said, "1 TRAVERSE COMPUTATION ON UTM centerContinuous 20.0 True None\n"
                    "2 Survey Office centerContinuous 20.0 True None\n"
                    "merged []\n"
                    "row 1 True\nrow 2 True\nrow 3 True\nrow 4 True\nrow 5 True\n");
}

TEST_F(ExcelExport, NamesThatLookLikeNumbersStayText)
{
    // Excel reads typed text as a number when it can: "007" would become 7 and "1E3" 1000.
    std::vector<std::string> lines = FixtureLines("worked_example.txt");
    for (std::string& l : lines) {
        // The station names B and C become "1E3" and "007" by replacing the first character of
        // their lines.
        if (l.rfind("B\t", 0) == 0)
            l.replace(0, 1, "1E3");
        else if (l.rfind("C\t", 0) == 0)
            l.replace(0, 1, "007");
    }
    const auto run = test::Compute(lines);
    ASSERT_TRUE(run->calc.FCanCompute);
    TVornakelMaxInfoHeaderPackedEx info;
    info.Set(TVornakelMaxInfoHeaderPackedEx::szOrganization, Utf8ToUtf16("0042"));
    run->calc.FInfoHeader = info;
    Fill(*run);
    ASSERT_TRUE(FExport.Execute().Ok());
    EXPECT_EQ(Text(2, 1), "0042");
    // Station rows are every other row, so B, the second station, is at first + 2 and C at first +
    // 4.
    const int first = 12 + static_cast<int>(run->calc.FSummary.ErrorAngles.size());
    EXPECT_EQ(Text(first + 2, 2), "1E3");
    EXPECT_EQ(Text(first + 4, 2), "007");
    ASSERT_EQ(FOpened->size(), 1u);
    bool missing = false;
    const std::string said =
        OpenpyxlSays("for r, c in ((2, 1), (" + std::to_string(first + 2) + ", 2), (" + std::to_string(first + 4) +
                         ", 2)):\n"
                         "    print(repr(ws.cell(r, c).value))\n",
                     FOpened->front(), missing);
    if (missing) {
        if (testing::InCI())
            FAIL() << "openpyxl is missing";
        GTEST_SKIP() << "openpyxl is missing";
    }
    // repr prints strings in quotes, so the values came back as text, not as 1000, 7 or 42.
    EXPECT_EQ(said, "'0042'\n'1E3'\n'007'\n");
}

TEST_F(ExcelExport, CaptionAndASecondRunInTheRunningInstance)
{
    const auto run = test::Compute(test::kWorkedExample);
    Fill(*run, ".XLS");
    ASSERT_TRUE(FExport.Execute().Ok());
    // The caption keeps FFileName as given, with a dash even when its base is empty, unlike the
    // handed-over file name.
    EXPECT_EQ(Utf16ToUtf8(std::get<std::u16string>(App().Get("Caption"))), "Microsoft Excel - Vornakel Max-.XLS");
    // The second Execute runs against the same registry, so it meets the running application
    // instead of starting a new one.
    Fill(*run, "TRAV2.XLS");
    FProgress.clear();
    ASSERT_TRUE(FExport.Execute().Ok());
    EXPECT_EQ(App().BookCount(), 2) << "a new workbook in the same instance";
    EXPECT_EQ(Utf16ToUtf8(std::get<std::u16string>(App().Get("Caption"))), "Microsoft Excel - Vornakel Max-TRAV2.XLS");
    EXPECT_EQ(FOpened->size(), 2u) << "only the new workbook is handed over";
    EXPECT_EQ(FProgress.back(), 100) << "rows start at 1 again";
}

// S is the number of sections; utmMeanElev sets both the UTM and the mean-elevation flags of the
// summary.
struct TSectionCase {
    const char* name;
    int S;
    bool utmMeanElev;
};

class ExcelSections : public ExcelExport, public ::testing::WithParamInterface<TSectionCase> {};

TEST_P(ExcelSections, SummaryRowsMoveWithTheSectionCount)
{
    const int S = GetParam().S;
    // Three hand-made rows: station A, one leg of 90 degrees and 100 m, and station B.
    const auto rows = test::HandRows({"A\t\t\t\t\t\t\t\t\t\t\t1000\t1000\t", "\t\t\t\t90\t100\t100\t0\t100\t0\t0\t\t\t",
                                      "B\t\t\t\t\t\t\t\t\t\t\t1000\t1100\t"});
    TSummaryResult s;
    // Section i has an error of 10*i seconds and a correction of -2.5*i seconds, stored in
    // degrees.
    for (int i = 1; i <= S; ++i) {
        s.ErrorAngles.push_back(10.0 * i / 3600);
        s.CorrAngles.push_back(-2.5 * i / 3600);
    }
    s.UTMTraverse = s.UsedMeanElev = GetParam().utmMeanElev;
    s.MeanLatitude = 13.5;
    s.MeanElevation = 125.25;
    s.Misclosure = 0.0143;
    s.ClosingRatio = 13961.4;
    // The angular check holds only when at least one section exists.
    s.AngularCheck = S > 0;
    s.LinearCheck = true;
    FExport.FSummary = s;
    FExport.SetRows(&rows);
    const TExcelResult r = FExport.Execute();
    ASSERT_TRUE(r.Ok()) << r.Detail;

    EXPECT_EQ(Text(1, 1), GetParam().utmMeanElev ? "TRAVERSE COMPUTATION ON UTM" : "TRAVERSE COMPUTATION");
    for (int i = 1; i <= S; ++i) {
        // Only with more than two sections are the lines numbered: for S = 3 and i = 2 the line
        // reads "Error angle  Section => 2 = 20.00 second."
        const std::string label = S > 2 ? "  Section => " + std::to_string(i) + " = " : " = ";
        char err[32], corr[32];
        std::snprintf(err, sizeof err, "%4.2f", 10.0 * i);
        // "%4.2f" of -2.5 gives "-2.50", so the line reads "Correction angle = -2.50 second.".
        std::snprintf(corr, sizeof corr, " %4.2f", -2.5 * i);
        EXPECT_EQ(Text(5 + i, 2), "Error angle" + label + err + " second.");
        EXPECT_EQ(Text(5 + i, 9), std::string("Correction angle =") + corr + " second.");
    }
    // Without a section one line says that no angle was checked.
    const int shown = std::max(S, 1);
    if (S == 0) {
        EXPECT_EQ(Text(6, 2), "Error angle = not computed (no closing azimuth)");
        EXPECT_EQ(Text(6, 9), "Correction angle = not computed");
    }
    if (GetParam().utmMeanElev) {
        // 13.5 degrees is 13 degrees 30 minutes.
        EXPECT_EQ(Text(6 + shown, 2), "Mean Latitude = 13-30'00.0\"");
        EXPECT_EQ(Text(6 + shown, 9), "Mean Elevation =  125.25 m.");
    } else
        EXPECT_EQ(Text(6 + shown, 2), "Mean Latitude =   -");
    // The ratio 13961.4 is shown as a whole number with a thousands separator.
    EXPECT_EQ(Text(9 + shown, 9), "Closing Ratio = 1 :   13,961");
    EXPECT_EQ(Text(10 + shown, 1), "No.");
    EXPECT_EQ(Text(12 + shown, 2), "A");
    // The leg's azimuth of 90 degrees is shown on the row between the two stations.
    EXPECT_EQ(Text(13 + shown, 6), "90\u00b000'00.0\"");
    EXPECT_EQ(FProgress.size(), static_cast<std::size_t>(2 + 3 + shown + 3 + 1 + 3));
    EXPECT_EQ(FProgress.back(), 100);
}

INSTANTIATE_TEST_SUITE_P(Excel, ExcelSections,
                         ::testing::Values(TSectionCase{"S0", 0, false}, TSectionCase{"S1_utm", 1, true},
                                           TSectionCase{"S2", 2, false}, TSectionCase{"S3_utm", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A loop that closes exactly says so instead of "1 : 0"; on the ground no grid-distance sum.
TEST_F(ExcelExport, ExactClosureOnTheGround)
{
    const auto rows = test::HandRows({"A\t\t\t\t\t\t\t\t\t\t\t1000\t1000\t"});
    TSummaryResult s;
    s.ErrorAngles = {0.001};
    s.CorrAngles = {0.0005};
    s.SumOfObservedDist = 400;
    s.SumOfGridDist = 399.9;
    s.AngularCheck = s.LinearCheck = true;
    FExport.FSummary = s;
    FExport.SetRows(&rows);
    const TExcelResult r = FExport.Execute();
    ASSERT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(Text(8, 2), "Sum observed distance = 400.000 m.");
    EXPECT_EQ(Text(8, 9), "");
    EXPECT_EQ(Text(10, 2), "Linear Closure =   0.000 m.");
    EXPECT_EQ(Text(10, 9), "Closing Ratio = exact (no misclosure)");
}

TEST_F(ExcelExport, NoRowsStyleNothingBelowTheHeading)
{
    // Without rows only the two heading rows are written; with no section they end at row 12.
    FExport.SetRows(nullptr);
    ASSERT_TRUE(FExport.Execute().Ok());
    EXPECT_EQ(App().StyleAt(0, 12, 1), "TableHeader") << "the heading keeps its style";
    EXPECT_EQ(App().StyleAt(0, 13, 1), "");
    EXPECT_EQ(FProgress.back(), 100);
}

/// A workbook with no members at all.
class TEmptyBook : public TAutoObject {
  public:
    TEmptyBook() : TAutoObject("Workbook") {}
};

TEST_F(ExcelExport, FailuresComeBackWithTheirReason)
{
    const auto run = test::Compute(test::kWorkedExample);
    Fill(*run);

    { // nothing registered
        // With no server registered the reason names the ProgID that was asked for.
        TAutomationRegistry empty;
        TExcelAutomation ex(empty);
        const TExcelResult r = ex.Execute();
        EXPECT_EQ(r.Error, TExcelError::NoExcel);
        EXPECT_NE(r.Detail.find("Excel.Application"), std::string::npos) << r.Detail;
    }
    { // a server without a member the export uses
        TAutomationRegistry reg;
        // These options give no opener, so the workbook is written but cannot be shown.
        TExcelStandInOptions noOpener;
        noOpener.TempRoot = FRoot;
        reg.Register(kExcelProgId, [noOpener] { return std::make_shared<TExcelApplication>(noOpener); });
        TExcelAutomation ex(reg);
        ex.SetRows(&run->calc.FCalcValues);
        ex.FSummary = run->calc.FSummary;
        ex.FFileName = "X.XLS";
        const TExcelResult r = ex.Execute(); // no opener: written but not shown
        EXPECT_EQ(r.Error, TExcelError::NotShown);
        EXPECT_NE(r.Detail.find("no program"), std::string::npos) << r.Detail;
    }
    { // an angle that is no number goes over as the row writes it, as the table shows it
        // A copy of the rows is changed, so the run's own values stay as computed.
        std::vector<TResultValues> rows = run->calc.FCalcValues;
        test::ReplaceValue(rows[2], TResultField::ObservedAngle, std::numeric_limits<double>::quiet_NaN());
        FExport.SetRows(&rows);
        const TExcelResult r = FExport.Execute();
        EXPECT_TRUE(r.Ok()) << r.Detail;
        // With S = 1 the rows start at 13, so the third row, index 2, is row 15.
        EXPECT_EQ(Text(12 + 1 + 2, 3), "NaN");
        EXPECT_EQ(FExport.FExcelApp, nullptr);
    }
    { // an unknown member names itself
        TAutomationRegistry reg;
        // The smallest server the export starts on: Workbooks.Add returns a workbook with no
        // members and "visible" accepts any value; the reason must name the missing member
        // "Sheets" in quotes.
        reg.Register(kExcelProgId, [] {
            struct TBooks : TAutoObject {
                TBooks() : TAutoObject("Workbooks")
                {
                    DefineMethod("Add", [](TAutoArgs) -> TAutoValue { return std::make_shared<TEmptyBook>(); });
                }
            };
            struct TApp : TAutoObject {
                TApp() : TAutoObject("Application")
                {
                    DefineProperty(
                        "Workbooks", [](TAutoArgs) -> TAutoValue { return std::make_shared<TBooks>(); }, nullptr);
                    DefineProperty("visible", nullptr, [](TAutoArgs, const TAutoValue&) {});
                }
            };
            return std::make_shared<TApp>();
        });
        TExcelAutomation ex(reg);
        const TExcelResult r = ex.Execute();
        EXPECT_EQ(r.Error, TExcelError::Automation);
        EXPECT_NE(r.Detail.find("\"Sheets\""), std::string::npos) << r.Detail;
    }
}

} // namespace
} // namespace vm
