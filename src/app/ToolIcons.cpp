// The main window's tool-button pictures: simple flat drawings on a 64-unit canvas, drawn at the
// size a button asks for.

#include "app/ToolIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace vm {

namespace {

// Shared colours; each drawing sets its own pen and brush from these before use, because the
// painter keeps whatever the previous call left on it.
const QColor kInk(40, 52, 70);
const QColor kPaper(250, 250, 246);
const QColor kBlue(38, 110, 190);
const QColor kGreen(46, 139, 87);
const QColor kOrange(230, 140, 30);
const QColor kRed(200, 60, 50);

void Page(QPainter& p, const QRectF& r, const QColor& fill = kPaper)
{
    QPainterPath path;
    // The folded corner is 30 percent of the width: for the New page, 38 wide, the fold cuts 11.4
    // units off the top edge and off the right edge.
    const double fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(fill);
    p.drawPath(path);
    // These two strokes draw the crease of the fold inside the outline.
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Draws n horizontal strokes of length w, gap units apart, starting at y; the pen set here stays
// on the painter afterwards.
void Lines(QPainter& p, double x, double y, double w, int n, double gap, const QColor& c = kInk)
{
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(x, y + i * gap), QPointF(x + w, y + i * gap));
}

/// The traverse symbol: a closed polygon of stations.
void Traverse(QPainter& p, const QPointF& o, double s, const QColor& c)
{
    const QPolygonF poly({o + QPointF(0, 12 * s), o + QPointF(14 * s, 0), o + QPointF(30 * s, 8 * s),
                          o + QPointF(24 * s, 26 * s), o + QPointF(6 * s, 28 * s)});
    p.setPen(QPen(c, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(poly);
    // The outline is drawn unfilled, then the brush is switched to c so each vertex gets a filled
    // dot of radius 3.2.
    p.setBrush(c);
    for (const QPointF& pt : poly)
        p.drawEllipse(pt, 3.2, 3.2);
}

// Coordinates are on the 64-unit canvas; Render scales the painter to the pixel size before
// calling this.
void Draw(QPainter& p, TToolIcon id)
{
    switch (id) {
    case TToolIcon::New:
        Page(p, QRectF(12, 6, 38, 52));
        // A green plus sign at the lower right of the page, its arms 18 units long and crossing at
        // (44, 49).
        p.setPen(QPen(kGreen, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(44, 40), QPointF(44, 58));
        p.drawLine(QPointF(35, 49), QPointF(53, 49));
        break;
    case TToolIcon::Open: {
        p.setPen(QPen(kInk, 2.5));
        p.setBrush(QColor(240, 200, 90));
        p.drawRoundedRect(QRectF(6, 14, 40, 40), 3, 3);
        // The front flap is a slanted quadrilateral drawn over the darker back panel.
        QPainterPath front;
        front.moveTo(14, 26);
        front.lineTo(58, 26);
        front.lineTo(48, 54);
        front.lineTo(6, 54);
        front.closeSubpath();
        p.setBrush(QColor(250, 220, 120));
        p.drawPath(front);
        break;
    }
    case TToolIcon::Save:
        p.setPen(QPen(kInk, 2.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(8, 8, 48, 48), 4, 4);
        p.setBrush(kPaper);
        p.drawRect(QRectF(16, 8, 32, 18));
        p.setBrush(QColor(220, 225, 235));
        p.drawRect(QRectF(16, 36, 32, 20));
        Lines(p, 22, 42, 20, 2, 7);
        break;
    case TToolIcon::Info:
        Page(p, QRectF(10, 6, 40, 52));
        Lines(p, 17, 22, 22, 4, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(46, 46), 13, 13);
        // With a 4-unit round-capped pen, drawPoint leaves a round dot that forms the top of the
        // letter i.
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(46, 44), QPointF(46, 53));
        p.drawPoint(QPointF(46, 38));
        break;
    case TToolIcon::Utm:
        p.setPen(QPen(kInk, 2.5));
        p.setBrush(QColor(210, 232, 250));
        p.drawEllipse(QPointF(32, 32), 26, 26);
        p.setPen(QPen(kBlue, 2));
        // Five vertical lines at x = 12, 22, 32, 42 and 52, ten units apart, then one full-width
        // horizontal line and two shorter ones.
        for (int i = -2; i <= 2; ++i)
            p.drawLine(QPointF(32 + i * 10, 8), QPointF(32 + i * 10, 56));
        p.drawLine(QPointF(6, 32), QPointF(58, 32));
        p.drawLine(QPointF(10, 19), QPointF(54, 19));
        p.drawLine(QPointF(10, 45), QPointF(54, 45));
        break;
    case TToolIcon::Calc:
        p.setPen(QPen(kInk, 2.5));
        p.setBrush(QColor(235, 238, 242));
        p.drawRoundedRect(QRectF(12, 4, 40, 56), 5, 5);
        p.setBrush(QColor(200, 230, 200));
        p.drawRect(QRectF(18, 10, 28, 12));
        p.setBrush(kInk);
        // A 3 by 3 block of keys, each 6 units square at a 10-unit pitch, below the display.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(18 + c * 10, 28 + r * 10, 6, 6));
        break;
    case TToolIcon::Memo:
        Page(p, QRectF(10, 6, 42, 52));
        Lines(p, 17, 20, 26, 5, 7, QColor(80, 90, 110));
        break;
    case TToolIcon::Summary:
        Page(p, QRectF(10, 6, 42, 52));
        p.setPen(QPen(kGreen, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(18, 34), QPointF(28, 44), QPointF(46, 22)}));
        break;
    case TToolIcon::Plot:
        p.setPen(QPen(kInk, 2.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(6, 6, 52, 52));
        Traverse(p, QPointF(16, 16), 1.1, kRed);
        break;
    case TToolIcon::PrinterSetup:
    case TToolIcon::PrintPreview:
        p.setPen(QPen(kInk, 2.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(18, 6, 28, 18));
        p.setBrush(QColor(120, 130, 145));
        p.drawRoundedRect(QRectF(6, 22, 52, 24), 4, 4);
        p.setBrush(kPaper);
        p.drawRect(QRectF(16, 38, 32, 20));
        // The two printer icons share the printer body and differ only in the badge: an orange
        // ring for setup, a magnifying glass for preview.
        if (id == TToolIcon::PrinterSetup) {
            p.setPen(QPen(kOrange, 4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(48, 48), 8, 8);
        } else {
            p.setPen(QPen(kBlue, 4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(QPointF(42, 44), 9, 9);
            p.drawLine(QPointF(49, 51), QPointF(58, 60));
        }
        break;
    case TToolIcon::Spreadsheet:
    case TToolIcon::Excel:
        p.setPen(QPen(kInk, 2.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 8, 48, 48));
        p.setPen(QPen(QColor(120, 130, 145), 1.5));
        // Three inner lines each way split the 48-unit square into a 4 by 4 grid of 12-unit cells.
        for (int i = 1; i < 4; ++i) {
            p.drawLine(QPointF(8, 8 + i * 12), QPointF(56, 8 + i * 12));
            p.drawLine(QPointF(8 + i * 12, 8), QPointF(8 + i * 12, 56));
        }
        p.setPen(Qt::NoPen);
        // The header band is green for Excel and blue for the spreadsheet; Excel also gets an
        // orange arrow pointing right.
        p.setBrush(id == TToolIcon::Excel ? kGreen : kBlue);
        p.drawRect(QRectF(9, 9, 47, 11));
        if (id == TToolIcon::Excel) {
            p.setPen(QPen(kOrange, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(30, 46), QPointF(56, 46));
            p.drawPolyline(QPolygonF({QPointF(48, 38), QPointF(57, 46), QPointF(48, 54)}));
        }
        break;
    }
}

QPixmap Render(TToolIcon id, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing fills the pixmap at any size: for 32 pixels the scale is 0.5, for 48 it is 0.75.
    p.scale(size / 64.0, size / 64.0);
    Draw(p, id);
    return pm;
}

/// Draws the picture at the size and in the mode the button asks for, once per size and mode:
/// the toolbar asks for one size, so the others are never drawn.
class TToolIconEngine : public QIconEngine {
  public:
    explicit TToolIconEngine(TToolIcon id) : FId(id) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // A non-square request is served with a square pixmap on the shorter side.
        const int side = std::min(size.width(), size.height());
        // The key holds the icon, the side and the mode but not the state, so On and Off share one
        // pixmap; an entry evicted from the global QPixmapCache is simply drawn again.
        const QString key = QStringLiteral("vm-tool-%1-%2-%3").arg(int(FId)).arg(side).arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        pm = Render(FId, side);
        // Disabled, active and selected pictures are derived by the current style from the normal
        // drawing.
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        // The request is in device pixels: a 32-pixel rectangle at ratio 2 asks for a 64-pixel
        // pixmap, which setDevicePixelRatio then draws back at 32 logical pixels.
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), pm);
    }

    // The engine's only state is the icon id, so a copy needs nothing else.
    QIconEngine* clone() const override { return new TToolIconEngine(FId); }

  private:
    TToolIcon FId;
};

} // namespace

QIcon ToolIcon(TToolIcon id)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new TToolIconEngine(id));
}

} // namespace vm
