#pragma once
// Test helper: what a worksheet should look like in a file, as lines of facts, and what an
// independent reader (tests/sheet/checkers/sheet_dump.py) finds in the file. Each format
// keeps a documented subset of the sheet's features; the test compares that subset.

#include "CLocaleScope.h"
#include "sheet/WorksheetNumberFormat.h"
#include "sheet/writers/SpreadsheetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace vm::testing {

constexpr double kWidthTolChars = 0.01;  // column widths, characters (BIFF stores 1/256)
constexpr double kHeightTolPt = 0.05;    // row heights, points (BIFF stores twips)
constexpr double kMarginTolInch = 0.001; // page margins, inches
constexpr double kValueRelTol = 1e-12;   // numbers: the file keeps the double
constexpr double kFontSizeTolPt = 0.01;

/// Features of a sheet that a file format carries.
enum TFeature : unsigned {
    kValues = 1,
    kMerges = 2,
    kFonts = 4,
    kFills = 8,
    kNumFmts = 16,
    kHorAlign = 32,
    kVertAlign = 64,
    kWrap = 128,
    kBorders = 256,
    kWidths = 512,
    kHeights = 1024,
    kPageSetup = 2048,
    kFooter = 4096,
    kPrintArea = 8192,
    kTitleRows = 16384,
    kMargins = 32768,
};

struct TFormatCase {
    const char* name;
    TsSpreadsheetFormat format;
    const char* checker; ///< sheet_dump.py kind
    unsigned features;
    std::size_t maxTextChars; ///< longest text cell the format holds (0: no limit)
    bool eightBit;            ///< text in one 8-bit code page
    char valueStyle = 's';    ///< 's' typed text and numbers, 'r' raw text (CSV), 'd' shown text, blanks collapsed
    /// What the reader finds for centre across selection: the alignment itself, or "center"
    /// where the format lacks it (with ODS the cells spanned are merged, checked apart).
    const char* centerAcross = "centerContinuous";
};

constexpr unsigned kAllFeatures = kValues | kMerges | kFonts | kFills | kNumFmts | kHorAlign | kVertAlign | kWrap |
                                  kBorders | kWidths | kHeights | kPageSetup | kFooter | kPrintArea | kTitleRows |
                                  kMargins;
constexpr std::size_t kBiffLabelMaxChars = 255; // BIFF2 and BIFF5 LABEL records

/// Which features each format keeps:
/// - xlsx, BIFF8: everything.
/// - BIFF5: no merged cells; 8-bit text in one code page, labels of at most 255 characters.
/// - Centre across selection: xlsx, BIFF8 and BIFF5 keep it; BIFF2 centres in the cell; ods
///   merges the cells spanned and centres; csv drops it.
/// - BIFF2: values, number formats, horizontal alignment, borders (on/off, thin), widths,
///   heights and the footer; four fonts (checked apart), no font colours, fills, merges,
///   vertical alignment, word wrap, page setup, print range or repeated rows; margins without
///   header/footer margins (checked apart); texts as in BIFF5.
/// - ods: everything but the header/footer margins (ODF page margins run to the header; the
///   left and right margins are checked apart).
/// - csv: values only (numbers in their shortest form with a point).
/// The MediaWiki table is checked in its own tests (pandoc reads no spans).
inline const TFormatCase kFormatCases[] = {
    {"xlsx", TsSpreadsheetFormat::sfOOXML, "xlsx", kAllFeatures, 0, false},
    {"xls_biff8", TsSpreadsheetFormat::sfExcel8, "xls", kAllFeatures, 0, false},
    {"xls_biff5", TsSpreadsheetFormat::sfExcel5, "xls", kAllFeatures & ~kMerges, kBiffLabelMaxChars, true},
    {"xls_biff2", TsSpreadsheetFormat::sfExcel2, "xls",
     kValues | kNumFmts | kHorAlign | kBorders | kWidths | kHeights | kFooter, kBiffLabelMaxChars, true, 's', "center"},
    {"ods", TsSpreadsheetFormat::sfOpenDocument, "ods", kAllFeatures & ~kMargins, 0, false, 's', "center"},
    {"csv", TsSpreadsheetFormat::sfCSV, "csv", kValues, 0, false, 'r'},
};

inline std::string Fmt(const char* f, double v)
{
    const vm::test::TCLocaleScope c;
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

inline std::string ColName(int c)
{
    std::string s;
    for (int n = c + 1; n > 0; n = (n - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
    return s;
}
inline std::string Cell(int c, int r)
{
    return ColName(c) + std::to_string(r + 1);
}

inline std::string Hex(TsColor c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c.Rgb()));
    return buf;
}

/// Line breaks as the dump writes them.
inline std::string DumpText(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else if (s[i] == '\n') {
            out += "\\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

/// What an 8-bit .xls keeps of a text: ASCII, Latin-1 (code page 1252) or Thai (874), "?" else.
inline std::string EightBitText(const std::string& s, bool thai)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 7);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        const bool keep = cp < 0x80 || (thai ? (cp >= 0x0E01 && cp <= 0x0E5B) : (cp >= 0xA0 && cp <= 0xFF));
        out += keep ? s.substr(i, static_cast<std::size_t>(len)) : "?";
        i += static_cast<std::size_t>(len);
    }
    return out;
}

inline std::string CutChars(const std::string& s, std::size_t n)
{
    std::size_t pos = 0;
    for (std::size_t k = 0; k < n && pos < s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[pos]);
        pos += b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    }
    return s.substr(0, pos);
}

/// Runs of blanks as one blank, none at either end of a line.
inline std::string CollapseBlanks(const std::string& s)
{
    std::string out;
    for (char ch : s) {
        if (ch == ' ' && (out.empty() || out.back() == ' ' || out.back() == '\n'))
            continue;
        if ((ch == '\n' || ch == '\r') && !out.empty() && out.back() == ' ')
            out.pop_back();
        out += ch;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

/// The facts a file of `fc` should show for `sheet`. `thai`: the 8-bit code page is 874.
inline std::vector<std::string> ExpectedFacts(const TsWorksheet& sheet, const TFormatCase& fc, bool thai)
{
    std::vector<std::string> f;
    const auto add = [&](std::initializer_list<std::string> parts) {
        std::string s;
        for (const auto& p : parts)
            s += (s.empty() ? "" : "\t") + p;
        f.push_back(s);
    };
    const auto hidden = [&](int c, int r) {
        const auto m = sheet.FindMergedRange(c, r);
        if (fc.format == TsSpreadsheetFormat::sfOpenDocument && c > 0 && !m &&
            sheet.CellFormat(c, r).HorAlignment == TsHorAlignment::CenterAcross &&
            sheet.FindCell(c, r)->ContentType() == TsCellContentType::Empty)
            return true; // covered by the merge that stands for centre across selection
        return m && (m->Col1 != c || m->Row1 != r);
    };
    const unsigned k = fc.features;
    if (k & kMerges)
        for (const auto& m : sheet.MergedRanges())
            add({"M", Cell(m.Col1, m.Row1) + ":" + Cell(m.Col2, m.Row2)});
    int lastRow = -1;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        for (int c = 0; c < sheet.ColCount(); ++c) {
            const TsCell* cell = sheet.FindCell(c, r);
            if (cell->ContentType() != TsCellContentType::Empty || cell->FormatIndex != 0 ||
                sheet.HasCustomRowHeight(r))
                lastRow = std::max(lastRow, r);
            if (((k & kMerges) && hidden(c, r)) ||
                (cell->ContentType() == TsCellContentType::Empty && cell->FormatIndex == 0))
                continue;
            // A format without merges lays merged ranges out in its own way: checked apart.
            if (!(k & kMerges) && sheet.FindMergedRange(c, r))
                continue;
            const std::string name = Cell(c, r);
            if ((k & kValues) && fc.valueStyle == 'd') {
                if (const std::string v = CollapseBlanks(sheet.ReadAsDisplayText(c, r)); !v.empty())
                    add({"V", name, "t", DumpText(v)});
            } else if (k & kValues) {
                if (const std::string* t = cell->Text()) {
                    std::string v = fc.maxTextChars ? CutChars(*t, fc.maxTextChars) : *t;
                    if (fc.eightBit)
                        v = EightBitText(v, thai);
                    add({"V", name, fc.valueStyle == 'r' ? "t" : "s", DumpText(v)});
                } else if (const double* n = cell->Number()) {
                    if (fc.valueStyle == 'r') // the raw number as text
                        add({"V", name, "t", sheet.ReadAsText(c, r)});
                    else
                        add({"V", name, "n", Fmt("%.12g", *n)});
                }
            }
            if (cell->FormatIndex == 0 || hidden(c, r))
                continue;
            const TsCellFormat& cf = sheet.Format(cell->FormatIndex);
            if (k & kFonts)
                add({"FONT", name, cf.Font.FontName, Fmt("%.12g", cf.Font.Size),
                     (cf.Font.Style & TsFontStyle::Bold) ? "1" : "0", Hex(cf.Font.Color)});
            if ((k & kFills) && cf.Background)
                add({"FILL", name, Hex(*cf.Background)});
            if ((k & kNumFmts) && !cf.NumberFormat.empty())
                add({"NUMFMT", name, cf.NumberFormat});
            if (k & kHorAlign) {
                if (cf.HorAlignment == TsHorAlignment::Left)
                    add({"HA", name, "left"});
                if (cf.HorAlignment == TsHorAlignment::Center)
                    add({"HA", name, "center"});
                if (cf.HorAlignment == TsHorAlignment::Right)
                    add({"HA", name, "right"});
                if (cf.HorAlignment == TsHorAlignment::CenterAcross && cell->ContentType() != TsCellContentType::Empty)
                    add({"HA", name, fc.centerAcross});
            }
            if (k & kVertAlign) {
                if (cf.VertAlignment == TsVertAlignment::Top)
                    add({"VA", name, "top"});
                if (cf.VertAlignment == TsVertAlignment::Center)
                    add({"VA", name, "center"});
            }
            if ((k & kWrap) && cf.WordWrap)
                add({"WRAP", name, "1"});
            if (k & kBorders) {
                std::string sides;
                for (auto [side, letter] : {std::pair{TsCellBorder::North, 'T'},
                                            {TsCellBorder::West, 'L'},
                                            {TsCellBorder::East, 'R'},
                                            {TsCellBorder::South, 'B'}})
                    if (cf.Border.Has(side))
                        sides += letter;
                if (!sides.empty())
                    add({"BORDER", name, sides});
            }
        }
    }
    if (k & kWidths)
        for (int c = 0; c < sheet.ColCount(); ++c)
            if (sheet.HasCustomColWidth(c))
                add({"COLW", ColName(c), Fmt("%.3f", ColWidthChars(sheet.ColWidthPx(c)))});
    if (k & kHeights)
        for (int r = 0; r <= lastRow; ++r)
            add({"ROWH", std::to_string(r + 1), Fmt("%.3f", RowHeightPt(sheet.RowHeightPx(r)))});
    const TsPageLayout& pl = sheet.PageLayout;
    if (k & kPageSetup) {
        add({"PAGE", "orientation", pl.Orientation == TsPageOrientation::Portrait ? "portrait" : "landscape"});
        if (pl.FitToPages)
            add({"PAGE", "fit", std::to_string(pl.FitWidthToPages), std::to_string(pl.FitHeightToPages)});
    }
    if (k & kMargins)
        add({"PAGE", "margins", Fmt("%.4f", MmToInch(pl.LeftMarginMm)), Fmt("%.4f", MmToInch(pl.RightMarginMm)),
             Fmt("%.4f", MmToInch(pl.TopMarginMm)), Fmt("%.4f", MmToInch(pl.BottomMarginMm)),
             Fmt("%.4f", MmToInch(pl.HeaderMarginMm)), Fmt("%.4f", MmToInch(pl.FooterMarginMm))});
    if ((k & kFooter) && !pl.Footers[kHFOdd].empty())
        add({"PAGE", "footer", pl.Footers[kHFOdd]});
    if ((k & kPrintArea) && pl.PrintRange)
        add({"PAGE", "printarea",
             Cell(pl.PrintRange->Col1, pl.PrintRange->Row1) + ":" + Cell(pl.PrintRange->Col2, pl.PrintRange->Row2)});
    if ((k & kTitleRows) && pl.RepeatedRows)
        add({"PAGE", "titlerows",
             std::to_string(pl.RepeatedRows->first + 1) + ":" + std::to_string(pl.RepeatedRows->second + 1)});
    return f;
}

inline std::vector<std::string> SplitTabs(const std::string& s)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == '\t') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

inline bool NumbersClose(const std::string& kind, const std::string& a, const std::string& b)
{
    const vm::test::TCLocaleScope c;
    char* ea = nullptr;
    char* eb = nullptr;
    const double x = std::strtod(a.c_str(), &ea);
    const double y = std::strtod(b.c_str(), &eb);
    if (a.empty() || b.empty() || *ea || *eb)
        return false;
    const double tol = kind == "COLW"   ? kWidthTolChars
                       : kind == "ROWH" ? kHeightTolPt
                       : kind == "PAGE" ? kMarginTolInch
                       : kind == "FONT" ? kFontSizeTolPt
                                        : kValueRelTol * std::max(1.0, std::fabs(x));
    return std::fabs(x - y) <= tol;
}

/// Facts the reader printed, or why it could not run. A missing reader module (exit 3) skips
/// the test, except under CI=true where it fails.
struct TDump {
    std::vector<std::string> Lines;
    bool Missing = false;
    std::string Error;
};

inline TDump RunSheetDump(const std::string& kind, const std::filesystem::path& file)
{
    const std::string script = std::string(VM_SOURCE_DIR) + "/tests/sheet/checkers/sheet_dump.py";
    const std::filesystem::path outFile = file.string() + ".dump";
    const std::string cmd = std::string(VM_PYTHON) + " '" + script + "' " + kind + " '" + file.string() + "' > '" +
                            outFile.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    TDump d;
    std::ifstream in(outFile);
    std::string line;
    while (std::getline(in, line))
        d.Lines.push_back(line);
    const int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    if (code == 3 || code == 127)
        d.Missing = true;
    else if (code != 0)
        for (const auto& l : d.Lines)
            d.Error += l + "\n";
    return d;
}

inline bool InCI()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

/// Every expected fact must be in the dump: same kind and key, equal text, numbers within the
/// kind's tolerance. Failures name the fact and what the file holds for its key instead.
inline ::testing::AssertionResult DumpHasFacts(const std::vector<std::string>& dump,
                                               const std::vector<std::string>& expected)
{
    std::multimap<std::string, std::vector<std::string>> byKey;
    for (const auto& l : dump) {
        auto p = SplitTabs(l);
        if (p.size() >= 2)
            byKey.emplace(p[0] + "\t" + p[1], p);
    }
    std::string missing;
    int count = 0;
    for (const auto& e : expected) {
        const auto want = SplitTabs(e);
        const auto [lo, hi] = byKey.equal_range(want[0] + "\t" + want[1]);
        bool found = false;
        std::string seen;
        for (auto it = lo; it != hi && !found; ++it) {
            const auto& got = it->second;
            seen += " [" + [&] {
                std::string s;
                for (auto& g : got)
                    s += g + "|";
                return s;
            }() + "]";
            if (got.size() != want.size())
                continue;
            found = true;
            for (std::size_t i = 2; i < want.size() && found; ++i)
                found = got[i] == want[i] || NumbersClose(want[0], want[i], got[i]);
        }
        if (!found && ++count <= 25)
            missing += "  expected: " + e + "\n     found:" + (seen.empty() ? " nothing" : seen) + "\n";
    }
    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " of " << expected.size() << " facts not in the file:\n"
                                         << missing;
}

} // namespace vm::testing
