#pragma once
// Result rows made by hand for the output tests: written as the computation writes them ("."
// decimals, 13 TAB-ended fields), turned into the numbers the outputs take. Standard C++ only.

#include "model/ComputationOutput.h"

#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace vm::test {

/// The rows as numbers; a number field that reads as no number becomes NaN.
inline std::vector<TResultValues> HandRows(const std::vector<std::string>& rows)
{
    std::vector<TResultValues> out;
    for (const std::string& row : rows) {
        const TResultRowFields f = ParseResultRow(row);
        TResultValues& v = out.emplace_back();
        v.Station = std::string(f[TResultField::Station]);
        for (std::size_t j = 1; j < kResultRowFieldCount; ++j) {
            const std::string_view t = f.text[j];
            if (t.empty())
                continue;
            double d = 0;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
            v.Values.Add(static_cast<TResultField>(j), r.ec == std::errc() && r.ptr == t.data() + t.size()
                                                           ? d
                                                           : std::numeric_limits<double>::quiet_NaN());
        }
    }
    return out;
}

/// `row` with the number of `field` replaced by `value` (numbers are added in field order only).
inline void ReplaceValue(TResultValues& row, TResultField field, double value)
{
    TResultNumbers numbers;
    for (std::size_t j = 1; j < kResultRowFieldCount; ++j) {
        const auto f = static_cast<TResultField>(j);
        if (f == field)
            numbers.Add(f, value);
        else if (const auto v = row.Values[f])
            numbers.Add(f, *v);
    }
    row.Values = numbers;
}

} // namespace vm::test
