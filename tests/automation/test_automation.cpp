// The late-bound automation layer and the "Excel.Application" stand-in: member lookup and its
// errors, the registry's attach-or-start, values typed as Excel takes them, styles, borders,
// sizes, and the hand-over of a workbook to the desktop (which must never fail silently): its
// folders closed to other users, and their cleanup, also while a folder is swapped for a link.

#include "automation/ExcelStandIn.h"
#include "base/TextCodec.h"
#include "sheet/writers/SpreadsheetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio> // renameat2
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vm::automation {
namespace {

constexpr double kWidthTolChars = 1e-9; // column widths, characters (kept as pixels * 7)

// Builds the argument list for Get, Put and Invoke. Arguments follow the automation order, row
// before column and 1-based, while the sheet checks use 0-based column then row: Args({3, 1}) on
// Cells.Item reaches Sheet().FindCell(0, 2).
TAutoArgs Args(std::initializer_list<TAutoValue> a)
{
    return {a.begin(), a.size()};
}

/// A folder only this user may enter, as the hand-over folders and their parent are.
void MakePrivateFolder(const std::filesystem::path& folder)
{
    // Replacing the mode with owner_all gives exactly 0700, which the cleanup tests treat as
    // closed. Only the last folder of the path gets that mode.
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

struct TOpenLog {
    std::vector<std::filesystem::path> Opened;
    TOpenFileResult Answer{true, {}};
};

class StandInTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // One folder a test: a parameterised test's name holds a slash.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process number keeps concurrent runs of the tests apart; anything left by an earlier
        // run with the same number is removed first.
        FRoot = std::filesystem::temp_directory_path() / ("vm-automation-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(FRoot);
        // The root must be private, because the hand-over refuses a parent that is open to others.
        MakePrivateFolder(FRoot);
        TExcelStandInOptions o;
        o.TempRoot = FRoot;
        // The callback captures the shared log by value, so it keeps recording into the same
        // TOpenLog the test reads.
        o.OpenFile = [log = FLog](const std::filesystem::path& p) {
            log->Opened.push_back(p);
            return log->Answer;
        };
        RegisterExcelStandIn(FRegistry, o);
    }
    void TearDown() override { std::filesystem::remove_all(FRoot); }

    /// A started application with one new workbook and sheet; returns the sheet.
    TAutoObjectRef NewSheet()
    {
        // Starts the application, adds a workbook, then adds a sheet through the application's
        // Sheets and returns it.
        FApp = FRegistry.CreateOleObject(kExcelProgId);
        FApp->GetObject("Workbooks")->Invoke("Add");
        return FApp->GetObject("Sheets")->InvokeObject("Add");
    }
    TExcelApplication& App() { return dynamic_cast<TExcelApplication&>(*FApp); }
    // The last workbook's active sheet, where NewSheet's cells land.
    const TsWorksheet& Sheet() { return *App().Book(App().BookCount() - 1).ActiveSheet; }

    std::filesystem::path FRoot;
    std::shared_ptr<TOpenLog> FLog = std::make_shared<TOpenLog>();
    TAutomationRegistry FRegistry;
    // Reassigning FApp drops the previous application object; one test sets it to nullptr before a
    // later run.
    TAutoObjectRef FApp;
};

// Member names match in any case, as "CELLS" and "iTeM" show. A misspelt one raises UnknownName,
// naming the member in quotes and the object's class.
TEST_F(StandInTest, MembersAreFoundWithoutRegardToCaseAndUnknownOnesAreNamed)
{
    const TAutoObjectRef sheet = NewSheet();
    // Cells.Item(1, 1) is cell (0, 0) of the sheet.
    sheet->GetObject("CELLS")->Put("iTeM", std::u16string(u"x"), Args({1, 1}));
    EXPECT_TRUE(Sheet().TextEquals(0, 0, "x"));

    try {
        sheet->Get("Celss");
        FAIL() << "no error";
    } catch (const EAutomationError& e) {
        EXPECT_EQ(e.Kind(), TAutoErrorKind::UnknownName);
        EXPECT_EQ(e.Member(), "Celss");
        EXPECT_NE(std::string(e.what()).find("\"Celss\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Worksheet"), std::string::npos) << e.what();
    }
}

// Each call must fail with its kind and name the member where it failed. Arguments given to Cells
// are checked by its Item, so those errors name Item, while a wrong argument count is named on
// Cells itself.
struct TCallErrorCase {
    const char* name;
    std::function<void(TAutoObject& sheet)> call;
    TAutoErrorKind kind;
    const char* member;
};

class CallErrors : public StandInTest, public ::testing::WithParamInterface<TCallErrorCase> {};

TEST_P(CallErrors, NameTheMember)
{
    const TAutoObjectRef sheet = NewSheet();
    try {
        GetParam().call(*sheet);
        FAIL() << "no error";
    } catch (const EAutomationError& e) {
        EXPECT_EQ(e.Kind(), GetParam().kind) << e.what();
        EXPECT_EQ(e.Member(), GetParam().member) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Automation, CallErrors,
    ::testing::Values(TCallErrorCase{"read_only", [](TAutoObject& s) { s.Put("Cells", 1); },
                                     TAutoErrorKind::NotSettable, "Cells"},
                      TCallErrorCase{"arg_count", [](TAutoObject& s) { s.Get("Cells", Args({1})); },
                                     TAutoErrorKind::BadParamCount, "Cells"},
                      TCallErrorCase{"text_for_row",
                                     [](TAutoObject& s) {
                                         // Text where the row number belongs is a type mismatch.
                                         s.Get("Cells", Args({std::u16string(u"one"), 1}));
                                     },
                                     TAutoErrorKind::TypeMismatch, "Item"},
                      TCallErrorCase{"row_zero",
                                     [](TAutoObject& s) {
                                         // Rows start at 1, so 0 is an invalid argument.
                                         s.Get("Cells", Args({0, 1}));
                                     },
                                     TAutoErrorKind::InvalidArgument, "Item"},
                      TCallErrorCase{"unknown_style",
                                     [](TAutoObject& s) {
                                         // Only styles added to the workbook can be applied, so an
                                         // unknown name is refused.
                                         s.GetObject("Cells", Args({1, 1}))->Put("Style", std::u16string(u"Nope"));
                                     },
                                     TAutoErrorKind::InvalidArgument, "Style"},
                      TCallErrorCase{"border_index",
                                     [](TAutoObject& s) {
                                         s.GetObject("Cells", Args({1, 1}))->Get("Borders", Args({99}));
                                     },
                                     TAutoErrorKind::InvalidArgument, "Borders"},
                      TCallErrorCase{"alignment",
                                     [](TAutoObject& s) {
                                         s.GetObject("Cells", Args({1, 1}))->Put("HorizontalAlignment", 12345);
                                     },
                                     TAutoErrorKind::InvalidArgument, "HorizontalAlignment"},
                      TCallErrorCase{"object_as_value",
                                     [](TAutoObject& s) {
                                         auto c = s.GetObject("Cells", Args({1, 1}));
                                         // Putting a cell object as a cell's own Value is refused;
                                         // only plain values go into cells.
                                         c->Put("Value", TAutoObjectRef(c));
                                     },
                                     TAutoErrorKind::TypeMismatch, "Value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutomationRegistry, AttachesToTheRunningServerOrStartsOne)
{
    TAutomationRegistry reg;
    try {
        (void)reg.CreateOleObject("Excel.Application");
        FAIL() << "no error";
    } catch (const EAutomationError& e) {
        EXPECT_EQ(e.Kind(), TAutoErrorKind::ClassNotRegistered);
    }
    RegisterExcelStandIn(reg, {});
    try {
        (void)reg.GetActiveOleObject("Excel.Application");
        FAIL() << "no error";
    } catch (const EAutomationError& e) {
        EXPECT_EQ(e.Kind(), TAutoErrorKind::ServerNotRunning);
    }
    // Class names match in any case: the object started under one spelling is the running one
    // under another.
    const TAutoObjectRef started = reg.CreateOleObject("excel.application");
    EXPECT_EQ(reg.GetActiveOleObject("EXCEL.Application"), started);

    // A factory that yields no object is a server failure, not a null object handed to the caller.
    reg.Register("Broken.Server", [] { return TAutoObjectRef(); });
    try {
        (void)reg.CreateOleObject("Broken.Server");
        FAIL() << "no error";
    } catch (const EAutomationError& e) {
        EXPECT_EQ(e.Kind(), TAutoErrorKind::ServerFailure);
    }
}

TEST_F(StandInTest, TypedTextBecomesANumberUnlessItIsNoneOrQuoted)
{
    const TAutoObjectRef cells = NewSheet()->GetObject("Cells");
    // Text put into a cell becomes a number when the whole text reads as one, so "007" becomes 7.
    // A leading apostrophe keeps it text and is dropped; blanks and mixed texts such as "1 :
    // 13961" stay as they are.
    const struct {
        const char* text;
        bool number;
        double value;
        const char* kept;
    } cases[] = {
        {"100.010", true, 100.01, nullptr},
        {"-3.33333", true, -3.33333, nullptr},
        {"007", true, 7, nullptr},
        {"'007", false, 0, "007"},
        {"A1", false, 0, "A1"},
        {"  ", false, 0, "  "},
        {"1 : 13961", false, 0, "1 : 13961"},
    };
    // Each case takes the next row; row r of the call is sheet row r - 1.
    int row = 1;
    for (const auto& c : cases) {
        cells->Put("Item", Utf8ToUtf16(c.text), Args({row, 1}));
        const TsCell* cell = Sheet().FindCell(0, row - 1);
        ASSERT_NE(cell, nullptr);
        if (c.number) {
            ASSERT_NE(cell->Number(), nullptr) << c.text;
            EXPECT_DOUBLE_EQ(*cell->Number(), c.value) << c.text;
        } else {
            ASSERT_NE(cell->Text(), nullptr) << c.text;
            EXPECT_EQ(*cell->Text(), c.kept);
        }
        ++row;
    }
}

TEST_F(StandInTest, StylesBordersInteriorAndSizesReachTheCells)
{
    const TAutoObjectRef sheet = NewSheet();
    const TAutoObjectRef styles = FApp->GetObject("ActiveWorkbook")->GetObject("Styles");
    const TAutoObjectRef st = styles->InvokeObject("Add", Args({std::u16string(u"Col3")}));
    st->GetObject("Font")->Put("Name", std::u16string(u"Tahoma"));
    st->GetObject("Font")->Put("Size", 10);
    // Border index -4131 lands on the cell's West border, and weight -4138 gives the Medium line
    // style, as the checks below confirm.
    st->GetObject("Borders", Args({-4131}))->Put("LineStyle", 1);
    st->GetObject("Borders", Args({-4131}))->Put("Weight", -4138);
    st->Put("NumberFormat", std::u16string(u"#0.000"));
    // Alignment 7 is stored as CenterAcross in the cell format and read back as 7 from the style.
    st->Put("HorizontalAlignment", 7);
    // "col3" clashes with "Col3" although the case differs.
    EXPECT_THROW(styles->Invoke("Add", Args({std::u16string(u"col3")})), EAutomationError) << "names are unique";

    // A Range built from two Cells objects, with corners given in (row, column) order.
    const auto range = [&](int r1, int c1, int r2, int c2) {
        return sheet->GetObject(
            "Range", Args({sheet->GetObject("Cells", Args({r1, c1})), sheet->GetObject("Cells", Args({r2, c2}))}));
    };
    // Rows 2 to 3 and columns 2 to 3; CellFormat(1, 1) is the 0-based top-left cell of that block.
    range(2, 2, 3, 3)->Put("Style", std::u16string(u"Col3"));
    const TsCellFormat& f = Sheet().CellFormat(1, 1);
    EXPECT_EQ(f.Font.FontName, "Tahoma");
    EXPECT_EQ(f.NumberFormat, "#0.000");
    EXPECT_EQ(f.HorAlignment, TsHorAlignment::CenterAcross);
    EXPECT_EQ(st->Get("HorizontalAlignment"), TAutoValue(std::int32_t{7}));
    EXPECT_TRUE(f.Border.Has(TsCellBorder::West));
    EXPECT_EQ(f.BorderStyle[TsCellBorder::West].LineStyle, TsLineStyle::Medium);
    EXPECT_EQ(App().StyleAt(0, 3, 3), "Col3");
    EXPECT_EQ(App().StyleAt(0, 1, 1), "");
    EXPECT_EQ(Utf16ToUtf8(std::get<std::u16string>(range(3, 3, 3, 3)->GetObject("Style")->Get("Name"))), "Col3");
    EXPECT_EQ(std::get<std::int32_t>(st->Get("HorizontalAlignment")), 7) << "the style keeps centre across";

    // Edge borders fall on the block's outline only; the fill on every cell.
    const TAutoObjectRef block = range(5, 1, 6, 3);
    // Border index 9 on a two-row block marks South on the bottom row only, 0-based row 5, and not
    // on row 4.
    block->GetObject("Borders", Args({9}))->Put("LineStyle", 1);
    block->GetObject("Borders", Args({9}))->Put("Weight", -4138);
    // Colour index 2 whitens every cell of the block, checked here at its first cell.
    block->GetObject("Interior")->Put("ColorIndex", 2);
    EXPECT_FALSE(Sheet().CellFormat(1, 4).Border.Has(TsCellBorder::South));
    EXPECT_TRUE(Sheet().CellFormat(1, 5).Border.Has(TsCellBorder::South));
    EXPECT_EQ(Sheet().CellFormat(1, 5).BorderStyle[TsCellBorder::South].LineStyle, TsLineStyle::Medium);
    EXPECT_EQ(Sheet().CellFormat(0, 4).Background, scWhite);

    block->Invoke("Merge");
    EXPECT_EQ(Sheet().MergedRanges().size(), 1u);
    EXPECT_TRUE(std::get<bool>(block->Get("MergeCells")));

    // Columns 13 and 14 in automation numbering are 0-based 12 and 13. 12.2 × 7 = 85.4, plus 5
    // pixels of padding makes 90.4, kept as 90. Column index 11 keeps its default width.
    range(1, 13, 9, 14)->Put("ColumnWidth", 12.2);
    EXPECT_EQ(Sheet().ColWidthPx(12), 90.0) << "12.2 digits of 7 pixels and the padding";
    EXPECT_EQ(Sheet().ColWidthPx(13), 90.0);
    EXPECT_FALSE(Sheet().HasCustomColWidth(11));
    // Back from 90 pixels, (90 − 5) / 7 = 12.1428…, which is answered as 12.14.
    EXPECT_NEAR(std::get<double>(range(1, 13, 1, 13)->Get("ColumnWidth")), 12.14, kWidthTolChars)
        << "what Excel answers for a width it keeps in whole pixels";
}

TEST(ExcelStandIn, ColumnWidthsInDigitsBecomePixelsWithExcelsPadding)
{
    // Excel's own pairs for a 7-pixel digit (Arial 10, Calibri 11, Tahoma 10).
    const std::pair<double, double> cases[] = {{0, 0},     {0.5, 6}, {1, 12},  {6, 47},
                                               {8.43, 64}, {10, 75}, {11, 82}, {12.2, 90}};
    // The pairs fit 7 pixels per digit plus 5 of padding, so 10 gives 75 and 6 gives 47. Below one
    // digit the 12 pixels of a single digit scale down, so 0.5 gives 6.
    for (const auto& [chars, px] : cases) {
        EXPECT_EQ(ExcelColumnWidthPx(chars), px) << chars;
        if (chars != 8.43 && chars != 12.2) { // these two are not whole pixels
            EXPECT_NEAR(ExcelColumnWidthOfPx(px), chars, kWidthTolChars) << px;
        }
    }
}

TEST_F(StandInTest, VisibleHandsTheChangedWorkbookToTheDesktopOnce)
{
    const TAutoObjectRef sheet = NewSheet();
    sheet->GetObject("Cells")->Put("Item", std::u16string(u"hello"), Args({1, 1}));
    // The caption names the file: the prefix is dropped and .XLS becomes .xlsx.
    FApp->Put("Caption", std::u16string(u"Microsoft Excel - Vornakel Max-TRAV1.XLS"));
    FApp->Put("Visible", true);
    // Making the application visible hands it over once: the workbook is saved and its path passed
    // to OpenFile.
    ASSERT_EQ(FLog->Opened.size(), 1u);
    const std::filesystem::path file = FLog->Opened[0];
    EXPECT_EQ(file.filename(), "Vornakel Max-TRAV1.xlsx");
    EXPECT_EQ(file.parent_path().parent_path(), FRoot) << "a fresh folder per hand-over";
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(App().HandedOverFiles(), FLog->Opened);

    // A second Visible with no change since the last hand-over opens nothing, while a changed cell
    // makes the next one hand over again.
    FApp->Put("Visible", true);
    EXPECT_EQ(FLog->Opened.size(), 1u) << "an unchanged workbook is not handed over again";
    sheet->GetObject("Cells")->Put("Item", 5, Args({2, 1}));
    FApp->Put("Visible", true);
    EXPECT_EQ(FLog->Opened.size(), 2u);
}

TEST_F(StandInTest, OneFolderPerRunAndEarlierRunsAreClearedUnlessStillHeld)
{
    // What earlier runs left: a folder without an owner, one of a finished process, one whose
    // file a spreadsheet program still holds, and one of a process that still runs.
    const auto leftOver = [&](const std::string& name, const char* file) {
        MakePrivateFolder(FRoot / name);
        std::ofstream(FRoot / name / file) << "x";
        return FRoot / name;
    };
    // A file that no hand-over listed is not known to be ours: it stays, and so does its folder.
    const auto ownerless = leftOver("vornakel-excel-Ab12Cd", "old.xlsx");
    // This folder's number is taken as a finished run's. It holds old.xlsx, which no list names,
    // so it must stay.
    const auto finished = leftOver("vornakel-excel-4194309-Ab12Cd", "old.xlsx");
    // An empty folder of a finished run has nothing to keep and must go.
    const auto empty = FRoot / "vornakel-excel-4194307-Ab12Cd";
    MakePrivateFolder(empty);
    // A spreadsheet program's lock file marks the folder as still held.
    const auto held = leftOver("vornakel-excel-4194308-Ab12Cd", ".~lock.old.xlsx#");
    // Named after the parent process, which is running, so it must be left alone.
    const auto running = leftOver("vornakel-excel-" + std::to_string(::getppid()) + "-Ab12Cd", "old.xlsx");
    const auto unrelated = leftOver("other-program", "keep.txt");

    const TAutoObjectRef sheet = NewSheet();
    sheet->GetObject("Cells")->Put("Item", std::u16string(u"first"), Args({1, 1}));
    FApp->Put("Caption", std::u16string(u"Microsoft Excel - Vornakel Max-TRAV1.XLS"));
    // The run's first hand-over clears the earlier folders.
    FApp->Put("Visible", true);
    EXPECT_TRUE(std::filesystem::exists(ownerless / "old.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(finished / "old.xlsx"));
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(unrelated));

    // A second export of the same project in the same run: same folder, the first file kept.
    FApp = FRegistry.CreateOleObject(kExcelProgId);
    FApp->GetObject("Workbooks")->Invoke("Add");
    FApp->Put("Caption", std::u16string(u"Microsoft Excel - Vornakel Max-TRAV1.XLS"));
    FApp->Put("Visible", true);
    ASSERT_EQ(FLog->Opened.size(), 2u);
    EXPECT_EQ(FLog->Opened[0].parent_path(), FLog->Opened[1].parent_path());
    EXPECT_EQ(FLog->Opened[1].filename(), "Vornakel Max-TRAV1 (2).xlsx");
    EXPECT_TRUE(std::filesystem::is_regular_file(FLog->Opened[0]));
    // The run's folder name begins with this process's number, as the prefix check shows.
    EXPECT_EQ(FLog->Opened[0].parent_path().filename().string().rfind(
                  "vornakel-excel-" + std::to_string(::getpid()) + "-", 0),
              0u);
}

/// An earlier run of the program in a child process: it hands over one workbook per caption
/// into its own folder under `root`, then ends. Answers that folder.
std::filesystem::path EarlierRun(const std::filesystem::path& root, const std::vector<std::u16string>& captions)
{
    // The child gets its own registry and root. Each caption becomes one workbook holding the
    // caption in A1, handed over through an opener that always succeeds.
    const pid_t child = ::fork();
    if (child == 0) {
        int rc = 0;
        try {
            TAutomationRegistry reg;
            TExcelStandInOptions o;
            o.TempRoot = root;
            o.OpenFile = [](const std::filesystem::path&) { return TOpenFileResult{true, {}}; };
            RegisterExcelStandIn(reg, o);
            for (const auto& caption : captions) {
                const TAutoObjectRef app = reg.CreateOleObject(kExcelProgId);
                app->GetObject("Workbooks")->Invoke("Add");
                app->GetObject("Sheets")
                    ->GetObject("Item", Args({1}))
                    ->GetObject("Cells")
                    ->Put("Item", caption, Args({1, 1}));
                app->Put("Caption", u"Microsoft Excel - " + caption);
                app->Put("Visible", true);
            }
        } catch (...) {
            // Any exception makes the exit status 1, which the parent checks.
            rc = 1;
        }
        ::_exit(rc);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    // waitpid fills status; only a normal exit with status 0 passes.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::path folder;
    // The child's folder is found by its process number; once the child has ended, it is a
    // finished run's folder.
    for (const auto& e : std::filesystem::directory_iterator(root))
        if (e.path().filename().string().rfind("vornakel-excel-" + std::to_string(child) + "-", 0) == 0)
            folder = e.path();
    EXPECT_FALSE(folder.empty());
    return folder;
}

TEST_F(StandInTest, EarlierRunsLoseOnlyTheirUnchangedWorkbooksNeverTheUsersFiles)
{
    // Run 1 exported five workbooks; then the user worked in its folder.
    const std::filesystem::path run1 = EarlierRun(FRoot, {u"A", u"B", u"C", u"D", u"E"});
    // The list a run writes holds each file's size and modification time, so the edits below
    // decide what may go. An unlisted file, a size or time that no longer matches, a link, or a
    // file one folder down must each stay.
    ASSERT_TRUE(std::filesystem::is_regular_file(run1 / "B.xlsx"));
    std::ofstream(run1 / "mine.ods") << "the user's own workbook";         // saved into the folder
    std::ofstream(run1 / "B.xlsx", std::ios::app) << "saved again";        // re-saved: other size
    const auto mtimeC = std::filesystem::last_write_time(run1 / "C.xlsx"); // re-saved, same size
    std::filesystem::last_write_time(run1 / "C.xlsx", mtimeC + std::chrono::seconds(5));
    // The link points to a copy with D's size and time, so only a check that refuses links keeps
    // this outside file.
    const std::filesystem::path outside = FRoot / "outside.xlsx"; // D replaced by a link
    std::filesystem::copy_file(run1 / "D.xlsx", outside);
    std::filesystem::last_write_time(outside, std::filesystem::last_write_time(run1 / "D.xlsx"));
    std::filesystem::remove(run1 / "D.xlsx");
    std::filesystem::create_symlink(outside, run1 / "D.xlsx");
    std::filesystem::create_directory(run1 / "sub");
    // A file named like a listed one but one folder down is not the listed file.
    std::ofstream(run1 / "sub" / "E.xlsx") << "x";

    // Run 2 only exported, and a damaged list in run 3 names files outside its folder.
    const std::filesystem::path run2 = EarlierRun(FRoot, {u"F", u"G"});
    const std::filesystem::path run3 = EarlierRun(FRoot, {u"H"});
    {
        // Lines appended to run 3's list: garbage, a line of empty fields, a negative size, a name
        // leading out of the folder with the outside file's real size, and a time that is not a
        // number. None of them may remove anything.
        std::ofstream m(run3 / ".vornakel-handed-over", std::ios::app);
        const auto size = std::filesystem::file_size(outside);
        m << "garbage\n\t\t\t\n-1\t0\t0\tH.xlsx\n" << size << "\t0\t0\t../outside.xlsx\n" << size << "\tx\t0\tD.xlsx";
    }
    // A file made after the export is not listed, so run 3's folder must stay for it.
    std::ofstream(run3 / "later.txt") << "x";

    // This run's first export clears what it can.
    const TAutoObjectRef sheet = NewSheet();
    // This run's first hand-over, with an empty workbook, runs the cleanup.
    FApp->Put("Visible", true);

    EXPECT_FALSE(std::filesystem::exists(run1 / "A.xlsx")) << "unchanged since written";
    EXPECT_FALSE(std::filesystem::exists(run1 / "E.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(run1 / "mine.ods"));
    EXPECT_TRUE(std::filesystem::exists(run1 / "B.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(run1 / "C.xlsx"));
    EXPECT_TRUE(std::filesystem::is_symlink(run1 / "D.xlsx")) << "a link is never followed nor removed";
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(run1 / "sub" / "E.xlsx"));
    // Run 1's list is removed although its folder stays for the user's files.
    EXPECT_FALSE(std::filesystem::exists(run1 / ".vornakel-handed-over"));
    EXPECT_FALSE(std::filesystem::exists(run2)) << "nothing else was in it";
    EXPECT_FALSE(std::filesystem::exists(run3 / "H.xlsx")) << "its own line still counts";
    EXPECT_TRUE(std::filesystem::exists(run3 / "later.txt"));

    // A second run later finds the user's file still there.
    FApp = nullptr;
    const std::filesystem::path run4 = EarlierRun(FRoot, {u"I"});
    EXPECT_TRUE(std::filesystem::exists(run1 / "mine.ods"));
    EXPECT_TRUE(std::filesystem::exists(run1 / "B.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(run4 / "I.xlsx"));
}

/// A file of the user's with a known size and modification time, and the manifest line that
/// names it as a workbook handed over.
struct TVictim {
    std::filesystem::path Folder;
    std::string Line;
    std::filesystem::path File() const { return Folder / "Report.xlsx"; }
};
TVictim MakeVictim(const std::filesystem::path& folder)
{
    MakePrivateFolder(folder);
    TVictim v{folder, {}};
    std::ofstream(v.File()) << "the user's report";
    struct stat st {};
    EXPECT_EQ(::stat(v.File().c_str(), &st), 0);
    // A list line holds the size, the seconds and nanoseconds of the modification time, and the
    // name, separated by TABs and ending in LF.
    v.Line = std::to_string(st.st_size) + '\t' + std::to_string(st.st_mtim.tv_sec) + '\t' +
             std::to_string(st.st_mtim.tv_nsec) + "\tReport.xlsx\n";
    return v;
}

/// A folder as an earlier run of a finished process would leave it, listing `line`, with a copy
/// of the victim's file that the line matches.
void PlantFolder(const std::filesystem::path& folder, const TVictim& victim)
{
    MakePrivateFolder(folder);
    std::ofstream(folder / ".vornakel-handed-over") << victim.Line;
    std::filesystem::copy_file(victim.File(), folder / "Report.xlsx");
    // Copying the time as well makes the copy match the victim's line, so the planted folder looks
    // like a finished run's unchanged hand-over.
    std::filesystem::last_write_time(folder / "Report.xlsx", std::filesystem::last_write_time(victim.File()));
}

// Only this user's folders with mode 0700 are hand-over folders; a link to one is never one.
TEST_F(StandInTest, OnlyTheUsersClosedFoldersAreClearedAndNeverThroughALink)
{
    const TVictim victim = MakeVictim(FRoot / "victim");
    struct TCase {
        const char* name;
        std::filesystem::perms mode;
        bool cleared;
    };
    using std::filesystem::perms;
    // The same planted content four times over; only the mode differs, and only exactly 0700
    // counts as a hand-over folder.
    const TCase cases[] = {
        {"vornakel-excel-4194309-Closed", perms::owner_all, true},
        {"vornakel-excel-4194309-Others", perms::owner_all | perms::others_read | perms::others_exec, false},
        {"vornakel-excel-4194309-Groups", perms::owner_all | perms::group_all, false},
        {"vornakel-excel-4194309-NoExec", perms::owner_read | perms::owner_write, false},
    };
    for (const TCase& c : cases) {
        PlantFolder(FRoot / c.name, victim);
        std::filesystem::permissions(FRoot / c.name, c.mode, std::filesystem::perm_options::replace);
    }
    const auto link = FRoot / "vornakel-excel-4194309-ALink";
    // A link named like a hand-over folder leads to the victim's folder, where a matching list is
    // written; following it would delete the victim's file.
    std::filesystem::create_directory_symlink(victim.Folder, link);
    std::ofstream(victim.Folder / ".vornakel-handed-over") << victim.Line;
    // Another account's folder: only the superuser can make one here.
    const auto foreign = FRoot / "vornakel-excel-4194309-Foreign";
    if (::geteuid() == 0) {
        PlantFolder(foreign, victim);
        // Ownership goes to another account, so the folder is not this user's.
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }

    // Only the Closed folder is removed, and the call answers how many it removed.
    EXPECT_EQ(RemoveStaleHandOverFolders(FRoot), 1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(FRoot / c.name), !c.cleared);
        if (!c.cleared) {
            // The kept folders are opened up again so that NoExec can be entered for the check.
            std::filesystem::permissions(FRoot / c.name, perms::owner_all, std::filesystem::perm_options::replace);
            EXPECT_TRUE(std::filesystem::exists(FRoot / c.name / "Report.xlsx"));
        }
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::exists(victim.File()));
    EXPECT_TRUE(std::filesystem::exists(victim.Folder / ".vornakel-handed-over"));
    if (::geteuid() == 0) {
        EXPECT_TRUE(std::filesystem::exists(foreign / "Report.xlsx"));
    }

    // A parent that is open to others, or a link to a closed one, is not cleared at all.
    PlantFolder(FRoot / "vornakel-excel-4194309-Again", victim);
    // A link to the root itself is refused as a root.
    const auto viaLink = FRoot.string() + "-link";
    std::filesystem::remove(viaLink);
    std::filesystem::create_directory_symlink(FRoot, viaLink);
    EXPECT_EQ(RemoveStaleHandOverFolders(viaLink), 0);
    std::filesystem::remove(viaLink);
    // A root the group may read is refused as well, so nothing under it is cleared.
    std::filesystem::permissions(FRoot, perms::owner_all | perms::group_read | perms::group_exec,
                                 std::filesystem::perm_options::replace);
    EXPECT_EQ(RemoveStaleHandOverFolders(FRoot), 0);
    EXPECT_TRUE(std::filesystem::exists(FRoot / "vornakel-excel-4194309-Again" / "Report.xlsx"));
    // Put back so that TearDown can remove the root.
    std::filesystem::permissions(FRoot, perms::owner_all, std::filesystem::perm_options::replace);
}

// The hand-over itself refuses a parent folder that others could write into or swap.
TEST(ExcelStandIn, TheHandOverRefusesAParentOpenToOthersOrALink)
{
    // A base folder of its own: the parents under it differ only in mode and in whether they are a
    // link.
    const auto base = std::filesystem::temp_directory_path() / ("vm-automation-parent-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    MakePrivateFolder(base / "closed");
    std::filesystem::create_directories(base / "open");
    // perms::all is mode 0777.
    std::filesystem::permissions(base / "open", std::filesystem::perms::all, std::filesystem::perm_options::replace);
    std::filesystem::create_directory_symlink(base / "closed", base / "link");
    struct TCase {
        const char* name;
        const char* says;
    };
    // Each parent is refused at hand-over, with its path and the reason in the message.
    for (const TCase c : {TCase{"open", "is open to other users or not yours"},
                          TCase{"link", "is a link, which could be turned elsewhere"}}) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        TAutomationRegistry reg;
        TExcelStandInOptions o;
        o.TempRoot = base / name;
        o.OpenFile = [](const std::filesystem::path&) { return TOpenFileResult{true, {}}; };
        RegisterExcelStandIn(reg, o);
        const TAutoObjectRef app = reg.CreateOleObject(kExcelProgId);
        app->GetObject("Workbooks")->Invoke("Add");
        try {
            app->Put("Visible", true);
            ADD_FAILURE() << "handed over";
        } catch (const EAutomationError& e) {
            EXPECT_NE(std::string(e.what()).find((base / name).string() + " " + c.says), std::string::npos) << e.what();
        }
    }
    // Nothing was written into either folder, not even through the link into closed.
    EXPECT_TRUE(std::filesystem::is_empty(base / "closed"));
    EXPECT_TRUE(std::filesystem::is_empty(base / "open"));
    std::filesystem::remove_all(base);
}

/// Sets environment variables for one scope and puts the old values back.
class TScopedEnv {
  public:
    // Only the first Set of a name records its old value, so setting a name twice still restores
    // the value from before the scope. An unset variable is recorded as nullopt and is unset
    // again.
    void Set(const char* name, const std::optional<std::string>& value)
    {
        if (FOld.find(name) == FOld.end()) {
            const char* old = std::getenv(name);
            FOld[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~TScopedEnv()
    {
        for (const auto& [name, value] : FOld)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> FOld;
};

TEST(ExcelStandIn, HandOverFoldersGoIntoTheCacheFolderThatOutlivesALogout)
{
    const auto base = std::filesystem::temp_directory_path() / ("vm-automation-roots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    MakePrivateFolder(base / "run-closed");
    const std::string home = (base / "home").string();
    const std::string cache = (base / "cache" / "made").string(); // not there yet
    struct TCase {
        const char* name;
        std::optional<std::string> runtime, cacheHome;
        std::filesystem::path expected;
    };
    // An absolute XDG_CACHE_HOME decides the root; a relative one is ignored like an unset one,
    // and HOME/.cache is used instead. XDG_RUNTIME_DIR changes nothing, and the program's own
    // folder sits beneath the cache folder.
    const TCase cases[] = {
        {"cache", (base / "run-closed").string(), cache, std::filesystem::path(cache) / "vornakel-max"},
        {"cache_without_runtime", std::nullopt, cache, std::filesystem::path(cache) / "vornakel-max"},
        {"cache_relative", (base / "run-closed").string(), "cache",
         std::filesystem::path(home) / ".cache" / "vornakel-max"},
        {"no_cache", std::nullopt, std::nullopt, std::filesystem::path(home) / ".cache" / "vornakel-max"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh TScopedEnv per case, so each case's three variables are restored at the end of
        // its iteration.
        TScopedEnv env;
        env.Set("XDG_RUNTIME_DIR", c.runtime);
        env.Set("XDG_CACHE_HOME", c.cacheHome);
        env.Set("HOME", home);
        EXPECT_EQ(HandOverRoot(), c.expected);

        TAutomationRegistry reg;
        std::vector<std::filesystem::path> opened;
        TExcelStandInOptions o; // no TempRoot: the program's own choice
        o.OpenFile = [&opened](const std::filesystem::path& p) {
            opened.push_back(p);
            return TOpenFileResult{true, {}};
        };
        RegisterExcelStandIn(reg, o);
        const TAutoObjectRef app = reg.CreateOleObject(kExcelProgId);
        app->GetObject("Workbooks")->Invoke("Add");
        app->Put("Visible", true);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].parent_path().parent_path(), c.expected);
        // lstat is used so that a link in place of either folder would show its own mode and fail
        // the 0700 check.
        for (const auto& folder : {c.expected, opened[0].parent_path()}) {
            struct stat st {};
            ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
            EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
        }
    }
    struct stat st {};
    // cache did not exist when the first case ran; it was made with 0700 on the way to cache/made.
    ASSERT_EQ(::stat((base / "cache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "a missing cache folder is made closed";
    std::filesystem::remove_all(base);
}

/// The swap race: while the cleanup runs on `root` over and over, another thread keeps swapping
/// a planted hand-over folder, which lists the victim's file and holds a copy of it, with a link
/// to the victim's folder. Runs `rounds` cleanups and stops at the first one after which the
/// victim's file is gone.
struct TSwapRace {
    int Rounds = 0;       ///< cleanups run
    long Swaps = 0;       ///< swaps made meanwhile
    int Cleared = 0;      ///< cleanups that cleared the planted folder
    int VictimLostAt = 0; ///< the round after which the victim's file was gone; 0: never
};
TSwapRace RunSwapRace(const std::filesystem::path& root, const TVictim& victim, int rounds,
                      const std::function<int(const std::filesystem::path&)>& cleanup)
{
    // The planted folder is named as a finished run's, and other is the link exchanged with it.
    const std::string planted = "vornakel-excel-4194309-Swap00", other = "swap-link";
    // A descriptor for root lets the swapper rename by name inside it.
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(rootFd, 0);
    // Between cleanups the swapper holds still: it confirms each pause by its number.
    std::atomic<bool> stop{false}, pause{true};
    std::atomic<long> pauseNo{1}, heldFor{0}, swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            while (pause && !stop) {
                heldFor = pauseNo.load();
                std::this_thread::yield();
            }
            // RENAME_EXCHANGE swaps the two names in one step, so at every moment one name is the
            // planted folder and the other the link.
            if (::renameat2(rootFd, planted.c_str(), rootFd, other.c_str(), RENAME_EXCHANGE) == 0) {
                ++swaps;
            } else if (errno == EINVAL || errno == ENOSYS) { // a file system without atomic exchange
                // Without the exchange, three renames through swap-aside do the same job, leaving
                // brief moments with one name missing.
                if (::renameat(rootFd, planted.c_str(), rootFd, "swap-aside") == 0 &&
                    ::renameat(rootFd, other.c_str(), rootFd, planted.c_str()) == 0 &&
                    ::renameat(rootFd, "swap-aside", rootFd, other.c_str()) == 0)
                    ++swaps;
            }
        }
    });
    TSwapRace r;
    while (r.Rounds < rounds) {
        // Waits for the confirmation of the current number; an older confirmation could arrive
        // before the swapper's last rename has returned.
        while (heldFor != pauseNo)
            std::this_thread::yield();
        // A fresh planted folder, and the link beside it.
        for (const auto& name : {planted, other, std::string("swap-aside")})
            std::filesystem::remove_all(root / name);
        // Planted fresh each round, because a cleanup may have removed the folder or a swap may
        // have left the names exchanged.
        PlantFolder(root / planted, victim);
        std::filesystem::create_directory_symlink(victim.Folder, root / other);
        pause = false;
        // The swapper runs during the whole cleanup, which answers how many folders it removed.
        r.Cleared += cleanup(root);
        ++r.Rounds;
        // The new number is set before pause, so the swapper's next confirmation belongs to this
        // pause.
        ++pauseNo;
        pause = true;
        // Checked after each cleanup while the swapper is held.
        if (!std::filesystem::exists(victim.File())) {
            r.VictimLostAt = r.Rounds;
            break;
        }
    }
    stop = true;
    swapper.join();
    ::close(rootFd);
    r.Swaps = swaps;
    return r;
}

// Between checking a folder by its path and removing by that path, the swap leads a cleanup into
// the victim's folder; through one descriptor per folder it never gets there, and still clears
// the planted folder whenever it finds the folder itself.
TEST_F(StandInTest, AFolderSwappedForALinkDuringTheCleanupNeverLeadsItToTheUsersFiles)
{
    // The victim's folder is a sibling of the root, reachable from it only through the link.
    const TVictim victim = MakeVictim(FRoot.string() + "-victim");
    const TSwapRace r =
        RunSwapRace(FRoot, victim, 3000, [](const auto& root) { return RemoveStaleHandOverFolders(root); });
    // No round may cost the victim's file.
    EXPECT_EQ(r.VictimLostAt, 0) << "after " << r.Swaps << " swaps";
    EXPECT_EQ(r.Rounds, 3000);
    // Swaps and clears both above zero show that the race ran and that the cleanup still found the
    // planted folder in place at times.
    EXPECT_GT(r.Swaps, 0);
    EXPECT_GT(r.Cleared, 0) << "the cleanup found the planted folder in place at times";
    // Printed in the gtest layout so that the counts appear in the test log.
    std::cout << "[          ] " << r.Rounds << " cleanups, " << r.Swaps << " swaps, planted folder cleared "
              << r.Cleared << " times\n";
    std::filesystem::remove_all(victim.Folder);
}

TEST_F(StandInTest, RowsGrowToTheirLargestFontUnlessTheirHeightWasSet)
{
    const TAutoObjectRef sheet = NewSheet();
    const auto cell = [&](int r, int c) { return sheet->GetObject("Cells", Args({r, c})); };
    for (int r : {1, 2, 3})
        sheet->GetObject("Cells")->Put("Item", std::u16string(u"title"), Args({r, 1}));
    // Row heights are settled when the workbook is handed over below.
    cell(1, 1)->GetObject("Font")->Put("Size", 20);
    cell(2, 3)->GetObject("Font")->Put("Size", 14); // an empty cell's font counts too
    cell(3, 1)->GetObject("Font")->Put("Size", 20);
    // 12 points is 16 pixels at 0.75 points a pixel, and the row must not grow for its 20-point
    // font.
    cell(3, 1)->Put("RowHeight", 12.0);
    FApp->Put("Visible", true);
    const TsWorksheet& s = Sheet();
    EXPECT_DOUBLE_EQ(s.RowHeightPx(0), RowHeightForFontPx(20));
    EXPECT_DOUBLE_EQ(s.RowHeightPx(1), RowHeightForFontPx(14));
    EXPECT_DOUBLE_EQ(s.RowHeightPx(2), 16.0) << "a set height stays";
    EXPECT_GE(RowHeightForFontPx(20) * 0.75, 20.0) << "a 20-point line fits its row";
    EXPECT_EQ(RowHeightForFontPx(10), 17.0) << "Excel's row for 10-point Arial";
}

TEST_F(StandInTest, AFailedHandOverIsAnErrorWithItsReason)
{
    NewSheet();
    // The opener now fails with a reason, which must reach the error.
    FLog->Answer = {false, "no spreadsheet program"};
    try {
        FApp->Put("Visible", true);
        FAIL() << "no error";
    } catch (const EAutomationError& e) {
        EXPECT_EQ(e.Kind(), TAutoErrorKind::ServerFailure);
        EXPECT_EQ(e.Member(), "Visible");
        EXPECT_NE(std::string(e.what()).find("no spreadsheet program"), std::string::npos) << e.what();
    }
    // The failed attempt was logged too, so a successful retry makes two opened paths.
    FLog->Answer = {true, {}};
    FApp->Put("Visible", true);
    EXPECT_EQ(FLog->Opened.size(), 2u) << "the workbook is offered again after a failure";
}

TEST_F(StandInTest, AFailedSaveOfTheHandOverNamesTheFileOnce)
{
    const TAutoObjectRef sheet = NewSheet();
    FApp->Put("Caption", std::u16string(u"Microsoft Excel - Vornakel Max-TRAV1.XLS"));
    FApp->Put("Visible", true);
    ASSERT_EQ(FLog->Opened.size(), 1u);
    sheet->Put("Name", std::u16string(u"a/b")); // a name the .xlsx writer refuses
    try {
        FApp->Put("Visible", true);
        FAIL() << "no error";
    } catch (const EAutomationError& e) {
        // The second hand-over of the same caption in this run would be named with " (2)".
        const std::filesystem::path file = FLog->Opened[0].parent_path() / "Vornakel Max-TRAV1 (2).xlsx";
        EXPECT_EQ(std::string(e.what()), "The workbook could not be shown: Cannot save \"" + file.string() +
                                             "\": sheet name \"a/b\" is not allowed.");
        // No partial file is left behind.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // The opener is not asked after a failed save.
    EXPECT_EQ(FLog->Opened.size(), 1u);
}

TEST(ExcelStandIn, WithoutAnOpenerOrAWritableFolderTheHandOverFails)
{
    // The root lies under a folder that does not exist.
    const std::filesystem::path noFolder = std::filesystem::temp_directory_path() / "vm-automation-no-such-dir" / "x";
    // Without an opener nothing can show the workbook, and with one the missing root stops it;
    // either way the Put throws.
    for (const bool withOpener : {false, true}) {
        TAutomationRegistry reg;
        TExcelStandInOptions o;
        if (withOpener) {
            o.OpenFile = [](const std::filesystem::path&) { return TOpenFileResult{true, {}}; };
            o.TempRoot = noFolder;
        }
        RegisterExcelStandIn(reg, o);
        const TAutoObjectRef app = reg.CreateOleObject(kExcelProgId);
        app->GetObject("Workbooks")->Invoke("Add");
        EXPECT_THROW(app->Put("Visible", true), EAutomationError) << (withOpener ? "no folder" : "no opener");
    }
}

struct TFileNameCase {
    const char* name;
    const char* caption;
    const char* expected;
};

class HandOverName : public ::testing::TestWithParam<TFileNameCase> {};

TEST_P(HandOverName, FollowsTheCaption)
{
    // Book1 is the name used when the caption yields none.
    EXPECT_EQ(HandOverFileName(GetParam().caption, "Book1"), GetParam().expected);
}

// Captions lose the application's prefix up to the dash; an .XLS or .xls ending becomes .xlsx,
// while other endings stay and get .xlsx added. A trailing dash and blanks go, slashes and
// backslashes turn into underscores, and an empty result or ".." falls back to Book1.
INSTANTIATE_TEST_SUITE_P(
    ExcelStandIn, HandOverName,
    ::testing::Values(TFileNameCase{"project", "Microsoft Excel - Vornakel Max-TRAV1.XLS", "Vornakel Max-TRAV1.xlsx"},
                      TFileNameCase{"no_file_yet", "Microsoft Excel - Vornakel Max-.XLS", "Vornakel Max.xlsx"},
                      TFileNameCase{"dash_and_blanks", "Microsoft Excel - Vornakel Max - .XLS", "Vornakel Max.xlsx"},
                      TFileNameCase{"lower_case", "a.xls", "a.xlsx"},
                      TFileNameCase{"other_ext", "notes.txt", "notes.txt.xlsx"},
                      TFileNameCase{"slashes", "Microsoft Excel - a/b\\c.XLS", "a_b_c.xlsx"},
                      TFileNameCase{"empty", "", "Book1.xlsx"},
                      TFileNameCase{"only_ext", "Microsoft Excel - .XLS", "Book1.xlsx"},
                      TFileNameCase{"dot_dot", "..", "Book1.xlsx"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vm::automation
