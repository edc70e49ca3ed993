#pragma once
// The datums and ellipsoids the program offers; the index is both the datum and the ellipsoid
// index of the datum record.

#include <array>
#include <string_view>

namespace vm {

struct TDatumEntry {
    std::string_view DatumName;
    std::string_view EllipsoidName;
    double SemiMajor; ///< a, metres (0 for the user-defined row until the user gives one)
    double InvFlat;   ///< 1/f
};

inline constexpr std::array<TDatumEntry, 3> kDatumTable = {{
    {"Indian 1975 (Thailand)", "Everest 1830", 6377276.34518, 300.80173},
    {"WGS 1984", "World Geodetic System 1984", 6378137.0, 298.25722},
    {"User defined", "User defined", 0.0, 0.0},
}};

inline constexpr int kUserDefinedDatum = 2;

} // namespace vm
