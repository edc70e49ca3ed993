// Damaged project files through vm-compute: each one that opens is computed with its lines and a
// warning naming the damage on stderr; each one that is refused names the damage and exits 2.
#include "project/ProjectFile.h"
#include "project/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/wait.h>

namespace vm {
namespace {

using test::Bytes;
using test::TTempDir;

/// The worked example's grid lines: a closed traverse A-B-C-D-E.
std::vector<std::string> WorkedLines()
{
    // VM_SOURCE_DIR is a string literal joined to the path at compile time. If the fixture can't
    // be opened, the loop reads nothing and an empty list is returned.
    std::ifstream in(VM_SOURCE_DIR "/tests/model/fixtures/worked_example.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// exit stays -1 unless the tool ended normally. out and err hold what it wrote to stdout and
// stderr.
struct TToolRun {
    int exit = -1;
    std::string out, err;
};

std::string ReadText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes exactly as written, so stderr comparisons see every newline as
    // the tool wrote it.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TToolRun RunVmCompute(const TTempDir& dir, const std::filesystem::path& trv)
{
    TToolRun r;
    // Each path is wrapped in single quotes for the shell, so a temp dir with spaces stays one
    // argument. Both streams go to files in dir so they can be read after std::system returns, and
    // each run overwrites them.
    const std::string cmd =
        "'" VM_COMPUTE "' '" + trv.string() + "' >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status. WIFEXITED/WEXITSTATUS unpack the exit code, and an
    // abnormal end maps to -1, which no case expects.
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(dir / "out");
    r.err = ReadText(dir / "err");
    return r;
}

/// A current file computed off the UTM grid.
Bytes Current(const char* version, const Bytes& lineBlock)
{
    Bytes b = test::CurrentFile(version, lineBlock);
    // Zeroing the byte at kUtmOffset is the only change made to the file test::CurrentFile builds.
    b[kUtmOffset] = 0;
    return b;
}

/// A current file of `lines` with its count overwritten by `count` and `tail` appended.
Bytes WithCount(std::int32_t count, const std::vector<std::string>& lines, const Bytes& tail = {})
{
    // The count sits at the start of the block, so copying the encoded count over block.begin()
    // replaces it and leaves the stored lines after it. For example, WithCount(0, WorkedLines())
    // keeps 9 stored lines under a count of 0, which the tool reports as "gives 1 line, but 9
    // lines are stored".
    Bytes block = test::LineBlock(lines);
    Bytes countBytes;
    test::PutInt32(countBytes, count);
    std::copy(countBytes.begin(), countBytes.end(), block.begin());
    // tail lands after the last stored line, where the reader expects no more bytes.
    block.insert(block.end(), tail.begin(), tail.end());
    return Current("2.75", block);
}

// One row of the parameter table. make builds fresh bytes for each run, exit is the expected code,
// and err must appear on stderr.
struct TToolCase {
    const char* name;
    std::function<Bytes()> make;
    int exit;
    const char* err; ///< on stderr; "" for none at all
};

// gtest calls this to print a parameter, so a failure shows the case name rather than the bytes of
// the struct.
void PrintTo(const TToolCase& c, std::ostream* os)
{
    *os << c.name;
}

class VmComputeDamagedTrv : public testing::TestWithParam<TToolCase> {};

TEST_P(VmComputeDamagedTrv, ComputesWithEveryLineOrRefusesNamingTheDamage)
{
    const TToolCase& c = GetParam();
    TTempDir dir;
    // stderr carries the full temp path. The expected texts begin at "f.trv:", so find matches
    // them whatever the directory is called.
    test::WriteBytes(dir / "f.trv", c.make());
    const TToolRun r = RunVmCompute(dir, dir / "f.trv");
    EXPECT_EQ(r.exit, c.exit) << r.err;
    // A non-empty err only has to occur somewhere in stderr, while an empty one demands that
    // stderr be wholly empty.
    if (*c.err)
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    else
        EXPECT_EQ(r.err, "");
    // Output is checked only for cases expected to exit 0. Refused files are not checked for
    // output.
    if (c.exit == 0) {
        // Every station was there: the closing station E carries the computed coordinates.
        EXPECT_NE(r.out.find("\nC\t90.00278"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\nE\t"), std::string::npos) << r.out;
    }
}

// The lambda names each instantiation after its case, for example
// Files/VmComputeDamagedTrv.ComputesWithEveryLineOrRefusesNamingTheDamage/sound.
INSTANTIATE_TEST_SUITE_P(
    Files, VmComputeDamagedTrv,
    testing::Values(
        TToolCase{"sound", [] { return Current("2.75", test::LineBlock(WorkedLines())); }, 0, ""},
        TToolCase{"older_layout_with_version_2_75",
                  [] {
                      test::TOldFileSpec s;
                      s.version = "2.75";
                      s.lines = WorkedLines();
                      return test::OldFile(s);
                  },
                  0,
                  "f.trv: the version text \"2.75\" is damaged, and the project was read as the older format it is "
                  "stored in\n"},
        TToolCase{"current_layout_with_version_x", [] { return Current("x", test::LineBlock(WorkedLines())); }, 0,
                  "f.trv: the version text \"x\" is damaged, and the project was read as the current format it is "
                  "stored in\n"},
        TToolCase{"line_count_zero", [] { return WithCount(0, WorkedLines()); }, 0,
                  "f.trv: the line count gives 1 line, but 9 lines are stored; all 9 were read\n"},
        TToolCase{"line_count_negative", [] { return WithCount(-7, WorkedLines()); }, 0,
                  "f.trv: the line count gives no lines, but 9 lines are stored; all 9 were read\n"},
        TToolCase{"line_count_larger", [] { return WithCount(19, WorkedLines()); }, 0,
                  "grid lines cut short: line 10 of 20: length past the end of the file\n"},
        TToolCase{"stray_bytes_after_the_lines",
                  [] {
                      // A count of 8 over the 9 stored lines plus three 'j' bytes is still
                      // expected to compute, with a warning about the bytes.
                      return WithCount(8, WorkedLines(), {'j', 'j', 'j'});
                  },
                  0, " on are no grid lines; only the lines before were read\n"},
        TToolCase{"line_count_before_junk",
                  [] {
                      // No lines, a negative count and five junk bytes leave nothing readable, so
                      // this case expects exit 2.
                      return WithCount(-5, {}, {'j', 'j', 'j', 'j', 'j'});
                  },
                  2,
                  "f.trv: grid lines cut or malformed the grid lines are damaged: the line count gives no lines, "
                  "and the 5 bytes from byte 10303 on are no grid lines\n"},
        TToolCase{"fits_neither_layout",
                  [] {
                      // Damaged version text combined with trailing bytes is expected to match
                      // neither layout, so the tool refuses it.
                      Bytes b = Current("x", test::LineBlock(WorkedLines()));
                      b.insert(b.end(), {'j', 'j', 'j'});
                      return b;
                  },
                  2,
                  "f.trv: version text damaged the version text \"x\" is damaged: the grid lines are where neither"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files written by a script outside the program that hold more than the grid shows: vm-compute
// computes what the grid shows, names on stderr what it did not read, and --save-trv writes the
// grid without it.
TEST(VmComputeOverfullTrv, WarnsAndSavesWhatTheGridShows)
{
    TTempDir dir;
    const std::string script = std::string(VM_PYTHON) +
                               " '" VM_SOURCE_DIR "/tests/project/make_overfull_projects.py' '" + dir.Path().string() +
                               "'";
    // The script writes the four files the loop opens into dir, so a failed run stops the test at
    // once.
    ASSERT_EQ(std::system(script.c_str()), 0);
    const struct {
        const char* file;
        std::vector<std::string> warnings; ///< stderr lines after "vm-compute: warning: DIR/FILE: "
    } cases[] = {
        {"overfull.trv",
         {"the file holds 2600 lines, but the grid shows 1999: the 601 lines from line 2000 on were not read; a "
          "Save will not keep them"}},
        {"eighth_cell.trv",
         {"cells past the 7th of a line were not read, the first \"extra 8\" (line 3, cell 8); a Save will not keep "
          "them"}},
        {"blocked_values.trv",
         {"values in blocked cells were not read, the first \"12.5\" (line 5, station No. 3, Horizontal Distance); "
          "a Save will not keep them"}},
        {"both.trv",
         {"the line count gives 1 line, but 2600 lines are stored; the first 1999 were read",
          "the file holds 2600 lines, but the grid shows 1999: the 601 lines from line 2000 on were not read; a "
          "Save will not keep them"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // saved.trv is reused for every case and rewritten by each --save-trv run.
        const std::filesystem::path in = dir / c.file, saved = dir / "saved.trv";
        const std::string cmd = "'" VM_COMPUTE "' --save-trv '" + saved.string() + "' '" + in.string() + "' >'" +
                                (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        // An ASSERT inside the loop ends the whole test at the first file that does not exit 0.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(dir / "err");
        std::string expected;
        for (const std::string& w : c.warnings)
            expected += "vm-compute: warning: " + in.string() + ": " + w + "\n";
        EXPECT_EQ(ReadText(dir / "err"), expected);
        EXPECT_NE(ReadText(dir / "out").find("\nE\t"), std::string::npos) << "computed";

        // Reading the saved file back checks that --save-trv wrote a file with no read, unshown or
        // layout problem.
        const TProjectReadResult back = ReadProjectFile(saved);
        ASSERT_TRUE(back.status.Ok()) << back.status.Detail;
        EXPECT_TRUE(back.unshownStatus.Ok()) << back.unshownStatus.Detail;
        EXPECT_TRUE(back.layoutStatus.Ok()) << back.layoutStatus.Detail;
        // Every case, the one holding 2600 lines included, must save exactly kMaxGridLines lines.
        EXPECT_EQ(back.lines.size(), kMaxGridLines);
        EXPECT_EQ(back.lines.at(2).find("extra"), std::string::npos);
        EXPECT_EQ(back.lines.at(4).find("12.5"), std::string::npos);
    }
}

} // namespace
} // namespace vm
