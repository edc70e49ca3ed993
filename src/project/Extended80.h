#pragma once
// The x87 80-bit extended format of older-version project files, decoded by hand so the result
// is the same on any CPU (long double is 64 bits on some and 128 on others).
//
// Layout, little-endian: bytes 0-7 the 64-bit significand with an explicit integer bit (bit 63),
// bytes 8-9 the sign (bit 15) and the exponent biased by 16383 (bits 0-14).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vm {

using TExtended80Bytes = std::array<std::uint8_t, 10>;

enum class TExtendedKind {
    Zero,
    Normal,   ///< integer bit set, exponent 1..32766
    Denormal, ///< exponent 0, non-zero significand (also the pseudo-denormals with the integer bit)
    Infinity,
    NaN,
    Unnormal, ///< exponent 1..32766 without the integer bit; an invalid operand on the x87
};

TExtendedKind ClassifyExtended80(std::span<const std::uint8_t, 10> bytes) noexcept;

/// The stored value rounded to `decimals` places (0 to 18), half away from zero, taken from the
/// exact binary value, then rounded to the nearest double: the value that printing it in fixed
/// notation with that many decimals and reading the text back as a double gives.
/// @return nothing for infinities, NaNs and unnormals, and for finite values beyond the range of
///   a double (they cannot come back from text).
std::optional<double> RoundExtended80(std::span<const std::uint8_t, 10> bytes, int decimals) noexcept;

/// Encodes a double exactly as an 80-bit extended value (every double is representable).
TExtended80Bytes EncodeExtended80(double value) noexcept;

} // namespace vm
