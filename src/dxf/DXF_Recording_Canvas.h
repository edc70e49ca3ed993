// A canvas that records what entities draw, for tests and for checks without a window.
#pragma once

#include "dxf/DXF_Canvas.h"

#include <string>
#include <vector>

namespace vm::dxf {

/// Records every drawing call. Text extent is a fixed model: each character (UTF-8 code
/// point) is half the font height wide, and the text is one font height high.
class DXF_Recording_Canvas : public DXF_Canvas {
  public:
    enum class Op { Move_To, Line_To, Polyline, Polygon, Filled_Polygon, Arc, Set_Pixel, Text_Out };
    struct Call {
        Op OP;
        std::vector<ScreenPoint> PTS; ///< points, or Arc's C1, C2, START, END
        Colour PEN = 0;               ///< the pen (or pixel, text) colour at the call
        std::string TEXT;
        int FONT_HEIGHT = 0;
        int ORIENTATION = 0; ///< tenths of a degree
    };

    std::vector<Call> CALLS;

    Colour Pen_Colour() const override { return pen_; }
    void Set_Pen_Colour(Colour C) override { pen_ = C; }
    void Move_To(ScreenPoint P) override { add(Op::Move_To, {P}); }
    void Line_To(ScreenPoint P) override { add(Op::Line_To, {P}); }
    void Polyline(std::span<const ScreenPoint> PTS) override { add(Op::Polyline, {PTS.begin(), PTS.end()}); }
    void Polygon(std::span<const ScreenPoint> PTS) override { add(Op::Polygon, {PTS.begin(), PTS.end()}); }
    void Filled_Polygon(std::span<const ScreenPoint> PTS) override
    {
        add(Op::Filled_Polygon, {PTS.begin(), PTS.end()});
    }
    void Arc(ScreenPoint C1, ScreenPoint C2, ScreenPoint START, ScreenPoint END) override
    {
        add(Op::Arc, {C1, C2, START, END});
    }
    void Set_Pixel(ScreenPoint P, Colour C) override
    {
        if (Leaving_Out())
            return;
        add(Op::Set_Pixel, {P});
        CALLS.back().PEN = C;
    }
    int Font_Height() const override { return font_height_; }
    void Set_Font_Height(int H) override { font_height_ = H; }
    Colour Font_Colour() const override { return font_colour_; }
    void Set_Font_Colour(Colour C) override { font_colour_ = C; }
    void Set_Font_Orientation(int TENTHS) override { orientation_ = TENTHS; }
    int Text_Width(std::string_view TEXT) override;
    int Text_Height() override { return font_height_; }
    void Text_Out(ScreenPoint P, std::string_view TEXT) override;

    /// Calls of one kind, in order.
    std::vector<Call> Of(Op OP) const;

  private:
    /// Records the call unless the entity being drawn is left out.
    void add(Op OP, std::vector<ScreenPoint> PTS);
    Colour pen_ = 0;
    Colour font_colour_ = 0;
    int font_height_ = 0;
    int orientation_ = 0;
};

} // namespace vm::dxf
