// The older-version reader: UTM values through the 80-bit format, the module state with its
// handle-0 rule, the signature, and the conversion of the older records into current ones.
#include "base/Cp874.h"
#include "base/TextCodec.h"
#include "project/Extended80.h"
#include "project/ProjectFile.h"
#include "project/ProjectFixtures.h"
#include "project/QzConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <iconv.h>
#include <limits>
#include <unistd.h>

namespace vm {
namespace {

using test::Ext80;
using test::TTempDir;

constexpr double kInf = std::numeric_limits<double>::infinity();

/// An open descriptor on a fixture file, closed at the end of the scope.
class TFixtureFd {
  public:
    explicit TFixtureFd(const test::Bytes& bytes)
    {
        test::WriteBytes(FDir / "old.trv", bytes);
        FFd = ::open((FDir / "old.trv").c_str(), O_RDONLY);
    }
    ~TFixtureFd() { ::close(FFd); }
    int Get() const { return FFd; }

  private:
    // The folder member is built before the constructor body writes into it. Members are destroyed
    // after the destructor body has run, so the descriptor is closed before the folder and its
    // file are removed.
    TTempDir FDir;
    int FFd = -1;
};

// Each call writes a new fixture and opens a new descriptor, so a reader used twice sees two
// separate files. The default policy, KeepPrevious, is the one the non-finite test treats as the
// program's behaviour.
TOldReadOutcome Read(TOldVersionReader& reader, const test::TOldFileSpec& spec,
                     TNonFinitePolicy policy = TNonFinitePolicy::KeepPrevious)
{
    TFixtureFd fd(test::OldFile(spec));
    return reader.ReadOldTraverseFile(fd.Get(), policy);
}

// The reader rounds each 80-bit value to 10 decimals, as the conversion test shows for one third.
// Values with fewer decimals, such as 0.9996, therefore come back equal to the double literal
// itself, so exact comparison is used.
TEST(OldReader, UtmValuesBecomeDoubles)
{
    test::TOldFileSpec s;
    s.applyUtm = 1;
    s.useMeanElev = 1;
    s.meanElevation = EncodeExtended80(12.5);
    s.scaleFactor = EncodeExtended80(0.9996);
    s.meanLatitude = EncodeExtended80(13.75);
    TOldVersionReader reader;
    ASSERT_TRUE(Read(reader, s).ReadFinished);
    TUTMProjectionPacked utm;
    reader.GetUTMProjection(utm);
    EXPECT_TRUE(utm.ApplyUTM());
    EXPECT_TRUE(utm.UseMeanElev());
    EXPECT_EQ(utm.MeanElevation(), 12.5);
    EXPECT_EQ(utm.ConstantScaleFactor(), 0.9996);
    EXPECT_EQ(utm.MeanLatitude(), 13.75);
}

// An expected value of nullopt means RoundExtended80 must refuse the input instead of rounding it.
struct TRoundCase {
    const char* name;
    TExtended80Bytes value;
    int decimals;
    std::optional<double> expected;
};

// Lets gtest print the case's name instead of dumping the raw bytes of the struct.
void PrintTo(const TRoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundExtended : public testing::TestWithParam<TRoundCase> {};

TEST_P(RoundExtended, RoundsTheExactValueOnce)
{
    const TRoundCase& c = GetParam();
    const std::optional<double> got = RoundExtended80(c.value, c.decimals);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_EQ(*got, *c.expected); // exact: both sides are the double nearest a decimal
        // 0.0 and -0.0 compare equal, so only this sign check tells the minus_zero and
        // tiny_negative cases apart from zero.
        EXPECT_EQ(std::signbit(*got), std::signbit(*c.expected));
    }
}

// Ext80 takes the biased exponent; the format's bias is 16383. So 16381 scales the significand
// (about 1.3333) by 2^-2, giving 0.3333…, and 16382 scales it by 2^-1, giving 0.6666…. The
// rounding then works on those exact values. The unnormal case has a non-zero exponent with the
// top significand bit clear. The last case's exponent of 2^2000 is past any double, so both are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundExtended,
    testing::Values(TRoundCase{"one_third_10", Ext80(false, 16381, 0xAAAAAAAAAAAAAAABull), 10, 0.3333333333},
                    TRoundCase{"one_third_14", Ext80(false, 16381, 0xAAAAAAAAAAAAAAABull), 14, 0.33333333333333},
                    TRoundCase{"minus_two_thirds", Ext80(true, 16382, 0xAAAAAAAAAAAAAAABull), 10, -0.6666666667},
                    TRoundCase{"zero", EncodeExtended80(0.0), 10, 0.0},
                    TRoundCase{"minus_zero", EncodeExtended80(-0.0), 10, -0.0},
                    TRoundCase{"tiny_negative_rounds_to_minus_zero", EncodeExtended80(-1e-12), 10, -0.0},
                    // 2^-11 = 0.00048828125 exactly: the tie goes away from zero.
                    TRoundCase{"tie_away_from_zero", EncodeExtended80(std::ldexp(1.0, -11)), 10, 0.0004882813},
                    TRoundCase{"double_0_1", EncodeExtended80(0.1), 10, 0.1},
                    TRoundCase{"large_integer", EncodeExtended80(1e300), 10, 1e300},
                    TRoundCase{"denormal_is_zero_at_10_decimals", Ext80(false, 0, 1), 10, 0.0},
                    TRoundCase{"infinity", Ext80(false, 0x7FFF, 0x8000000000000000ull), 10, std::nullopt},
                    TRoundCase{"minus_infinity", Ext80(true, 0x7FFF, 0x8000000000000000ull), 10, std::nullopt},
                    TRoundCase{"nan", Ext80(false, 0x7FFF, 0xC000000000000000ull), 10, std::nullopt},
                    TRoundCase{"unnormal", Ext80(false, 16383, 0x4000000000000000ull), 10, std::nullopt},
                    TRoundCase{"beyond_double_range", Ext80(false, 16383 + 2000, 0x8000000000000000ull), 10,
                               std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OldReader, ExtendedKinds)
{
    // A zero exponent with a non-zero significand is Denormal. A non-zero, non-maximal exponent
    // whose significand lacks the top bit (5 has only low bits) is Unnormal.
    EXPECT_EQ(ClassifyExtended80(EncodeExtended80(1.5)), TExtendedKind::Normal);
    EXPECT_EQ(ClassifyExtended80(EncodeExtended80(kInf)), TExtendedKind::Infinity);
    EXPECT_EQ(ClassifyExtended80(Ext80(false, 0, 5)), TExtendedKind::Denormal);
    EXPECT_EQ(ClassifyExtended80(Ext80(false, 100, 5)), TExtendedKind::Unnormal);
    // Every double survives the encoding, including subnormals.
    for (const double d : {1.0, -3.25, 6378137.0, 1e-310, std::numeric_limits<double>::max()})
        EXPECT_EQ(RoundExtended80(EncodeExtended80(d), 0).value_or(0), std::round(d)) << d;
}

// Each of the three 80-bit UTM fields is made NaN in turn. Under KeepPrevious the failed read
// still reports the reader as finished with the earlier file's text; under Forget the reader ends
// up unfinished.
TEST(OldReader, NonFiniteValueKeepsOrForgetsThePreviousRead)
{
    test::TOldFileSpec good;
    good.texts[0] = "good";
    // Pointers to members let one loop body plant the bad value in each field, so every field is
    // checked by the same assertions.
    for (const auto field :
         {&test::TOldFileSpec::meanElevation, &test::TOldFileSpec::scaleFactor, &test::TOldFileSpec::meanLatitude}) {
        test::TOldFileSpec bad;
        bad.*field = Ext80(false, 0x7FFF, 0xC000000000000000ull);

        TOldVersionReader program;
        ASSERT_TRUE(Read(program, good).ReadFinished);
        const TOldReadOutcome r = Read(program, bad);
        EXPECT_FALSE(r.ReadFinished);
        EXPECT_EQ(r.status, TOldReadStatus::NonFiniteValue);
        EXPECT_TRUE(program.ReadFinished()); // the program raises and keeps the earlier result
        TVornakelMaxInfoHeader info;
        program.GetProjInfoHeader(info);
        EXPECT_EQ(info.Text(TVornakelMaxInfoHeader::szProjectName), "good");

        TOldVersionReader library;
        ASSERT_TRUE(Read(library, good).ReadFinished);
        EXPECT_FALSE(Read(library, bad, TNonFinitePolicy::Forget).ReadFinished);
        EXPECT_FALSE(library.ReadFinished());
    }
}

// Descriptor 0 and -1 both return the last result instead of reading; before any read there is no
// result, so they report unfinished. A refused read discards the earlier result, after which
// handle 0 also fails.
TEST(OldReader, HandleZeroReturnsThePreviousResult)
{
    test::TOldFileSpec good;
    good.texts[0] = "earlier";
    TOldVersionReader reader;
    EXPECT_FALSE(reader.ReadOldTraverseFile(0).ReadFinished); // nothing read yet
    ASSERT_TRUE(Read(reader, good).ReadFinished);
    EXPECT_TRUE(reader.ReadOldTraverseFile(0).ReadFinished);
    EXPECT_TRUE(reader.ReadOldTraverseFile(-1).ReadFinished);
    TVornakelMaxInfoHeader info;
    reader.GetProjInfoHeader(info);
    EXPECT_EQ(info.Text(TVornakelMaxInfoHeader::szProjectName), "earlier");

    test::TOldFileSpec refused;
    refused.copyright = "2001 by someone else";
    EXPECT_FALSE(Read(reader, refused).ReadFinished);
    EXPECT_FALSE(reader.ReadOldTraverseFile(0).ReadFinished);
    // After a failure the getters leave the caller's records untouched.
    TVornakelMaxAppHeader header;
    // Each record is filled with its own byte pattern, so any write by a getter after the failure
    // would show in the comparisons below.
    header.bytes.fill(0xAB);
    TUTMProjectionPacked utm;
    utm.bytes.fill(0xCD);
    TVornakelMaxInfoHeader untouched;
    untouched.bytes.fill(0xEF);
    const auto headerBefore = header;
    const auto utmBefore = utm;
    const auto infoBefore = untouched;
    reader.GetFileHeader(header);
    reader.GetUTMProjection(utm);
    reader.GetProjInfoHeader(untouched);
    EXPECT_EQ(header, headerBefore);
    EXPECT_EQ(utm, utmBefore);
    EXPECT_EQ(untouched, infoBefore);
}

TEST(OldReader, WrongCopyrightIsRefusedBeforeTheProjectInformation)
{
    test::TOldFileSpec s;
    s.copyright = "2001 by Wendrok tallisk";
    TFixtureFd fd(test::OldFile(s));
    TOldVersionReader reader;
    const TOldReadOutcome r = reader.ReadOldTraverseFile(fd.Get());
    EXPECT_EQ(r.status, TOldReadStatus::NoSignature);
    EXPECT_EQ(::lseek(fd.Get(), 0, SEEK_CUR), 1290); // only the application header was read
}

// Guards: a short file read as far as it goes, with stale bytes of the previous file in the headers.
TEST(OldReader, FileShorterThanTheHeadersFails)
{
    // 100 cuts inside the application header and 1290 ends right after it. 2586 is 56 bytes short
    // of 2642, so it stops where the UTM record would start. 2641 is one byte short of the 2642
    // the older headers need.
    for (const std::size_t size : {std::size_t{100}, std::size_t{1290}, std::size_t{2586}, std::size_t{2641}}) {
        test::Bytes b = test::OldFile({});
        b.resize(size);
        TFixtureFd fd(b);
        TOldVersionReader reader;
        EXPECT_EQ(reader.ReadOldTraverseFile(fd.Get()).status, TOldReadStatus::ShortFile) << size;
        EXPECT_FALSE(reader.ReadFinished());
    }
}

TEST(OldReader, OlderFileConvertsIntoCurrentRecords)
{
    using P = TVornakelMaxInfoHeaderPackedEx;
    test::TOldFileSpec s;
    const std::u16string project = u"งานรังวัด ถนน 3";
    const std::u16string location = u"เชียงใหม่";
    s.texts[0] = test::ThaiToCp874(project);
    s.texts[2] = test::ThaiToCp874(location);
    s.texts[4] = "12/05/2001";
    // A short-string field holds a length byte and 128 bytes (fields sit 129 bytes apart), so 128
    // letters fill it completely.
    s.texts[7] = std::string(128, 'z');
    s.minusFlag = 2; // any non-zero byte is true, and the byte itself travels
    s.datumIndex = 2;
    s.ellipsoidIndex = 5;
    s.userSemi = 6377276.345;
    s.userFlat = 300.8017;
    s.reserved1 = "r1";
    s.reserved2 = "r2";
    // Converted through the 10-decimal rounding, this becomes 0.3333333333, as checked below.
    s.meanElevation = test::Ext80(false, 16381, 0xAAAAAAAAAAAAAAABull); // one third
    s.lines = {"BM1\t1000", ""};
    TTempDir dir;
    test::WriteBytes(dir / "old.trv", test::OldFile(s));

    const TProjectReadResult r = ReadProjectFile(dir / "old.trv");
    ASSERT_TRUE(r.status.Ok()) << r.status.Detail;
    // The version text "1.20" gives 1 + 20/100 = 1.2.
    EXPECT_DOUBLE_EQ(r.version.AsDouble(), 1.2);
    EXPECT_EQ(r.records.ProjInfo.Get(P::szProjectName), project);
    EXPECT_EQ(r.records.ProjInfo.Get(P::szLocation), location);
    EXPECT_EQ(r.records.ProjInfo.GetUtf8(P::szTraverseDate), "12/05/2001");
    EXPECT_EQ(r.records.ProjInfo.Get(P::szStopStation), std::u16string(128, u'z'));
    // The reserved texts of the spec go into the datum record, as the checks further down show, so
    // the project record's reserved field stays empty.
    EXPECT_EQ(r.records.ProjInfo.Get(P::szReserved1), u"");
    EXPECT_EQ(r.records.ProjInfo.bytes[P::kFlagOffset], 2);
    EXPECT_TRUE(r.records.ProjInfo.FDisplayMinusAngleSep());
    EXPECT_EQ(r.records.Datum.cDatumIndex(), 2);
    EXPECT_EQ(r.records.Datum.cEllipsoidIndex(), 5);
    EXPECT_EQ(r.records.Datum.dUserSemi(), 6377276.345);
    EXPECT_EQ(r.records.Datum.dUserFlat(), 300.8017);
    EXPECT_EQ(r.records.Datum.szReserved1(), "r1");
    EXPECT_EQ(r.records.Datum.szReserved2(), "r2");
    EXPECT_EQ(r.records.Utm.MeanElevation(), 0.3333333333);
    EXPECT_TRUE(HasProjectSignature(r.records.AppHeader));
    EXPECT_EQ(r.lines, (std::vector<std::string>{"BM1\t1000", ""}));
}

TEST(OldReader, LengthByteAboveCapacityIsClamped)
{
    TVornakelMaxInfoHeader info;
    // A length byte of 200 is larger than the 128 bytes the field holds, so Text must stop at 128
    // instead of reading into the next field.
    info.bytes[0] = 200;
    EXPECT_EQ(info.Text(TVornakelMaxInfoHeader::szProjectName).size(), 128u);
}

// Our table against glibc's converter: same text for every byte it defines, and the bytes it
// refuses are exactly the ones we map to U+FFFD.
TEST(Cp874, AgreesWithIconvOnEveryByte)
{
    iconv_t cd = ::iconv_open("UTF-8", "CP874");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv returns (size_t)-1 for a byte it cannot convert; those are the bytes our table
        // must turn into U+FFFD.
        const bool defined = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
        const std::string ours = Cp874ToUtf8(std::string(1, in[0]));
        if (defined)
            EXPECT_EQ(ours, std::string(out, outPtr)) << "byte " << b;
        else
            EXPECT_EQ(ours, "\xEF\xBF\xBD") << "byte " << b;
    }
    ::iconv_close(cd);
}

} // namespace
} // namespace vm
