// vm-compute: computes a traverse given as grid lines and prints what the computation produced.
// Developer tool for end-to-end checks and benchmarks; see --help.

#include "model/Computation.h"
#include "model/Datums.h"
#include "model/GridLayout.h"
#include "model/InputAnalysis.h"
#include "project/ProjectFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace vm;

namespace {

// Reads a traverse grid either from a project file (.trv) or from tab-separated text lines, lets
// the command-line options override the UTM and datum settings, optionally saves the result as a
// project, and runs ComputeTraverse on it. The computation's progress log goes to stdout first,
// then "#TYPE", "#ROWS" with the computed row strings and "#SUMMARY" with every double in 17
// significant digits. Refusals and warnings go to stderr, and the exit code is 0 computed, 1
// refused, 2 bad input or bad file.
constexpr const char* kUsage =
    "usage: vm-compute [options] FILE|-\n"
    "  FILE: grid lines, one per grid row from row 1, up to 7 TAB-separated cells:\n"
    "        Station, Horizontal Angle, Control Azimuth, Horizontal Distance, Northing, Easting, free\n"
    "  --utm               compute on the UTM grid\n"
    "  --mean-elev H       reduce from mean elevation H metres (with --utm)\n"
    "  --scale K           constant scale factor (with --utm, default 1)\n"
    "  --datum 0|1|2       0 Indian 1975 / Everest 1830 (default), 1 WGS 1984, 2 user defined\n"
    "  --semi A --inv-flat F   ellipsoid of datum 2\n"
    "  --file-name NAME    name in the first log line (default: the input's name)\n"
    "  --decimal-sep C     the user's decimal separator (default \".\")\n"
    "  --save-trv OUT      also write the grid and settings as a project file\n"
    "  A FILE ending in .trv is a project file: its UTM and datum records are used unless the\n"
    "  options above say otherwise.\n"
    "  Refusals and warnings go to stderr; a cell is named by its row (the input's line) and column.\n"
    "  What the grid does not show (lines past 1999, cells past the 7th, values in blocked cells)\n"
    "  is not read; a warning names the first of each.\n"
    "exit: 0 computed, 1 refused (reason on stderr), 2 bad input\n";

// The gave* flags record that an option appeared at all, so that a project's own records are
// replaced only for what was given; haveFileName lets an empty --file-name still take effect.
struct Options {
    std::string input;
    std::string fileName;
    bool haveFileName = false;
    bool utm = false;
    bool meanElev = false;
    double elevation = 0;
    double scale = 1;
    int datum = 0;
    double semi = 0, invFlat = 0;
    TNumberFormat fmt;
    std::string saveTrv;
    bool gaveUtm = false, gaveMeanElev = false, gaveScale = false, gaveDatum = false;
};

// The whole string must be consumed, so "1.5x" and "" fail, and any exponent form that from_chars
// accepts is allowed.
bool ParseDouble(const std::string& s, double& out)
{
    // from_chars takes "inf" and "nan": no setting may be one.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Returns 0 once --help has printed the usage and -1 when main should go on; every error is thrown
// as invalid_argument, which main turns into exit 2. Only the first argument that is "-" or does
// not start with '-' becomes the input; a second such argument is unknown.
int ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument by advancing `i`, so the loop skips it; a missing or
        // non-numeric value throws, naming the option.
        auto value = [&](double& out) {
            if (i + 1 >= argc || !ParseDouble(argv[++i], out))
                throw std::invalid_argument(a + " needs a number");
        };
        auto text = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--utm") {
            o.utm = o.gaveUtm = true;
        } else if (a == "--mean-elev") {
            value(o.elevation);
            o.meanElev = o.gaveMeanElev = true;
        } else if (a == "--scale") {
            value(o.scale);
            o.gaveScale = true;
        } else if (a == "--save-trv") {
            o.saveTrv = text();
        } else if (a == "--datum") {
            o.gaveDatum = true;
            double d = 0;
            value(d);
            // The datum is read as a number and compared exactly, so "1.0" gives datum 1 while
            // "1.5" is refused.
            if (d != 0 && d != 1 && d != 2)
                throw std::invalid_argument("--datum takes 0, 1 or 2");
            o.datum = static_cast<int>(d);
        } else if (a == "--semi") {
            value(o.semi);
            o.gaveDatum = true;
        } else if (a == "--inv-flat") {
            value(o.invFlat);
            o.gaveDatum = true;
        } else if (a == "--file-name") {
            o.fileName = text();
            o.haveFileName = true;
        } else if (a == "--decimal-sep") {
            o.fmt.DecimalSeparator = text();
        } else if (o.input.empty() && (a == "-" || a[0] != '-')) {
            o.input = a;
        } else {
            throw std::invalid_argument("unknown argument " + a);
        }
    }
    if (o.input.empty())
        throw std::invalid_argument("no input file");
    return -1;
}

/// The grid as the window would hold it: the layout's blocked cells, and the input's cells in
/// every other place. `check` is given every line, also those past the grid's rows.
TCellTable ReadGridLines(std::istream& in, TGridTextCheck& check)
{
    // Every line goes to `check`, but at most kGridRowCount - 1 lines are kept, one per grid row
    // from row 1.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        check.Add(line);
        if (lines.size() < kGridRowCount - 1)
            lines.push_back(std::move(line));
    }
    return LayoutTableFromLines(lines);
}

// Seventeen significant digits let a double read back exactly, e.g. 0.1 prints as
// 0.10000000000000001.
std::string Num17(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    return std::string(buf, r.ptr);
}

// Comma-separated with no spaces; an empty array gives an empty string.
std::string Array17(const TDoubleArray& a)
{
    std::string s;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += (i ? "," : "") + Num17(a[i]);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    try {
        const int rc = ParseOptions(argc, argv, o);
        if (rc >= 0)
            return rc;
    } catch (const std::exception& e) {
        std::cerr << "vm-compute: " << e.what() << "\n" << kUsage;
        return 2;
    }

    TCellTable cells;
    TUTMProjectionPacked utm;
    TDatumInfo datum;
    // Only the lower- or upper-case suffix counts, and a name of just ".trv" (four characters) is
    // read as grid text.
    const bool project = o.input.size() > 4 && (o.input.ends_with(".trv") || o.input.ends_with(".TRV"));
    if (project) {
        const TProjectReadResult r = ReadProjectFile(o.input);
        if (!r.status.Ok()) {
            std::cerr << "vm-compute: " << o.input << ": " << ProjectErrorName(r.status) << " " << r.status.Detail
                      << "\n";
            return 2;
        }
        // Each of these problems is only warned about; the lines that were read are still
        // computed.
        if (!r.lineStatus.Ok())
            std::cerr << "vm-compute: warning: grid lines cut short: " << r.lineStatus.Detail << "\n";
        if (!r.recordStatus.Ok())
            std::cerr << "vm-compute: warning: " << o.input << ": " << r.recordStatus.Detail << "\n";
        if (!r.layoutStatus.Ok())
            std::cerr << "vm-compute: warning: " << o.input << ": " << r.layoutStatus.Detail << "\n";
        if (!r.unshownStatus.Ok())
            std::cerr << "vm-compute: warning: " << o.input << ": " << r.unshownStatus.Detail << "\n";
        // Project lines pass through the same layout as text input, so blocked cells are laid out
        // in the same way.
        cells = LayoutTableFromLines(r.lines);
        utm = r.records.Utm;
        datum = r.records.Datum;
    } else {
        TGridTextCheck check;
        if (o.input == "-") {
            cells = ReadGridLines(std::cin, check);
        } else {
            std::ifstream f(o.input, std::ios::binary);
            if (!f) {
                std::cerr << "vm-compute: cannot open " << o.input << "\n";
                return 2;
            }
            cells = ReadGridLines(f, check);
        }
        if (!check.Ok())
            std::cerr << "vm-compute: warning: " << o.input << ": " << check.Warning() << "\n";
    }
    // Options override the project's records only where given.
    if (!project || o.gaveUtm)
        utm.SetApplyUTM(o.utm);
    // Either option resets all three settings: "--scale 0.9996" alone on a project also turns mean
    // elevation off and sets the elevation to 0.
    if (!project || o.gaveMeanElev || o.gaveScale) {
        utm.SetUseMeanElev(o.meanElev);
        utm.SetMeanElevation(o.elevation);
        utm.SetConstantScaleFactor(o.scale);
    }
    if (!project || o.gaveDatum) {
        // Datum and ellipsoid index are both set to the datum number; datums 0 and 1 take their
        // axis and flattening from kDatumTable, while the user-defined one takes --semi and
        // --inv-flat, which stay 0 when not given.
        const bool user = o.datum == kUserDefinedDatum;
        datum.SetcDatumIndex(o.datum);
        datum.SetcEllipsoidIndex(o.datum);
        datum.SetdUserSemi(user ? o.semi : kDatumTable[static_cast<std::size_t>(o.datum)].SemiMajor);
        datum.SetdUserFlat(user ? o.invFlat : kDatumTable[static_cast<std::size_t>(o.datum)].InvFlat);
    }
    // The project holds the settings after the overrides and is written before the computation, so
    // it is saved even when the traverse is refused.
    if (!o.saveTrv.empty()) {
        std::vector<std::string> lines;
        for (int row = 1; row < kGridRowCount; ++row) {
            std::string line;
            for (int col = 1; col < kGridColCount; ++col)
                line += (col > 1 ? "\t" : "") + cells[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
            lines.push_back(std::move(line));
        }
        TProjectRecords records;
        records.AppHeader = MakeProgramAppHeader();
        records.Utm = utm;
        records.Datum = datum;
        if (const TProjectStatus st = WriteProjectFile(o.saveTrv, records, lines); !st.Ok()) {
            std::cerr << "vm-compute: cannot write " << o.saveTrv << ": " << st.Detail << "\n";
            return 2;
        }
    }

    TInputList list;
    TInputAnalysis analysis(o.fmt);
    TComputation calc;
    calc.FFormat = o.fmt;
    calc.FszFileName = o.haveFileName ? o.fileName : o.input;
    std::string out;
    // Log lines are collected rather than printed, so a bad cell can end the run with nothing on
    // stdout.
    calc.FOnProgress = [&](TComputation&, std::string& msg) {
        out += msg;
        out += '\n';
    };
    const TComputeOutcome outcome = ComputeTraverse(calc, analysis, cells, list, utm, datum);
    // A bad cell counts as bad input: exit 2, and the log is not printed.
    if (outcome.Error == TComputeError::BadCell) {
        std::cerr << "vm-compute: " << TextAtCell(outcome.Reason, *outcome.Cell) << "\n";
        return 2;
    }
    // A refused computation still prints its log before the reason goes to stderr.
    std::cout << out;
    if (!outcome.Ok()) {
        std::cerr << "vm-compute: not computed: "
                  << (outcome.Cell ? TextAtCell(outcome.Reason, *outcome.Cell) : outcome.Reason) << "\n";
        return 1;
    }
    // Unused values only warn and the results are printed as usual.
    if (outcome.UnusedValues > 0)
        std::cerr << "vm-compute: warning: " << outcome.UnusedValues
                  << (outcome.UnusedValues == 1 ? " typed value is" : " typed values are")
                  << " not used (listed in the log)\n";

    // Any traverse type other than ttClosed is printed as ttSideShot.
    std::cout << "#TYPE " << (calc.FTraverseType == ttClosed ? "ttClosed" : "ttSideShot") << "\n#ROWS\n";
    for (const auto& row : calc.FCalcStrs)
        std::cout << row << "\n";
    const TSummaryResult& s = calc.FSummary;
    std::cout << "#SUMMARY\n"
              << "NumberOfStation=" << s.NumberOfStation << "\n"
              << "MeanLatitude=" << Num17(s.MeanLatitude) << "\n"
              << "MeanElevation=" << Num17(s.MeanElevation) << "\n"
              << "ErrorAngles=" << Array17(s.ErrorAngles) << "\n"
              << "CorrAngles=" << Array17(s.CorrAngles) << "\n"
              << "SumOfObservedDist=" << Num17(s.SumOfObservedDist) << "\n"
              << "SumOfGridDist=" << Num17(s.SumOfGridDist) << "\n"
              << "ErrorNorthing=" << Num17(s.ErrorNorthing) << "\n"
              << "ErrorEasting=" << Num17(s.ErrorEasting) << "\n"
              << "Misclosure=" << Num17(s.Misclosure) << "\n"
              << "ClosingRatio=" << (ExactClosure(s) ? std::string(kExactClosure) : Num17(s.ClosingRatio)) << "\n"
              << "UsedMeanElev=" << (s.UsedMeanElev ? 1 : 0) << "\n"
              << "UTMTraverse=" << (s.UTMTraverse ? 1 : 0) << "\n"
              << "AngularCheck=" << (s.AngularCheck ? 1 : 0) << "\n"
              << "LinearCheck=" << (s.LinearCheck ? 1 : 0) << "\n";
    return 0;
}
