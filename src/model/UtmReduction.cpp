// Reduction of a ground distance to the UTM grid from the mean elevation.
// Footpoint latitude: the rectifying-latitude series in the third flattening n, three periodic
// terms (the classic Helmert/Krueger truncation; the n^5 term of p2 and the 417/218 coefficient
// of p6 are kept as the stored results were computed with them). The northing is used without a
// false northing. Line scale: k0 (1 + (x1^2 + x1 x2 + x2^2) / 6R^2), Simpson's rule over the line
// with R the Gaussian mean radius at the start point's footpoint latitude; accurate to about 1e-7
// relative within 90 km of the central meridian and 4e-7 at 200 km (k0^2 under x^2 left out).

#include "model/UtmReduction.h"

#include "model/SurveyTools.h"

#include <cmath>

namespace vm {

namespace {
constexpr double kUtmScale = 0.9996;       ///< central scale factor
constexpr double kFalseEasting = 500000.0; ///< metres
} // namespace

bool InitSpheroidValue(const TDatumInfo& datum, TEllipsoid& ellip)
{
    ellip = TEllipsoid{};
    ellip.K0 = kUtmScale;
    const double a = datum.dUserSemi();
    const double inv = datum.dUserFlat();
    if (!(std::isfinite(a) && std::isfinite(inv) && a > 0 && inv > 1))
        return false; // no ellipsoid: left at zero rather than filled with infinities
    ellip.AA = a;
    ellip.FInv = inv;
    ellip.FF = 1 / inv;
    const double b = (1 - ellip.FF) * a;
    ellip.BB = b;
    ellip.E2 = (a * a - b * b) / (a * a);
    ellip.E2T = (a * a - b * b) / (b * b);
    ellip.NN = (a - b) / (a + b);
    return true;
}

double ElevationLimit(double semiMajor, double invFlattening)
{
    return semiMajor * (1 - 1 / invFlattening);
}

double EstimateLatitude(const TEllipsoid& ellip, double dNorth)
{
    const double n = ellip.NN;
    const double n2 = n * n;
    const double n3 = n2 * n;
    const double n4 = n3 * n;
    const double n5 = n4 * n;
    const double c0 = 1 + 0.25 * n2 + 0.015625 * n4;
    const double mu = (1 + n) * dNorth / (ellip.AA * c0 * ellip.K0);
    const double p2 = 1.5 * n + 0.84375 * n3 + 0.5 * n5;
    const double p4 = 1.3125 * n2 - 1.71875 * n4;
    const double p6 = 1.5729166666666667 * n3 - 1.9128440366972477 * n5;
    return mu + p2 * std::sin(2 * mu) + p4 * std::sin(4 * mu) + p6 * std::sin(6 * mu);
}

TUtmRange UtmRange(const TEllipsoid& ellip)
{
    // The footpoint latitude grows with the northing over a quarter meridian (about 10,000 km):
    // bisection to the northing of the limit.
    const double limit = DegToRad(kUtmMaxLatitudeDeg);
    double lo = 0, hi = 1.1e7;
    while (hi - lo > 1e-4) {
        const double mid = (lo + hi) / 2;
        if (EstimateLatitude(ellip, mid) < limit)
            lo = mid;
        else
            hi = mid;
    }
    return {lo, kFalseEasting - kUtmMaxOffsetM, kFalseEasting + kUtmMaxOffsetM};
}

double ComputeGridDist(double dNorth, double dEast, double dDist, double dAzimuth, double dMeanElev, double& dMeanLat,
                       const TEllipsoid& ellip)
{
    const double phi = EstimateLatitude(ellip, dNorth);
    dMeanLat = phi;
    const double s = std::sin(phi);
    const double r = ellip.AA * std::sqrt(1 - ellip.E2) / (1 - ellip.E2 * s * s);
    const double hf = 1 - dMeanElev / r;
    const double x1 = dEast - kFalseEasting;
    const double x2 =
        dEast + dDist * ellip.K0 * hf * (1 + x1 * x1 / (2 * r * r)) * std::sin(DegToRad(dAzimuth)) - kFalseEasting;
    return dDist * hf * ellip.K0 * (1 + (x1 * x1 + x1 * x2 + x2 * x2) / (6 * r * r));
}

} // namespace vm
