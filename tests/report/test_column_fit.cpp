// Every text of the computation table's files and of the Excel workbook fits its column as a
// reader without Tahoma and Cordia New draws it: DejaVu Sans at the cell's size, each advance
// rounded to a whole pixel as a layout at screen resolution does, plus the cell's 5 pixels of
// padding, against the column width the file declares (read back by the independent readers).
// Texts may run on into empty cells beside them, as spreadsheet programs let them; numbers may
// not. Traverses: the worked example, the UTM sample and 999 stations with three-digit angles and
// seven-digit northings.

#include "automation/ExcelStandIn.h"
#include "model/computation_fixture.h"
#include "report/ExcelAutomation.h"
#include "report/PrintOutSpreadSheet.h"
#include "sheet/SheetChecker.h"
#include "sheet/TextWidth.h"

#include <QRawFont>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <unistd.h>

namespace vm {
namespace {

using namespace vm::testing;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// Width in pixels of the widest line of `text` in DejaVu Sans at `points`.
double DejaVuWidthPx(const std::string& text, double points, bool bold)
{
    // The point size becomes a pixel size at 96 pixels per inch, so 10 points give 13.333 px and
    // 14 points 18.667 px.
    const QRawFont font(QString::fromUtf8(bold ? kDejaVuBold : kDejaVu), points * 96 / 72);
    double widest = 0;
    // Texts carry real line breaks once CutTexts has turned the dump's escapes into them; the
    // widest line decides the width, as each line is drawn on its own.
    for (const QString& line : QString::fromStdString(text).split(QChar('\n'))) {
        const QList<quint32> glyphs = font.glyphIndexesForString(line);
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        double w = 0;
        // Each glyph advance is rounded on its own before summing, so six digits of 6.4 px each
        // make 36 px, not the 38.4 px a single rounding of the total would give.
        for (const QPointF& a : advances)
            w += std::round(a.x());
        widest = std::max(widest, w);
    }
    return widest;
}

// Lines of a fixture file under the source tree; a file that cannot be opened gives an empty list.
std::vector<std::string> FixtureLines(const char* name)
{
    std::ifstream in(std::string(VM_SOURCE_DIR) + "/tests/model/fixtures/" + name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

/// 999 stations from a control pair in UTM coordinates, turning by three-digit angles.
std::vector<std::string> LongUtmTraverse()
{
    std::vector<std::string> l = {"A\t\t\t\t1524012.482\t662105.317", "", "B\t194.3249\t\t\t1524310.905\t662388.041"};
    char buf[64];
    for (int k = 1; k <= 996; ++k) {
        // The whole part runs from 150 to 248 and the three decimals from 000 to 999; for k = 1
        // this gives "\t\t\t151.137".
        std::snprintf(buf, sizeof buf, "\t\t\t%d.%03d", 150 + k % 99, (k * 137) % 1000);
        l.push_back(buf);
        // 100 + (k*47) % 160 always lies between 100 and 259, so every angle has three digits, and
        // both two-digit parts lie between 00 and 59; for k = 1 this gives "S1\t147.1329".
        std::snprintf(buf, sizeof buf, "S%d\t%d.%02d%02d", k, 100 + (k * 47) % 160, (k * 13) % 60, (k * 29) % 60);
        l.push_back(buf);
    }
    l.push_back("\t\t\t182.425");
    l.push_back("END");
    return l;
}

// One traverse to export: its name is used for the trace and the file name, and `utm` goes to
// test::Compute with the lines.
struct TTraverse {
    const char* name;
    std::vector<std::string> lines;
    test::UtmOptions utm;
};

std::vector<TTraverse> Traverses()
{
    // The UTM sample and the long traverse are computed with these options; the worked example
    // uses default ones.
    test::UtmOptions utm;
    utm.apply = true;
    utm.meanElev = true;
    utm.elevation = 25;
    return {{"worked", FixtureLines("worked_example.txt"), {}},
            {"utm", FixtureLines("utm_sample.txt"), utm},
            {"long", LongUtmTraverse(), utm}};
}

/// A number as the number formats of these files show it ("0", "0.00", "#,##0.000", ...).
std::string Shown(double v, const std::string& format)
{
    // The number of decimals is the count of characters after the format's point: "#,##0.000"
    // gives 3, "0" gives 0.
    const std::size_t point = format.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(format.size() - point - 1);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (format.find(',') != std::string::npos) {
        const std::size_t start = s[0] == '-' ? 1 : 0;
        // Commas are inserted every three digits leftwards from the point, stopping before the
        // first digit and the sign. For 1524012.482 the point is at 7, so commas go in at 4 and
        // then at 1, giving "1,524,012.482"; "-123456.000" gets only the one at 4, giving
        // "-123,456.000".
        for (auto at = static_cast<std::ptrdiff_t>(s.find('.') == std::string::npos ? s.size() : s.find('.')) - 3;
             at > static_cast<std::ptrdiff_t>(start); at -= 3)
            s.insert(static_cast<std::size_t>(at), ",");
    }
    return s;
}

// Turns a cell name like "AB12" into a zero-based column (1*26 + 2 - 1 = 27) and row (11); the
// letters must be upper case and digits must follow them.
int ColumnIndex(const std::string& cell, int* row)
{
    int col = 0;
    std::size_t i = 0;
    for (; i < cell.size() && std::isalpha(static_cast<unsigned char>(cell[i])); ++i)
        col = col * 26 + (cell[i] - 'A' + 1);
    *row = std::stoi(cell.substr(i)) - 1;
    return col - 1;
}

/// The texts of one file that do not fit, each with what it needs and what it has.
std::vector<std::string> CutTexts(const TDump& dump)
{
    // Everything the dump says about one cell, gathered from its V, FONT, NUMFMT and HA lines; an
    // empty font means no FONT line came, so the sheet's default size applies.
    struct TCell {
        std::string text;
        bool number = false;
        std::string font = "", format, align;
        double size = 10;
        bool bold = false;
    };
    // Keyed by row first, so cells are checked row by row.
    std::map<std::pair<int, int>, TCell> cells; // (row, col)
    std::map<int, double> widthPx;
    std::vector<TsCellRange> merges;
    double defaultSize = 10;
    for (const std::string& line : dump.Lines) {
        const auto p = SplitTabs(line);
        // Lines with fewer than three fields are skipped, except merge lines, which need only the
        // range.
        if (p.size() < 2 || (p.size() < 3 && p[0] != "M"))
            continue;
        int row = 0;
        if (p[0] == "COLW") {
            int r;
            // COLW gives the width in character units and 7 px a unit; "6.714" gives 46.998,
            // rounded to 47. ColumnIndex needs a row, hence the "1".
            widthPx[ColumnIndex(p[1] + "1", &r)] = std::round(std::stod(p[2]) * 7);
        } else if (p[0] == "INFO" && p[1] == "defaultfont" && p.size() >= 4) {
            defaultSize = std::stod(p[3]);
        } else if (p[0] == "M") {
            const std::size_t colon = p[1].find(':');
            int r1, r2;
            const int c1 = ColumnIndex(p[1].substr(0, colon), &r1), c2 = ColumnIndex(p[1].substr(colon + 1), &r2);
            merges.push_back({c1, r1, c2, r2});
        } else if (p[0] == "V" || p[0] == "FONT" || p[0] == "NUMFMT" || p[0] == "HA") {
            const int col = ColumnIndex(p[1], &row);
            TCell& c = cells[{row, col}];
            // "n" marks a stored number; the literal "\n" escapes become line breaks so that each
            // line is measured on its own.
            if (p[0] == "V" && p.size() >= 4) {
                c.number = p[2] == "n";
                c.text = p[3];
                for (std::size_t at; (at = c.text.find("\\n")) != std::string::npos;)
                    c.text.replace(at, 2, "\n");
            } else if (p[0] == "FONT" && p.size() >= 5) {
                c.font = p[2];
                c.size = std::stod(p[3]);
                c.bold = p[4] == "1";
            } else if (p[0] == "NUMFMT") {
                c.format = p[2];
            } else if (p[0] == "HA") {
                c.align = p[2];
            }
        }
    }
    // Columns without a COLW line have the sheet's default width.
    const auto width = [&](int col) {
        const auto it = widthPx.find(col);
        return it != widthPx.end() ? it->second : TsWorksheet::kDefaultColWidthPx;
    };
    // A neighbour counts as empty only when it has no text, lies in no merged range and is within
    // columns A to O, which also ends every run-on loop at column -1 and at column 15.
    const auto empty = [&](int row, int col) {
        const auto it = cells.find({row, col});
        if (it != cells.end() && !it->second.text.empty())
            return false;
        for (const TsCellRange& m : merges)
            if (m.Contains(col, row))
                return false;
        return col >= 0 && col < 15;
    };
    std::vector<std::string> cut;
    for (const auto& [at, c] : cells) {
        if (c.text.empty())
            continue;
        const auto [row, col] = at;
        std::string text = c.text;
        // A formatted number is measured as the format shows it, with its commas and fixed
        // decimals, not as the stored digits.
        if (c.number && !c.format.empty() && c.format != "General")
            text = Shown(std::stod(c.text), c.format);
        // `need` is the drawn width plus the cell's padding; a cell without a FONT line is
        // measured at the workbook's default size.
        const double need = DejaVuWidthPx(text, c.font.empty() ? defaultSize : c.size, c.bold) + kCellPaddingPx;
        double have = 0;
        int first = col, last = col;
        // A merge anchored at this cell adds the widths of all its columns; a merge over rows
        // alone adds none.
        for (const TsCellRange& m : merges)
            if (m.Col1 == col && m.Row1 == row)
                last = m.Col2;
        for (int k = first; k <= last; ++k)
            have += width(k);
        if (!c.number) { // a text runs on into empty cells beside it
            // Centred text runs on to both sides alike; centred across a selection, over the
            // empty cells to its right.
            const bool right = c.align == "right", centre = c.align == "center";
            double before = 0, after = 0;
            for (int k = first - 1; (right || centre) && empty(row, k); --k)
                before += width(k);
            for (int k = last + 1; !right && empty(row, k); ++k)
                after += width(k);
            have += centre ? 2 * std::min(before, after) : before + after;
        }
        if (need > have)
            cut.push_back(Cell(col, row) + " \"" + c.font + " " + std::to_string(c.size) + " " + text + "\" needs " +
                          std::to_string(need) + " px, has " + std::to_string(have));
    }
    return cut;
}

/// The first few of `lines`, one a line.
std::string Join(const std::vector<std::string>& lines)
{
    // At most the first eight lines, each on a new indented line, keep a failure message readable.
    std::string s;
    for (std::size_t i = 0; i < lines.size() && i < 8; ++i)
        s += "\n  " + lines[i];
    return s;
}

std::filesystem::path TempFolder()
{
    // mkdtemp replaces the XXXXXX with a unique name and creates the folder; on failure the empty
    // path is returned, which the tests assert against.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vm-column-fit-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return {};
    return tmpl;
}

/// One format a test: the 999-station files take their reader a while each.
class ColumnFitFormat : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(ColumnFitFormat, EveryTextOfTheComputationTableFits)
{
    const TFormatCase& fc = GetParam();
    ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "fonts-dejavu-core is missing";
    const std::filesystem::path dir = TempFolder();
    ASSERT_FALSE(dir.empty());
    for (const TTraverse& t : Traverses()) {
        SCOPED_TRACE(t.name);
        const auto run = test::Compute(t.lines, t.utm, false);
        ASSERT_TRUE(run->calc.FCanCompute);
        TPrintOutSpreadSheet g(nullptr);
        g.ClearContents();
        g.BeginUpdate();
        g.SetInfoHeader(test::FilledProjectInfo());
        g.SetSummaryResult(run->calc.FSummary);
        g.SetRowStrings(&run->calc.FCalcValues);
        g.FillAndFormatHeaders();
        g.EndUpdate();
        // The name holds both traverse and format, so files kept for inspection do not overwrite
        // each other.
        const auto path = dir / (std::string(t.name) + "_" + fc.name + SpreadsheetFileExtension(fc.format));
        const TsSaveResult r = g.SaveToSpreadsheetFile(path, fc.format);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        const TDump dump = RunSheetDump(fc.checker, path);
        // Without the format's reader a traverse is skipped on a developer machine but fails the
        // test under CI.
        if (dump.Missing) {
            EXPECT_FALSE(InCI()) << "reader for " << fc.checker << " missing under CI";
            continue;
        }
        ASSERT_TRUE(dump.Error.empty()) << dump.Error;
        const std::vector<std::string> cut = CutTexts(dump);
        EXPECT_TRUE(cut.empty()) << cut.size() << " texts cut: " << Join(cut);
    }
    // With VM_KEEP_FIT_FILES set the written files stay and their folder is printed.
    if (!std::getenv("VM_KEEP_FIT_FILES"))
        std::filesystem::remove_all(dir);
    else
        std::printf("files kept in %s\n", dir.c_str());
}

/// The formats with column widths (CSV has none).
std::vector<TFormatCase> FormatsWithWidths()
{
    std::vector<TFormatCase> v;
    for (const TFormatCase& fc : kFormatCases)
        if (fc.features & kWidths)
            v.push_back(fc);
    return v;
}

// Each instance is named after its format case.
INSTANTIATE_TEST_SUITE_P(EveryFormat, ColumnFitFormat, ::testing::ValuesIn(FormatsWithWidths()),
                         [](const ::testing::TestParamInfo<TFormatCase>& i) { return std::string(i.param.name); });

TEST(ColumnFit, EveryTextOfTheExcelWorkbookFits)
{
    ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "fonts-dejavu-core is missing";
    const std::filesystem::path dir = TempFolder();
    ASSERT_FALSE(dir.empty());
    for (const TTraverse& t : Traverses()) {
        SCOPED_TRACE(t.name);
        const auto run = test::Compute(t.lines, t.utm, false);
        ASSERT_TRUE(run->calc.FCanCompute);
        automation::TAutomationRegistry registry;
        automation::TExcelStandInOptions o;
        // Each traverse gets its own hand-over folder under the temporary one.
        o.TempRoot = dir / t.name;
        std::filesystem::create_directories(o.TempRoot);
        // Hand-over folders are taken only where no other user may enter.
        std::filesystem::permissions(o.TempRoot, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        std::vector<std::filesystem::path> opened;
        o.OpenFile = [&opened](const std::filesystem::path& p) {
            opened.push_back(p);
            return automation::TOpenFileResult{true, {}};
        };
        automation::RegisterExcelStandIn(registry, o);
        TExcelAutomation excel(registry);
        excel.FFileName = std::string(t.name) + ".XLS";
        excel.FInfoHeader = test::FilledProjectInfo();
        excel.FSummary = run->calc.FSummary;
        excel.SetRows(&run->calc.FCalcValues);
        const TExcelResult r = excel.Execute();
        ASSERT_TRUE(r.Ok()) << r.Detail;
        ASSERT_EQ(opened.size(), 1u);
        // The handed-over file is read as .xlsx even though FFileName ends in ".XLS".
        const TDump dump = RunSheetDump("xlsx", opened.front());
        if (dump.Missing) {
            EXPECT_FALSE(InCI()) << "openpyxl missing under CI";
            continue;
        }
        ASSERT_TRUE(dump.Error.empty()) << dump.Error;
        const std::vector<std::string> cut = CutTexts(dump);
        EXPECT_TRUE(cut.empty()) << cut.size() << " texts cut: " << Join(cut);
    }
    if (!std::getenv("VM_KEEP_FIT_FILES"))
        std::filesystem::remove_all(dir);
    else
        std::printf("files kept in %s\n", dir.c_str());
}

} // namespace
} // namespace vm
