// Number text of the printed report. Rounding is FormatFixed's (half away from zero, from the
// exact decimal digits), so the report agrees digit for digit with the computation log.

#include "report/ReportText.h"

namespace vm {

namespace {

void GroupThousands(std::string& s, std::string_view decimalSep, std::string_view groupSep)
{
    const std::size_t begin = (!s.empty() && s[0] == '-') ? 1 : 0;
    std::size_t end = s.find(decimalSep);
    if (end == std::string::npos)
        end = s.size();
    if (end <= begin)
        return;
    for (std::size_t digits = end - begin; digits > 3; digits -= 3)
        s.insert(begin + digits - 3, groupSep);
}

} // namespace

std::string FormatReportNumber(double value, int width, int decimals, bool grouped, const TNumberFormat& fmt)
{
    std::string s = FormatFixed(value, decimals, fmt);
    if (grouped)
        GroupThousands(s, fmt.DecimalSeparator, fmt.DecimalSeparator == "," ? "." : ",");
    if (width > 0 && s.size() < static_cast<std::size_t>(width))
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

} // namespace vm
