// The zoom panel offscreen: fitting, the mappings, zoom buttons with their auto-repeat, the
// zoom window, pan, re-centring, scroll bars, labels, an entity too far away to draw, resizing.
#include "dxf/DXF_Recording_Canvas.h"
#include "dxf/DXF_Structs.h"
#include "plot/Zoomer.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace vm::plot {
namespace {

constexpr double kWorldTolM = 1e-9; // world coordinates, metres
constexpr double kScaleTol = 1e-12; // pixels per metre
constexpr int kSlackMs = 2000;      // timers may run late on a loaded machine

// A panel whose drawing area has exactly the requested size.
class ZoomPanel : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        Area(400, 400);
    }
    void Area(int w, int h)
    {
        const int ext = panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &panel);
        panel.resize(w + ext, h + std::max(2 * ext, kZoomButtonSize));
        QCoreApplication::processEvents();
        ASSERT_EQ(panel.ClientArea()->size(), QSize(w, h));
    }
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, panel.ClientArea()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(panel.ClientArea(), &e);
    }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        Send(QEvent::MouseButtonPress, button, from);
        Send(QEvent::MouseMove, button, to);
        Send(QEvent::MouseButtonRelease, button, to);
    }
    dxf::Point2D World(int x, int y) const { return panel.Screen_To_Real({x, y}); }

    Zoom_panel panel{nullptr};
};

struct FitCase {
    const char* name;
    double xmn, xmx, ymn, ymx;
    int margin, areaW, areaH;
    double scale, xmid, ymid;
};

class ZoomFit : public ZoomPanel, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ZoomFit, ShowsTheWholeBoxCentred)
{
    const FitCase& c = GetParam();
    Area(c.areaW, c.areaH);
    panel.Set_Parameters(c.xmn, c.xmx, c.ymn, c.ymx, c.margin, c.margin);
    const Params& p = panel.Current_Params();
    EXPECT_NEAR(p.XScale, c.scale, kScaleTol);
    EXPECT_EQ(p.YScale, p.XScale);
    EXPECT_NEAR(p.XMid, c.xmid, kWorldTolM);
    EXPECT_NEAR(p.YMid, c.ymid, kWorldTolM);
    EXPECT_NEAR(p.XMax - p.XMin, c.areaW / c.scale, 1e-6);
    EXPECT_NEAR(p.YMax - p.YMin, c.areaH / c.scale, 1e-6);
    EXPECT_EQ(panel.Original_Params(), p);
    EXPECT_EQ(panel.Previous_Params(), p);
    EXPECT_EQ(panel.ZoomText()->text(), "1 : 1");
}

INSTANTIATE_TEST_SUITE_P(Plot, ZoomFit,
                         ::testing::Values(
                             //     name                  box                    margin area      scale  mid
                             FitCase{"Square", 0, 200, 0, 200, 0, 400, 400, 2, 100, 100},
                             // The smaller of the two axis scales: all 1000 units show across (the larger scale,
                             // 2 px per unit, would show only the middle fifth).
                             FitCase{"WideBoxWholeWidth", 0, 1000, 0, 200, 0, 400, 400, 0.4, 500, 100},
                             FitCase{"TallBoxInWideArea", 0, 10, 0, 100, 20, 600, 240, 2, 5, 50},
                             FitCase{"SinglePoint", 7, 7, -3, -3, 20, 400, 400, 1, 7, -3},
                             FitCase{"NorthSouthLineFitsItsLength", 5, 5, 0, 360, 20, 400, 400, 1, 5, 180},
                             FitCase{"AreaSmallerThanMargins", 0, 10, 0, 10, 20, 30, 30, 3, 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomPanel, MappingsAreInverseAndRoundHalvesToEven)
{
    panel.Set_Parameters(0, 400, 0, 400, 0, 0); // 1 px per unit, top-left (0, 400)
    EXPECT_EQ(panel.Real_To_Screen({2.5, 400, 0}, nullptr).P, (dxf::ScreenPoint{2, 0}));
    EXPECT_EQ(panel.Real_To_Screen({3.5, 396.5, 0}, nullptr).P, (dxf::ScreenPoint{4, 4}));
    EXPECT_EQ(panel.Real_To_Screen({0, 0, 0}, nullptr).SCALE, 1.0);
    const dxf::Matrix shift = dxf::TranslateMatrix({10, -10, 0});
    EXPECT_EQ(panel.Real_To_Screen({0, 400, 0}, &shift).P, (dxf::ScreenPoint{10, 10}));
    for (const QPoint px : {QPoint(0, 0), QPoint(123, 321), QPoint(399, 1)}) {
        const dxf::Point2D w = World(px.x(), px.y());
        EXPECT_EQ(panel.Real_To_Screen({w.X, w.Y, 0}, nullptr).P, (dxf::ScreenPoint{px.x(), px.y()}));
    }
}

TEST_F(ZoomPanel, ButtonsZoomAboutTheCentreAndLabelTheRatio)
{
    panel.Set_Parameters(0, 200, 0, 200, 0, 0);
    int in = 0, out = 0, reset = 0;
    QObject::connect(&panel, &Zoom_panel::OnZoomin, [&] { ++in; });
    QObject::connect(&panel, &Zoom_panel::OnZoomout, [&] { ++out; });
    QObject::connect(&panel, &Zoom_panel::OnZoomreset, [&] { ++reset; });
    const double s0 = panel.Current_Params().XScale;

    QTest::mouseClick(panel.Zoom_In_Button(), Qt::LeftButton);
    EXPECT_EQ(in, 1);
    EXPECT_NEAR(panel.Current_Params().XScale, s0 * 1.25, kScaleTol);
    EXPECT_NEAR(panel.Current_Params().XMid, 100, kWorldTolM);
    EXPECT_EQ(panel.ZoomText()->text(), "1.25 : 1");
    EXPECT_FALSE(panel.ZoomTimer()->isActive());

    panel.Zoom(1.25);
    panel.Zoom(1.25);
    EXPECT_EQ(panel.ZoomText()->text(), "1 : 1.25");
    QTest::mouseClick(panel.Zoom_Out_Button(), Qt::LeftButton);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(panel.ZoomText()->text(), "1 : 1.56");

    // Extents, then the previous view returns to the view before the extents; once more
    // changes nothing.
    const Params zoomedOut = panel.Current_Params();
    QTest::mouseClick(panel.ZoomResetButton(), Qt::LeftButton);
    EXPECT_EQ(reset, 1);
    EXPECT_NEAR(panel.Current_Params().XScale, s0, kScaleTol);
    EXPECT_EQ(panel.ZoomText()->text(), "1 : 1");
    QTest::mouseClick(panel.ZoomLastButton(), Qt::LeftButton);
    EXPECT_EQ(panel.Current_Params(), zoomedOut);
    QTest::mouseClick(panel.ZoomLastButton(), Qt::LeftButton);
    EXPECT_EQ(panel.Current_Params(), zoomedOut);
    EXPECT_EQ(panel.ZoomText()->text(), "1 : 1.56");

    // Three significant digits; the exponent from 1000 on, as "E+03".
    struct Ratio {
        double zoomIn;
        const char* text;
    };
    for (const Ratio& r : {Ratio{999, "999 : 1"}, Ratio{1010, "1.01E+03 : 1"}, Ratio{2.5e6, "2.5E+06 : 1"}}) {
        QTest::mouseClick(panel.ZoomResetButton(), Qt::LeftButton);
        panel.Zoom(1 / r.zoomIn);
        EXPECT_EQ(panel.ZoomText()->text(), r.text);
    }
    QTest::mouseClick(panel.ZoomResetButton(), Qt::LeftButton);
    panel.Zoom(5000);
    EXPECT_EQ(panel.ZoomText()->text(), "1 : 5E+03");

    // Four 40-pixel buttons with 32-pixel images.
    for (QToolButton* b :
         {panel.Zoom_Out_Button(), panel.Zoom_In_Button(), panel.ZoomLastButton(), panel.ZoomResetButton()}) {
        EXPECT_EQ(b->size(), QSize(40, 40));
        EXPECT_EQ(b->iconSize(), QSize(32, 32));
    }
}

TEST_F(ZoomPanel, HeldZoomButtonRepeatsAndStops)
{
    panel.Set_Parameters(0, 200, 0, 200, 0, 0);
    int steps = 0;
    QObject::connect(&panel, &Zoom_panel::OnZoomin, [&] { ++steps; });

    QTest::mousePress(panel.Zoom_In_Button(), Qt::LeftButton);
    EXPECT_EQ(steps, 1) << "one step at once";
    EXPECT_TRUE(panel.Zooming_In());
    EXPECT_TRUE(panel.ZoomTimer()->isActive());
    EXPECT_EQ(panel.ZoomTimer()->interval(), kFirstRepeatMs);
    QTRY_VERIFY_WITH_TIMEOUT(steps >= 3, kFirstRepeatMs + kSlackMs);
    EXPECT_EQ(panel.ZoomTimer()->interval(), kRepeatMs);
    QTest::mouseRelease(panel.Zoom_In_Button(), Qt::LeftButton);
    EXPECT_FALSE(panel.ZoomTimer()->isActive());
    EXPECT_FALSE(panel.Zooming_In());
    const int released = steps;
    QTest::qWait(4 * kRepeatMs);
    EXPECT_EQ(steps, released) << "no step after the release";

    // Held while the panel is hidden, or when a pan starts: the repetition ends too.
    QTest::mousePress(panel.Zoom_In_Button(), Qt::LeftButton);
    EXPECT_TRUE(panel.ZoomTimer()->isActive());
    panel.show();
    panel.hide();
    EXPECT_FALSE(panel.ZoomTimer()->isActive());
    QTest::mouseRelease(panel.Zoom_In_Button(), Qt::LeftButton);
    QTest::mousePress(panel.Zoom_Out_Button(), Qt::LeftButton);
    Send(QEvent::MouseButtonPress, Qt::MiddleButton, {10, 10});
    EXPECT_FALSE(panel.ZoomTimer()->isActive());
    EXPECT_FALSE(panel.Zooming_Out());
    Send(QEvent::MouseButtonRelease, Qt::MiddleButton, {10, 10});
    QTest::mouseRelease(panel.Zoom_Out_Button(), Qt::LeftButton);

    // Any mouse button holds it.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        const int before = steps;
        QTest::mousePress(panel.Zoom_In_Button(), button);
        EXPECT_EQ(steps, before + 1);
        EXPECT_TRUE(panel.ZoomTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(steps >= before + 3, kFirstRepeatMs + kSlackMs);
        QTest::mouseRelease(panel.Zoom_In_Button(), button);
        EXPECT_FALSE(panel.ZoomTimer()->isActive());
    }
}

// A window opened over the panel while a zoom button is held takes the button's release: the
// repetition ends with it instead of running on.
TEST_F(ZoomPanel, AWindowOpenedOverTheHeldButtonEndsItsRepetition)
{
    panel.Set_Parameters(0, 200, 0, 200, 0, 0);
    int steps = 0;
    QObject::connect(&panel, &Zoom_panel::OnZoomout, [&] { ++steps; });
    QTest::mousePress(panel.Zoom_Out_Button(), Qt::LeftButton);
    ASSERT_EQ(steps, 1);
    QDialog box;
    QTimer::singleShot(kFirstRepeatMs + 10 * kRepeatMs, &box, &QDialog::accept);
    box.exec();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(panel.ZoomTimer()->isActive());
    EXPECT_FALSE(panel.Repeating());
    QTest::qWait(4 * kRepeatMs);
    EXPECT_EQ(steps, 1);
}

TEST_F(ZoomPanel, LeftDragZoomsToTheWindowOnlyWhenItMovedOnBothAxes)
{
    panel.Set_Parameters(0, 400, 0, 400, 0, 0);
    const Params fit = panel.Current_Params();
    Drag(Qt::LeftButton, {100, 100}, {102, 200}); // 2 pixels across: no zoom
    Drag(Qt::LeftButton, {100, 100}, {200, 102});
    EXPECT_EQ(panel.Current_Params(), fit);

    Drag(Qt::LeftButton, {200, 300}, {100, 100}); // any corner order
    const Params& p = panel.Current_Params();
    EXPECT_NEAR(p.XScale, 2, kScaleTol);
    EXPECT_NEAR(p.XMid, 150, kWorldTolM);
    EXPECT_NEAR(p.YMid, 200, kWorldTolM);
    EXPECT_EQ(panel.Previous_Params(), fit);
    EXPECT_EQ(panel.ZoomText()->text(), "2 : 1");

    // A 3 x 3 window zooms.
    Drag(Qt::LeftButton, {10, 10}, {13, 13});
    EXPECT_NEAR(panel.Current_Params().XScale, 400 / 1.5, 1e-6); // 3 px at 2 px per unit
}

TEST_F(ZoomPanel, MiddleDragPansAndTheScrollBarsFollow)
{
    panel.Set_Parameters(0, 400, 0, 400, 0, 0);
    const Params fit = panel.Current_Params();
    Drag(Qt::MiddleButton, {100, 100}, {200, 101}); // 1 pixel down: no pan
    EXPECT_EQ(panel.Current_Params(), fit);

    const dxf::Point2D grabbed = World(100, 100);
    Drag(Qt::MiddleButton, {100, 100}, {200, 104});
    const dxf::Point2D now = World(200, 104);
    EXPECT_NEAR(now.X, grabbed.X, kWorldTolM);
    EXPECT_NEAR(now.Y, grabbed.Y, kWorldTolM);
    EXPECT_EQ(panel.Previous_Params(), fit);
    // The view centre moved to (100, 204): thumbs at 250 and 1000 - 510 (north is up).
    EXPECT_EQ(panel.ScrollBar_LR()->value(), 250);
    EXPECT_EQ(panel.ScrollBar_UD()->value(), 490);
    EXPECT_EQ(panel.ScrollBar_LR()->pageStep(), 1000);
}

TEST_F(ZoomPanel, DoubleClickRecentres)
{
    panel.Set_Parameters(0, 400, 0, 400, 0, 0);
    panel.Zoom(0.5);
    const dxf::Point2D target = World(50, 60);
    QTest::mouseDClick(panel.ClientArea(), Qt::LeftButton, {}, {50, 60});
    EXPECT_NEAR(panel.Current_Params().XMid, target.X, kWorldTolM);
    EXPECT_NEAR(panel.Current_Params().YMid, target.Y, kWorldTolM);
    EXPECT_NEAR(panel.Current_Params().XScale, 2, kScaleTol);
}

TEST_F(ZoomPanel, ScrollBarsPageStepAndDrag)
{
    panel.Set_Parameters(0, 1200, 0, 1200, 0, 0); // 1/3 px per unit, view 1200 units across
    panel.Zoom(0.5);                              // view 600 units across: page step 500
    QScrollBar* lr = panel.ScrollBar_LR();
    ASSERT_EQ(lr->pageStep(), 500);
    const double x0 = panel.Current_Params().XMid;
    const double width = panel.Current_Params().XMax - panel.Current_Params().XMin;

    lr->setValue(0); // from the left end, so a page step is not cut by the range
    lr->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // 11/12 of the view, in whole units; the thumb shows the new centre.
    EXPECT_NEAR(panel.Current_Params().XMid - x0, std::nearbyint(width * 11 / 12), kWorldTolM);
    const double x1 = panel.Current_Params().XMid;
    EXPECT_EQ(lr->value(), static_cast<int>(std::nearbyint(x1 / 1200 * 1000)));

    lr->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_NEAR(panel.Current_Params().XMid, x1 - 1, kWorldTolM) << "an arrow moves one world unit";

    // Dragging the thumb puts the view centre where the thumb stands.
    panel.ScrollBar_UD()->setSliderPosition(250);
    EXPECT_NEAR(panel.Current_Params().YMid, 900, kWorldTolM);
    EXPECT_EQ(panel.ScrollBar_UD()->value(), 250);
    EXPECT_NEAR(panel.Current_Params().YMax - panel.Current_Params().YMin, width, 1e-6);
}

TEST_F(ZoomPanel, CoordinateLabelUnderTheMouse)
{
    panel.Set_Parameters(1224.5, 1624.5, 288.25, 688.25, 0, 0);
    int moves = 0;
    QObject::connect(&panel, &Zoom_panel::OnMouseMove, [&] { ++moves; });
    Send(QEvent::MouseMove, Qt::NoButton, {10, 10});
    EXPECT_EQ(panel.Coords()->text(), "X= 1234.500   Y= 678.250");
    EXPECT_EQ(moves, 1);
}

TEST_F(ZoomPanel, NothingHappensBeforeTheFirstFit)
{
    int moves = 0;
    QObject::connect(&panel, &Zoom_panel::OnMouseMove, [&] { ++moves; });
    const Params before = panel.Current_Params();
    panel.Zoom(2);
    panel.Pan(0, 0, 50, 50);
    panel.Recentre(5, 5);
    QTest::mouseClick(panel.Zoom_In_Button(), Qt::LeftButton);
    Drag(Qt::LeftButton, {10, 10}, {100, 100});
    EXPECT_EQ(panel.Current_Params(), before);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(panel.Coords()->text(), "X= 0.000  Y= 0.000");
    EXPECT_EQ(panel.ZoomText()->text(), "1 : 1");
}

// A line to a point far from the view: zoomed in far enough its pixel passes the limit. The
// view is drawn without it (it used to be refused, so one far point stopped every zoom), and
// the canvas counts it as left out; the line near the view is drawn.
TEST_F(ZoomPanel, EntityNeedingUnrepresentablePixelsIsLeftOutAndTheViewKept)
{
    dxf::Line_ near({200, 200, 0}, {201, 201, 0}, 1);
    dxf::Line_ far({200, 200, 0}, {1e6, 1e6, 0}, 1);
    dxf::DXF_Recording_Canvas canvas;
    panel.OnPaint = [&](QPainter&) {
        canvas = {};
        const dxf::REAL_TO_SCREEN map = panel.RealToScreenFn(&canvas);
        for (dxf::Line_* line : {&far, &near}) {
            canvas.Count_Drawn(1);
            line->DRAW(canvas, map, nullptr);
        }
        canvas.Count_Drawn(1);
    };
    panel.Set_Parameters(0, 400, 0, 400, 0, 0);
    panel.ClientArea()->grab();
    EXPECT_EQ(canvas.Left_Out(), 0) << "1e6 at 1 px per unit is drawable";
    EXPECT_EQ(canvas.Of(dxf::DXF_Recording_Canvas::Op::Line_To).size(), 2u);
    const Params fit = panel.Current_Params();
    panel.Zoom(1e-4);
    panel.ClientArea()->grab();
    EXPECT_NE(panel.Current_Params(), fit);
    EXPECT_EQ(panel.ZoomText()->text(), "1E+04 : 1");
    EXPECT_EQ(canvas.Left_Out(), 1);
    ASSERT_EQ(canvas.Of(dxf::DXF_Recording_Canvas::Op::Line_To).size(), 1u) << "the near line only";
    // Without a canvas the mapping clamps the pixel.
    EXPECT_EQ(panel.Real_To_Screen({1e6, 1e6, 0}, nullptr).P.X, static_cast<int>(kMaxPixel));
}

TEST_F(ZoomPanel, ClearCanvasWhitensUntilTheDrawingIsInvalidated)
{
    panel.OnPaint = [](QPainter& p) { p.fillRect(QRect(0, 0, 50, 50), Qt::black); };
    panel.Set_Parameters(0, 400, 0, 400, 0, 0);
    EXPECT_EQ(panel.ClientArea()->grab().toImage().pixel(10, 10) & 0xFFFFFF, 0u);
    panel.ClearCanvas();
    EXPECT_EQ(panel.ClientArea()->grab().toImage().pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
    panel.InvalidateDrawing();
    EXPECT_EQ(panel.ClientArea()->grab().toImage().pixel(10, 10) & 0xFFFFFF, 0u);

    // An entity that throws while painting ends the painting, not the program.
    panel.OnPaint = [](QPainter&) { throw std::runtime_error("Block reference BM not found"); };
    panel.InvalidateDrawing();
    EXPECT_NO_THROW(panel.ClientArea()->grab());
}

TEST_F(ZoomPanel, ResizeKeepsTheCentreAndScale)
{
    panel.Set_Parameters(0, 400, 0, 400, 0, 0);
    panel.Zoom(0.5);
    const Params before = panel.Current_Params();
    Area(600, 300);
    const Params& p = panel.Current_Params();
    EXPECT_EQ(p.XScale, before.XScale);
    EXPECT_NEAR(p.XMid, before.XMid, kWorldTolM);
    EXPECT_NEAR(p.YMid, before.YMid, kWorldTolM);
    EXPECT_NEAR(p.XMax - p.XMin, 600 / p.XScale, 1e-9);
    EXPECT_NEAR(p.YMax - p.YMin, 300 / p.YScale, 1e-9);
    // A zoom step after the resize still zooms about the visible centre.
    panel.Zoom(2);
    EXPECT_NEAR(panel.Current_Params().XMid, before.XMid, kWorldTolM);
}

} // namespace
} // namespace vm::plot
