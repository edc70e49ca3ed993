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

struct ParsedSection {
    std::string Prefix, Suffix; // literal text around the digits
    int MinIntDigits = 0;
    int MinDecimals = 0;
    int MaxDecimals = 0;
    bool Grouping = false;
    bool Percent = false;
    bool HasDigits = false;
    bool Unsupported = false; // exponent or date codes
};

ParsedSection ParseSection(std::string_view s)
{
    ParsedSection p;
    bool afterPoint = false;
    bool digitsDone = false; // a literal after the digits closes the number
    auto literal = [&](std::string_view text) { (p.HasDigits ? p.Suffix : p.Prefix) += text; };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '"': {
            const std::size_t end = s.find('"', i + 1);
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
            if (digitsDone) {
                literal(s.substr(i, 1));
                break;
            }
            p.HasDigits = true;
            if (afterPoint) {
                ++p.MaxDecimals;
                if (c == '0')
                    p.MinDecimals = p.MaxDecimals;
            } else if (c == '0') {
                ++p.MinIntDigits;
            }
            break;
        case '.':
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
            p.Unsupported = true;
            break;
        default:
            literal(s.substr(i, 1));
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
    if (format.empty() || EqualsIgnoringAsciiCase(format, "General") || !std::isfinite(value))
        return FormatGeneral(value, fmt);
    const auto sections = SplitSections(format);
    std::string_view section = sections[0];
    bool showSign = value < 0;
    if (value < 0 && sections.size() >= 2) {
        section = sections[1];
        showSign = false;
    } else if (value == 0 && sections.size() >= 3) {
        section = sections[2];
    }
    const ParsedSection p = ParseSection(section);
    if (p.Unsupported)
        return FormatGeneral(value, fmt);
    if (!p.HasDigits)
        return p.Prefix + p.Suffix;

    const double shown = std::fabs(value) * (p.Percent ? 100.0 : 1.0);
    std::string digits = FormatFixed(shown, p.MaxDecimals, TNumberFormat{"."});
    const std::size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = point == std::string::npos ? std::string{} : digits.substr(point + 1);
    while (static_cast<int>(frac.size()) > p.MinDecimals && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (intPart == "0" && p.MinIntDigits == 0)
        intPart.clear();
    if (static_cast<int>(intPart.size()) < p.MinIntDigits)
        intPart.insert(0, static_cast<std::size_t>(p.MinIntDigits) - intPart.size(), '0');
    if (p.Grouping) {
        const std::string sep = fmt.DecimalSeparator == "," ? "." : ",";
        for (int pos = static_cast<int>(intPart.size()) - 3; pos > 0; pos -= 3)
            intPart.insert(static_cast<std::size_t>(pos), sep);
    }
    const bool allZero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
    std::string out;
    if (showSign && !allZero)
        out += '-';
    out += p.Prefix;
    out += intPart;
    // "0.##" shows 1 as "1", not "1.": a lone separator reads as a typo.
    if (!frac.empty()) {
        out += fmt.DecimalSeparator;
        out += frac;
    }
    out += p.Suffix;
    return out;
}

} // namespace vm
