// The surface entities draw on, and the two mappings between drawing and screen.
#pragma once

#include "dxf/DXF_Utils.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace vm::dxf {

/// A display colour as $BBGGRR (blue in the high byte).
using Colour = std::int32_t;

/// A screen pixel: X to the right, Y downwards.
struct ScreenPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

/// What one drawing on a canvas draws at most, counted in entities (DXF_Entity::DRAW_COST:
/// a line or point 1, entities that take longer to draw more). Blocks inserted within blocks
/// multiply their entities level by level, so a small file can ask for more than any screen
/// can show; past this limit the drawing stops, so that a repaint stays under about a second.
/// Real base drawings hold a few dozen entities, large site plans some ten thousand.
inline constexpr long MAX_DRAWN_ENTITIES = 500'000;

/// The drawing surface. A line leaves out its end pixel; a polygon is closed and filled with
/// the current brush (none in the plot: an outline); a filled polygon is closed and filled in
/// the pen's colour; Arc draws counter-clockwise inside the bounding rectangle C1-C2 from the
/// ray through START to the ray through END, a whole ellipse when both rays coincide.
class DXF_Canvas {
  public:
    virtual ~DXF_Canvas() = default;
    /// Counts COST entities about to be drawn; false once the canvas's limit is passed, after
    /// which nothing more is drawn on it.
    bool Count_Drawn(long COST)
    {
        drawn_ += COST;
        stopped_ = stopped_ || drawn_ > limit_;
        return !stopped_;
    }
    /// The limit was passed: the drawing on this canvas is incomplete.
    bool Drawing_Stopped() const { return stopped_; }
    void Set_Drawing_Limit(long LIMIT) { limit_ = LIMIT; }

    virtual Colour Pen_Colour() const = 0;
    virtual void Set_Pen_Colour(Colour C) = 0;
    virtual void Move_To(ScreenPoint P) = 0;
    virtual void Line_To(ScreenPoint P) = 0;
    virtual void Polyline(std::span<const ScreenPoint> PTS) = 0;
    virtual void Polygon(std::span<const ScreenPoint> PTS) = 0;
    virtual void Filled_Polygon(std::span<const ScreenPoint> PTS) = 0;
    virtual void Arc(ScreenPoint C1, ScreenPoint C2, ScreenPoint START, ScreenPoint END) = 0;
    virtual void Set_Pixel(ScreenPoint P, Colour C) = 0;
    /// Font height in pixels.
    virtual int Font_Height() const = 0;
    virtual void Set_Font_Height(int H) = 0;
    virtual Colour Font_Colour() const = 0;
    virtual void Set_Font_Colour(Colour C) = 0;
    /// Text direction in tenths of a degree, counter-clockwise from the screen's X axis.
    virtual void Set_Font_Orientation(int TENTHS) = 0;
    /// Width in pixels of UTF-8 text in the current font, unrotated. Measuring shapes the
    /// text, so callers ask only when the text's alignment needs it.
    virtual int Text_Width(std::string_view TEXT) = 0;
    /// Line height in pixels of the current font.
    virtual int Text_Height() = 0;
    /// Writes UTF-8 text with its (rotated) top-left corner at P.
    virtual void Text_Out(ScreenPoint P, std::string_view TEXT) = 0;

  private:
    long drawn_ = 0;
    long limit_ = MAX_DRAWN_ENTITIES;
    bool stopped_ = false;
};

/// A drawing point mapped to the screen, with the view's pixels per drawing unit.
struct Mapped_Point {
    ScreenPoint P;
    double SCALE = 0;
};

/// Drawing point to screen pixel. OCS (may be null) is applied with TransformPoint first.
using REAL_TO_SCREEN = std::function<Mapped_Point(const Point3D& P, const Matrix* OCS)>;

/// Screen pixel to the drawing point under it.
using SCREEN_TO_REAL = std::function<Point2D(ScreenPoint P)>;

} // namespace vm::dxf
