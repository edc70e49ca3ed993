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

} // namespace vm
