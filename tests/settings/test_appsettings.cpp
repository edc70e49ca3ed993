// The settings file beside the program.
#include "project/ProjectFixtures.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(AppSettings, MissingFileGivesLanguageZeroAndIsWrittenAtTheEnd)
{
    test::TTempDir dir;
    {
        TConfigurations c(dir.Path());
        EXPECT_EQ(c.Language, 0);
        EXPECT_EQ(c.MyDirectory.back(), '/');
        c.Language = 3;
    }
    // The inner block has ended, so c's destructor has already written the file with Language 3;
    // the second object then reads that value back.
    const TIniLoad written = TIniFile::Load(dir / "viridazazozivu.ini");
    ASSERT_TRUE(written.exists);
    EXPECT_EQ(written.ini.ReadInteger("General", "Language", 0), 3);
    EXPECT_EQ(written.ini.ReadString("UNIX", "MyDirectory", ""), dir.Path().string() + "/");
    TConfigurations again(dir.Path());
    EXPECT_EQ(again.Language, 3);
}

TEST(AppSettings, MyDirectoryIsNeverReadBackAndOtherKeysSurvive)
{
    test::TTempDir dir;
    TIniFile ini;
    ini.WriteString("UNIX", "MyDirectory", "/elsewhere/");
    // A Language that is not a number reads as 0. The stored MyDirectory is ignored in favour of
    // the folder given to the constructor, and the rewrite keeps the unrelated Other section.
    ini.WriteString("General", "Language", "not a number");
    ini.WriteString("Other", "Keep", "yes");
    ASSERT_TRUE(ini.Save(dir / "viridazazozivu.ini").Ok());
    {
        TConfigurations c(dir.Path());
        EXPECT_EQ(c.Language, 0);
        EXPECT_EQ(c.MyDirectory, dir.Path().string() + "/");
    }
    const TIniLoad back = TIniFile::Load(dir / "viridazazozivu.ini");
    EXPECT_EQ(back.ini.ReadString("Other", "Keep", ""), "yes");
    EXPECT_EQ(back.ini.ReadString("UNIX", "MyDirectory", ""), dir.Path().string() + "/");
}

TEST(AppSettings, UnwritableFolderFailsQuietly)
{
    test::TTempDir dir;
    // The folder does not exist. Save reports failure, and neither it nor the destructor creates
    // the folder.
    auto c = std::make_unique<TConfigurations>(dir / "not-there");
    EXPECT_FALSE(c->Save().Ok());
    c.reset(); // the destructor's write fails without throwing
    EXPECT_FALSE(std::filesystem::exists(dir / "not-there"));
}

TEST(AppSettings, DefaultFolderAndFileAreTheExecutables)
{
    const std::string dir = TConfigurations::GetMyDirectory();
    EXPECT_EQ(dir.back(), '/');
    // The default folder is the one that holds the test executable.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "test_settings"));
    const std::filesystem::path file = TConfigurations::GetConfigFilePath();
    EXPECT_EQ(file, std::filesystem::path(dir + "viridazazozivu.ini"));
    // The object made without a folder writes that file at its end.
    if (std::filesystem::exists(file))
        GTEST_SKIP() << file << " is there already: not touched";
    // A temporary is built and destroyed at once, and its destruction writes the file. The skip
    // above keeps an existing file from being overwritten or removed.
    TConfigurations{};
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

// The settings file is left alone when it cannot be read: never replaced by its two keys.
TEST(AppSettings, FileThatCannotBeReadIsLeftAlone)
{
    test::TTempDir dir;
    const auto file = dir / "viridazazozivu.ini";
    // One byte over kMaxIniFileBytes makes the file unreadable. Save then fails, and the
    // destructor leaves the bytes untouched.
    const test::Bytes big(kMaxIniFileBytes + 1, ';');
    test::WriteBytes(file, big);
    {
        TConfigurations c(dir.Path());
        EXPECT_FALSE(c.Save().Ok());
    }
    EXPECT_EQ(test::ReadBytes(file), big);
}

} // namespace
} // namespace vm
