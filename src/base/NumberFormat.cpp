// Number text in the user's format, independent of the process locale.
// Fixed notation rounds half away from zero on the exact binary value: a fast path through a
// 64-bit integer when the scaled value is clearly not a tie, else the decimal digits of
// std::to_chars carried by hand.

#include "base/NumberFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vm {

namespace {

constexpr std::array<double, 19> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                           1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

} // namespace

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
    char local[512];
    std::string heap;
    char* plainBuf = local;
    if (t.size() >= sizeof local) {
        heap.resize(t.size() + 1);
        plainBuf = heap.data();
    }
    struct Plain {
        char* data;
        std::size_t n = 0;
        void push_back(char c) { data[n++] = c; }
        std::size_t size() const { return n; }
    } plain{plainBuf};
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') {
        if (t[i] == '-')
            plain.push_back('-');
        ++i;
    }
    // Separators: "." always, the user's own, and "," as the group of "." (kind 0, 1, 2: ".", ",",
    // another user separator). The last separator is the decimal one; any before it must group
    // the digits in threes the way the program writes them.
    const bool userIsComma = sep == ",";
    const int userKind = sep == "." ? 0 : userIsComma ? 1 : 2;
    int mantissaDigits = 0;
    int fractionDigits = 0;     // digits after the last separator
    std::uint64_t mantissa = 0; // the digits read as an integer while there are at most 15
    int separators = 0;
    int firstKind = -1;        // kind of the first separator
    int lastKind = -1;         // kind of the last separator
    int firstRun = 0;          // digits before the first separator
    bool groupsOfThree = true; // every run between two separators has three digits
    std::size_t lastSepAt = 0; // where in `plain` the last separator stands
    while (i < t.size()) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++mantissaDigits;
            ++fractionDigits;
            ++i;
            continue;
        }
        int kind = -1;
        std::size_t len = 1;
        if (userKind == 2 && t.substr(i, sep.size()) == sep) {
            kind = 2;
            len = sep.size();
        } else if (c == '.') {
            kind = 0;
        } else if (c == ',') {
            kind = 1;
        } else {
            break;
        }
        if (separators == 0) {
            firstRun = fractionDigits;
            firstKind = kind;
        } else if (fractionDigits != 3 || lastKind != firstKind) {
            groupsOfThree = false; // the separator before this one grouped no three digits
        }
        lastKind = kind;
        ++separators;
        lastSepAt = plain.size();
        fractionDigits = 0;
        i += len;
    }
    if (mantissaDigits == 0)
        throw EConvertError(std::string(text));
    if (separators == 0) {
        fractionDigits = 0;
    } else {
        bool ok = false;
        if (separators == 1) {
            ok = lastKind == 0 || lastKind == userKind;
        } else {
            // "1,524,012.482" always; the user's own grouping ("1.524.012,482") as well.
            const int groupKind = firstKind;
            const bool plainGrouping = groupKind == 1 && lastKind == 0;
            const bool userGrouping = lastKind == userKind && groupKind == (userIsComma ? 0 : 1);
            ok = (plainGrouping || userGrouping) && groupsOfThree && firstRun >= 1 && firstRun <= 3 &&
                 fractionDigits >= 1;
        }
        if (!ok)
            throw EConvertError(std::string(text));
        std::memmove(plain.data + lastSepAt + 1, plain.data + lastSepAt, plain.size() - lastSepAt);
        plain.data[lastSepAt] = '.';
        ++plain.n;
    }
    const bool haveExponent = i < t.size() && (t[i] == 'e' || t[i] == 'E');
    if (haveExponent && separators > 1)
        throw EConvertError(std::string(text));
    if (haveExponent) {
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

    // Up to 15 digits without an exponent: the digits and the power of ten are exact doubles, so
    // one division rounds correctly, to the same double from_chars gives.
    if (mantissaDigits <= 15 && !haveExponent) {
        const double v = static_cast<double>(mantissa) / kPow10[static_cast<std::size_t>(fractionDigits)];
        return plain.data[0] == '-' ? -v : v;
    }

    double value = 0;
    const auto [ptr, ec] = std::from_chars(plain.data, plain.data + plain.size(), value);
    if (ec != std::errc() || ptr != plain.data + plain.size() || !std::isfinite(value))
        throw EConvertError(std::string(text));
    return value;
}

namespace {

/// Writes `digits` (no sign, no point) with `decimals` of them after the separator.
void AppendScaledDigits(std::string& out, std::string_view digits, int decimals, bool negative,
                        const TNumberFormat& fmt)
{
    const bool allZero = digits.find_first_not_of('0') == std::string_view::npos;
    if (negative && !allZero)
        out.push_back('-');
    const auto d = static_cast<std::size_t>(decimals);
    const std::size_t intLen = digits.size() > d ? digits.size() - d : 0;
    if (intLen == 0)
        out.push_back('0');
    else
        out.append(digits.substr(0, intLen));
    if (decimals > 0) {
        out.append(fmt.DecimalSeparator.empty() ? "." : fmt.DecimalSeparator);
        if (digits.size() < d)
            out.append(d - digits.size(), '0'); // leading zeros of the fraction
        out.append(digits.substr(intLen));
    }
}

constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

/// Writes exactly `count` decimal digits of `v` (with leading zeros) ending at `end`: in 32-bit
/// steps once the value fits, which are cheaper than 64-bit ones, and four digits per step, so
/// that each step waits for one division instead of two.
inline void WriteDigitsBackwards(char* end, std::uint64_t v, int count)
{
    for (; v > UINT32_MAX; count -= 2) {
        const auto pair = static_cast<std::size_t>(v % 100) * 2;
        v /= 100;
        end -= 2;
        std::memcpy(end, &kDigitPairs[pair], 2);
    }
    auto w = static_cast<std::uint32_t>(v);
    for (; count >= 4; count -= 4) {
        const std::uint32_t four = w % 10000;
        w /= 10000;
        end -= 4;
        std::memcpy(end, &kDigitPairs[four / 100 * 2], 2);
        std::memcpy(end + 2, &kDigitPairs[four % 100 * 2], 2);
    }
    for (; count >= 2; count -= 2) {
        const std::size_t pair = w % 100 * 2;
        w /= 100;
        end -= 2;
        std::memcpy(end, &kDigitPairs[pair], 2);
    }
    if (count == 1)
        *--end = static_cast<char>('0' + w);
}

constexpr std::array<std::uint64_t, 20> kPow10Int = [] {
    std::array<std::uint64_t, 20> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i)
        t[i] = t[i - 1] * 10;
    return t;
}();

/// Number of decimal digits of `v` (0 for 0): bit width times log10(2), then one comparison
/// settles a power of ten inside that binary range.
inline int DigitCount(std::uint64_t v)
{
    const int guess = std::bit_width(v) * 1233 >> 12;
    return guess + (v >= kPow10Int[static_cast<std::size_t>(guess)] ? 1 : 0);
}

/// The text of `n` scaled units with `decimals` places. `decimals` is an int, or a
/// std::integral_constant for the usual widths: then the divisions become multiplications and
/// the fraction's digit loop unrolls.
template <class Decimals> char* WriteScaled(char* p, std::uint64_t n, Decimals decimals, std::string_view sep)
{
    const std::uint64_t unit = kPow10Int[static_cast<std::size_t>(decimals)];
    const std::uint64_t whole = n / unit;
    const int wholeDigits = std::max(DigitCount(whole), 1);
    p += wholeDigits;
    WriteDigitsBackwards(p, whole, wholeDigits);
    if (decimals > 0) {
        if (sep.size() == 1)
            *p++ = sep.front();
        else
            p = std::copy(sep.begin(), sep.end(), p);
        p += decimals;
        WriteDigitsBackwards(p, n % unit, decimals);
    }
    return p;
}

template <int D> using Places = std::integral_constant<int, D>;

/// The double the text of `n` scaled units reads as: n < 4e15 and the scale are exact doubles,
/// so the quotient is correctly rounded.
inline double ScaledValue(std::uint64_t n, double scale, bool negative)
{
    if (n == 0)
        return 0.0;
    const double r = static_cast<double>(n) / scale;
    return negative ? -r : r;
}

/// What FormatFixed's text of `value` reads back as, by reading it (near ties, large values).
double ReadBackFixed(double value, int decimals);

[[gnu::always_inline]] inline char* FormatFixedImpl(char* out, double value, int decimals, const TNumberFormat& fmt,
                                                    double* roundedOut)
{
    if (decimals < 0)
        decimals = 0;
    const std::string_view sep = fmt.DecimalSeparator.empty() ? std::string_view(".") : fmt.DecimalSeparator;
    if (!std::isfinite(value)) {
        if (roundedOut)
            *roundedOut = value;
        const std::string_view t = std::isnan(value) ? "NaN" : value < 0 ? "-INF" : "INF";
        return std::copy(t.begin(), t.end(), out);
    }
    const bool negative = std::signbit(value);
    const double mag = std::fabs(value);

    // Fast path: an integer of scaled units that is clearly not a rounding tie.
    const auto rounded =
        decimals <= 15 ? RoundScaledClearOfTie(mag, kPow10[static_cast<std::size_t>(decimals)]) : std::nullopt;
    if (rounded) {
        const std::uint64_t n = *rounded;
        if (roundedOut)
            *roundedOut = ScaledValue(n, kPow10[static_cast<std::size_t>(decimals)], negative);
        char* p = out;
        if (negative && n != 0)
            *p++ = '-';
        switch (decimals) {
        case 0:
            return WriteScaled(p, n, Places<0>{}, sep);
        case 2:
            return WriteScaled(p, n, Places<2>{}, sep);
        case 3:
            return WriteScaled(p, n, Places<3>{}, sep);
        case 5:
            return WriteScaled(p, n, Places<5>{}, sep);
        case 6:
            return WriteScaled(p, n, Places<6>{}, sep);
        case 8:
            return WriteScaled(p, n, Places<8>{}, sep);
        default:
            return WriteScaled(p, n, decimals, sep);
        }
    }

    // Exact path: enough digits of the exact value to see a tie (a double near a tie at
    // `decimals` places differs from it by more than 1e-17 relative, well inside 20 extra digits).
    std::array<char, 400> buf;
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), mag, std::chars_format::fixed, decimals + 20);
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
    std::string text;
    AppendScaledDigits(text, digits, decimals, negative, fmt);
    if (roundedOut)
        *roundedOut = ReadBackFixed(value, decimals);
    return std::copy(text.begin(), text.end(), out);
}

double ReadBackFixed(double value, int decimals)
{
    std::string text;
    AppendFixed(text, value, decimals);
    double r = 0;
    std::from_chars(text.data(), text.data() + text.size(), r);
    return r + 0.0;
}

} // namespace

char* FormatFixedTo(char* out, double value, int decimals, const TNumberFormat& fmt)
{
    return FormatFixedImpl(out, value, decimals, fmt, nullptr);
}

char* FormatFixedTo(char* out, double value, int decimals, const TNumberFormat& fmt, double& rounded)
{
    return FormatFixedImpl(out, value, decimals, fmt, &rounded);
}

double RoundFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        return value;
    if (decimals <= 15) {
        const double scale = kPow10[static_cast<std::size_t>(decimals)];
        if (const auto n = RoundScaledClearOfTie(std::fabs(value), scale))
            return ScaledValue(*n, scale, std::signbit(value));
    }
    return ReadBackFixed(value, decimals);
}

void AppendFixed(std::string& out, double value, int decimals, const TNumberFormat& fmt)
{
    char local[512];
    const std::size_t need = FixedTextCapacity(decimals, fmt.DecimalSeparator.size());
    if (need <= sizeof local) {
        out.append(local, FormatFixedTo(local, value, decimals, fmt));
    } else {
        std::string big(need, '\0');
        big.resize(static_cast<std::size_t>(FormatFixedTo(big.data(), value, decimals, fmt) - big.data()));
        out += big;
    }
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
