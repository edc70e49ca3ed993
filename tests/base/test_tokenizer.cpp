#include "base/GetTokens.h"

#include <gtest/gtest.h>

using namespace vm;

namespace {

std::vector<std::string> Split(const std::string& text, const std::string& sep, int max = 100)
{
    TGetTokens t;
    t.FszTarget = text;
    t.FszSep = sep;
    t.FcMaxTokens = max;
    return t.GetAllTokens();
}

using V = std::vector<std::string>;

} // namespace

TEST(Tokenizer, SkipsRunsOfSeparators)
{
    EXPECT_EQ(Split("a\r\rb", "\r"), (V{"a", "b"}));
    EXPECT_EQ(Split("\r\ra\rb\r\r", "\r"), (V{"a", "b"}));
    EXPECT_EQ(Split("\r\r\r", "\r"), V{});
    EXPECT_EQ(Split("", "\r"), V{});
}

TEST(Tokenizer, CrLfLeavesLineFeedsInTokens)
{
    EXPECT_EQ(Split("a\r\nb\r\n", "\r"), (V{"a", "\nb", "\n"}));
}

TEST(Tokenizer, SeparatorOfOtherLengthNeverMatches)
{
    EXPECT_EQ(Split("a\r\nb", "\r\n"), V{"a\r\nb"});
    EXPECT_EQ(Split("a\rb", ""), V{"a\rb"});
}

TEST(Tokenizer, LimitIsTestedAfterAppending)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "t" + std::to_string(i) + "\r";
    EXPECT_EQ(Split(text, "\r").size(), 101u);
    EXPECT_EQ(Split(text, "\r", 10).size(), 11u);
}

TEST(Tokenizer, SecondCallAppends)
{
    TGetTokens t;
    t.FszTarget = "a\rb";
    t.FszSep = "\r";
    t.GetAllTokens();
    EXPECT_EQ(t.GetAllTokens(), (V{"a", "b", "a", "b"}));
}

TEST(Tokenizer, ScanHelpersArePositions)
{
    EXPECT_EQ(TGetTokens::StrSpan2("\r\rab", 1, "\r"), 3);
    EXPECT_EQ(TGetTokens::StrSpan2("ab", 5, "\r"), 5);
    EXPECT_EQ(TGetTokens::StrBreak2("ab\rc", 1, "\r"), 3);
    EXPECT_EQ(TGetTokens::StrBreak2("abc", 1, "\r"), 0);
}
