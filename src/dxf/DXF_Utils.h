// Point and 4x4 matrix arithmetic of the drawing library, and the text of the numbers it writes.
#pragma once

#include <stdexcept>
#include <string>

namespace vm::dxf {

/// A point or vector in drawing units (metres here).
struct Point3D {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

/// A point of the drawing plane; the result of mapping a screen pixel back to the drawing.
struct Point2D {
    double X = 0;
    double Y = 0;
};

/// 4x4 matrix, Val[row][column]. A point is the row vector (x, y, z, 1) multiplied from the
/// left: rows 0..2 are the images of the X, Y and Z axes, row 3 the translation, and A x B
/// applies A first.
struct Matrix {
    double Val[4][4] = {};
};

/// The drawing library's failure: raised inside, caught by the reader and the writer.
class DXF_exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr Point3D ORIGIN3D{0, 0, 0};
inline constexpr Point3D WCS_Y{0, 1, 0};
inline constexpr Point3D WCS_Z{0, 0, 1};
inline constexpr Matrix IDENTITY{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

constexpr Point3D aPoint3D(double A, double B, double C)
{
    return {A, B, C};
}

/// Exact comparison of all three components; a NaN component makes it false.
constexpr bool p1_eq_p2_3D(const Point3D& P1, const Point3D& P2)
{
    return P1.X == P2.X && P1.Y == P2.Y && P1.Z == P2.Z;
}
constexpr Point3D p1_minus_p2(const Point3D& P1, const Point3D& P2)
{
    return {P1.X - P2.X, P1.Y - P2.Y, P1.Z - P2.Z};
}
constexpr Point3D p1_plus_p2(const Point3D& P1, const Point3D& P2)
{
    return {P1.X + P2.X, P1.Y + P2.Y, P1.Z + P2.Z};
}

/// Unit vector of P1. A zero-length (or non-finite) vector has no direction: DXF_exception.
Point3D normalize(const Point3D& P1);

/// Distance in the XY plane; Z is ignored.
double dist2D(const Point3D& P1, const Point3D& P2);
double sq_dist2D(const Point3D& P1, const Point3D& P2);

/// Each coordinate c becomes round(FACTOR * c) / FACTOR, halves to the even neighbour.
Point3D set_accuracy(double FACTOR, const Point3D& P);

constexpr Point3D cross(const Point3D& P1, const Point3D& P2)
{
    return {P1.Y * P2.Z - P1.Z * P2.Y, P1.Z * P2.X - P1.X * P2.Z, P1.X * P2.Y - P1.Y * P2.X};
}

/// IDENTITY with [0][0] = COS_A, [0][1] = -SIN_A, [1][0] = SIN_A, [1][1] = COS_A: with row
/// vectors this turns points clockwise for a positive SIN_A.
Matrix ZRotateMatrix(double COS_A, double SIN_A);
Matrix ScaleMatrix(const Point3D& P);
Matrix TranslateMatrix(const Point3D& P);
Matrix MatrixMultiply(const Matrix& MATRIX1, const Matrix& MATRIX2);
/// Rows 0, 1 and 2 are AX, AY and AZ; no translation.
Matrix CreateTransformation(const Point3D& AX, const Point3D& AY, const Point3D& AZ);
Point3D TransformPoint(const Matrix& TM, const Point3D& P);

/// Combines an entity's own matrix with the one handed down by an enclosing block or insert
/// (own first). Either may be null. When both are set the result points to module storage
/// that the next call overwrites: use it at once.
const Matrix* update_transformations(const Matrix* OCS_WCS, const Matrix* OCS);

/// The same combination into caller-owned storage, for callers that keep it while drawing
/// children (blocks, inserts).
const Matrix* combine_transformations(const Matrix* OCS_WCS, const Matrix* OCS, Matrix& storage);

/// Raise (max_bound) or lower (min_bound) each coordinate of BOUNDS to POINT's; NaN never wins.
void max_bound(Point3D& BOUNDS, const Point3D& POINT);
void min_bound(Point3D& BOUNDS, const Point3D& POINT);

/// A when A < B, otherwise B.
constexpr double dmin(double A, double B)
{
    return A < B ? A : B;
}

/// Text of a real DXF value: fixed point, exactly three decimals, half away from zero,
/// full stop as separator, "-" also when a negative value rounds to zero, no exponent below
/// 1e250 (integer digits past the 17th significant one are zeros).
/// A NaN or infinite value has no DXF text: DXF_exception.
std::string float_out(double F);

/// Appends float_out(F) to OUT (the writer's hot path).
void append_float_out(std::string& OUT, double F);

/// General number text: at most 15 significant digits, no trailing zeros, full stop,
/// exponent form only below 1e-5 or from 1e15 on ("5E-06", "1E+15").
std::string general_out(double F);

/// " 2.5000000000000000E+000": sign or blank, 17 significant digits, three exponent digits.
std::string scientific_out(double F);

/// "(X, Y, Z)", two decimals each with the user's decimal separator; for descriptions only,
/// never for a file.
std::string Point3DToStr(const Point3D& P);

/// Sets the user's decimal separator (UTF-8) that Point3DToStr uses; empty means ".". The
/// library starts with ".". Set it on the GUI thread before any description is made.
void set_user_decimal_separator(std::string SEP);

inline const char* BoolToStr(bool B)
{
    return B ? "TRUE" : "FALSE";
}

/// Round to nearest, halves to even (the library's rounding of coordinates and pixel radii).
double round_even(double V);

} // namespace vm::dxf
