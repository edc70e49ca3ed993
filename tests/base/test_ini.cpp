// The INI file: reading, writing back, and the one read check.
#include "base/Ini.h"
#include "project/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vm {
namespace {

// One row of the integer table; the name becomes the test's suffix through the instantiation's
// lambda, and expected is -7 wherever the read must fall back to the default passed in by the
// test.
struct TIntCase {
    const char* name;
    const char* text; ///< value after "Language=", or nullptr for a missing key
    std::int32_t expected;
};

// Found by the test framework when it prints a parameter, so failure output shows the case name
// instead of the struct's raw bytes.
void PrintTo(const TIntCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniInteger : public testing::TestWithParam<TIntCase> {};

TEST_P(IniInteger, FallsBackToTheDefault)
{
    const TIntCase& c = GetParam();
    // A null text leaves the key out entirely, which differs from the "empty" case where the key
    // is present with nothing after the equals sign.
    const std::string text = c.text ? std::string("[General]\nLanguage=") + c.text + "\n" : "[General]\n";
    // No valid case reads as -7, so any fallback to the default shows up as exactly -7.
    EXPECT_EQ(TIniFile::Parse(text).ReadInteger("General", "Language", -7), c.expected);
}

// Blanks around the value and a leading sign are accepted; any leftover character, a decimal
// point, or a value past the 32-bit range gives the default rather than a partly read or cut-down
// number, e.g. 99999999999 is above 2147483647.
INSTANTIATE_TEST_SUITE_P(Values, IniInteger,
                         testing::Values(TIntCase{"plain", "12", 12}, TIntCase{"blanks_and_sign", "  -3 ", -3},
                                         TIntCase{"plus", "+5", 5}, TIntCase{"missing", nullptr, -7},
                                         TIntCase{"empty", "", -7}, TIntCase{"text", "two", -7},
                                         TIntCase{"trailing_text", "2x", -7}, TIntCase{"decimal", "2.0", -7},
                                         TIntCase{"beyond_32_bits", "99999999999", -7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ini, NamesIgnoreCaseAndCommentsSurvive)
{
    // The input mixes CRLF and LF line ends, a lower-case section name, blanks around key and
    // value, and both ";" and "#" comment lines.
    TIniFile ini =
        TIniFile::Parse("; top comment\r\n[general]\r\n  language = 4 \r\n# note\r\n[Global]\nFile1=/a b.trv\n");
    EXPECT_EQ(ini.ReadInteger("GENERAL", "Language", 0), 4);
    EXPECT_EQ(ini.ReadString("Global", "file1", ""), "/a b.trv");
    // Writing through a differently cased name updates the existing line and keeps its stored
    // spelling "language"; the written text also shows blanks dropped and every line end as "\n".
    ini.WriteInteger("General", "LANGUAGE", 5);
    // The newline in the value comes back as a blank, so a value cannot start a line of its own; a
    // section that is not there yet is added at the end.
    ini.WriteString("UNIX", "MyDirectory", "/opt/vm/\nbroken");
    EXPECT_EQ(ini.ToText(), "; top comment\n[general]\nlanguage=5\n# note\n[Global]\nFile1=/a "
                            "b.trv\n[UNIX]\nMyDirectory=/opt/vm/ broken\n");
    // The "# note" line above "[Global]" stays, since it belongs to the section before it.
    ini.EraseSection("global");
    EXPECT_EQ(ini.ToText(), "; top comment\n[general]\nlanguage=5\n# note\n[UNIX]\nMyDirectory=/opt/vm/ broken\n");
    EXPECT_EQ(ini.Keys("General"), std::vector<std::string>{"language"});
}

TEST(Ini, SaveAndLoadRoundTrip)
{
    test::TTempDir dir;
    const auto path = dir / "x.ini";
    // A file that is not there is not an error: exists is false and the status is good.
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
    // Saving into a folder that does not exist fails instead of creating the folder.
    EXPECT_FALSE(ini.Save(dir / "missing" / "x.ini").Ok());
}

// Guards: a FIFO in place of the INI file blocking start-up, and a reader without a size limit.
TEST(Ini, LoadGoesThroughTheOneReadCheck)
{
    test::TTempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    // The FIFO counts as existing but fails the regular-file check, and the message names the
    // file.
    const TIniLoad fifo = TIniFile::Load(dir / "fifo.ini"); // returns at once
    EXPECT_TRUE(fifo.exists);
    EXPECT_FALSE(fifo.status.Ok());
    EXPECT_NE(fifo.status.Detail.find("fifo.ini"), std::string::npos) << fifo.status.Detail;

    const auto big = dir / "big.ini";
    // One byte over the limit is enough for the whole load to be refused, leaving an empty INI
    // rather than a partly parsed one.
    test::WriteBytes(big, test::Bytes(kMaxIniFileBytes + 1, 'x'));
    const TIniLoad tooLarge = TIniFile::Load(big);
    EXPECT_FALSE(tooLarge.status.Ok());
    EXPECT_TRUE(tooLarge.ini.ToText().empty());
    EXPECT_FALSE(TIniFile().Save(dir / "fifo.ini").Ok()); // and saving does not block either
}

} // namespace
} // namespace vm
