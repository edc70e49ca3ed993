// Project files that hold more than the grid shows, written by a script outside the program,
// opened with Ctrl+O and saved with Ctrl+S: the warning names what was not read, the project
// counts as changed, and the saved file holds what the warning said.

#include "app/MainWindowFixture.h"

#include "model/GridLayout.h"
#include "project/ProjectFile.h"

#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vm::test {
namespace {

// The text stored in a blocked cell; every expected saved line below is built from it.
const std::string kMark(kBlockedCellMarker);

struct OverfullCase {
    const char* file;                                           ///< written by make_overfull_projects.py
    std::vector<const char*> warning;                           ///< in the warning boxes, in order
    // Checks the lines of the file as written back by Ctrl+S; a row may check nothing.
    std::function<void(const std::vector<std::string>&)> saved; ///< the saved file's lines
};

// Lets gtest print a case as its file name instead of the struct's raw bytes.
void PrintTo(const OverfullCase& c, std::ostream* os)
{
    *os << c.file;
}

class OverfullProject : public MainWindowTest, public testing::WithParamInterface<OverfullCase> {
  protected:
    void SetUp() override
    {
        QProcess script;
        // The script writes the test files into the test's temporary folder; a 30-second limit and
        // exit code 0 are required, and the script's error output is shown on failure.
        script.start(VM_PYTHON, {VM_SOURCE_DIR "/tests/project/make_overfull_projects.py", dir.path()});
        ASSERT_TRUE(script.waitForFinished(30000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        window->show();
        // The window is made active because key sequences are sent to it as if typed.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void Keys(const char* keys) { QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(keys))); }
};

TEST_P(OverfullProject, WarnsCountsAsChangedAndSavesWhatWasShown)
{
    const OverfullCase& c = GetParam();
    const QString path = Path(c.file);
    prompts.files.push_back(path);
    // Ctrl+O uses the queued path as the file prompt's answer.
    Keys("Ctrl+O");
    ASSERT_EQ(prompts.asked.size(), c.warning.size());
    for (std::size_t i = 0; i < c.warning.size(); ++i) {
        EXPECT_TRUE(prompts.asked[i].text.contains(QString::fromUtf8(c.warning[i])))
            << prompts.asked[i].text.toStdString();
        EXPECT_EQ(prompts.asked[i].icon, TPromptIcon::Warning);
    }
    EXPECT_TRUE(prompts.asked.back().text.endsWith("a Save will not keep them."));
    EXPECT_EQ(Cell(1, 9), "E") << "the traverse opened";
    // Part of the file was not read, so the project counts as changed and closing would ask.
    EXPECT_TRUE(window->FNeedSave) << "the grid holds less than the file";

    Keys("Ctrl+S");
    EXPECT_FALSE(window->FNeedSave);
    const TProjectReadResult back = ReadProjectFile(path.toStdString());
    ASSERT_TRUE(back.status.Ok()) << back.status.Detail;
    EXPECT_TRUE(back.unshownStatus.Ok()) << back.unshownStatus.Detail;
    EXPECT_TRUE(back.layoutStatus.Ok()) << back.layoutStatus.Detail;
    // The save always writes kMaxGridLines lines, however many the file held.
    ASSERT_EQ(back.lines.size(), kMaxGridLines);
    EXPECT_EQ(back.lines[8], "E\t\t" + kMark + "\t" + kMark + "\t1000\t1200\t");
    c.saved(back.lines);
}

const OverfullCase kOverfull[] = {
    {"overfull.trv",
     {"holds more than the grid can show: the file holds 2600 lines, but the grid shows 1999: the 601 lines from "
      "line 2000 on were not read; a Save will not keep them."},
     [](const std::vector<std::string>& lines) {
         // Lines after the traverse are saved as empty rows of seven cells, and no saved line
         // begins with X.
         EXPECT_EQ(lines.back(), "\t\t\t\t\t\t");
         EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == 'X'; }), 0);
     }},
    {"eighth_cell.trv",
     {"cells past the 7th of a line were not read, the first \"extra 8\" (line 3, cell 8)"},
     [](const std::vector<std::string>& lines) {
         // Only seven cells are kept, so "extra 8" is gone and "note" is the last cell.
         EXPECT_EQ(lines[2], "B\t270\t" + kMark + "\t" + kMark + "\t1000\t1100\tnote");
     }},
    {"blocked_values.trv",
     {"values in blocked cells were not read, the first \"12.5\" (line 5, station No. 3, Horizontal Distance)"},
     [](const std::vector<std::string>& lines) {
         EXPECT_EQ(lines[4], "C\t90.001\t" + kMark + "\t" + kMark + "\t\t\t");
         // Values found in blocked cells, such as 12.5, are replaced by the mark.
         EXPECT_EQ(lines[5], kMark + "\t" + kMark + "\t\t99.99\t" + kMark + "\t" + kMark + "\t");
     }},
    // Too many lines under a damaged count: both are named.
    {"both.trv",
     {"the line count gives 1 line, but 2600 lines are stored; the first 1999 were read",
      "the 601 lines from line 2000 on were not read"},
     [](const std::vector<std::string>&) {}},
};

// A test takes the file name up to its first dot as its name, e.g. "overfull".
INSTANTIATE_TEST_SUITE_P(Files, OverfullProject, testing::ValuesIn(kOverfull), [](const auto& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

// A count larger than the lines stored: what a Save writes differs from the file, so closing
// asks.
TEST_F(MainWindowTest, LineCountLargerThanTheLinesCountsAsChanged)
{
    // The count is overwritten in place at kNewStartByteNo with one larger than the number of
    // stored lines.
    const QString path = SaveWorkedExample("large.trv");
    {
        std::fstream f(path.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(kNewStartByteNo));
        f.write("\x87\x13\0\0", 4); // 5000 lines
    }
    ASSERT_TRUE(window->ProcessOpenTravFile(path));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.startsWith("Some grid lines of ")) << prompts.asked[0].text.toStdString();
    EXPECT_TRUE(window->FNeedSave);
    prompts.answers = {TPromptResult::Cancel};
    // The project counts as changed, so closing asks; Cancel keeps the window open.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.asked.back().text, "The data has been changed. Do you want to save before exiting?");
}

// Cut and with a damaged version text: refused, named as cut; the open project stays.
TEST_F(MainWindowTest, CutFileWithADamagedVersionIsRefusedAsCut)
{
    const QString path = SaveWorkedExample("cut.trv");
    {
        // The version text is damaged at its header offset, then the file is cut 10 bytes into the
        // grid lines.
        std::fstream f(path.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(
            TVornakelMaxAppHeaderPacked::Offset(TVornakelMaxAppHeaderPacked::szFileVersion)));
        f.write("\x01x", 2);
    }
    std::filesystem::resize_file(path.toStdString(), kNewStartByteNo + 10);
    ASSERT_FALSE(window->ProcessOpenTravFile(path));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text.toStdString(),
              ("Cannot open " + path).toStdString() +
                  ": the project file is cut short (10309 bytes, cut inside the grid lines of "
                  "the current format (line 1 of 1999: 63 bytes past the end of the file); the "
                  "version text \"x\" names the older format).");
    // The refused open leaves the example saved earlier in the grid.
    EXPECT_EQ(Cell(1, 9), "E") << "the open project stays";
}

} // namespace
} // namespace vm::test
