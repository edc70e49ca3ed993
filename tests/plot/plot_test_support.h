// Traverses to plot in tests: computed from grid lines or a project file, or made by hand when
// a test needs flags the computation would not produce.
#pragma once

#include "model/Computation.h"
#include "model/Datums.h"
#include "model/GridLayout.h"
#include "model/InputAnalysis.h"
#include "project/ProjectFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vm::plot::test {

/// A computed traverse; the result list lives as long as this object.
struct Computed {
    TInputList input;
    TComputation calc;
    const TCalcList& List() const { return *calc.FCalcList; }
};

inline std::unique_ptr<Computed> ComputeLines(const std::vector<std::string>& lines,
                                              const TUTMProjectionPacked& utm = {}, const TDatumInfo* datum = nullptr)
{
    auto r = std::make_unique<Computed>();
    TInputAnalysis analysis;
    analysis.DataColumnAnalization(LayoutTableFromLines(lines), r->input);
    TDatumInfo defaultDatum;
    defaultDatum.SetcDatumIndex(1);
    defaultDatum.SetdUserSemi(kDatumTable[1].SemiMajor);
    defaultDatum.SetdUserFlat(kDatumTable[1].InvFlat);
    ComputeTraverse(r->calc, r->input, analysis.FTraverseType, utm, datum ? *datum : defaultDatum);
    return r;
}

/// Computes a project file with its own UTM and datum records.
inline std::unique_ptr<Computed> ComputeProject(const std::string& path)
{
    const TProjectReadResult read = ReadProjectFile(path);
    if (!read.status.Ok())
        return nullptr;
    return ComputeLines(read.lines, read.records.Utm, &read.records.Datum);
}

// The worked example: A and B, D and E are control pairs.
inline const std::vector<std::string> kWorkedExample = {
    "A\t\t\t\t1000\t1000",       "", "B\t270.0000\t\t\t1000\t1100", "\t\t\t100.010", "C\t90.0010", "\t\t\t99.990",
    "D\t90.0000\t\t\t900\t1200", "", "E\t\t\t\t1000\t1200",
};

/// A station of a hand-made result list.
struct HandStation {
    std::string name;
    double north = 0, east = 0;
    bool fixed = false;
    bool shown = true;
    bool showAngle = true;
    double adjAngle = 90;
};

/// Stations with links between them; `fixedAzimuth[i]` marks the link after station i.
inline std::unique_ptr<TCalcList> HandList(const std::vector<HandStation>& stations,
                                           const std::vector<bool>& fixedAzimuth = {})
{
    auto list = std::make_unique<TCalcList>();
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const HandStation& h = stations[i];
        TCalcStation& s = list->NewStation();
        s.FszStationName = h.name;
        s.FFFixedCoordinate = h.fixed;
        s.FFShowCoor = h.shown;
        s.FFShowHozAng = h.showAngle;
        s.FdAdjHozAng = h.adjAngle;
        s.FAdjCoord = {h.north, h.east};
        if (i + 1 < stations.size()) {
            TCalcLink& l = list->NewLink();
            l.FFFixedAzimuth = i < fixedAzimuth.size() && fixedAzimuth[i];
            l.FdAdjAzi = 90;
        }
    }
    return list;
}

/// Runs Debian's python on the drawing library's ezdxf view script; output and status.
struct Ezdxf {
    int status = -1;
    std::string out;
};

/// True when ezdxf can be used; with CI=true a missing ezdxf fails the test instead.
inline bool EzdxfAvailable()
{
    static const bool ok = std::system(VM_PYTHON " -c 'import ezdxf' 2>/dev/null") == 0;
    if (!ok) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            ADD_FAILURE() << "python3-ezdxf is missing (CI=true: a missing checker fails)";
    }
    return ok;
}

inline Ezdxf RunEzdxf(const std::string& command, const std::string& file)
{
    const std::string cmd =
        std::string(VM_PYTHON) + " " VM_SOURCE_DIR "/tests/dxf/ezdxf_view.py " + command + " '" + file + "' 2>&1";
    Ezdxf r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    r.status = pclose(p);
    return r;
}

} // namespace vm::plot::test
