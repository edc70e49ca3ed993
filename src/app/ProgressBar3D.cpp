// The bevelled 3-D progress bar: range, position, colours, orientation and its painting.

#include "app/ProgressBar3D.h"

#include <QPainter>
#include <QPixmap>

#include <utility>

namespace vm {

// Percent that X is of Z, rounded down; widened to long long so X*100 cannot overflow int, and Z
// of 0 gives 0 instead of dividing by zero. Example: X=30, Z=120 gives 3000/120 = 25.
int SolveForY(int X, int Z)
{
    return Z == 0 ? 0 : static_cast<int>(static_cast<long long>(X) * 100 / Z);
}

// Pixels of Size covered by Percent, truncated. Example: 25 of 200 gives 50.
int SolveForX(int Percent, int Size)
{
    return static_cast<int>(Percent * 0.01 * Size);
}

TProgressBar3D::TProgressBar3D(QWidget* parent) : QWidget(parent)
{
    const QColor face = palette().color(QPalette::Button);
    FBackColor = FBarColor = FBorderColor = face;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(p);
    // Passed through SetBounds so the minimum sizes for the orientation apply from the start.
    SetBounds(0, 0, 100, 25);
}

void TProgressBar3D::SetProgress(int value)
{
    // Values outside the range or equal to the current one are dropped; repaint, unlike update,
    // paints at once instead of waiting for the event loop.
    if (value == FProgress || value < FMinValue || value > FMaxValue)
        return;
    FProgress = value;
    repaint();
}

void TProgressBar3D::SetMinValue(int value)
{
    // The range is not checked against FProgress, so a position left outside a narrowed range
    // stays until the next accepted SetProgress.
    if (value != FMinValue) {
        FMinValue = value;
        update();
    }
}

void TProgressBar3D::SetMaxValue(int value)
{
    if (value != FMaxValue) {
        FMaxValue = value;
        update();
    }
}

void TProgressBar3D::SetShowText(bool value)
{
    if (value != FShowText) {
        FShowText = value;
        repaint();
    }
}

void TProgressBar3D::SetBackColor(const QColor& c)
{
    FBackColor = c, update();
}
void TProgressBar3D::SetBarColor(const QColor& c)
{
    FBarColor = c, update();
}
void TProgressBar3D::SetBorderColor(const QColor& c)
{
    FBorderColor = c, update();
}

void TProgressBar3D::SetOrientation(ProgressBar3DOrientation o)
{
    if (o == FOrientation)
        return;
    FOrientation = o;
    // Width and height are passed swapped so the long side follows the new direction; a 100x25
    // horizontal bar becomes 25x100.
    SetBounds(x(), y(), height(), width());
    update();
}

void TProgressBar3D::SetBounds(int left, int top, int width, int height)
{
    // Keeps the long side along the bar and enforces a minimum of 50 along it and 20 across, so
    // the bevels and text have room.
    if (FOrientation == ProgressBar3DOrientation::BarHorizontal) {
        if (height > width)
            std::swap(width, height);
        width = std::max(width, 50);
        height = std::max(height, 20);
    } else {
        if (width > height)
            std::swap(width, height);
        width = std::max(width, 20);
        height = std::max(height, 50);
    }
    setGeometry(left, top, width, height);
}

void TProgressBar3D::paintEvent(QPaintEvent*)
{
    // Drawn into a bitmap first, so a repaint never flickers.
    QPixmap buffer(size());
    QPainter p(&buffer);
    const QRect r(0, 0, width(), height());
    const int right = r.width();
    const int bottom = r.height();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(FBorderColor);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(FBackColor);
    // The sunken well sits 3 pixels inside the border, with a white highlight on its bottom and
    // right edges.
    p.drawRect(QRect(QPoint(3, 3), QPoint(right - 4, bottom - 4)));
    p.setPen(Qt::white);
    p.drawPolyline(QPolygon({QPoint(4, bottom - 4), QPoint(right - 4, bottom - 4), QPoint(right - 4, 2)}));

    const bool vertical = FOrientation == ProgressBar3DOrientation::BarVertical;
    int fill = SolveForX(GetPercentDone(), vertical ? bottom : right);
    if (fill > 0) {
        p.setPen(Qt::black);
        p.setBrush(FBarColor);
        if (!vertical) {
            p.drawRect(QRect(QPoint(0, 0), QPoint(fill - 1, bottom - 1)));
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
            p.drawPolyline(QPolygon({QPoint(fill - 2, 2), QPoint(fill - 2, bottom - 2), QPoint(2, bottom - 2)}));
            p.setPen(QPen(Qt::white, 1));
            p.drawPolyline(QPolygon({QPoint(1, bottom - 3), QPoint(1, 1), QPoint(fill - 2, 1)}));
        } else {
            // A vertical bar grows up from the bottom, so fill becomes the top edge. Example:
            // height 100 at 40% gives fill 40, then a top edge at 60.
            fill = bottom - fill;
            p.drawRect(QRect(QPoint(0, fill), QPoint(right - 1, bottom - 1)));
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
            p.drawPolyline(QPolygon({QPoint(2, fill + 2), QPoint(right - 2, fill + 2), QPoint(right - 2, bottom - 2)}));
            p.setPen(QPen(Qt::white, 1));
            p.drawPolyline(QPolygon({QPoint(1, fill + 2), QPoint(1, bottom - 2), QPoint(right - 2, bottom - 2)}));
        }
    }
    if (FShowText) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QString text = QString::number(GetPercentDone()) + "%";
        const QFontMetrics fm(font());
        p.setClipRect(r);
        // Centres the text: with width 100 and an advance of 30, x is 35; the baseline is the top
        // offset plus the ascent.
        p.drawText((right - fm.horizontalAdvance(text) + 1) / 2, (bottom - fm.height() + 1) / 2 + fm.ascent(), text);
    }
    // Painting on the buffer ends before the buffer is copied onto the widget.
    p.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}

} // namespace vm
