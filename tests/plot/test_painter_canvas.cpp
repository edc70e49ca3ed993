// The drawing library's canvas on a QPainter: the base drawing's blocks as the plot paints them.
#include "dxf/DXF_read.h"
#include "plot/TQPainterCanvas.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vm::dxf;

/// World to pixels: `scale` pixels per unit, the world origin at pixel (x0, y0), y up.
REAL_TO_SCREEN ScaledMap(double x0, double y0, double scale)
{
    return [=](const Point3D& p, const Matrix* ocs) {
        const Point3D w = ocs ? TransformPoint(*ocs, p) : p;
        return Mapped_Point{
            {static_cast<int>(std::lround(x0 + w.X * scale)), static_cast<int>(std::lround(y0 - w.Y * scale))}, scale};
    };
}

// The base drawing's symbols as the plot shows them: BM a filled square in its first
// quadrant, TBM a filled rectangle. A four-corner SOLID lists its corners 1, 2, 4, 3 around
// the shape; filled in file order it became an hourglass with its left and right parts empty.
TEST(Painter_Canvas, SymbolSolidsAreFilledSquareAndRectangle)
{
    auto load = Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf");
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    Entity_List* blocks = &load.DRAWING->Create_Or_Find_Layer("0").Create_Or_Find_List_Type("Block_");
    constexpr double kPxPerM = 20; // with the plot's insert scale of 6: 120 pixels per block unit
    constexpr int kSize = 300;
    struct Symbol {
        const char* name;
        QColor colour;
        double x0, y0, x1, y1; ///< the solid's corners in block units
    };
    for (const Symbol& sym : {Symbol{"BM", QColor(0, 0, 255), 0, 0, 0.35, 0.35},
                              Symbol{"TBM", QColor(128, 0, 128), -0.1, -0.35, 0.1, -0.25}}) {
        Insert_ ins(WCS_Z, {0, 0, 0}, {6, 6, 6}, 0, 6, {}, sym.name);
        ins.UPDATE_BLOCK_LINKS(blocks);
        QImage image(kSize, kSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        const auto pixel = [](double u) { return kSize / 2 + u * 6 * kPxPerM; };
        {
            QPainter painter(&image);
            TQPainterCanvas canvas(painter);
            ins.DRAW(canvas, ScaledMap(kSize / 2, kSize / 2, kPxPerM), nullptr);
        }
        image.save(QDir::tempPath() + "/vm_symbol_" + QString::fromLatin1(sym.name) + ".png");
        // The centre and a point in each quarter the diagonals cut the solid into.
        const double cx = (sym.x0 + sym.x1) / 2, cy = (sym.y0 + sym.y1) / 2;
        const double qx = (sym.x1 - sym.x0) * 0.3, qy = (sym.y1 - sym.y0) * 0.3;
        for (const auto& [u, v] : {std::pair{cx, cy}, std::pair{cx - qx, cy}, std::pair{cx + qx, cy},
                                   std::pair{cx, cy - qy}, std::pair{cx, cy + qy}}) {
            const QPoint at(static_cast<int>(pixel(u)), kSize - static_cast<int>(pixel(v)));
            EXPECT_EQ(image.pixelColor(at), sym.colour) << sym.name << " at " << u << ", " << v;
        }
    }
}

// Only a solid is filled; a closed polyline and a 3DFACE are outlines, as the plot's canvas
// has no brush.
TEST(Painter_Canvas, ClosedPolylineAndFaceAreOutlinesSolidFilled)
{
    const std::vector<Point3D> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    Polyline_ closed(WCS_Z, square, 1, true);
    Face3D_ face(std::vector<Point3D>{{20, 0, 0}, {30, 0, 0}, {20, 10, 0}}, 3, true);
    Solid_ solid(WCS_Z, std::vector<Point3D>{{40, 0, 0}, {50, 0, 0}, {40, 10, 0}, {50, 10, 0}}, 5, 0);
    QImage image(260, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TQPainterCanvas canvas(painter);
        const REAL_TO_SCREEN map = ScaledMap(5, 55, 5);
        for (DXF_Entity* e : std::initializer_list<DXF_Entity*>{&closed, &face, &solid})
            e->DRAW(canvas, map, nullptr);
    }
    image.save(QDir::tempPath() + "/vm_canvas_polygons.png");
    const QColor white(Qt::white);
    EXPECT_EQ(image.pixelColor(30, 30), white) << "inside the polyline";
    EXPECT_EQ(image.pixelColor(5, 30), QColor(255, 0, 0)) << "its left edge";
    EXPECT_EQ(image.pixelColor(115, 45), white) << "inside the face";
    EXPECT_EQ(image.pixelColor(105, 30), QColor(0, 255, 0)) << "its left edge";
    EXPECT_EQ(image.pixelColor(230, 30), QColor(0, 0, 255)) << "inside the solid";
}

// A drawing's text height is the font's cell, ascent and descent, not its em.
TEST(Painter_Canvas, FontHeightIsTheCellHeight)
{
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    for (const char* family : {"serif", "sans-serif"}) {
        painter.setFont(QFont(QString::fromLatin1(family)));
        TQPainterCanvas canvas(painter);
        for (const int h : {8, 16, 33, 100, 240}) {
            canvas.Set_Font_Height(h);
            EXPECT_NEAR(canvas.Text_Height(), h, 1) << family << " " << h;
        }
    }
}

TEST(Painter_Canvas, DrawsTheBaseDrawingsBlocks)
{
    auto load = Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf");
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    DXF_Object& d = *load.DRAWING;
    auto& zero = d.Create_Or_Find_Layer("0");
    Entity_List* blocks = &zero.Create_Or_Find_List_Type("Block_");
    auto& layer = d.New_Layer("Traverse_BM", false);
    for (const auto& [name, x] : {std::pair<const char*, double>{"BM", 20}, {"TBM", 70}}) {
        std::vector<std::unique_ptr<Attrib_>> atts;
        auto label = std::make_unique<Attrib_>(WCS_Z, Point3D{x, 25, 0}, Point3D{x, 25, 0}, std::string("หมุด ") + name,
                                               name, 8, 0, 8, 5);
        label->ROTATION = 90;
        label->VER_ALIGN = VA_CENTER;
        atts.push_back(std::move(label));
        auto ins = std::make_unique<Insert_>(WCS_Z, Point3D{x, 25, 0}, Point3D{6, 6, 6}, 30, 6, std::move(atts), name);
        ins->UPDATE_BLOCK_LINKS(blocks);
        layer.Add_Entity_To_Layer(std::move(ins));
    }
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TQPainterCanvas canvas(painter);
        const REAL_TO_SCREEN map = ScaledMap(0, 100, 2);
        for (auto& list : layer.ENTITY_LISTS)
            list->Draw_Primitives(canvas, map, nullptr);
    }
    image.save(QDir::tempPath() + "/vm_plot_blocks.png");
    // Blue BM symbol around (40, 50) pixels and purple TBM around (140, 50).
    auto count = [&](QColor c, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = x0; x < x1; ++x)
                n += image.pixelColor(x, y) == c;
        return n;
    };
    EXPECT_GT(count(QColor(0, 0, 255), 25, 55), 20);
    EXPECT_GT(count(QColor(128, 0, 128), 125, 155), 20);
    EXPECT_EQ(TQPainterCanvas::To_QColor(0x0000FF), QColor(255, 0, 0));
}

} // namespace
