// Small helpers shared by the entity sources (private to the library).
#pragma once

#include "dxf/DXF_Structs.h"

#include <cmath>
#include <string>

namespace vm::dxf::detail {

inline std::string cut255(std::string s)
{
    if (s.size() > MAX_TEXT_BYTES)
        s.resize(MAX_TEXT_BYTES);
    return s;
}

// Uniform scale of a placement (square root of the XY determinant); 1 without one.
inline double placement_scale(const Matrix* T)
{
    if (!T)
        return 1.0;
    const auto& v = T->Val;
    return std::sqrt(std::fabs(v[0][0] * v[1][1] - v[0][1] * v[1][0]));
}

inline bool placement_mirrors(const Matrix* T)
{
    if (!T)
        return false;
    const auto& v = T->Val;
    return v[0][0] * v[1][1] - v[0][1] * v[1][0] < 0;
}

// A computed position to a pixel, cut toward zero and kept within the int range.
inline int trunc_pixel(double v)
{
    if (!(std::fabs(v) < 1e9))
        return v < 0 ? -1000000000 : 1000000000;
    return static_cast<int>(v);
}

} // namespace vm::dxf::detail
