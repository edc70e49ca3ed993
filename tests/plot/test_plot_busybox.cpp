// The busy box the DXF reader shows, offscreen.
#include "dxf/DXF_read.h"
#include "plot/Thinkbox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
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

// The reader blocks the event loop while it works: the box must be on the screen when
// Thinking returns, not only after the read (under X11 a window is mapped asynchronously).
TEST(Thinking_box, IsExposedWhenThinkingReturns)
{
    QMainWindow owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TThinking_box box(&owner);
    box.Thinking(&owner, QStringLiteral("No Header or invalid Header section in DXF file"));
    ASSERT_NE(box.windowHandle(), nullptr);
    EXPECT_TRUE(box.windowHandle()->isExposed());
    box.Stopped_thinking();
    EXPECT_FALSE(box.isVisible());
    box.Thinking_bar(nullptr, QStringLiteral("Reading DXF file..."));
    EXPECT_TRUE(box.windowHandle()->isExposed());
    EXPECT_TRUE(box.barpanel->isVisible());
    const QImage shot = box.grab().toImage();
    shot.save(QDir::tempPath() + "/vm_busybox_exposed.png");
    box.Stopped_thinking();
}

TEST(Thinking_box, ReaderShowsItAndHidesItAgain)
{
    QWidget owner;
    TThinking_box box(&owner);
    TThinking_Reader_UI ui(box, nullptr, /*WAITS=*/false);
    std::vector<std::string> skipped;
    auto load = Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", &skipped, &ui);
    ASSERT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.bar->value(), 100);

    // The bar shown again after the texts of missing sections keeps what was read.
    QTemporaryDir dir;
    const QString only = dir.filePath("entities_only.dxf");
    QFile f(only);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n");
    f.close();
    TThinking_Reader_UI again(box, nullptr, /*WAITS=*/false);
    ASSERT_TRUE(Create_From_File(only.toStdString(), nullptr, &again).Ok());
    EXPECT_EQ(box.bar->value(), 100);
}

} // namespace
