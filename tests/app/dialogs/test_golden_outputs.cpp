// One reference set of what the outputs show, compared with every output: the computation
// table, the printed report (PDF read back by pdftotext), the Excel export (the handed-over
// .xlsx read back by openpyxl) and the summary dialog. The reference, tests/golden/
// displayed_values.tsv, holds every shown field of every result row and every summary value of
// the worked example, a side-shot traverse and the UTM sample. It guards against an output that
// shows a value other than the one the others show (the observed angle in the adjusted-angle
// column, a summary word changed in one output only): the outputs' own tests check their layout.
// Numbers compare within half a unit of the last decimal the output shows, angles within 0.05".

#include "app/dialogs/SummaryDialog.h"
#include "automation/ExcelStandIn.h"
#include "model/Datums.h"
#include "model/InputAnalysis.h"
#include "project/ProjectFile.h"
#include "report/ExcelAutomation.h"
#include "report/OutputCells.h"
#include "report/PrintOutSpreadSheet.h"
#include "report/PrintPreviewForm.h"
#include "sheet/SheetChecker.h" // SplitTabs, InCI

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace vm {
namespace {

const char* const kFieldNames[kResultRowFieldCount] = {
    "Station",   "ObservedAngle",      "CorrectionSeconds",   "AdjustedAngle",
    "Azimuth",   "ObservedDistance",   "GridDistance",        "Latitude",
    "Departure", "LatitudeCorrection", "DepartureCorrection", "North",
    "East"};

/// key -> shown value: "row 3/AdjustedAngle", "summary/Closing Ratio".
using TShown = std::map<std::string, std::string>;

struct TRun {
    std::string name;
    TInputList input;
    TComputation calc;
};

std::unique_ptr<TRun> Compute(const std::string& name, const std::vector<std::string>& lines,
                              const TUTMProjectionPacked& utm, const TDatumInfo& datum)
{
    auto r = std::make_unique<TRun>();
    r->name = name;
    TInputAnalysis analysis;
    EXPECT_TRUE(analysis.DataColumnAnalization(LayoutTableFromLines(lines), r->input));
    r->calc.FszFileName = name + ".trv";
    ComputeTraverse(r->calc, r->input, analysis.FTraverseType, utm, datum);
    EXPECT_TRUE(r->calc.FCanCompute) << name;
    return r;
}

std::vector<std::unique_ptr<TRun>> Runs()
{
    TDatumInfo datum;
    datum.SetcDatumIndex(1);
    datum.SetdUserSemi(kDatumTable[1].SemiMajor);
    datum.SetdUserFlat(kDatumTable[1].InvFlat);
    std::vector<std::unique_ptr<TRun>> runs;
    const TProjectReadResult w = ReadProjectFile(std::string(VM_SOURCE_DIR) + "/resources/samples/worked_example.trv");
    EXPECT_TRUE(w.status.Ok());
    runs.push_back(Compute("worked", w.lines, w.records.Utm, w.records.Datum));
    runs.push_back(Compute("side-shot",
                           {"A\t\t\t\t1000\t1000", "", "B\t270\t\t\t1000\t1100", "\t\t\t100", "C\t90", "\t\t\t50",
                            "D\t270", "\t\t\t25.5", "E"},
                           {}, datum));
    const TProjectReadResult u = ReadProjectFile(std::string(VM_SOURCE_DIR) + "/resources/samples/utm_traverse.trv");
    EXPECT_TRUE(u.status.Ok());
    runs.push_back(Compute("utm", u.lines, u.records.Utm, u.records.Datum));
    return runs;
}

std::string Simplified(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

/// The summary key and value of one summary text ("Error in Easting =  0.008 m."); the n-th
/// error and correction angle lines are numbered by their order.
std::optional<std::pair<std::string, std::string>> SummaryItem(const std::string& text, int& errors, int& corrections)
{
    static const char* const kKeys[] = {
        "Error angle",       "Correction angle",  "Mean Latitude",    "Mean Elevation", "Sum observed distance",
        "Sum Grid distance", "Error in Northing", "Error in Easting", "Linear Closure", "Closing Ratio"};
    const std::string t = Simplified(text);
    for (const char* k : kKeys) {
        if (t.size() < std::strlen(k) || strncasecmp(t.c_str(), k, std::strlen(k)) != 0)
            continue;
        std::string key = k;
        if (key == "Error angle")
            key += " " + std::to_string(++errors);
        if (key == "Correction angle")
            key += " " + std::to_string(++corrections);
        const std::size_t eq = t.rfind("= ");
        std::string v = eq == std::string::npos ? std::string() : t.substr(eq + 2);
        if (eq == std::string::npos && t.back() == '=')
            v.clear();
        return std::pair{key, v};
    }
    return std::nullopt;
}

/// A value as shown without its unit, the "1 :" of a ratio and thousands separators.
std::string Plain(std::string v)
{
    v = Simplified(v);
    for (const char* unit : {" m.", " second.", " second"})
        if (v.ends_with(unit))
            v.erase(v.size() - std::strlen(unit));
    if (v.starts_with("1 : "))
        v.erase(0, 4);
    if (v == "N/A")
        v = "-";
    if (v.find_first_not_of("-0123456789.,") == std::string::npos && v.find('.') != std::string::npos)
        std::erase(v, ',');
    else if (v.find_first_not_of("0123456789,") == std::string::npos)
        std::erase(v, ',');
    return v;
}

/// Seconds of arc of a degree-minute-second text ("89°59'56.7\"" or "89-59'56.7\"").
std::optional<double> ArcSeconds(const std::string& s)
{
    double d = 0, m = 0, sec = 0;
    std::string t = s;
    if (const auto deg = t.find("\xC2\xB0"); deg != std::string::npos)
        t.replace(deg, 2, " ");
    else if (const auto dash = t.find('-', 1); dash != std::string::npos)
        t[dash] = ' ';
    else
        return std::nullopt;
    if (std::sscanf(t.c_str(), "%lf %lf'%lf\"", &d, &m, &sec) != 3)
        return std::nullopt;
    const double sign = s.starts_with('-') ? -1 : 1;
    return sign * (std::fabs(d) * 3600 + m * 60 + sec);
}

/// Whether `shown` shows `reference`: angles within 0.05", numbers within half a unit of the
/// last decimal `shown` has, anything else the same text.
bool Shows(const std::string& shown, const std::string& reference)
{
    const auto a = ArcSeconds(reference), b = ArcSeconds(shown);
    if (a || b)
        return a && b && std::fabs(*a - *b) <= 0.05 + 1e-6;
    char* endR = nullptr;
    char* endS = nullptr;
    const double r = std::strtod(reference.c_str(), &endR), v = std::strtod(shown.c_str(), &endS);
    if (!reference.empty() && !shown.empty() && *endR == 0 && *endS == 0) {
        const std::size_t dot = shown.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(shown.size() - dot - 1);
        return std::fabs(r - v) <= 0.5 * std::pow(10.0, -decimals) + 1e-9;
    }
    return shown == reference;
}

std::map<std::string, TShown> ReadReference()
{
    std::map<std::string, TShown> ref;
    std::ifstream in(std::string(VM_SOURCE_DIR) + "/tests/golden/displayed_values.tsv");
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#')
            continue;
        const auto p = testing::SplitTabs(l);
        if (p.size() == 3)
            ref[p[0]][p[1]] = p[2];
    }
    return ref;
}

// --- what each output shows ---------------------------------------------------------------------

TShown FromSummaryTexts(const std::vector<std::string>& texts)
{
    TShown shown;
    int errors = 0, corrections = 0;
    for (const std::string& t : texts)
        if (const auto item = SummaryItem(t, errors, corrections))
            shown["summary/" + item->first] = Plain(item->second);
    return shown;
}

TShown TableShows(const TRun& run)
{
    TPrintOutSpreadSheet g(nullptr);
    g.ClearContents();
    g.BeginUpdate();
    g.SetUTMProjection(run.calc.FUTMProj);
    g.SetInfoHeader(run.calc.FInfoHeader);
    g.SetSummaryResult(run.calc.FSummary);
    g.SetRowStrings(&run.calc.FCalcStrs, &run.calc.FCalcValues);
    g.FillAndFormatHeaders();
    g.EndUpdate();
    const TsWorksheet& sheet = g.Worksheet();
    const TPrintOutRows rows = g.Rows();
    std::vector<std::string> summary;
    for (int row = rows.FirstSection(); row < rows.Heading1(); ++row)
        for (const int col : {0, 7})
            summary.push_back(sheet.ReadAsText(col, row));
    TShown shown = FromSummaryTexts(summary);
    for (int i = 0; i < rows.N; ++i)
        for (std::size_t f = 0; f < kResultRowFieldCount; ++f) {
            const std::string t = sheet.ReadAsDisplayText(static_cast<int>(f) + 1, rows.FirstResult() + i);
            if (!t.empty())
                shown["row " + std::to_string(i + 1) + "/" + kFieldNames[f]] = Plain(t);
        }
    return shown;
}

/// `pdftotext -raw` of `pdf`, line by line; nullopt when poppler is not installed.
std::optional<std::vector<std::string>> PdfLines(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(p.readAllStandardOutput().toStdString());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

/// The report printed to PDF and read back: the summary lines hold two texts each, split where
/// the right-hand label starts; each result row is one line, its texts in field order.
std::optional<TShown> ReportShows(const TRun& run, const std::map<std::string, std::string>& reference)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("golden.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TPrintPreviewForm form(nullptr, dir.path());
    form.SetPrinter(&printer);
    form.FInfoHeader = run.calc.FInfoHeader;
    form.FSummary = run.calc.FSummary;
    form.FUTMProj = run.calc.FUTMProj;
    form.SetRows(&run.calc.FCalcStrs, &run.calc.FCalcValues);
    form.FTravFile = QString::fromStdString(run.name + ".trv");
    form.Preview();
    EXPECT_TRUE(form.DoPrint().Ok());
    const auto lines = PdfLines(pdf);
    if (!lines)
        return std::nullopt;
    std::vector<std::string> summary;
    std::size_t i = 0;
    for (; i < lines->size() && !(*lines)[i].starts_with("No. Station"); ++i) {
        std::string l = (*lines)[i];
        for (const char* right :
             {"Correction angle", "Mean Elevation", "Sum Grid", "Error in Easting", "Closing Ratio"})
            if (const std::size_t at = l.find(right); at != std::string::npos && at > 0) {
                summary.push_back(l.substr(0, at));
                l.erase(0, at);
            }
        summary.push_back(l);
    }
    TShown shown = FromSummaryTexts(summary);
    for (; i < lines->size() && (*lines)[i] != "Northing Easting"; ++i) {
    }
    ++i;
    const std::size_t n = run.calc.FCalcStrs.size();
    for (std::size_t r = 0; r < n && i < lines->size(); ++r, ++i) {
        std::istringstream words((*lines)[i]);
        std::vector<std::string> texts;
        for (std::string w; words >> w;)
            texts.push_back(w);
        if (r % 2 == 0 && !texts.empty())
            texts.erase(texts.begin()); // the station number
        // The texts go to the fields the reference shows, in field order.
        std::size_t k = 0;
        for (std::size_t f = 0; f < kResultRowFieldCount; ++f) {
            const std::string key = "row " + std::to_string(r + 1) + "/" + kFieldNames[f];
            if (!reference.contains(key))
                continue;
            shown[key] = k < texts.size() ? Plain(texts[k]) : std::string("(missing)");
            ++k;
        }
        for (; k < texts.size(); ++k)
            shown["row " + std::to_string(r + 1) + "/extra " + std::to_string(k)] = texts[k];
    }
    return shown;
}

/// The Excel export's workbook, read back by openpyxl; numbers shown with their cell's decimals.
std::optional<TShown> ExcelShows(const TRun& run)
{
    using namespace automation;
    const auto root = std::filesystem::temp_directory_path() / ("vm-golden-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    auto opened = std::make_shared<std::vector<std::filesystem::path>>();
    TAutomationRegistry registry;
    TExcelStandInOptions o;
    o.TempRoot = root;
    o.OpenFile = [opened](const std::filesystem::path& p) {
        opened->push_back(p);
        return TOpenFileResult{true, {}};
    };
    RegisterExcelStandIn(registry, o);
    TExcelAutomation ex(registry);
    ex.FFileName = run.name + ".XLS";
    ex.FInfoHeader = run.calc.FInfoHeader;
    ex.FUTMProj = run.calc.FUTMProj;
    ex.FSummary = run.calc.FSummary;
    ex.SetRows(&run.calc.FCalcStrs, &run.calc.FCalcValues);
    const TExcelResult r = ex.Execute();
    EXPECT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(opened->size(), 1u);
    if (opened->empty())
        return TShown{};
    // Every cell with its value (numbers at full precision) and its number format.
    QProcess py;
    py.start(
        QStringLiteral(VM_PYTHON),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\n"
                        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                        "for row in ws.iter_rows():\n"
                        "    for c in row:\n"
                        "        if c.value is None: continue\n"
                        "        n = isinstance(c.value, (int, float))\n"
                        "        v = ('n' + repr(float(c.value))) if n else str(c.value)\n"
                        "        print('%s\\t%s\\t%s' % (c.coordinate, v.replace('\\n', ' '), c.number_format))\n"),
         QString::fromStdString(opened->front().string())});
    const bool ran = py.waitForFinished(60000) && py.exitStatus() == QProcess::NormalExit;
    std::filesystem::remove_all(root);
    if (!ran || py.exitCode() != 0) {
        EXPECT_NE(py.readAllStandardError().indexOf("No module named"), -1) << "openpyxl failed";
        return std::nullopt;
    }
    std::map<std::string, std::string> values, formats; // by cell reference
    std::vector<std::string> summary;
    std::istringstream lines(py.readAllStandardOutput().toStdString());
    for (std::string l; std::getline(lines, l);) {
        const auto p = testing::SplitTabs(l);
        if (p.size() == 3) {
            values[p[0]] = p[1];
            formats[p[0]] = p[2];
        }
    }
    const int sections = std::max<int>(static_cast<int>(CheckedSections(run.calc.FSummary)), 1);
    const int firstResult = 12 + sections; // title 2, information 3, sections, summary 4, heading 2
    for (int row = 6; row < firstResult - 2; ++row)
        for (const char* col : {"B", "I"})
            if (const auto v = values.find(col + std::to_string(row)); v != values.end())
                summary.push_back(v->second);
    TShown shown = FromSummaryTexts(summary);
    for (std::size_t i = 0; i < run.calc.FCalcStrs.size(); ++i)
        for (std::size_t f = 0; f < kResultRowFieldCount; ++f) {
            const std::string cell =
                std::string(1, static_cast<char>('B' + f)) + std::to_string(firstResult + static_cast<int>(i));
            const auto v = values.find(cell);
            if (v == values.end() || v->second.empty())
                continue;
            std::string text = v->second;
            if (text.starts_with('n')) { // a number: as many decimals as its format shows
                const std::string& nf = formats[cell];
                const std::size_t dot = nf.find('.');
                const int decimals = dot == std::string::npos ? 0 : static_cast<int>(nf.size() - dot - 1);
                text = FormatFixed(std::strtod(text.c_str() + 1, nullptr), decimals);
            }
            shown["row " + std::to_string(i + 1) + "/" + kFieldNames[f]] = Plain(text);
        }
    return shown;
}

TShown DialogShows(const TRun& run)
{
    QWidget owner;
    TfrmSummary dlg(&owner);
    dlg.SetNumberFormat(TNumberFormat{"."});
    dlg.ShowSummary(run.calc.FSummary);
    std::vector<std::string> texts;
    for (const QPlainTextEdit* memo : {dlg.memErrorAngle, dlg.memCorrAngle}) {
        const std::string prefix = memo == dlg.memErrorAngle ? "Error angle" : "Correction angle";
        for (const QString& l : memo->toPlainText().split(u'\n'))
            texts.push_back(l.startsWith(QString::fromStdString(prefix)) ? l.toStdString()
                                                                         : prefix + " = " + l.toStdString());
    }
    const auto label = [&](const char* name, const QLabel* l) {
        if (!l->text().isEmpty())
            texts.push_back(std::string(name) + " = " + l->text().toStdString());
    };
    label("Mean Latitude", dlg.lblMeanLat);
    label("Mean Elevation", dlg.lblMeanElev);
    label("Sum observed distance", dlg.lblSumObsDist);
    label("Sum Grid distance", dlg.lblSumGridDist);
    label("Error in Northing", dlg.lblErrNorth);
    label("Error in Easting", dlg.lblErrEast);
    label("Linear Closure", dlg.lblMisclosure);
    label("Closing Ratio", dlg.lblClosRatio);
    return FromSummaryTexts(texts);
}

/// Every value the reference holds for `run` that `shown` does not show, and every value
/// `shown` has beyond the reference.
std::vector<std::string> Differences(const char* output, const TShown& reference, const TShown& shown, bool rows,
                                     bool tableMeanElevation = true)
{
    std::vector<std::string> d;
    for (const auto& [key, value] : reference) {
        if (!rows && key.starts_with("row "))
            continue;
        if (!tableMeanElevation && key == "summary/Mean Elevation")
            continue; // off the grid the table shows its scale factor there
        const auto s = shown.find(key);
        if (s == shown.end())
            d.push_back(std::string(output) + " " + key + ": missing, reference " + value);
        else if (!Shows(s->second, value))
            d.push_back(std::string(output) + " " + key + ": shows " + s->second + ", reference " + value);
    }
    for (const auto& [key, value] : shown)
        if (!reference.contains(key))
            d.push_back(std::string(output) + " " + key + ": shows " + value + ", not in the reference");
    return d;
}

/// The reference as the display step makes it today (run with VM_GOLDEN_WRITE=<file> once,
/// then checked by hand before it replaces the fixture).
void WriteReference(const std::vector<std::unique_ptr<TRun>>& runs, const char* path)
{
    std::ofstream out(path);
    out << "# run\tkey\tvalue: what every output shows (angles as degree-minute-second text, numbers with\n"
           "# the most decimals any output shows, words as written)\n";
    for (const auto& run : runs) {
        for (std::size_t i = 0; i < run->calc.FCalcStrs.size(); ++i) {
            const TResultCells cells = MakeResultCells(run->calc.FCalcStrs[i], {});
            for (std::size_t f = 0; f < cells.Count; ++f) {
                const TResultCell& c = cells.Cells[f];
                if (!c.Empty())
                    out << run->name << "\trow " << i + 1 << "/" << kFieldNames[f] << "\t"
                        << (c.Value && c.Kind != TResultFieldKind::Angle ? FormatFixed(*c.Value, c.Decimals) : c.Text)
                        << "\n";
            }
        }
        for (const auto& [key, value] : DialogShows(*run))
            out << run->name << "\t" << key << "\t" << value << "\n";
    }
}

TEST(GoldenOutputs, EveryOutputShowsTheReferenceValues)
{
    const auto runs = Runs();
    if (const char* path = std::getenv("VM_GOLDEN_WRITE"))
        WriteReference(runs, path);
    const std::map<std::string, TShown> reference = ReadReference();
    ASSERT_EQ(reference.size(), 3u) << "tests/golden/displayed_values.tsv";
    for (const auto& run : runs) {
        SCOPED_TRACE(run->name);
        const TShown& ref = reference.at(run->name);
        std::vector<std::string> d;
        const bool meanShown = run->calc.FUTMProj.ApplyUTM() && run->calc.FUTMProj.UseMeanElev();
        for (auto&& x : Differences("table", ref, TableShows(*run), true, meanShown))
            d.push_back(x);
        for (auto&& x : Differences("dialog", ref, DialogShows(*run), false))
            d.push_back(x);
        const auto report = ReportShows(*run, ref);
        const auto excel = ExcelShows(*run);
        if (!report || !excel) {
            if (testing::InCI())
                FAIL() << "pdftotext or openpyxl is missing";
            GTEST_SKIP() << "pdftotext or openpyxl is missing";
        }
        for (auto&& x : Differences("report", ref, *report, true))
            d.push_back(x);
        for (auto&& x : Differences("excel", ref, *excel, true))
            d.push_back(x);
        for (const std::string& x : d)
            ADD_FAILURE() << x;
    }
}

} // namespace
} // namespace vm
