#pragma once
// The user's number format, passed to every model function that reads or writes numbers as
// text. The model never consults the process locale.

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vm {

struct TNumberFormat {
    std::string DecimalSeparator = "."; ///< UTF-8, usually "." or ","
};

/// Text that is no number, raised by StrToFloatEx; the message quotes the text.
class EConvertError : public std::runtime_error {
  public:
    explicit EConvertError(const std::string& text)
        : std::runtime_error("\"" + text + "\" is not a valid floating point value"), FText(text)
    {
    }
    const std::string& Text() const { return FText; }

  private:
    std::string FText;
};

/// Reads a typed, pasted or stored number. Project files and pastes come from machines with
/// other separators, so "." is always a decimal separator, and the user's one as well.
/// Accepted: blanks around, an optional sign, digits with at most one decimal separator, an
/// optional exponent ("1.5e-3"); and grouped numbers as the program writes them, with a decimal
/// part and no exponent: "1,524,012.482", or with the user's separator its own grouping
/// ("1.524.012,482" where the separator is ","). Blank text is 0.
/// Refused with EConvertError: any other grouping ("1,5" where the separator is ".", "1.524.012",
/// "12,34.5"), "inf", "nan", hex, anything else, and values outside the range of a double.
double StrToFloatEx(std::string_view text, const TNumberFormat& fmt = {});

/// `value` rounded to `decimals` places (half away from zero), with all integer digits, the
/// user's decimal separator, no grouping and no minus sign when it rounds to zero.
/// Non-finite values print as "NaN", "INF" or "-INF"; the model never produces them.
std::string FormatFixed(double value, int decimals, const TNumberFormat& fmt = {});

/// `value` rounded as FormatFixed writes it: the double its text reads back as, with 0 (never
/// -0) where it rounds to zero. Outputs that show a written number use this value, so the text
/// and the shown value cannot round apart.
double RoundFixed(double value, int decimals);

/// Same as FormatFixed, appended to `out` (no allocation when `out` has room).
void AppendFixed(std::string& out, double value, int decimals, const TNumberFormat& fmt = {});

/// Room FormatFixedTo needs for `decimals` places: every digit a double can have before the
/// point, the sign, the separator and the decimals.
constexpr std::size_t FixedTextCapacity(int decimals, std::size_t separatorBytes)
{
    return 320 + separatorBytes + static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
}

/// Same as FormatFixed, written at `out`, which must have FixedTextCapacity bytes of room;
/// returns the end of the text.
char* FormatFixedTo(char* out, double value, int decimals, const TNumberFormat& fmt = {});
/// The same, setting `rounded` to RoundFixed(value, decimals): text and value from one rounding.
char* FormatFixedTo(char* out, double value, int decimals, const TNumberFormat& fmt, double& rounded);

/// `mag` x `scale` rounded to an integer, when that product is below 4e15 and not within 1e-9
/// of a rounding tie; nullopt otherwise (the caller then works from the exact decimal digits).
/// `mag` >= 0 and `scale` a power of ten up to 1e15. The product's rounding error is recovered
/// exactly with fma, so the decision is right to about 1e-16 of a unit. Inline: called once per
/// number written, and the optional then stays in registers.
inline std::optional<std::uint64_t> RoundScaledClearOfTie(double mag, double scale)
{
    const double scaled = mag * scale;
    if (!(scaled < 4e15))
        return std::nullopt;
    const double err = std::fma(mag, scale, -scaled);
    // Signed conversions are one instruction each; 0 <= scaled < 4e15 fits either way.
    double fl = static_cast<double>(static_cast<std::int64_t>(scaled)); // floor: scaled >= 0
    double frac = (scaled - fl) + err;
    if (frac < 0) {
        fl -= 1;
        frac += 1;
    } else if (frac >= 1) {
        fl += 1;
        frac -= 1;
    }
    if (std::fabs(frac - 0.5) <= 1e-9)
        return std::nullopt;
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(fl)) + (frac > 0.5 ? 1u : 0u);
}

/// Shortest text that reads back to the same double ("%g"-like, up to 17 digits), with the
/// user's decimal separator; used for number cells of the grid.
std::string FormatGeneral(double value, const TNumberFormat& fmt = {});

/// Removes leading and trailing blanks and control characters (bytes <= 0x20).
std::string_view TrimText(std::string_view text);

} // namespace vm
