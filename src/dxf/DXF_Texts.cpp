// Texts and attributes. A TEXT inside a block is placed, scaled and turned through the insert
// like the block's other members. The file holds the height the reader reads back, and group
// 50 is read as the rotation. An attribute's position in the file is computed in drawing units
// (the place its screen drawing starts), so a save does not depend on zoom and pan.
#include "dxf/DXF_Entity_Helpers.h"
#include "dxf/DXF_Structs.h"

#include <cmath>
#include <numbers>

namespace vm::dxf {

using detail::cut255;
using detail::placement_scale;
using detail::trunc_pixel;

namespace {

// FindNextAzimuth of the traverse functions: forward azimuth from an angle and the previous
// azimuth, folded once into 0..360.
double next_azimuth(double angle_deg, double prev_azimuth_deg)
{
    const double s = prev_azimuth_deg + angle_deg;
    if (s < 180)
        return s + 180;
    if (s > 540)
        return s - 540;
    return s - 180;
}

} // namespace

// ---- Text_, Attrib_, Attdef_ -------------------------------------------------------------

Text_::Text_(const Point3D& OCSAXIS, const Point3D& P, const Point3D& AP, std::string SS, double HEIGHT,
             std::int32_t COL, std::int32_t HA, TVERALIGNMENT)
    : Point_(OCSAXIS, P, COL), H(HEIGHT), TEXTSTR(std::move(SS)), ALIGN_PT(p1_eq_p2_3D(AP, ORIGIN3D) ? P : AP),
      HOR_ALIGN(HA)
{
}

void Text_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    Matrix m;
    DrawRotatedText(ACANVAS, MAP_FN, combine_transformations(OCS_WCS.get(), OCS, m), TEXTSTR);
}

void Text_::DrawRotatedText(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* PLACEMENT,
                            std::string_view T)
{
    const double k = placement_scale(PLACEMENT);
    // The pixel height comes from the view's scale, not from mapping the world origin: far
    // from the origin (UTM coordinates) that point leaves the range of pixels long before the
    // text does.
    const Mapped_Point anchor = MAP_FN(ALIGN_PT, PLACEMENT);
    const double scale = anchor.SCALE;
    const int cheight = trunc_pixel(H * scale * k);
    if (cheight <= 2)
        return; // texts under three pixels disappear
    if (ACANVAS.Font_Height() != cheight)
        ACANVAS.Set_Font_Height(cheight);
    if (ACANVAS.Font_Colour() != COLOUR)
        ACANVAS.Set_Font_Colour(COLOUR);
    const ScreenPoint pa = anchor.P;
    double dshfx = 0;
    if (HOR_ALIGN == 2)
        dshfx = -ACANVAS.Text_Width(T);
    else if (HOR_ALIGN == 6)
        dshfx = -ACANVAS.Text_Width(T) * 0.5;
    double dshfy = 0;
    if (VER_ALIGN == VA_BOTTOM)
        dshfy = ACANVAS.Text_Height();
    else if (VER_ALIGN == VA_CENTER)
        dshfy = ACANVAS.Text_Height() * 0.5;
    const double dxp = -7 * scale * k + dshfx;
    const double dyp = dshfy;
    // A placement that turns the block turns its texts with it.
    const double turn =
        PLACEMENT ? std::atan2(PLACEMENT->Val[0][1], PLACEMENT->Val[0][0]) * 180 / std::numbers::pi : 0.0;
    const double rotation = ROTATION - turn;
    double drad = next_azimuth(270, rotation);
    if (drad < 0)
        drad += 360;
    else if (drad > 540)
        drad -= 540;
    else if (drad > 360)
        drad -= 360;
    drad *= DEGREETORADIANS;
    const double c = std::cos(drad);
    const double s = std::sin(drad);
    const ScreenPoint corner{trunc_pixel(c * dxp - s * dyp + pa.X), trunc_pixel(s * dxp + c * dyp + pa.Y)};
    // A glyph is rarely wider than one and a half times the height: beyond that reach from
    // its corner, whichever way it turns, the text cannot show.
    if (ACANVAS.Outside_View(corner, cheight * 1.5 * (static_cast<double>(T.size()) + 1)))
        return;
    double orient = 90 - rotation;
    if (orient < 0)
        orient += 360;
    const int tenths = trunc_pixel(orient * 10);
    ++(tenths % 3600 == 0 ? ACANVAS.Level_Texts : ACANVAS.Turned_Texts);
    ACANVAS.Set_Font_Orientation(tenths);
    ACANVAS.Text_Out(corner, T);
}

void Text_::write_text_record(DXF_Out& IO, std::string_view LAYER)
{
    write_point_record(IO, LAYER);
    IO.Real(40, H * 0.5);
    IO.Text(1, TEXTSTR);
    if (HOR_ALIGN != 0) {
        WRITE_DXF_POINT(IO, 11, P1);
        IO.Int(72, HOR_ALIGN);
    }
    IO.Raw(50, general_out(90 - ROTATION));
}

void Text_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    P1 = ALIGN_PT;
    write_text_record(IO, LAYER);
}

std::string Text_::DETAILS() const
{
    return cut255(Point_::DETAILS() + "\r\nText \t" + TEXTSTR + "\r\nTextHeight = " + float_out(H));
}

namespace {
double vertical_drop(double H, TVERALIGNMENT va)
{
    return va == VA_BOTTOM ? H : va == VA_CENTER ? H * 0.5 : 0.0;
}
constexpr double kLabelGap = 7.0; // drawing units between a label's point and its text
} // namespace

Point3D attrib_insertion_point(const Point3D& ALIGN_PT, double ROTATION, double H, TVERALIGNMENT VER_ALIGN)
{
    const double r = ROTATION * std::numbers::pi / 180;
    const double ux = std::sin(r), uy = std::cos(r); // reading direction
    const double vx = -uy, vy = ux;                  // the text's up
    const double drop = vertical_drop(H, VER_ALIGN);
    return {ALIGN_PT.X + kLabelGap * ux - drop * vx, ALIGN_PT.Y + kLabelGap * uy - drop * vy, 0};
}

Point3D attrib_align_point(const Point3D& INSERTION, double ROTATION, double H, TVERALIGNMENT VER_ALIGN)
{
    const double r = ROTATION * std::numbers::pi / 180;
    const double ux = std::sin(r), uy = std::cos(r);
    const double vx = -uy, vy = ux;
    const double drop = vertical_drop(H, VER_ALIGN);
    return {INSERTION.X - kLabelGap * ux + drop * vx, INSERTION.Y - kLabelGap * uy + drop * vy, INSERTION.Z};
}

Attrib_::Attrib_(const Point3D& OCSAXIS, const Point3D& P, const Point3D& AP, std::string SS, std::string TAG,
                 std::int32_t FLAG70, std::int32_t FLAG72, double HEIGHT, std::int32_t COL)
    : Text_(OCSAXIS, P, AP, std::move(SS), HEIGHT, COL, FLAG72, VA_CENTER), TAGSTR(std::move(TAG)),
      VISIBLE((FLAG70 & 1) == 0)
{
}

void Attrib_::DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix*)
{
    if (VISIBLE)
        DrawRotatedText(ACANVAS, MAP_FN, OCS_WCS.get(), TEXTSTR);
}

void Attrib_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    P1 = attrib_insertion_point(ALIGN_PT, ROTATION, H, VER_ALIGN);
    write_text_record(IO, LAYER);
    IO.Text(2, TAGSTR);
    IO.Int(70, VISIBLE ? 0 : 1);
}

std::string Attrib_::DETAILS() const
{
    return cut255(Text_::DETAILS() + "\r\nTag \t" + TAGSTR + "\r\n" + (VISIBLE ? "Visible" : "Invisible"));
}

Attdef_::Attdef_(const Point3D& OCSAXIS, const Point3D& P, const Point3D& AP, std::string SS, std::string TAG,
                 std::string PROMPT, std::int32_t FLAG70, std::int32_t FLAG72, double HEIGHT, std::int32_t COL)
    : Attrib_(OCSAXIS, P, AP, std::move(SS), std::move(TAG), FLAG70, FLAG72, HEIGHT, COL), PROMPTSTR(std::move(PROMPT))
{
}

void Attdef_::WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL&)
{
    P1 = ALIGN_PT;
    write_text_record(IO, LAYER);
    IO.Text(2, TAGSTR);
    IO.Int(70, VISIBLE ? 0 : 1);
    IO.Text(3, PROMPTSTR);
}

} // namespace vm::dxf
