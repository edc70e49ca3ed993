#pragma once
// The texts of the summary dialog, built from a computation's summary without any window.
// Numbers are fixed notation in the user's format (no minus sign on a value that rounds to 0).

#include "base/NumberFormat.h"
#include "model/Computation.h"

#include <string>
#include <vector>

namespace vm {

struct TSummaryTexts {
    std::string MeanLat;                 ///< DMS text with the degree sign, or " -    " off the UTM grid
    std::string MeanElev;                ///< "123.456 m." or " -    m."
    std::vector<std::string> ErrorLines; ///< "Error angle section  1 = 3.60  second."
    std::vector<std::string> CorrLines;  ///< "Correction angle section  1 = -0.90  second."
    /// "12.345 m."; the errors and the misclosure say "not computed" when the summary has no
    /// linear check; the grid sum is empty off the UTM grid (its line is then not shown).
    std::string SumObsDist, SumGridDist, ErrNorth, ErrEast, Misclosure;
    std::string ClosRatio; ///< " 1 : 12346", kExactClosure, or "not computed"
};

/// The summary dialog's texts for `summary`. The mean latitude is always shown with the
/// degree sign: the project's minus-sign setting is for the report only.
TSummaryTexts MakeSummaryTexts(const TSummaryResult& summary, const TNumberFormat& fmt = {});

} // namespace vm
