// Where the plot's base drawing is looked for.

#include "plot/BaseDrawing.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vm;

TEST(BaseDrawing, PerUserResourcesComeFirst)
{
    // Test mode points the standard locations at test folders, so the real user's files cannot
    // change which drawing is found.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir user;
    const QString userFolder = user.path() + "/";
    const QStringList folders = BaseDrawingFolders(userFolder);
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders.first(), userFolder + "Resources");

    // Before the user's folder holds a copy, the search finds nothing or a drawing from a later
    // folder.
    EXPECT_TRUE(FindBaseDrawing(userFolder).isEmpty() || !FindBaseDrawing(userFolder).startsWith(userFolder));
    ASSERT_TRUE(QDir().mkpath(userFolder + "Resources"));
    const QString own = userFolder + "Resources/" + kBaseDrawingName;
    // Once the file exists in the first folder searched, it wins over any later copy.
    ASSERT_TRUE(QFile::copy(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", own));
    EXPECT_EQ(FindBaseDrawing(userFolder), own);
}
