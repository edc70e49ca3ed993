// Angle conversions, plane formulas and text helpers.

#include "base/NumberFormat.h"
#include "base/TextCodec.h"
#include "model/SurveyTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

using namespace vm;

namespace {

// Angles are compared in degrees and lengths in metres; both tolerances sit far below the last
// decimal any formatter here writes.
constexpr double kAngleTolDeg = 1e-12;
constexpr double kLenTolM = 1e-9;

// Gives the UTF-8 text so that rows can be plain string literals. It defaults to the minus-sign
// style with a decimal point.
std::string Dms(double deg, TSeparatorType sep = TSeparatorType::stMinusSign, const char* decSep = ".")
{
    return DegreeToDMSTextUtf8(sep, deg, TNumberFormat{decSep});
}

} // namespace

// The name becomes the test's suffix through the lambda at the end of the instantiation. dms holds
// the packed DDD.MMSSss value, and degrees holds the decimal angle expected from it.
struct DmsToDegreeCase {
    const char* name;
    double dms;
    double degrees;
};

class DmsToDegree : public testing::TestWithParam<DmsToDegreeCase> {};

TEST_P(DmsToDegree, ReadsDigitsAsMinutesAndSeconds)
{
    // The first two decimals are read as minutes and the next four as seconds with hundredths. For
    // example, 123.453021 gives 123 + 45/60 + 30.21/3600 = 123.7583917.
    EXPECT_NEAR(DMSToDegree(PackedDms{GetParam().dms}), GetParam().degrees, kAngleTolDeg);
}

// Out-of-range digits are not rejected: 10.75 reads as 10° 75', which is 11.25. 45.29999999 first
// rounds to 45.300000 at six decimals, giving 45° 30' = 45.5.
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

// The digits DMSToDegree reads, which the input analysis checks against 60.
TEST(DmsFields, MinutesAndSecondsAsTyped)
{
    // DmsFields returns the digits as typed, with no carry and no check against 60. 212.3377 gives
    // 33 minutes and 77 seconds, and 90.6 gives 60 minutes.
    const struct {
        double dms;
        int minutes;
        double seconds;
    } cases[] = {{212.3377, 33, 77}, {90.6, 60, 0}, {359.595999, 59, 59.99},
                 {10.75, 75, 0},     {-0.3, 30, 0}, {45.29999999, 30, 0}};
    for (const auto& c : cases) {
        const TDmsFields f = DmsFields(PackedDms{c.dms});
        EXPECT_EQ(f.minutes, c.minutes) << c.dms;
        EXPECT_NEAR(f.seconds, c.seconds, 1e-12) << c.dms;
    }
}

TEST(FormatAzimuth, AFullTurnIsWrittenAsZero)
{
    // A value that rounds to 360.0 at the requested decimals is written as 0. 359.99999 at five
    // decimals becomes 0.00000, while 359.99998 stays as it is.
    const struct {
        double degrees;
        int decimals;
        const char* text;
    } cases[] = {{359.9999972, 5, "0.00000"},
                 {359.99999, 5, "0.00000"},
                 {359.99998, 5, "359.99998"},
                 {359.9999996, 6, "0.000000"},
                 {359.999985, 6, "359.999985"},
                 {180.25, 5, "180.25000"},
                 {0, 5, "0.00000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAzimuth(c.degrees, c.decimals), c.text) << c.degrees;
        // RoundAzimuth must equal the number the text reads back as, so 360 folds to 0 in the
        // value as well as in the text.
        EXPECT_EQ(RoundAzimuth(c.degrees, c.decimals), StrToFloatEx(c.text)) << "the value the text reads as";
    }
    EXPECT_EQ(FormatAzimuth(12.5, 5, TNumberFormat{","}), "12,50000");
}

struct DmsTextCase {
    const char* name;
    double degrees;
    const char* text;
};

class DegreeToText : public testing::TestWithParam<DmsTextCase> {};

TEST_P(DegreeToText, MinusSignStyle)
{
    // The UTF-8 helper and both UTF-16 entry points must give the same text for each row.
    EXPECT_EQ(Dms(GetParam().degrees), GetParam().text);
    const std::u16string utf16 = Utf8ToUtf16(GetParam().text);
    EXPECT_EQ(DegreeToDMSText(TSeparatorType::stMinusSign, GetParam().degrees), utf16);
    EXPECT_EQ(DegreeToDMSTextEx(TSeparatorType::stMinusSign, GetParam().degrees), utf16);
}

// The UTF-16 entry points give the UTF-8 text in every style; the one that joins its pieces in
// UTF-16 agrees, minus signs, carries and the user's separator included.
TEST_P(DegreeToText, Utf16TextsAgreeInEveryStyle)
{
    // Three styles times two decimal separators gives six combinations for each row.
    for (const auto sep : {TSeparatorType::stMinusSign, TSeparatorType::stCharSign, TSeparatorType::stSymbolSign})
        for (const char* decSep : {".", ","}) {
            const TNumberFormat fmt{decSep};
            const std::u16string text = DegreeToDMSText(sep, GetParam().degrees, fmt);
            EXPECT_EQ(text, Utf8ToUtf16(DegreeToDMSTextUtf8(sep, GetParam().degrees, fmt)));
            EXPECT_EQ(DegreeToDMSTextEx(sep, GetParam().degrees, fmt), text);
        }
}

// Worked row: 0.456789 × 60 = 27.40734, so 27'. Then 0.40734 × 60 = 24.44", which rounds to 24.4.
// In the carry row, 10.99999 gives 59' 59.964", which would round to 60.0 and so carries into
// 11-00'00.0.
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
    // The symbol style puts U+00B0 after the degrees, and this is C2 B0 in UTF-8.
    EXPECT_EQ(DegreeToDMSTextEx(TSeparatorType::stSymbolSign, 123.456789), u"123\u00B027'24.4\"");
    EXPECT_EQ(DegreeToDMSText(TSeparatorType::stSymbolSign, 0.5, TNumberFormat{","}), u"0\u00B030'00,0\"");
    EXPECT_EQ(Dms(123.456789, TSeparatorType::stSymbolSign), "123\xC2\xB0"
                                                             "27'24.4\"");
    EXPECT_EQ(Dms(123.456789, TSeparatorType::stMinusSign, ","), "123-27'24,4\"");
}

TEST(Azimuth, NextAzimuthFoldPoints)
{
    // The rows pin where the sum of the previous azimuth and the angle folds by 180. 90 after 0
    // gives 270, 180 after 0 gives 0, and 270 after 270 gives 360, not 0. Angles of 1000 and -720
    // give what 280 and 0 would.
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
    // 360 itself is allowed here, as the 540 row shows. NormalizeAzimuth must stay below 360 even
    // for -1e-18, where adding 360 in double arithmetic already rounds to exactly 360.
    for (const double angle : {1e300, -1e300, 1.7e308, 4e15 + 0.5, -1e-300, 359.99999999999999})
        for (const double prev : {0.0, 180.0, 359.999999999, 1e300}) {
            const double az = FindNextAzimuth(angle, prev);
            EXPECT_TRUE(az >= 0 && az <= 360) << angle << " after " << prev << " gave " << az;
        }
    for (const double v : {-1e-18, 360.0, 720.0, -360.0, 1e300})
        EXPECT_TRUE(NormalizeAzimuth(v) >= 0 && NormalizeAzimuth(v) < 360) << v;
    EXPECT_EQ(NormalizeAzimuth(-90), 270);
    // Normalizing -360 must yield +0, not -0, so no text of it shows a minus sign.
    EXPECT_FALSE(std::signbit(NormalizeAzimuth(-360)));
}

TEST(Azimuth, FromCoordinates)
{
    // A rise in the third argument over the first reads as 0-ward (north), and a rise in the
    // fourth over the second reads as 90. The azimuth turns clockwise from the first axis.
    EXPECT_NEAR(FindAzimuth(0, 0, 0, 1), 90, kAngleTolDeg);
    EXPECT_NEAR(FindAzimuth(0, 0, -1, 0), 180, kAngleTolDeg);
    EXPECT_NEAR(FindAzimuth(0, 0, 0, -1), 270, kAngleTolDeg);
    EXPECT_NEAR(FindAzimuth(0, 0, 1, 1), 45, kAngleTolDeg);
    // Coincident points give +0. The -0.0 case below guards against an atan2 of a negative zero
    // leaking a minus sign.
    const double same = FindAzimuth(5, 5, 5, 5);
    EXPECT_EQ(same, 0.0);
    EXPECT_FALSE(std::signbit(same));
    EXPECT_FALSE(std::signbit(FindAzimuth(0, 0, 1, -0.0)));
}

TEST(PlaneFormulas, LatitudeDepartureDistance)
{
    // Latitude is distance × cos(azimuth) and departure is distance × sin(azimuth). So 60° over 10
    // gives 5, and 180° gives -10.
    EXPECT_NEAR(FindLatitude(60, 10), 5, kLenTolM);
    EXPECT_NEAR(FindDeparture(30, 10), 5, kLenTolM);
    EXPECT_NEAR(FindLatitude(180, 10), -10, kLenTolM);
    EXPECT_NEAR(FindDistance(0, 0, 3, 4), 5, kLenTolM);
    // Squares of coordinates near 1.4e154 overflow; the distance does not.
    EXPECT_DOUBLE_EQ(FindDistance(1.4e154, 0, 0, 1.4e154), std::hypot(1.4e154, 1.4e154));
}

TEST(DmsToDegree, FastPathAgreesWithSixDecimalText)
{
    // The steps cover degrees 0 to 357, minutes 0 to 52 and hundredths of seconds 0 to 5982, so
    // every sampled field stays in range.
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
                // Exact equality, not a tolerance. The reference adds minutes/60 to degrees before
                // seconds/3600, so it matches bit for bit only when summed in that order.
                ASSERT_EQ(DMSToDegree(PackedDms{packed}), m / 60 + d + sec / 3600) << s;
            }
}

// The field helpers of the angle conversions, step by step: an empty delimiter is ",", a
// delimiter of more than one character never matches a character, the count wraps at 8 bits.
TEST(TextHelpers, CountParts)
{
    // A text with no delimiter counts 0, not 1, while one or more delimiters count delimiters + 1.
    // So 254 dots give 255, and 255 dots give 256, which wraps to 0.
    const struct {
        std::string text, delim;
        int count;
    } cases[] = {
        {"a,b,c", "", 3},
        {"a,b,c", ",", 3},
        {"abc", ",", 0},
        {"", ",", 0},
        {"", "", 0},
        {",", ",", 2},
        {"a::b", "::", 0},
        {"a:b", "::", 0},
        {"123.4567", ".", 2},
        {std::string(254, '.'), ".", 255},
        {std::string(255, '.'), ".", 0}, // 256 fields kept in 8 bits
        {std::string(256, '.'), ".", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountParts(c.text, c.delim), c.count) << '"' << c.text << "\" \"" << c.delim << '"';
}

TEST(TextHelpers, Parse)
{
    // Fields are numbered from 1. A request of zero or below, or past the last field, gives an
    // empty string, while request 1 on a text with no delimiter gives the whole text. The largest
    // int simply asks past the end.
    const struct {
        std::string text;
        int req;
        std::string delim, field;
    } cases[] = {
        {"123.4567", 1, ".", "123"}, // how the angle conversions call it
        {"a,b,c", 2, "", "b"},       {"a,b,c", 3, ",", "c"},     {"a,b", 3, ",", ""},   {"abc", 1, ".", "abc"},
        {"abc", 0, ".", ""},         {"abc", -5, ".", ""},       {"", 1, ",", ""},      {",b", 1, ",", ""},
        {",b", 2, ",", "b"},         {"a,,c", 2, ",", ""},       {"a,,c", 3, ",", "c"}, {"a::b::c", 2, "::", "b"},
        {"a::b", 3, "::", ""},       {"a", 2147483647, ",", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text, c.req, c.delim), c.field) << '"' << c.text << "\" " << c.req << " \"" << c.delim << '"';
}
