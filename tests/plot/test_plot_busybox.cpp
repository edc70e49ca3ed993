// The busy box and the QPainter canvas, offscreen.
#include "DXF_read.h"
#include "TQPainterCanvas.h"
#include "Thinkbox.h"

#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vm::dxf;

TEST(Thinking_box, SizeFollowsTheMessageAndCentresOverTheParent)
{
    QMainWindow owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    TThinking_box box(&owner);
    const QSize ch = box.FSize();
    ASSERT_GT(ch.width(), 0);
    const QString msg = QStringLiteral("12345678901234567890"); // 20 characters
    box.Thinking(&owner, msg);
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.Thinkbox_active());
    EXPECT_FALSE(box.barpanel->isVisible());
    EXPECT_EQ(box.size(), QSize(ch.width() * 20 + 12, ch.height() + 6));
    const QPoint centre = owner.mapToGlobal(owner.rect().center());
    EXPECT_LE(std::abs(box.geometry().center().x() - centre.x()), 1);
    EXPECT_LE(std::abs(box.geometry().center().y() - centre.y()), 1);

    box.Thinking_bar(&owner, msg);
    EXPECT_TRUE(box.barpanel->isVisible());
    EXPECT_EQ(box.size(), QSize(ch.width() * 20 + 12, ch.height() + 30));
    EXPECT_EQ(box.bar->width(), ch.width() * 20 + 12 - 16);
    EXPECT_EQ(box.bar->x(), 8);
    box.grab().save(QStringLiteral("/tmp/vm_busybox.png"));

    box.Stopped_thinking();
    box.Stopped_thinking(); // already hidden: stays hidden
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.Thinkbox_active());
}

TEST(Thinking_box, ReaderShowsItAndHidesItAgain)
{
    QWidget owner;
    TThinking_box box(&owner);
    TThinking_Reader_UI ui(box, nullptr, /*WAITS=*/false);
    std::vector<std::string> skipped;
    auto load = Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", &skipped, &ui);
    ASSERT_TRUE(load.ok()) << load.ERROR.MESSAGE;
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.bar->value(), 100);
}

TEST(Painter_Canvas, DrawsTheBaseDrawingsBlocks)
{
    auto load = Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf");
    ASSERT_TRUE(load.ok()) << load.ERROR.MESSAGE;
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
        const REAL_TO_SCREEN map = [](const Point3D& p, const Matrix* ocs) {
            const Point3D w = ocs ? TransformPoint(*ocs, p) : p;
            return Mapped_Point{{static_cast<int>(std::lround(w.X * 2)), static_cast<int>(std::lround(100 - w.Y * 2))},
                                2.0};
        };
        for (auto& list : layer.ENTITY_LISTS)
            list->Draw_Primitives(canvas, map, nullptr);
    }
    image.save(QStringLiteral("/tmp/vm_plot_blocks.png"));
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
