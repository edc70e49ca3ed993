#pragma once
// Number and field text of the printed report (standard C++ only).

#include "NumberFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace vm {

/// printf-like "%w.df" ("%w.dn" when `grouped`): `value` rounded to `decimals` with the user's
/// decimal separator, thousands grouped by "," (by "." when the decimal separator is ","),
/// padded with blanks on the left to `width` characters. No minus sign on a value that rounds
/// to zero.
std::string FormatReportNumber(double value, int width, int decimals, bool grouped, const TNumberFormat& fmt);

/// "#,##0.000" with the fixed separators "," and ".", whatever the user's format.
std::string FormatCoordinateText(double value);

/// One result row cut into its fields: each field ends at a TAB; a field's text is what follows
/// its first line feed (or the whole field). `rest` is what follows the last TAB taken.
struct TRowFields {
    std::vector<std::string_view> fields;
    std::string_view rest;
};
/// At most `maxFields` fields are taken.
TRowFields SplitResultRow(std::string_view row, std::size_t maxFields);

} // namespace vm
