// Every picture is drawn on a 32-unit grid and scaled to the image size, so the 48 and 64 pixel
// images are the same drawing at a finer resolution rather than enlarged bitmaps.
#include "plot/PlotIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vm::plot {

namespace {

// Picture scales every design coordinate by size / kGrid, so at 64 pixels the factor is 2 and the
// lens centre at 13 lands on pixel 26.
constexpr double kGrid = 32; // design units across an image

const QColor kInk(40, 40, 48);
const QColor kGlass(210, 230, 250);
const QColor kAccent(20, 90, 180);
const QColor kRedInk(190, 30, 30);

// The lens is a circle of radius 9 at (13, 13) with its handle running from (20, 20) to (28, 28).
// The minus bar is 9 units long and centred on the lens, and with plus set a vertical bar of the
// same length crosses it.
void Magnifier(QPainter& p, bool plus)
{
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(kGlass);
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    if (plus)
        p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
}

void Extents(QPainter& p)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(9, 9, 14, 14));
    p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Four corner brackets pointing outwards.
    for (const auto& [x, y, dx, dy] : {std::tuple{3, 3, 1, 1}, {29, 3, -1, 1}, {3, 29, 1, -1}, {29, 29, -1, -1}}) {
        // Each path starts 7 units along the vertical arm, runs to the corner and then 7 units
        // along the horizontal arm. For the tuple (29, 3, -1, 1) that is (29, 10) to (29, 3) to
        // (22, 3), so the signs keep both arms inside the image.
        QPainterPath corner;
        corner.moveTo(x, y + 7 * dy);
        corner.lineTo(x, y);
        corner.lineTo(x + 7 * dx, y);
        p.drawPath(corner);
    }
}

void Previous(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath arc;
    arc.moveTo(9, 12);
    arc.cubicTo(20, 5, 30, 12, 26, 21);
    arc.cubicTo(23, 27, 15, 28, 10, 25);
    p.drawPath(arc);
    // The pen is switched off before the arrowhead so the triangle is a plain fill. Its tip is at
    // (3, 12) and its base at x = 12, which covers the arc's start at (9, 12).
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(12, 5), QPointF(12, 19)}));
}

void SaveDxf(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 4, 14, 9));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(8, 17, 16, 11));
    p.setPen(QPen(kRedInk, 1.5));
    p.drawLine(QPointF(10, 26), QPointF(16, 20));
    p.drawLine(QPointF(16, 20), QPointF(22, 24));
}

void Copy(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(4, 3, 16, 20));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12, 9, 16, 20));
    p.setPen(QPen(kAccent, 1.5));
    for (double y : {14.0, 18.0, 22.0})
        p.drawLine(QPointF(15, y), QPointF(25, y));
}

void Exit(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(150, 100, 60));
    p.drawRect(QRectF(5, 3, 14, 26));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(16, 16), 1.2, 1.2);
    p.setPen(QPen(kRedInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(20, 16), QPointF(29, 16));
    p.drawLine(QPointF(25, 12), QPointF(29, 16));
    p.drawLine(QPointF(25, 20), QPointF(29, 16));
}

// The pixmap is filled transparent first because it starts with undefined contents. The scale is
// set before draw runs, so every drawing function works only in the 32-unit grid.
template <class Draw> QPixmap Picture(int size, Draw draw)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    draw(p);
    return pm;
}

// Each size gets its own rendering of the same drawing, and QIcon chooses the stored pixmap that
// best fits the size asked for.
template <class Draw> QIcon IconOf(std::initializer_list<int> sizes, Draw draw)
{
    QIcon icon;
    for (int s : sizes)
        icon.addPixmap(Picture(s, draw));
    return icon;
}

} // namespace

QIcon ZoomIcon(TZoomIcon id)
{
    switch (id) {
    case TZoomIcon::ZoomIn:
        return IconOf({32, 64}, [](QPainter& p) { Magnifier(p, true); });
    case TZoomIcon::ZoomOut:
        return IconOf({32, 64}, [](QPainter& p) { Magnifier(p, false); });
    case TZoomIcon::Extents:
        return IconOf({32, 64}, Extents);
    case TZoomIcon::Previous:
        return IconOf({32, 64}, Previous);
    }
    // An id outside the enumerators gets an empty icon.
    return {};
}

QIcon PlotToolIcon(TPlotToolIcon id)
{
    switch (id) {
    case TPlotToolIcon::SaveDxf:
        return IconOf({32, 48, 64}, SaveDxf);
    case TPlotToolIcon::CopyToClipboard:
        return IconOf({32, 48, 64}, Copy);
    case TPlotToolIcon::Exit:
        return IconOf({32, 48, 64}, Exit);
    }
    return {};
}

// Each bound is inclusive: at 144 dpi ScreenRatio gives exactly 1.5 and so 32, while 168 dpi gives
// 1.75 and so 48.
int PlotToolImageSize(double ratio)
{
    if (ratio <= 1.5)
        return 32;
    if (ratio <= 2.0)
        return 48;
    if (ratio <= 2.5)
        return 64;
    return 32;
}

} // namespace vm::plot
