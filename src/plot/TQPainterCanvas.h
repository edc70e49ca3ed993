// The drawing library's canvas on a QPainter: how entities reach the screen, the clipboard
// bitmap and any other paint device.
#pragma once

#include "dxf/DXF_Canvas.h"

#include <QPainter>
#include <QPoint>

class TQPainterCanvas : public vm::dxf::DXF_Canvas {
  public:
    /// PAINTER borrowed; it must stay active while the canvas is used. Starts with a black
    /// pen of width 1, no brush and the painter's font.
    explicit TQPainterCanvas(QPainter& PAINTER);

    /// A window's repaint: bounded by REPAINT_MS of time rather than by a count, so that
    /// zooming and panning stay responsive whatever a drawing holds and a drawing that
    /// repaints in time is drawn whole; what lies outside the painter's device is passed over.
    static constexpr int REPAINT_MS = 400;
    void Bound_As_A_Repaint(int MS = REPAINT_MS);

    /// $BBGGRR to QColor and back.
    static QColor To_QColor(vm::dxf::Colour C);

    vm::dxf::Colour Pen_Colour() const override { return pen_; }
    void Set_Pen_Colour(vm::dxf::Colour C) override;
    void Move_To(vm::dxf::ScreenPoint P) override { pos_ = QPoint(P.X, P.Y); }
    void Line_To(vm::dxf::ScreenPoint P) override;
    void Polyline(std::span<const vm::dxf::ScreenPoint> PTS) override;
    /// Closed, filled with the painter's brush (none unless the caller set one).
    void Polygon(std::span<const vm::dxf::ScreenPoint> PTS) override;
    /// Closed and filled in the pen's colour (solids).
    void Filled_Polygon(std::span<const vm::dxf::ScreenPoint> PTS) override;
    void Arc(vm::dxf::ScreenPoint C1, vm::dxf::ScreenPoint C2, vm::dxf::ScreenPoint START,
             vm::dxf::ScreenPoint END) override;
    void Set_Pixel(vm::dxf::ScreenPoint P, vm::dxf::Colour C) override;
    int Font_Height() const override { return font_height_; }
    /// H is the height of the font's cell (ascent and descent), as a drawing gives it.
    void Set_Font_Height(int H) override;
    vm::dxf::Colour Font_Colour() const override { return font_colour_; }
    void Set_Font_Colour(vm::dxf::Colour C) override { font_colour_ = C; }
    void Set_Font_Orientation(int TENTHS) override { orientation_ = TENTHS; }
    int Text_Width(std::string_view TEXT) override;
    int Text_Height() override;
    void Text_Out(vm::dxf::ScreenPoint P, std::string_view TEXT) override;

  private:
    QPainter& painter_;
    QPoint pos_;
    vm::dxf::Colour pen_ = 0;
    vm::dxf::Colour font_colour_ = 0;
    int font_height_ = 0;
    int orientation_ = 0;
    double em_per_cell_ = 1; ///< the font's em size over its cell height
};
