// The zoom panel. The drawing is painted into an image once per view; the rubber band of a
// zoom window and the line of a pan drag are drawn over that image, so a drag never paints the
// drawing again.
//
// Where the views are computed so that the picture stays right:
// - a fit and a zoom window take the smaller of the two axis scales, so the whole box shows;
// - a fit also resets the previous view, the ratio label and the scroll bars, so nothing of an
//   earlier drawing's views remains;
// - a resize keeps the view's centre and scale and recomputes its edges, so zoom steps and
//   scroll bars keep matching the area;
// - dragging a scroll bar's thumb moves the view centre to the thumb's place within the
//   initial fit, so the thumb stays under the mouse; arrows move by one world unit;
// - a zoom step beyond kMaxZoomRatio is refused; a pixel beyond kMaxPixel is clamped, and an
//   entity drawn through the canvas's mapping that needs one is left out;
// - the auto-repeat timer stops when the button is released, when the panel is hidden, when a
//   middle press starts a pan, on a tick with no button held, and when a window opens over the
//   panel (a message box takes the button's release, which then never reaches the button).
#include "plot/Zoomer.h"

#include "plot/PlotIcons.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace vm::plot {

namespace {

constexpr double kMaxZoomRatio = 1e9; // deepest zoom in or out against the initial fit
const QColor kBandColour(0xFF, 0, 0);
const QColor kCoordsColour(0x00, 0x00, 0x80); // navy
const QColor kRatioColour(0x80, 0x00, 0x00);  // maroon
constexpr int kLabelPointSize = 9;
constexpr int kRatioLabelWidth = 76;

// Nearest integer, halves to even, kept inside the int range.
int RoundToInt(double v)
{
    if (!(std::fabs(v) <= 2e9))
        return v < 0 ? -2000000000 : 2000000000;
    return static_cast<int>(std::nearbyint(v));
}

QLocale NumberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Edges of a view from its centre, scale and the area's size in pixels.
void SetEdges(Params& P, int width, int height)
{
    P.XMin = P.XMid - width * 0.5 / P.XScale;
    P.XMax = P.XMid + width * 0.5 / P.XScale;
    P.YMin = P.YMid - height * 0.5 / P.YScale;
    P.YMax = P.YMid + height * 0.5 / P.YScale;
}

} // namespace

/// The drawing area: shows the panel's image of the drawing and passes mouse events on.
class TZoomClientArea : public QWidget {
  public:
    explicit TZoomClientArea(Zoom_panel* panel) : QWidget(panel), panel_(panel)
    {
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        panel_->MapPaint(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override { panel_->Mouse_Down(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { panel_->Mouse_Up(event); }
    void mouseMoveEvent(QMouseEvent* event) override { panel_->Mouse_Move(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { panel_->DblClick(event); }

  private:
    Zoom_panel* panel_;
};

Zoom_panel::Zoom_panel(QWidget* AOwner) : QFrame(AOwner)
{
    setFrameStyle(QFrame::NoFrame);
    ScrollPanel_UD_ = new QFrame(this);
    ScrollPanel_LR_ = new QFrame(this);
    ScrollBar_UD_ = new QScrollBar(Qt::Vertical, ScrollPanel_UD_);
    ScrollBar_LR_ = new QScrollBar(Qt::Horizontal, ScrollPanel_LR_);
    for (QScrollBar* bar : {ScrollBar_UD_, ScrollBar_LR_}) {
        bar->setRange(0, MAX_SCROLL);
        bar->setValue(MAX_SCROLL / 2);
        bar->setPageStep(917);
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { ScrollBars_Scroll(bar, action); });
    }

    auto button = [this](TZoomIcon icon, const QString& hint) {
        auto* b = new QToolButton(ScrollPanel_LR_);
        b->setIcon(ZoomIcon(icon));
        b->setIconSize(QSize(kZoomImageSize, kZoomImageSize));
        b->setAutoRaise(true);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Zoom_Out_Button_ = button(TZoomIcon::ZoomOut, tr("Zoom out"));
    Zoom_In_Button_ = button(TZoomIcon::ZoomIn, tr("Zoom in"));
    ZoomLastButton_ = button(TZoomIcon::Previous, tr("Previous view"));
    ZoomResetButton_ = button(TZoomIcon::Extents, tr("Zoom to extents"));
    connect(ZoomResetButton_, &QToolButton::clicked, this, [this] { Zoom_In_Out(ZoomResetButton_); });
    connect(ZoomLastButton_, &QToolButton::clicked, this, [this] { Zoom_In_Out(ZoomLastButton_); });
    // Held with any mouse button, the zoom buttons repeat: their presses are taken from the
    // mouse events themselves (a tool button reports only the left button).
    for (QToolButton* b : {Zoom_In_Button_, Zoom_Out_Button_})
        b->installEventFilter(this);

    ZoomTimer_ = new QTimer(ScrollPanel_LR_);
    ZoomTimer_->setInterval(kFirstRepeatMs);
    connect(ZoomTimer_, &QTimer::timeout, this, [this] { Zoom_Timer_Event(); });

    ClientArea_ = new TZoomClientArea(this);

    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setStyleHint(QFont::SansSerif);
    labelFont.setPointSize(kLabelPointSize);
    auto label = [&](const QString& text, const QColor& colour) {
        auto* l = new QLabel(text, ScrollPanel_LR_);
        l->setFont(labelFont);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
        return l;
    };
    Coords_ = label(QStringLiteral("X= 0.000  Y= 0.000"), kCoordsColour);
    ZoomText_ = label(QStringLiteral("1 : 1"), kRatioColour);
    ZoomText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetSize();
}

QWidget* Zoom_panel::ClientArea() const
{
    return ClientArea_;
}

void Zoom_panel::SetSize()
{
    const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int strip = std::max(2 * ext, kZoomButtonSize);
    const int areaW = std::max(0, width() - ext);
    const int areaH = std::max(0, height() - strip);
    ClientArea_->setGeometry(0, 0, areaW, areaH);
    ScrollPanel_UD_->setGeometry(areaW, 0, ext, areaH);
    ScrollBar_UD_->setGeometry(0, 0, ext, areaH);
    ScrollPanel_LR_->setGeometry(0, areaH, width(), strip);
    const int barW = std::max(0, width() - 4 * kZoomButtonSize);
    ScrollBar_LR_->setGeometry(0, 0, barW, ext);
    int left = barW;
    for (QToolButton* b : {Zoom_Out_Button_, Zoom_In_Button_, ZoomLastButton_, ZoomResetButton_}) {
        b->setGeometry(left, (strip - kZoomButtonSize) / 2, kZoomButtonSize, kZoomButtonSize);
        left += kZoomButtonSize;
    }
    const int ratioLeft = std::max(8, barW - kRatioLabelWidth - 4);
    ZoomText_->setGeometry(ratioLeft, ext, kRatioLabelWidth, strip - ext);
    Coords_->setGeometry(8, ext, std::max(0, ratioLeft - 8), strip - ext);
}

void Zoom_panel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    SetSize();
    if (Initialized_) {
        const int w = ClientArea_->width(), h = ClientArea_->height();
        for (Params* p : {&Original_, &Current_, &Previous_})
            SetEdges(*p, w, h);
        Reset_ScrollParams();
    }
    Cache_Valid_ = false;
}

bool Zoom_panel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::WindowBlocked)
        Stop_Repeat();
    if (watched == Zoom_In_Button_ || watched == Zoom_Out_Button_) {
        const QEvent::Type t = event->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
            Zoom_MouseDown(static_cast<QToolButton*>(watched));
        else if (t == QEvent::MouseButtonRelease)
            Zoom_MouseUp();
    }
    return QFrame::eventFilter(watched, event);
}

void Zoom_panel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A modal window opened over ours blocks it: a held button's release goes to that window.
    if (window() != this)
        window()->installEventFilter(this);
}

void Zoom_panel::hideEvent(QHideEvent* event)
{
    Stop_Repeat();
    QFrame::hideEvent(event);
}

// ---- Views --------------------------------------------------------------------------------

void Zoom_panel::Fit(Params& P, double XMN, double XMX, double YMN, double YMX, int XM, int YM) const
{
    const int areaW = ClientArea_->width(), areaH = ClientArea_->height();
    double w = areaW - 2.0 * XM, h = areaH - 2.0 * YM;
    if (w < 1 || h < 1) { // margins that leave no room are dropped
        w = areaW;
        h = areaH;
    }
    w = std::max(w, 1.0);
    h = std::max(h, 1.0);
    const double dx = XMX - XMN, dy = YMX - YMN;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const double sx = dx > 0 && std::isfinite(dx) ? w / dx : kNone;
    const double sy = dy > 0 && std::isfinite(dy) ? h / dy : kNone;
    double s = std::min(sx, sy);
    if (!std::isfinite(s) || s <= 0)
        s = 1;
    P.XScale = P.YScale = s;
    P.XMid = (XMN + XMX) * 0.5;
    P.YMid = (YMN + YMX) * 0.5;
    if (!std::isfinite(P.XMid) || !std::isfinite(P.YMid))
        P.XMid = P.YMid = 0;
    SetEdges(P, areaW, areaH);
}

void Zoom_panel::Set_Parameters(double XMN, double XMX, double YMN, double YMX, int XM, int YM)
{
    SetSize(); // a hidden panel gets its resize event only when shown
    Fit(Original_, XMN, XMX, YMN, YMX, XM, YM);
    Current_ = Previous_ = Original_;
    Initialized_ = true;
    Cleared_ = false;
    Update_Ratio_Label();
    Reset_ScrollParams();
    View_Changed();
}

void Zoom_panel::Reset_Parameters(double XMN, double XMX, double YMN, double YMX)
{
    Previous_ = Current_;
    Fit(Current_, XMN, XMX, YMN, YMX, 0, 0);
    Update_Ratio_Label();
    Reset_ScrollParams();
}

namespace {

// A pixel coordinate, clamped to kMaxPixel; TOO_FAR is set when it had to be.
int Pixel(double v, bool& TOO_FAR)
{
    if (!(std::fabs(v) <= kMaxPixel)) {
        TOO_FAR = true;
        return v < 0 ? -static_cast<int>(kMaxPixel) : static_cast<int>(kMaxPixel);
    }
    return static_cast<int>(std::nearbyint(v));
}

dxf::Mapped_Point Map(const Params& c, const dxf::Point3D& P, const dxf::Matrix* OCS, bool& TOO_FAR)
{
    const dxf::Point3D t = OCS ? dxf::TransformPoint(*OCS, P) : P;
    return {{Pixel((t.X - c.XMin) * c.XScale, TOO_FAR), Pixel((c.YMax - t.Y) * c.YScale, TOO_FAR)}, c.XScale};
}

} // namespace

dxf::Mapped_Point Zoom_panel::Real_To_Screen(const dxf::Point3D& P, const dxf::Matrix* OCS) const
{
    bool tooFar = false;
    return Map(Current_, P, OCS, tooFar);
}

dxf::Point2D Zoom_panel::Screen_To_Real(dxf::ScreenPoint P1) const
{
    return {P1.X / Current_.XScale + Current_.XMin, Current_.YMax - P1.Y / Current_.YScale};
}

dxf::REAL_TO_SCREEN Zoom_panel::RealToScreenFn(dxf::DXF_Canvas* CANVAS) const
{
    if (!CANVAS)
        return [this](const dxf::Point3D& P, const dxf::Matrix* OCS) { return Real_To_Screen(P, OCS); };
    return [this, CANVAS](const dxf::Point3D& P, const dxf::Matrix* OCS) {
        bool tooFar = false;
        const dxf::Mapped_Point m = Map(Current_, P, OCS, tooFar);
        if (tooFar)
            CANVAS->Leave_Out();
        return m;
    };
}

dxf::SCREEN_TO_REAL Zoom_panel::ScreenToRealFn() const
{
    return [this](dxf::ScreenPoint P) { return Screen_To_Real(P); };
}

void Zoom_panel::Zoom(double Factor)
{
    if (!Initialized_ || !(Factor > 0))
        return;
    const double scale = Current_.XScale / Factor;
    const double ratio = scale / Original_.XScale;
    if (!std::isfinite(scale) || ratio > kMaxZoomRatio || ratio < 1 / kMaxZoomRatio)
        return;
    Previous_ = Current_;
    Params& c = Current_;
    c.XMid = (c.XMax + c.XMin) * 0.5;
    c.YMid = (c.YMax + c.YMin) * 0.5;
    const double xt = (c.XMax - c.XMin) * c.XScale;
    const double yt = (c.YMax - c.YMin) * c.YScale;
    c.XScale = c.YScale = scale;
    c.XMax = c.XMid + xt / c.XScale * 0.5;
    c.XMin = c.XMid - xt / c.XScale * 0.5;
    c.YMax = c.YMid + yt / c.YScale * 0.5;
    c.YMin = c.YMid - yt / c.YScale * 0.5;
    Update_Ratio_Label();
    Reset_ScrollParams();
    View_Changed();
}

void Zoom_panel::Pan(int OPX, int OPY, int NPX, int NPY)
{
    if (!Initialized_)
        return;
    const dxf::Point2D from = Screen_To_Real({OPX, OPY});
    const dxf::Point2D to = Screen_To_Real({NPX, NPY});
    const double mx = to.X - from.X, my = to.Y - from.Y;
    Previous_ = Current_;
    Current_.XMin -= mx;
    Current_.XMax -= mx;
    Current_.XMid -= mx;
    Current_.YMin -= my;
    Current_.YMax -= my;
    Current_.YMid -= my;
    Reset_ScrollParams();
    View_Changed();
}

void Zoom_panel::Recentre(int MX, int MY)
{
    if (!Initialized_)
        return;
    const dxf::Point2D mid = Screen_To_Real({MX, MY});
    Previous_ = Current_;
    Params& c = Current_;
    const double xt = (c.XMax - c.XMin) * c.XScale;
    const double yt = (c.YMax - c.YMin) * c.YScale;
    c.XMid = mid.X;
    c.YMid = mid.Y;
    c.XMax = c.XMid + xt / c.XScale * 0.5;
    c.XMin = c.XMid - xt / c.XScale * 0.5;
    c.YMax = c.YMid + yt / c.YScale * 0.5;
    c.YMin = c.YMid - yt / c.YScale * 0.5;
    Reset_ScrollParams();
    View_Changed();
}

void Zoom_panel::Zoom_Prev()
{
    Current_ = Previous_;
    Update_Ratio_Label();
    Reset_ScrollParams();
    View_Changed();
}

void Zoom_panel::Zoom_In_Out(QToolButton* Sender)
{
    if (!Initialized_)
        return;
    if (Sender == Zoom_Out_Button_) {
        Zoom(Zoom_Factor);
        emit OnZoomout();
    } else if (Sender == Zoom_In_Button_) {
        Zoom(1 / Zoom_Factor);
        emit OnZoomin();
    } else if (Sender == ZoomResetButton_) {
        const Params before = Current_;
        Current_ = Original_;
        Zoom(1);
        Previous_ = before;
        emit OnZoomreset();
    } else if (Sender == ZoomLastButton_) {
        Zoom_Prev();
    }
}

void Zoom_panel::Update_Ratio_Label()
{
    // Three significant digits, the exponent as "E+03" from 1000 on.
    const QLocale l = NumberLocale();
    const double t1 = Current_.XScale / Original_.XScale;
    if (t1 < 0.999)
        ZoomText_->setText(l.toString(1.0, 'G', 3) + " : " + l.toString(Original_.XScale / Current_.XScale, 'G', 3));
    else
        ZoomText_->setText(l.toString(t1, 'G', 3) + " : " + l.toString(1.0, 'G', 3));
}

void Zoom_panel::Reset_ScrollParams()
{
    const Params& o = Original_;
    const Params& c = Current_;
    const double spanX = o.XMax - o.XMin, spanY = o.YMax - o.YMin;
    if (!(spanX > 0) || !(spanY > 0))
        return;
    ScrollBar_LR_->setPageStep(std::clamp(RoundToInt((c.XMax - c.XMin) * MAX_SCROLL / spanX), 1, 1 << 30));
    ScrollBar_LR_->setValue(RoundToInt((c.XMid - o.XMin) / spanX * MAX_SCROLL));
    ScrollBar_UD_->setPageStep(std::clamp(RoundToInt((c.YMax - c.YMin) * MAX_SCROLL / spanY), 1, 1 << 30));
    ScrollBar_UD_->setValue(MAX_SCROLL - RoundToInt((c.YMid - o.YMin) / spanY * MAX_SCROLL));
}

void Zoom_panel::ScrollBars_Scroll(QScrollBar* Bar, int Action)
{
    const int to = Bar->sliderPosition();
    const int d = to - Bar->value();
    if (d == 0 || !Initialized_)
        return;
    const bool page = Action == QAbstractSlider::SliderPageStepAdd || Action == QAbstractSlider::SliderPageStepSub;
    const bool thumb = Action == QAbstractSlider::SliderMove;
    const Params& o = Original_;
    Params& c = Current_;
    if (Bar == ScrollBar_LR_) {
        const double cx = c.XMid;
        const double span = o.XMax - o.XMin;
        if (page) {
            const double m = span * d / MAX_SCROLL;
            c.XMid += std::nearbyint(m - m / SCROLL_OVERLAPPING);
        } else if (thumb) {
            c.XMid = o.XMin + span * to / MAX_SCROLL;
        } else {
            c.XMid += d;
        }
        c.XMin += c.XMid - cx;
        c.XMax += c.XMid - cx;
    } else {
        const double cy = c.YMid;
        const double span = o.YMax - o.YMin;
        if (page) {
            const double m = -span * d / MAX_SCROLL;
            c.YMid += std::nearbyint(m - m / SCROLL_OVERLAPPING);
        } else if (thumb) {
            c.YMid = o.YMin + span * (MAX_SCROLL - to) / MAX_SCROLL;
        } else {
            c.YMid -= d;
        }
        c.YMin += c.YMid - cy;
        c.YMax += c.YMid - cy;
    }
    Reset_ScrollParams();
    View_Changed();
}

// ---- Zoom buttons -------------------------------------------------------------------------

void Zoom_panel::Zoom_MouseDown(QToolButton* Sender)
{
    Zooming_In_ = Sender == Zoom_In_Button_;
    Zooming_Out_ = Sender == Zoom_Out_Button_;
    ZoomTimer_->setInterval(kFirstRepeatMs);
    ZoomTimer_->start();
    Zoom_In_Out(Sender);
}

void Zoom_panel::Zoom_MouseUp()
{
    Stop_Repeat();
}

void Zoom_panel::Zoom_Timer_Event()
{
    // A window opened over the panel (a message box, a menu) has the mouse: the button's
    // release goes to it, so the button counts as released now.
    const QWidget* modal = QApplication::activeModalWidget();
    if ((modal && modal != window()) || QApplication::activePopupWidget()) {
        Stop_Repeat();
        return;
    }
    ZoomTimer_->setInterval(kRepeatMs);
    if (Zooming_In_)
        Zoom_In_Out(Zoom_In_Button_);
    else if (Zooming_Out_)
        Zoom_In_Out(Zoom_Out_Button_);
    else
        Stop_Repeat();
}

void Zoom_panel::Stop_Repeat()
{
    Zooming_In_ = Zooming_Out_ = false;
    ZoomTimer_->stop();
}

// ---- Drawing area -------------------------------------------------------------------------

void Zoom_panel::View_Changed()
{
    Cache_Valid_ = false;
    ClientArea_->update();
}

void Zoom_panel::InvalidateDrawing()
{
    Cleared_ = false;
    View_Changed();
}

void Zoom_panel::ClearCanvas()
{
    Cleared_ = true;
    View_Changed();
}

void Zoom_panel::Render()
{
    const qreal dpr = ClientArea_->devicePixelRatioF();
    const QSize size = ClientArea_->size();
    Cache_ = QImage(size * dpr, QImage::Format_ARGB32_Premultiplied);
    Cache_.setDevicePixelRatio(dpr);
    Cache_Valid_ = true;
    if (size.isEmpty())
        return;
    Cache_.fill(Qt::white);
    if (Cleared_ || !Initialized_ || !OnPaint)
        return;
    QPainter painter(&Cache_);
    try {
        OnPaint(painter);
    } catch (const std::exception& e) {
        // An entity that cannot be drawn stops the painting; say so on the drawing.
        painter.setPen(Qt::red);
        painter.drawText(QRect(QPoint(4, 4), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         tr("The drawing cannot be painted: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    painter.end();
    emit OnViewDrawn();
}

void Zoom_panel::MapPaint(QPainter& painter, const QRect& dirty)
{
    if (!Cache_Valid_ || Cache_.deviceIndependentSize().toSize() != ClientArea_->size())
        Render();
    painter.drawImage(dirty, Cache_,
                      QRectF(dirty.topLeft() * Cache_.devicePixelRatio(), dirty.size() * Cache_.devicePixelRatio()));
    if (Zooming_Rect_ || Panning_) {
        painter.setPen(QPen(kBandColour, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        if (Zooming_Rect_)
            painter.drawRect(QRect(Ini_Point_, Old_Point_).normalized());
        else
            painter.drawLine(Ini_Point_, Old_Point_);
    }
}

void Zoom_panel::Mouse_Down(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        ClientArea_->setCursor(Qt::CrossCursor);
        Zooming_Rect_ = true;
        Ini_Point_ = Old_Point_ = at;
        ClientArea_->update();
    } else if (event->button() == Qt::MiddleButton) {
        Zooming_Rect_ = false;
        Stop_Repeat();
        Panning_ = true;
        Ini_Point_ = Old_Point_ = at;
        ClientArea_->setCursor(Qt::PointingHandCursor);
        ClientArea_->update();
    }
    emit OnMouseDown(event);
}

void Zoom_panel::Mouse_Move(QMouseEvent* event)
{
    if (!Initialized_)
        return;
    const QPoint at = event->position().toPoint();
    if (Zooming_Rect_ || Panning_) {
        Old_Point_ = at;
        ClientArea_->update();
    }
    const dxf::Point2D w = Screen_To_Real({at.x(), at.y()});
    const QLocale l = NumberLocale();
    Coords_->setText("X= " + l.toString(w.X, 'f', 3) + "   Y= " + l.toString(w.Y, 'f', 3));
    emit OnMouseMove(event);
}

void Zoom_panel::Mouse_Up(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool movedBoth =
        std::abs(Ini_Point_.x() - Old_Point_.x()) > MIN_RECT && std::abs(Ini_Point_.y() - Old_Point_.y()) > MIN_RECT;
    if (event->button() == Qt::LeftButton && Zooming_Rect_) {
        Zooming_Rect_ = false;
        ClientArea_->setCursor(Qt::CrossCursor);
        if (movedBoth && Initialized_) {
            const QPoint ul(std::min(Ini_Point_.x(), Old_Point_.x()), std::min(Ini_Point_.y(), Old_Point_.y()));
            const QPoint lr(std::max(Ini_Point_.x(), Old_Point_.x()), std::max(Ini_Point_.y(), Old_Point_.y()));
            const dxf::Point2D uln = Screen_To_Real({ul.x(), ul.y()});
            const dxf::Point2D lrn = Screen_To_Real({lr.x(), lr.y()});
            Reset_Parameters(uln.X, lrn.X, lrn.Y, uln.Y);
            View_Changed();
        }
        ClientArea_->update();
    } else if (event->button() == Qt::MiddleButton && Panning_) {
        Zooming_Rect_ = Panning_ = false;
        Stop_Repeat();
        ClientArea_->setCursor(Qt::CrossCursor);
        if (movedBoth)
            Pan(Ini_Point_.x(), Ini_Point_.y(), at.x(), at.y());
        ClientArea_->update();
    }
    emit OnMouseUp(event);
}

void Zoom_panel::DblClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Zooming_Rect_ = false;
    const QPoint at = event->position().toPoint();
    Recentre(at.x(), at.y());
}

} // namespace vm::plot
