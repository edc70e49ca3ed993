// Number text in the user's format, independent of the process locale.
// Fixed notation rounds half away from zero on the exact binary value: a fast path through a
// 64-bit integer when the scaled value is far from a tie, else the decimal digits of
// std::to_chars carried by hand.

#include "NumberFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vm {

std::string_view TrimText(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    return text.substr(b, e - b);
}

double StrToFloatEx(std::string_view text, const TNumberFormat& fmt)
{
    const std::string_view t = TrimText(text);
    if (t.empty())
        return 0.0;
    const std::string_view sep = fmt.DecimalSeparator.empty() ? std::string_view(".") : fmt.DecimalSeparator;

    // Rewrite into the plain form "[-]digits[.digits][e[+-]digits]", checking the shape on the way.
    std::string plain;
    plain.reserve(t.size());
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') {
        if (t[i] == '-')
            plain.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    bool haveSep = false;
    while (i < t.size()) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            ++mantissaDigits;
            ++i;
        } else if (!haveSep && t.substr(i, sep.size()) == sep) {
            plain.push_back('.');
            haveSep = true;
            i += sep.size();
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        throw EConvertError(std::string(text));
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            plain.push_back(t[i++]);
        int expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            plain.push_back(t[i++]);
            ++expDigits;
        }
        if (expDigits == 0)
            throw EConvertError(std::string(text));
    }
    if (i != t.size())
        throw EConvertError(std::string(text));

    double value = 0;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(value))
        throw EConvertError(std::string(text));
    return value;
}

namespace {

constexpr std::array<double, 19> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                           1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                           1e14, 1e15, 1e16, 1e17, 1e18};

void AppendUnsigned(std::string& out, std::uint64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

/// Writes the digits `digits` (no sign, no point) with `decimals` of them after the separator.
void AppendScaledDigits(std::string& out, std::string_view digits, int decimals, bool negative,
                        const TNumberFormat& fmt)
{
    bool allZero = digits.find_first_not_of('0') == std::string_view::npos;
    if (negative && !allZero)
        out.push_back('-');
    const auto d = static_cast<std::size_t>(decimals);
    std::size_t intLen = digits.size() > d ? digits.size() - d : 0;
    if (intLen == 0)
        out.push_back('0');
    else
        out.append(digits.substr(0, intLen));
    if (decimals > 0) {
        out.append(fmt.DecimalSeparator.empty() ? "." : fmt.DecimalSeparator);
        for (std::size_t k = digits.size(); k < d; ++k)
            out.push_back('0'); // leading zeros of the fraction
        out.append(digits.substr(intLen));
    }
}

} // namespace

void AppendFixed(std::string& out, double value, int decimals, const TNumberFormat& fmt)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value)) {
        out.append(std::isnan(value) ? "NaN" : value < 0 ? "-INF" : "INF");
        return;
    }
    const bool negative = std::signbit(value);
    const double mag = std::fabs(value);

    // Fast path: the scaled value fits an integer and is far from a rounding tie.
    if (decimals <= 12) {
        const double scaled = mag * kPow10[static_cast<std::size_t>(decimals)];
        if (scaled < 1e12) {
            const double fl = std::floor(scaled);
            const double frac = scaled - fl;
            if (std::fabs(frac - 0.5) > 1e-3) {
                const auto n = static_cast<std::uint64_t>(fl) + (frac > 0.5 ? 1u : 0u);
                std::string digits;
                AppendUnsigned(digits, n);
                AppendScaledDigits(out, digits, decimals, negative, fmt);
                return;
            }
        }
    }

    // Exact path: enough digits of the exact value to see a tie (a double near a tie at
    // `decimals` places differs from it by more than 1e-17 relative, well inside 20 extra digits).
    std::array<char, 400> buf;
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), mag, std::chars_format::fixed,
                                 decimals + 20);
    std::string digits;
    digits.reserve(static_cast<std::size_t>(r.ptr - buf.data()));
    for (const char* p = buf.data(); p < r.ptr; ++p)
        if (*p != '.')
            digits.push_back(*p);
    const bool roundUp = digits[digits.size() - 20] >= '5';
    digits.resize(digits.size() - 20);
    if (roundUp) {
        std::size_t k = digits.size();
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k - 1];
    }
    AppendScaledDigits(out, digits, decimals, negative, fmt);
}

std::string FormatFixed(double value, int decimals, const TNumberFormat& fmt)
{
    std::string s;
    AppendFixed(s, value, decimals, fmt);
    return s;
}

std::string FormatGeneral(double value, const TNumberFormat& fmt)
{
    std::array<char, 64> buf;
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    std::string s(buf.data(), r.ptr);
    if (const auto p = s.find('.'); p != std::string::npos)
        s.replace(p, 1, fmt.DecimalSeparator.empty() ? "." : fmt.DecimalSeparator);
    return s;
}

} // namespace vm
