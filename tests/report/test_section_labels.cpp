// The error-angle lines of the summary in the three outputs that show it, over one, two and
// three angle sections: the printed report and the Excel export number them only from three
// sections on; the computation table numbers them from two sections on. And the closure lines of
// a traverse that was not closed onto control, which every output words the same way. And the
// title, which every output takes from the computation.

#include "automation/ExcelStandIn.h"
#include "base/TextCodec.h"
#include "model/computation_fixture.h"
#include "report/ExcelAutomation.h"
#include "report/LmfInspect.h"
#include "report/PrintOutSpreadSheet.h"
#include "report/PrintPreviewForm.h"
#include "report/ReportLayout.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vm {
namespace {

TSummaryResult Summary(int sections)
{
    TSummaryResult s;
    for (int i = 0; i < sections; ++i) {
        s.ErrorAngles.push_back((i + 1) * 0.00125); // 4.50, 9.00, 13.50 seconds
        s.CorrAngles.push_back(-(i + 1) * 0.00025); // -0.90, -1.80, -2.70 seconds
    }
    s.AngularCheck = sections > 0;
    s.LinearCheck = true;
    return s;
}

/// The texts of the printed report's first page that `keep` picks, in page order.
template <class Keep> std::vector<std::string> PrintedTexts(const TSummaryResult& s, Keep keep)
{
    TReportInputs in;
    in.FSummary = s;
    TDrawOptions opts;
    const TReportLayoutResult r = LayoutReport(opts, TPrinterPage{600, 600, 4961, 7016}, in);
    EXPECT_TRUE(r.Error.isEmpty());
    std::vector<std::string> out;
    for (const auto& t : test::RecordedTexts(*r.pages.at(0)))
        if (keep(t.text.toStdString()))
            out.push_back(t.text.toStdString());
    return out;
}

/// What `read` finds in the computation table filled with `s` and `rows`.
template <class Read> auto OnWorksheet(const TSummaryResult& s, const std::vector<TResultValues>* rows, Read read)
{
    TPrintOutSpreadSheet g(nullptr);
    g.ClearContents();
    g.BeginUpdate();
    g.SetInfoHeader({});
    g.SetSummaryResult(s);
    g.SetRowStrings(rows);
    g.FillAndFormatHeaders();
    g.EndUpdate();
    return read(g.Worksheet());
}

/// What `read` finds in the sheet the Excel export writes for `s` and `rows`.
template <class Read> auto OnExcelSheet(const TSummaryResult& s, const std::vector<TResultValues>& rows, Read read)
{
    using namespace automation;
    const auto root = std::filesystem::temp_directory_path() / ("vm-labels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    TAutomationRegistry registry;
    TExcelStandInOptions o;
    o.TempRoot = root;
    o.OpenFile = [](const std::filesystem::path&) { return TOpenFileResult{true, {}}; };
    RegisterExcelStandIn(registry, o);
    TExcelAutomation ex(registry);
    ex.FFileName = "LABELS.XLS";
    ex.FSummary = s;
    ex.SetRows(&rows);
    const TExcelResult r = ex.Execute();
    EXPECT_TRUE(r.Ok()) << r.Detail;
    auto& app = dynamic_cast<TExcelApplication&>(*registry.GetActiveOleObject(kExcelProgId));
    auto out = read(*app.Book(app.BookCount() - 1).ActiveSheet);
    std::filesystem::remove_all(root);
    return out;
}

/// The section lines in `col` of a sheet, from row 6 on.
auto SectionLines(const TSummaryResult& s, int col)
{
    return [&s, col](const TsWorksheet& sheet) {
        std::vector<std::string> out;
        for (int row = 5; row < 5 + static_cast<int>(s.ErrorAngles.size()); ++row)
            out.push_back(sheet.ReadAsText(col, row));
        return out;
    };
}

std::vector<std::string> PrintedLines(const TSummaryResult& s)
{
    return PrintedTexts(s, [](const std::string& t) { return t.starts_with("Error angle"); });
}

std::vector<std::string> WorksheetLines(const TSummaryResult& s)
{
    return OnWorksheet(s, nullptr, SectionLines(s, 0));
}

std::vector<std::string> ExcelLines(const TSummaryResult& s)
{
    return OnExcelSheet(s, {}, SectionLines(s, 1));
}

bool IsClosureText(const std::string& t)
{
    return t.starts_with("Error in") || t.starts_with("Linear Closure") || t.starts_with("Closing Ratio");
}

std::vector<std::string> ClosureTexts(const TsWorksheet& sheet)
{
    std::vector<std::string> out;
    for (int row = 0; row < std::min(sheet.RowCount(), 20); ++row)
        for (int col = 0; col < sheet.ColCount(); ++col)
            if (const std::string t = sheet.ReadAsText(col, row); IsClosureText(t))
                out.push_back(t);
    return out;
}

std::vector<std::string> PrintedClosure(const TSummaryResult& s)
{
    return PrintedTexts(s, IsClosureText);
}

std::vector<std::string> WorksheetClosure(const TSummaryResult& s, const std::vector<TResultValues>* rows)
{
    return OnWorksheet(s, rows, ClosureTexts);
}

std::vector<std::string> ExcelClosure(const TSummaryResult& s, const std::vector<TResultValues>& rows)
{
    return OnExcelSheet(s, rows, ClosureTexts);
}

// A side-shot traverse, a closed traverse closed on an azimuth alone and one with a single
// control azimuth: where the position was not checked, no output may read as an exact closure
// ("Linear Closure = 0.000 m.", "Closing Ratio = 1 : 0"); where it was, the texts stay as they were.
TEST(UncheckedClosure, EveryOutputSaysNotComputed)
{
    using L = std::vector<std::string>;
    const L notChecked = {"Error in Northing = not computed", "Error in Easting = not computed",
                          "Linear Closure = not computed (no closing control)", "Closing Ratio = not computed"};
    const struct {
        const char* name;
        std::vector<std::string> lines;
        bool checked;
    } cases[] = {
        {"side shot",
         {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t50", "D"},
         false},
        {"closed on an azimuth",
         {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t359.5959", "\t\t\t100", "D\t180",
          "\t\t0.0001", "E"},
         false},
        {"one control azimuth",
         {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t100", "D\t\t\t\t900\t1200",
          "", "E"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = test::Compute(c.lines, {}, false);
        ASSERT_TRUE(run->calc.FCanCompute);
        const TSummaryResult& s = run->calc.FSummary;
        const std::vector<TResultValues>& rows = run->calc.FCalcValues;
        if (c.checked) {
            for (const L& texts : {PrintedClosure(s), WorksheetClosure(s, &rows), ExcelClosure(s, rows)}) {
                ASSERT_EQ(texts.size(), 4u);
                EXPECT_TRUE(texts[2].ends_with(" m.") && texts[2].find("not computed") == std::string::npos)
                    << texts[2];
            }
            continue;
        }
        EXPECT_EQ(PrintedClosure(s), notChecked);
        EXPECT_EQ(WorksheetClosure(s, &rows), notChecked);
        EXPECT_EQ(ExcelClosure(s, rows), notChecked);
    }
}

TEST(SectionLabels, AllThreeOutputsOverOneTwoAndThreeSections)
{
    using L = std::vector<std::string>;
    const struct {
        int sections;
        L printed, worksheet, excel;
    } cases[] = {
        {1, {"Error angle = 4.50 second."}, {"Error angle = 4.50 second"}, {"Error angle = 4.50 second."}},
        {2,
         {"Error angle = 4.50 second.", "Error angle = 9.00 second."},
         {"Error angle section 1 = 4.50 second", "Error angle section 2 = 9.00 second"},
         {"Error angle = 4.50 second.", "Error angle = 9.00 second."}},
        {3,
         {"Error angle  Section  = > 1 = 4.50 second.", "Error angle  Section  = > 2 = 9.00 second.",
          "Error angle  Section  = > 3 = 13.50 second."},
         {"Error angle section 1 = 4.50 second", "Error angle section 2 = 9.00 second",
          "Error angle section 3 = 13.50 second"},
         {"Error angle  Section => 1 = 4.50 second.", "Error angle  Section => 2 = 9.00 second.",
          "Error angle  Section => 3 = 13.50 second."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sections) + " sections");
        const TSummaryResult s = Summary(c.sections);
        EXPECT_EQ(PrintedLines(s), c.printed);
        EXPECT_EQ(WorksheetLines(s), c.worksheet);
        EXPECT_EQ(ExcelLines(s), c.excel);
    }
}

std::vector<std::string> WorkedExampleLines()
{
    std::ifstream in(std::string(VM_SOURCE_DIR) + "/tests/model/fixtures/worked_example.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// The title says what the computation was made on, in every output.
TEST(ComputationTitle, EveryOutputSaysWhatTheComputationWasMadeOn)
{
    const struct {
        const char* name;
        test::UtmOptions computedWith;
        std::string title;
    } cases[] = {
        {"ground", {}, "TRAVERSE COMPUTATION"},
        {"UTM", {.apply = true}, "TRAVERSE COMPUTATION ON UTM"},
    };
    const auto title = [](const TsWorksheet& sheet) { return sheet.ReadAsText(0, 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = test::Compute(WorkedExampleLines(), c.computedWith, false);
        ASSERT_TRUE(run->calc.FCanCompute);
        const TSummaryResult& s = run->calc.FSummary;
        const auto printed =
            PrintedTexts(s, [](const std::string& t) { return t.starts_with("TRAVERSE COMPUTATION"); });
        EXPECT_EQ(printed, std::vector<std::string>{c.title});
        EXPECT_EQ(OnWorksheet(s, &run->calc.FCalcValues, title), c.title);
        EXPECT_EQ(OnExcelSheet(s, run->calc.FCalcValues, title), c.title);
    }
}

/// `pdftotext -raw` of `pdf`; empty with `missing` set when poppler is not installed.
QString PdfText(const QString& pdf, bool& missing)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    missing = !p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0;
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The printed pages (PDF) and the computation table of the worked example with its summary
// made two and three sections long: the printed lines are numbered only with three.
TEST(SectionLabels, TwoAndThreeSectionReportsPrintedAndInTheWorksheet)
{
    const auto run = test::Compute(WorkedExampleLines(), {}, false);
    ASSERT_TRUE(run->calc.FCanCompute);
    QTemporaryDir dir;
    for (const int sections : {2, 3}) {
        SCOPED_TRACE(std::to_string(sections) + " sections");
        TSummaryResult s = run->calc.FSummary;
        const TSummaryResult more = Summary(sections);
        s.ErrorAngles = more.ErrorAngles;
        s.CorrAngles = more.CorrAngles;

        const QString pdf = dir.filePath(QStringLiteral("sections%1.pdf").arg(sections));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        TPrintPreviewForm form(nullptr, dir.path());
        form.SetPrinter(&printer);
        form.FInfoHeader.Set(TVornakelMaxInfoHeaderPackedEx::szOrganization, Utf8ToUtf16("Survey Office"));
        form.FSummary = s;
        form.SetRows(&run->calc.FCalcValues);
        form.FTravFile = QStringLiteral("worked.trv");
        form.Preview();
        ASSERT_TRUE(form.DoPrint().Ok());
        QFile::remove(QStringLiteral("/tmp/vm_report_sections%1.pdf").arg(sections));
        QFile::copy(pdf, QStringLiteral("/tmp/vm_report_sections%1.pdf").arg(sections)); // to look at

        bool missing = false;
        const QString text = PdfText(pdf, missing);
        if (missing) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "pdftotext is missing";
            GTEST_SKIP() << "pdftotext is missing";
        }
        const std::vector<std::string> printed = PrintedLines(s);
        ASSERT_EQ(printed.size(), static_cast<std::size_t>(sections));
        for (const std::string& line : printed) // pdftotext gives runs of blanks as one
            EXPECT_TRUE(text.contains(QString::fromStdString(line).simplified())) << line << "\n" << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Section")), sections >= 3) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Correction angle = -0.90 second.")));
        EXPECT_TRUE(text.contains(QStringLiteral("1,100.006")));

        EXPECT_EQ(WorksheetLines(s).back(), "Error angle section " + std::to_string(sections) + " = " +
                                                (sections == 2 ? "9.00" : "13.50") + " second");
    }
}

// The printed pages (PDF, read back by pdftotext) and the computation table on screen of a
// side-shot traverse: the closure is not computed, and no correction column shows a 0.
TEST(UncheckedClosure, SideShotPrintedAndOnScreen)
{
    const auto run = test::Compute({"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90",
                                    "\t\t\t50", "D\t270", "\t\t\t25.5", "E"},
                                   {}, false);
    ASSERT_TRUE(run->calc.FCanCompute);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("side_shot.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TPrintPreviewForm form(nullptr, dir.path());
    form.SetPrinter(&printer);
    form.FSummary = run->calc.FSummary;
    form.SetRows(&run->calc.FCalcValues);
    form.FTravFile = QStringLiteral("side_shot.trv");
    form.Preview();
    ASSERT_TRUE(form.DoPrint().Ok());
    QFile::remove(QStringLiteral("/tmp/vm_report_side_shot.pdf"));
    QFile::copy(pdf, QStringLiteral("/tmp/vm_report_side_shot.pdf")); // to look at

    TPrintOutSpreadSheet g(nullptr);
    g.resize(1500, 700);
    g.ClearContents();
    g.BeginUpdate();
    g.SetInfoHeader({});
    g.SetSummaryResult(run->calc.FSummary);
    g.SetRowStrings(&run->calc.FCalcValues);
    g.FillAndFormatHeaders();
    g.EndUpdate();
    g.grab().save(QStringLiteral("/tmp/vm_table_side_shot.png")); // to look at
    // The results (row 13 on, below the one line that says no angle was checked): no correction
    // cell (D, K, L) holds anything.
    EXPECT_EQ(g.Worksheet().ReadAsText(0, 5), "Error angle = not computed (no closing azimuth)");
    for (int row = 12; row < g.Worksheet().RowCount(); ++row)
        for (const int col : {3, 10, 11})
            EXPECT_EQ(g.Worksheet().ReadAsText(col, row), "") << "row " << row + 1 << " column " << col;

    bool missing = false;
    const QString text = PdfText(pdf, missing);
    if (missing) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "pdftotext is missing";
        GTEST_SKIP() << "pdftotext is missing";
    }
    for (const char* line : {"Error angle = not computed (no closing azimuth)", "Correction angle = not computed",
                             "Error in Northing = not computed", "Error in Easting = not computed",
                             "Linear Closure = not computed (no closing control)", "Closing Ratio = not computed"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1 : 0"))) << text.toStdString();
}

} // namespace
} // namespace vm
