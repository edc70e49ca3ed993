// The cells of the result rows and the summary texts, built once for every output. The
// wordings below are the outputs' own: each keeps its labels, its spacing and its number
// widths, and they share the words for a check not made and for an exact closure.

#include "report/OutputCells.h"

#include "report/ReportText.h"

#include <cmath>

namespace vm {

namespace {

constexpr double kSecondsPerDegree = 3600;

std::string Numbered(std::string_view label, std::size_t number)
{
    std::string s(label);
    if (const std::size_t at = s.find("%n"); at != std::string::npos)
        s.replace(at, 2, std::to_string(number));
    return s;
}

std::string Num(double v, const TNumberLayout& l, const TNumberFormat& fmt)
{
    return FormatReportNumber(v, l.Width, l.Decimals, l.Grouped, fmt);
}

std::string Cat(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a).append(b).append(c);
    return s;
}

} // namespace

double TResultCell::Number() const
{
    if (!Value)
        throw EConvertError(Written);
    return *Value;
}

std::string TResultCell::NumberText(const TNumberFormat& fmt) const
{
    return FormatReportNumber(Number(), 0, Decimals, Grouped, fmt);
}

namespace {

/// Fills in how a number cell with its value is shown.
void ShowNumber(TResultCell& c, const TNumberFormat& fmt)
{
    switch (c.Kind) {
    case TResultFieldKind::Angle:
        c.Text = DegreeToDMSTextUtf8(TSeparatorType::stSymbolSign, *c.Value, fmt);
        break;
    case TResultFieldKind::Seconds:
        c.Decimals = 2;
        break;
    case TResultFieldKind::Coordinate:
        c.Grouped = true;
        [[fallthrough]];
    case TResultFieldKind::Distance:
        c.Decimals = 3;
        break;
    case TResultFieldKind::Text:
        break;
    }
}

} // namespace

TResultCells MakeResultCells(std::string_view row, const TNumberFormat& fmt)
{
    const TResultRowFields fields = ParseResultRow(row);
    TResultCells r;
    r.Count = fields.count;
    for (std::size_t j = 0; j < fields.count; ++j) {
        const auto field = static_cast<TResultField>(j);
        TResultCell& c = r.Cells[j];
        c.Kind = KindOf(field);
        c.Written = fields[field];
        if (c.Empty())
            continue;
        if (c.Kind == TResultFieldKind::Text) {
            c.Text = c.Written;
            continue;
        }
        try {
            c.Value = StrToFloatEx(c.Written, fmt);
        } catch (const EConvertError&) {
            c.Text = c.Written; // shown as it stands by the outputs that show such a field
            continue;
        }
        ShowNumber(c, fmt);
    }
    return r;
}

TResultCells MakeResultCells(const TResultValues& row, const TNumberFormat& fmt)
{
    TResultCells r;
    r.Count = kResultRowFieldCount;
    for (std::size_t j = 0; j < kResultRowFieldCount; ++j) {
        TResultCell& c = r.Cells[j];
        c.Kind = KindOf(static_cast<TResultField>(j));
        if (c.Kind == TResultFieldKind::Text) {
            c.Written = c.Text = row.Station;
            continue;
        }
        const std::optional<double>& v = row.Values[j];
        if (!v)
            continue;
        c.Written = FormatFixed(*v, kResultFieldDecimals[j], fmt);
        if (!std::isfinite(*v)) {
            c.Text = c.Written; // as the row text reads, which is no number
            continue;
        }
        c.Value = *v;
        ShowNumber(c, fmt);
    }
    return r;
}

TResultCells RowCells(const std::vector<std::string>& rows, const std::vector<TResultValues>* values, std::size_t i,
                      const TNumberFormat& fmt)
{
    if (values && values->size() == rows.size())
        return MakeResultCells((*values)[i], fmt);
    return MakeResultCells(rows[i], fmt);
}

TSummaryLines MakeSummaryLines(const TSummaryResult& s, const TSummaryWording& w, const TNumberFormat& fmt)
{
    TSummaryLines t;
    const std::size_t sections = CheckedSections(s);
    if (sections == 0) {
        t.Errors = {Cat(w.Error, kAngularErrorNotComputed)};
        t.Corrections = {Cat(w.Correction, kNotComputed)};
    } else {
        const bool numbered = sections >= w.NumberedFrom;
        const auto line = [&](std::string_view label, std::string_view labelNumbered, std::size_t i, double degrees) {
            return (numbered ? Numbered(labelNumbered, i + 1) : std::string(label)) +
                   Num(degrees * kSecondsPerDegree, w.Seconds, fmt) + std::string(w.SecondsUnit);
        };
        for (std::size_t i = 0; i < sections; ++i)
            t.Errors.push_back(line(w.Error, w.ErrorNumbered, i, s.ErrorAngles[i]));
        const std::size_t corrections = w.CorrectionPerError ? sections : s.CorrAngles.size();
        for (std::size_t i = 0; i < corrections; ++i)
            t.Corrections.push_back(
                line(w.Correction, w.CorrectionNumbered, i, i < s.CorrAngles.size() ? s.CorrAngles[i] : 0.0));
    }

    const bool mean = s.UTMTraverse && s.UsedMeanElev;
    t.MeanLatitude = mean ? Cat(w.MeanLatitude, DegreeToDMSTextUtf8(w.LatitudeSign, s.MeanLatitude, fmt))
                          : std::string(w.NoMeanLatitude);
    t.MeanElevation = mean || (w.ElevationOffGrid && s.UsedMeanElev)
                          ? Cat(w.MeanElevation, Num(s.MeanElevation, w.Elevation, fmt), w.Metres)
                          : std::string(w.NoMeanElevation);

    t.SumObserved = Cat(w.SumObserved, Num(s.SumOfObservedDist, w.Sums, fmt), w.Metres);
    if (s.UTMTraverse)
        t.SumGrid = Cat(w.SumGrid, Num(s.SumOfGridDist, w.Sums, fmt), w.Metres);

    if (s.LinearCheck) {
        t.ErrorNorthing = Cat(w.ErrorNorthing, Num(s.ErrorNorthing, w.Errors, fmt), w.Metres);
        t.ErrorEasting = Cat(w.ErrorEasting, Num(s.ErrorEasting, w.Errors, fmt), w.Metres);
        t.LinearClosure = Cat(w.LinearClosure, Num(s.Misclosure, w.Errors, fmt), w.Metres);
        t.ClosingRatio = ExactClosure(s)
                             ? Cat(w.ClosingRatio, kExactClosure)
                             : Cat(w.ClosingRatio, w.RatioOne,
                                   FormatReportNumber(s.ClosingRatio, w.Ratio.Width,
                                                      ClosingRatioDecimals(s.ClosingRatio), w.Ratio.Grouped, fmt));
    } else {
        t.ErrorNorthing = Cat(w.ErrorNorthing, kNotComputed);
        t.ErrorEasting = Cat(w.ErrorEastingWord, kNotComputed);
        t.LinearClosure = Cat(w.LinearClosure, kLinearClosureNotComputed);
        t.ClosingRatio = Cat(w.ClosingRatio, kNotComputed);
    }
    return t;
}

// clang-format off
const TSummaryWording kReportSummary = {
    3, "Error angle = ", "Error angle  Section  = > %n = ",
    "Correction angle  = ", "Correction angle  = ", true,
    " second.", {4, 2, false},
    TSeparatorType::stSymbolSign, "Mean Latitude = ", "Mean Elevation = ", {4, 2, false}, false,
    "Mean Latitude =  -", "Mean Elevation =  -",
    "Sum observed distance = ", "Sum Grid distance = ", {7, 3, true},
    "Error in Northing = ", "Error in Easting = ", "Error in Easting = ", {7, 3, false},
    "Linear Closure = ", "Closing Ratio = ", "1  :  ", {7, 0, true},
    " m.",
};

// Off the grid the table shows its combined scale factor in place of the mean elevation.
const TSummaryWording kTableSummary = {
    2, "Error angle = ", "Error angle section %n = ",
    "Correction angle = ", "Correction angle section %n = ", true,
    " second", {3, 2, false},
    TSeparatorType::stSymbolSign, "Mean Latitude = ", "Mean Elevation = ", {4, 1, false}, false,
    "Mean Latitude = N/A", "",
    "Sum Observed Distance = ", "Sum Grid Distance = ", {8, 3, true},
    "Error in Northing = ", "Error in Easting = ", "Error in Easting = ", {5, 3, false},
    "Linear Closure = ", "Closing Ratio = ", "1 : ", {7, 0, true},
    " m.",
};

const TSummaryWording kExcelSummary = {
    3, "Error angle = ", "Error angle  Section => %n = ",
    "Correction angle = ", "Correction angle = ", true,
    " second.", {4, 2, false},
    TSeparatorType::stMinusSign, "Mean Latitude = ", "Mean Elevation =  ", {4, 2, false}, false,
    "Mean Latitude =   -", "Mean Elevation =    -",
    "Sum observed distance = ", "Sum Grid distance =  ", {7, 3, true},
    "Error in Northing = ", "Error in Easting =  ", "Error in Easting = ", {7, 3, false},
    "Linear Closure = ", "Closing Ratio = ", "1 :  ", {7, 0, true},
    " m.",
};

// The dialog's labels stand beside its values; its lists number every section.
const TSummaryWording kDialogSummary = {
    1, "Error angle = ", "Error angle section  %n = ",
    "Correction angle = ", "Correction angle section  %n = ", false,
    "  second.", {0, 2, false},
    TSeparatorType::stSymbolSign, "", "", {0, 3, false}, true,
    " -    ", " -    m.",
    "", "", {0, 3, false},
    "", "", "", {0, 3, false},
    "", "", " 1 : ", {0, 0, false},
    " m.",
};
// clang-format on

} // namespace vm
