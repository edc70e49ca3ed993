// A small subset of spreadsheet number formats: what our sheets write ("#0.000", "0.00",
// "#,##0.000", "0") and their near relatives. Rounding goes through the model's FormatFixed
// so the grid shows exactly what the result rows and the log print.

#include "sheet/WorksheetNumberFormat.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace vm {

namespace {

std::vector<std::string_view> SplitSections(std::string_view f)
{
    std::vector<std::string_view> out;
    bool quoted = false;
    std::size_t start = 0;
    // Splits on ';' outside quotes. A backslash outside quotes skips the next character, so an
    // escaped ';' stays in its section. The empty string gives one empty section, and a trailing
    // ';' gives an empty last section.
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '"')
            quoted = !quoted;
        else if (f[i] == '\\' && !quoted)
            ++i;
        else if (f[i] == ';' && !quoted) {
            out.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(f.substr(start));
    return out;
}

using ParsedSection = TsNumberFormatParsed::Section;

ParsedSection ParseSection(std::string_view s)
{
    ParsedSection p;
    bool afterPoint = false;
    bool digitsDone = false; // a literal after the digits closes the number
    // Literal text goes to Prefix until the first digit placeholder and to Suffix afterwards.
    auto literal = [&](std::string_view text) { (p.HasDigits ? p.Suffix : p.Prefix) += text; };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '"': {
            const std::size_t end = s.find('"', i + 1);
            // An unterminated quote takes the rest of the section as literal text.
            const std::size_t stop = end == std::string_view::npos ? s.size() : end;
            literal(s.substr(i + 1, stop - i - 1));
            i = stop;
            if (p.HasDigits)
                digitsDone = true;
            break;
        }
        case '\\':
            if (i + 1 < s.size())
                literal(s.substr(++i, 1));
            if (p.HasDigits)
                digitsDone = true;
            break;
        case '_':
            // '_' skips the character it pads with and stands in for it with one space. '*' skips
            // its fill character and adds nothing.
            ++i;
            literal(" ");
            break;
        case '*':
            ++i;
            break;
        case '[': {
            const std::size_t end = s.find(']', i);
            i = end == std::string_view::npos ? s.size() : end;
            break;
        }
        case '0':
        case '#':
        case '?':
            // Once literal text has followed the digits, a further placeholder is shown as itself.
            if (digitsDone) {
                literal(s.substr(i, 1));
                break;
            }
            p.HasDigits = true;
            // For "#,##0.000" the result is Grouping, MinIntDigits 1 and MaxDecimals = MinDecimals
            // = 3. For "0.0#" it is MinDecimals 1 and MaxDecimals 2.
            if (afterPoint) {
                ++p.MaxDecimals;
                if (c == '0')
                    p.MinDecimals = p.MaxDecimals;
            } else if (c == '0') {
                ++p.MinIntDigits;
            }
            break;
        case '.':
            // A point starts the decimals only after a placeholder or right before a 0 or #, so
            // ".00" formats while "No." stays literal.
            if (!digitsDone && !afterPoint &&
                (p.HasDigits || (i + 1 < s.size() && (s[i + 1] == '0' || s[i + 1] == '#')))) {
                afterPoint = true;
                p.HasDigits = true;
            } else {
                literal(".");
            }
            break;
        case ',':
            if (p.HasDigits && !afterPoint && !digitsDone)
                p.Grouping = true;
            else
                literal(",");
            break;
        case '%':
            p.Percent = true;
            literal("%");
            if (p.HasDigits)
                digitsDone = true;
            break;
        case 'E':
        case 'e':
        case 'd':
        case 'D':
        case 'm':
        case 'M':
        case 'y':
        case 'Y':
        case 'h':
        case 'H':
        case 's':
        case 'S':
            // Marks the whole section; letters inside quotes or after a backslash never reach this
            // case.
            p.Unsupported = true;
            break;
        default:
            literal(s.substr(i, 1));
            // A space after the digits does not close the number.
            if (p.HasDigits && c != ' ')
                digitsDone = true;
            break;
        }
    }
    return p;
}

} // namespace

std::string FormatNumberText(double value, std::string_view format, const TNumberFormat& fmt)
{
    return TsNumberFormatParsed(format).Format(value, fmt);
}

TsNumberFormatParsed::TsNumberFormatParsed(std::string_view format)
{
    // The empty string and "General" in any letter case leave FGeneral set.
    if (format.empty() || EqualsIgnoringAsciiCase(format, "General"))
        return;
    FGeneral = false;
    // Sections past the third are never chosen.
    for (std::string_view section : SplitSections(format)) {
        if (FSectionCount == 3)
            break;
        FSections[FSectionCount++] = ParseSection(section);
    }
}

std::string TsNumberFormatParsed::Format(double value, const TNumberFormat& fmt) const
{
    if (FGeneral || !std::isfinite(value))
        return FormatGeneral(value, fmt);
    const ParsedSection* section = &FSections[0];
    bool showSign = value < 0;
    // A negative value uses the second section when there is one, showing the magnitude only. Zero
    // uses the third section when there is one. Otherwise the first section is used, with a minus
    // sign for negatives.
    if (value < 0 && FSectionCount >= 2) {
        section = &FSections[1];
        showSign = false;
    } else if (value == 0 && FSectionCount >= 3) {
        section = &FSections[2];
    }
    const ParsedSection& p = *section;
    if (p.Unsupported)
        return FormatGeneral(value, fmt);
    // A section without placeholders shows only its literal text; a zero section of "\"-\"" shows
    // "-".
    if (!p.HasDigits)
        return p.Prefix + p.Suffix;

    static const TNumberFormat point{"."};
    std::string digits;
    // Digits are produced with '.' so the split below finds the point whatever the user's
    // separator. With "0.0%", 0.125 becomes 12.5 and is shown as "12.5%".
    AppendFixed(digits, std::fabs(value) * (p.Percent ? 100.0 : 1.0), p.MaxDecimals, point);
    const std::string_view all(digits);
    const std::size_t at = all.find('.');
    std::string_view intPart = all.substr(0, at);
    std::string_view frac = at == std::string_view::npos ? std::string_view{} : all.substr(at + 1);
    // Optional '#' decimals drop trailing zeros: "0.0#" turns 1.50 into "1.5", while "0.00" keeps
    // "1.50".
    while (static_cast<int>(frac.size()) > p.MinDecimals && frac.back() == '0')
        frac.remove_suffix(1);
    // With no required integer digit, "#.00" shows 0.5 as ".50".
    if (intPart == "0" && p.MinIntDigits == 0)
        intPart = {};
    // Pads to the required integer digits: "000" shows 7 as "007".
    const std::size_t zeros = static_cast<int>(intPart.size()) < p.MinIntDigits
                                  ? static_cast<std::size_t>(p.MinIntDigits) - intPart.size()
                                  : 0;
    // A value that rounds to all zeros gets no sign: -0.0004 with "0.000" shows "0.000".
    const bool allZero = all.find_first_not_of("0.") == std::string_view::npos;

    std::string out;
    out.reserve(p.Prefix.size() + p.Suffix.size() + all.size() + zeros + all.size() / 3 + 8);
    if (showSign && !allZero)
        out += '-';
    out += p.Prefix;
    const std::size_t intDigits = zeros + intPart.size();
    const std::string_view groupSep = fmt.DecimalSeparator == "," ? "." : ",";
    for (std::size_t k = 0; k < intDigits; ++k) {
        // A separator goes before every digit whose count of following digits is a multiple of 3.
        // For 7 digits that is before k=1 and k=4, giving "1,234,567".
        if (p.Grouping && k > 0 && (intDigits - k) % 3 == 0)
            out += groupSep;
        out += k < zeros ? '0' : intPart[k - zeros];
    }
    // "0.##" shows 1 as "1", not "1.": a lone separator reads as a typo.
    if (!frac.empty()) {
        out += fmt.DecimalSeparator;
        out += frac;
    }
    out += p.Suffix;
    return out;
}

} // namespace vm
