// Recorded page images: the records, their replay onto a QPainter, and the recording canvas.
// The canvas remembers only the device handle as valid: font, pen and brush records are
// appended again before every call that needs them, so any contiguous run of records replays
// correctly on its own.

#include "report/Lmf.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QIODevice>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vm {

namespace {

/// Round to the nearest integer, halves to even (the default floating-point rounding mode).
int RoundEven(double v)
{
    // std::nearbyint follows the current rounding mode, so with the default mode 2.5 gives 2, 3.5
    // gives 4 and -2.5 gives -2; the scaled pen widths and font heights depend on this.
    return static_cast<int>(std::nearbyint(v));
}

// Each corner is scaled on its own, and width and height are the differences of the scaled edges.
// Two rectangles that share an edge therefore still meet after scaling, with no gap or overlap
// from rounding. Right and Bottom act as exclusive edges: at scale 1, Left 10 and Right 20 give a
// width of 10.
QRect ScaledRect(const TlmfImage& img, const TLRect& r)
{
    const int l = img.ScaleX(r.Left), t = img.ScaleY(r.Top);
    return QRect(l, t, img.ScaleX(r.Right) - l, img.ScaleY(r.Bottom) - t);
}

/// A record at one point (the base of the point records).
class TlmfAnchor : public TlmfObject {
  public:
    // px and py are in recording coordinates; they are scaled only when the record is replayed.
    TlmfAnchor(int x, int y) : px(x), py(y) {}
    int px, py;

  protected:
    // Uses the image's current scale and origin, which Draw sets for the length of one replay.
    QPoint Scaled(const TlmfImage& img) const { return {img.ScaleX(px), img.ScaleY(py)}; }
};

class TlmfMoveTo final : public TlmfAnchor {
  public:
    using TlmfAnchor::TlmfAnchor;
    TlmfKind Kind() const override { return TlmfKind::MoveTo; }
    // Draws nothing and only moves the replay's pen position, so the canvas records no pen state
    // before it.
    void Action(const TlmfImage& img, TlmfReplay& t) const override { t.penPos = Scaled(img); }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfMoveTo>(*this); }
    void Store(QDataStream& out) const override { out << px << py; }
};

class TlmfLineTo final : public TlmfAnchor {
  public:
    using TlmfAnchor::TlmfAnchor;
    TlmfKind Kind() const override { return TlmfKind::LineTo; }
    // Draws from the pen position left by the last MoveTo or LineTo, then moves it to this point.
    // This is how a chain of LineTo records becomes a connected path.
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        const QPoint p = Scaled(img);
        t.painter.drawLine(t.penPos, p);
        t.penPos = p;
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfLineTo>(*this); }
    void Store(QDataStream& out) const override { out << px << py; }
};

// Draws a segment between its two points with no regard to the replay's pen position, and leaves
// that position unchanged.
class TlmfLine final : public TlmfAnchor {
  public:
    TlmfLine(int x1, int y1, int x2, int y2) : TlmfAnchor(x1, y1), px1(x2), py1(y2) {}
    int px1, py1;
    TlmfKind Kind() const override { return TlmfKind::Line; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        t.painter.drawLine(Scaled(img), QPoint(img.ScaleX(px1), img.ScaleY(py1)));
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfLine>(*this); }
    void Store(QDataStream& out) const override { out << px << py << px1 << py1; }
};

class TlmfText final : public TlmfAnchor {
  public:
    TlmfText(int x, int y, QString text) : TlmfAnchor(x, y), Text(std::move(text)) {}
    QString Text;
    TlmfKind Kind() const override { return TlmfKind::Text; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        // Recorded at the text's top left; QPainter places text on its baseline.
        const QPoint p = Scaled(img);
        // t.rotation is in tenths of a degree and comes from the latest Font record. Any multiple
        // of 3600 (a full turn) takes the unrotated path.
        if (t.rotation % 3600 == 0) {
            t.painter.drawText(QPoint(p.x(), p.y() + t.painter.fontMetrics().ascent()), Text);
            return;
        }
        // A rotated font turns the text about its top left, counter-clockwise.
        t.painter.save();
        // The translation puts the text's corner at the origin, so the rotation turns the text
        // about that corner. For example, a rotation of 900 gives rotate(-90) and the text runs
        // upward. The save and restore keep this transform out of every later record.
        t.painter.translate(p);
        t.painter.rotate(-t.rotation / 10.0);
        t.painter.drawText(QPoint(0, t.painter.fontMetrics().ascent()), Text);
        t.painter.restore();
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfText>(*this); }
    void Store(QDataStream& out) const override { out << px << py << Text; }
};

class TlmfColor final : public TlmfAnchor {
  public:
    TlmfColor(int x, int y, QRgba64 c) : TlmfAnchor(x, y), Color(c) {}
    QRgba64 Color;
    TlmfKind Kind() const override { return TlmfKind::Color; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        // Draws one pixel with a cosmetic pen (width 0) in the record's colour. The replay pen is
        // then put back, so later records draw as if this record were absent, and the canvas needs
        // no pen state for it.
        const QPen keep = t.painter.pen();
        t.painter.setPen(QPen(QColor::fromRgba64(Color), 0));
        t.painter.drawPoint(Scaled(img));
        t.painter.setPen(keep);
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfColor>(*this); }
    void Store(QDataStream& out) const override
    {
        out << px << py << Color.red() << Color.green() << Color.blue() << Color.alpha();
    }
};

// Writes the order Left, Top, Right, Bottom; LoadRect reads the same order.
void StoreRect(QDataStream& out, const TLRect& r)
{
    out << r.Left << r.Top << r.Right << r.Bottom;
}

// FClip is the record's rectangle for every shape record built on this base, not only for clip
// records.
class TClipBase : public TlmfObject {
  public:
    explicit TClipBase(const TLRect& r) : FClip(r) {}
    TLRect FClip;
};

class TlmfClip final : public TClipBase {
  public:
    using TClipBase::TClipBase;
    TlmfKind Kind() const override { return TlmfKind::Clip; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        // A real rectangle is intersected with any clip already active. Successive clip records
        // can therefore only narrow the area, and only kNoClipRect widens it again.
        if (FClip == kNoClipRect)
            t.painter.setClipping(false);
        else
            t.painter.setClipRect(ScaledRect(img, FClip),
                                  t.painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfClip>(*this); }
    void Store(QDataStream& out) const override { StoreRect(out, FClip); }
};

class TlmfRect final : public TClipBase {
  public:
    using TClipBase::TClipBase;
    TlmfKind Kind() const override { return TlmfKind::Rect; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        const QRect r = ScaledRect(img, FClip);
        // A stroked QRect covers its size plus the pen width. Shrinking it by one pixel keeps a
        // one-pixel outline inside the exclusive Right and Bottom edges.
        t.painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfRect>(*this); }
    void Store(QDataStream& out) const override { StoreRect(out, FClip); }
};

class TlmfFillRect final : public TClipBase {
  public:
    using TClipBase::TClipBase;
    TlmfKind Kind() const override { return TlmfKind::FillRect; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        // Fills with the replay's current brush, and no outline is drawn, so the pen has no effect
        // here.
        t.painter.fillRect(ScaledRect(img, FClip), t.painter.brush());
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfFillRect>(*this); }
    void Store(QDataStream& out) const override { StoreRect(out, FClip); }
};

class TlmfEllipse final : public TClipBase {
  public:
    using TClipBase::TClipBase;
    TlmfKind Kind() const override { return TlmfKind::Ellipse; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        // Shrunk by one pixel for the same reason as the rectangle outline.
        t.painter.drawEllipse(ScaledRect(img, FClip).adjusted(0, 0, -1, -1));
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfEllipse>(*this); }
    void Store(QDataStream& out) const override { StoreRect(out, FClip); }
};

class TlmfGraph final : public TClipBase {
  public:
    TlmfGraph(const TLRect& r, QImage g) : TClipBase(r), Graph(std::move(g)) {}
    QImage Graph;
    TlmfKind Kind() const override { return TlmfKind::Graph; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        // The stored image is stretched to fill the scaled rectangle, whatever its own pixel size.
        t.painter.drawImage(ScaledRect(img, FClip), Graph);
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfGraph>(*this); }
    void Store(QDataStream& out) const override
    {
        StoreRect(out, FClip);
        out << Graph;
    }
};

class TlmfPolyline : public TClipBase {
  public:
    // The rectangle is the canvas's clip rectangle at the time of recording. It is stored and
    // streamed, but replay draws only from Pts, and clipping comes from Clip records.
    TlmfPolyline(const TLRect& r, std::vector<QPoint> pts) : TClipBase(r), Pts(std::move(pts)) {}
    std::vector<QPoint> Pts;
    TlmfKind Kind() const override { return TlmfKind::Polyline; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        const std::vector<QPoint> s = ScaledPoints(img);
        t.painter.drawPolyline(s.data(), static_cast<int>(s.size()));
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfPolyline>(*this); }
    void Store(QDataStream& out) const override
    {
        StoreRect(out, FClip);
        StorePoints(out);
    }

  protected:
    // The "Points" block: a 32-bit count, then X and Y of each point; absent for no points.
    void StorePoints(QDataStream& out) const
    {
        // A presence flag is written first, even for no points. LoadPoints reads this flag before
        // it reads any count.
        out << static_cast<bool>(!Pts.empty());
        if (Pts.empty())
            return;
        out << static_cast<qint32>(Pts.size());
        for (const QPoint& p : Pts)
            out << static_cast<qint32>(p.x()) << static_cast<qint32>(p.y());
    }
    // Each point is scaled on its own with the image's current factors and origin.
    std::vector<QPoint> ScaledPoints(const TlmfImage& img) const
    {
        std::vector<QPoint> s;
        s.reserve(Pts.size());
        for (const QPoint& p : Pts)
            s.emplace_back(img.ScaleX(p.x()), img.ScaleY(p.y()));
        return s;
    }
};

class TlmfPolygon final : public TlmfPolyline {
  public:
    TlmfPolygon(const TLRect& r, std::vector<QPoint> pts, bool winding)
        : TlmfPolyline(r, std::move(pts)), Winding(winding)
    {
    }
    // Selects the fill rule for self-intersecting outlines. It is stored after the Points block,
    // and the loader reads it in that same position.
    bool Winding;
    TlmfKind Kind() const override { return TlmfKind::Polygon; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        const std::vector<QPoint> s = ScaledPoints(img);
        t.painter.drawPolygon(s.data(), static_cast<int>(s.size()), Winding ? Qt::WindingFill : Qt::OddEvenFill);
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfPolygon>(*this); }
    void Store(QDataStream& out) const override
    {
        StoreRect(out, FClip);
        StorePoints(out);
        out << Winding;
    }
};

class TlmfFont final : public TlmfObject {
  public:
    // FHeight is the font height in recording units, and FRotation is in tenths of a degree. Both
    // are copied so that replay and Store do not depend on the canvas's font.
    explicit TlmfFont(const TCanvasFont& f) : FFont(f), FHeight(f.height), FRotation(f.orientation) {}
    TCanvasFont FFont;
    int FHeight;
    int FRotation;
    TlmfKind Kind() const override { return TlmfKind::Font; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        // Never 0: a zero height would mean "default size" to most devices.
        const int h = std::max(1, std::abs(RoundEven(FHeight * img.ScaleYFactor())));
        t.painter.setFont(CanvasQFont(FFont, h));
        // Every later Text record uses this rotation until the next Font record.
        t.rotation = FRotation;
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfFont>(*this); }
    void Store(QDataStream& out) const override
    {
        // Only the family, the four style flags, charset, height and rotation are kept. The loader
        // rebuilds the font from these, so other QFont settings return to their defaults. The
        // loader reads these fields in exactly this order.
        out << FFont.font.family() << FFont.font.bold() << FFont.font.italic() << FFont.font.underline()
            << FFont.font.strikeOut() << FFont.charset << FHeight << FRotation;
    }
};

class TlmfBrush final : public TlmfObject {
  public:
    explicit TlmfBrush(QBrush b) : FBrush(std::move(b)) {}
    QBrush FBrush;
    TlmfKind Kind() const override { return TlmfKind::Brush; }
    // A brush needs no scaling, so it is applied as recorded.
    void Action(const TlmfImage&, TlmfReplay& t) const override { t.painter.setBrush(FBrush); }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfBrush>(*this); }
    void Store(QDataStream& out) const override { out << FBrush; }
};

class TlmfPen final : public TlmfObject {
  public:
    explicit TlmfPen(QPen p) : FPen(std::move(p)) {}
    QPen FPen;
    TlmfKind Kind() const override { return TlmfKind::Pen; }
    void Action(const TlmfImage& img, TlmfReplay& t) const override
    {
        QPen p = FPen;
        // The width is scaled by the vertical factor only. Width 4 at factor 0.5 gives 2, and
        // width 1 at factor 0.4 gives 0, which draws the thinnest line.
        p.setWidth(RoundEven(FPen.width() * img.ScaleYFactor())); // 0 is the thinnest line
        t.painter.setPen(p);
    }
    TlmfRecordPtr Clone(TlmfImage& into) const override { return into.Make<TlmfPen>(*this); }
    void Store(QDataStream& out) const override { out << FPen; }
};

} // namespace

QFont CanvasQFont(const TCanvasFont& font, int pixelHeight)
{
    QFont f = font.font;
    // A negative height is taken as its size, and 0 becomes 1.
    f.setPixelSize(std::max(1, std::abs(pixelHeight)));
    // Unhinted outlines scale linearly, so a page measured at printer size looks the same
    // when replayed small on screen.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// ---- image ----

void TlmfImage::Draw(QPainter& painter, const QRect& target) const
{
    // Returns before any scale is computed, so KX and KY are never divided by a zero size.
    if (FWidth <= 0 || FHeight <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    // Draw writes the image's scale and origin, which the records read through ScaleX and ScaleY.
    // Replays of the same image therefore run one at a time under this lock.
    QMutexLocker lock(&FCrs);
    // Puts both factors back to 1 when Draw leaves, including when a record throws, so scaling
    // outside a replay is the identity. The origin is not reset.
    struct TResetScale {
        const TlmfImage& img;
        ~TResetScale() { img.KX = img.KY = 1; }
    } reset{*this};
    FOrgX = target.left();
    FOrgY = target.top();
    // For example, a recording 2000 units wide drawn into a target 500 pixels wide gives KX 0.25.
    KX = static_cast<double>(target.width()) / FWidth;
    KY = static_cast<double>(target.height()) / FHeight;
    TlmfReplay replay{painter, QPoint(FOrgX, FOrgY)};
    // Records replay in recorded order, and each pen, brush, font and clip record affects every
    // record after it.
    for (const auto& r : FList)
        r->Action(*this, replay);
}

void TlmfImage::AssignTo(TlmfImage& dest) const
{
    // Assigning an image to itself returns at once.
    if (&dest == this)
        return;
    std::vector<TlmfRecordPtr> copy;
    copy.reserve(FList.size());
    // Each record is cloned through dest's Make, so the copies belong to dest. Dest's old records
    // stay in place until the whole copy is built.
    for (const auto& r : FList)
        copy.push_back(r->Clone(dest));
    dest.FList = std::move(copy);
    dest.FWidth = FWidth;
    dest.FHeight = FHeight;
}

// ---- canvas ----

void TlmfCanvas::RequiredState(unsigned requested)
{
    // Only csHandleValid is ever added to FState here. Font, pen and brush records are therefore
    // appended again on every call that asks for them; two LineTo calls record Pen, LineTo, Pen,
    // LineTo.
    unsigned needed = requested & ~FState;
    if (needed == 0)
        return;
    if (needed & csHandleValid)
        FState |= csHandleValid; // a recording has no device handle to make
    if (needed & csFontValid)
        FImage->Add<TlmfFont>(FFont);
    if (needed & csPenValid) {
        FImage->Add<TlmfPen>(FPen);
        const Qt::PenStyle s = FPen.style();
        if (s == Qt::DashLine || s == Qt::DotLine || s == Qt::DashDotLine || s == Qt::DashDotDotLine)
            needed |= csBrushValid; // the gaps of a styled line show the brush
    }
    if (needed & csBrushValid)
        FImage->Add<TlmfBrush>(FBrush);
}

void TlmfCanvas::MoveTo(int x, int y)
{
    // No state is required, because the MoveTo record only moves the replay position.
    FImage->Add<TlmfMoveTo>(x, y);
}

void TlmfCanvas::LineTo(int x, int y)
{
    RequiredState(csPenValid);
    FImage->Add<TlmfLineTo>(x, y);
}

void TlmfCanvas::Line(int x1, int y1, int x2, int y2)
{
    RequiredState(csPenValid);
    FImage->Add<TlmfLine>(x1, y1, x2, y2);
}

void TlmfCanvas::TextOut(int x, int y, const QString& text)
{
    // The Text record takes its font and rotation from the Font record appended here.
    RequiredState(csFontValid | csBrushValid);
    FImage->Add<TlmfText>(x, y, text);
}

void TlmfCanvas::TextRect(const TLRect&, int x, int y, const QString& text)
{
    // The rectangle is not used; the text is recorded exactly as TextOut would record it.
    TextOut(x, y, text);
}

QSize TlmfCanvas::TextExtent(const QString& text)
{
    // Empty text returns a zero size and appends no records.
    if (text.isEmpty())
        return {0, 0};
    // Asking for csFontValid appends a Font record, so measuring text also adds a record to the
    // recording.
    RequiredState(csHandleValid | csFontValid);
    // The size is measured at the font's own recorded height, not at any replay scale.
    return FMeasure->Extent(FFont, text);
}

int TlmfCanvas::TextHeight(const QString& text)
{
    if (text.isEmpty())
        return 0;
    RequiredState(csHandleValid | csFontValid);
    return FMeasure->Height(FFont);
}

// ---- text measure ----

QSize TlmfTextMeasure::Extent(const TCanvasFont& font, const QString& text)
{
    if (text.isEmpty())
        return {0, 0};
    TMeasuredFont& m = Measured(font);
    // Widths are cached per text within each font's entry, so a text is measured only once per
    // font.
    auto it = m.widths.constFind(text);
    if (it == m.widths.constEnd())
        it = m.widths.insert(text, m.metrics.horizontalAdvance(text));
    return {*it, m.height};
}

TlmfTextMeasure::TMeasuredFont& TlmfTextMeasure::Measured(const TCanvasFont& font)
{
    // Fonts match on pixel height and QFont equality. The font last returned is checked first, and
    // the rest are searched in order.
    const auto same = [&](const TMeasuredFont& m) { return m.pixelHeight == font.height && m.font == font.font; };
    if (FLast < FFonts.size() && same(FFonts[FLast]))
        return FFonts[FLast];
    const auto it = std::find_if(FFonts.begin(), FFonts.end(), same);
    if (it != FFonts.end()) {
        FLast = static_cast<std::size_t>(it - FFonts.begin());
        return *it;
    }
    // The metrics are built through CanvasQFont, so the measured font has the same unhinted
    // outlines as the font used on replay.
    QFontMetrics metrics(CanvasQFont(font, font.height));
    const int height = metrics.height();
    // push_back may move the entries, so a reference returned earlier stays valid only until a
    // call adds a new font.
    FFonts.push_back({font.font, font.height, std::move(metrics), height, {}});
    FLast = FFonts.size() - 1;
    return FFonts.back();
}

void TlmfCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    RequiredState(csPenValid | csBrushValid);
    FImage->Add<TlmfRect>(TLRect{x1, y1, x2, y2});
}

void TlmfCanvas::FillRect(const TLRect& bounds)
{
    RequiredState(csPenValid | csBrushValid);
    FImage->Add<TlmfFillRect>(bounds);
}

void TlmfCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    RequiredState(csPenValid | csBrushValid);
    FImage->Add<TlmfEllipse>(TLRect{x1, y1, x2, y2});
}

void TlmfCanvas::Polyline(std::span<const QPoint> points)
{
    RequiredState(csHandleValid | csPenValid);
    // An empty point list is still recorded here, unlike in Polygon.
    FImage->Add<TlmfPolyline>(FClipRct, std::vector<QPoint>(points.begin(), points.end()));
}

void TlmfCanvas::Polygon(std::span<const QPoint> points, bool winding)
{
    // An empty point list records nothing, not even state.
    if (points.empty())
        return;
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    FImage->Add<TlmfPolygon>(FClipRct, std::vector<QPoint>(points.begin(), points.end()), winding);
}

void TlmfCanvas::StretchDraw(const TLRect& dest, const QImage& graphic)
{
    // No pen or brush state is needed, because an image draw uses neither.
    FImage->Add<TlmfGraph>(dest, graphic);
}

void TlmfCanvas::CopyRect(const TLRect& dest, const QImage* source, const TLRect& sourceRect)
{
    // A null or empty source, or a zero-sized rectangle, records nothing.
    if (!source || source->isNull() || dest.Width() == 0 || dest.Height() == 0 || sourceRect.Width() == 0 ||
        sourceRect.Height() == 0)
        return;
    RequiredState(csHandleValid);
    // QImage::copy takes the pixels at the time of the call, so later changes to the source do not
    // reach the recording. For example, a sourceRect with Left 10, Top 5, Right 30 and Bottom 15
    // copies a region 20 by 10.
    StretchDraw(dest, source->copy(QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height())));
}

void TlmfCanvas::SetPixel(int x, int y, const QColor& color)
{
    SetColor(x, y, color.rgba64());
}

void TlmfCanvas::SetColor(int x, int y, QRgba64 color)
{
    // No pen state is needed, because the Color record sets and then restores its own pen.
    FImage->Add<TlmfColor>(x, y, color);
}

void TlmfCanvas::SetClipRect(const TLRect& rect)
{
    // Polyline and Polygon records made later store this rectangle.
    FClipRct = rect;
    FImage->Add<TlmfClip>(rect);
}

// ---- streaming ----

namespace {

// LoadFromStream checks this value first and refuses any stream that does not start with it.
constexpr quint32 kLmfMagic = 0x31464D4C; // "LMF1"

TLRect LoadRect(QDataStream& in)
{
    TLRect r;
    in >> r.Left >> r.Top >> r.Right >> r.Bottom;
    return r;
}

/// The "Points" block; a count larger than what the stream still holds is damage, not a
/// reason to allocate.
bool LoadPoints(QDataStream& in, std::vector<QPoint>& pts)
{
    pts.clear();
    bool present = false;
    in >> present;
    if (!present)
        return in.status() == QDataStream::Ok;
    qint32 n = 0;
    in >> n;
    if (in.status() != QDataStream::Ok || n <= 0)
        return in.status() == QDataStream::Ok;
    const QIODevice* dev = in.device();
    if (dev && !dev->isSequential() && dev->bytesAvailable() / 8 < n)
        return false;
    pts.reserve(static_cast<std::size_t>(n));
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        qint32 x = 0, y = 0;
        in >> x >> y;
        pts.emplace_back(x, y);
    }
    return in.status() == QDataStream::Ok;
}

// Each case reads its fields in the order the record's Store wrote them. A record that fails to
// load comes back as nullptr.
TlmfRecordPtr LoadRecord(QDataStream& in, TlmfKind kind, TlmfImage& into)
{
    qint32 x = 0, y = 0;
    switch (kind) {
    case TlmfKind::MoveTo:
        in >> x >> y;
        return into.Make<TlmfMoveTo>(x, y);
    case TlmfKind::LineTo:
        in >> x >> y;
        return into.Make<TlmfLineTo>(x, y);
    case TlmfKind::Line: {
        qint32 x1 = 0, y1 = 0;
        in >> x >> y >> x1 >> y1;
        return into.Make<TlmfLine>(x, y, x1, y1);
    }
    case TlmfKind::Text: {
        QString t;
        in >> x >> y >> t;
        return into.Make<TlmfText>(x, y, t);
    }
    case TlmfKind::Color: {
        quint16 r = 0, g = 0, b = 0, a = 0;
        in >> x >> y >> r >> g >> b >> a;
        return into.Make<TlmfColor>(x, y, QRgba64::fromRgba64(r, g, b, a));
    }
    case TlmfKind::Clip:
        return into.Make<TlmfClip>(LoadRect(in));
    case TlmfKind::Rect:
        return into.Make<TlmfRect>(LoadRect(in));
    case TlmfKind::FillRect:
        return into.Make<TlmfFillRect>(LoadRect(in));
    case TlmfKind::Ellipse:
        return into.Make<TlmfEllipse>(LoadRect(in));
    case TlmfKind::Graph: {
        const TLRect r = LoadRect(in);
        QImage g;
        in >> g;
        return into.Make<TlmfGraph>(r, g);
    }
    case TlmfKind::Polyline:
    case TlmfKind::Polygon: {
        const TLRect r = LoadRect(in);
        std::vector<QPoint> pts;
        if (!LoadPoints(in, pts))
            return nullptr;
        // A polyline ends after its points; only a polygon has the winding flag next.
        if (kind == TlmfKind::Polyline)
            return into.Make<TlmfPolyline>(r, std::move(pts));
        bool winding = false;
        in >> winding;
        return into.Make<TlmfPolygon>(r, std::move(pts), winding);
    }
    case TlmfKind::Font: {
        QString family;
        bool bold = false, italic = false, underline = false, strike = false;
        TCanvasFont f;
        qint32 rotation = 0;
        in >> family >> bold >> italic >> underline >> strike >> f.charset >> f.height >> rotation;
        // The font is rebuilt from the family and the four flags; height and rotation travel in
        // TCanvasFont, not in the QFont.
        f.font = QFont(family);
        f.font.setBold(bold);
        f.font.setItalic(italic);
        f.font.setUnderline(underline);
        f.font.setStrikeOut(strike);
        f.orientation = rotation;
        return into.Make<TlmfFont>(f);
    }
    case TlmfKind::Brush: {
        QBrush b;
        in >> b;
        return into.Make<TlmfBrush>(b);
    }
    case TlmfKind::Pen: {
        QPen p;
        in >> p;
        return into.Make<TlmfPen>(p);
    }
    }
    // LoadFromStream treats a null record as a failed load.
    return nullptr; // a kind this program does not know
}

} // namespace

// The layout is magic, width, height and record count, then for each record a kind byte followed
// by its fields. All values are little-endian, matching LoadFromStream.
bool TlmfImage::SaveToStream(QIODevice& stream) const
{
    QDataStream out(&stream);
    out.setByteOrder(QDataStream::LittleEndian);
    out << kLmfMagic << static_cast<qint32>(FWidth) << static_cast<qint32>(FHeight)
        << static_cast<quint32>(FList.size());
    for (const auto& r : FList) {
        out << static_cast<quint8>(r->Kind());
        r->Store(out);
    }
    return out.status() == QDataStream::Ok;
}

// Records are appended to any already held, and width and height are overwritten. On failure it
// returns false, and the records loaded so far stay in the list.
bool TlmfImage::LoadFromStream(QIODevice& stream)
{
    QDataStream in(&stream);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 magic = 0, count = 0;
    qint32 w = 0, h = 0;
    in >> magic >> w >> h >> count;
    if (in.status() != QDataStream::Ok || magic != kLmfMagic)
        return false;
    FWidth = w;
    FHeight = h;
    for (quint32 i = 0; i < count; ++i) {
        quint8 kind = 0;
        in >> kind;
        // Kinds past Pen are rejected before a record is built.
        if (in.status() != QDataStream::Ok || kind > static_cast<quint8>(TlmfKind::Pen))
            return false;
        auto rec = LoadRecord(in, static_cast<TlmfKind>(kind), *this);
        if (!rec || in.status() != QDataStream::Ok)
            return false;
        FList.push_back(std::move(rec));
    }
    return true;
}

} // namespace vm
