// One reference of what the outputs show, compared with every output of four runs (the worked
// example, a side-shot traverse, the UTM sample and the worked example on the UTM grid with a
// constant scale factor). Each run's project is opened and computed in the main window, and the
// outputs are taken as the window hands them over: the computation table it filled, its seven
// spreadsheet files saved through its save command (each read back by an independent reader), the
// report of the preview it opens (printed to PDF, read by pdftotext), its Excel export (the
// handed-over .xlsx read by openpyxl), its summary dialog, its computation log and the DXF saved
// from its plot window (read by ezdxf and by our reader: every station's point, symbol and label
// at its adjusted coordinates); and vm-compute on the same input.
//
// The reference, tests/golden/displayed_values.tsv, is written by tests/golden/make_reference.py,
// a separate calculation from the grid lines; it holds every value beyond the digits any output
// shows. Each output is checked to its own last digit: a number within half a unit of it, an
// angle's degree-minute-second text within 0.05" plus the 0.018" of the row's five decimals it
// is made from. A missing reader skips only the outputs that need it (and fails when CI=true).

#include "app/MainWindowFixture.h"
#include "app/dialogs/SummaryDialog.h"
#include "automation/ExcelStandIn.h"
#include "dxf/DXF_read.h"
#include "model/GridLayout.h"
#include "plot/BaseDrawing.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotTraverse.h"
#include "project/ProjectFile.h"
#include "report/ExcelAutomation.h"
#include "report/PrintOutSpreadSheet.h"
#include "report/PrintPreviewForm.h"
#include "sheet/SheetChecker.h" // SplitTabs, RunSheetDump, InCI

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>

namespace vm {
namespace {

constexpr double kCalcTolM = 1e-6;          // metres: the reference and the program may differ this much
constexpr double kCalcTolDeg = 1e-9;        // degrees, likewise
constexpr double kRowAngleRoundSec = 0.018; // seconds of arc: a row's angle has five decimals of a degree
constexpr double kRowNumberRound = 0.5e-8;  // a row's lengths have eight decimals
constexpr double kDxfTolM = 0.0005 + 1e-6;  // the DXF writes coordinates with three decimals

const char* const kFieldNames[kResultRowFieldCount] = {
    "Station",   "ObservedAngle",      "CorrectionSeconds",   "AdjustedAngle",
    "Azimuth",   "ObservedDistance",   "GridDistance",        "Latitude",
    "Departure", "LatitudeCorrection", "DepartureCorrection", "North",
    "East"};

/// key -> shown value: "row 3/AdjustedAngle", "summary/Closing Ratio".
using TShown = std::map<std::string, std::string>;

std::string Source(const std::string& path)
{
    return std::string(VM_SOURCE_DIR) + "/" + path;
}

std::vector<std::string> TextLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::map<std::string, TShown> ReadReference()
{
    std::map<std::string, TShown> ref;
    for (const std::string& l : TextLines(Source("tests/golden/displayed_values.tsv"))) {
        if (l.empty() || l[0] == '#')
            continue;
        const auto p = testing::SplitTabs(l);
        if (p.size() == 3)
            ref[p[0]][p[1]] = p[2];
    }
    return ref;
}

struct TRun {
    std::string name;
    std::string input;              ///< vm-compute's input: the project file or grid lines of the run
    QStringList toolOptions;        ///< vm-compute's options for the run's settings
    TProjectRecords records;        ///< the settings of the project the window opens...
    std::vector<std::string> lines; ///< ...and its grid lines, when `input` is no project
};

/// The grid lines as typed: blocked cells empty, no TABs after the last cell, no empty rows after
/// the last station (a project holds the whole grid).
std::vector<std::string> Trimmed(std::vector<std::string> lines)
{
    for (std::string& l : lines) {
        for (std::size_t at; (at = l.find(kBlockedCellMarker)) != std::string::npos;)
            l.erase(at, kBlockedCellMarker.size());
        while (!l.empty() && l.back() == '\t')
            l.pop_back();
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::unique_ptr<TRun> Run(const std::string& name, const std::string& input, const TProjectRecords& records,
                          const std::vector<std::string>& lines = {})
{
    return std::make_unique<TRun>(TRun{name, input, {}, records, lines});
}

/// The four runs, from the inputs the reference was made from: the samples must hold the same
/// grid lines and settings as the text the reference script reads.
std::vector<std::unique_ptr<TRun>> Runs(const std::map<std::string, TShown>& reference)
{
    std::vector<std::unique_ptr<TRun>> runs;
    const std::string worked = Source("resources/samples/worked_example.trv");
    const TProjectReadResult w = ReadProjectFile(worked);
    EXPECT_TRUE(w.status.Ok());
    EXPECT_EQ(Trimmed(w.lines), Trimmed(TextLines(Source("tests/model/fixtures/worked_example.txt"))));
    EXPECT_FALSE(w.records.Utm.ApplyUTM());
    runs.push_back(Run("worked", worked, w.records));

    const std::string sideShot = Source("tests/golden/side_shot.txt");
    TProjectRecords ground = w.records;
    ground.Utm = {}; // no factor set: as a new project is saved
    runs.push_back(Run("side-shot", sideShot, ground, TextLines(sideShot)));

    const std::string utm = Source("resources/samples/utm_traverse.trv");
    const TProjectReadResult u = ReadProjectFile(utm);
    EXPECT_TRUE(u.status.Ok());
    EXPECT_EQ(Trimmed(u.lines), Trimmed(TextLines(Source("tests/model/fixtures/utm_sample.txt"))));
    const TShown& settings = reference.at("utm");
    EXPECT_TRUE(u.records.Utm.ApplyUTM() && u.records.Utm.UseMeanElev());
    EXPECT_EQ(u.records.Utm.MeanElevation(), std::stod(settings.at("settings/MeanElevation")));
    EXPECT_EQ(u.records.Datum.dUserSemi(), std::stod(settings.at("settings/SemiMajor")));
    EXPECT_EQ(u.records.Datum.dUserFlat(), std::stod(settings.at("settings/InvFlat")));
    runs.push_back(Run("utm", utm, u.records));

    const std::string scale = reference.at("scale").at("settings/ConstantScaleFactor");
    TUTMProjectionPacked constant;
    constant.SetApplyUTM(true);
    constant.SetConstantScaleFactor(std::stod(scale));
    TProjectRecords onGrid = w.records;
    onGrid.Utm = constant;
    const std::string workedLines = Source("tests/model/fixtures/worked_example.txt");
    runs.push_back(Run("scale", workedLines, onGrid, TextLines(workedLines)));
    runs.back()->toolOptions = {"--utm", "--scale", QString::fromStdString(scale)};
    return runs;
}

// --- comparing what is shown with the reference ---------------------------------------------------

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
    static const char* const kKeys[] = {"Error angle",       "Correction angle",      "Mean Latitude",
                                        "Mean Elevation",    "Sum observed distance", "Sum Grid distance",
                                        "Error in Northing", "Error in Easting",      "Linear Closure",
                                        "Closing Ratio",     "Combined Scale Factor"};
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
    for (const char* unit : {" m.", " second.", " second", " sec."})
        if (v.ends_with(unit))
            v.erase(v.size() - std::strlen(unit));
    if (v.starts_with("1 : "))
        v.erase(0, 4);
    if (v == "N/A")
        v = "-";
    if (v.find_first_not_of("-0123456789.,") == std::string::npos)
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
    else if (const auto dash = t.find('-', 1); dash != std::string::npos && t.find('\'') != std::string::npos)
        t[dash] = ' ';
    else
        return std::nullopt;
    if (std::sscanf(t.c_str(), "%lf %lf'%lf\"", &d, &m, &sec) != 3)
        return std::nullopt;
    const double sign = s.starts_with('-') ? -1 : 1;
    return sign * (std::fabs(d) * 3600 + m * 60 + sec);
}

std::optional<double> Number(const std::string& s)
{
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return *end == 0 ? std::optional(v) : std::nullopt;
}

int DecimalsOf(const std::string& s)
{
    const std::size_t dot = s.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
}

bool IsAngleKey(const std::string& key)
{
    return key.ends_with("/ObservedAngle") || key.ends_with("/AdjustedAngle") || key.ends_with("/Azimuth") ||
           key == "summary/Mean Latitude";
}

/// Whether `shown` shows `reference` to the shown digits.
bool Shows(const std::string& key, const std::string& shown, const std::string& reference)
{
    const auto ref = Number(reference);
    if (!ref)
        return shown == reference;
    if (IsAngleKey(key)) {
        double diffSec = 0, tolSec = 0;
        if (const auto dms = ArcSeconds(shown)) {
            diffSec = *dms - *ref * 3600;
            tolSec = 0.05 + kRowAngleRoundSec + kCalcTolDeg * 3600;
        } else if (const auto deg = Number(shown)) {
            diffSec = (*deg - *ref) * 3600;
            tolSec = (0.5 * std::pow(10.0, -DecimalsOf(shown)) + kCalcTolDeg) * 3600;
        } else {
            return false;
        }
        diffSec = std::remainder(diffSec, 360.0 * 3600); // 0° and 360° are one azimuth
        return std::fabs(diffSec) <= tolSec;
    }
    const auto v = Number(shown);
    return v && std::fabs(*v - *ref) <= 0.5 * std::pow(10.0, -DecimalsOf(shown)) + kRowNumberRound + kCalcTolM;
}

/// Every value the reference holds that `wanted` asks of an output and `shown` does not show, and
/// every value `shown` has beyond them.
std::vector<std::string> Differences(const std::string& output, const TShown& reference, const TShown& shown,
                                     const std::function<bool(const std::string&)>& wanted)
{
    std::vector<std::string> d;
    for (const auto& [key, value] : reference) {
        if (!wanted(key))
            continue;
        const auto s = shown.find(key);
        if (s == shown.end())
            d.push_back(output + " " + key + ": missing, reference " + value);
        else if (!Shows(key, s->second, value))
            d.push_back(output + " " + key + ": shows " + s->second + ", reference " + value);
    }
    for (const auto& [key, value] : shown)
        if (!reference.contains(key) || !wanted(key))
            d.push_back(output + " " + key + ": shows " + value + ", not in the reference");
    return d;
}

bool IsRowKey(const std::string& key)
{
    return key.starts_with("row ") && !key.ends_with("/Symbol");
}

/// What an output of the result rows and the summary shows: the title, every row field, and the
/// summary lines but the table's scale factor (only the table shows it) or, for the table, its words.
std::function<bool(const std::string&)> RowsAndSummary(const TShown& ref, bool table)
{
    return [&ref, table](const std::string& key) {
        if (IsRowKey(key) || key == "title")
            return true;
        if (!key.starts_with("summary/"))
            return false;
        if (key == "summary/Combined Scale Factor")
            return table;
        // Off the mean elevation the table shows the scale factor in its place.
        return !(table && key == "summary/Mean Elevation" && ref.at(key) == "-");
    };
}

std::function<bool(const std::string&)> SummaryOnly(const TShown& ref)
{
    const auto all = RowsAndSummary(ref, false);
    return [all](const std::string& key) { return key.starts_with("summary/") && all(key); };
}

TShown FromSummaryTexts(const std::vector<std::string>& texts)
{
    TShown shown;
    int errors = 0, corrections = 0;
    for (const std::string& t : texts)
        if (const auto item = SummaryItem(t, errors, corrections))
            shown["summary/" + item->first] = Plain(item->second);
    return shown;
}

std::string RowKey(std::size_t row, std::size_t field)
{
    return "row " + std::to_string(row + 1) + "/" + kFieldNames[field];
}

// --- the computation table and its files ---------------------------------------------------------

/// The title: the first text that heads the result.
void AddTitle(TShown& shown, const std::string& text)
{
    if (!shown.contains("title") && Simplified(text).starts_with("TRAVERSE COMPUTATION"))
        shown["title"] = Simplified(text);
}

TShown TableShows(const TPrintOutSpreadSheet& g)
{
    const TsWorksheet& sheet = g.Worksheet();
    const TPrintOutRows rows = g.Rows();
    std::vector<std::string> summary;
    for (int row = rows.FirstSection(); row < rows.Heading1(); ++row)
        for (const int col : {0, 7})
            summary.push_back(sheet.ReadAsText(col, row));
    TShown shown = FromSummaryTexts(summary);
    AddTitle(shown, sheet.ReadAsText(0, 0));
    for (int i = 0; i < rows.N; ++i)
        for (std::size_t f = 0; f < kResultRowFieldCount; ++f) {
            const std::string t = sheet.ReadAsDisplayText(static_cast<int>(f) + 1, rows.FirstResult() + i);
            if (!t.empty())
                shown[RowKey(static_cast<std::size_t>(i), f)] = Plain(t);
        }
    return shown;
}

struct TFileCase {
    const char* name;    ///< also the file's name
    const char* filter;  ///< the save dialog's filter that chooses the format
    const char* checker; ///< sheet_dump.py kind; none: read here
};

const TFileCase kFiles[] = {
    {"table.xlsx", "Excel XML spreadsheet (*.xlsx)", "xlsx"},
    {"table_excel8.xls", "Excel 97-2003 spreadsheets (*.xls)", "xls"},
    {"table_excel5.xls", "Excel 5 spreadsheet (*.xls)", "xls"},
    {"table_excel2.xls", "Excel 2.1 spreadsheets (*.xls)", "xls"},
    {"table.ods", "LibreOffice/OpenOffice spreadsheet (*.ods)", "ods"},
    {"table.csv", "Comma-delimited files (*.csv)", "csv"},
    {"table.wikitable_wikimedia", "WikiTable (WikiMedia-Format, *.wikitable_wikimedia)", nullptr},
};

/// The cells of a MediaWiki table as "V <cell> t <text>" lines, cells placed by their spans
/// (pandoc's reader drops the cells beyond the columns of the first row).
std::vector<std::string> WikiCells(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::set<std::pair<int, int>> taken; // (row, column) covered by a span from above
    int row = -1, col = 0;
    const auto span = [](const std::string& attrs, const char* name) {
        const std::size_t at = attrs.find(name);
        return at == std::string::npos ? 1 : std::atoi(attrs.c_str() + at + std::strlen(name) + 2);
    };
    for (const std::string& l : TextLines(file.string())) {
        if (l.starts_with("|-")) {
            ++row;
            col = 0;
            continue;
        }
        if (!l.starts_with('|') || l.starts_with("|}"))
            continue;
        std::string attrs, text = l.substr(1);
        if (const std::size_t bar = text.find(" | "); bar != std::string::npos) {
            attrs = text.substr(0, bar);
            text = text.substr(bar + 3);
        }
        while (taken.contains({row, col}))
            ++col;
        const int rows = span(attrs, "rowspan"), cols = span(attrs, "colspan");
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                taken.insert({row + r, col + c});
        if (const std::string t = Simplified(text); !t.empty())
            lines.push_back("V\t" + testing::Cell(col, row) + "\tt\t" + t);
        col += cols;
    }
    return lines;
}

/// A sheet dump's cells: cell -> (kind, value), and cell -> number format.
struct TDumpedCells {
    std::map<std::string, std::pair<std::string, std::string>> values;
    std::map<std::string, std::string> formats;
};
TDumpedCells DumpedCells(const testing::TDump& dump)
{
    TDumpedCells d;
    for (const std::string& l : dump.Lines) {
        const auto p = testing::SplitTabs(l);
        if (p.size() == 4 && p[0] == "V")
            d.values[p[1]] = {p[2], p[3]};
        else if (p.size() == 3 && p[0] == "NUMFMT")
            d.formats[p[1]] = p[2];
    }
    return d;
}

/// The table's file `path`, saved as `fc`, read back by the independent reader: each cell's value,
/// a number with as many decimals as its number format shows (all its digits where the file keeps
/// none); `rows` is the table's layout. nullopt when the reader is missing.
std::optional<TShown> FileShows(const TPrintOutRows& rows, const TFileCase& fc, const std::filesystem::path& path,
                                std::vector<std::string>& errors)
{
    const testing::TDump dump =
        fc.checker ? testing::RunSheetDump(fc.checker, path) : testing::TDump{WikiCells(path), false, {}};
    if (dump.Missing)
        return std::nullopt;
    if (!dump.Error.empty()) {
        errors.push_back(std::string(fc.name) + ": " + dump.Error);
        return TShown{};
    }
    const auto [values, formats] = DumpedCells(dump);
    std::vector<std::string> summary;
    for (int row = rows.FirstSection(); row < rows.Heading1(); ++row)
        for (const int col : {0, 7})
            if (const auto v = values.find(testing::Cell(col, row)); v != values.end())
                summary.push_back(v->second.second);
    TShown shown = FromSummaryTexts(summary);
    for (int col = 0; col <= static_cast<int>(kResultRowFieldCount) + 1; ++col) // unmerged: centred alone
        if (const auto v = values.find(testing::Cell(col, 0)); v != values.end())
            AddTitle(shown, v->second.second);
    for (int i = 0; i < rows.N; ++i)
        for (std::size_t f = 0; f < kResultRowFieldCount; ++f) {
            const std::string cell = testing::Cell(static_cast<int>(f) + 1, rows.FirstResult() + i);
            const auto v = values.find(cell);
            if (v == values.end() || v->second.second.empty())
                continue;
            std::string text = v->second.second;
            if (const auto nf = formats.find(cell); v->second.first == "n" && nf != formats.end())
                text = FormatFixed(std::strtod(text.c_str(), nullptr), DecimalsOf(nf->second));
            shown[RowKey(static_cast<std::size_t>(i), f)] = Plain(text);
        }
    return shown;
}

// --- the printed report, the Excel export, the dialog ---------------------------------------------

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

/// The report of the preview `form` printed to PDF and read back: the summary lines hold two
/// texts each, split where the right-hand label starts; each result row is one line, its texts in
/// field order. The form prints on its own printer again afterwards.
std::optional<TShown> ReportShows(TPrintPreviewForm& form, std::size_t rowCount, const TShown& reference)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("golden.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    form.SetPrinter(&printer);
    const TPrintResult printed = form.DoPrint();
    form.SetPrinter(nullptr);
    EXPECT_TRUE(printed.Ok()) << printed.Detail.toStdString();
    const auto lines = PdfLines(pdf);
    if (!lines)
        return std::nullopt;
    std::vector<std::string> summary;
    std::string title;
    std::size_t i = 0;
    for (; i < lines->size() && !(*lines)[i].starts_with("No. Station"); ++i) {
        std::string l = (*lines)[i];
        if (title.empty() && Simplified(l).starts_with("TRAVERSE COMPUTATION"))
            title = l;
        for (const char* right :
             {"Correction angle", "Mean Elevation", "Sum Grid", "Error in Easting", "Closing Ratio"})
            if (const std::size_t at = l.find(right); at != std::string::npos && at > 0) {
                summary.push_back(l.substr(0, at));
                l.erase(0, at);
            }
        summary.push_back(l);
    }
    TShown shown = FromSummaryTexts(summary);
    AddTitle(shown, title);
    for (; i < lines->size() && (*lines)[i] != "Northing Easting"; ++i) {
    }
    ++i;
    for (std::size_t r = 0; r < rowCount && i < lines->size(); ++r, ++i) {
        std::istringstream words((*lines)[i]);
        std::vector<std::string> texts;
        for (std::string w; words >> w;)
            texts.push_back(w);
        if (r % 2 == 0 && !texts.empty())
            texts.erase(texts.begin()); // the station number
        // The texts go to the fields the reference shows, in field order.
        std::size_t k = 0;
        for (std::size_t f = 0; f < kResultRowFieldCount; ++f) {
            const std::string key = RowKey(r, f);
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
/// `summary` and `rowCount`: the computation exported.
std::optional<TShown> ExcelShows(const std::filesystem::path& workbook, const TSummaryResult& summary,
                                 std::size_t rowCount)
{
    const testing::TDump dump = testing::RunSheetDump("xlsx", workbook);
    if (dump.Missing)
        return std::nullopt;
    EXPECT_EQ(dump.Error, "");
    const auto [values, formats] = DumpedCells(dump);
    const int sections = std::max<int>(static_cast<int>(CheckedSections(summary)), 1);
    const int firstResult = 12 + sections; // title 2, information 3, sections, summary 4, heading 2
    std::vector<std::string> texts;
    for (int row = 6; row < firstResult - 2; ++row)
        for (const char* col : {"B", "I"})
            if (const auto v = values.find(col + std::to_string(row)); v != values.end())
                texts.push_back(v->second.second);
    TShown shown = FromSummaryTexts(texts);
    for (char col = 'A'; col <= 'O'; ++col)
        if (const auto v = values.find(col + std::string("1")); v != values.end())
            AddTitle(shown, v->second.second);
    for (std::size_t i = 0; i < rowCount; ++i)
        for (std::size_t f = 0; f < kResultRowFieldCount; ++f) {
            const std::string cell =
                std::string(1, static_cast<char>('B' + f)) + std::to_string(firstResult + static_cast<int>(i));
            const auto v = values.find(cell);
            if (v == values.end() || v->second.second.empty())
                continue;
            std::string text = v->second.second;
            if (v->second.first == "n") // a number: as many decimals as its format shows
                text = FormatFixed(std::strtod(text.c_str(), nullptr),
                                   DecimalsOf(formats.count(cell) ? formats.at(cell) : std::string()));
            shown[RowKey(i, f)] = Plain(text);
        }
    return shown;
}

/// What the summary dialog shows.
TShown DialogShows(const TfrmSummary& dlg)
{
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

// --- the computation log and vm-compute ----------------------------------------------------------

/// The summary values the computation log states; the correction angles follow its "Correction
/// angle :" line, one per section.
TShown LogShows(const std::vector<std::string>& log)
{
    static const std::pair<const char*, const char*> kLabels[] = {
        {"Sum of observed horizontal distance = ", "Sum observed distance"},
        {"Sum of grid distance = ", "Sum Grid distance"},
        {"Error in Northing = ", "Error in Northing"},
        {"Error in Easting = ", "Error in Easting"},
        {"Miss closure = ", "Linear Closure"},
        {"Closing ratio 1 : ", "Closing Ratio"},
    };
    TShown shown;
    bool corrections = false;
    int section = 0;
    for (const std::string& line : log) {
        const std::string t = Simplified(line);
        for (const auto& [label, key] : kLabels)
            if (t.starts_with(Simplified(label) + " "))
                shown[std::string("summary/") + key] = Plain(t.substr(Simplified(label).size() + 1));
        if (t == "Correction angle :") {
            corrections = true;
            continue;
        }
        if (corrections && t.find(") = ") != std::string::npos) {
            shown["summary/Correction angle " + std::to_string(++section)] = Plain(t.substr(t.find(") = ") + 4));
            continue;
        }
        corrections = false;
    }
    return shown;
}

/// The log states the sums, and the closure and the corrections where they were computed.
std::function<bool(const std::string&)> LogKeys(const TShown& ref)
{
    return [&ref](const std::string& key) {
        static const std::set<std::string> kStated = {"summary/Sum observed distance", "summary/Sum Grid distance",
                                                      "summary/Error in Northing",     "summary/Error in Easting",
                                                      "summary/Linear Closure",        "summary/Closing Ratio",
                                                      "summary/Correction angle 1"};
        return kStated.contains(key) && Number(ref.at(key));
    };
}

/// vm-compute's rows (every field with the row's decimals) and its summary (all digits).
std::optional<TShown> VmComputeShows(const TRun& run, std::string& error)
{
    QProcess p;
    p.start(QStringLiteral(VM_BINARY_DIR "/tools/vm-compute/vm-compute"),
            run.toolOptions + QStringList{QString::fromStdString(run.input)});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = "vm-compute failed: " + p.readAllStandardError().toStdString();
        return std::nullopt;
    }
    TShown shown;
    std::istringstream out(p.readAllStandardOutput().toStdString());
    std::string section;
    std::size_t row = 0;
    std::map<std::string, std::string> summary;
    for (std::string l; std::getline(out, l);) {
        if (l.starts_with('#')) {
            section = l;
            continue;
        }
        if (section == "#ROWS") {
            const TResultRowFields f = ParseResultRow(l);
            for (std::size_t k = 0; k < kResultRowFieldCount; ++k)
                if (!f.text[k].empty())
                    shown[RowKey(row, k)] = std::string(f.text[k]);
            ++row;
        } else if (section == "#SUMMARY") {
            if (const std::size_t eq = l.find('='); eq != std::string::npos)
                summary[l.substr(0, eq)] = l.substr(eq + 1);
        }
    }
    const auto seconds = [](const std::string& degrees) {
        return degrees.empty() || degrees.find(',') != std::string::npos ? degrees
                                                                         : FormatFixed(std::stod(degrees) * 3600, 12);
    };
    static const std::pair<const char*, const char*> kKeys[] = {
        {"SumOfObservedDist", "Sum observed distance"},
        {"ErrorNorthing", "Error in Northing"},
        {"ErrorEasting", "Error in Easting"},
        {"Misclosure", "Linear Closure"},
        {"ClosingRatio", "Closing Ratio"},
    };
    const bool linear = summary["LinearCheck"] == "1", angular = summary["AngularCheck"] == "1";
    for (const auto& [name, key] : kKeys)
        if (linear || std::string(name) == "SumOfObservedDist")
            shown[std::string("summary/") + key] = summary[name];
    if (summary["UTMTraverse"] == "1")
        shown["summary/Sum Grid distance"] = summary["SumOfGridDist"];
    if (summary["UTMTraverse"] == "1" && summary["UsedMeanElev"] == "1") {
        shown["summary/Mean Latitude"] = summary["MeanLatitude"];
        shown["summary/Mean Elevation"] = summary["MeanElevation"];
    }
    if (angular) {
        shown["summary/Error angle 1"] = seconds(summary["ErrorAngles"]);
        shown["summary/Correction angle 1"] = seconds(summary["CorrAngles"]);
    }
    return shown;
}

/// vm-compute states every row field and the summary numbers that were computed.
std::function<bool(const std::string&)> VmComputeKeys(const TShown& ref)
{
    return [&ref](const std::string& key) {
        if (IsRowKey(key))
            return true;
        return key.starts_with("summary/") && key != "summary/Combined Scale Factor" && Number(ref.at(key));
    };
}

// --- the plot's DXF ------------------------------------------------------------------------------

/// A station mark as a DXF file holds it: what it is, its block or text, and where.
struct TMark {
    std::string kind; ///< POINT, INSERT or ATTRIB
    std::string name; ///< the INSERT's block, the ATTRIB's text
    double x = 0, y = 0;
};

// A label starts this far along its reading direction from its station and is centred on it
// across: the anchor is its insertion point moved back by the gap and up by half its height.
constexpr double kLabelGapM = 7;

/// The station marks of layer Traverse_BM read by our reader; a label at its anchor.
std::vector<TMark> MarksByOurReader(const std::filesystem::path& file, std::string& error)
{
    std::vector<TMark> marks;
    const dxf::DXF_Load load = dxf::Create_From_File(file);
    if (!load.Ok()) {
        error = "our reader: " + load.ERROR.MESSAGE;
        return marks;
    }
    for (const auto& layer : load.DRAWING->LAYER_LISTS) {
        if (layer->LAYER_NAME != plot::kStationLayer)
            continue;
        for (const auto& list : layer->ENTITY_LISTS)
            for (const auto& e : list->ENTITIES) {
                if (const auto* ins = dynamic_cast<const dxf::Insert_*>(e.get())) {
                    marks.push_back({"INSERT", ins->BLOCKNAME, ins->P1.X, ins->P1.Y});
                    for (const auto& a : ins->ATTRIBS) {
                        // ROTATION: the reading direction, degrees clockwise from north.
                        const double r = a->ROTATION * std::numbers::pi / 180, half = a->H / 2;
                        const double ux = std::sin(r), uy = std::cos(r); // reading direction
                        marks.push_back({"ATTRIB", a->TEXTSTR, a->P1.X - kLabelGapM * ux - half * uy,
                                         a->P1.Y - kLabelGapM * uy + half * ux});
                    }
                } else if (const auto* pt = dynamic_cast<const dxf::Point_*>(e.get());
                           pt && std::string_view(pt->CLASS_NAME()) == "Point_") {
                    marks.push_back({"POINT", {}, pt->P1.X, pt->P1.Y});
                } else {
                    marks.push_back({e->CLASS_NAME(), {}, 0, 0});
                }
            }
    }
    return marks;
}

/// The same marks read by ezdxf (a label from its insertion point, rotation and height, groups
/// 10, 20, 50 and 40); nullopt when ezdxf is missing.
std::optional<std::vector<TMark>> MarksByEzdxf(const std::filesystem::path& file, std::string& error)
{
    QProcess py;
    py.start(QStringLiteral(VM_PYTHON),
             {QStringLiteral("-c"),
              QStringLiteral("import math, sys\n"
                             "try:\n"
                             "    import ezdxf\n"
                             "except ImportError:\n"
                             "    sys.exit(3)\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "for e in doc.modelspace().query('*[layer==\"Traverse_BM\"]'):\n"
                             "    t = e.dxftype()\n"
                             "    if t == 'POINT':\n"
                             "        print('POINT\\t\\t%r\\t%r' % (e.dxf.location.x, e.dxf.location.y))\n"
                             "    elif t == 'INSERT':\n"
                             "        print('INSERT\\t%s\\t%r\\t%r' % (e.dxf.name, e.dxf.insert.x, e.dxf.insert.y))\n"
                             "        for a in e.attribs:\n"
                             "            r = math.radians(a.dxf.rotation)\n"
                             "            x = a.dxf.insert.x - 7 * math.cos(r) - a.dxf.height * math.sin(r)\n"
                             "            y = a.dxf.insert.y - 7 * math.sin(r) + a.dxf.height * math.cos(r)\n"
                             "            print('ATTRIB\\t%s\\t%r\\t%r' % (a.dxf.text, x, y))\n"),
              QString::fromStdString(file.string())});
    if (!py.waitForFinished(60000) || py.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    if (py.exitCode() == 3)
        return std::nullopt;
    if (py.exitCode() != 0) {
        error = "ezdxf: " + py.readAllStandardError().toStdString();
        return std::vector<TMark>{};
    }
    std::vector<TMark> marks;
    std::istringstream out(py.readAllStandardOutput().toStdString());
    for (std::string l; std::getline(out, l);) {
        const auto p = testing::SplitTabs(l);
        if (p.size() == 4)
            marks.push_back({p[0], p[1], std::stod(p[2]), std::stod(p[3])});
    }
    return marks;
}

/// Every station of the reference has exactly one point, one symbol (BM or TBM as the reference
/// says) and one label with its name, each at its adjusted East (X) and North (Y) to the written
/// precision; nothing else is on the layer.
std::vector<std::string> DxfDifferences(const std::string& reader, const TShown& ref, const std::vector<TMark>& marks)
{
    std::vector<std::string> d;
    std::vector<bool> used(marks.size(), false);
    const auto take = [&](const std::string& kind, const std::string& name, double x, double y) {
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (!used[i] && marks[i].kind == kind && (name.empty() || marks[i].name == name) &&
                std::fabs(marks[i].x - x) <= kDxfTolM && std::fabs(marks[i].y - y) <= kDxfTolM) {
                used[i] = true;
                return true;
            }
        return false;
    };
    for (const auto& [key, value] : ref) {
        if (!key.ends_with("/Station"))
            continue;
        const std::string row = key.substr(0, key.size() - std::strlen("/Station"));
        const double north = std::stod(ref.at(row + "/North")), east = std::stod(ref.at(row + "/East"));
        const std::string at = " at E " + FormatFixed(east, 4) + " N " + FormatFixed(north, 4);
        if (!take("POINT", {}, east, north))
            d.push_back(reader + " " + row + " (" + value + "): no point" + at);
        if (!take("INSERT", ref.at(row + "/Symbol"), east, north))
            d.push_back(reader + " " + row + " (" + value + "): no " + ref.at(row + "/Symbol") + " symbol" + at);
        if (!take("ATTRIB", value, east, north))
            d.push_back(reader + " " + row + " (" + value + "): no label" + at);
    }
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (!used[i])
            d.push_back(reader + ": " + marks[i].kind + " " + marks[i].name + " at X " + FormatFixed(marks[i].x, 4) +
                        " Y " + FormatFixed(marks[i].y, 4) + " belongs to no station");
    return d;
}

// --- the check -------------------------------------------------------------------------------------

/// Skips (or, with CI=true, fails) for a missing reader, after the comparisons that need none.
struct TMissing {
    std::set<std::string> readers;
    void Add(const std::string& r) { readers.insert(r); }
};

void Append(std::vector<std::string>& to, std::vector<std::string>&& from)
{
    for (auto& x : from)
        to.push_back(std::move(x));
}

/// Runs `command`; when a modal `Dialog` shows, `act` reads it and it is closed. False when no
/// `Dialog` showed.
template <class Dialog> bool WithModal(const std::function<void()>& command, const std::function<void(Dialog&)>& act)
{
    return test::RunWithModal<Dialog>(command, [&](Dialog& d) {
        act(d);
        d.reject();
    });
}

/// The main window with the Excel stand-in handing its workbooks to a list, and the delivered
/// base drawing in its per-user folder.
class GoldenOutputs : public test::MainWindowTest {
  protected:
    GoldenOutputs()
    {
        const std::filesystem::path root = Path("excel").toStdString();
        std::filesystem::create_directories(root);
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        automation::TExcelStandInOptions o;
        o.TempRoot = root;
        o.OpenFile = [opened = handedOver](const std::filesystem::path& p) {
            opened->push_back(p);
            return automation::TOpenFileResult{true, {}};
        };
        automation::RegisterExcelStandIn(automation::AutomationRegistry(), o);
        QDir().mkpath(Path("user/Resources"));
        EXPECT_TRUE(
            QFile::copy(Source("resources/Drawing_bm_tbm.dxf").c_str(), Path("user/Resources/") + kBaseDrawingName));
        window->show();
    }

    /// The run's project file: the sample itself, or one written with the run's lines and settings.
    QString ProjectOf(const TRun& run)
    {
        const QString path = Path(QString::fromStdString(run.name) + ".trv");
        if (run.input.ends_with(".trv"))
            EXPECT_TRUE(QFile::copy(QString::fromStdString(run.input), path));
        else
            EXPECT_TRUE(WriteProjectFile(path.toStdString(), run.records, run.lines).Ok());
        return path;
    }

    /// Opens the run's project and computes it through the window's commands; the log its
    /// computation log window showed.
    bool OpenAndCompute(const TRun& run, std::vector<std::string>& log)
    {
        const QString project = ProjectOf(run);
        prompts.files = {project};
        window->Action("mnuFileOpen")->trigger();
        EXPECT_EQ(window->FFileName, project);
        prompts.answers = {TPromptResult::Ok};
        lastModalText.clear();
        EXPECT_EQ(RunClosingModals([&] { window->Action("tbtMainCalc")->trigger(); }), 1);
        for (const QString& l : lastModalText.split(u'\n'))
            log.push_back(l.toStdString());
        return window->FComputed;
    }

    /// The table saved through the window's save command as every format, each read back.
    void CompareFiles(const TShown& ref, std::vector<std::string>& d, TMissing& missing)
    {
        for (const TFileCase& fc : kFiles) {
            const QString path = Path(QString::fromLatin1(fc.name));
            QFile::remove(path);
            prompts.asked.clear();
            prompts.selectFilter = QString::fromLatin1(fc.filter);
            prompts.files = {path};
            window->Action("mnuSaveAsSpreadSheet")->trigger();
            prompts.selectFilter.clear();
            // An unknown filter would save in the first format.
            if (!prompts.lastSaveFilters.split(QStringLiteral(";;")).contains(QString::fromLatin1(fc.filter)))
                d.push_back(std::string(fc.name) + ": the save dialog offers no filter " + fc.filter);
            const QString said = prompts.asked.empty() ? QString() : prompts.asked.back().text;
            if (said != "File " + path + " has been saved completely.") {
                d.push_back(std::string(fc.name) + ": not saved: " + said.toStdString());
                continue;
            }
            std::vector<std::string> errors;
            const auto file = FileShows(window->PrintOutGrid()->Rows(), fc, path.toStdString(), errors);
            Append(d, std::move(errors));
            if (!file)
                missing.Add(std::string("the reader of ") + fc.name);
            else if (!file->empty())
                Append(d, Differences(fc.name, ref, *file, RowsAndSummary(ref, true)));
        }
    }

    /// The plot's DXF saved from the plot window the window opens.
    std::filesystem::path SavePlotDxf(const TRun& run)
    {
        const QString path = Path(QString::fromStdString(run.name) + ".dxf");
        window->PlotWindow()->FReaderWaits = false;
        prompts.asked.clear();
        EXPECT_TRUE(WithModal<plot::TfrmPlotTraverse>([&] { window->Action("tbtViewPlot")->trigger(); },
                                                      [&](plot::TfrmPlotTraverse& plot) {
                                                          EXPECT_TRUE(QTest::qWaitForWindowExposed(&plot));
                                                          QCoreApplication::processEvents();
                                                          prompts.files = {path};
                                                          plot.tbtSaveDXFClick();
                                                      }));
        EXPECT_TRUE(prompts.asked.empty());
        return path.toStdString();
    }

    std::shared_ptr<std::vector<std::filesystem::path>> handedOver =
        std::make_shared<std::vector<std::filesystem::path>>();
};

// Every output but vm-compute is taken from the main window after the project was opened and
// computed there: what the window hands to the table, the files, the preview, the export, the
// summary dialog and the plot is what is compared.
TEST_F(GoldenOutputs, EveryOutputShowsTheReferenceValues)
{
    const std::map<std::string, TShown> reference = ReadReference();
    ASSERT_EQ(reference.size(), 4u) << "tests/golden/displayed_values.tsv";
    const auto runs = Runs(reference);
    TMissing missing;
    for (const auto& run : runs) {
        SCOPED_TRACE(run->name);
        const TShown& ref = reference.at(run->name);
        std::vector<std::string> d;
        std::vector<std::string> log;
        ASSERT_TRUE(OpenAndCompute(*run, log));
        const std::size_t rowCount = window->Calc()->FCalcValues.size();

        Append(d, Differences("table", ref, TableShows(*window->PrintOutGrid()), RowsAndSummary(ref, true)));
        CompareFiles(ref, d, missing);

        std::optional<TShown> dialog;
        EXPECT_TRUE(WithModal<TfrmSummary>([&] { window->Action("tbtSummary")->trigger(); },
                                           [&](TfrmSummary& dlg) { dialog = DialogShows(dlg); }));
        Append(d, Differences("dialog", ref, dialog.value_or(TShown{}), SummaryOnly(ref)));
        Append(d, Differences("log", ref, LogShows(log), LogKeys(ref)));
        std::string error;
        if (const auto vm = VmComputeShows(*run, error))
            Append(d, Differences("vm-compute", ref, *vm, VmComputeKeys(ref)));
        else
            d.push_back(error);

        const std::filesystem::path dxf = SavePlotDxf(*run);
        Append(d, DxfDifferences("dxf (our reader)", ref, MarksByOurReader(dxf, error)));
        if (const auto marks = MarksByEzdxf(dxf, error))
            Append(d, DxfDifferences("dxf (ezdxf)", ref, *marks));
        else
            missing.Add("ezdxf");

        std::optional<TShown> report;
        bool pdfReader = true;
        EXPECT_TRUE(WithModal<TPrintPreviewForm>([&] { window->Action("tbtPrintPreview")->trigger(); },
                                                 [&](TPrintPreviewForm& f) {
                                                     report = ReportShows(f, rowCount, ref);
                                                     pdfReader = report.has_value();
                                                 }));
        if (!pdfReader)
            missing.Add("pdftotext");
        else
            Append(d, Differences("report", ref, report.value_or(TShown{}), RowsAndSummary(ref, false)));

        const std::size_t before = handedOver->size();
        prompts.answers = {TPromptResult::Ok};
        window->Action("tbtLinkExcel")->trigger();
        if (handedOver->size() != before + 1)
            d.push_back("excel: no workbook handed over");
        else if (const auto excel = ExcelShows(handedOver->back(), window->FSummary, rowCount))
            Append(d, Differences("excel", ref, *excel, RowsAndSummary(ref, false)));
        else
            missing.Add("openpyxl");
        if (!error.empty())
            d.push_back(error);
        for (const std::string& x : d)
            ADD_FAILURE() << x;
    }
    if (!missing.readers.empty()) {
        std::string names;
        for (const std::string& r : missing.readers)
            names += (names.empty() ? "" : ", ") + r;
        if (testing::InCI())
            FAIL() << "missing checkers (CI=true): " << names;
        GTEST_SKIP() << "compared every output but those needing the missing checkers: " << names;
    }
}

} // namespace
} // namespace vm
