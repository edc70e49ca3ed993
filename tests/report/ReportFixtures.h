#pragma once
// Traverses for the report tests: the worked example and a long open traverse, computed by the
// model, and helpers that read the recorded pages back as text.

#include "model/computation_fixture.h"
#include "report/LmfInspect.h"
#include "report/ReportLayout.h"

#include <QString>
#include <QStringList>

#include <fstream>
#include <string>
#include <vector>

namespace vm::test {

inline std::vector<std::string> FixtureLines(const char* name)
{
    std::ifstream in(std::string(VM_SOURCE_DIR) + "/tests/model/fixtures/" + name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

/// An open (side-shot) traverse of `stations` stations: controls A and B, then stations 10 m
/// apart on a straight line; the last two stations carry no coordinates.
inline std::vector<std::string> LongTraverseLines(int stations)
{
    std::vector<std::string> l = {"A\t\t\t\t1000\t1000", "", "B\t270.0000\t\t\t1000\t1100"};
    for (int k = 1; k <= stations - 3; ++k) {
        l.push_back("\t\t\t10.000");
        l.push_back("S" + std::to_string(k) + "\t180.0000");
    }
    l.push_back("\t\t\t10.000");
    l.push_back("END");
    return l;
}

/// The report inputs of a computed run (the rows stay owned by `run`).
inline TReportInputs InputsOf(const TraverseRun& run)
{
    TReportInputs in;
    in.FInfoHeader = run.calc.FInfoHeader;
    in.FSummary = run.calc.FSummary;
    in.FRows = &run.calc.FCalcValues;
    return in;
}

/// Every text recorded on a page, in drawing order.
inline QStringList PageTexts(const TlmfImage& page)
{
    QStringList t;
    for (const auto& item : RecordedTexts(page))
        t << item.text;
    return t;
}

} // namespace vm::test
