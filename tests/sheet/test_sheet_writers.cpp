// Spreadsheet writers: every format read back by an independent reader, the features each
// format keeps, and saves that fail without touching the previous file.

#include "sheet/SheetChecker.h"
#include "sheet/writers/SpreadsheetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vm {
namespace {

using namespace vm::testing;

/// A tempdir per test, removed afterwards.
class TTempDir {
  public:
    TTempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vm-sheet-XXXXXX").string();
        FPath = mkdtemp(tmpl.data());
    }
    ~TTempDir() { std::filesystem::remove_all(FPath); }
    const std::filesystem::path& Path() const { return FPath; }

  private:
    std::filesystem::path FPath;
};

std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A small sheet with every feature the computation table uses, plus texts that trouble
/// writers: Thai, a degree sign, CSV separators and quotes, a line break, 300 characters.
void FillSample(TsWorksheet& sheet, bool thai)
{
    sheet.Name = "Traverse";
    sheet.SetDimensions(6, 12);
    sheet.SetDefaultFont({"Tahoma", 10, TsFontStyle::None, scBlack});
    const TsCellBorderStyle thin{TsLineStyle::Thin, scBlack};
    sheet.WriteText(0, 0, "TRAVERSE COMPUTATION");
    sheet.MergeCells({0, 0, 4, 0});
    sheet.WriteFont({0, 0, 0, 0}, {"Tahoma", 14, TsFontStyle::Bold, scPurple});
    sheet.WriteHorAlignment({0, 0, 0, 0}, TsHorAlignment::Center);
    sheet.WriteVertAlignment({0, 0, 0, 0}, TsVertAlignment::Center);
    sheet.WriteBackgroundColor({0, 0, 4, 0}, scWhite);
    sheet.WriteBorders({0, 0, 4, 0}, TsCellBorders::All());
    sheet.WriteText(0, 1,
                    thai ? "Project : "
                           "\xE0\xB8\x87\xE0\xB8\xB2\xE0\xB8\x99\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8"
                           "\x87\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x94"
                         : "Project : Bridge, \"north\" side");
    sheet.WriteFont({0, 1, 0, 1}, {"Tahoma", 12, TsFontStyle::Bold, scTeal});
    sheet.WriteText(0, 2, "Observed\r\nAngle");
    sheet.MergeCells({0, 2, 0, 3});
    sheet.WriteBackgroundColor({0, 2, 0, 3}, TsColor{35, 86, 55});
    sheet.WriteFontColor({0, 2, 0, 2}, scWhite);
    sheet.WriteWordwrap({0, 2, 0, 2}, true);
    sheet.WriteText(1, 4,
                    "90\xC2\xB0"
                    "00'10.0\"");
    sheet.WriteHorAlignment({1, 4, 1, 4}, TsHorAlignment::Right);
    sheet.WriteNumber(2, 4, -3.33333);
    sheet.WriteNumberFormat({2, 4, 2, 4}, "0.00");
    sheet.WriteNumber(3, 4, 1234567.0058085);
    sheet.WriteNumberFormat({3, 4, 3, 4}, "#,##0.000");
    sheet.WriteNumber(0, 4, 1);
    sheet.WriteNumberFormat({0, 4, 0, 4}, "0");
    sheet.WriteBackgroundColor({0, 4, 4, 4}, TsColor{218, 239, 226});
    sheet.WriteBorders({0, 4, 4, 4}, TsCellBorders::All());
    sheet.WriteBorderStyle({0, 4, 4, 4}, TsCellBorder::North, thin);
    sheet.WriteText(4, 5, std::string(300, 'x') + "END");
    sheet.WriteText(2, 6, "left only");
    sheet.WriteBorders({2, 6, 2, 6}, TsCellBorders::None().With(TsCellBorder::West));
    for (int c = 0; c < 5; ++c)
        sheet.SetColWidthPx(c, 40 + 15 * c);
    sheet.SetColWidthPx(5, 2);
    // A title centred across A8:E8 without a merge, as the Excel export's title is.
    sheet.WriteText(0, 7, "CENTRED ACROSS");
    sheet.WriteHorAlignment({0, 7, 4, 7}, TsHorAlignment::CenterAcross);
    sheet.SetDefaultRowHeightPx(25);
    sheet.SetRowHeightPx(0, 35);
    sheet.SetRowHeightPx(2, 22);
    sheet.SetRowHeightPx(3, 22);
    sheet.SetRowHeightPx(4, 26);
    TsPageLayout& pl = sheet.PageLayout;
    pl.FitToPages = true;
    pl.FitWidthToPages = 1;
    pl.FitHeightToPages = 0;
    pl.LeftMarginMm = 18;
    pl.RightMarginMm = 5;
    pl.PrintRange = TsCellRange{0, 0, 5, 7};
    pl.RepeatedRows = std::pair{2, 3};
    pl.Footers[kHFOdd] = "&RPage &P of &N";
}

struct TRoundTrip : ::testing::TestWithParam<std::tuple<TFormatCase, bool>> {};

TEST_P(TRoundTrip, IndependentReaderFindsWhatTheFormatKeeps)
{
    const auto& [fc, thai] = GetParam();
    TTempDir dir;
    TsWorksheet sheet;
    FillSample(sheet, thai);
    const auto path = dir.Path() / (std::string("sample") + SpreadsheetFileExtension(fc.format));
    const TsSaveResult r = SaveToSpreadsheetFile(sheet, path, fc.format);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "temporary files left";
    if (fc.format == TsSpreadsheetFormat::sfOpenDocument) {
        // Readers identify the package by an uncompressed "mimetype", the first entry.
        const std::string bytes = ReadFile(path);
        EXPECT_EQ(bytes.substr(30, 8), "mimetype");
        EXPECT_EQ(bytes.substr(8, 2), std::string(2, '\0')) << "stored, not deflated";
        EXPECT_EQ(bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
    }

    const TDump dump = RunSheetDump(fc.checker, path);
    if (dump.Missing) {
        if (InCI()) {
            FAIL() << "reader for " << fc.checker << " missing under CI";
        } else {
            GTEST_SKIP() << "reader for " << fc.checker << " not installed";
        }
    }
    ASSERT_TRUE(dump.Error.empty()) << dump.Error;
    EXPECT_TRUE(DumpHasFacts(dump.Lines, ExpectedFacts(sheet, fc, thai)));

    const auto has = [&](const std::string& line) {
        return std::find(dump.Lines.begin(), dump.Lines.end(), line) != dump.Lines.end();
    };
    if (fc.format != TsSpreadsheetFormat::sfCSV && fc.format != TsSpreadsheetFormat::sfExcel2) {
        EXPECT_TRUE(has("INFO\tsheet\tTraverse"));
    }
    if (fc.format == TsSpreadsheetFormat::sfOOXML || fc.format == TsSpreadsheetFormat::sfExcel8 ||
        fc.format == TsSpreadsheetFormat::sfExcel5 || fc.format == TsSpreadsheetFormat::sfExcel2) {
        EXPECT_TRUE(has("INFO\tdefaultfont\tTahoma\t10")) << "the sheet's default font, not the program's";
    }
    if (fc.format == TsSpreadsheetFormat::sfExcel5 || fc.format == TsSpreadsheetFormat::sfExcel2) {
        EXPECT_TRUE(has(std::string("INFO\tcodepage\t") + (thai ? "874" : "1252")));
    }
    if (fc.format == TsSpreadsheetFormat::sfExcel2) { // no page setup record: four margins
        EXPECT_TRUE(DumpHasFacts(dump.Lines, {"PAGE\tmargins4\t" + Fmt("%.4f", 18 / 25.4) + "\t" +
                                              Fmt("%.4f", 5 / 25.4) + "\t0.7500\t0.7500"}));
        // Without colours the white heading font is the default font: three records.
        EXPECT_TRUE(has("INFO\tfonts\t3"));
    }
    if (fc.format == TsSpreadsheetFormat::sfOpenDocument) {
        EXPECT_TRUE(has("M\tA8:E8")) << "the centre-across run is merged";
        // Gnumeric takes the page layout only through the table's master page, and reads a
        // height of 0 pages as one page for the whole length.
        EXPECT_TRUE(has("INFO\tods-master-page\tDefault"));
        EXPECT_TRUE(has("INFO\tods-scale-to-Y\tnone"));
    }
    if (fc.format == TsSpreadsheetFormat::sfOpenDocument) {
        // Left and right as set; the bottom runs to the footer; without a header the top is the
        // whole top margin (office programs ignore the spacing of a header not shown).
        EXPECT_TRUE(
            DumpHasFacts(dump.Lines, {"INFO\tods-margins\t" + Fmt("%.4f", 18 / 25.4) + "\t" + Fmt("%.4f", 5 / 25.4) +
                                      "\t" + Fmt("%.4f", 19.05 / 25.4) + "\t" + Fmt("%.4f", 7.62 / 25.4)}));
    }
}

std::string CaseName(const ::testing::TestParamInfo<TRoundTrip::ParamType>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_thai" : "_latin");
}

INSTANTIATE_TEST_SUITE_P(Formats, TRoundTrip, ::testing::Combine(::testing::ValuesIn(kFormatCases), ::testing::Bool()),
                         CaseName);

TEST(BiffWriters, WithoutMergesTitleAndTwoLineHeadingsStillShow)
{
    // The sample's title A1:E1 (centred, outlined) and the heading A3:A4 "Observed / Angle".
    TTempDir dir;
    TsWorksheet sheet;
    FillSample(sheet, false);
    const std::string green = "235637", white = "FFFFFF";
    const struct {
        const TFormatCase* fc;
        std::vector<std::string> facts;
    } cases[] = {
        {&kFormatCases[2],
         {"V\tA1\ts\tTRAVERSE COMPUTATION", "HA\tA1\tcenterContinuous", "HA\tC1\tcenterContinuous",
          "HA\tE1\tcenterContinuous", "BORDER\tA1\tTLB", "BORDER\tC1\tTB", "BORDER\tE1\tTRB", "V\tA3\ts\tObserved",
          "V\tA4\ts\tAngle", "VA\tA4\ttop", "FILL\tA4\t" + green, "FONT\tA4\tTahoma\t10\t0\t" + white}},
        // No centre across selection: the title stands centred in the column nearest the middle
        // that it runs on from to both sides alike within A to E (C lacks room on the left).
        {&kFormatCases[3],
         {"V\tD1\ts\tTRAVERSE COMPUTATION", "HA\tD1\tcenter", "BORDER\tA1\tTLB", "BORDER\tC1\tTB", "BORDER\tE1\tTRB",
          "V\tA3\ts\tObserved", "V\tA4\ts\tAngle"}},
    };
    for (const auto& c : cases) {
        const auto path = dir.Path() / (std::string(c.fc->name) + ".xls");
        ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, c.fc->format).Ok());
        const TDump dump = RunSheetDump(c.fc->checker, path);
        if (dump.Missing) {
            if (InCI())
                FAIL() << "xlrd missing under CI";
            GTEST_SKIP() << "xlrd not installed";
        }
        ASSERT_TRUE(dump.Error.empty()) << dump.Error;
        EXPECT_TRUE(DumpHasFacts(dump.Lines, c.facts)) << c.fc->name;
        for (const auto& line : dump.Lines) {
            EXPECT_NE(line.rfind("V\tA1\ts\tObserved", 0), 0u);
            if (c.fc->format == TsSpreadsheetFormat::sfExcel2) {
                EXPECT_NE(line.rfind("V\tA1\t", 0), 0u) << "the title left column A";
            }
        }
    }
}

TEST(BiffWriters, Biff2FontsAndWidthsAsGnumericReadsThem)
{
    // BIFF2 holds four fonts and no colours. The computation table's summary lines in three
    // colours of Tahoma 10 used to take every record, and its 9-point table fell back to the
    // 10-point default font, too wide for its columns. Fonts that differ only in colour now share
    // a record.
    TTempDir dir;
    TsWorksheet sheet(2, 6);
    sheet.SetDefaultFont({"Tahoma", 10, TsFontStyle::None, scBlack});
    const TsFont fonts[] = {{"Tahoma", 14, TsFontStyle::Bold, scPurple}, {"Tahoma", 12, TsFontStyle::Bold, scTeal},
                            {"Tahoma", 10, TsFontStyle::None, scMaroon}, {"Tahoma", 10, TsFontStyle::None, scBlue},
                            {"Tahoma", 10, TsFontStyle::None, scNavy},   {"Tahoma", 9, TsFontStyle::None, scBlack}};
    for (int row = 0; row < 6; ++row) {
        sheet.WriteText(0, row, "x");
        sheet.WriteFont({0, row, 0, row}, fonts[row]);
    }
    sheet.SetColWidthPx(1, 89); // Gnumeric reads only the COLINFO record of a width

    const auto path = dir.Path() / "t.xls";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfExcel2).Ok());
    const TDump dump = RunSheetDump("xls", path);
    if (dump.Missing)
        GTEST_SKIP() << "no xlrd";
    ASSERT_TRUE(dump.Error.empty()) << dump.Error;
    EXPECT_TRUE(DumpHasFacts(dump.Lines, {"COLW\tB\t12.715", "COLINFO\tB\t12.715", "INFO\tfonts\t4",
                                          "FONT\tA1\tTahoma\t14\t1\t000000", "FONT\tA3\tTahoma\t10\t0\t000000",
                                          "FONT\tA6\tTahoma\t9\t0\t000000"}));
}

TEST(CsvWriter, Rfc4180BytesAfterAByteOrderMarkWithoutLocale)
{
    TTempDir dir;
    TsWorksheet sheet(3, 2);
    sheet.WriteText(0, 0, "a,b");
    sheet.WriteText(1, 0, "say \"hi\"");
    sheet.WriteText(2, 0, "two\r\nlines");
    sheet.WriteNumber(0, 1, 1234567.5);
    sheet.WriteNumber(1, 1, -0.001);
    sheet.MergeCells({1, 1, 2, 1}); // merged text stays in the first cell
    const auto path = dir.Path() / "t.csv";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfCSV).Ok());
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n1234567.5,-0.001,\r\n");
}

TEST(CsvWriter, TextsThatWouldRunAsFormulasAreWrittenInert)
{
    struct TCase {
        const char* text;
        const char* field;
    };
    const TCase cases[] = {
        {"=HYPERLINK(\"http://x\",\"A1\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"A1\"\")\""},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"BM-1 = 100", "BM-1 = 100"},
        {"'quoted", "'quoted"},
    };
    TTempDir dir;
    TsWorksheet sheet(2, static_cast<int>(std::size(cases)) + 1);
    // The byte-order mark comes first; the apostrophe still opens its field.
    std::string expected = "\xEF\xBB\xBF";
    int row = 0;
    for (const TCase& c : cases) {
        sheet.WriteText(0, row++, c.text);
        expected += std::string(c.field) + ",\r\n";
    }
    sheet.WriteNumber(1, row, -12.5); // a number stays a number
    expected += ",-12.5\r\n";
    const auto path = dir.Path() / "t.csv";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfCSV).Ok());
    EXPECT_EQ(ReadFile(path), expected);

    // Python's csv module reads the fields back as written.
    const TDump dump = RunSheetDump("csv", path);
    if (dump.Missing)
        GTEST_SKIP() << "no python";
    ASSERT_TRUE(dump.Error.empty()) << dump.Error;
    EXPECT_TRUE(DumpHasFacts(dump.Lines, {"INFO\tbom\t1", "V\tA1\tt\t'=HYPERLINK(\"http://x\",\"A1\")",
                                          "V\tA2\tt\t'=cmd|' /C calc'!A0", "V\tA7\tt\t'\\n=1", "V\tB10\tt\t-12.5"}));
}

TEST(WikiWriter, MergesBecomeSpansAndMarkupIsEscaped)
{
    TTempDir dir;
    TsWorksheet sheet(3, 2);
    sheet.WriteText(0, 0, "Title | x");
    sheet.MergeCells({0, 0, 2, 0});
    sheet.WriteText(0, 1, "No.");
    sheet.WriteText(1, 1, "Observed\r\nAngle");
    sheet.WriteNumber(2, 1, 1000.0058);
    sheet.WriteNumberFormat({2, 1, 2, 1}, "#,##0.000");
    const auto path = dir.Path() / "t.wikitable_wikimedia";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfWikiTable_WikiMedia).Ok());
    EXPECT_EQ(ReadFile(path), "{| class=\"wikitable\"\n|-\n| colspan=\"3\" | Title &#124; x\n|-\n| No.\n"
                              "| Observed<br />Angle\n| 1,000.006\n|}\n");
}

TEST(WikiWriter, CentreAcrossSelectionBecomesACentredSpan)
{
    TTempDir dir;
    TsWorksheet sheet(4, 2);
    sheet.WriteText(0, 0, "TITLE");
    sheet.WriteHorAlignment({0, 0, 2, 0}, TsHorAlignment::CenterAcross); // A1:C1; D1 stays apart
    sheet.WriteText(0, 1, "a");
    sheet.WriteText(3, 1, "d");
    const auto path = dir.Path() / "t.wikitable_wikimedia";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfWikiTable_WikiMedia).Ok());
    EXPECT_EQ(ReadFile(path), "{| class=\"wikitable\"\n|-\n| colspan=\"3\" style=\"text-align:center;\" | TITLE\n"
                              "| \n|-\n| a\n| \n| \n| d\n|}\n");
}

/// pandoc's mediawiki reader (2.17 here) keeps no colspan or rowspan and takes the column
/// count from the first row, so it checks the values of a table without merges; the span
/// markup is checked byte for byte above.
TEST(WikiWriter, PandocReadsTheShownValues)
{
    TTempDir dir;
    TsWorksheet sheet(3, 3);
    sheet.WriteText(0, 0, "No.");
    sheet.WriteText(1, 0, "Observed\r\nAngle");
    sheet.WriteText(2, 0, "a | b {x}");
    sheet.WriteNumber(0, 1, 1);
    sheet.WriteText(1, 1,
                    "90\xC2\xB0"
                    "00'10.0\"");
    sheet.WriteNumber(2, 1, 1234567.0058);
    sheet.WriteNumberFormat({2, 1, 2, 1}, "#,##0.000");
    sheet.WriteText(0, 2, "Sum =  200.000 m.");
    sheet.WriteText(2, 2, "\xE0\xB8\x87\xE0\xB8\xB2\xE0\xB8\x99");
    const auto path = dir.Path() / "t.wikitable_wikimedia";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfWikiTable_WikiMedia).Ok());
    const TDump dump = RunSheetDump("wiki", path);
    if (dump.Missing) {
        if (InCI()) {
            FAIL() << "pandoc missing under CI";
        } else {
            GTEST_SKIP() << "pandoc not installed";
        }
    }
    ASSERT_TRUE(dump.Error.empty()) << dump.Error;
    const TFormatCase wiki{"wiki", TsSpreadsheetFormat::sfWikiTable_WikiMedia, "wiki", kValues, 0, false, 'd'};
    const auto expected = ExpectedFacts(sheet, wiki, false);
    EXPECT_EQ(expected.size(), 8U);
    EXPECT_TRUE(DumpHasFacts(dump.Lines, expected));
}

/// Texts longer than one record: the shared string table goes on in CONTINUE records, which
/// may split a string between two characters but never inside one.
TEST(BiffWriter, LongTextsSpanContinueRecords)
{
    TTempDir dir;
    TsWorksheet sheet(2, 3);
    std::string thai;
    for (int i = 0; i < 3000; ++i)
        thai += "\xE0\xB8\x87"; // U+0E07, 2 bytes in UTF-16
    sheet.WriteText(0, 0, std::string(9000, 'a') + "|end");
    sheet.WriteText(1, 0, thai);
    sheet.WriteText(0, 1, "short");
    sheet.WriteText(1, 2, std::string(40000, 'z')); // beyond Excel's 32767: cut
    const auto path = dir.Path() / "long.xls";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfExcel8).Ok());
    const TDump dump = RunSheetDump("xls", path);
    if (dump.Missing) {
        if (InCI()) {
            FAIL() << "xlrd missing under CI";
        } else {
            GTEST_SKIP() << "xlrd not installed";
        }
    }
    ASSERT_TRUE(dump.Error.empty()) << dump.Error;
    EXPECT_TRUE(DumpHasFacts(dump.Lines, {"V\tA1\ts\t" + std::string(9000, 'a') + "|end", "V\tB1\ts\t" + thai,
                                          "V\tA2\ts\tshort", "V\tB3\ts\t" + std::string(32767, 'z')}));
}

/// A failed save leaves the previous file byte for byte and no temporary file behind, and says
/// why in one sentence that names the user's file once (never the temporary one).
TEST(XlsxWriter, BlanksAtEitherEndOfATextSurvive)
{
    // Excel trims a text's blanks unless the file says to keep them.
    TTempDir dir;
    TsWorksheet sheet(1, 3);
    sheet.WriteText(0, 0, "  leading");
    sheet.WriteText(0, 1, "trailing  ");
    sheet.WriteText(0, 2, " in the middle ");
    const auto path = dir.Path() / "blanks.xlsx";
    const TsSaveResult r = SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfOOXML);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    const TDump dump = RunSheetDump("xlsx", path);
    if (dump.Missing) {
        if (InCI())
            FAIL() << "openpyxl missing under CI";
        GTEST_SKIP() << "openpyxl not installed";
    }
    ASSERT_TRUE(dump.Error.empty()) << dump.Error;
    EXPECT_TRUE(DumpHasFacts(dump.Lines, {"V\tA1\ts\t  leading", "V\tA2\ts\ttrailing  ", "V\tA3\ts\t in the middle ",
                                          "KEEPSPACE\tA1", "KEEPSPACE\tA2", "KEEPSPACE\tA3"}));
}

TEST(SaveToSpreadsheetFile, FailureKeepsThePreviousFileAndNamesItOnce)
{
    struct Case {
        const char* name;
        TsSpreadsheetFormat format;
        const char* file; ///< under the test's folder
        int mode;         ///< of a previous file; 0: no previous file
        TsSaveError Error;
        TFileError Io;
        std::string reason; ///< after "Cannot save "<file>": "
    };
    const Case cases[] = {
        {"xlsxWriterRefusesTheSheetName", TsSpreadsheetFormat::sfOOXML, "result.xlsx", 0644, TsSaveError::Encode,
         TFileError::None, "sheet name \"no/slashes[allowed]\" is not allowed."},
        {"writerNamesTheTemporaryFile", TsSpreadsheetFormat::sfExcel2, "wide.xls", 0644, TsSaveError::Encode,
         TFileError::None, "the sheet is larger than the format allows."},
        {"writeProtected", TsSpreadsheetFormat::sfCSV, "kept.csv", 0444, TsSaveError::Io, TFileError::WriteProtected,
         "the file is write-protected; it was left as it is."},
        {"missingFolder", TsSpreadsheetFormat::sfCSV, "missing/x.csv", 0, TsSaveError::Io, TFileError::CannotOpen,
         "the folder \"@/missing\" does not exist."},
        {"folder", TsSpreadsheetFormat::sfCSV, "adir", 0, TsSaveError::Io, TFileError::NotRegularFile,
         "it is a folder, device or pipe, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        const auto target = dir.Path() / c.file;
        if (c.mode != 0) {
            std::ofstream(target) << "previous good file";
            std::filesystem::permissions(target, static_cast<std::filesystem::perms>(c.mode));
        }
        if (c.Io == TFileError::NotRegularFile)
            std::filesystem::create_directory(target);

        TsWorksheet bad(2, 2);
        bad.Name = "no/slashes[allowed]"; // refused by the .xlsx writer after the temporary file exists
        bad.WriteText(0, 0, "x");
        if (c.format == TsSpreadsheetFormat::sfExcel2)
            bad.WriteText(300, 0, "beyond column IV");
        const TsSaveResult r = SaveToSpreadsheetFile(bad, target, c.format);

        std::string reason = c.reason;
        if (const auto at = reason.find('@'); at != std::string::npos)
            reason.replace(at, 1, dir.Path().string());
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_EQ(r.Io, c.Io);
        EXPECT_EQ(r.Detail, "Cannot save \"" + target.string() + "\": " + reason);
        if (c.mode != 0) {
            EXPECT_EQ(ReadFile(target), "previous good file");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}),
                  c.mode != 0 || c.Io == TFileError::NotRegularFile ? 1 : 0)
            << "no temporary file is left";
    }
}

TEST(SaveToSpreadsheetFile, ReplacesTheFileAndKeepsItsPermissions)
{
    TTempDir dir;
    const auto target = dir.Path() / "t.csv";
    {
        std::ofstream(target) << "old";
    }
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    TsWorksheet sheet(1, 1);
    sheet.WriteText(0, 0, "new");
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, target, TsSpreadsheetFormat::sfCSV).Ok());
    EXPECT_EQ(ReadFile(target), "\xEF\xBB\xBFnew\r\n");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

std::vector<std::string> Names(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// True when process `pid` has a file of folder `dir` open: an unnamed temporary file shows as
/// "<dir>/#<inode> (deleted)".
bool HasFileOpenIn(pid_t pid, const std::filesystem::path& dir)
{
    std::error_code ec;
    const std::string prefix = dir.string() + "/";
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code lec;
        if (std::filesystem::read_symlink(e.path(), lec).string().starts_with(prefix))
            return true;
    }
    return false;
}

/// Starts an export of `sheet` in a child process and kills it while it fills its temporary
/// file.
void KillExportMidSave(const TsWorksheet& sheet, const std::filesystem::path& target, TsSpreadsheetFormat format)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        (void)SaveToSpreadsheetFile(sheet, target, format);
        ::_exit(0);
    }
    bool open = false;
    for (int i = 0; i < 100000 && !(open = HasFileOpenIn(pid, target.parent_path())); ++i)
        ::usleep(100);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(open && WIFSIGNALED(status)) << "the export finished before it was killed";
}

// An export killed while it fills its temporary file leaves nothing: the file is unnamed until
// it is complete, and the zip formats are built in memory, so no library makes a file of its
// own. What saves of earlier versions left (our named temporary files and libzip's beside them)
// goes with the next export into the folder under any name, once it is a minute old.
TEST(SaveToSpreadsheetFile, AKilledExportLeavesNothingAndTheNextExportRemovesOldLeftovers)
{
    TsWorksheet big(8, 40000);
    for (int r = 0; r < 40000; ++r)
        for (int c = 0; c < 8; ++c)
            if (c % 2 == 0)
                big.WriteText(c, r, "Station " + std::to_string(r * 8 + c));
            else
                big.WriteNumber(c, r, r * 1.000137 + c);
    TsWorksheet small(1, 1);
    small.WriteText(0, 0, "after");
    struct Case {
        const char* killed;
        TsSpreadsheetFormat format;
        const char* next;
        TsSpreadsheetFormat nextFormat;
    };
    const Case cases[] = {
        {"result.xlsx", TsSpreadsheetFormat::sfOOXML, "other.ods", TsSpreadsheetFormat::sfOpenDocument},
        {"result.ods", TsSpreadsheetFormat::sfOpenDocument, "other.xls", TsSpreadsheetFormat::sfExcel8},
        {"result.xls", TsSpreadsheetFormat::sfExcel8, "other.csv", TsSpreadsheetFormat::sfCSV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killed);
        TTempDir dir;
        KillExportMidSave(big, dir.Path() / c.killed, c.format);
        // Where the file system has no unnamed files the save names its temporary file: that one
        // is left, and goes with the next export once it is a minute old.
        const int unnamed = ::open(dir.Path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        std::vector<std::string> left = Names(dir.Path());
        if (unnamed >= 0) {
            ::close(unnamed);
            EXPECT_EQ(left, std::vector<std::string>{}) << "nothing left by the killed export";
        } else {
            ASSERT_EQ(left.size(), 1u) << "one temporary file of the killed export";
            EXPECT_TRUE(left[0].starts_with("." + std::string(c.killed) + ".tmp")) << left[0];
        }

        // Left by saves that died under an earlier version, two minutes ago and just now.
        const std::string dead = "999999999"; // above any pid the kernel gives
        std::vector<std::string> old = {"." + std::string(c.killed) + ".tmp" + dead + "-0-606641",
                                        "." + std::string(c.killed) + ".tmp" + dead + "-0-606641.Xb3k9Q"};
        old.insert(old.end(), left.begin(), left.end());
        const std::string young = ".young.xlsx.tmp" + dead + "-1-2";
        for (const std::string& n : old) {
            std::ofstream(dir.Path() / n) << "partial";
            const timespec t[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (dir.Path() / n).c_str(), t, 0), 0);
        }
        std::ofstream(dir.Path() / young) << "partial";

        ASSERT_TRUE(SaveToSpreadsheetFile(small, dir.Path() / c.next, c.nextFormat).Ok());
        std::vector<std::string> expected = {c.next, young};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(dir.Path()), expected);
    }
}

#ifdef VM_HAVE_FREEXL
} // namespace
} // namespace vm

#include <freexl.h>

namespace vm {
namespace {

struct TFreexlCase {
    const char* name;
    TsSpreadsheetFormat format;
    unsigned biffVersion;
    std::size_t maxTextChars;
};

const TFreexlCase kFreexlCases[] = {
    {"biff8", TsSpreadsheetFormat::sfExcel8, FREEXL_BIFF_VER_8, 0},
    {"biff5", TsSpreadsheetFormat::sfExcel5, FREEXL_BIFF_VER_5, kBiffLabelMaxChars},
    {"biff2", TsSpreadsheetFormat::sfExcel2, FREEXL_BIFF_VER_2, kBiffLabelMaxChars},
};

struct TFreexl : ::testing::TestWithParam<TFreexlCase> {};

/// A second, C reader of the .xls files: BIFF version, dimensions and every value.
TEST_P(TFreexl, ValuesAndVersion)
{
    const TFreexlCase& fc = GetParam();
    TTempDir dir;
    TsWorksheet sheet;
    FillSample(sheet, false);
    const auto path = dir.Path() / "sample.xls";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, fc.format).Ok());
    const void* handle = nullptr;
    ASSERT_EQ(freexl_open(path.c_str(), &handle), FREEXL_OK);
    unsigned version = 0;
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_VERSION, &version), FREEXL_OK);
    EXPECT_EQ(version, fc.biffVersion);
    ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned rows = 0;
    unsigned short cols = 0;
    ASSERT_EQ(freexl_worksheet_dimensions(handle, &rows, &cols), FREEXL_OK);
    EXPECT_EQ(rows, 8U);
    EXPECT_EQ(cols, 6U);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v{};
            ASSERT_EQ(freexl_get_cell_value(handle, r, c, &v), FREEXL_OK);
            if (fc.format != TsSpreadsheetFormat::sfExcel8 && sheet.FindMergedRange(c, static_cast<int>(r)))
                continue; // laid out without merges: BiffWriters.WithoutMergesTitleAndTwoLineHeadingsStillShow
            const TsCell* cell = sheet.FindCell(c, static_cast<int>(r));
            if (const double* n = cell->Number()) {
                ASSERT_EQ(v.type, FREEXL_CELL_DOUBLE) << Cell(c, static_cast<int>(r));
                EXPECT_EQ(v.value.double_value, *n);
            } else if (const std::string* t = cell->Text()) {
                ASSERT_TRUE(v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                    << Cell(c, static_cast<int>(r));
                std::string want = fc.maxTextChars ? CutChars(*t, fc.maxTextChars) : *t;
                if (fc.maxTextChars)
                    want = EightBitText(want, false);
                EXPECT_EQ(DumpText(v.value.text_value), DumpText(want)) << Cell(c, static_cast<int>(r));
            } else {
                EXPECT_EQ(v.type, FREEXL_CELL_NULL) << Cell(c, static_cast<int>(r));
            }
        }
    freexl_close(handle);
}

INSTANTIATE_TEST_SUITE_P(Xls, TFreexl, ::testing::ValuesIn(kFreexlCases),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

} // namespace
} // namespace vm

namespace vm {
namespace {

using namespace vm::testing;

/// Bytes no writer may pass on as they stand: an older project's code page 874 station name
/// (not UTF-8), cut and stray UTF-8, control characters, U+FFFE, and picture codes in the
/// footer.
void FillHostile(TsWorksheet& sheet)
{
    sheet.Name = "Traverse";
    sheet.SetDimensions(3, 3);
    sheet.WriteText(0, 0, "\xCA\xB6\xD2\xB9\xD5 1"); // "สถานี 1" in code page 874
    sheet.WriteText(1, 0,
                    "a\x01"
                    "b\x1F\xEF\xBF\xBE"
                    "c\xE0\xB8"); // controls, U+FFFE, a cut character
    sheet.WriteText(2, 0, "line 1\r\nline 2\x0B");
    sheet.WriteNumber(0, 1, 1.5);
    sheet.WriteFont({0, 1, 0, 1}, {"Ta\x02homa\xFF", 10, TsFontStyle::None, scBlack});
    sheet.WriteNumberFormat({0, 1, 0, 1}, "0.0\x03");
    sheet.PageLayout.Headers[kHFOdd] = "&G&C\xFF header";
    // The last code turns into a picture code once its control character is dropped.
    sheet.PageLayout.Footers[kHFOdd] = "&L&[Picture]&RPage &P of &N&G&[Pict\x06ure]";
}

struct THostile : ::testing::TestWithParam<TFormatCase> {};

TEST_P(THostile, AnyBytesGiveAFileItsReaderOpens)
{
    const TFormatCase& fc = GetParam();
    TTempDir dir;
    TsWorksheet sheet;
    FillHostile(sheet);
    const auto path = dir.Path() / (std::string("hostile") + SpreadsheetFileExtension(fc.format));
    const TsSaveResult r = SaveToSpreadsheetFile(sheet, path, fc.format);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    const TDump dump = RunSheetDump(fc.checker, path);
    if (dump.Missing) {
        if (InCI())
            FAIL() << "reader for " << fc.checker << " missing under CI";
        GTEST_SKIP() << "reader for " << fc.checker << " not installed";
    }
    ASSERT_TRUE(dump.Error.empty()) << dump.Error;
    const auto has = [&](const std::string& line) {
        return std::find(dump.Lines.begin(), dump.Lines.end(), line) != dump.Lines.end();
    };
    const std::string fffd = "\xEF\xBF\xBD";
    if (fc.eightBit) {
        EXPECT_GT(r.ReplacedChars, 0u);
        return;
    }
    const char kind = fc.valueStyle == 'r' ? 't' : 's';
    // Malformed bytes become U+FFFD; XML formats also drop the characters XML forbids.
    const bool xml = fc.format == TsSpreadsheetFormat::sfOOXML || fc.format == TsSpreadsheetFormat::sfOpenDocument;
    // 0xCA 0xB6 and 0xD2 0xB9 happen to be well-formed UTF-8 (U+02B6, U+04B9); 0xD5 is not.
    EXPECT_TRUE(has(std::string("V\tA1\t") + kind + "\t\xCA\xB6\xD2\xB9" + fffd + " 1"));
    EXPECT_TRUE(has(std::string("V\tB1\t") + kind + "\t" +
                    (xml ? "abc" + fffd + fffd
                         : "a\x01"
                           "b\x1F\xEF\xBF\xBE"
                           "c" +
                               fffd + fffd)))
        << ::testing::PrintToString(dump.Lines);
    EXPECT_TRUE(has(std::string("V\tC1\t") + kind + "\tline 1\\nline 2" + (xml ? "" : "\x0B")))
        << ::testing::PrintToString(dump.Lines);
    if (fc.format == TsSpreadsheetFormat::sfOOXML) {
        EXPECT_TRUE(has("PAGE\tfooter\t&L&RPage &P of &N")) << "no picture code reaches the file";
    }
    EXPECT_EQ(r.ReplacedChars, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, THostile, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SheetWriters, EightBitFormatsCountTheCharactersTheyReplace)
{
    TTempDir dir;
    TsWorksheet sheet(2, 1);
    // Thai makes the 8-bit formats choose code page 874, which has no degree sign.
    sheet.WriteText(0, 0, "\xE0\xB8\xAA\xE0\xB8\x96\xE0\xB8\xB2\xE0\xB8\x99\xE0\xB8\xB5 1");
    sheet.WriteText(1, 0,
                    "90\xC2\xB0"
                    "00'10\" 45\xC2\xB0"
                    "00'00\" ?");
    const struct {
        TsSpreadsheetFormat format;
        std::size_t replaced;
    } cases[] = {{TsSpreadsheetFormat::sfExcel5, 2},
                 {TsSpreadsheetFormat::sfExcel2, 2},
                 {TsSpreadsheetFormat::sfExcel8, 0},
                 {TsSpreadsheetFormat::sfOOXML, 0},
                 {TsSpreadsheetFormat::sfOpenDocument, 0}};
    for (const auto& c : cases) {
        const auto path = dir.Path() / ("r" + std::to_string(static_cast<int>(c.format)));
        const TsSaveResult r = SaveToSpreadsheetFile(sheet, path, c.format);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_EQ(r.ReplacedChars, c.replaced) << SpreadsheetFormatName(c.format);
        if (c.replaced > 0) {
            EXPECT_EQ(r.Warning, std::string("2 characters that the ") + SpreadsheetFormatName(c.format) +
                                     " format cannot hold in the code page of this sheet (\xC2\xB0) were written "
                                     "as \"?\". Save as .xlsx, .ods or Excel 97-2003 .xls to keep every character.");
        } else {
            EXPECT_TRUE(r.Warning.empty()) << r.Warning;
        }
    }
}

TEST(SheetWriters, TextsCutAtTheFormatsLimitAreReported)
{
    TTempDir dir;
    TsWorksheet sheet(3, 1);
    sheet.WriteText(0, 0, std::string(254, 'a') + "\xE2\x82\xAC\xE2\x82\xAC"); // 256 characters, the euro in cp1252
    sheet.WriteText(1, 0, std::string(255, 'b'));                              // fits everywhere
    sheet.WriteText(2, 0, std::string(40000, 'c'));
    const struct {
        TsSpreadsheetFormat format;
        std::size_t cut, limit, lengthA1, lengthC1;
        const char* warning;
    } cases[] = {
        {TsSpreadsheetFormat::sfExcel5, 2, 255, 255, 255,
         "2 texts longer than the 255 characters a cell of the Excel 5 (.xls) format holds were cut there. "
         "Save as .xlsx, .ods or Excel 97-2003 .xls to keep every character."},
        {TsSpreadsheetFormat::sfExcel2, 2, 255, 255, 255,
         "2 texts longer than the 255 characters a cell of the Excel 2.1 (.xls) format holds were cut there. "
         "Save as .xlsx, .ods or Excel 97-2003 .xls to keep every character."},
        {TsSpreadsheetFormat::sfExcel8, 1, 32767, 256, 32767,
         "1 text longer than the 32767 characters a cell of the Excel 97-2003 (.xls) format holds was cut there. "
         "Save as .ods to keep every text whole."},
        {TsSpreadsheetFormat::sfOOXML, 1, 32767, 256, 32767,
         "1 text longer than the 32767 characters a cell of the Excel XML (.xlsx) format holds was cut there. "
         "Save as .ods to keep every text whole."},
        {TsSpreadsheetFormat::sfOpenDocument, 0, 0, 256, 40000, ""},
    };
    for (const auto& c : cases) {
        const TFormatCase& fc = *std::find_if(std::begin(kFormatCases), std::end(kFormatCases),
                                              [&](const TFormatCase& f) { return f.format == c.format; });
        const auto path = dir.Path() / (std::string("cut") + std::to_string(static_cast<int>(c.format)) +
                                        SpreadsheetFileExtension(c.format));
        const TsSaveResult r = SaveToSpreadsheetFile(sheet, path, c.format);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_EQ(r.CutTexts, c.cut) << fc.name;
        EXPECT_EQ(r.Warning, c.warning) << fc.name;
        EXPECT_EQ(r.ReplacedChars, 0u) << fc.name;
        // The reader finds the texts cut where the warning says.
        const TDump dump = RunSheetDump(fc.checker, path);
        if (dump.Missing) {
            if (InCI())
                FAIL() << "reader for " << fc.checker << " missing under CI";
            continue;
        }
        ASSERT_TRUE(dump.Error.empty()) << dump.Error;
        const auto length = [&](const std::string& ref) -> std::size_t {
            for (const auto& l : dump.Lines)
                if (const auto p = SplitTabs(l); p.size() == 4 && p[0] == "V" && p[1] == ref)
                    return static_cast<std::size_t>(std::count_if(p[3].begin(), p[3].end(), [](char ch) {
                        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
                    }));
            return 0;
        };
        EXPECT_EQ(length("A1"), c.lengthA1) << fc.name;
        EXPECT_EQ(length("B1"), 255u) << fc.name;
        EXPECT_EQ(length("C1"), c.lengthC1) << fc.name;
    }
}

TEST(OdsWriter, EachLineOfACellIsItsOwnParagraph)
{
    TTempDir dir;
    TsWorksheet sheet(1, 1);
    sheet.WriteText(0, 0, "Observed\r\nAngle");
    const auto path = dir.Path() / "t.ods";
    ASSERT_TRUE(SaveToSpreadsheetFile(sheet, path, TsSpreadsheetFormat::sfOpenDocument).Ok());
    const std::string cmd = "unzip -p '" + path.string() + "' content.xml";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string xml;
    for (int ch; (ch = std::fgetc(p)) != EOF;)
        xml += static_cast<char>(ch);
    ::pclose(p);
    if (xml.empty())
        GTEST_SKIP() << "unzip not installed";
    EXPECT_NE(xml.find("<text:p>Observed</text:p><text:p>Angle</text:p>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("line-break"), std::string::npos);
}

} // namespace
} // namespace vm
