// Angle conversions work on the decimal digits of the value rounded to six decimals (half away
// from zero, as every number text of the program), as a surveyor reads a DDD.MMSS number, not on
// binary fractions: 123.453021 must give exactly 30.21 seconds. Seconds that round to 60.0 carry
// into the minutes and degrees, so a text never reads 59'60.0".

#include "model/SurveyTools.h"

#include "base/TextCodec.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace vm {

namespace {

/// A non-negative value written with six decimals, split at the point.
struct SixDecimals {
    double whole; ///< the integer digits read as a number
    int fraction; ///< the six decimals as an integer 0..999999
};

SixDecimals SplitSixDecimals(double v)
{
    // Fast path: the value in millionths, when it is clearly not a tie between two texts.
    if (const auto n = RoundScaledClearOfTie(v, 1e6))
        return SixDecimals{static_cast<double>(*n / 1000000), static_cast<int>(*n % 1000000)};
    // Ties and large values: the exact decimal digits, rounded half away from zero.
    std::array<char, FixedTextCapacity(6, 1)> buf;
    const char* end = FormatFixedTo(buf.data(), v, 6);
    const std::string_view s(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto dot = s.find('.');
    SixDecimals out{0, 0};
    std::from_chars(s.data(), s.data() + dot, out.whole);
    std::from_chars(s.data() + dot + 1, s.data() + s.size(), out.fraction);
    return out;
}

TDmsFields FieldsOf(const SixDecimals& d)
{
    return TDmsFields{d.fraction / 10000, (d.fraction % 10000) / 100.0};
}

struct DmsParts {
    bool negative = false;
    double degrees = 0;
    int minutes = 0;
    std::string seconds; ///< "SS.S" with the user's separator
};

DmsParts SplitDegrees(double degrees, const TNumberFormat& fmt)
{
    DmsParts p;
    if (!std::isfinite(degrees))
        degrees = 0;
    p.negative = degrees < 0;
    const SixDecimals d = SplitSixDecimals(std::fabs(degrees));
    p.degrees = d.whole;
    const double m = d.fraction / 1e6 * 60.0;
    const SixDecimals mm = SplitSixDecimals(m);
    p.minutes = static_cast<int>(mm.whole);
    double s = mm.fraction / 1e6 * 60.0;
    // Seconds that round to 60.0 carry into the minutes, minutes of 60 into the degrees.
    if (std::round(s * 10.0) >= 600.0) {
        s = 0;
        if (++p.minutes == 60) {
            p.minutes = 0;
            p.degrees += 1;
        }
    }
    // "-0-00'00.0\"" would be a minus sign on a zero angle.
    if (p.degrees == 0 && p.minutes == 0 && std::round(s * 10.0) == 0)
        p.negative = false;
    std::string sec = FormatFixed(s, 1, fmt);
    if (sec.size() - 1 - (fmt.DecimalSeparator.empty() ? 1 : fmt.DecimalSeparator.size()) < 2)
        sec.insert(sec.begin(), '0'); // two integer digits, as "00.0"
    p.seconds = std::move(sec);
    return p;
}

std::string DegreeText(double d)
{
    std::array<char, 400> buf;
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed, 0);
    return std::string(buf.data(), r.ptr);
}

std::string JoinUtf8(const DmsParts& p, TSeparatorType sep)
{
    std::string out;
    if (p.negative)
        out.push_back('-');
    out += DegreeText(p.degrees);
    out += sep == TSeparatorType::stMinusSign ? "-" : "\xC2\xB0";
    if (p.minutes < 10)
        out.push_back('0');
    out += std::to_string(p.minutes);
    out.push_back('\'');
    out += p.seconds;
    out.push_back('"');
    return out;
}

} // namespace

double DMSToDegree(PackedDms dms)
{
    const double v = dms.value;
    if (!std::isfinite(v))
        return 0;
    if (v < 0)
        return -DMSToDegree(PackedDms{-v});
    const SixDecimals d = SplitSixDecimals(v);
    const TDmsFields f = FieldsOf(d);
    return f.minutes / 60.0 + d.whole + f.seconds / 3600;
}

TDmsFields DmsFields(PackedDms dms)
{
    return std::isfinite(dms.value) ? FieldsOf(SplitSixDecimals(std::fabs(dms.value))) : TDmsFields{};
}

std::string DegreeToDMSTextUtf8(TSeparatorType sep, double degrees, const TNumberFormat& fmt)
{
    return JoinUtf8(SplitDegrees(degrees, fmt), sep);
}

std::u16string DegreeToDMSText(TSeparatorType sep, double degrees, const TNumberFormat& fmt)
{
    return Utf8ToUtf16(DegreeToDMSTextUtf8(sep, degrees, fmt));
}

std::u16string DegreeToDMSTextEx(TSeparatorType sep, double degrees, const TNumberFormat& fmt)
{
    if (sep != TSeparatorType::stSymbolSign)
        return DegreeToDMSText(sep, degrees, fmt);
    const DmsParts p = SplitDegrees(degrees, fmt);
    std::u16string out = p.negative ? u"-" : u"";
    out += Utf8ToUtf16(DegreeText(p.degrees));
    out += u'\u00B0';
    out += Utf8ToUtf16((p.minutes < 10 ? "0" : "") + std::to_string(p.minutes));
    out += u'\'';
    out += Utf8ToUtf16(p.seconds);
    out += u'"';
    return out;
}

std::string FormatAzimuth(double degrees, int decimals, const TNumberFormat& fmt)
{
    return FormatFixed(RoundAzimuth(degrees, decimals), decimals, fmt);
}

double RoundAzimuth(double degrees, int decimals)
{
    const double shown = RoundFixed(degrees, decimals);
    // Far below a full turn neither text can read 360 (the seconds text rounds at 0.05").
    if (!(degrees >= 360 - 0.5 * std::pow(10.0, -decimals) - 1e-4))
        return shown;
    // The outputs show the value as degree-minute-second text.
    if (shown >= 360 || DegreeToDMSTextUtf8(TSeparatorType::stMinusSign, shown).starts_with("360-"))
        return 0;
    return shown;
}

double NormalizeAzimuth(double degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    if (a >= 360.0) // a tiny negative remainder plus 360 rounds to 360
        a -= 360.0;
    return a + 0.0; // + 0.0 turns -0 into 0
}

double FindAzimuth(double dN1, double dE1, double dN2, double dE2)
{
    return NormalizeAzimuth(RadToDeg(std::atan2(dE2 - dE1, dN2 - dN1)));
}

double FindNextAzimuth(double dCurrentAngDeg, double dPrevAziDeg)
{
    const double s = dPrevAziDeg + dCurrentAngDeg;
    if (!(s >= 0 && s <= 720)) // a sum no traverse gives: still an azimuth of one turn
        return NormalizeAzimuth(s - 180);
    if (s < 180)
        return s + 180;
    if (s > 540)
        return s - 540;
    return s - 180;
}

double FindLatitude(double dCurAziDeg, double dHozDist)
{
    return dHozDist * std::cos(DegToRad(dCurAziDeg));
}

double FindDeparture(double dCurAziDeg, double dHozDist)
{
    return dHozDist * std::sin(DegToRad(dCurAziDeg));
}

std::uint8_t CountParts(std::string_view sString, std::string_view sDelim)
{
    if (sDelim.empty())
        sDelim = ",";
    if (sString.empty() || sDelim.size() != 1)
        return 0;
    std::size_t n = 0;
    for (const char c : sString)
        if (c == sDelim[0])
            ++n;
    return static_cast<std::uint8_t>(n > 0 ? n + 1 : 0);
}

std::string Parse(std::string_view sString, std::int32_t iReq, std::string_view sDelim)
{
    if (sDelim.empty())
        sDelim = ",";
    if (iReq < 1)
        return {};
    // W is the text with a delimiter after it, walked field by field.
    std::string w = std::string(sString) + std::string(sDelim);
    std::string_view rest = w;
    for (std::int32_t k = 1;; ++k) {
        const std::size_t p = rest.find(sDelim);
        if (p == std::string_view::npos)
            return std::string(rest);
        if (k == iReq)
            return std::string(rest.substr(0, p));
        if (p + sDelim.size() == rest.size())
            return {};
        rest.remove_prefix(p + sDelim.size());
    }
}

double FindDistance(double dN1, double dE1, double dN2, double dE2)
{
    // hypot: coordinates near 1e154 would overflow when squared.
    return std::hypot(dN1 - dN2, dE1 - dE2);
}

} // namespace vm
