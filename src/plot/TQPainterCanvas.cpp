// Arc follows the Windows GDI rule the library was written for: counter-clockwise on screen
// from the ray through START to the ray through END, a whole ellipse when they coincide.
#include "plot/TQPainterCanvas.h"

#include <QFontMetrics>
#include <QHash>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
QPoint qpoint(vm::dxf::ScreenPoint p)
{
    return {p.X, p.Y};
}

QPolygon qpolygon(std::span<const vm::dxf::ScreenPoint> pts)
{
    QPolygon poly;
    poly.reserve(static_cast<qsizetype>(pts.size()));
    for (const auto& p : pts)
        poly.append(qpoint(p));
    return poly;
}

QString qtext(std::string_view t)
{
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

/// Em size per pixel of cell height of `f`'s face, or 0 when it cannot be measured. A font
/// height is the whole cell, ascent and descent; Qt sizes fonts by their em, which is about a
/// sixth smaller in the usual faces. Measured once per face: a canvas is made for every repaint.
double EmPerCell(QFont f)
{
    constexpr int kProbePx = 1000;
    f.setPixelSize(kProbePx);
    static QHash<QString, double> measured;
    const QString key = f.key();
    if (const auto it = measured.constFind(key); it != measured.constEnd())
        return *it;
    const QFontMetricsF probe(f);
    const double cell = probe.ascent() + probe.descent();
    const double ratio = cell > 0 ? kProbePx / cell : 0.0;
    measured.insert(key, ratio);
    return ratio;
}
} // namespace

TQPainterCanvas::TQPainterCanvas(QPainter& PAINTER) : painter_(PAINTER)
{
    painter_.setPen(QPen(Qt::black, 1));
    painter_.setBrush(Qt::NoBrush);
    // Labels are drawn at the angle of their leg, each angle a glyph set of its own: unhinted
    // glyphs are rendered without running the font's hinting program, several times faster.
    QFont f = painter_.font();
    f.setHintingPreference(QFont::PreferNoHinting);
    painter_.setFont(f);
    if (const double ratio = EmPerCell(f); ratio > 0)
        em_per_cell_ = ratio;
}

void TQPainterCanvas::Bound_As_A_Repaint(int MS)
{
    Set_Drawing_Limit(std::numeric_limits<long>::max());
    Set_Time_Limit(MS);
    if (const QPaintDevice* device = painter_.device(); device && device->devicePixelRatioF() > 0)
        Set_View(static_cast<int>(std::ceil(device->width() / device->devicePixelRatioF())),
                 static_cast<int>(std::ceil(device->height() / device->devicePixelRatioF())));
}

QColor TQPainterCanvas::To_QColor(vm::dxf::Colour C)
{
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

void TQPainterCanvas::Set_Pen_Colour(vm::dxf::Colour C)
{
    pen_ = C;
    QPen pen = painter_.pen();
    pen.setColor(To_QColor(C));
    painter_.setPen(pen);
}

void TQPainterCanvas::Line_To(vm::dxf::ScreenPoint P)
{
    if (Leaving_Out()) {
        pos_ = qpoint(P);
        return;
    }
    const QPoint to = qpoint(P);
    painter_.drawLine(pos_, to);
    pos_ = to;
}

void TQPainterCanvas::Polyline(std::span<const vm::dxf::ScreenPoint> PTS)
{
    if (Leaving_Out())
        return;
    painter_.drawPolyline(qpolygon(PTS));
}

void TQPainterCanvas::Polygon(std::span<const vm::dxf::ScreenPoint> PTS)
{
    if (Leaving_Out())
        return;
    painter_.drawPolygon(qpolygon(PTS));
}

void TQPainterCanvas::Filled_Polygon(std::span<const vm::dxf::ScreenPoint> PTS)
{
    if (Leaving_Out())
        return;
    const QBrush old = painter_.brush();
    painter_.setBrush(painter_.pen().color());
    painter_.drawPolygon(qpolygon(PTS));
    painter_.setBrush(old);
}

void TQPainterCanvas::Arc(vm::dxf::ScreenPoint C1, vm::dxf::ScreenPoint C2, vm::dxf::ScreenPoint START,
                          vm::dxf::ScreenPoint END)
{
    if (Leaving_Out())
        return;
    const QRect r = QRect(qpoint(C1), qpoint(C2)).normalized();
    const QPointF c = QRectF(r).center();
    auto angle = [&](vm::dxf::ScreenPoint p) {
        return std::atan2(-(p.Y - c.y()), p.X - c.x()) * 180 / std::numbers::pi;
    };
    double span = angle(END) - angle(START);
    while (span <= 0)
        span += 360;
    painter_.drawArc(r, static_cast<int>(std::lround(angle(START) * 16)), static_cast<int>(std::lround(span * 16)));
}

void TQPainterCanvas::Set_Pixel(vm::dxf::ScreenPoint P, vm::dxf::Colour C)
{
    if (Leaving_Out())
        return;
    const QPen old = painter_.pen();
    painter_.setPen(QPen(To_QColor(C), 1));
    painter_.drawPoint(qpoint(P));
    painter_.setPen(old);
}

void TQPainterCanvas::Set_Font_Height(int H)
{
    font_height_ = H;
    QFont f = painter_.font();
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(H * em_per_cell_))));
    painter_.setFont(f);
}

int TQPainterCanvas::Text_Width(std::string_view TEXT)
{
    return QFontMetrics(painter_.font()).horizontalAdvance(qtext(TEXT));
}

int TQPainterCanvas::Text_Height()
{
    return QFontMetrics(painter_.font()).height();
}

void TQPainterCanvas::Text_Out(vm::dxf::ScreenPoint P, std::string_view TEXT)
{
    if (Leaving_Out())
        return;
    const QFontMetrics fm(painter_.font());
    painter_.save();
    painter_.setPen(To_QColor(font_colour_));
    painter_.translate(P.X, P.Y);
    painter_.rotate(-orientation_ / 10.0);
    painter_.drawText(QPoint(0, fm.ascent()), qtext(TEXT));
    painter_.restore();
}
