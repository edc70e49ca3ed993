#pragma once
// Recorded page images. A TlmfCanvas records drawing calls as records of a TlmfImage instead of
// rasterising them; the image later replays its records scaled into any rectangle of any
// QPainter (the preview panel on screen, a printer page). Coordinates are recorded in the page's
// own pixels (printer pixels) and scaled only at replay:
//   x' = left + trunc(x * KX),  KX = target width / page width  (y likewise with KY).
// Font heights and pen widths scale with KY.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <utility>
#include <vector>

class QPainter;
class QIODevice;
class QDataStream;

namespace vm {

enum class TlmfKind : std::uint8_t {
    MoveTo,
    LineTo,
    Line,
    Text,
    Color,
    Clip,
    Rect,
    FillRect,
    Ellipse,
    Graph,
    Polyline,
    Polygon,
    Font,
    Brush,
    Pen,
};

/// A rectangle by its edges, right and bottom exclusive (the canvas convention).
struct TLRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TLRect&) const = default;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

/// The clip rectangle that switches clipping off on replay.
inline constexpr TLRect kNoClipRect{0, 0, 2147483647, 2147483647};

class TlmfImage;

/// What a replay keeps between records: the target, the pen position of MoveTo / LineTo and
/// the orientation of the last font record (tenths of a degree, counter-clockwise), which the
/// painter's font cannot carry.
struct TlmfReplay {
    QPainter& painter;
    QPoint penPos;
    int rotation = 0;
};

class TlmfObject;

/// Ends a record's life; its memory belongs to its image's arena.
struct TlmfRecordEnd {
    void operator()(TlmfObject* record) const;
};
/// A record living in an image's arena: appended to that image, never to another.
using TlmfRecordPtr = std::unique_ptr<TlmfObject, TlmfRecordEnd>;

/// One drawing record.
class TlmfObject {
  public:
    virtual ~TlmfObject() = default;
    virtual TlmfKind Kind() const = 0;
    /// Replays this record on the target, scaled by the image's current replay.
    virtual void Action(const TlmfImage& image, TlmfReplay& target) const = 0;
    /// A copy made in the arena of `into`.
    virtual TlmfRecordPtr Clone(TlmfImage& into) const = 0;
    /// Writes the record's properties (not its kind) for SaveToStream.
    virtual void Store(QDataStream& out) const = 0;
};

inline void TlmfRecordEnd::operator()(TlmfObject* record) const
{
    record->~TlmfObject();
}

/// A font as the canvas knows it: the Qt font (family, weight, style) plus the height in pixels
/// (negative: character height, as recorded) and the character set the layout asks about.
struct TCanvasFont {
    QFont font{QStringLiteral("Sans")};
    int height = -13;    ///< pixels; negative means the character (em) height
    int charset = 4;     ///< 4 Unicode, 222 Thai
    int orientation = 0; ///< tenths of a degree
};

/// Which states a drawing call needs (the canvas remembers only the handle).
enum TlmfState : unsigned {
    csHandleValid = 1,
    csFontValid = 2,
    csPenValid = 4,
    csBrushValid = 8,
    csRegionValid = 16,
};

/// One recorded page. Not copyable (it owns its records); AssignTo gives a deep copy.
class TlmfImage {
  public:
    TlmfImage() = default;
    TlmfImage(int width, int height) : FWidth(width), FHeight(height) {}
    TlmfImage(const TlmfImage&) = delete;
    TlmfImage& operator=(const TlmfImage&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    /// A new size marks the image modified; the same size changes nothing.
    void SetWidth(int width) { SetSize(width, FHeight); }
    void SetHeight(int height) { SetSize(FWidth, height); }
    /// Whether the size was changed since the image was made or last marked unmodified.
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    /// True when no record is held.
    bool Empty() const { return FList.empty(); }
    /// A page image lets what lies under it show: it paints only what was recorded.
    static bool GetTransparent() { return true; }
    /// Ignored: a page image is always transparent.
    static void SetTransparent(bool) {}

    /// Replays every record into `target` on `painter`. Nothing is drawn when the image or the
    /// target has no area. The scale is reset to 1 afterwards, also when a record throws.
    void Draw(QPainter& painter, const QRect& target) const;

    int ScaleX(int x) const { return FOrgX + static_cast<int>(x * KX); }
    int ScaleY(int y) const { return FOrgY + static_cast<int>(y * KY); }
    double ScaleYFactor() const { return KY; }

    void Clear()
    {
        FList.clear();
        FArena.release();
    }
    /// Makes a record of type `R` from `args` in this image's arena.
    template <class R, class... A> TlmfRecordPtr Make(A&&... args)
    {
        return TlmfRecordPtr(::new (FArena.allocate(sizeof(R), alignof(R))) R(std::forward<A>(args)...));
    }
    /// Appends a record made by this image's Make.
    void Append(TlmfRecordPtr record) { FList.push_back(std::move(record)); }
    /// Makes a record of type `R` from `args` and appends it.
    template <class R, class... A> void Add(A&&... args) { Append(Make<R>(std::forward<A>(args)...)); }
    const std::vector<TlmfRecordPtr>& Records() const { return FList; }

    /// Deep copy of the records and the size into `dest` (its records are replaced).
    void AssignTo(TlmfImage& dest) const;

    /// Writes the records (format "LMF1", little-endian). Returns false on a device error.
    [[nodiscard]] bool SaveToStream(QIODevice& stream) const;
    /// Appends the records of a stream written by SaveToStream and takes its size. A damaged or
    /// foreign stream stops at the first bad record (the records before it stay) and answers false.
    [[nodiscard]] bool LoadFromStream(QIODevice& stream);

  private:
    void SetSize(int width, int height)
    {
        if (width == FWidth && height == FHeight)
            return;
        FWidth = width;
        FHeight = height;
        FModified = true;
    }

    int FWidth = 0, FHeight = 0;
    bool FModified = false;
    // A page holds thousands of small records: one allocation each cost more than recording
    // them. The records live in the arena and end before it (FList is declared after it).
    std::pmr::monotonic_buffer_resource FArena;
    std::vector<TlmfRecordPtr> FList;
    // Replay state, read by the records through ScaleX / ScaleY.
    mutable int FOrgX = 0, FOrgY = 0;
    mutable double KX = 1, KY = 1;
    mutable QMutex FCrs; ///< one replay of this image at a time
};

/// Measures text in canvas fonts. Finding Qt's font engine costs more than shaping a short text,
/// and shaping costs more than looking a width up: each font's metrics are made once and each
/// distinct text is shaped once per font and height. The widths are never measured again, so a
/// measure lives only as long as the fonts it has seen keep their meaning (one layout run).
class TlmfTextMeasure {
  public:
    /// Width of `text` (pixels) and line height of `font`; (0, 0) for an empty text.
    QSize Extent(const TCanvasFont& font, const QString& text);
    /// Line height of `font` in pixels.
    int Height(const TCanvasFont& font) { return Measured(font).height; }

  private:
    struct TMeasuredFont {
        QFont font;
        int pixelHeight; ///< the canvas font's height, as set
        QFontMetrics metrics;
        int height; ///< metrics.height()
        QHash<QString, int> widths;
    };
    TMeasuredFont& Measured(const TCanvasFont& font);

    std::vector<TMeasuredFont> FFonts;
    std::size_t FLast = 0; ///< the font of the last call: a run of texts mostly shares one
};

/// Records drawing calls into a TlmfImage (borrowed; must outlive the canvas).
/// Text is measured with the canvas font at its recorded pixel height, by the canvas's own
/// measure or by `measure` (borrowed), which several canvases of one layout run can share.
class TlmfCanvas {
  public:
    explicit TlmfCanvas(TlmfImage& image, TlmfTextMeasure* measure = nullptr)
        : FImage(&image), FMeasure(measure ? measure : &FOwnMeasure)
    {
    }
    TlmfCanvas(const TlmfCanvas&) = delete;
    TlmfCanvas& operator=(const TlmfCanvas&) = delete;

    TCanvasFont& Font() { return FFont; }
    QPen& Pen() { return FPen; }
    QBrush& Brush() { return FBrush; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Line(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString& text);
    /// Records the text at (x, y); the rectangle neither aligns nor clips it.
    void TextRect(const TLRect& rect, int x, int y, const QString& text);
    /// Width and height of `text` in pixels; (0, 0) for an empty text, which records nothing.
    QSize TextExtent(const QString& text);
    /// The same width and height as TextExtent.
    void DoGetTextSize(const QString& text, int& width, int& height)
    {
        const QSize s = TextExtent(text);
        width = s.width();
        height = s.height();
    }
    int TextWidth(const QString& text) { return TextExtent(text).width(); }
    /// Height of `text` in pixels (the font's line height); 0 for an empty text.
    int TextHeight(const QString& text);
    void Rectangle(int x1, int y1, int x2, int y2);
    void FillRect(const TLRect& bounds);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Polyline(std::span<const QPoint> points);
    /// Nothing is recorded for no points.
    void Polygon(std::span<const QPoint> points, bool winding);
    void StretchDraw(const TLRect& dest, const QImage& graphic);
    /// Records the part `sourceRect` of the pixel canvas `source` stretched into `dest` (as
    /// StretchDraw of a copy); nothing without a source or when either rectangle has no area.
    void CopyRect(const TLRect& dest, const QImage* source, const TLRect& sourceRect);
    void SetPixel(int x, int y, const QColor& color);
    /// Records the pixel colour (red, green, blue, alpha of 16 bits each) at (x, y).
    void SetColor(int x, int y, QRgba64 color);
    /// A recording holds no pixels to read: every channel of the answer is 0.
    static QRgba64 GetColor(int, int) { return QRgba64::fromRgba64(0, 0, 0, 0); }
    /// Every brush can be recorded.
    static bool DoAllowBrush(const QBrush&) { return true; }
    void SetClipRect(const TLRect& rect);
    /// The rectangle last set by SetClipRect; (0, 0, 0, 0) until one is set.
    TLRect GetClipRect() const { return FClipRct; }

  private:
    void RequiredState(unsigned requested);

    TlmfImage* FImage;
    TCanvasFont FFont;
    QPen FPen{QColor(Qt::black), 1, Qt::SolidLine};
    QBrush FBrush{Qt::NoBrush};
    TLRect FClipRct{};
    unsigned FState = 0;
    TlmfTextMeasure FOwnMeasure;
    TlmfTextMeasure* FMeasure;
};

/// The canvas font as a Qt font at `pixelHeight` (its absolute value; at least 1).
QFont CanvasQFont(const TCanvasFont& font, int pixelHeight);

} // namespace vm
