// The INI reader/writer used by the settings file and the recent-files list.
#include "Ini.h"
#include "ProjectFixtures.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

struct TIntCase {
    const char* name;
    // A null text leaves out the key line entirely, so only the section header is parsed.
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
    // Surrounding blanks and a leading sign are accepted. Trailing text, a decimal point, an empty
    // value or a value beyond 32 bits all fall back to the default -7.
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
    // CRLF and LF lines are both read, and blanks around the name and the value are trimmed.
    TIniFile ini =
        TIniFile::Parse("; top comment\r\n[general]\r\n  language = 4 \r\n# note\r\n[Global]\nFile1=/a b.trv\n");
    EXPECT_EQ(ini.ReadInteger("GENERAL", "Language", 0), 4);
    EXPECT_EQ(ini.ReadString("Global", "file1", ""), "/a b.trv");
    ini.WriteInteger("General", "LANGUAGE", 5);
    ini.WriteString("UNIX", "MyDirectory", "/opt/vm/\nbroken");
    // The rewritten key keeps its spelling from the file, and comments stay in place. Output uses
    // LF only, a newline inside a written value is stored as a space, and a new section is
    // appended at the end.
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
    // A file that does not exist is not an error: exists is false but the status is ok.
    TIniLoad missing = TIniFile::Load(path);
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.status.ok);
    TIniFile ini;
    ini.WriteInteger("Global", "Count", 2);
    ini.WriteString("Global", "File1", "/home/u/ทดสอบ.trv");
    ASSERT_TRUE(ini.Save(path).ok);
    const TIniLoad back = TIniFile::Load(path);
    ASSERT_TRUE(back.exists);
    EXPECT_EQ(back.ini.ReadInteger("Global", "Count", 0), 2);
    EXPECT_EQ(back.ini.ReadString("Global", "File1", ""), "/home/u/ทดสอบ.trv");
    // Saving does not create missing folders, so a path under an absent directory fails.
    EXPECT_FALSE(ini.Save(dir / "missing" / "x.ini").ok);
}

} // namespace
} // namespace vm
