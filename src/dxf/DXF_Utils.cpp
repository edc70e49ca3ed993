// Vector and matrix helpers follow the row-vector convention of the DXF arbitrary-axis
// algorithm. Number texts use std::to_chars so that no locale can change a decimal point.
// float_out departs from plain to_chars in one place: an exact tie rounds away from zero
// (0.0625 gives 0.063), as the files this library has always written do.
#include "dxf/DXF_Utils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace vm::dxf {

namespace {
Matrix g_temp_matrix; // result storage of update_transformations
} // namespace

Point3D normalize(const Point3D& P1)
{
    const double len = std::sqrt(P1.X * P1.X + P1.Y * P1.Y + P1.Z * P1.Z);
    if (!(len > 0) || !std::isfinite(len))
        throw DXF_exception("Cannot normalise a vector of zero or undefined length");
    return {P1.X / len, P1.Y / len, P1.Z / len};
}

double sq_dist2D(const Point3D& P1, const Point3D& P2)
{
    const double dx = P2.X - P1.X;
    const double dy = P2.Y - P1.Y;
    return dx * dx + dy * dy;
}

double dist2D(const Point3D& P1, const Point3D& P2)
{
    return std::sqrt(sq_dist2D(P1, P2));
}

double round_even(double V)
{
    return std::nearbyint(V);
} // default mode: to nearest even

Point3D set_accuracy(double FACTOR, const Point3D& P)
{
    return {round_even(FACTOR * P.X) / FACTOR, round_even(FACTOR * P.Y) / FACTOR, round_even(FACTOR * P.Z) / FACTOR};
}

Matrix ZRotateMatrix(double COS_A, double SIN_A)
{
    Matrix m = IDENTITY;
    m.Val[0][0] = COS_A;
    m.Val[0][1] = -SIN_A;
    m.Val[1][0] = SIN_A;
    m.Val[1][1] = COS_A;
    return m;
}

Matrix ScaleMatrix(const Point3D& P)
{
    Matrix m = IDENTITY;
    m.Val[0][0] = P.X;
    m.Val[1][1] = P.Y;
    m.Val[2][2] = P.Z;
    return m;
}

Matrix TranslateMatrix(const Point3D& P)
{
    Matrix m = IDENTITY;
    m.Val[3][0] = P.X;
    m.Val[3][1] = P.Y;
    m.Val[3][2] = P.Z;
    return m;
}

Matrix MatrixMultiply(const Matrix& MATRIX1, const Matrix& MATRIX2)
{
    Matrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += MATRIX1.Val[row][k] * MATRIX2.Val[k][col];
            r.Val[row][col] = s;
        }
    return r;
}

Matrix CreateTransformation(const Point3D& AX, const Point3D& AY, const Point3D& AZ)
{
    Matrix m = IDENTITY;
    const Point3D rows[3] = {AX, AY, AZ};
    for (int r = 0; r < 3; ++r) {
        m.Val[r][0] = rows[r].X;
        m.Val[r][1] = rows[r].Y;
        m.Val[r][2] = rows[r].Z;
    }
    return m;
}

Point3D TransformPoint(const Matrix& TM, const Point3D& P)
{
    const auto& v = TM.Val;
    return {P.X * v[0][0] + P.Y * v[1][0] + P.Z * v[2][0] + v[3][0],
            P.X * v[0][1] + P.Y * v[1][1] + P.Z * v[2][1] + v[3][1],
            P.X * v[0][2] + P.Y * v[1][2] + P.Z * v[2][2] + v[3][2]};
}

const Matrix* combine_transformations(const Matrix* OCS_WCS, const Matrix* OCS, Matrix& storage)
{
    if (!OCS)
        return OCS_WCS;
    if (!OCS_WCS)
        return OCS;
    storage = MatrixMultiply(*OCS_WCS, *OCS);
    return &storage;
}

const Matrix* update_transformations(const Matrix* OCS_WCS, const Matrix* OCS)
{
    return combine_transformations(OCS_WCS, OCS, g_temp_matrix);
}

void max_bound(Point3D& BOUNDS, const Point3D& POINT)
{
    if (POINT.X > BOUNDS.X)
        BOUNDS.X = POINT.X;
    if (POINT.Y > BOUNDS.Y)
        BOUNDS.Y = POINT.Y;
    if (POINT.Z > BOUNDS.Z)
        BOUNDS.Z = POINT.Z;
}

void min_bound(Point3D& BOUNDS, const Point3D& POINT)
{
    if (POINT.X < BOUNDS.X)
        BOUNDS.X = POINT.X;
    if (POINT.Y < BOUNDS.Y)
        BOUNDS.Y = POINT.Y;
    if (POINT.Z < BOUNDS.Z)
        BOUNDS.Z = POINT.Z;
}

namespace {

constexpr double kMaxPlainMagnitude = 1e250; // beyond this the text would pass 255 characters
constexpr double kExactIntegerLimit = 1e17;  // to_chars fixed shows more digits than the value has

// Writes a whole number of thousandths N (>= 0) as "I.FFF".
char* put_thousandths(char* p, unsigned long long n)
{
    char digits[32];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    (void)ec;
    int len = static_cast<int>(end - digits);
    if (len < 4) { // pad to at least "0.00x"
        char padded[8] = {'0', '0', '0', '0'};
        for (int i = 0; i < len; ++i)
            padded[4 - len + i] = digits[i];
        for (int i = 0; i < 4; ++i)
            digits[i] = padded[i];
        len = 4;
    }
    for (int i = 0; i < len - 3; ++i)
        *p++ = digits[i];
    *p++ = '.';
    for (int i = len - 3; i < len; ++i)
        *p++ = digits[i];
    return p;
}

} // namespace

void append_float_out(std::string& OUT, double F)
{
    if (!std::isfinite(F))
        throw DXF_exception("Cannot write a number that is not finite");
    char buf[320];
    char* p = buf;
    const bool negative = F < 0; // -0.0 counts as zero
    const double a = std::fabs(F);
    if (negative)
        *p++ = '-';
    const double twice = a * 2000.0; // an exact tie has an odd whole number here
    if (a < 4e15 && twice == std::floor(twice) && std::fmod(twice, 2.0) == 1.0 && std::fma(a, 2000.0, -twice) == 0.0) {
        p = put_thousandths(p, static_cast<unsigned long long>((twice + 1) / 2));
    } else if (a < kExactIntegerLimit) {
        p = std::to_chars(p, buf + sizeof buf, a, std::chars_format::fixed, 3).ptr;
    } else if (a < kMaxPlainMagnitude) {
        // 17 significant digits from the value, the further integer digits zeros.
        char sci[40];
        char* e = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 16).ptr;
        std::string_view s(sci, static_cast<size_t>(e - sci));
        const size_t epos = s.find('e');
        int exponent = 0;
        std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+'), s.data() + s.size(), exponent);
        *p++ = s[0];
        int written = 0;
        for (size_t i = 2; i < epos && written < exponent; ++i, ++written)
            *p++ = s[i];
        for (; written < exponent; ++written)
            *p++ = '0';
        *p++ = '.';
        *p++ = '0';
        *p++ = '0';
        *p++ = '0';
    } else {
        p = std::to_chars(p, buf + sizeof buf, a, std::chars_format::scientific, 3).ptr;
    }
    OUT.append(buf, static_cast<size_t>(p - buf));
}

std::string float_out(double F)
{
    std::string s;
    append_float_out(s, F);
    return s;
}

std::string general_out(double F)
{
    char buf[64];
    const double a = std::fabs(F);
    if (a >= 1e-5 && a < 1e-4) {
        // printf's %G turns to the exponent below 1e-4; the plain form holds down to 1e-5.
        // The first significant digit is the fifth decimal, so 19 decimals give 15 digits.
        auto r = std::to_chars(buf, buf + sizeof buf, F, std::chars_format::fixed, 19);
        std::string s(buf, r.ptr);
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
        return s;
    }
    auto r = std::to_chars(buf, buf + sizeof buf, F, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    for (auto& c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

std::string scientific_out(double F)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(F), std::chars_format::scientific, 16);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    const size_t epos = s.find('e');
    int exponent = 0;
    std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+'), s.data() + s.size(), exponent);
    std::string out = F < 0 ? "-" : " ";
    out.append(s.substr(0, epos));
    char e[16];
    std::snprintf(e, sizeof e, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += e;
    return out;
}

namespace {
std::string g_decimal_separator = "."; // the user's, for description texts only
} // namespace

void set_user_decimal_separator(std::string SEP)
{
    g_decimal_separator = SEP.empty() ? std::string(".") : std::move(SEP);
}

std::string Point3DToStr(const Point3D& P)
{
    auto two = [](double v) {
        char buf[340];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
        std::string s(buf, r.ptr);
        if (const auto dot = s.find('.'); dot != std::string::npos)
            s.replace(dot, 1, g_decimal_separator);
        return s;
    };
    return "(" + two(P.X) + ", " + two(P.Y) + ", " + two(P.Z) + ")";
}

} // namespace vm::dxf
