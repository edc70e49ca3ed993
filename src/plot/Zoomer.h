// The zoom panel: shows a drawing in world coordinates (metres, X east, Y north) and lets the
// user zoom and pan it. The panel draws nothing of the drawing itself: its owner paints through
// OnPaint with the panel's world-to-screen mapping.
#pragma once

#include "dxf/DXF_Canvas.h"

#include <QFrame>
#include <QImage>
#include <QPoint>

#include <functional>

class QLabel;
#include <QMouseEvent>
class QPainter;
class QScrollBar;
class QTimer;
class QToolButton;

namespace vm::plot {

inline constexpr int MIN_RECT = 2;            ///< a drag counts when it moved more than this on both axes, pixels
inline constexpr int MAX_SCROLL = 1000;       ///< scroll bar positions 0 to 1000
inline constexpr int SCROLL_OVERLAPPING = 12; ///< a page scroll moves 11/12 of the view
inline constexpr int kZoomButtonSize = 40;    ///< pixels
inline constexpr int kZoomImageSize = 32;     ///< pixels of a zoom button's image
inline constexpr int kFirstRepeatMs = 500;    ///< a held zoom button repeats after this...
inline constexpr int kRepeatMs = 25;          ///< ...and then this often
/// Pixel coordinates beyond this cannot be drawn reliably: what maps there is left out.
inline constexpr double kMaxPixel = 1e9;

/// One view. XScale and YScale are pixels per world unit and always equal.
struct Params {
    double XScale = 1, YScale = 1;
    double XMin = 0, XMax = 0; ///< world X at the left and right edges of the drawing area
    double YMin = 0, YMax = 0; ///< world Y at the bottom and top edges
    double XMid = 0, YMid = 0; ///< world point at the centre
    bool operator==(const Params&) const = default;
};

class TZoomClientArea;

class Zoom_panel : public QFrame {
    Q_OBJECT
  public:
    explicit Zoom_panel(QWidget* AOwner);

    /// Fits the world box into the drawing area less XM pixels left and right and YM pixels
    /// top and bottom, at the one scale that shows all of it; the box's centre comes to the
    /// area's centre. A span of 0 on one axis leaves the fit to the other; a single point is
    /// shown at 1 pixel per unit. Margins that leave no room are dropped. The fit becomes the
    /// initial, current and previous view; the ratio label reads "1 : 1" again.
    void Set_Parameters(double XMN, double XMX, double YMN, double YMX, int XM, int YM);

    /// World point to pixel of the drawing area in the current view, OCS applied first when
    /// given; ties round to even. A pixel beyond kMaxPixel is clamped to it.
    dxf::Mapped_Point Real_To_Screen(const dxf::Point3D& P, const dxf::Matrix* OCS) const;
    /// Pixel of the drawing area to the world point under it.
    dxf::Point2D Screen_To_Real(dxf::ScreenPoint P1) const;
    /// The mappings in the drawing library's form (they refer to this panel). With a canvas,
    /// an entity that maps a point beyond kMaxPixel is left out of the drawing on it
    /// (DXF_Canvas::Leave_Out) instead of being drawn towards the clamped pixel.
    dxf::REAL_TO_SCREEN RealToScreenFn(dxf::DXF_Canvas* CANVAS = nullptr) const;
    dxf::SCREEN_TO_REAL ScreenToRealFn() const;

    /// Paints the drawing area white until the drawing is next invalidated.
    void ClearCanvas();
    /// The drawing changed: it is painted again through OnPaint at the next paint.
    void InvalidateDrawing();

    /// Paints the drawing (the owner's entities) onto PAINTER, whose device is the size of
    /// the drawing area and already white.
    std::function<void(QPainter& PAINTER)> OnPaint;

    QWidget* ClientArea() const;
    bool Initialized() const { return Initialized_; }
    const Params& Original_Params() const { return Original_; }
    const Params& Current_Params() const { return Current_; }
    const Params& Previous_Params() const { return Previous_; }

    double Zoom_Factor = 1.25; ///< zoom step; above 1

    // Parts, for the owner's hints and for tests.
    QScrollBar* ScrollBar_UD() const { return ScrollBar_UD_; }
    QScrollBar* ScrollBar_LR() const { return ScrollBar_LR_; }
    QToolButton* Zoom_In_Button() const { return Zoom_In_Button_; }
    QToolButton* Zoom_Out_Button() const { return Zoom_Out_Button_; }
    QToolButton* ZoomResetButton() const { return ZoomResetButton_; }
    QToolButton* ZoomLastButton() const { return ZoomLastButton_; }
    QLabel* Coords() const { return Coords_; }
    QLabel* ZoomText() const { return ZoomText_; }
    QTimer* ZoomTimer() const { return ZoomTimer_; }
    bool Zooming_In() const { return Zooming_In_; }
    bool Zooming_Out() const { return Zooming_Out_; }
    /// A zoom button is held and repeats.
    bool Repeating() const { return Zooming_In_ || Zooming_Out_; }

    /// A zoom step about the view centre; a factor above 1 makes the drawing smaller.
    void Zoom(double Factor);
    /// Moves the view so that the world point under pixel (OPX, OPY) comes under (NPX, NPY).
    void Pan(int OPX, int OPY, int NPX, int NPY);
    /// Centres the view on the world point under pixel (MX, MY).
    void Recentre(int MX, int MY);
    /// Back to the view before the last zoom, zoom window, pan or re-centring (one level).
    void Zoom_Prev();
    /// A zoom button's step: out, in, extents (then the previous view is the one before it).
    void Zoom_In_Out(QToolButton* Sender);

  signals:
    void OnMouseDown(QMouseEvent* event);
    void OnMouseUp(QMouseEvent* event);
    void OnMouseMove(QMouseEvent* event);
    void OnZoomin();
    void OnZoomout();
    void OnZoomreset();
    /// The current view was painted into the panel's image (OnPaint has run for it).
    void OnViewDrawn();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    friend class TZoomClientArea;

    void SetSize();
    void Reset_Parameters(double XMN, double XMX, double YMN, double YMX);
    void Fit(Params& P, double XMN, double XMX, double YMN, double YMX, int XM, int YM) const;
    void Reset_ScrollParams();
    void Update_Ratio_Label();
    void ScrollBars_Scroll(QScrollBar* Bar, int Action);
    void Zoom_MouseDown(QToolButton* Sender);
    void Zoom_MouseUp();
    void Zoom_Timer_Event();
    void Stop_Repeat();
    void View_Changed();

    // From the drawing area.
    void Mouse_Down(QMouseEvent* event);
    void Mouse_Up(QMouseEvent* event);
    void Mouse_Move(QMouseEvent* event);
    void DblClick(QMouseEvent* event);
    void MapPaint(QPainter& painter, const QRect& dirty);
    void Render();

    QFrame* ScrollPanel_UD_;
    QFrame* ScrollPanel_LR_;
    QScrollBar* ScrollBar_UD_;
    QScrollBar* ScrollBar_LR_;
    QToolButton* Zoom_In_Button_;
    QToolButton* Zoom_Out_Button_;
    QToolButton* ZoomResetButton_;
    QToolButton* ZoomLastButton_;
    QLabel* Coords_;
    QLabel* ZoomText_;
    QTimer* ZoomTimer_;
    TZoomClientArea* ClientArea_;

    Params Original_, Current_, Previous_;
    bool Initialized_ = false;
    bool Zooming_In_ = false;
    bool Zooming_Out_ = false;
    bool Zooming_Rect_ = false;
    bool Panning_ = false;
    QPoint Ini_Point_;
    QPoint Old_Point_;

    QImage Cache_; ///< the drawing as last painted; drags draw over it
    bool Cache_Valid_ = false;
    bool Cleared_ = false; ///< ClearCanvas: white until the next invalidation
};

} // namespace vm::plot
