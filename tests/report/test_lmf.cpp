// The recording canvas: which records each call appends, scaled replay, and streaming.

#include "report/Lmf.h"
#include "report/LmfInspect.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <array>

namespace vm {
namespace {

using K = TlmfKind;

// Each case draws on a fresh canvas and compares the ordered record kinds. A Font and a Brush come
// before each text, and a Pen comes before a line or a rectangle, with a Brush as well for Line
// and Rect. Calls that draw nothing, such as the extent of an empty string or a polygon with no
// points, append nothing.
TEST(LmfCanvas, CallsAppendStateRecordsBeforeEveryDrawing)
{
    // draw is a plain function pointer, so each case's lambda must capture nothing.
    struct Case {
        const char* name;
        void (*draw)(TlmfCanvas&);
        std::vector<K> expected;
    };
    const Case cases[] = {
        {"two texts",
         [](TlmfCanvas& c) {
             // The second text repeats Font and Brush even though nothing changed in between, so
             // six records are expected, not four.
             c.TextOut(0, 0, "a");
             c.TextOut(0, 9, "b");
         },
         {K::Font, K::Brush, K::Text, K::Font, K::Brush, K::Text}},
        {"empty extent", [](TlmfCanvas& c) { EXPECT_EQ(c.TextExtent(QString()), QSize(0, 0)); }, {}},
        {"extent", [](TlmfCanvas& c) { EXPECT_GT(c.TextWidth("abc"), 0); }, {K::Font}},
        {"dashed line",
         [](TlmfCanvas& c) {
             c.Pen().setStyle(Qt::DashLine);
             c.Line(0, 0, 5, 5);
         },
         {K::Pen, K::Brush, K::Line}},
        {"move and line to",
         [](TlmfCanvas& c) {
             // MoveTo appends its own record with no Pen ahead of it; LineTo then appends a Pen
             // but no Brush, unlike Line.
             c.MoveTo(1, 1);
             c.LineTo(5, 5);
         },
         {K::MoveTo, K::Pen, K::LineTo}},
        {"polygon without points", [](TlmfCanvas& c) { c.Polygon({}, false); }, {}},
        {"rectangle", [](TlmfCanvas& c) { c.Rectangle(0, 0, 4, 4); }, {K::Pen, K::Brush, K::Rect}},
        {"clip",
         [](TlmfCanvas& c) {
             // Setting a clip appends only a Clip record, with no pen or brush state.
             c.SetClipRect({1, 2, 3, 4});
         },
         {K::Clip}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new image for each case keeps one case's records out of the next case's list.
        TlmfImage img(100, 100);
        TlmfCanvas canvas(img);
        c.draw(canvas);
        EXPECT_EQ(test::RecordKinds(img), c.expected);
    }
}

// The clip rectangle here is 2 x 2, far smaller than the text, yet the one text record keeps the
// whole string and the given point (7, 9), not the rectangle's corner.
TEST(LmfCanvas, TextRectRecordsTheWholeTextAtItsPoint)
{
    TlmfImage img(100, 100);
    TlmfCanvas canvas(img);
    canvas.TextRect({0, 0, 2, 2}, 7, 9, QStringLiteral("a long text"));
    const auto texts = test::RecordedTexts(img);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].pos, QPoint(7, 9));
    EXPECT_EQ(texts[0].text, QStringLiteral("a long text"));
}

/// Rows and columns of black pixels in `img`.
QRect InkBounds(const QImage& img)
{
    // A default QRect is null, and uniting a null rect with a pixel gives that pixel, so the first
    // dark pixel starts the bounds. With no dark pixel the result stays null, which the no-area
    // test relies on.
    QRect r;
    // Only pixels with a grey level below 128 count as ink, so faint anti-aliased edges do not
    // widen the bounds.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

TEST(LmfCanvas, MeasuresWithTheFontSetAtTheTimeOfEachCall)
{
    // Widths are remembered by font, height and text, also in a measure the canvases of several
    // pages share: each answer must still be the one a fresh QFontMetrics of the current font
    // and height gives, whichever canvas measured the same text in another font before.
    TlmfImage img(100, 100);
    // page1 and page2 share this measure through a pointer; own is built without one.
    TlmfTextMeasure shared;
    TlmfCanvas own(img), page1(img, &shared), page2(img, &shared);
    const QString texts[] = {QStringLiteral("S12 359\u00b059'59.9\""), QStringLiteral("1"), QStringLiteral("W"),
                             QStringLiteral("11")};
    struct Step {
        const char* family;
        int height;
        bool bold;
        TlmfCanvas* canvas;
    };
    // Some font settings come back after others (steps 0 and 6, 1 and 5, 2 and 7), so a remembered
    // width must still match the font now set. The shared steps alternate between page1 and page2
    // with the same settings.
    const Step steps[] = {{"Liberation Sans", -13, false, &own},   {"Liberation Sans", -40, false, &own},
                          {"Liberation Sans", -13, true, &own},    {"Liberation Serif", -13, false, &own},
                          {"Liberation Mono", -25, false, &own},   {"Liberation Sans", -40, false, &own},
                          {"Liberation Sans", -13, false, &own},   {"Liberation Sans", -13, true, &own},
                          {"Liberation Sans", -13, false, &page1}, {"Liberation Sans", -40, false, &page2},
                          {"Liberation Sans", -13, true, &page1},  {"Liberation Serif", -13, false, &page2},
                          {"Liberation Sans", -13, false, &page2}, {"Liberation Sans", -40, false, &page1}};
    // Holds the width of texts[0] for each step, in step order, for the checks after the loop.
    std::vector<int> widths;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.family) + " " + std::to_string(s.height) + (s.bold ? " bold" : "") +
                     (s.canvas == &own ? "" : " shared"));
        TlmfCanvas& canvas = *s.canvas;
        // Font() gives access to the canvas's current font, so these three lines change what the
        // next measurement uses.
        canvas.Font().font = QFont(QString::fromLatin1(s.family));
        canvas.Font().font.setBold(s.bold);
        canvas.Font().height = s.height;
        // The expected metrics come from CanvasQFont applied to the canvas's own font record and
        // height, the same inputs the canvas holds.
        const QFontMetrics fm(CanvasQFont(canvas.Font(), canvas.Font().height));
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            // The extent is the advance width and the font's line height, not a tight ink box, so
            // "1" and "W" get the same height.
            EXPECT_EQ(canvas.TextExtent(text), QSize(fm.horizontalAdvance(text), fm.height()));
            EXPECT_EQ(canvas.TextHeight(text), fm.height());
        }
        widths.push_back(canvas.TextWidth(texts[0]));
    }
    // Step 0 against 1 compares height -13 with -40, step 0 against 2 compares regular with bold,
    // and step 8 against 9 compares page1 at -13 with page2 at -40 through the shared measure.
    EXPECT_NE(widths[0], widths[1]); // the steps do change the measure
    EXPECT_NE(widths[0], widths[2]);
    EXPECT_NE(widths[8], widths[9]);
    // An empty string measures 0 high, not the font's line height.
    EXPECT_EQ(own.TextHeight(QString()), 0);
}

TEST(LmfImage, ReplayScalesByTruncationIntoTheTarget)
{
    TlmfImage img(200, 100);
    {
        // The canvas lives in its own block, so it is gone before the image is replayed.
        TlmfCanvas c(img);
        c.Pen().setWidth(1);
        // The line runs from x 21 to x 121 inclusive, which is 101 pixels on row 41.
        c.Line(21, 41, 121, 41);
    }
    struct Case {
        const char* name;
        QRect target;
        QRect ink; ///< the line's pixels after replay
    };
    // The "offset" case adds the target's top-left (5, 7) to each point: 21 + 5 = 26 and 41 + 7 =
    // 48, with no scaling.
    const Case cases[] = {
        {"own size", {0, 0, 200, 100}, {21, 41, 101, 1}},
        {"half size", {0, 0, 100, 50}, {10, 20, 51, 1}}, // 10.5 -> 10, 60.5 -> 60, 20.5 -> 20
        {"offset", {5, 7, 200, 100}, {26, 48, 101, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is 220 x 120, larger than every case's rectangle, so the offset line still
        // fits inside it.
        QImage target(220, 120, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter p(&target);
        img.Draw(p, c.target);
        // Ending the painter before reading pixels makes sure the replay has been painted.
        p.end();
        EXPECT_EQ(InkBounds(target), c.ink);
        // The scale is reset after the replay (the origin is not).
        EXPECT_EQ(img.ScaleYFactor(), 1.0);
        // Taking a difference cancels the origin, which the "offset" case left in place. A unit
        // scale leaves a span of 2^20 unchanged.
        EXPECT_EQ(img.ScaleX(1 << 20) - img.ScaleX(0), 1 << 20);
    }
}

TEST(LmfImage, TextRecordedAtNinetyDegreesComesBackVertical)
{
    // Orientation is given in tenths of a degree, as the messages below show: 900 is 90 degrees
    // and 2700 is 270.
    const auto inkOf = [](int orientation) {
        TlmfImage img(400, 400);
        TlmfCanvas c(img);
        c.Font().height = -40;
        c.Font().orientation = orientation;
        // The point is at the centre of a 400 x 400 image, so a 40-pixel-high text fits whichever
        // way it turns.
        c.TextOut(200, 200, QStringLiteral("TRAVERSE"));
        QImage target(400, 400, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter p(&target);
        img.Draw(p, target.rect());
        p.end();
        return InkBounds(target);
    };
    const QRect flat = inkOf(0), up = inkOf(900), down = inkOf(2700);
    EXPECT_GT(flat.width(), 3 * flat.height());
    EXPECT_GT(up.height(), 3 * up.width()) << "90 degrees: vertical";
    // The 5-pixel margin on each side of y 200 allows for glyph overhang past the anchor point.
    EXPECT_LE(up.bottom(), 205) << "counter-clockwise: the text rises from its point";
    EXPECT_GT(down.height(), 3 * down.width());
    EXPECT_GE(down.top(), 195) << "270 degrees: the text runs down from its point";
    // Turned text keeps its length: the vertical ink height is within 4 pixels of the flat ink
    // width.
    EXPECT_NEAR(up.height(), flat.width(), 4);
}

TEST(LmfCanvas, CopyRectRecordsACopyOfTheSourcePart)
{
    QImage source(50, 50, QImage::Format_RGB32);
    source.fill(Qt::white);
    // The red square covers x and y 10 to 19, which matches the source rectangle {10, 10, 20, 20},
    // given as left, top, right, bottom.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            source.setPixel(x, y, qRgb(255, 0, 0));

    TlmfImage img(100, 100);
    TlmfCanvas c(img);
    // These three calls have no source, a destination of zero width, and a source of zero width;
    // none of them appends a record.
    c.CopyRect({0, 0, 40, 40}, nullptr, {10, 10, 20, 20});
    c.CopyRect({0, 0, 0, 40}, &source, {10, 10, 20, 20});
    c.CopyRect({0, 0, 40, 40}, &source, {10, 10, 10, 20});
    EXPECT_TRUE(img.Empty()) << "no source or no area: nothing recorded";

    c.CopyRect({60, 60, 80, 80}, &source, {10, 10, 20, 20}); // 10 x 10 red, drawn twice as large
    ASSERT_EQ(test::RecordKinds(img), std::vector<K>{K::Graph});
    // Refilling the source after recording shows, through the red pixels below, that the replay
    // does not read the caller's image.
    source.fill(Qt::blue); // the record holds its own copy
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    img.Draw(p, target.rect());
    p.end();
    // Points just inside the 60 to 80 destination are red, and points just outside it are white.
    EXPECT_EQ(target.pixel(61, 61), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(78, 78), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(59, 59), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(81, 70), qRgb(255, 255, 255));
}

TEST(LmfImage, TinyScalesKeepFontsVisibleAndPensThin)
{
    TlmfImage img(1000, 1000);
    {
        TlmfCanvas c(img);
        c.Font().height = -100;
        c.Pen().setWidth(3);
        c.TextOut(0, 0, "x");
        c.Line(0, 0, 10, 0);
    }
    QImage target(10, 10, QImage::Format_RGB32);
    QPainter p(&target);
    // 4 / 1000 gives 0.004, and the font height of 100 scales to 0.4 pixels. The replay keeps at
    // least 1 pixel, which the painter still holds after Draw.
    img.Draw(p, QRect(0, 0, 4, 4)); // KY = 0.004
    EXPECT_EQ(p.font().pixelSize(), 1);
    img.Draw(p, QRect(0, 0, 100, 100)); // KY = 0.1: 0.3 rounds to 0
    // A pen width of 0 draws one pixel at any scale.
    EXPECT_EQ(p.pen().width(), 0);
}

TEST(LmfImage, NoAreaDrawsNothingAndDividesByNothing)
{
    // A default image has no size, yet the canvas below still records a line on it.
    TlmfImage empty; // 0 x 0
    {
        TlmfCanvas c(empty);
        c.Line(0, 0, 5, 5);
    }
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    // Replaying a 0 x 0 image would scale by 10 / 0, and replaying into a 0 x 0 target would scale
    // by zero. Neither may put ink on the target.
    empty.Draw(p, QRect(0, 0, 10, 10));
    TlmfImage page(10, 10);
    page.Draw(p, QRect(0, 0, 0, 0));
    p.end();
    EXPECT_TRUE(InkBounds(target).isNull());
}

// A new width or height marks the image modified and is what the next replay scales by; the same
// size changes nothing. The image is transparent whatever it is told.
TEST(LmfImage, SizeSettersMarkAChangeAndReplayByTheNewSize)
{
    struct Case {
        const char* name;
        void (*set)(TlmfImage&);
        QSize size;
        bool modified;
    };
    // "changed and back" ends at the starting width, but the flag set by the first change stays
    // true. Telling the image not to be transparent changes nothing and does not mark it modified.
    const Case cases[] = {
        {"same width", [](TlmfImage& i) { i.SetWidth(200); }, {200, 100}, false},
        {"same height", [](TlmfImage& i) { i.SetHeight(100); }, {200, 100}, false},
        {"new width", [](TlmfImage& i) { i.SetWidth(400); }, {400, 100}, true},
        {"new height", [](TlmfImage& i) { i.SetHeight(50); }, {200, 50}, true},
        {"changed and back", [](TlmfImage& i) { i.SetWidth(7), i.SetWidth(200); }, {200, 100}, true},
        {"transparent told not to be", [](TlmfImage& i) { i.SetTransparent(false); }, {200, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlmfImage img(200, 100);
        {
            TlmfCanvas canvas(img);
            canvas.Pen().setWidth(0); // one pixel at any scale
            // A vertical one-pixel line at x 100 from y 0 to y 40, recorded before the size
            // changes.
            canvas.Line(100, 0, 100, 40);
        }
        // Resizing comes after recording, so the records keep their coordinates and only the
        // replay scale changes.
        c.set(img);
        EXPECT_EQ(QSize(img.Width(), img.Height()), c.size);
        EXPECT_EQ(img.Modified(), c.modified);
        EXPECT_TRUE(img.GetTransparent());

        // Replayed into 200 x 100: the line at x 100 lands at 100 * 200 / width, its end at 40 likewise.
        QImage target(200, 100, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter p(&target);
        img.Draw(p, target.rect());
        p.end();
        const QRect ink = InkBounds(target);
        // For "new width" the ink lands at 100 * 200 / 400 = 50. For "new height" the bottom lands
        // at 40 * 100 / 50 = 80. Every other case keeps 100 and 40.
        EXPECT_EQ(ink.left(), 100 * 200 / c.size.width());
        EXPECT_EQ(ink.bottom(), 40 * 100 / c.size.height());
    }
    TlmfImage img(200, 100);
    img.SetWidth(300);
    // Once the flag is cleared, setting the width it already has leaves the image unmodified.
    img.SetModified(false);
    img.SetWidth(300);
    EXPECT_FALSE(img.Modified());
    TlmfImage copy;
    img.AssignTo(copy);
    EXPECT_EQ(copy.Width(), 300);
    EXPECT_FALSE(copy.Modified()) << "a copy takes the size as it is";
}

// What the canvas answers about itself: the clip rectangle last set, no pixels to read, every
// brush allowed, the text size of TextExtent. Setting a pixel colour records it whole.
TEST(LmfCanvas, AnswersItsClipRectAndNoPixelColours)
{
    TlmfImage img(100, 100);
    TlmfCanvas c(img);
    // Before any SetClipRect the answer is all zeros.
    EXPECT_EQ(c.GetClipRect(), (TLRect{0, 0, 0, 0})) << "none set yet";
    // Even the no-clip rectangle and one with negative corners read back exactly as set.
    for (const TLRect& r : {TLRect{1, 2, 30, 40}, kNoClipRect, TLRect{-5, -5, 0, 0}}) {
        c.SetClipRect(r);
        EXPECT_EQ(c.GetClipRect(), r);
    }
    c.SetColor(3, 4, QRgba64::fromRgba64(0x1234, 0xFFFF, 0, 0x8000));
    c.SetPixel(5, 6, Qt::red);
    // The canvas keeps no pixels, so every point reads back as all-zero channels, whether it was
    // set, never set, or off the image.
    for (const QPoint& at : {QPoint(3, 4), QPoint(5, 6), QPoint(-1, 1000)}) {
        const QRgba64 got = c.GetColor(at.x(), at.y());
        EXPECT_EQ(got.red() | got.green() | got.blue() | got.alpha(), 0) << at.x() << "," << at.y();
    }
    std::vector<std::array<int, 6>> colours;
    for (const auto& r : img.Records())
        if (r->Kind() == K::Color) {
            // A Color record stores x and y as 32-bit values, followed by red, green, blue and
            // alpha as 16-bit values, in that order.
            QDataStream in(test::StoredProperties(*r));
            qint32 x = 0, y = 0;
            quint16 red = 0, green = 0, blue = 0, alpha = 0;
            in >> x >> y >> red >> green >> blue >> alpha;
            colours.push_back({x, y, red, green, blue, alpha});
        }
    // The 16-bit channels set through SetColor are kept exactly, including 0x1234. Qt::red from
    // SetPixel comes out as 0xFFFF red and 0xFFFF alpha.
    EXPECT_EQ(colours,
              (std::vector<std::array<int, 6>>{{3, 4, 0x1234, 0xFFFF, 0, 0x8000}, {5, 6, 0xFFFF, 0, 0, 0xFFFF}}));
    for (const QBrush& b : {QBrush(Qt::NoBrush), QBrush(Qt::red), QBrush(Qt::blue, Qt::DiagCrossPattern)})
        EXPECT_TRUE(c.DoAllowBrush(b));
    // DoGetTextSize writes through its two output arguments. The -1 start values would show if it
    // left one unwritten.
    for (const QString& text : {QString(), QStringLiteral("W"), QStringLiteral("1,234.567 ทดสอบ")}) {
        int w = -1, h = -1;
        c.DoGetTextSize(text, w, h);
        EXPECT_EQ(QSize(w, h), c.TextExtent(text)) << text.toStdString();
    }
}

TEST(LmfImage, StreamsRoundTripAndDamagedStreamsStop)
{
    // The recording covers text with digits and non-Latin letters, an empty polyline, a polygon, a
    // clip, a pixel and an ellipse. The comparisons below are made against this image's own record
    // list.
    TlmfImage img(300, 200);
    {
        TlmfCanvas c(img);
        c.TextOut(3, 4, QStringLiteral("ทดสอบ 1,000.000"));
        c.Polyline({});
        const QPoint pts[] = {{1, 2}, {3, 4}, {5, 6}};
        c.Polygon(pts, true);
        c.SetClipRect(kNoClipRect);
        c.SetPixel(1, 1, Qt::red);
        c.Ellipse(0, 0, 9, 9);
    }
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    ASSERT_TRUE(img.SaveToStream(buf));
    const QByteArray bytes = buf.data();

    // QBuffer takes a non-const pointer, but the buffer is opened read-only, so the bytes are not
    // changed.
    QBuffer in(const_cast<QByteArray*>(&bytes));
    in.open(QIODevice::ReadOnly);
    TlmfImage back;
    ASSERT_TRUE(back.LoadFromStream(in));
    EXPECT_EQ(test::RecordKinds(back), test::RecordKinds(img));
    EXPECT_EQ(back.Width(), 300);
    EXPECT_EQ(test::RecordedTexts(back)[0].text, QStringLiteral("ทดสอบ 1,000.000"));

    // Every truncation and a few corrupted bytes load without crashing; what loads is a prefix.
    for (qsizetype cut = 0; cut < bytes.size(); cut += 7) {
        QByteArray part = bytes.left(cut);
        if (cut % 2 && cut > 20)
            part[cut - 5] = static_cast<char>(0xFF);
        QBuffer b(&part);
        b.open(QIODevice::ReadOnly);
        TlmfImage damaged;
        (void)damaged.LoadFromStream(b);
        EXPECT_LE(damaged.Records().size(), img.Records().size());
    }

    // A copy's records are its own: they outlive their source, and a new copy replaces them.
    TlmfImage copy;
    {
        // source is destroyed at the end of this block, after copy has taken its records.
        TlmfImage source;
        img.AssignTo(source);
        source.AssignTo(copy);
    }
    EXPECT_EQ(test::RecordKinds(copy), test::RecordKinds(img));
    EXPECT_EQ(copy.Height(), 200);
    EXPECT_EQ(test::RecordedTexts(copy)[0].text, QStringLiteral("ทดสอบ 1,000.000"));
    // Assigning onto a copy that already holds records leaves the same kinds as img, not twice as
    // many.
    img.AssignTo(copy);
    EXPECT_EQ(test::RecordKinds(copy), test::RecordKinds(img));
    copy.Clear();
    EXPECT_TRUE(copy.Empty());
}

} // namespace
} // namespace vm
