// Decoding follows the Intel SDM description of the double-extended format (vol. 1, 4.2.2 and
// table 8-3). Rounding to decimals works on the exact value significand * 2^e with 128-bit
// integers, so no intermediate rounding to double occurs; std::from_chars then rounds the decimal
// result once, correctly, to a double.
#include "project/Extended80.h"

#include "base/ByteOrder.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace vm {

namespace {

constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;
constexpr int kSignificandBits = 63; ///< fraction bits below the explicit integer bit
constexpr int kMaxDecimals = 18;     ///< 10^18 * 2^64 still fits in 128 bits

struct TParts {
    bool negative;
    int exponent; ///< biased
    std::uint64_t significand;
};

TParts Split(std::span<const std::uint8_t, 10> b) noexcept
{
    const std::uint64_t sig = LoadLE(b.data(), 8);
    const auto se = static_cast<unsigned>(LoadLE(b.data() + 8, 2));
    return TParts{(se & 0x8000u) != 0, static_cast<int>(se & 0x7FFFu), sig};
}

} // namespace

TExtendedKind ClassifyExtended80(std::span<const std::uint8_t, 10> bytes) noexcept
{
    const TParts p = Split(bytes);
    const bool integerBit = (p.significand >> 63) != 0;
    if (p.exponent == kMaxExponent)
        return (p.significand << 1) == 0 ? TExtendedKind::Infinity : TExtendedKind::NaN;
    if (p.exponent == 0)
        return p.significand == 0 ? TExtendedKind::Zero : TExtendedKind::Denormal;
    return integerBit ? TExtendedKind::Normal : TExtendedKind::Unnormal;
}

std::optional<double> RoundExtended80(std::span<const std::uint8_t, 10> bytes, int decimals) noexcept
{
    if (decimals < 0 || decimals > kMaxDecimals)
        return std::nullopt;
    const TExtendedKind kind = ClassifyExtended80(bytes);
    if (kind == TExtendedKind::Infinity || kind == TExtendedKind::NaN || kind == TExtendedKind::Unnormal)
        return std::nullopt;
    const TParts p = Split(bytes);
    if (kind == TExtendedKind::Zero)
        return p.negative ? -0.0 : 0.0;

    // value = significand * 2^e2; denormals use the smallest normal exponent.
    const int e2 = (p.exponent == 0 ? 1 : p.exponent) - kBias - kSignificandBits;
    double magnitude = 0;
    if (e2 >= 0) {
        // An integer: no decimals to round. The significand rounds to 53 bits once; scaling by a
        // power of two is exact unless it overflows.
        magnitude = std::ldexp(static_cast<double>(p.significand), e2);
        if (!std::isfinite(magnitude))
            return std::nullopt;
    } else {
        using u128 = unsigned __int128;
        u128 pow10 = 1;
        for (int i = 0; i < decimals; ++i)
            pow10 *= 10;
        const u128 scaled = static_cast<u128>(p.significand) * pow10; // < 2^124
        const int shift = -e2;
        u128 n = 0;
        if (shift < 125) {
            n = scaled >> shift;
            const u128 rest = scaled - (n << shift);
            if (rest >= (static_cast<u128>(1) << (shift - 1)))
                ++n;
        }
        // n * 10^-decimals as text, read back once.
        char buf[64];
        char* end = buf + sizeof buf;
        char* pos = end;
        do {
            *--pos = static_cast<char>('0' + static_cast<int>(n % 10));
            n /= 10;
        } while (n != 0);
        std::size_t len = static_cast<std::size_t>(end - pos);
        char text[80];
        for (std::size_t i = 0; i < len; ++i)
            text[i] = pos[i];
        text[len++] = 'e';
        text[len++] = '-';
        if (decimals >= 10)
            text[len++] = static_cast<char>('0' + decimals / 10);
        text[len++] = static_cast<char>('0' + decimals % 10);
        const auto r = std::from_chars(text, text + len, magnitude);
        if (r.ec != std::errc{})
            return std::nullopt;
    }
    return p.negative ? -magnitude : magnitude;
}

TExtended80Bytes EncodeExtended80(double value) noexcept
{
    TExtended80Bytes out{};
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exp = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
    int outExp = 0;
    std::uint64_t sig = 0;
    if (exp == 0x7FF) {
        outExp = kMaxExponent;
        sig = (std::uint64_t{1} << 63) | (frac << 11);
    } else if (exp == 0) {
        if (frac != 0) {
            // Double subnormal: normalise, the extended range holds it as a normal number.
            int e = 1 - 1023;
            while ((frac & (std::uint64_t{1} << 52)) == 0) {
                frac <<= 1;
                --e;
            }
            outExp = e + kBias;
            sig = frac << 11;
        }
    } else {
        outExp = exp - 1023 + kBias;
        sig = (std::uint64_t{1} << 63) | (frac << 11);
    }
    StoreLE(out.data(), sig, 8);
    StoreLE(out.data() + 8, static_cast<unsigned>(outExp) | (negative ? 0x8000u : 0u), 2);
    return out;
}

} // namespace vm
