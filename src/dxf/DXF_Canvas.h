// The surface entities draw on, and the two mappings between drawing and screen.
#pragma once

#include "dxf/DXF_Utils.h"

#include <chrono>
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

/// What one drawing on a canvas draws at most unless told otherwise, counted in entities
/// (DXF_Entity::DRAW_COST: a line or point 1, entities that take longer to draw more). Blocks
/// inserted within blocks multiply their entities level by level, so a small file can ask for
/// more than any screen can show. A window bounds its repaint by time instead
/// (Set_Time_Limit), which also spares large flat drawings that draw quickly.
inline constexpr long MAX_DRAWN_ENTITIES = 500'000;

/// What stopped a drawing early.
enum class Drawing_Stop {
    None,
    Count, ///< more than the canvas's count of entities
    Time,  ///< the canvas's time ran out
};

/// The drawing surface. A line leaves out its end pixel; a polygon is closed and filled with
/// the current brush (none in the plot: an outline); a filled polygon is closed and filled in
/// the pen's colour; Arc draws counter-clockwise inside the bounding rectangle C1-C2 from the
/// ray through START to the ray through END, a whole ellipse when both rays coincide.
class DXF_Canvas {
  public:
    virtual ~DXF_Canvas() = default;
    /// Counts COST entities about to be drawn; false once the canvas's count or time is
    /// passed, after which nothing more is drawn on it. The clock is read once every
    /// CLOCK_EVERY entities: reading it costs about as much as drawing a short line.
    bool Count_Drawn(long COST)
    {
        if (stop_ != Drawing_Stop::None)
            return false;
        if (leaving_out_) {
            leaving_out_ = false;
            ++left_out_;
        }
        drawn_ += COST;
        ++entities_;
        if (drawn_ > limit_)
            stop_ = Drawing_Stop::Count;
        else if (has_deadline_ && (entities_ & (CLOCK_EVERY - 1)) == 0 && std::chrono::steady_clock::now() > deadline_)
            stop_ = Drawing_Stop::Time;
        return stop_ == Drawing_Stop::None;
    }
    static constexpr long CLOCK_EVERY = 64; ///< a power of two
    /// The drawing on this canvas is incomplete.
    bool Drawing_Stopped() const { return stop_ != Drawing_Stop::None; }
    Drawing_Stop Stopped_By() const { return stop_; }
    /// Entities drawn (or passed over as outside the view) so far.
    long Entities_Drawn() const { return entities_; }
    void Set_Drawing_Limit(long LIMIT) { limit_ = LIMIT; }
    /// Drawing stops once MS milliseconds from now have passed.
    void Set_Time_Limit(int MS)
    {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(MS);
        has_deadline_ = true;
    }

    /// The entity being drawn maps a point too far away for a pixel (a mapping says so): the
    /// rest of its drawing calls draw nothing, and it counts as left out. A canvas's drawing
    /// calls ask Leaving_Out() first.
    void Leave_Out() { leaving_out_ = true; }
    bool Leaving_Out() const { return leaving_out_; }
    /// Entities left out so far as too far away.
    long Left_Out() const { return left_out_ + (leaving_out_ ? 1 : 0); }

    /// The visible pixels, X in 0..WIDTH, Y in 0..HEIGHT; without it all of the plane is.
    void Set_View(int WIDTH, int HEIGHT)
    {
        view_w_ = WIDTH;
        view_h_ = HEIGHT;
        has_view_ = true;
    }
    bool Has_View() const { return has_view_; }
    /// Whether everything within REACH pixels of P lies outside the view: what would be drawn
    /// there costs time and shows nothing.
    bool Outside_View(ScreenPoint P, double REACH) const
    {
        return has_view_ && (P.X + REACH < 0 || P.Y + REACH < 0 || P.X - REACH > view_w_ || P.Y - REACH > view_h_);
    }

    /// Texts drawn turned from the horizontal, texts drawn level, and entities placed through
    /// blocks inserted within blocks (two levels or more): what makes a drawing slow to draw.
    long Turned_Texts = 0;
    long Level_Texts = 0;
    long Nested_Entities = 0;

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
    long entities_ = 0;
    long limit_ = MAX_DRAWN_ENTITIES;
    Drawing_Stop stop_ = Drawing_Stop::None;
    std::chrono::steady_clock::time_point deadline_;
    bool has_deadline_ = false;
    bool leaving_out_ = false;
    long left_out_ = 0;
    bool has_view_ = false;
    int view_w_ = 0;
    int view_h_ = 0;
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
