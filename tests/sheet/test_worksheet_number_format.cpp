/*
 * Checks that FormatNumberText and TsNumberFormatParsed render doubles under spreadsheet-style
 * number format codes with a chosen decimal separator. Each FormatCase row is one parameter, and
 * its name field also becomes the generated test name, so names must be unique identifiers. The
 * final test parses one format with positive, negative and zero sections and reuses it for several
 * values and separators.
 */
#include "sheet/WorksheetNumberFormat.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

// One table row: value formatted with format and decimalSep must equal expected.
struct FormatCase {
    const char* name;
    double value;
    const char* format;
    const char* decimalSep;
    const char* expected;
};

class NumberFormatTest : public ::testing::TestWithParam<FormatCase> {};

// TNumberFormat carries the decimal separator. Under "," the grouping mark becomes ".", as
// ThousandsCommaLocale gives "1.234,50".
TEST_P(NumberFormatTest, Renders)
{
    const auto& c = GetParam();
    // From the table: 2.0005 under "0.000" rounds half away from zero to 2.001. -0.0004 under
    // "0.000" rounds to zero and loses its sign. "0.00E+00" is not expanded, so 1500 prints in
    // General form. A fourth section is not used for numbers.
    EXPECT_EQ(FormatNumberText(c.value, c.format, TNumberFormat{c.decimalSep}), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Formats, NumberFormatTest, ::testing::Values(
    FormatCase{"AngleSixDecimals",      90.3,          "#0.000000", ".", "90.300000"},
    FormatCase{"DistanceFourDecimals",  123.45678,     "#0.0000",   ".", "123.4568"},
    FormatCase{"UtmNorthing",           1524191.5114,  "#0.000",    ".", "1524191.511"},
    FormatCase{"HalfAwayFromZero",      2.0005,        "0.000",     ".", "2.001"},
    FormatCase{"NegativeKeepsSign",     -0.25,         "0.00",      ".", "-0.25"},
    FormatCase{"NegativeZeroNoSign",    -0.0004,       "0.000",     ".", "0.000"},
    FormatCase{"LeadingZeroForced",     0.5,           "#0.000",    ".", "0.500"},
    FormatCase{"HashIntegerDropsZero",  0.5,           "#.00",      ".", ".50"},
    FormatCase{"Thousands",             1524191.5114,  "#,##0.000", ".", "1,524,191.511"},
    FormatCase{"ThousandsSmall",        12.3,          "#,##0.000", ".", "12.300"},
    FormatCase{"ThousandsCommaLocale",  1234.5,        "#,##0.00",  ",", "1.234,50"},
    FormatCase{"CommaDecimal",          1.5,           "0.000",     ",", "1,500"},
    FormatCase{"IntegerFormat",         7.5,           "0",         ".", "8"},
    FormatCase{"OptionalDecimals",      1.5,           "0.##",      ".", "1.5"},
    FormatCase{"OptionalDecimalsWhole", 1.0,           "0.##",      ".", "1"},
    FormatCase{"General",               0.1,           "General",   ".", "0.1"},
    FormatCase{"EmptyIsGeneral",        90.3,          "",          ".", "90.3"},
    FormatCase{"Percent",               0.125,         "0.0%",      ".", "12.5%"},
    FormatCase{"QuotedSuffix",          3.0,           "0.0\" m\"", ".", "3.0 m"},
    FormatCase{"NegativeSection",       -2.5,          "0.0;(0.0)", ".", "(2.5)"},
    FormatCase{"ZeroSection",           0.0,           "0.0;-0.0;\"-\"", ".", "-"},
    FormatCase{"ExponentFallsBack",     1500.0,        "0.00E+00",  ".", "1500"},
    FormatCase{"GroupedLeadingZeros",   5.0,           "00,000",    ".", "00,005"},
    FormatCase{"GroupedNegative",       -1234567.0,    "#,##0",     ".", "-1,234,567"},
    FormatCase{"NoDigitsLiteralOnly",   7.0,           "\"n/a\"",   ".", "n/a"},
    FormatCase{"FourthSectionIgnored",  0.0,           "0;0;\"z\";@", ".", "z"}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(NumberFormat, OneParsedFormatServesManyValues)
{
    // Sections split at ';'. The positive "#,##0.0" turns 1234567.25 into 1,234,567.3, and the
    // negative "(0.00)" prints -2.5 as (2.50) with no minus. The quoted zero section prints "-".
    const TsNumberFormatParsed parsed("#,##0.0;(0.00);\"-\"");
    EXPECT_EQ(parsed.Format(1234567.25), "1,234,567.3");
    EXPECT_EQ(parsed.Format(-2.5), "(2.50)");
    EXPECT_EQ(parsed.Format(0.0), "-");
    EXPECT_EQ(parsed.Format(2.5, TNumberFormat{","}), "2,5");
    EXPECT_EQ(parsed.Format(1234567.25, TNumberFormat{","}), "1.234.567,3");
    EXPECT_EQ(TsNumberFormatParsed().Format(0.1), "0.1") << "no format string is General";
}

} // namespace
} // namespace vm
