// Reading and writing project files: round trips, the layout's edge cases as hex-built fixtures,
// and saves that fail without touching the previous file.
#include "base/TextCodec.h"
#include "model/Datums.h"
#include "model/GridLayout.h"
#include "project/BlockFile.h"
#include "project/ProjectFile.h"
#include "project/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vm {
namespace {

using test::Bytes;
using test::TTempDir;

/// The system's fault behind a project status; None when the fault is in the file's content.
TFileError IoFault(const TProjectStatus& s)
{
    // Lets the tests compare the file-system cause directly, and gives None for refusals caused by
    // the file's bytes.
    return s.Error == TProjectError::Io ? s.Io : TFileError::None;
}

// Adds to the fixture header the fields a Save writes, so saved files carry the program's own
// header.
TVornakelMaxAppHeaderPacked OwnHeader()
{
    using H = TVornakelMaxAppHeaderPacked;
    H h = test::MakeHeader("2.75");
    h.Set(H::szInternalName, "VornakelMax");
    h.Set(H::szLegalTrademarks, "Halvex Ranges & Vornakel Max");
    h.Set(H::szComments, "Vornakel Max for Civil/Surveyor");
    return h;
}

/// Records with something in every part, including bytes the accessors never touch.
TProjectRecords FilledRecords()
{
    using P = TVornakelMaxInfoHeaderPackedEx;
    TProjectRecords r;
    r.AppHeader = OwnHeader();
    r.ProjInfo.Set(P::szProjectName, Utf8ToUtf16("งานสำรวจ ถนนสาย 3"));
    r.ProjInfo.Set(P::szLocation, std::u16string(512, u'ก')); // fills the field, no terminator
    r.ProjInfo.Set(P::szReserved1, Utf8ToUtf16("kept as it is"));
    r.ProjInfo.bytes[P::kFlagOffset] = 1;
    r.Datum.SetcDatumIndex(3);
    // A negative ellipsoid index checks that the signed field keeps its sign through write and
    // read.
    r.Datum.SetcEllipsoidIndex(-1);
    r.Datum.SetdUserSemi(6377276.345);
    r.Datum.SetdUserFlat(300.8017);
    r.Datum.SetszReserved2("reserved");
    r.Utm.SetApplyUTM(true);
    r.Utm.SetMeanElevation(12.5);
    r.Utm.SetConstantScaleFactor(0.9996);
    r.Utm.SetMeanLatitude(13.75);
    return r;
}

// The lines cover blocked-cell markers, an empty line and a Thai line left as UTF-8. They also
// include a 300-character line, which is longer than the 255 that a one-byte length of a short
// string can give, so the line block must store longer lengths.
std::vector<std::string> SampleLines()
{
    const std::string m(kBlockedCellMarker);
    return {
        "BM1\t" + m + "\t" + m + "\t" + m + "\t1000\t2000\t",
        m + "\t" + m + "\t\t\t" + m + "\t" + m + "\t",
        "",
        std::string(300, 'x'), // longer than a short string
        "ทดสอบ\t90.3000",
    };
}

TEST(ProjectFile, WriteThenReadGivesTheSameRecordsLinesAndVersion)
{
    TTempDir dir;
    const TProjectRecords records = FilledRecords();
    const std::vector<std::string> lines = SampleLines();
    {
        // The writer lives in its own scope, so it is destroyed before the same path is read back.
        TBlockFileReadWrite w;
        w.FFileName = dir / "a.trv";
        w.SetCurAppHeader(records.AppHeader);
        w.FProjInfoHeadEx = records.ProjInfo;
        w.FDatumInfo = records.Datum;
        w.FUTMProj = records.Utm;
        w.AssignLineStrings(lines);
        ASSERT_TRUE(w.WriteTraverseFile().Ok());
        EXPECT_TRUE(w.FSuccess);
    }
    TBlockFileReadWrite r;
    r.FFileName = dir / "a.trv";
    const TProjectStatus s = r.ReadTraverseFile();
    ASSERT_TRUE(s.Ok()) << s.Detail;
    EXPECT_EQ(r.GetFileAppHeader(), records.AppHeader);
    EXPECT_EQ(r.FProjInfoHeadEx, records.ProjInfo);
    EXPECT_EQ(r.FDatumInfo, records.Datum);
    EXPECT_EQ(r.FUTMProj, records.Utm);
    EXPECT_EQ(r.FGridCells, lines);
    EXPECT_DOUBLE_EQ(r.FVersion, 2.75);
    EXPECT_TRUE(r.FLineStatus.Ok());

    // Saving what was read gives the same bytes again.
    r.FFileName = dir / "b.trv";
    // The reader keeps the header as it was in the file. Giving that back as the current header
    // makes the second save write the same bytes as the first, which the comparison below
    // requires.
    r.SetCurAppHeader(r.GetFileAppHeader());
    ASSERT_TRUE(r.WriteTraverseFile().Ok());
    EXPECT_EQ(test::ReadBytes(dir / "a.trv"), test::ReadBytes(dir / "b.trv"));
}

TEST(ProjectFile, WrittenLineBlockHasTheStoredForm)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        Bytes block;
    };
    // The count is stored as lines minus one, so an empty list writes -1 and a single empty line
    // writes 0 followed by a length of 0. The third case keeps the length 5 but writes zeros after
    // the zero byte, so the "cd" is lost.
    const Case cases[] = {
        {"empty list: count -1 alone", {}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"one empty line: count 0, length 0", {""}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"text after a zero byte is written as zeros",
         {std::string("ab\0cd", 5)},
         {0, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TProjectBytes b = BuildProjectBytes(FilledRecords(), c.lines);
        ASSERT_TRUE(b.status.Ok());
        // The records end at kNewStartByteNo, so everything after that offset must be exactly the
        // expected line block.
        ASSERT_EQ(b.bytes.size(), kNewStartByteNo + c.block.size());
        EXPECT_EQ(Bytes(b.bytes.begin() + kNewStartByteNo, b.bytes.end()), c.block);
    }
}

struct TVersionCase {
    const char* name;
    const char* text;
    int v, r, p;
    bool complete;
    double asDouble;
    bool older;
};

void PrintTo(const TVersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitVersionTest : public testing::TestWithParam<TVersionCase> {};

TEST_P(SplitVersionTest, ReadsIntegersAsFarAsTheyGo)
{
    const TVersionCase& c = GetParam();
    // AsDouble is Version + Release/100, with the Patch left out. "2.5" gives 2.05, "1.100" gives
    // 2.0 and "2.75.3" gives 2.75. IsOlderFormat holds exactly for the cases whose AsDouble is
    // below 2. Complete is set only when three parts are present.
    const TFileVersion v = SplitVersion(c.text);
    EXPECT_EQ(v.Version, c.v);
    EXPECT_EQ(v.Release, c.r);
    EXPECT_EQ(v.Patch, c.p);
    EXPECT_EQ(v.Complete, c.complete);
    EXPECT_DOUBLE_EQ(v.AsDouble(), c.asDouble);
    EXPECT_EQ(v.IsOlderFormat(), c.older);
}

// Digits are read while the value has not passed 10000. "123456" stops at 12345, and since no dot
// follows there, the release reads 0. "10001" ends with no more digits, so it is kept whole.
INSTANTIATE_TEST_SUITE_P(
    Versions, SplitVersionTest,
    testing::Values(TVersionCase{"current", "2.75", 2, 75, 0, false, 2.75, false},
                    TVersionCase{"one_digit_release_is_hundredths", "2.5", 2, 5, 0, false, 2.05, false},
                    TVersionCase{"data_format", "2.50", 2, 50, 0, false, 2.5, false},
                    TVersionCase{"older", "1.20", 1, 20, 0, false, 1.2, true},
                    TVersionCase{"older_1_9", "1.9", 1, 9, 0, false, 1.09, true},
                    // V + R / 100 decides: 1 + 100/100 is 2.0, the current format.
                    TVersionCase{"release_100_is_two_point_zero", "1.100", 1, 100, 0, false, 2.0, false},
                    TVersionCase{"release_150_is_current", "1.150", 1, 150, 0, false, 2.5, false},
                    TVersionCase{"release_99_is_older", "1.99", 1, 99, 0, false, 1.99, true},
                    TVersionCase{"three_parts", "2.75.3", 2, 75, 3, true, 2.75, false},
                    TVersionCase{"empty", "", 0, 0, 0, false, 0, true},
                    TVersionCase{"no_digits", "v2.75", 0, 0, 0, false, 0, true},
                    TVersionCase{"no_dot", "2", 2, 0, 0, false, 2, false},
                    TVersionCase{"part_stops_above_10000", "123456.1", 12345, 0, 0, false, 12345, false},
                    TVersionCase{"10001_is_still_taken", "10001.2", 10001, 2, 0, false, 10001.02, false}),
    [](const auto& info) { return std::string(info.param.name); });

/// One file of the edge-case table: its bytes and what reading it must give.
struct TReadCase {
    const char* name;
    std::function<Bytes()> make;
    // TProjectError::None means the file must open; any other value is the refusal expected.
    TProjectError Error; ///< of the read as a whole
    bool linesComplete;  ///< when the read is Ok
    std::vector<std::string> lines;
    double version;
};

void PrintTo(const TReadCase& c, std::ostream* os)
{
    *os << c.name;
}

Bytes WithCount(std::int32_t count, const Bytes& rest)
{
    Bytes b;
    test::PutInt32(b, count);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// The header is padded to the records' 10299 bytes plus a four-byte count, so the file is long
// enough and only the signature can be the reason for a refusal.
Bytes HeaderOnly(std::string_view product, std::string_view copyright)
{
    const auto h = test::MakeHeader("2.75", product, copyright);
    Bytes b(h.bytes.begin(), h.bytes.end());
    b.resize(10299 + 4, 0);
    return b;
}

Bytes OldWithVersion(const char* version)
{
    test::TOldFileSpec s;
    s.version = version;
    s.lines = {"old line"};
    return test::OldFile(s);
}

const Bytes kTwoLines = test::LineBlock({"first", "second"});

class ReadEdgeCases : public testing::TestWithParam<TReadCase> {};

TEST_P(ReadEdgeCases, GivesTheExpectedOutcome)
{
    const TReadCase& c = GetParam();
    TTempDir dir;
    test::WriteBytes(dir / "f.trv", c.make());
    const TProjectReadResult r = ReadProjectFile(dir / "f.trv");
    // On a mismatch the message shows the error's name and detail, not just the enum value.
    EXPECT_EQ(r.status.Error, c.Error) << ProjectErrorName(r.status) << ": " << r.status.Detail;
    if (r.status.Ok()) {
        EXPECT_EQ(r.lineStatus.Ok(), c.linesComplete) << r.lineStatus.Detail;
        EXPECT_TRUE(r.layoutStatus.Ok()) << r.layoutStatus.Detail;
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_DOUBLE_EQ(r.version.AsDouble(), c.version);
    }
}

// The version text alone picks the layout. "2.5" is 2.05 and "1.100" is 2.0, so both read the
// current layout. "1.9" is 1.09, so it reads the older layout, whose lines start at byte 2642.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadEdgeCases,
    testing::Values(
        TReadCase{"two_lines",
                  [] { return test::CurrentFile("2.75", kTwoLines); },
                  TProjectError::None,
                  true,
                  {"first", "second"},
                  2.75},
        TReadCase{"version_text_2_5_takes_current_layout",
                  [] { return test::CurrentFile("2.5", kTwoLines); },
                  TProjectError::None,
                  true,
                  {"first", "second"},
                  2.05},
        TReadCase{"version_1_9_takes_older_reader_and_lines_at_2642",
                  [] { return OldWithVersion("1.9"); },
                  TProjectError::None,
                  true,
                  {"old line"},
                  1.09},
        // "1.100" is version 2.0: the current layout, not an older file that opens empty.
        TReadCase{"version_1_100_takes_current_layout",
                  [] { return test::CurrentFile("1.100", kTwoLines); },
                  TProjectError::None,
                  true,
                  {"first", "second"},
                  2.0},
        TReadCase{"empty_list",
                  [] { return test::CurrentFile("2.75", WithCount(-1, {})); },
                  TProjectError::None,
                  true,
                  {},
                  2.75},
        TReadCase{"one_empty_line",
                  [] {
                      // A count of 0 means one line; its length of 0 makes it empty.
                      return test::CurrentFile("2.75", WithCount(0, {0, 0, 0, 0}));
                  },
                  TProjectError::None,
                  true,
                  {""},
                  2.75},
        TReadCase{"line_taken_up_to_zero_byte",
                  [] {
                      // The stored length is 3, but the line ends at the zero byte, leaving just
                      // "a".
                      return test::CurrentFile("2.75", WithCount(0, {3, 0, 0, 0, 'a', 0, 'b'}));
                  },
                  TProjectError::None,
                  true,
                  {"a"},
                  2.75},
        TReadCase{"cut_inside_second_line_keeps_first",
                  [] {
                      // Cutting 2 bytes breaks only the 6-byte "second", so "first" is kept and
                      // the lines are marked incomplete.
                      Bytes b = test::CurrentFile("2.75", kTwoLines);
                      b.resize(b.size() - 2);
                      return b;
                  },
                  TProjectError::None,
                  false,
                  {"first"},
                  2.75},
        TReadCase{"count_far_past_the_end_allocates_nothing",
                  [] {
                      // The count claims over two billion lines, but only one is present. The read
                      // must keep that line and must not size anything from the count.
                      return test::CurrentFile("2.75", WithCount(0x7FFFFFFF, {1, 0, 0, 0, 'z'}));
                  },
                  TProjectError::None,
                  false,
                  {"z"},
                  2.75},
        TReadCase{"length_far_past_the_end",
                  [] {
                      // A length of 0x7FFFFFFF runs far past the single byte that follows, so no
                      // line is kept and the lines are marked incomplete.
                      return test::CurrentFile("2.75", WithCount(0, {0xFF, 0xFF, 0xFF, 0x7F, 'z'}));
                  },
                  TProjectError::None,
                  false,
                  {},
                  2.75},
        TReadCase{"negative_length",
                  [] {
                      // A count of 1 asks for two lines; the second has length -2, so only "z"
                      // survives.
                      return test::CurrentFile("2.75", WithCount(1, {1, 0, 0, 0, 'z', 0xFE, 0xFF, 0xFF, 0xFF}));
                  },
                  TProjectError::None,
                  false,
                  {"z"},
                  2.75},
        // The line loop "0 to C" runs no time for any C below 0: no lines, and nothing missing.
        TReadCase{"count_below_minus_one_is_no_lines",
                  [] { return test::CurrentFile("2.75", WithCount(-2, {})); },
                  TProjectError::None,
                  true,
                  {},
                  2.75},
        // Guards: a NaN record reaching the summary as "Combined Scale Factor = NaN".
        TReadCase{"nan_in_the_utm_record",
                  [] {
                      Bytes b = test::CurrentFile("2.75", kTwoLines);
                      // kUtmOffset + 10 is the scale factor, as the repair table names it.
                      test::PutDouble(&b[kUtmOffset + 10], std::nan(""));
                      return b;
                  },
                  TProjectError::None, // opens; the value is reset (RecordRepair below)
                  true,
                  {"first", "second"},
                  2.75},
        TReadCase{"infinite_semi_major_axis",
                  [] {
                      Bytes b = test::CurrentFile("2.75", kTwoLines);
                      // kDatumOffset + 8 is the semi-major axis.
                      test::PutDouble(&b[kDatumOffset + 8], HUGE_VAL);
                      return b;
                  },
                  TProjectError::None,
                  true,
                  {"first", "second"},
                  2.75},
        TReadCase{"older_file_with_nan_inverse_flattening",
                  [] {
                      test::TOldFileSpec s;
                      s.userFlat = std::nan("");
                      s.lines = {"x"};
                      return test::OldFile(s);
                  },
                  TProjectError::None,
                  true,
                  {"x"},
                  1.2},
        // Grid lines of an older file in code page 874 become UTF-8; UTF-8 lines stay as they are.
        TReadCase{"older_thai_lines_from_code_page_874",
                  [] {
                      test::TOldFileSpec s;
                      // The first line is converted from code page 874. The second already holds
                      // UTF-8 and must come through unchanged, so the older reader converts only
                      // what is not UTF-8.
                      s.lines = {test::ThaiToCp874(u"\u0E2B\u0E21\u0E38\u0E14\tA1"), "\xE0\xB8\x81 utf8", "plain"};
                      return test::OldFile(s);
                  },
                  TProjectError::None,
                  true,
                  {"\xE0\xB8\xAB\xE0\xB8\xA1\xE0\xB8\xB8\xE0\xB8\x94\tA1", "\xE0\xB8\x81 utf8", "plain"},
                  1.2},
        TReadCase{"current_file_lines_are_never_converted",
                  [] { return test::CurrentFile("2.75", test::LineBlock({"\xA1\xA2"})); },
                  TProjectError::None,
                  true,
                  {"\xA1\xA2"},
                  2.75},
        TReadCase{"no_line_block", [] { return test::CurrentFile("2.75", {}); }, TProjectError::None, false, {}, 2.75},
        TReadCase{"records_cut_short",
                  [] {
                      Bytes b = test::CurrentFile("2.75", {});
                      // One byte short of the 10299 bytes of records, so the file is cut, not
                      // foreign.
                      b.resize(10298);
                      return b;
                  },
                  TProjectError::TooShort,
                  true,
                  {},
                  0},
        // A signed file cut inside its application header is a cut project, not someone else's file.
        TReadCase{"cut_inside_the_application_header",
                  [] {
                      Bytes b = test::CurrentFile("2.75", {});
                      // 1289 is one byte short of the 1290-byte application header, but the
                      // signature fields are whole, so the file counts as cut.
                      b.resize(1289);
                      return b;
                  },
                  TProjectError::TooShort,
                  true,
                  {},
                  0},
        TReadCase{"cut_inside_the_product_name",
                  [] {
                      Bytes b = test::CurrentFile("2.75", {});
                      b.resize(TVornakelMaxAppHeaderPacked::Offset(TVornakelMaxAppHeaderPacked::szProductName) + 5);
                      return b;
                  },
                  TProjectError::TooShort,
                  true,
                  {},
                  0},
        TReadCase{"cut_before_the_signature_is_complete",
                  [] {
                      Bytes b = test::CurrentFile("2.75", {});
                      b.resize(TVornakelMaxAppHeaderPacked::Offset(TVornakelMaxAppHeaderPacked::szLegalCopyright) + 5);
                      return b;
                  },
                  TProjectError::NotProjectFile,
                  true,
                  {},
                  0},
        TReadCase{"short_file_with_another_copyright",
                  [] {
                      Bytes b = HeaderOnly(kSignatureProductName, "2001 by Wendrok Tallisk.");
                      b.resize(1000);
                      return b;
                  },
                  TProjectError::NotProjectFile,
                  true,
                  {},
                  0},
        TReadCase{"empty_file", [] { return Bytes{}; }, TProjectError::NotProjectFile, true, {}, 0},
        TReadCase{"product_name_in_other_case",
                  [] { return HeaderOnly("VORNAKEL MAX", kSignatureCopyright); },
                  TProjectError::NotProjectFile,
                  true,
                  {},
                  0},
        TReadCase{"product_name_with_trailing_blank",
                  [] { return HeaderOnly("Vornakel Max ", kSignatureCopyright); },
                  TProjectError::NotProjectFile,
                  true,
                  {},
                  0},
        TReadCase{"other_copyright_line",
                  [] { return HeaderOnly(kSignatureProductName, "2001 by Wendrok Tallisk."); },
                  TProjectError::NotProjectFile,
                  true,
                  {},
                  0},
        TReadCase{"older_file_shorter_than_its_headers",
                  [] {
                      Bytes b = OldWithVersion("1.20");
                      // One byte short of the 2642 bytes of the older headers.
                      b.resize(2641);
                      return b;
                  },
                  TProjectError::TooShort,
                  true,
                  {},
                  0},
        // Cut inside its lines, an older file opens like a current one, with what is complete.
        TReadCase{"older_file_with_cut_lines_opens",
                  [] {
                      Bytes b = OldWithVersion("1.20");
                      // Removing the last byte breaks the only line, "old line". The older file
                      // still opens, with no lines and the lines marked incomplete.
                      b.pop_back();
                      return b;
                  },
                  TProjectError::None,
                  false,
                  {},
                  1.2}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct RepairCase {
    const char* name;
    std::function<Bytes()> make;
    std::function<bool(const TProjectRecords&)> repaired;
    const char* Detail;
};

// Writes the bad double, then sets the datum index byte. Datum 1's defaults are used for repair
// unless another index is given, and the index is narrowed to one byte.
Bytes CurrentWith(std::size_t offset, double value, std::int32_t datum = 1)
{
    Bytes b = test::CurrentFile("2.75", kTwoLines);
    test::PutDouble(&b[offset], value);
    b[kDatumOffset] = static_cast<std::uint8_t>(datum);
    return b;
}

class RecordRepair : public testing::TestWithParam<RepairCase> {};

} // namespace

// A value that is not a finite number (one the computation may not even use) no longer keeps the
// typed work from opening: it is set to its default and named, and the lines are all there.
TEST_P(RecordRepair, DamagedValueIsResetAndNamed)
{
    const RepairCase& c = GetParam();
    TTempDir dir;
    test::WriteBytes(dir / "f.trv", c.make());
    const TProjectReadResult r = ReadProjectFile(dir / "f.trv");
    ASSERT_TRUE(r.status.Ok()) << r.status.Detail;
    EXPECT_TRUE(r.lineStatus.Ok());
    EXPECT_EQ(r.recordStatus.Error, TProjectError::BadRecordValue);
    EXPECT_EQ(r.recordStatus.Detail, c.Detail);
    EXPECT_TRUE(c.repaired(r.records));
    EXPECT_FALSE(r.lines.empty());
}

// UTM offsets +2, +10 and +18 are the mean elevation, scale factor and mean latitude. Datum
// offsets +8 and +16 are the semi-major axis and inverse flattening. A user-defined datum has no
// default axis, so it is reset to 0. The older file's datum index 0 gives its own default axis.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordRepair,
    testing::Values(
        RepairCase{"nan_mean_latitude", [] { return CurrentWith(kUtmOffset + 18, std::nan("")); },
                   [](const TProjectRecords& p) { return p.Utm.MeanLatitude() == 0; },
                   "the mean latitude of the UTM record is not a finite number and was set to 0"},
        RepairCase{"infinite_scale_factor", [] { return CurrentWith(kUtmOffset + 10, -HUGE_VAL); },
                   [](const TProjectRecords& p) { return p.Utm.ConstantScaleFactor() == 1; },
                   "the scale factor of the UTM record is not a finite number and was set to 1"},
        RepairCase{"nan_semi_major_axis_of_wgs84", [] { return CurrentWith(kDatumOffset + 8, std::nan("")); },
                   [](const TProjectRecords& p) { return p.Datum.dUserSemi() == 6378137.0; },
                   "the semi-major axis of the datum record is not a finite number and was set to 6378137"},
        RepairCase{"nan_semi_major_axis_of_the_users_ellipsoid",
                   [] { return CurrentWith(kDatumOffset + 8, std::nan(""), kUserDefinedDatum); },
                   [](const TProjectRecords& p) { return p.Datum.dUserSemi() == 0; },
                   "the semi-major axis of the datum record is not a finite number and was set to 0"},
        RepairCase{
            "two_values",
            [] {
                Bytes b = CurrentWith(kUtmOffset + 2, std::nan(""));
                test::PutDouble(&b[kDatumOffset + 16], HUGE_VAL);
                return b;
            },
            [](const TProjectRecords& p) { return p.Utm.MeanElevation() == 0 && p.Datum.dUserFlat() == 298.25722; },
            "the mean elevation of the UTM record is not a finite number and was set to 0; the inverse "
            "flattening of the datum record is not a finite number and was set to 298.25722"},
        // An 80-bit value the older reader cannot convert is reset as a current file's is; the
        // exported library functions still refuse it (ConvertLib.ReadsAnOlderFileThroughDlopen).
        RepairCase{"older_file_infinite_80_bit_elevation",
                   [] {
                       test::TOldFileSpec s;
                       // These bytes are the format's infinity, as the case name says; the mean
                       // latitude beside it stays 0.
                       s.meanElevation = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
                       s.lines = {"x"};
                       return test::OldFile(s);
                   },
                   [](const TProjectRecords& p) { return p.Utm.MeanElevation() == 0 && p.Utm.MeanLatitude() == 0; },
                   "the mean elevation of the UTM record is not a finite number and was set to 0"},
        RepairCase{
            "older_file_80_bit_scale_factor_beyond_a_double",
            [] {
                test::TOldFileSpec s;
                // A finite 80-bit value too large for a double is reset just like a non-finite
                // one. The mean latitude of 13.5 next to it survives, so only the bad field
                // changes.
                s.scaleFactor = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};
                s.meanLatitude = EncodeExtended80(13.5);
                s.lines = {"x"};
                return test::OldFile(s);
            },
            [](const TProjectRecords& p) { return p.Utm.ConstantScaleFactor() == 1 && p.Utm.MeanLatitude() == 13.5; },
            "the scale factor of the UTM record is not a finite number and was set to 1"},
        RepairCase{"older_file",
                   [] {
                       test::TOldFileSpec s;
                       s.userSemi = HUGE_VAL;
                       s.lines = {"x"};
                       return test::OldFile(s);
                   },
                   [](const TProjectRecords& p) { return p.Datum.dUserSemi() == 6377276.34518; },
                   "the semi-major axis of the datum record is not a finite number and was set to 6377276.34518"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

/// A damaged file of a table below: what reading it must give.
struct TDamagedCase {
    const char* name;
    std::function<Bytes()> make;
    TProjectError Error;            ///< of the read as a whole
    std::vector<std::string> lines; ///< when it opens
    bool linesComplete;             ///< lineStatus Ok
    TProjectError Layout;           ///< layoutStatus.Error
    // The same text is looked for in layoutStatus when the file opens, or in status when it is
    // refused.
    const char* note;               ///< in layoutStatus when the file opens; in status when refused
    bool olderLayout = false;       ///< the records come from the older layout
};

void PrintTo(const TDamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedFiles : public testing::TestWithParam<TDamagedCase> {};

Bytes CurrentWithVersion(const char* version, std::size_t cut = 0, std::size_t junk = 0)
{
    Bytes b = test::CurrentFile(version, kTwoLines);
    // Drops `cut` bytes from the end and then appends `junk` bytes of 'j'.
    b.resize(b.size() - cut + junk, 'j');
    return b;
}

/// An older file whose version text was written over, with `lines` (enough to pass the current
/// layout's line start, 10299, where their text would be read as a count).
Bytes OldWithLines(const char* version, std::vector<std::string> lines, std::size_t cut = 0)
{
    test::TOldFileSpec s;
    s.version = version;
    s.lines = std::move(lines);
    Bytes b = test::OldFile(s);
    b.resize(b.size() - cut);
    return b;
}

/// Grid lines as the window writes them, `n` of them, each naming its row.
std::vector<std::string> RowLines(std::size_t n, const std::string& text = "A\t\t\t\t1000\t1000\t")
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < n; ++i)
        lines.push_back(std::to_string(i + 1) + text);
    return lines;
}

/// A current file with `lines` whose count is overwritten with `count`, then `tail` appended.
Bytes CurrentWithCount(std::int32_t count, const std::vector<std::string>& lines, const Bytes& tail = {})
{
    Bytes block = test::LineBlock(lines);
    Bytes countBytes;
    test::PutInt32(countBytes, count);
    // The count is the block's first four bytes. With no lines, the block is only the count, and
    // `tail` follows it directly.
    std::copy(countBytes.begin(), countBytes.end(), block.begin());
    block.insert(block.end(), tail.begin(), tail.end());
    return test::CurrentFile("2.75", block);
}

} // namespace

// A damaged version text or line count must not open a project without its lines (a later Save
// would write that over the work): the lines are read where they are, the damage is named and
// the project counts as changed, or the file is refused naming the damage. What opens saves and
// reads back whole and without a warning.
TEST_P(DamagedFiles, LinesAreReadWhereTheyAreOrTheFileIsRefused)
{
    const TDamagedCase& c = GetParam();
    TTempDir dir;
    test::WriteBytes(dir / "f.trv", c.make());
    const TProjectReadResult r = ReadProjectFile(dir / "f.trv");
    ASSERT_EQ(r.status.Error, c.Error) << ProjectErrorName(r.status) << ": " << r.status.Detail;
    if (!r.status.Ok()) {
        // A refused file has no lines or layout to check; only its reason must name the damage.
        EXPECT_NE(r.status.Detail.find(c.note), std::string::npos) << r.status.Detail;
        return;
    }
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.lineStatus.Ok(), c.linesComplete) << r.lineStatus.Detail;
    EXPECT_TRUE(r.recordStatus.Ok()) << r.recordStatus.Detail;
    EXPECT_EQ(r.layoutStatus.Error, c.Layout) << r.layoutStatus.Detail;
    EXPECT_NE(r.layoutStatus.Detail.find(c.note), std::string::npos) << r.layoutStatus.Detail;
    // The current fixture sets byte 0 of the UTM record to 1 and the older spec leaves it 0, so
    // this byte shows which layout the records were taken from.
    EXPECT_EQ(r.records.Utm.bytes[0], c.olderLayout ? 0 : 1) << "the current fixture marks its UTM record";

    TProjectRecords saved = r.records;
    // Saving what opened, then reading it back, must give a clean read with the same lines:
    // whatever opens can be saved without loss.
    saved.AppHeader = OwnHeader(); // a Save writes the program's own header
    ASSERT_TRUE(WriteProjectFile(dir / "saved.trv", saved, r.lines).Ok());
    const TProjectReadResult back = ReadProjectFile(dir / "saved.trv");
    ASSERT_TRUE(back.status.Ok()) << back.status.Detail;
    EXPECT_EQ(back.lines, r.lines);
    EXPECT_TRUE(back.lineStatus.Ok() && back.layoutStatus.Ok()) << back.layoutStatus.Detail;
}

const TProjectError kNone = TProjectError::None;

// "0.100" gives 0 + 100/100 = 1.0 and "1.9" gives 1.09, so both claim the older format, yet the
// bytes are in the current layout. The older files marked "2", "7.5" and "2.50" claim the current
// format. With 600 or 1000 lines they are longer than 10299 bytes, so only the line text at the
// current count's place shows they are older.
INSTANTIATE_TEST_SUITE_P(
    Version, DamagedFiles,
    testing::Values(
        // A current file whose version text says older.
        TDamagedCase{"empty_version",
                     [] { return CurrentWithVersion(""); },
                     kNone,
                     {"first", "second"},
                     true,
                     TProjectError::DamagedVersion,
                     "the version text \"\" is damaged, and the project was read as the current format"},
        TDamagedCase{"letter_x",
                     [] { return CurrentWithVersion("x"); },
                     kNone,
                     {"first", "second"},
                     true,
                     TProjectError::DamagedVersion,
                     "the version text \"x\" is damaged"},
        TDamagedCase{"version_0_100",
                     [] { return CurrentWithVersion("0.100"); },
                     kNone,
                     {"first", "second"},
                     true,
                     TProjectError::DamagedVersion,
                     "\"0.100\" is damaged"},
        TDamagedCase{"version_1_9",
                     [] { return CurrentWithVersion("1.9"); },
                     kNone,
                     {"first", "second"},
                     true,
                     TProjectError::DamagedVersion,
                     "\"1.9\" is damaged"},
        // Cut as well: the current layout still finds the complete lines, and says so.
        TDamagedCase{"version_1_9_and_cut",
                     [] { return CurrentWithVersion("1.9", 2); },
                     kNone,
                     {"first"},
                     false,
                     TProjectError::DamagedVersion,
                     "\"1.9\" is damaged"},
        // Bytes after the lines: no layout fits, and the older one finds nothing typed.
        TDamagedCase{"fits_neither_layout",
                     [] { return CurrentWithVersion("x", 0, 3); },
                     TProjectError::DamagedVersion,
                     {},
                     true,
                     kNone,
                     "the version text \"x\" is damaged: the grid lines are where neither"},
        // An older file whose version text says current: shorter than the current records, or
        // long enough that its line text sits where the current layout reads a count.
        TDamagedCase{"older_file_2_75",
                     [] { return OldWithLines("2.75", {"old line"}); },
                     kNone,
                     {"old line"},
                     true,
                     TProjectError::DamagedVersion,
                     "the version text \"2.75\" is damaged, and the project was read as the older format",
                     true},
        TDamagedCase{"older_file_2", [] { return OldWithLines("2", RowLines(600)); }, kNone, RowLines(600), true,
                     TProjectError::DamagedVersion, "the version text \"2\" is damaged", true},
        TDamagedCase{"older_file_7_5_thai",
                     [] { return OldWithLines("7.5", RowLines(1000, test::ThaiToCp874(u"\u0E2B\u0E21\tA"))); }, kNone,
                     RowLines(1000, "\xE0\xB8\xAB\xE0\xB8\xA1\tA"), true, TProjectError::DamagedVersion,
                     "the version text \"7.5\" is damaged", true},
        TDamagedCase{"older_file_2_50_cut", [] { return OldWithLines("2.50", RowLines(600), 3); }, kNone, RowLines(599),
                     false, TProjectError::DamagedVersion, "\"2.50\" is damaged", true},
        // Version text and line count both damaged: both are named, every line is read.
        TDamagedCase{"version_x_and_count_zero",
                     [] {
                         Bytes b = test::CurrentFile("x", test::LineBlock(RowLines(3)));
                         // The three lines give a stored count of 2; clearing its low byte makes
                         // it 0, which means one line.
                         b[kNewStartByteNo] = 0;
                         return b;
                     },
                     kNone, RowLines(3), true, TProjectError::DamagedVersion,
                     "the version text \"x\" is damaged, and the project was read as the current format it is "
                     "stored in; the line count gives 1 line, but 3 lines are stored"},
        TDamagedCase{"older_file_2_75_and_count_zero",
                     [] {
                         Bytes b = OldWithLines("2.75", RowLines(600));
                         // 600 lines are stored with a count of 599, which is 0x257, so both low
                         // bytes must be cleared to reach 0.
                         b[kOldStartByteNo] = 0;
                         b[kOldStartByteNo + 1] = 0;
                         return b;
                     },
                     kNone, RowLines(600), true, TProjectError::DamagedVersion,
                     "\"2.75\" is damaged, and the project was read as the older format it is stored in; the line "
                     "count gives 1 line, but 600 lines are stored",
                     true},
        // A true older file keeps its own layout; bytes after its lines are named.
        TDamagedCase{"older_file", [] { return OldWithVersion("1.9"); }, kNone, {"old line"}, true, kNone, "", true},
        TDamagedCase{"older_file_with_a_stray_byte",
                     [] {
                         // The older lines start at 2642; the count (4), the length (4) and "old
                         // line" (8) end at 2658, where the stray byte sits.
                         Bytes b = OldWithVersion("1.20");
                         b.push_back('j');
                         return b;
                     },
                     kNone,
                     {"old line"},
                     true,
                     TProjectError::BadGridLines,
                     "the line count gives 1 line, and the 1 byte at byte 2658 is no grid line; only the lines "
                     "before were read",
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// A count smaller than what is stored is corrected by reading on, up to the grid's 1999 lines. The
// count's -1, and INT32_MIN too, mean no lines.
INSTANTIATE_TEST_SUITE_P(
    LineCount, DamagedFiles,
    testing::Values(
        // The count says one line where 1999 are stored: all are read.
        TDamagedCase{"zero_before_a_full_grid", [] { return CurrentWithCount(0, RowLines(1999)); }, kNone,
                     RowLines(1999), true, TProjectError::DamagedLineCount,
                     "the line count gives 1 line, but 1999 lines are stored; all 1999 were read"},
        TDamagedCase{"fewer_than_stored", [] { return CurrentWithCount(1, RowLines(3)); }, kNone, RowLines(3), true,
                     TProjectError::DamagedLineCount, "the line count gives 2 lines, but 3 lines are stored"},
        TDamagedCase{"minus_one_before_lines", [] { return CurrentWithCount(-1, RowLines(3)); }, kNone, RowLines(3),
                     true, TProjectError::DamagedLineCount, "the line count gives no lines, but 3 lines are stored"},
        TDamagedCase{"most_negative",
                     [] { return CurrentWithCount(INT32_MIN, {"z"}); },
                     kNone,
                     {"z"},
                     true,
                     TProjectError::DamagedLineCount,
                     "the line count gives no lines, but 1 line is stored"},
        // More lines than the grid holds: as many as it holds are kept, and the note says so.
        TDamagedCase{"zero_before_more_than_the_grid_holds",
                     [] { return CurrentWithCount(0, RowLines(kMaxGridLines + 5)); }, kNone, RowLines(kMaxGridLines),
                     true, TProjectError::DamagedLineCount, "2004 lines are stored; the first 1999 were read"},
        // Damaged count and cut: the whole lines are read, the cut one is named as bytes left out.
        TDamagedCase{"zero_and_cut",
                     [] {
                         Bytes b = CurrentWithCount(0, RowLines(3));
                         b.resize(b.size() - 2);
                         return b;
                     },
                     kNone, RowLines(2), true, TProjectError::BadGridLines,
                     "the line count gives 1 line, 1 more follows, and the 18 bytes from byte 10343 on are no "
                     "grid lines; only the lines before were read"},
        TDamagedCase{"stray_bytes_after_the_lines",
                     [] {
                         return CurrentWithCount(1, RowLines(2), {'j', 'j', 'j'});
                     },
                     kNone, RowLines(2), true, TProjectError::BadGridLines, "the 3 bytes from byte"},
        // Nothing typed can be found: refused rather than opened empty.
        TDamagedCase{"negative_count_before_junk",
                     [] {
                         // The count gives no lines, and the 5 junk bytes from 10303 (10299 + the
                         // 4-byte count) cannot be read as lines. With nothing typed found, the
                         // file is refused.
                         return CurrentWithCount(-5, {}, {'j', 'j', 'j', 'j', 'j'});
                     },
                     TProjectError::BadGridLines,
                     {},
                     true,
                     kNone,
                     "the grid lines are damaged: the line count gives no lines, and the 5 bytes from byte 10303 "
                     "on are no grid lines"},
        TDamagedCase{"negative_first_length",
                     [] {
                         return test::CurrentFile("2.75", WithCount(0, {0xFE, 0xFF, 0xFF, 0xFF, 'z'}));
                     },
                     TProjectError::BadGridLines,
                     {},
                     true,
                     kNone,
                     "the grid lines are damaged: line 1: negative length -2"},
        // Larger than the lines present: every line there is read, and the missing ones named.
        TDamagedCase{"larger_than_stored", [] { return CurrentWithCount(4, RowLines(2)); }, kNone, RowLines(2), false,
                     kNone, ""},
        TDamagedCase{"huge", [] { return CurrentWithCount(INT32_MAX, RowLines(2)); }, kNone, RowLines(2), false, kNone,
                     ""},
        // An older file's count is read the same way.
        TDamagedCase{"older_file_zero_before_lines",
                     [] {
                         test::TOldFileSpec s;
                         s.lines = {"one", test::ThaiToCp874(u"\u0E2B"), "three"};
                         Bytes b = test::OldFile(s);
                         // The count for three lines is 2, which fits in the low byte, so clearing
                         // that byte makes the count 0.
                         b[kOldStartByteNo] = 0;
                         return b;
                     },
                     kNone,
                     {"one", "\xE0\xB8\xAB", "three"},
                     true,
                     TProjectError::DamagedLineCount,
                     "the line count gives 1 line, but 3 lines are stored",
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged in two ways: the damage that stops the file is named, a cut as a cut, with the sizes of
// the layout the bytes belong to.
INSTANTIATE_TEST_SUITE_P(
    TwoWays, DamagedFiles,
    testing::Values(
        TDamagedCase{"version_x_and_cut_inside_the_first_line",
                     [] { return CurrentWithVersion("x", 15); },
                     TProjectError::TooShort,
                     {},
                     true,
                     kNone,
                     "10307 bytes, cut inside the grid lines of the current format (line 1 of 2: 5 bytes past the "
                     "end of the file); the version text \"x\" names the older format"},
        TDamagedCase{"version_1_9_and_cut_inside_the_count",
                     [] { return CurrentWithVersion("1.9", 21); },
                     TProjectError::TooShort,
                     {},
                     true,
                     kNone,
                     "cut inside the grid lines of the current format (line count past the end of the file)"},
        TDamagedCase{"version_x_and_cut_inside_the_records",
                     [] {
                         Bytes b = CurrentWithVersion("x");
                         b.resize(5000);
                         return b;
                     },
                     TProjectError::TooShort,
                     {},
                     true,
                     kNone,
                     "5000 bytes, the records of the current format need 10299, and no grid lines are where the "
                     "version text \"x\" puts them (byte 2642 on)"},
        TDamagedCase{"older_file_2_75_cut_inside_its_first_line",
                     [] { return OldWithLines("2.75", {"old line"}, 4); },
                     TProjectError::TooShort,
                     {},
                     true,
                     kNone,
                     "2654 bytes, the records need 10299; as the older format, whose headers need 2642, it is cut "
                     "inside its grid lines (line 1 of 1: 8 bytes past the end of the file)"},
        TDamagedCase{"older_file_2_75_cut_inside_its_headers",
                     [] {
                         Bytes b = OldWithLines("2.75", {"old line"});
                         b.resize(2000);
                         return b;
                     },
                     TProjectError::TooShort,
                     {},
                     true,
                     kNone,
                     "2000 bytes, the records need 10299 (the older format's headers 2642)"},
        // Zero bytes of the current records fit as empty older lines: still a cut current file.
        TDamagedCase{"current_file_cut_where_zeros_fit_the_older_layout",
                     [] {
                         // Bytes 2642 to 2649 of the zero-filled records read as an older count of
                         // 0 (one line) and a length of 0. That fits the older layout exactly at
                         // 2650, so this must still be judged a cut current file.
                         Bytes b = CurrentWithVersion("2.75");
                         b.resize(2650);
                         return b;
                     },
                     TProjectError::TooShort,
                     {},
                     true,
                     kNone,
                     "2650 bytes, the records need 10299; as the older format, whose headers need 2642, its grid "
                     "lines hold no text"},
        // Cut only, inside the count: it opens like a file cut at the count, with the cut named.
        TDamagedCase{
            "cut_inside_the_count", [] { return CurrentWithVersion("2.75", 21); }, kNone, {}, false, kNone, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines past the count's, when the count is too large, are named in lineStatus, with how many
// the count gave: a Save then writes the count of the lines there.
TEST(ProjectFile, CountLargerThanTheLinesNamesTheMissingOnes)
{
    TTempDir dir;
    test::WriteBytes(dir / "f.trv", CurrentWithCount(4, RowLines(2)));
    const TProjectReadResult r = ReadProjectFile(dir / "f.trv");
    ASSERT_TRUE(r.status.Ok());
    // A count of 4 asks for five lines; two are present, so the third is the first whose length is
    // missing.
    EXPECT_EQ(r.lineStatus.Detail, "line 3 of 5: length past the end of the file");
}

// Guards: 64 MiB of empty grid lines peaking at about 600 MB. No more lines are kept than the grid
// holds, so reading stays within a few times the file size.
TEST(ProjectFile, EmptyLinesBeyondTheGridAreNotKept)
{
    TTempDir dir;
    // Four bytes of length per line; the lines come to just under 64 MiB.
    constexpr std::int32_t kLines = 16 * 1024 * 1024 - 4000; // 64 MiB of line lengths
    Bytes lines(static_cast<std::size_t>(kLines) * 4, 0);
    // The first line gets length 1, and its "a" is inserted after those four bytes; every later
    // line has length 0.
    lines[0] = 1; // the first line is "a"
    lines.insert(lines.begin() + 4, 'a');
    test::WriteBytes(dir / "big.trv", test::CurrentFile("2.75", WithCount(kLines - 1, lines)));
    const auto size = std::filesystem::file_size(dir / "big.trv");
    // Frees the 64 MiB buffer before the measurement, so it does not count toward the reader's
    // peak.
    lines = Bytes{};

    // -1 from either measurement skips the memory check instead of failing on systems that cannot
    // reset the peak.
    const long before = test::ResetPeakRssKiB();
    const TProjectReadResult r = ReadProjectFile(dir / "big.trv");
    const long peak = test::PeakRssKiB();
    ASSERT_TRUE(r.status.Ok()) << r.status.Detail;
    EXPECT_TRUE(r.lineStatus.Ok()) << r.lineStatus.Detail;
    ASSERT_EQ(r.lines.size(), kMaxGridLines);
    EXPECT_EQ(r.lines.front(), "a");
    if (before >= 0 && peak >= 0) {
        // The growth of the peak must stay under three times the file's size, which is only
        // possible if lines past the grid are not kept.
        EXPECT_LT(static_cast<double>(peak - before) * 1024, 3.0 * static_cast<double>(size))
            << "peak grew by " << peak - before << " KiB for a file of " << size << " bytes";
    }
}

TEST(ProjectFile, RefusedReadLeavesTheObjectAsItWas)
{
    TTempDir dir;
    // The product name differs only in case, so the read is refused before anything is assigned.
    test::WriteBytes(dir / "bad.trv", HeaderOnly("Vornakel max", kSignatureCopyright));
    TBlockFileReadWrite f;
    f.FFileName = dir / "bad.trv";
    f.FUTMProj.SetMeanElevation(99);
    f.FGridCells = {"keep"};
    const TProjectStatus s = f.ReadTraverseFile();
    EXPECT_EQ(s.Error, TProjectError::NotProjectFile);
    EXPECT_EQ(f.FUTMProj.MeanElevation(), 99);
    EXPECT_EQ(f.FGridCells, std::vector<std::string>{"keep"});
    // FVersion still 0 shows even the version was not assigned by the refused read.
    EXPECT_EQ(f.FVersion, 0);
}

TEST(ProjectFile, ReadRefusesWhatIsNoRegularFile)
{
    TTempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(IoFault(ReadProjectFile(dir / "pipe").status), TFileError::NotRegularFile); // and does not hang
    // A folder is also refused as no regular file, and a missing path is reported as NotFound.
    EXPECT_EQ(IoFault(ReadProjectFile(dir.Path()).status), TFileError::NotRegularFile);
    EXPECT_EQ(IoFault(ReadProjectFile(dir / "missing.trv").status), TFileError::NotFound);
}

// Guards: the older-version reader takes handle 0 as "no file" and returns the previous file's
// headers, so a project opened as descriptor 0 (stdin closed) came back with another file's data.
TEST(ProjectFile, OlderFileOnDescriptorZeroIsReadItself)
{
    TTempDir dir;
    test::TOldFileSpec first;
    first.texts[0] = "first";
    test::TOldFileSpec second;
    second.texts[0] = "second";
    test::WriteBytes(dir / "first.trv", test::OldFile(first));
    test::WriteBytes(dir / "second.trv", test::OldFile(second));
    // Reading the first older file leaves its headers in the older reader. A read of descriptor 0
    // that returned that earlier result would show "first" instead of "second".
    ASSERT_TRUE(ReadProjectFile(dir / "first.trv").status.Ok());

    // Standard input is saved and restored around the read, so descriptor 0 can hold the second
    // project for this test only.
    const int savedStdin = ::dup(0);
    const int fd = ::open((dir / "second.trv").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 0);
    ::close(fd);
    const TProjectReadResult r = ReadProjectFromFd(0);
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    ASSERT_TRUE(r.status.Ok()) << r.status.Detail;
    EXPECT_EQ(r.records.ProjInfo.GetUtf8(TVornakelMaxInfoHeaderPackedEx::szProjectName), "second");
}

class FailedSave : public testing::Test {
  protected:
    void SetUp() override
    {
        // Each test starts with a valid current file whose bytes are kept for comparison.
        test::WriteBytes(Target(), test::CurrentFile("2.75", kTwoLines));
        FBefore = test::ReadBytes(Target());
    }
    std::filesystem::path Target() const { return FDir / "project.trv"; }
    /// The previous file is byte-identical and no temporary file was left beside it.
    void ExpectUntouched() const
    {
        EXPECT_EQ(test::ReadBytes(Target()), FBefore);
        // The folder must hold only the project file, so a save that failed left no temporary file
        // behind.
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(FDir.Path()))
            ++entries;
        EXPECT_EQ(entries, 1);
    }
    TProjectStatus Save(const std::filesystem::path& path) const
    {
        return WriteProjectFile(path, FilledRecords(), SampleLines());
    }

    TTempDir FDir;
    Bytes FBefore;
};

TEST_F(FailedSave, IntoAMissingFolderCreatesNothing)
{
    const TProjectStatus s = Save(FDir / "no-such-folder" / "project.trv");
    EXPECT_EQ(IoFault(s), TFileError::CannotOpen);
    ExpectUntouched();
}

// A write that stops part-way (disk full, quota, file size limit) must not replace the project.
TEST_F(FailedSave, ShortWriteLeavesThePreviousFile)
{
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the test
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 is below the 10299 bytes of records, so the write stops part-way.
    small.rlim_cur = 4096; // less than the records alone
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const TProjectStatus s = Save(Target());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(IoFault(s), TFileError::WriteFailed) << s.Detail;
    ExpectUntouched();
}

TEST_F(FailedSave, OverSomethingThatIsNoRegularFileIsRefused)
{
    const auto pipe = FDir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(IoFault(Save(pipe)), TFileError::NotRegularFile);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    // The fifo is removed so that the folder count in ExpectUntouched again sees only the project
    // file.
    std::filesystem::remove(pipe);
    ExpectUntouched();
}

TEST(ProjectFile, SaveKeepsPermissionsAndFollowsALink)
{
    TTempDir dir;
    // The target starts as three bytes that are no project, so a successful read of it afterwards
    // proves the save went through the link.
    test::WriteBytes(dir / "real.trv", {1, 2, 3});
    ::chmod((dir / "real.trv").c_str(), 0640);
    std::filesystem::create_symlink("real.trv", dir / "link.trv");
    ASSERT_TRUE(WriteProjectFile(dir / "link.trv", FilledRecords(), SampleLines()).Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.trv"));
    EXPECT_TRUE(ReadProjectFile(dir / "real.trv").status.Ok());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "real.trv").c_str(), &st), 0);
    // The save must keep the target's 0640 mode instead of applying a new file's default.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

} // namespace
} // namespace vm

namespace vm {
namespace {

/// Lines the grid cannot show whole, and the warning reading them must give ("" none).
struct TUnshownCase {
    const char* name;
    std::function<Bytes()> make;
    std::string warning;
};

void PrintTo(const TUnshownCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnshownGridText : public testing::TestWithParam<TUnshownCase> {};

Bytes CurrentLines(const std::vector<std::string>& lines)
{
    return test::CurrentFile("2.75", test::LineBlock(lines));
}

/// `n` lines as the window writes an empty grid, with `extra` after them.
std::vector<std::string> EmptyGridThen(std::size_t n, const std::vector<std::string>& extra)
{
    // Six tabs make the seven empty cells of one grid row.
    std::vector<std::string> lines(n, "\t\t\t\t\t\t");
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

// What the grid cannot show is named, so that the Save that drops it is no surprise; what it
// would lose nothing of (blanks, markers, a CR) is not.
TEST_P(UnshownGridText, NamesTheFirstOfEachKind)
{
    const TUnshownCase& c = GetParam();
    TTempDir dir;
    test::WriteBytes(dir / "f.trv", c.make());
    const TProjectReadResult r = ReadProjectFile(dir / "f.trv");
    ASSERT_TRUE(r.status.Ok()) << r.status.Detail;
    if (c.warning.empty()) {
        EXPECT_TRUE(r.unshownStatus.Ok()) << r.unshownStatus.Detail;
        return;
    }
    EXPECT_EQ(r.unshownStatus.Error, TProjectError::NotShown);
    EXPECT_NE(r.unshownStatus.Detail.find(c.warning), std::string::npos) << r.unshownStatus.Detail;
    EXPECT_TRUE(r.unshownStatus.Detail.ends_with("; a Save will not keep them")) << r.unshownStatus.Detail;

    // The grid as it opens, written again, holds nothing more to warn about.
    const TCellTable shown = LayoutTableFromLines(r.lines);
    std::vector<std::string> lines;
    for (int row = 1; row < kGridRowCount; ++row) {
        std::string line;
        for (int col = 1; col < kGridColCount; ++col)
            line += (col > 1 ? "\t" : "") + shown[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
        lines.push_back(line);
    }
    EXPECT_TRUE(CheckGridTextLines(lines).Ok()) << CheckGridTextLines(lines).Warning();
}

const std::string kM(kBlockedCellMarker);

INSTANTIATE_TEST_SUITE_P(
    Lines, UnshownGridText,
    testing::Values(
        TUnshownCase{"lines_past_the_grid", [] { return CurrentLines(RowLines(2600)); },
                     "the file holds 2600 lines, but the grid shows 1999: the 601 lines from line 2000 on were not "
                     "read"},
        TUnshownCase{"one_line_past_the_grid", [] { return CurrentLines(RowLines(2000)); },
                     "the file holds 2000 lines, but the grid shows 1999: line 2000 was not read"},
        TUnshownCase{"a_value_far_down_the_lines_past", [] { return CurrentLines(EmptyGridThen(2500, {"\t\t\t5"})); },
                     "the file holds 2501 lines, but the grid shows 1999: the 502 lines from line 2000 on"},
        TUnshownCase{"blank_lines_past_the_grid",
                     [] {
                         return CurrentLines(EmptyGridThen(1999, {"", " \t" + kM, "\t\t\t\t\t\t\r"}));
                     },
                     ""},
        TUnshownCase{"an_eighth_cell", [] { return CurrentLines({"A\t\t\t\t1\t2\tnote\tx\ty"}); },
                     "cells past the 7th of a line were not read, the first \"x\" (line 1, cell 8)"},
        TUnshownCase{"a_ninth_cell_after_a_blank_eighth",
                     [] {
                         return CurrentLines({"A", "", "B\t\t\t\t\t\t\t \t9th"});
                     },
                     "the first \"9th\" (line 3, cell 9)"},
        TUnshownCase{"blank_or_marker_past_the_7th",
                     [] { return CurrentLines({"A\t\t\t\t1\t2\tnote\t \t" + kM + "\t\r"}); }, ""},
        TUnshownCase{"station_row_azimuth",
                     [] {
                         return CurrentLines({"A", "", "B\t90\t45"});
                     },
                     "values in blocked cells were not read, the first \"45\" (line 3, station No. 2, Control "
                     "Azimuth)"},
        TUnshownCase{"first_station_angle", [] { return CurrentLines({"A\t 90 "}); },
                     "the first \"90\" (line 1, station No. 1, Horizontal Angle)"},
        TUnshownCase{"station_row_distance",
                     [] {
                         return CurrentLines({"A", "", "B\t\t\t12.5"});
                     },
                     "the first \"12.5\" (line 3, station No. 2, Horizontal Distance)"},
        TUnshownCase{"leg_row_name",
                     [] {
                         return CurrentLines({"A", "x"});
                     },
                     "the first \"x\" (line 2, leg between stations No. 1 and 2, Station)"},
        TUnshownCase{"leg_row_angle",
                     [] {
                         return CurrentLines({"A", kM + "\t1"});
                     },
                     "the first \"1\" (line 2, leg between stations No. 1 and 2, Horizontal Angle)"},
        TUnshownCase{"leg_row_easting",
                     [] {
                         return CurrentLines({"A", "\t\t\t\t\t7"});
                     },
                     "the first \"7\" (line 2, leg between stations No. 1 and 2, Easting)"},
        TUnshownCase{"markers_and_blanks_in_blocked_cells",
                     [] {
                         return CurrentLines(
                             {"A\t=**=#=*=#=**=#*=\t \t" + kM, kM + "\t\x01\t\t\t" + kM + "\t=**=#=*=#=**=#*=\t"});
                     },
                     ""},
        TUnshownCase{"a_long_value_is_shortened",
                     [] {
                         // Values in the warning are cut to 40 characters followed by "...".
                         return CurrentLines({"A", std::string(60, 'n')});
                     },
                     "the first \"" + std::string(40, 'n') + "...\" (line 2"},
        // Every kind at once, each named.
        TUnshownCase{"all_three",
                     [] {
                         std::vector<std::string> lines = RowLines(2001);
                         lines[1] = "leg name";
                         lines[2] = "B\t\t\t\t\t\t\tcell 8";
                         return CurrentLines(lines);
                     },
                     "line 2000 on were not read; cells past the 7th of a line were not read, the first \"cell 8\" "
                     "(line 3, cell 8); values in blocked cells were not read, the first \"leg name\" (line 2"},
        // An older file's text is code page 874: named in UTF-8.
        TUnshownCase{"older_file_thai_value",
                     [] {
                         test::TOldFileSpec s;
                         s.lines = {"A", test::ThaiToCp874(u"\u0E2B\u0E21")};
                         return test::OldFile(s);
                     },
                     "the first \"\xE0\xB8\xAB\xE0\xB8\xA1\" (line 2"},
        // Too many lines under a damaged count: the count's damage and the lines not read are
        // both named.
        TUnshownCase{"damaged_count_and_too_many_lines", [] { return CurrentWithCount(0, RowLines(2600)); },
                     "the 601 lines from line 2000 on were not read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectFile, DamagedCountAndTooManyLinesNameBoth)
{
    TTempDir dir;
    // 1999 empty grid lines followed by 601 numbered ones give 2600 lines under a count of 0. The
    // layout note and the unshown note must each report their own part.
    test::WriteBytes(dir / "f.trv", CurrentWithCount(0, EmptyGridThen(1999, RowLines(601))));
    const TProjectReadResult r = ReadProjectFile(dir / "f.trv");
    ASSERT_TRUE(r.status.Ok());
    EXPECT_EQ(r.layoutStatus.Detail,
              "the line count gives 1 line, but 2600 lines are stored; the first 1999 were read");
    EXPECT_EQ(r.unshownStatus.Detail, "the file holds 2600 lines, but the grid shows 1999: the 601 lines from line "
                                      "2000 on were not read; a Save will not keep them");
}

} // namespace
} // namespace vm
