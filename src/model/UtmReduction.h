#pragma once
// Reduction of a ground distance to the UTM grid from the mean elevation: the ellipsoid of a
// datum, the footpoint latitude of a northing and the grid distance of one line.

#include "model/Records.h"

namespace vm {

/// Ellipsoid constants of a mean-elevation UTM run.
struct TEllipsoid {
    double K0 = 0;   ///< central scale factor
    double AA = 0;   ///< semi-major axis a, metres
    double BB = 0;   ///< semi-minor axis b, metres
    double NN = 0;   ///< third flattening n
    double FInv = 0; ///< inverse flattening 1/f
    double FF = 0;   ///< flattening f
    double E2 = 0;   ///< first eccentricity squared
    double E2T = 0;  ///< second eccentricity squared
};

/// Ellipsoid constants from the datum's a and 1/f; false (and `ellip` zero apart from K0) when
/// they make no ellipsoid (a <= 0, 1/f <= 1 or not finite).
bool InitSpheroidValue(const TDatumInfo& datum, TEllipsoid& ellip);

/// The mean elevation (metres) below which the elevation factor 1 - h/R is positive at every
/// latitude: the semi-minor axis a (1 - f), the smallest radius R takes. Not finite or 0 and
/// below when `semiMajor` and `invFlattening` make no ellipsoid.
double ElevationLimit(double semiMajor, double invFlattening);

/// Footpoint latitude (radians) of `dNorth` metres by the meridian-arc series in n.
double EstimateLatitude(const TEllipsoid& ellip, double dNorth);

/// Grid distance (metres) of a line of `dDist` metres starting at (dNorth, dEast) with azimuth
/// `dAzimuth` degrees, reduced from `dMeanElev` metres; `dMeanLat` receives the footpoint
/// latitude of the start point (radians).
double ComputeGridDist(double dNorth, double dEast, double dDist, double dAzimuth, double dMeanElev, double& dMeanLat,
                       const TEllipsoid& ellip);

/// The coordinates the reduction is made for: northern-hemisphere northings without a false
/// northing, from 0 (the equator) to the footpoint latitude kUtmMaxLatitudeDeg, and eastings
/// within kUtmMaxOffsetM of the central meridian (false easting 500000 m). Metres.
struct TUtmRange {
    double MaxNorthing = 0;
    double MinEasting = 0, MaxEasting = 0;
    bool Holds(double north, double east) const
    {
        return north >= 0 && north <= MaxNorthing && east >= MinEasting && east <= MaxEasting;
    }
};
inline constexpr double kUtmMaxLatitudeDeg = 84;
inline constexpr double kUtmMaxOffsetM = 400000;

/// The range on a valid ellipsoid; MaxNorthing to within a millimetre.
TUtmRange UtmRange(const TEllipsoid& ellip);

} // namespace vm
