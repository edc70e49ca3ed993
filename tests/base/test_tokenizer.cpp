/*
 * Checks how TGetTokens splits text into tokens and how RemoveFirstWord and StripFirstWord split
 * off one field. Runs of separators count as one, and a separator that is not a single character
 * never matches. The token limit is checked only after a token is appended. Each GetAllTokens call
 * appends to the tokenizer's own list.
 */
#include "base/GetTokens.h"

#include <gtest/gtest.h>

using namespace vm;

namespace {

// Uses a fresh tokenizer for each call, so tokens from earlier calls never leak in; a limit of 100
// applies when none is given.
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
    // With "\r" as separator, each "\n" stays at the front of the next token, and the final "\n"
    // becomes a token of its own.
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
    // 150 tokens with a limit of 100 give 101, and a limit of 10 gives 11, because the limit is
    // checked after appending.
    EXPECT_EQ(Split(text, "\r").size(), 101u);
    EXPECT_EQ(Split(text, "\r", 10).size(), 11u);
}

TEST(Tokenizer, SecondCallAppends)
{
    TGetTokens t;
    t.FszTarget = "a\rb";
    t.FszSep = "\r";
    EXPECT_TRUE(t.FNTokens().empty());
    t.GetAllTokens();
    // The first call already stored "a" and "b", so the second call appends them again and returns
    // four tokens.
    EXPECT_EQ(t.GetAllTokens(), (V{"a", "b", "a", "b"}));
    EXPECT_EQ(&t.FNTokens(), &t.GetAllTokens()) << "the list it returns is the tokenizer's own";
}

TEST(Tokenizer, ScanHelpersArePositions)
{
    // Positions are 1-based. In "\r\rab", scanning from 1 past separators stops at 'a', position
    // 3. A start past the end comes back unchanged (5). StrBreak2 answers 0 when no separator
    // follows.
    EXPECT_EQ(TGetTokens::StrSpan2("\r\rab", 1, "\r"), 3);
    EXPECT_EQ(TGetTokens::StrSpan2("ab", 5, "\r"), 5);
    EXPECT_EQ(TGetTokens::StrBreak2("ab\rc", 1, "\r"), 3);
    EXPECT_EQ(TGetTokens::StrBreak2("abc", 1, "\r"), 0);
}

// --- field functions -------------------------------------------------------------------------

struct RemoveCase {
    const char* name;
    TLoneSeparator lone;
    std::string in, result, rest;
};
class RemoveFirstWordTest : public ::testing::TestWithParam<RemoveCase> {};
TEST_P(RemoveFirstWordTest, SplitsOffFirstField)
{
    std::string tar = GetParam().in;
    EXPECT_EQ(RemoveFirstWord('\t', tar, GetParam().lone), GetParam().result);
    EXPECT_EQ(tar, GetParam().rest);
}
// The two modes differ only on a lone separator. NoField returns "" and leaves "\t" in place;
// EmptyField returns "\t" and empties the text.
constexpr auto kGrid = TLoneSeparator::NoField;
constexpr auto kRows = TLoneSeparator::EmptyField;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Fields, RemoveFirstWordTest, ::testing::Values(
    RemoveCase{"FirstOfThree",          kGrid, "a\tb\tc", "a",  "b\tc"},
    RemoveCase{"EmptyFirstField",       kGrid, "\tb",     "\t", "b"},
    RemoveCase{"TwoEmptyFields",        kGrid, "\t\tb",   "\t", "\tb"},
    RemoveCase{"NoSeparator",           kGrid, "c",       "",   "c"},
    RemoveCase{"Empty",                 kGrid, "",        "",   ""},
    RemoveCase{"SeparatorLast",         kGrid, "c\t",     "c",  ""},
    RemoveCase{"SeparatorAloneGrid",    kGrid, "\t",      "",   "\t"},
    RemoveCase{"SeparatorAloneRows",    kRows, "\t",      "\t", ""},
    RemoveCase{"FirstOfThreeRows",      kRows, "a\tb\tc", "a",  "b\tc"},
    RemoveCase{"NoSeparatorRows",       kRows, "c",       "",   "c"},
    RemoveCase{"MultiByteField",        kGrid, "\xE0\xB8\x81\tb", "\xE0\xB8\x81", "b"}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST(RemoveFirstWord, WalksARowFieldByField)
{
    // The last field is what remains once a call answers empty text; the default is the grid's way.
    std::string rest = "BM1\t\t\t1000\t";
    std::vector<std::string> fields;
    // An empty field comes back as the separator itself, not "", so the loop ends only when no
    // separator is left. The trailing "\t" after "1000" is consumed, which leaves rest empty.
    for (std::string f; !(f = RemoveFirstWord('\t', rest)).empty();)
        fields.push_back(f);
    EXPECT_EQ(fields, (V{"BM1", "\t", "\t", "1000"}));
    EXPECT_EQ(rest, "");
}

TEST(StripFirstWord, DropsFirstFieldOnly)
{
    // Returns what follows the first separator, or the whole text when there is none; a leading
    // separator drops only itself.
    EXPECT_EQ(StripFirstWord('\n', "x\ny"), "y");
    EXPECT_EQ(StripFirstWord('\n', "y"), "y");
    EXPECT_EQ(StripFirstWord('\n', "x\n"), "");
    EXPECT_EQ(StripFirstWord('\n', "\nx\ny"), "x\ny");
    EXPECT_EQ(StripFirstWord('\n', ""), "");
}
