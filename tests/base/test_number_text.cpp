// Numbers as text in the user's format, and the UTF-8 and UTF-16 conversions.

#include "base/NumberFormat.h"
#include "base/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <locale>
#include <string>
#include <string_view>

using namespace vm;

// The sep field is the user's decimal separator handed to TNumberFormat; value is only compared
// when ok is true.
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
        // A refused text must throw EConvertError, and the message must contain the text itself so
        // the user sees what was rejected.
        try {
            StrToFloatEx(p.text, TNumberFormat{p.sep});
            ADD_FAILURE() << "accepted " << p.text;
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(p.text), std::string::npos) << "message names the text";
        }
    }
}

// A point is read as decimal even where the user's separator is something else, but a comma is not
// read where the point is decimal; a comma only groups in threes and only when a fractional part
// follows, so "1,524,012.482" reads 1524012.482 while "1,524,012", "12,34.5" and "1,524." are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToFloat,
    testing::Values(
        ParseCase{"blankIsZero", "   ", ".", true, 0}, ParseCase{"emptyIsZero", "", ".", true, 0},
        ParseCase{"plain", "100.010", ".", true, 100.01}, ParseCase{"trimmed", " \t12.5 ", ".", true, 12.5},
        ParseCase{"signs", "-3.5", ".", true, -3.5}, ParseCase{"plusSign", "+7", ".", true, 7},
        ParseCase{"exponent", "1.5e-3", ".", true, 0.0015}, ParseCase{"exponentUpper", "2E2", ".", true, 200},
        ParseCase{"trailingSeparator", "5.", ".", true, 5}, ParseCase{"leadingSeparator", ".5", ".", true, 0.5},
        ParseCase{"decimalComma", "1234,5", ",", true, 1234.5},
        // Files and pastes from a machine with the other separator.
        ParseCase{"pointWhereCommaIsDecimal", "1524310.905", ",", true, 1524310.905},
        ParseCase{"pointWhereUtf8SeparatorIsDecimal", "-12.5", "\xd9\xab", true, -12.5},
        ParseCase{"utf8Separator",
                  "12\xd9\xab"
                  "5",
                  "\xd9\xab", true, 12.5},
        ParseCase{"commaWherePointIsDecimal", "1,5", ".", false, 0},
        ParseCase{"commaThreeDigitsIsNoGrouping", "1,524", ".", false, 0},
        ParseCase{"commaOfThreeDigitsIsDecimal", "1,524", ",", true, 1.524},
        ParseCase{"pointOfThreeDigitsIsDecimal", "1.524", ",", true, 1.524},
        // The program's own grouped coordinates copied back.
        ParseCase{"grouped", "1,524,012.482", ".", true, 1524012.482},
        ParseCase{"groupedNegative", "-1,524,012.482", ".", true, -1524012.482},
        ParseCase{"groupedOneGroup", "1,234.5", ".", true, 1234.5},
        ParseCase{"groupedWhereCommaIsDecimal", "1,524,012.482", ",", true, 1524012.482},
        ParseCase{"usersGrouping", "1.524.012,482", ",", true, 1524012.482},
        ParseCase{"utf8SeparatorsGrouping",
                  "1,524\xd9\xab"
                  "5",
                  "\xd9\xab", true, 1524.5},
        ParseCase{"usersGroupingWherePointIsDecimal", "1.524.012,482", ".", false, 0},
        ParseCase{"groupedWithoutDecimals", "1,524,012", ".", false, 0},
        ParseCase{"pointsGroupedWithoutDecimals", "1.524.012", ",", false, 0},
        ParseCase{"groupedEmptyFraction", "1,524.", ".", false, 0}, ParseCase{"groupOfTwo", "12,34.5", ".", false, 0},
        ParseCase{"groupOfFour", "1,5240.5", ".", false, 0}, ParseCase{"firstGroupOfFour", "1524,012.5", ".", false, 0},
        ParseCase{"leadingGroupSeparator", ",524.5", ".", false, 0},
        ParseCase{"mixedGroups", "1,524.012,482", ",", false, 0},
        ParseCase{"groupedWithExponent", "1,524.5e3", ".", false, 0},
        ParseCase{"twoSeparators", "1.2.3", ".", false, 0}, ParseCase{"loneDot", ".", ".", false, 0},
        ParseCase{"inf", "inf", ".", false, 0}, ParseCase{"nan", "nan", ".", false, 0},
        ParseCase{"hex", "0x10", ".", false, 0}, ParseCase{"letters", "abc", ".", false, 0},
        ParseCase{"danglingExponent", "1e", ".", false, 0}, ParseCase{"overflow", "1e999", ".", false, 0},
        ParseCase{"innerBlank", "1 000", ".", false, 0}),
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
    // A comma decimal point with groups of three installed as the global locale: the plain
    // FormatFixed and StrToFloatEx calls must still use a point and no grouping, and only an
    // explicit TNumberFormat brings in the comma.
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(FormatFixed(1234.5, 2, TNumberFormat{","}), "1234,50");
    EXPECT_DOUBLE_EQ(StrToFloatEx("1234.5"), 1234.5);
    // Restores the global locale so later tests do not run under the comma one.
    std::locale::global(old);
}

TEST(TextCodec, Utf8RoundTripAndBoundaries)
{
    const std::string thai = "\xE0\xB8\x81\xE0\xB8\x82"; // two Thai letters
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(thai)), thai);
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u); // surrogate pair
    EXPECT_EQ(Utf8ToUtf16("\xFF"), u"\uFFFD");
    // Two bytes of a three-byte sequence give one replacement character for each byte.
    EXPECT_EQ(Utf8ToUtf16("\xE0\xB8"), u"\uFFFD\uFFFD"); // cut sequence
    // Each Thai letter takes three bytes, so a limit of 4 stops before the cut second letter and
    // gives 3.
    EXPECT_EQ(Utf8PrefixLength(thai, 4), 3u);
}

namespace {

/// Reference fixed notation: exact decimal digits from to_chars, rounded half away by hand.
std::string ReferenceFixed(double v, int decimals)
{
    char buf[400];
    // Fixed notation with decimals + 30 digits gives enough digits that the one just after the cut
    // decides the rounding, e.g. 0.125 with 2 decimals gives "0.125000…", kept digits "012" and
    // next digit '5'.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, decimals + 30);
    std::string s(buf, r.ptr);
    const auto dot = s.find('.');
    // Integer and kept fraction digits joined without the point, so rounding up is one carry
    // through a single digit string.
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, static_cast<std::size_t>(decimals));
    if (s[dot + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        std::size_t k = digits.size();
        // Trailing nines turn to zeros and carry left; if every digit was nine a leading "1" is
        // added, e.g. 9.9999999996 at 8 decimals: "999999999" becomes "1000000000", printed as
        // "10.00000000".
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k - 1];
    }
    // Taken after the carry, so a prepended "1" lengthens the integer part rather than the
    // fraction.
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    if (decimals > 0)
        out += "." + digits.substr(intLen);
    // The minus is only written when a non-zero digit is left, matching FormatFixed's cases for
    // -0.0 and tiny negatives.
    if (std::signbit(v) && out.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

/// A small repeatable stream of 64-bit numbers for the randomised comparisons.
struct TXorShift {
    std::uint64_t state;
    std::uint64_t operator()()
    {
        // A zero state would stay zero forever, so each seed used here is non-zero.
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
    // A fixed seed makes each run and failure repeatable; decimals run 0 to 15 and the scale 10^-6
    // to 10^10.
    TXorShift next{0x9E3779B97F4A7C15u};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(next() % 16);
        const double scale = std::pow(10.0, static_cast<double>(next() % 17) - 6);
        double v = static_cast<double>(next() % 100000000) / 1e8 * scale;
        if (i % 3 == 0) // exact ties at this many decimals
            v = (std::floor(v * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
        if (next() % 2)
            v = -v;
        // ASSERT stops at the first mismatch, printing the value and the decimals.
        ASSERT_EQ(FormatFixed(v, decimals), ReferenceFixed(v, decimals)) << v << " with " << decimals;
    }
}

// The rounded value is the very double the written text reads as (so an output showing the value
// shows what the text says), and writing it gives that text again; near ties and large values
// included.
TEST(Fixed, RoundedValueIsWhatTheTextReads)
{
    TXorShift next{0xD1B54A32D192ED03u};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(next() % 16);
        // The scale reaches 10^16 here, larger than in the comparison above.
        const double scale = std::pow(10.0, static_cast<double>(next() % 23) - 6);
        double v = static_cast<double>(next() % 100000000) / 1e8 * scale;
        if (i % 3 == 0)
            v = (std::floor(v * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
        if (next() % 2)
            v = -v;
        const std::string text = FormatFixed(v, decimals);
        double read = 0;
        // The text read back by from_chars is the reference: RoundFixed must give that double bit
        // for bit, so a sign of zero or one unit in the last place counts as a difference.
        std::from_chars(text.data(), text.data() + text.size(), read);
        const double rounded = RoundFixed(v, decimals);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(rounded), std::bit_cast<std::uint64_t>(read))
            << v << " with " << decimals << " reads " << text;
        ASSERT_EQ(FormatFixed(rounded, decimals), text) << v << " with " << decimals;
        std::array<char, FixedTextCapacity(15, 1)> buf;
        double written = 0;
        // FormatFixedTo writes into the caller's buffer, returns the end of the text and sets
        // written to the rounded value, which must equal both FormatFixed's text and the value
        // read back.
        const char* end = FormatFixedTo(buf.data(), v, decimals, {}, written);
        ASSERT_EQ(std::string_view(buf.data(), static_cast<std::size_t>(end - buf.data())), text);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(written), std::bit_cast<std::uint64_t>(read)) << v;
    }
    // NaN and infinities pass through RoundFixed unchanged.
    EXPECT_TRUE(std::isnan(RoundFixed(NAN, 5)));
    EXPECT_EQ(RoundFixed(-INFINITY, 5), -INFINITY);
}

// Short numbers are read without from_chars; they must give the very same double, sign of zero
// included, with either separator.
TEST(StrToFloat, ShortNumbersReadAsFromChars)
{
    TXorShift next{0x2545F4914F6CDD1Du};
    for (int i = 0; i < 200000; ++i) {
        // Texts of 1 to 17 digits, a minus in about one in four, and a point at any place or none,
        // e.g. 3 digits with point 0 gives ".123" and with point 3 gives "123.".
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
        // Compared as bits, so "-0.0" must read as negative zero; the comma copy must read the
        // same through a "," separator.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(StrToFloatEx(text)), std::bit_cast<std::uint64_t>(expected)) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(StrToFloatEx(comma, TNumberFormat{","})),
                  std::bit_cast<std::uint64_t>(expected))
            << comma;
    }
}
