// The application style hands out one icon per standard icon, so a dialog made again finds the
// pixmaps the last one drew instead of adding its own to Qt's pixmap cache.

#include "ui/SharedIconStyle.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace vm {
namespace {

/// The shared-icon style for the application while it lives; the plain style again after.
class SharedStyleScope {
  public:
    SharedStyleScope() : FName(QApplication::style()->name()) { UseSharedIconStyle(); }
    ~SharedStyleScope() { QApplication::setStyle(QStyleFactory::create(FName)); }

  private:
    QString FName;
};

std::vector<qint64> ToolButtonIconKeys()
{
    QFileDialog dialog(nullptr, "Open", QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    std::vector<qint64> keys;
    for (const QToolButton* b : dialog.findChildren<QToolButton*>())
        keys.push_back(b->icon().cacheKey());
    return keys;
}

qint64 MessageBoxIconKey()
{
    QMessageBox box(QMessageBox::Warning, "Vornakel Max", "Replace it?", QMessageBox::Yes | QMessageBox::No);
    return box.iconPixmap().cacheKey();
}

TEST(SharedIconStyle, DialogsMadeAgainShowTheSameIcons)
{
    // Qt's own style makes new icons for every dialog: what the shared style is there for.
    const std::vector<qint64> plain = ToolButtonIconKeys();
    ASSERT_GE(plain.size(), 4u);
    EXPECT_NE(ToolButtonIconKeys(), plain);

    SharedStyleScope scope;
    const std::vector<qint64> first = ToolButtonIconKeys();
    EXPECT_EQ(ToolButtonIconKeys(), first);
    EXPECT_EQ(MessageBoxIconKey(), MessageBoxIconKey());
}

TEST(SharedIconStyle, IconsLookAsTheStyleDrawsThemInEitherDirection)
{
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    TSharedIconStyle shared(QApplication::style()->name());
    QWidget ltr, rtl;
    rtl.setLayoutDirection(Qt::RightToLeft);
    const struct {
        QStyle::StandardPixmap icon;
        const QWidget* widget;
        Qt::LayoutDirection app;
    } cases[] = {
        {QStyle::SP_ArrowBack, &ltr, Qt::LeftToRight},           {QStyle::SP_ArrowBack, &ltr, Qt::RightToLeft},
        {QStyle::SP_ArrowBack, &rtl, Qt::LeftToRight},           {QStyle::SP_ArrowForward, nullptr, Qt::RightToLeft},
        {QStyle::SP_FileDialogNewFolder, &ltr, Qt::LeftToRight}, {QStyle::SP_MessageBoxWarning, &ltr, Qt::LeftToRight},
        {QStyle::SP_DirIcon, nullptr, Qt::LeftToRight},
    };
    // Each direction is asked first, so that a shared icon of the wrong direction would show.
    for (const Qt::LayoutDirection first : {Qt::LeftToRight, Qt::RightToLeft})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "icon " << c.icon << (c.widget == &rtl ? ", widget right to left" : "")
                                            << (c.app == Qt::RightToLeft ? ", application right to left" : ""));
            QGuiApplication::setLayoutDirection(first);
            shared.standardIcon(c.icon, nullptr, c.widget);
            QGuiApplication::setLayoutDirection(c.app);
            const QImage want = plain->standardIcon(c.icon, nullptr, c.widget).pixmap(16).toImage();
            EXPECT_EQ(shared.standardIcon(c.icon, nullptr, c.widget).pixmap(16).toImage(), want);
        }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // The back arrow points the other way in a right-to-left application.
    const QImage back = shared.standardIcon(QStyle::SP_ArrowBack).pixmap(16).toImage();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_NE(shared.standardIcon(QStyle::SP_ArrowBack).pixmap(16).toImage(), back);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace vm
