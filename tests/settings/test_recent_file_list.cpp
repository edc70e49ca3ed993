// The recent-files list in its INI file.
#include "settings/RecentFileList.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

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

// Guards: Count=2147483647 looping forever before the window shows (the counter overflows), and
// a count above the maximum reading as an empty list (then written back empty).
TEST_P(RecentList, ReadsAtMostTheMaximum)
{
    const TRecentCase& c = GetParam();
    const TIniFile ini = TIniFile::Parse(std::string("[Global]\n") + c.section);
    EXPECT_EQ(ReadRecentFileList(ini, 5), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RecentList,
    testing::Values(
        TRecentCase{"two", "MaxRecent=5\nCount=2\nFile1=/a.trv\nFile2=/b.trv\n", {"/a.trv", "/b.trv"}},
        TRecentCase{"largestCount", "MaxRecent=5\nCount=2147483647\nFile1=/a.trv\n", {"/a.trv"}},
        TRecentCase{"largestCountAndMaximum", "MaxRecent=2147483647\nCount=2147483647\nFile1=/a.trv\n", {"/a.trv"}},
        TRecentCase{"negativeCount", "MaxRecent=5\nCount=-1\nFile1=/a.trv\n", {}},
        TRecentCase{"mostNegativeCount", "Count=-2147483648\nFile1=/a.trv\n", {}},
        TRecentCase{"countAboveItsMaximum",
                    "MaxRecent=5\nCount=7\nFile1=/1\nFile2=/2\nFile3=/3\nFile4=/4\nFile5=/5\nFile6=/6\n",
                    {"/1", "/2", "/3", "/4", "/5"}},
        TRecentCase{"countAboveTheLargestList", "Count=101\nFile1=/1\nFile100=/100\nFile101=/101\n", {"/1", "/100"}},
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

// Two instances: the one that writes last keeps the entries the other wrote meanwhile, after
// its own; what it read at start comes last, and the maximum holds.
struct TMergeCase {
    const char* name;
    std::vector<std::string> own, onDisk, loaded, expected;
};
void PrintTo(const TMergeCase& c, std::ostream* os)
{
    *os << c.name;
}
class RecentMerge : public testing::TestWithParam<TMergeCase> {};
TEST_P(RecentMerge, KeepsTheOtherInstancesEntries)
{
    const TMergeCase& c = GetParam();
    EXPECT_EQ(MergeRecentFileLists(c.own, c.onDisk, c.loaded, 5), c.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Instances, RecentMerge,
    testing::Values(TMergeCase{"otherAddedOneWeAddedNothing", {}, {"/b"}, {}, {"/b"}},
                    TMergeCase{"oursFirst", {"/a"}, {"/b", "/x"}, {"/x"}, {"/a", "/b", "/x"}},
                    TMergeCase{"theirNewestSurvivesOurFullList",
                               {},
                               {"/f", "/1", "/2", "/3", "/4"},
                               {"/1", "/2", "/3", "/4", "/5"},
                               {"/f", "/1", "/2", "/3", "/4"}},
                    TMergeCase{"fileRemovedKeepsWhatWeRead", {"/a"}, {}, {"/1", "/2"}, {"/a", "/1", "/2"}},
                    TMergeCase{"repeatsOnceAtMostFive",
                               {"/a", "/b"},
                               {"/b", "/c", "/d", "/e", "/f"},
                               {"/g"},
                               {"/a", "/b", "/c", "/d", "/e"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vm
