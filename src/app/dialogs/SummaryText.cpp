// The summary dialog's texts, built from a computation's summary in the user's number format.

#include "app/dialogs/SummaryText.h"

#include "model/SurveyTools.h"

namespace vm {

namespace {

constexpr double kSecondsPerDegree = 3600;

std::string Metres(double v, const TNumberFormat& fmt)
{
    return FormatFixed(v, 3, fmt) + " m.";
}

std::vector<std::string> SectionLines(const char* what, const TDoubleArray& degrees, const TNumberFormat& fmt)
{
    std::vector<std::string> lines;
    lines.reserve(degrees.size());
    for (std::size_t i = 0; i < degrees.size(); ++i)
        lines.push_back(std::string(what) + " section  " + std::to_string(i + 1) + " = " +
                        FormatFixed(degrees[i] * kSecondsPerDegree, 2, fmt) + "  second.");
    return lines;
}

} // namespace

TSummaryTexts MakeSummaryTexts(const TSummaryResult& s, const TNumberFormat& fmt)
{
    TSummaryTexts t;
    t.MeanLat = s.UTMTraverse && s.UsedMeanElev ? DegreeToDMSTextUtf8(TSeparatorType::stSymbolSign, s.MeanLatitude, fmt)
                                                : std::string(" -    ");
    t.MeanElev = s.UsedMeanElev ? Metres(s.MeanElevation, fmt) : std::string(" -    m.");
    if (CheckedSections(s) == 0) {
        t.ErrorLines = {"Error angle = " + std::string(kAngularErrorNotComputed)};
        t.CorrLines = {"Correction angle = " + std::string(kNotComputed)};
    } else {
        t.ErrorLines = SectionLines("Error angle", s.ErrorAngles, fmt);
        t.CorrLines = SectionLines("Correction angle", s.CorrAngles, fmt);
    }
    t.SumObsDist = Metres(s.SumOfObservedDist, fmt);
    if (s.UTMTraverse)
        t.SumGridDist = Metres(s.SumOfGridDist, fmt);
    if (s.LinearCheck) {
        t.ErrNorth = Metres(s.ErrorNorthing, fmt);
        t.ErrEast = Metres(s.ErrorEasting, fmt);
        t.Misclosure = Metres(s.Misclosure, fmt);
        t.ClosRatio = ExactClosure(s) ? std::string(kExactClosure) : " 1 : " + FormatFixed(s.ClosingRatio, 0, fmt);
    } else {
        t.ErrNorth = t.ErrEast = t.ClosRatio = kNotComputed;
        t.Misclosure = kLinearClosureNotComputed;
    }
    return t;
}

} // namespace vm
