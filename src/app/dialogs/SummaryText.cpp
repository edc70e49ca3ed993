// The summary dialog's texts: the summary lines in the dialog's wording.

#include "app/dialogs/SummaryText.h"

#include "report/OutputCells.h"

namespace vm {

// Every text comes from MakeSummaryLines with the dialog's wording (kDialogSummary) and is only
// moved into the field the dialog reads. Nothing is formatted or changed here, so any change of
// wording or number layout belongs in MakeSummaryLines.
TSummaryTexts MakeSummaryTexts(const TSummaryResult& s, const TNumberFormat& fmt)
{
    TSummaryLines l = MakeSummaryLines(s, kDialogSummary, fmt);
    TSummaryTexts t;
    t.MeanLat = std::move(l.MeanLatitude);
    t.MeanElev = std::move(l.MeanElevation);
    t.ErrorLines = std::move(l.Errors);
    t.CorrLines = std::move(l.Corrections);
    t.SumObsDist = std::move(l.SumObserved);
    t.SumGridDist = std::move(l.SumGrid);
    t.ErrNorth = std::move(l.ErrorNorthing);
    t.ErrEast = std::move(l.ErrorEasting);
    t.Misclosure = std::move(l.LinearClosure);
    t.ClosRatio = std::move(l.ClosingRatio);
    return t;
}

} // namespace vm
