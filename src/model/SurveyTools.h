#pragma once
// Angles between the surveyor's DDD.MMSS numbers, decimal degrees and degree-minute-second text,
// and the plane-survey formulas for azimuth, distance, latitude and departure.
// Azimuths are decimal degrees clockwise from grid north; North always comes before East.

#include "base/NumberFormat.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

/// The value of pi every degree-radian conversion of the model uses (14 decimals, on purpose:
/// stored results were computed with it).
inline constexpr double PI = 3.14159265358979;

/// Degrees to radians and back with PI: the model's only conversion pair.
constexpr double DegToRad(double deg)
{
    return deg * PI / 180;
}
constexpr double RadToDeg(double rad)
{
    return rad * 180 / PI;
}

/// What stands between degrees and minutes in angle text.
enum class TSeparatorType : std::uint8_t {
    stMinusSign = 0,  ///< "-"
    stCharSign = 1,   ///< the 8-bit character 176 (Latin-1 degree sign)
    stSymbolSign = 2, ///< U+00B0
};

/// A DDD.MMSS number: integer part degrees, then two digits of minutes, two of whole seconds and
/// two of hundredths (123.453021 is 123 deg 45 min 30.21 sec). Its own type, so it is never
/// passed where decimal degrees are expected.
struct PackedDms {
    double value;
};

/// Decimal degrees of a DDD.MMSS number, read from its digits rounded to six decimals.
/// Minutes and seconds of 60 or more are taken at face value (10.75 gives 11.25).
/// Legal: 0 <= value < 999.9999995. Values of 1000 or more read their integer part as degrees;
/// negative values give the negative of their magnitude's reading.
double DMSToDegree(PackedDms dms);

/// The minutes (0..99) and seconds (0..99.99) of a DDD.MMSS number, read from the digits
/// DMSToDegree reads; a typed angle whose minutes or seconds reach 60 is a typing error.
struct TDmsFields {
    int minutes = 0;
    double seconds = 0;
};
TDmsFields DmsFields(PackedDms dms);

/// Degree-minute-second text of `degrees`, UTF-8: "123-27'24.4\"" for stMinusSign; degrees
/// without leading zeros, minutes in two digits, seconds with one decimal (the user's separator).
/// Rounding carries: 10.99999 gives 11-00'00.0", never 10-59'60.0". Negative values get a
/// leading "-".
std::string DegreeToDMSTextUtf8(TSeparatorType sep, double degrees, const TNumberFormat& fmt = {});
/// The same text in UTF-16.
std::u16string DegreeToDMSText(TSeparatorType sep, double degrees, const TNumberFormat& fmt = {});
/// The same text as DegreeToDMSText; for stSymbolSign its pieces are joined in UTF-16 around
/// U+00B0.
std::u16string DegreeToDMSTextEx(TSeparatorType sep, double degrees, const TNumberFormat& fmt = {});

/// `degrees` brought into [0, 360) (-90 gives 270, 720 gives 0); non-finite values unchanged.
double NormalizeAzimuth(double degrees);

/// An azimuth in [0, 360) as fixed text with `decimals` decimals; one whose text, or the
/// degree-minute-second text of that text, would read 360 is written as 0.
std::string FormatAzimuth(double degrees, int decimals, const TNumberFormat& fmt = {});
/// The value that text reads as: RoundFixed's, or 0 where it would read 360.
double RoundAzimuth(double degrees, int decimals);

/// Azimuth from point 1 to point 2 in [0, 360); 0 when the points coincide.
double FindAzimuth(double dN1, double dE1, double dN2, double dE2);

/// Azimuth of the next line from the angle at the station and the previous line's azimuth.
/// Sums from 0 to 720 give a result in [0, 360] (540 gives 360, which the plot's label turning
/// relies on); any other sum is brought into [0, 360), so a huge angle never gives a huge azimuth.
/// The computation folds its azimuths into [0, 360) with NormalizeAzimuth.
double FindNextAzimuth(double dCurrentAngDeg, double dPrevAziDeg);

/// Northing difference of a line, metres.
double FindLatitude(double dCurAziDeg, double dHozDist);
/// Easting difference of a line, metres.
double FindDeparture(double dCurAziDeg, double dHozDist);
/// Plane distance between two points, metres; finite for any finite coordinates whose distance
/// is below the largest double.
double FindDistance(double dN1, double dE1, double dN2, double dE2);

/// The number of `sDelim`-separated fields of `sString`: the count of delimiters plus one, or 0
/// when it holds none (or is empty). An empty `sDelim` stands for ","; a longer one never matches.
/// Kept in 8 bits: 256 fields count as 0.
std::uint8_t CountParts(std::string_view sString, std::string_view sDelim);

/// Field `iReq` (from 1) of `sString` split at `sDelim` (an empty one stands for ","); empty when
/// `iReq` is below 1 or past the last field.
std::string Parse(std::string_view sString, std::int32_t iReq, std::string_view sDelim);

} // namespace vm
