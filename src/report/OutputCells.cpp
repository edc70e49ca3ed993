// The cells of the result rows (numbered stations) and the summary texts, built once for every
// output, from the computation's values and summary, never from the window's settings. The
// wordings below are the outputs' own: each keeps its labels, its spacing and its number
// widths, and they share the words for a check not made and for an exact closure.

#include "report/OutputCells.h"

#include "report/ReportText.h"

#include <cmath>

namespace vm {

namespace {

// Converts the summary's angles from degrees to seconds of arc; for example, an error angle of
// 0.0025 degrees becomes 9 seconds.
constexpr double kSecondsPerDegree = 3600;

// Replaces only the first "%n" with `number`, and a label without "%n" comes back unchanged; for
// example, "Error angle section %n = " with 2 gives "Error angle section 2 = ".
std::string Numbered(std::string_view label, std::size_t number)
{
    std::string s(label);
    if (const std::size_t at = s.find("%n"); at != std::string::npos)
        s.replace(at, 2, std::to_string(number));
    return s;
}

// Hands the output's layout (width, decimals, grouping) to FormatReportNumber, so each wording row
// alone decides how a summary number looks.
std::string Num(double v, const TNumberLayout& l, const TNumberFormat& fmt)
{
    return FormatReportNumber(v, l.Width, l.Decimals, l.Grouped, fmt);
}

// Reserves the joined length once, so the join allocates at most once; `c` defaults to empty for
// the two-part texts.
std::string Cat(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a).append(b).append(c);
    return s;
}

} // namespace

std::string TResultCell::NumberText(const TNumberFormat& fmt) const
{
    // A cell with a finite number is formatted at width 0 with its own decimals and grouping;
    // text, missing and non-finite fields give Written as it stands.
    return Value ? FormatReportNumber(*Value, 0, Decimals, Grouped, fmt) : Written;
}

TResultCells RowCells(const std::vector<TResultValues>& rows, std::size_t i, const TNumberFormat& fmt)
{
    // at() throws std::out_of_range for an `i` past the last row.
    const TResultValues& row = rows.at(i);
    TResultCells r;
    // Even rows are stations numbered from 1: rows 0, 2 and 4 become stations 1, 2 and 3, and odd
    // link rows keep 0.
    if (i % 2 == 0)
        r.StationNumber = static_cast<int>(i / 2) + 1;
    for (std::size_t j = 0; j < kResultRowFieldCount; ++j) {
        TResultCell& c = r.Cells[j];
        c.Kind = KindOf(static_cast<TResultField>(j));
        // The station name goes into both Written and Text, and the cell never gets a Value.
        if (c.Kind == TResultFieldKind::Text) {
            c.Written = c.Text = row.Station;
            continue;
        }
        const std::optional<double>& v = row.Values[j];
        // A missing value leaves the whole cell empty, so Empty() answers true.
        if (!v)
            continue;
        // Written uses the field's fixed decimals in the user's format, whatever decimals the kind
        // shows below.
        c.Written = FormatFixed(*v, kResultFieldDecimals[j], fmt);
        // NaN or infinity gets no Value, so NumberText falls back to this same text.
        if (!std::isfinite(*v)) {
            c.Text = c.Written; // shown as the row writes it, by every output
            continue;
        }
        c.Value = *v;
        switch (c.Kind) {
        case TResultFieldKind::Angle:
            // An angle keeps 0 decimals; its shown form is the degree-minute-second text.
            c.Text = DegreeToDMSTextUtf8(TSeparatorType::stSymbolSign, *v, fmt);
            break;
        case TResultFieldKind::Seconds:
            c.Decimals = 2;
            break;
        // Coordinates are grouped and then take the distances' 3 decimals.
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
    return r;
}

TSummaryLines MakeSummaryLines(const TSummaryResult& s, const TSummaryWording& w, const TNumberFormat& fmt)
{
    TSummaryLines t;
    // Zero checked sections means the angular check was not made, so each list holds one line of
    // the not-computed words.
    const std::size_t sections = CheckedSections(s);
    if (sections == 0) {
        t.Errors = {Cat(w.Error, kAngularErrorNotComputed)};
        t.Corrections = {Cat(w.Correction, kNotComputed)};
    } else {
        // For example, with the table's 2, one section reads "Error angle = ", while two sections
        // read "Error angle section 1 = " and "... section 2 = ". The dialog's 1 numbers every
        // section.
        const bool numbered = sections >= w.NumberedFrom;
        const auto line = [&](std::string_view label, std::string_view labelNumbered, std::size_t i, double degrees) {
            return (numbered ? Numbered(labelNumbered, i + 1) : std::string(label)) +
                   Num(degrees * kSecondsPerDegree, w.Seconds, fmt) + std::string(w.SecondsUnit);
        };
        for (std::size_t i = 0; i < sections; ++i)
            t.Errors.push_back(line(w.Error, w.ErrorNumbered, i, s.ErrorAngles[i]));
        // When CorrectionPerError is set, three sections with two correction angles give a third
        // line of 0 seconds. Otherwise the line count follows CorrAngles and can differ from the
        // section count.
        const std::size_t corrections = w.CorrectionPerError ? sections : s.CorrAngles.size();
        for (std::size_t i = 0; i < corrections; ++i)
            t.Corrections.push_back(
                line(w.Correction, w.CorrectionNumbered, i, i < s.CorrAngles.size() ? s.CorrAngles[i] : 0.0));
    }

    // The mean latitude shows only for a UTM traverse that used the mean elevation.
    const bool mean = s.UTMTraverse && s.UsedMeanElev;
    t.MeanLatitude = mean ? Cat(w.MeanLatitude, DegreeToDMSTextUtf8(w.LatitudeSign, s.MeanLatitude, fmt))
                          : std::string(w.NoMeanLatitude);
    // The elevation shows when the mean is shown, or, for an output with ElevationOffGrid set,
    // whenever the mean elevation was used. Otherwise the scale factor takes its place if the
    // wording has a label for it, and failing that the NoMeanElevation text.
    if (mean || (w.ElevationOffGrid && s.UsedMeanElev))
        t.MeanElevation = Cat(w.MeanElevation, Num(s.MeanElevation, w.Elevation, fmt), w.Metres);
    else if (!w.ScaleFactor.empty())
        t.MeanElevation = Cat(w.ScaleFactor, Num(s.CombinedScaleFactor, w.ScaleFactorLayout, fmt));
    else
        t.MeanElevation = std::string(w.NoMeanElevation);

    t.SumObserved = Cat(w.SumObserved, Num(s.SumOfObservedDist, w.Sums, fmt), w.Metres);
    // Off the grid SumGrid stays empty.
    if (s.UTMTraverse)
        t.SumGrid = Cat(w.SumGrid, Num(s.SumOfGridDist, w.Sums, fmt), w.Metres);

    if (s.LinearCheck) {
        t.ErrorNorthing = Cat(w.ErrorNorthing, Num(s.ErrorNorthing, w.Errors, fmt), w.Metres);
        t.ErrorEasting = Cat(w.ErrorEasting, Num(s.ErrorEasting, w.Errors, fmt), w.Metres);
        t.LinearClosure = Cat(w.LinearClosure, Num(s.Misclosure, w.Errors, fmt), w.Metres);
        // An exact closure shows words instead of a ratio. Otherwise the text is RatioOne and then
        // the ratio, whose decimals come from ClosingRatioDecimals and whose width and grouping
        // come from the wording.
        t.ClosingRatio = ExactClosure(s)
                             ? Cat(w.ClosingRatio, kExactClosure)
                             : Cat(w.ClosingRatio, w.RatioOne,
                                   FormatReportNumber(s.ClosingRatio, w.Ratio.Width,
                                                      ClosingRatioDecimals(s.ClosingRatio), w.Ratio.Grouped, fmt));
    } else {
        t.ErrorNorthing = Cat(w.ErrorNorthing, kNotComputed);
        // ErrorEastingWord differs from ErrorEasting in some wordings, such as the Excel one, so
        // the not-computed line keeps that output's own spacing.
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
    " m.", "", {},
};

// Without the mean elevation the table shows the combined scale factor the distances were
// multiplied by in its place.
const TSummaryWording kTableSummary = {
    2, "Error angle = ", "Error angle section %n = ",
    "Correction angle = ", "Correction angle section %n = ", true,
    " second", {3, 2, false},
    TSeparatorType::stSymbolSign, "Mean Latitude = ", "Mean Elevation = ", {4, 1, false}, false,
    "Mean Latitude = N/A", "",
    "Sum Observed Distance = ", "Sum Grid Distance = ", {8, 3, true},
    "Error in Northing = ", "Error in Easting = ", "Error in Easting = ", {5, 3, false},
    "Linear Closure = ", "Closing Ratio = ", "1 : ", {7, 0, true},
    " m.", "Combined Scale Factor = ", {0, 8, false},
};

// The Excel wording writes the latitude with the minus-sign separator, while the report and the
// table use the symbol one.
const TSummaryWording kExcelSummary = {
    3, "Error angle = ", "Error angle  Section => %n = ",
    "Correction angle = ", "Correction angle = ", true,
    " second.", {4, 2, false},
    TSeparatorType::stMinusSign, "Mean Latitude = ", "Mean Elevation =  ", {4, 2, false}, false,
    "Mean Latitude =   -", "Mean Elevation =    -",
    "Sum observed distance = ", "Sum Grid distance =  ", {7, 3, true},
    "Error in Northing = ", "Error in Easting =  ", "Error in Easting = ", {7, 3, false},
    "Linear Closure = ", "Closing Ratio = ", "1 :  ", {7, 0, true},
    " m.", "", {},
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
    " m.", "", {},
};
// clang-format on

std::string_view ComputationTitle(const TSummaryResult& s)
{
    // Taken from the summary's UTMTraverse flag, so the title matches how the computation was
    // made.
    return s.UTMTraverse ? "TRAVERSE COMPUTATION ON UTM" : "TRAVERSE COMPUTATION";
}

} // namespace vm
