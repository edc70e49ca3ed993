// The file commands as one scenario table: each row prepares the window, runs a command with
// scripted answers and checks what the user would see and what is on disk.

#include "app/MainWindowFixture.h"
#include "base/TextCodec.h"

#include "project/BlockFile.h"
#include "project/ProjectFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>

#include <filesystem>
#include <fstream>

namespace vm::test {

namespace {

/// A copy of `path` whose application header carries `versionText`.
void RewriteVersion(const QString& path, const std::string& versionText)
{
    // The file is rewritten in place: the records are read, only the application header's version
    // text is replaced, and they are written back with the original grid lines.
    const TProjectReadResult r = ReadProjectFile(path.toStdString());
    ASSERT_TRUE(r.status.Ok());
    TProjectRecords records = r.records;
    records.AppHeader.Set(TVornakelMaxAppHeaderPacked::szFileVersion, versionText);
    ASSERT_TRUE(WriteProjectFile(path.toStdString(), records, r.lines).Ok());
}

// name becomes the parameterised test's name; run receives the fixture and does all of the case's
// work.
struct FlowCase {
    const char* name;
    std::function<void(MainWindowTest&)> run; ///< prepares, acts and checks
};

// The using-declarations make the fixture's protected members public, so the free lambdas in
// kFlows can reach them through F().
class FileFlows : public MainWindowTest, public testing::WithParamInterface<FlowCase> {
  public:
    // The table's rows reach the fixture's helpers through these.
    using MainWindowTest::Cell;
    using MainWindowTest::Grid;
    using MainWindowTest::Path;
    using MainWindowTest::prompts;
    using MainWindowTest::SaveWorkedExample;
    using MainWindowTest::Type;
    using MainWindowTest::TypeWorkedExample;
    using MainWindowTest::window;
};

// The downcast holds because Scenario always passes *this, which is a FileFlows.
FileFlows& F(MainWindowTest& t)
{
    return static_cast<FileFlows&>(t);
}

const FlowCase kFlows[] = {
    {"NewClearsGridAndFileButKeepsRecords",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("a.trv");
         // Set after the save, the project name must survive New, which empties the grid and the
         // file name but keeps the project records.
         f.window->FProjInfoHeader.Set(TVornakelMaxInfoHeaderPackedEx::szProjectName, Utf8ToUtf16("Canal survey"));
         f.window->InitializeNewInstance();
         EXPECT_TRUE(f.window->FFileName.isEmpty());
         EXPECT_EQ(f.window->windowTitle(), "Vornakel Max V2.75");
         EXPECT_EQ(f.Cell(1, 1), "");
         EXPECT_EQ(f.window->FProjInfoHeader.GetUtf8(TVornakelMaxInfoHeaderPackedEx::szProjectName), "Canal survey");
         EXPECT_TRUE(f.prompts.asked.empty()) << "New asks nothing";
     }},
    // Where the user's separator is a comma the grid shows "100,01", but the project file holds
    // what every machine reads: typed with a point or a comma, the number is stored with a point.
    {"DecimalCommaUserStoresPoints",
     [](MainWindowTest& t) {
         auto& f = F(t);
         // With a comma as the separator the grid displays and accepts "100,01".
         f.Grid().SetNumberFormat(TNumberFormat{","});
         f.TypeWorkedExample();
         // Typed with a comma, so the check below shows it is stored with a point and without the
         // trailing zero.
         f.Type(4, 6, "99,990");
         EXPECT_EQ(f.Grid().Worksheet().ReadAsText(4, 4, TNumberFormat{","}), "100,01");
         f.prompts.files.push_back(f.Path("a.trv"));
         ASSERT_EQ(f.window->mnuFileSaveAsClick(), TSaveOutcome::Saved);
         const TProjectReadResult r = ReadProjectFile(f.Path("a.trv").toStdString());
         ASSERT_TRUE(r.status.Ok());
         // field(line, n) drops n tab-separated fields from the front and returns the next one;
         // for "A\t90.001\t..." field(...,1) gives "90.001".
         const auto field = [&](std::size_t line, int n) {
             std::string rest = r.lines.at(line);
             for (int i = 0; i < n; ++i)
                 rest.erase(0, rest.find('\t') + 1);
             return rest.substr(0, rest.find('\t'));
         };
         EXPECT_EQ(field(3, 3), "100.01");
         EXPECT_EQ(field(5, 3), "99.99");
         // This value came from the example, not typed with a comma, and is stored with a point
         // too.
         EXPECT_EQ(field(4, 1), "90.001");
     }},
    {"OpenValidFileLoadsItAndRemembersIt",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("a.trv");
         f.window->InitializeNewInstance();
         f.prompts.files.push_back(file);
         f.window->tbtMainOpenClick();
         EXPECT_EQ(f.Cell(1, 5), "C");
         EXPECT_EQ(f.Cell(4, 4), "100.01"); // a number cell keeps its shortest form
         EXPECT_EQ(f.window->windowTitle(), "Vornakel Max V2.75 - " + file);
         EXPECT_EQ(f.window->RecentFiles()->Recent().value(0), file);
         EXPECT_TRUE(f.window->StatusPanels()->Text(0).contains("a.trv"));
         // An opened project has no computation yet, so the result buttons stay off.
         EXPECT_FALSE(f.window->ResultButtonsEnabled());
     }},
    {"RefusedFileChangesNothing",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("a.trv");
         const QString junk = f.Path("junk.trv");
         // Text with no project structure, so the open has to refuse it.
         std::ofstream(junk.toStdString()) << "not a traverse";
         f.prompts.files.push_back(junk);
         f.window->tbtMainOpenClick();
         ASSERT_EQ(f.prompts.asked.size(), 1u);
         // The refusal gives exactly this one message and the open project, file name and recent
         // list stay as they were.
         EXPECT_EQ(f.prompts.asked[0].text, junk + " is not format of Vornakel Max.");
         EXPECT_EQ(f.Cell(1, 5), "C") << "the grid keeps the open project";
         EXPECT_EQ(f.window->FFileName, file);
         EXPECT_FALSE(f.window->RecentFiles()->Recent().contains(junk));
     }},
    {"UnreadableFileIsReported",
     [](MainWindowTest& t) {
         auto& f = F(t);
         // The open returns false and shows a single message starting "Cannot read".
         EXPECT_FALSE(f.window->ProcessOpenTravFile(f.Path("")));
         ASSERT_EQ(f.prompts.asked.size(), 1u);
         EXPECT_TRUE(f.prompts.asked[0].text.startsWith("Cannot read"));
     }},
    {"RecentFilePresentOpensMissingDoesNothing",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("a.trv");
         f.window->InitializeNewInstance();
         // A recent entry whose file is missing is ignored: no message and no change of caption.
         f.window->MnuOpenRecent(f.Path("gone.trv"));
         EXPECT_EQ(f.window->windowTitle(), "Vornakel Max V2.75");
         EXPECT_TRUE(f.prompts.asked.empty());
         f.window->MnuOpenRecent(file);
         EXPECT_EQ(f.Cell(1, 1), "A");
         EXPECT_EQ(f.window->windowTitle(), "Vornakel Max V2.75 - " + file);
     }},
    {"FailedRecentOpenKeepsTheCaption",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString junk = f.Path("junk.trv");
         std::ofstream(junk.toStdString()) << "x";
         f.window->MnuOpenRecent(junk);
         EXPECT_EQ(f.window->windowTitle(), "Vornakel Max V2.75");
     }},
    {"SaveWithoutNameRunsSaveAsAndCancelIsReported",
     [](MainWindowTest& t) {
         auto& f = F(t);
         f.Type(1, 1, "A");
         // No name is queued for the file prompt, so Save falls through to Save As, which is
         // cancelled; FSaveCancel records that and the project stays changed.
         EXPECT_EQ(f.window->tbtMainSaveClick(), TSaveOutcome::Cancelled);
         EXPECT_TRUE(f.window->FSaveCancel);
         EXPECT_TRUE(f.window->FNeedSave);
         EXPECT_EQ(f.prompts.fileCaptions.at(0), "Save as Vornakel Max.");
     }},
    {"SaveAsThenSaveWritesWithoutQuestion",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("b");
         // Given "b", Save As adds ".trv" to the name it stores.
         EXPECT_EQ(file + ".trv", f.window->FFileName) << "the extension is added";
         EXPECT_FALSE(f.window->FNeedSave);
         EXPECT_EQ(f.window->RecentFiles()->Recent().value(0), f.window->FFileName) << "Save As adds it";
         f.Type(1, 11, "X");
         EXPECT_EQ(f.window->tbtMainSaveClick(), TSaveOutcome::Saved);
         EXPECT_TRUE(f.prompts.asked.empty());
         // Saving again to the same name leaves one entry in the recent list.
         EXPECT_EQ(f.window->RecentFiles()->Recent().size(), 1) << "the next Save keeps it once";
         EXPECT_EQ(ReadProjectFile(f.window->FFileName.toStdString()).lines.at(10).substr(0, 1), "X");
     }},
    {"VersionQuestionCancelWritesNothingYesUpgrades",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("old.trv");
         RewriteVersion(file, "2.5"); // reads as format 2.05
         ASSERT_TRUE(f.window->ProcessOpenTravFile(file));
         EXPECT_TRUE(f.window->StatusPanels()->Text(2).contains("2.5"));
         // The bytes are kept so the check after Cancel shows the file was not touched at all.
         const QByteArray before = ReadAll(file);
         f.prompts.answers = {TPromptResult::Cancel};
         EXPECT_EQ(f.window->tbtMainSaveClick(), TSaveOutcome::Cancelled);
         ASSERT_EQ(f.prompts.asked.size(), 1u);
         EXPECT_EQ(f.prompts.asked[0].caption, "Data file need to save to a new version.");
         // The question shows the program's format as 2.50 next to the file's stored text 2.5,
         // with \r between its lines.
         EXPECT_EQ(f.prompts.asked[0].text,
                   "Data file version is 2.50\rBut the \"" + file +
                       "\" was saved from version 2.5.\rDo you want to save to a new version?");
         EXPECT_EQ(ReadAll(file), before);
         f.prompts.answers = {TPromptResult::Yes};
         EXPECT_EQ(f.window->tbtMainSaveClick(), TSaveOutcome::Saved);
         // Yes writes the file in the current format, 2.75.
         EXPECT_EQ(ReadProjectFile(file.toStdString()).version.AsDouble(), 2.75);
         EXPECT_EQ(f.window->tbtMainSaveClick(), TSaveOutcome::Saved);
         // Once the file is upgraded, the next Save writes without asking, so the count stays at
         // two.
         EXPECT_EQ(f.prompts.asked.size(), 2u) << "the second Save asks nothing";
     }},
    {"DeletedFileFallsBackToSaveAs",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("gone.trv");
         // The file is removed from under the window, so Save cannot write back and falls back to
         // Save As with the queued name.
         QFile::remove(file);
         f.Type(1, 11, "X");
         f.prompts.files.push_back(f.Path("again.trv"));
         EXPECT_EQ(f.window->tbtMainSaveClick(), TSaveOutcome::Saved);
         EXPECT_TRUE(QFileInfo::exists(f.Path("again.trv")));
         EXPECT_FALSE(f.window->FNeedSave);
     }},
    {"FailedWriteKeepsFlagAndOldFile",
     [](MainWindowTest& t) {
         auto& f = F(t);
         f.Type(1, 1, "A");
         f.prompts.files.push_back(f.Path("no/such/folder/x.trv"));
         // A missing folder makes the write fail: the outcome is Failed, no file name is kept and
         // the project stays changed.
         EXPECT_EQ(f.window->mnuFileSaveAsClick(), TSaveOutcome::Failed);
         EXPECT_TRUE(f.window->FNeedSave);
         EXPECT_TRUE(f.window->FFileName.isEmpty());
         ASSERT_EQ(f.prompts.asked.size(), 1u);
         EXPECT_EQ(f.prompts.asked[0].icon, TPromptIcon::Error);
         EXPECT_EQ(f.prompts.asked[0].text, "Cannot save \"" + f.Path("no/such/folder/x.trv") + "\": the folder \"" +
                                                f.Path("no/such/folder") + "\" does not exist.");
     }},
    {"WriteProtectedFileIsLeftAndNamedOnce",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("kept.trv");
         const QByteArray before = ReadAll(file);
         // With only read permissions the file cannot be opened for writing.
         ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
         f.Type(1, 11, "X");
         const std::size_t asked = f.prompts.asked.size();
         EXPECT_EQ(f.window->tbtMainSaveClick(), TSaveOutcome::Failed);
         EXPECT_TRUE(f.window->FNeedSave);
         EXPECT_EQ(ReadAll(file), before);
         // Exactly one error is added, and the file's bytes are the same as before.
         ASSERT_EQ(f.prompts.asked.size(), asked + 1);
         EXPECT_EQ(f.prompts.asked.back().icon, TPromptIcon::Error);
         EXPECT_EQ(f.prompts.asked.back().text,
                   "Cannot save \"" + file + "\": the file is write-protected; it was left as it is.");
     }},
    {"CommandLineFileOpensOnFirstShowing",
     [](MainWindowTest& t) {
         auto& f = F(t);
         const QString file = f.SaveWorkedExample("cl.trv");
         // A new window replaces the fixture's so the command-line file is set before its first
         // showing.
         f.window = std::make_unique<TfrmMain>();
         f.window->SetCommandLineFile(file);
         f.window->show();
         // Polls every 20 ms for up to 250 rounds, about 5 seconds, until the queued open has
         // filled the grid.
         for (int i = 0; i < 250 && f.Cell(1, 1) != "A"; ++i) // the open is queued after the showing
             QTest::qWait(20);
         EXPECT_EQ(f.Cell(1, 1), "A");
         EXPECT_EQ(f.window->windowTitle(), "Vornakel Max V2.75 " + file);
         // After the open the grid is scrolled to the top with row 1 current.
         EXPECT_EQ(f.Grid().verticalScrollBar()->value(), 0) << "the headings stay in view";
         EXPECT_EQ(f.Grid().Row(), 1);
         EXPECT_FALSE(f.window->FNeedSave) << "an opened project is unchanged";
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, FileFlows, testing::ValuesIn(kFlows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FileFlows, Scenario)
{
    GetParam().run(*this);
}

// Closing: every combination of changed or not, the answer, and how the save ends.
struct CloseCase {
    const char* name;
    bool changed;
    bool hasFile;
    TPromptResult answer;
    // "bad" queues a path in a folder that does not exist; any other non-empty value is a file
    // name inside the test folder.
    QString saveAsTarget; ///< "" cancels the dialog, "bad" fails the write
    bool closes;
};

class Closing : public MainWindowTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, AsksAndKeepsTheWindowWhenTheSaveDidNotHappen)
{
    const CloseCase& c = GetParam();
    // With a file, Yes saves to it directly; without one, Yes runs Save As with the queued name.
    if (c.hasFile)
        SaveWorkedExample("c.trv");
    if (c.changed)
        Type(1, 11, "X");
    // Only the answer to the first question is scripted; in the unchanged case nothing asks, so it
    // is never used.
    prompts.answers = {c.answer};
    if (c.saveAsTarget == "bad")
        prompts.files.push_back(Path("no/such/dir/x.trv"));
    else if (!c.saveAsTarget.isEmpty())
        prompts.files.push_back(Path(c.saveAsTarget));
    window->show();
    // close() returns false when the window refuses to close, which happens when Cancel is chosen
    // or the save does not complete.
    const bool closed = window->close();
    EXPECT_EQ(closed, c.closes);
    // A question comes only with unsaved changes; when a write fails the error message adds to it,
    // so the list is still non-empty.
    EXPECT_EQ(prompts.asked.empty(), !c.changed) << "asks only with unsaved changes";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Closing,
    testing::Values(CloseCase{"unchanged", false, false, TPromptResult::Cancel, "", true},
                    CloseCase{"changedNo", true, false, TPromptResult::No, "", true},
                    CloseCase{"changedCancel", true, true, TPromptResult::Cancel, "", false},
                    CloseCase{"changedYesSaves", true, true, TPromptResult::Yes, "", true},
                    CloseCase{"changedYesNoFileSaveAs", true, false, TPromptResult::Yes, "d.trv", true},
                    CloseCase{"changedYesNoFileCancelled", true, false, TPromptResult::Yes, "", false},
                    CloseCase{"changedYesWriteFails", true, false, TPromptResult::Yes, "bad", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace vm::test
