#pragma once
// Shows a number the way a spreadsheet number format string asks for.

#include "base/NumberFormat.h"

#include <string>
#include <string_view>

namespace vm {

/// `value` rendered by the format string `format`, with the decimal separator of `fmt`.
/// Understood: "General" or empty (shortest general form); digit placeholders 0 and #, ? as #;
/// one decimal point; a thousands comma between integer placeholders; %; literal text in
/// quotes, after a backslash, and other characters outside the placeholders; up to three
/// sections "positive;negative;zero" (the negative section shows the magnitude without sign);
/// [..] colour or condition codes and _x / *x padding codes are skipped.
/// Formats with exponents or date codes fall back to the general form.
/// The thousands separator is "." when the decimal separator is ",", otherwise ",".
/// Rounding: half away from zero in the last shown decimal; "-0.000" never appears.
std::string FormatNumberText(double value, std::string_view format, const TNumberFormat& fmt = {});

/// A format string read once, for showing many numbers: FormatNumberText without reading the
/// string again for every number.
class TsNumberFormatParsed {
  public:
    explicit TsNumberFormatParsed(std::string_view format = {});
    /// The same text as FormatNumberText(value, format, fmt).
    std::string Format(double value, const TNumberFormat& fmt = {}) const;

    struct Section {
        std::string Prefix, Suffix; // literal text around the digits
        int MinIntDigits = 0;
        int MinDecimals = 0;
        int MaxDecimals = 0;
        bool Grouping = false;
        bool Percent = false;
        bool HasDigits = false;
        bool Unsupported = false; // exponent or date codes
    };

  private:
    bool FGeneral = true;
    int FSectionCount = 0;
    Section FSections[3];
};

} // namespace vm
