// The INI reader/writer used by the settings file and the recent-files list.
#include "base/Ini.h"
#include "project/ProjectFixtures.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vm {
namespace {

struct TIntCase {
    const char* name;
    const char* text; ///< value after "Language=", or nullptr for a missing key
    std::int32_t expected;
};

void PrintTo(const TIntCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniInteger : public testing::TestWithParam<TIntCase> {};

TEST_P(IniInteger, FallsBackToTheDefault)
{
    const TIntCase& c = GetParam();
    const std::string text = c.text ? std::string("[General]\nLanguage=") + c.text + "\n" : "[General]\n";
    EXPECT_EQ(TIniFile::Parse(text).ReadInteger("General", "Language", -7), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, IniInteger,
                         testing::Values(TIntCase{"plain", "12", 12}, TIntCase{"blanks_and_sign", "  -3 ", -3},
                                         TIntCase{"plus", "+5", 5}, TIntCase{"missing", nullptr, -7},
                                         TIntCase{"empty", "", -7}, TIntCase{"text", "two", -7},
                                         TIntCase{"trailing_text", "2x", -7}, TIntCase{"decimal", "2.0", -7},
                                         TIntCase{"beyond_32_bits", "99999999999", -7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ini, NamesIgnoreCaseAndCommentsSurvive)
{
    TIniFile ini =
        TIniFile::Parse("; top comment\r\n[general]\r\n  language = 4 \r\n# note\r\n[Global]\nFile1=/a b.trv\n");
    EXPECT_EQ(ini.ReadInteger("GENERAL", "Language", 0), 4);
    EXPECT_EQ(ini.ReadString("Global", "file1", ""), "/a b.trv");
    ini.WriteInteger("General", "LANGUAGE", 5);
    ini.WriteString("UNIX", "MyDirectory", "/opt/vm/\nbroken");
    EXPECT_EQ(ini.ToText(), "; top comment\n[general]\nlanguage=5\n# note\n[Global]\nFile1=/a "
                            "b.trv\n[UNIX]\nMyDirectory=/opt/vm/ broken\n");
    ini.EraseSection("global");
    EXPECT_FALSE(ini.SectionExists("Global"));
    EXPECT_EQ(ini.Keys("General"), std::vector<std::string>{"language"});
}

TEST(Ini, SaveAndLoadRoundTrip)
{
    test::TTempDir dir;
    const auto path = dir / "x.ini";
    TIniLoad missing = TIniFile::Load(path);
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.status.Ok());
    TIniFile ini;
    ini.WriteInteger("Global", "Count", 2);
    ini.WriteString("Global", "File1", "/home/u/ทดสอบ.trv");
    ASSERT_TRUE(ini.Save(path).Ok());
    const TIniLoad back = TIniFile::Load(path);
    ASSERT_TRUE(back.exists);
    EXPECT_EQ(back.ini.ReadInteger("Global", "Count", 0), 2);
    EXPECT_EQ(back.ini.ReadString("Global", "File1", ""), "/home/u/ทดสอบ.trv");
    EXPECT_FALSE(ini.Save(dir / "missing" / "x.ini").Ok());
}

struct TRecentCase {
    const char* name;
    const char* section; ///< the "Global" section's lines
    std::vector<std::string> expected;
};

void PrintTo(const TRecentCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecentList : public testing::TestWithParam<TRecentCase> {};

// Guards: Count=2147483647 looping forever before the window shows (the counter overflows).
TEST_P(RecentList, ReadsAtMostTheMaximumAndDamageAsEmpty)
{
    const TRecentCase& c = GetParam();
    const TIniFile ini = TIniFile::Parse(std::string("[Global]\n") + c.section);
    EXPECT_EQ(ReadRecentFileList(ini, 5), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RecentList,
    testing::Values(TRecentCase{"two", "MaxRecent=5\nCount=2\nFile1=/a.trv\nFile2=/b.trv\n", {"/a.trv", "/b.trv"}},
                    TRecentCase{"largestCount", "MaxRecent=5\nCount=2147483647\nFile1=/a.trv\n", {}},
                    TRecentCase{"largestCountAndMaximum", "MaxRecent=2147483647\nCount=2147483647\nFile1=/a.trv\n", {}},
                    TRecentCase{"negativeCount", "MaxRecent=5\nCount=-1\nFile1=/a.trv\n", {}},
                    TRecentCase{"mostNegativeCount", "Count=-2147483648\nFile1=/a.trv\n", {}},
                    TRecentCase{"countAboveItsMaximum", "MaxRecent=5\nCount=6\nFile1=/a.trv\n", {}},
                    // A list kept with a larger maximum gives its newest entries.
                    TRecentCase{"largerStoredMaximum",
                                "MaxRecent=7\nCount=7\nFile1=/1\nFile2=/2\nFile3=/3\nFile4=/4\nFile5=/5\nFile6=/6\n",
                                {"/1", "/2", "/3", "/4", "/5"}},
                    TRecentCase{"emptyAndRepeatedEntriesSkipped",
                                "MaxRecent=5\nCount=4\nFile1=/a\nFile2=\nFile3=/a\nFile4=/b\n",
                                {"/a", "/b"}},
                    TRecentCase{"countNotANumber", "Count=many\nFile1=/a\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecentList, WrittenListReadsBack)
{
    TIniFile ini = TIniFile::Parse("[Global]\nFile9=/old\n[Other]\nKeep=1\n");
    WriteRecentFileList(ini, 5, {"/x.trv", "/y.trv"});
    EXPECT_EQ(ini.ToText(), "[Other]\nKeep=1\n[Global]\nMaxRecent=5\nCount=2\nFile1=/x.trv\nFile2=/y.trv\n");
    EXPECT_EQ(ReadRecentFileList(ini, 5), (std::vector<std::string>{"/x.trv", "/y.trv"}));
}

// Guards: a FIFO in place of the INI file blocking start-up, and a reader without a size limit.
TEST(Ini, LoadGoesThroughTheOneReadCheck)
{
    test::TTempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    const TIniLoad fifo = TIniFile::Load(dir / "fifo.ini"); // returns at once
    EXPECT_TRUE(fifo.exists);
    EXPECT_FALSE(fifo.status.Ok());
    EXPECT_NE(fifo.status.detail.find("fifo.ini"), std::string::npos) << fifo.status.detail;

    const auto big = dir / "big.ini";
    test::WriteBytes(big, test::Bytes(kMaxIniFileBytes + 1, 'x'));
    const TIniLoad tooLarge = TIniFile::Load(big);
    EXPECT_FALSE(tooLarge.status.Ok());
    EXPECT_FALSE(tooLarge.ini.SectionExists("General"));
    EXPECT_FALSE(TIniFile().Save(dir / "fifo.ini").Ok()); // and saving does not block either
}

// The settings file is left alone when it cannot be read: never replaced by its two keys.
TEST(Ini, SettingsFileThatCannotBeReadIsLeftAlone)
{
    test::TTempDir dir;
    const auto file = dir / "viridazazozivu.ini";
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
