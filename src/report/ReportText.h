#pragma once
// Number and field text of the printed report (standard C++ only).

#include "base/NumberFormat.h"

#include <string>
#include <string_view>

namespace vm {

/// printf-like "%w.df" ("%w.dn" when `grouped`): `value` rounded to `decimals` with the user's
/// decimal separator, thousands grouped by "," (by "." when the decimal separator is ","),
/// padded with blanks on the left to `width` characters. No minus sign on a value that rounds
/// to zero.
std::string FormatReportNumber(double value, int width, int decimals, bool grouped, const TNumberFormat& fmt);

/// The format of coordinates in the printed report: "." decimals, hence "," thousands.
inline const TNumberFormat kCoordinateTextFormat{"."};

} // namespace vm
