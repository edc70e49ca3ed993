// The error-angle lines of the summary in the three outputs that show it, over one, two and
// three angle sections: the printed report and the Excel export number them only from three
// sections on; the computation table numbers them from two sections on.

#include "ExcelAutomation.h"
#include "ExcelStandIn.h"
#include "PrintOutSpreadSheet.h"
#include "ReportLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    return s;
}

std::vector<std::string> PrintedLines(const TSummaryResult& s)
{
    TReportInputs in;
    in.FSummary = s;
    TDrawOptions opts;
    const TReportLayoutResult r = LayoutReport(opts, TPrinterPage{600, 600, 4961, 7016}, in);
    EXPECT_TRUE(r.error.isEmpty());
    std::vector<std::string> out;
    for (const auto& t : r.pages.at(0)->Texts())
        if (t.text.startsWith(QStringLiteral("Error angle")))
            out.push_back(t.text.toStdString());
    return out;
}

std::vector<std::string> WorksheetLines(const TSummaryResult& s)
{
    TPrintOutSpreadSheet g(nullptr);
    g.ClearContents();
    g.BeginUpdate();
    g.SetUTMProjection({});
    g.SetInfoHeader({});
    g.SetSummaryResult(s);
    g.SetRowStrings(nullptr);
    g.FillAndFormatHeaders();
    g.EndUpdate();
    std::vector<std::string> out;
    for (int row = 5; row < 5 + static_cast<int>(s.ErrorAngles.size()); ++row)
        out.push_back(g.Worksheet().ReadAsText(0, row));
    return out;
}

std::vector<std::string> ExcelLines(const TSummaryResult& s)
{
    using namespace automation;
    const auto root = std::filesystem::temp_directory_path() / ("vm-labels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    TAutomationRegistry registry;
    TExcelStandInOptions o;
    o.TempRoot = root;
    o.OpenFile = [](const std::filesystem::path&) { return TOpenFileResult{true, {}}; };
    RegisterExcelStandIn(registry, o);
    TExcelAutomation ex(registry);
    ex.FFileName = "LABELS.XLS";
    ex.FSummary = s;
    const std::vector<std::string> rows;
    ex.FRowStrs = &rows;
    const TExcelResult r = ex.Execute();
    EXPECT_TRUE(r.Ok()) << r.Detail;
    auto& app = dynamic_cast<TExcelApplication&>(*registry.GetActiveOleObject(kExcelProgId));
    const TsWorksheet& sheet = *app.Book(app.BookCount() - 1).ActiveSheet;
    std::vector<std::string> out;
    for (int row = 5; row < 5 + static_cast<int>(s.ErrorAngles.size()); ++row)
        out.push_back(sheet.ReadAsText(1, row));
    std::filesystem::remove_all(root);
    return out;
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

} // namespace
} // namespace vm
