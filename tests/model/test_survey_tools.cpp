// Angle conversions, plane formulas and number text.

#include "base/NumberFormat.h"
#include "base/TextCodec.h"
#include "model/SurveyTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <locale>

using namespace vm;

namespace {

constexpr double kAngleTolDeg = 1e-12;
constexpr double kLenTolM = 1e-9;

std::string Dms(double deg, TSeparatorType sep = TSeparatorType::stMinusSign, const char* decSep = ".")
{
    return DegreeToDMSTextUtf8(sep, deg, TNumberFormat{decSep});
}

} // namespace

struct DmsToDegreeCase {
    const char* name;
    double dms;
    double degrees;
};

class DmsToDegree : public testing::TestWithParam<DmsToDegreeCase> {};

TEST_P(DmsToDegree, ReadsDigitsAsMinutesAndSeconds)
{
    EXPECT_NEAR(DMSToDegree(PackedDms{GetParam().dms}), GetParam().degrees, kAngleTolDeg);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DmsToDegree,
    testing::Values(DmsToDegreeCase{"zero", 0.0, 0.0}, DmsToDegreeCase{"thirtyMinutes", 0.3, 0.5},
                    DmsToDegreeCase{"justBelowFullCircle", 359.59599, 359.0 + 59.0 / 60 + 59.9 / 3600},
                    DmsToDegreeCase{"minutesOver59AtFaceValue", 10.75, 11.25},
                    DmsToDegreeCase{"hundredthsOfSeconds", 123.453021, 123.0 + 45.0 / 60 + 30.21 / 3600},
                    DmsToDegreeCase{"tenSeconds", 90.0010, 90.0 + 10.0 / 3600},
                    DmsToDegreeCase{"roundsAtSixDecimals", 45.29999999, 45.5},
                    DmsToDegreeCase{"negativeMirrorsPositive", -0.3, -0.5},
                    DmsToDegreeCase{"thousandDegrees", 1000.3, 1000.5},
                    // 0.0078125 is a binary tie at the sixth decimal: half away from zero, as
                    // every number text of the program, not half to even (78.12 seconds).
                    DmsToDegreeCase{"binaryTieRoundsAwayFromZero", 0.0078125, 78.13 / 3600},
                    DmsToDegreeCase{"negativeBinaryTie", -0.0078125, -78.13 / 3600}),
    [](const auto& info) { return std::string(info.param.name); });

struct DmsTextCase {
    const char* name;
    double degrees;
    const char* text;
};

class DegreeToText : public testing::TestWithParam<DmsTextCase> {};

TEST_P(DegreeToText, MinusSignStyle)
{
    EXPECT_EQ(Dms(GetParam().degrees), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, DegreeToText,
                         testing::Values(DmsTextCase{"worked", 123.456789, "123-27'24.4\""},
                                         DmsTextCase{"half", 0.5, "0-30'00.0\""},
                                         DmsTextCase{"quarter", 90.25, "90-15'00.0\""},
                                         DmsTextCase{"zero", 0.0, "0-00'00.0\""},
                                         DmsTextCase{"sixDecimalsCarryIntoDegrees", 359.99999999, "360-00'00.0\""},
                                         // The seconds must never read 60.0: they carry into minutes and degrees.
                                         DmsTextCase{"secondsCarryIntoMinutesAndDegrees", 10.99999, "11-00'00.0\""},
                                         DmsTextCase{"secondsCarryIntoMinutes", 10.5 + 59.99 / 3600, "10-31'00.0\""},
                                         DmsTextCase{"singleDigitSecondsPadded", 1.0 + 5.3 / 3600, "1-00'05.3\""},
                                         DmsTextCase{"negative", -0.5, "-0-30'00.0\""},
                                         DmsTextCase{"negativeZeroHasNoSign", -0.0000000001, "0-00'00.0\""},
                                         DmsTextCase{"fullCircle", 360.0, "360-00'00.0\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DegreeToText, SeparatorStylesAndDecimalComma)
{
    EXPECT_EQ(Dms(123.456789, TSeparatorType::stSymbolSign), "123\xC2\xB0"
                                                             "27'24.4\"");
    EXPECT_EQ(Dms(123.456789, TSeparatorType::stMinusSign, ","), "123-27'24,4\"");
    EXPECT_EQ(DegreeToDMSText(TSeparatorType::stSymbolSign, 0.5), u"0\u00B030'00.0\"");
    EXPECT_EQ(DegreeToDMSText(TSeparatorType::stSymbolSign, 0.5), DegreeToDMSTextEx(TSeparatorType::stSymbolSign, 0.5));
}

TEST(Azimuth, NextAzimuthFoldPoints)
{
    struct {
        double angle, prev, next;
    } rows[] = {
        {90, 0, 270}, {270, 180, 270}, {300, 300, 60},      {270, 270, 360}, // sum 540 gives 360
        {0, 0, 180},  {180, 0, 0},     {359.5, 360, 179.5}, {1000, 0, 100},  {-720, 90, 270}, {-0.5, 0, 179.5},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(FindNextAzimuth(r.angle, r.prev), r.next, kAngleTolDeg) << r.angle << " after " << r.prev;
}

// Guards: an angle of 1e300 giving azimuths of 300 digits. Every azimuth lies in one turn.
TEST(Azimuth, EveryAzimuthInOneTurn)
{
    for (const double angle : {1e300, -1e300, 1.7e308, 4e15 + 0.5, -1e-300, 359.99999999999999})
        for (const double prev : {0.0, 180.0, 359.999999999, 1e300}) {
            const double az = FindNextAzimuth(angle, prev);
            EXPECT_TRUE(az >= 0 && az <= 360) << angle << " after " << prev << " gave " << az;
        }
    for (const double v : {-1e-18, 360.0, 720.0, -360.0, 1e300})
        EXPECT_TRUE(NormalizeAzimuth(v) >= 0 && NormalizeAzimuth(v) < 360) << v;
    EXPECT_EQ(NormalizeAzimuth(-90), 270);
    EXPECT_FALSE(std::signbit(NormalizeAzimuth(-360)));
}

TEST(Azimuth, FromCoordinates)
{
    EXPECT_NEAR(FindAzimuth(0, 0, 0, 1), 90, kAngleTolDeg);
    EXPECT_NEAR(FindAzimuth(0, 0, -1, 0), 180, kAngleTolDeg);
    EXPECT_NEAR(FindAzimuth(0, 0, 0, -1), 270, kAngleTolDeg);
    EXPECT_NEAR(FindAzimuth(0, 0, 1, 1), 45, kAngleTolDeg);
    const double same = FindAzimuth(5, 5, 5, 5);
    EXPECT_EQ(same, 0.0);
    EXPECT_FALSE(std::signbit(same));
    EXPECT_FALSE(std::signbit(FindAzimuth(0, 0, 1, -0.0)));
}

TEST(PlaneFormulas, LatitudeDepartureDistance)
{
    EXPECT_NEAR(FindLatitude(60, 10), 5, kLenTolM);
    EXPECT_NEAR(FindDeparture(30, 10), 5, kLenTolM);
    EXPECT_NEAR(FindLatitude(180, 10), -10, kLenTolM);
    EXPECT_NEAR(FindDistance(0, 0, 3, 4), 5, kLenTolM);
    // Squares of coordinates near 1.4e154 overflow; the distance does not.
    EXPECT_DOUBLE_EQ(FindDistance(1.4e154, 0, 0, 1.4e154), std::hypot(1.4e154, 1.4e154));
}

struct ParseCase {
    const char* name;
    const char* text;
    const char* sep;
    bool ok;
    double value;
};

class StrToFloat : public testing::TestWithParam<ParseCase> {};

TEST_P(StrToFloat, AcceptsOnlyNumbersInTheUsersFormat)
{
    const auto& p = GetParam();
    if (p.ok) {
        EXPECT_DOUBLE_EQ(StrToFloatEx(p.text, TNumberFormat{p.sep}), p.value);
    } else {
        try {
            StrToFloatEx(p.text, TNumberFormat{p.sep});
            ADD_FAILURE() << "accepted " << p.text;
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(p.text), std::string::npos) << "message names the text";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrToFloat,
    testing::Values(
        ParseCase{"blankIsZero", "   ", ".", true, 0}, ParseCase{"emptyIsZero", "", ".", true, 0},
        ParseCase{"plain", "100.010", ".", true, 100.01}, ParseCase{"trimmed", " \t12.5 ", ".", true, 12.5},
        ParseCase{"signs", "-3.5", ".", true, -3.5}, ParseCase{"plusSign", "+7", ".", true, 7},
        ParseCase{"exponent", "1.5e-3", ".", true, 0.0015}, ParseCase{"exponentUpper", "2E2", ".", true, 200},
        ParseCase{"trailingSeparator", "5.", ".", true, 5}, ParseCase{"leadingSeparator", ".5", ".", true, 0.5},
        ParseCase{"decimalComma", "1234,5", ",", true, 1234.5},
        ParseCase{"pointRefusedWithComma", "1234.5", ",", false, 0},
        ParseCase{"thousandsSeparator", "1,234.5", ".", false, 0}, ParseCase{"twoSeparators", "1.2.3", ".", false, 0},
        ParseCase{"loneDot", ".", ".", false, 0}, ParseCase{"inf", "inf", ".", false, 0},
        ParseCase{"nan", "nan", ".", false, 0}, ParseCase{"hex", "0x10", ".", false, 0},
        ParseCase{"letters", "abc", ".", false, 0}, ParseCase{"danglingExponent", "1e", ".", false, 0},
        ParseCase{"overflow", "1e999", ".", false, 0}, ParseCase{"innerBlank", "1 000", ".", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FixedCase {
    const char* name;
    double value;
    int decimals;
    const char* text;
};

class Fixed : public testing::TestWithParam<FixedCase> {};

TEST_P(Fixed, RoundsHalfAwayWithoutNegativeZero)
{
    EXPECT_EQ(FormatFixed(GetParam().value, GetParam().decimals), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Fixed,
    testing::Values(FixedCase{"plain", 899.995808534, 8, "899.99580853"},
                    FixedCase{"zeroDecimals", 13961.23, 0, "13961"},
                    FixedCase{"padsFraction", 1000, 8, "1000.00000000"},
                    FixedCase{"smallFraction", 0.0016162, 8, "0.00161620"},
                    FixedCase{"tieAwayFromZero", 0.125, 2, "0.13"}, FixedCase{"negativeTie", -0.125, 2, "-0.13"},
                    FixedCase{"halfToOne", 0.5, 0, "1"}, FixedCase{"carryAll", 9.9999999996, 8, "10.00000000"},
                    FixedCase{"negativeZero", -0.000000001, 8, "0.00000000"}, FixedCase{"minusZero", -0.0, 3, "0.000"},
                    FixedCase{"negative", -100.00999999, 8, "-100.00999999"},
                    FixedCase{"largeNoGrouping", 12345678901234.5, 1, "12345678901234.5"},
                    FixedCase{"huge", 1e20, 2, "100000000000000000000.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fixed, UsesTheUsersSeparatorNotTheProcessLocale)
{
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(FormatFixed(1234.5, 2, TNumberFormat{","}), "1234,50");
    EXPECT_DOUBLE_EQ(StrToFloatEx("1234.5"), 1234.5);
    std::locale::global(old);
}

TEST(TextHelpers, CountPartsAndParse)
{
    EXPECT_EQ(CountParts("a,b,c", ""), 3);
    EXPECT_EQ(CountParts("abc", ","), 0);
    EXPECT_EQ(CountParts("", ","), 0);
    EXPECT_EQ(CountParts("a::b", "::"), 0); // a longer delimiter never matches
    EXPECT_EQ(Parse("123.4567", 1, "."), "123");
    EXPECT_EQ(Parse("a,b,c", 2, ""), "b");
    EXPECT_EQ(Parse("a,b", 3, ","), "");
    EXPECT_EQ(Parse("abc", 1, "."), "abc");
    EXPECT_EQ(Parse("abc", 0, "."), "");
}

TEST(TextCodec, Utf8RoundTripAndBoundaries)
{
    const std::string thai = "\xE0\xB8\x81\xE0\xB8\x82"; // two Thai letters
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(thai)), thai);
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u); // surrogate pair
    EXPECT_EQ(Utf8ToUtf16("\xFF"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xE0\xB8"), u"\uFFFD\uFFFD"); // cut sequence
    EXPECT_EQ(Utf8PrefixLength(thai, 4), 3u);
}

namespace {

/// Reference fixed notation: exact decimal digits from to_chars, rounded half away by hand.
std::string ReferenceFixed(double v, int decimals)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, decimals + 30);
    std::string s(buf, r.ptr);
    const auto dot = s.find('.');
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, static_cast<std::size_t>(decimals));
    if (s[dot + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        std::size_t k = digits.size();
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k - 1];
    }
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    if (decimals > 0)
        out += "." + digits.substr(intLen);
    if (std::signbit(v) && out.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

/// A small repeatable stream of 64-bit numbers for the randomised comparisons.
struct TXorShift {
    std::uint64_t state;
    std::uint64_t operator()()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

} // namespace

// The fast integer path must agree with the exact digits everywhere, ties and UTM-sized
// coordinates included.
TEST(Fixed, FastPathAgreesWithExactDigits)
{
    TXorShift next{0x9E3779B97F4A7C15u};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(next() % 16);
        const double scale = std::pow(10.0, static_cast<double>(next() % 17) - 6);
        double v = static_cast<double>(next() % 100000000) / 1e8 * scale;
        if (i % 3 == 0) // exact ties at this many decimals
            v = (std::floor(v * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
        if (next() % 2)
            v = -v;
        ASSERT_EQ(FormatFixed(v, decimals), ReferenceFixed(v, decimals)) << v << " with " << decimals;
    }
}

// Short numbers are read without from_chars; they must give the very same double, sign of zero
// included, with either separator.
TEST(StrToFloat, ShortNumbersReadAsFromChars)
{
    TXorShift next{0x2545F4914F6CDD1Du};
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(next() % 17);
        std::string text = next() % 4 == 0 ? "-" : "";
        const auto point = static_cast<int>(next() % static_cast<std::uint64_t>(digits + 2)) - 1; // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + next() % 10);
        }
        if (point == digits)
            text += '.';
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        std::string comma = text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        ASSERT_EQ(std::bit_cast<std::uint64_t>(StrToFloatEx(text)), std::bit_cast<std::uint64_t>(expected)) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(StrToFloatEx(comma, TNumberFormat{","})),
                  std::bit_cast<std::uint64_t>(expected))
            << comma;
    }
}

TEST(DmsToDegree, FastPathAgreesWithSixDecimalText)
{
    for (int deg = 0; deg < 360; deg += 7)
        for (int mm = 0; mm < 60; mm += 13)
            for (int ss = 0; ss < 6000; ss += 997) {
                const double packed = deg + mm / 100.0 + ss / 1e6;
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.6f", packed);
                const std::string s = buf;
                const double d = std::stod(s.substr(0, s.find('.')));
                const double m = std::stod(s.substr(s.find('.') + 1, 2));
                const double sec = std::stod(s.substr(s.find('.') + 3, 4)) / 100;
                ASSERT_EQ(DMSToDegree(PackedDms{packed}), m / 60 + d + sec / 3600) << s;
            }
}
