// The main window as a surveyor meets it: start-up, the tool-button hints, the road from typing
// a traverse to the computation table and back through a project file, and Compute's refusals.

#include "app/MainWindowFixture.h"

#include "app/dialogs/UtmDialog.h"
#include "report/PrintOutSpreadSheet.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <cstdlib>

namespace vm::test {

namespace {

/// Screenshots go to VM_SHOT_DIR when set (to be looked at), else to the temporary folder.
QString ShotPath(const QString& name)
{
    const QByteArray dir = qgetenv("VM_SHOT_DIR");
    return (dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir)) + "/" + name;
}

void SaveScreenshot(QWidget& w, const QString& name)
{
    w.grab().toImage().save(ShotPath(name));
}

} // namespace

TEST_F(MainWindowTest, StartUp)
{
    window->show();
    EXPECT_EQ(window->windowTitle(), "Vornakel Max V2.75");
    EXPECT_EQ(window->PageControl()->currentIndex(), 0);
    EXPECT_EQ(window->PageControl()->tabText(0), "Input table");
    EXPECT_EQ(window->PageControl()->tabText(1), "Computation table");
    EXPECT_FALSE(window->ResultButtonsEnabled());
    EXPECT_FALSE(window->Action("tbtSavespreadsheet")->isEnabled());
    EXPECT_TRUE(window->Action("tbtMainCalc")->isEnabled());
    EXPECT_TRUE(QFileInfo(UserFolder()).isDir()) << "the per-user folder is made at start-up";
}

TEST_F(MainWindowTest, ComputationTableFillsItsTabWhenFirstShown)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->PageControl()->setCurrentIndex(1);
    QWidget* tab = window->PageControl()->currentWidget();
    for (int i = 0; i < 50 && !window->PrintOutGrid()->isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(window->PrintOutGrid()->isVisible()) << "made while its tab is shown, it must show too";
    EXPECT_EQ(window->PrintOutGrid()->parentWidget(), tab);
    EXPECT_EQ(window->PrintOutGrid()->size(), tab->size()) << "it fills the tab";
    EXPECT_FALSE(window->Action("mnuEditCut")->isEnabled());
    EXPECT_TRUE(window->Action("mnuEditCopy")->isEnabled()) << "the table can be copied from";
    SaveScreenshot(*window, "vm_main_empty_table.png");
}

TEST_F(MainWindowTest, ToolButtonHintStaysAfterTheMouseLeaves)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* calc = window->ToolBar()->widgetForAction(window->Action("tbtMainCalc"));
    ASSERT_NE(calc, nullptr);
    // On a real display the pointer moves on the server and its events arrive later: start
    // from elsewhere, so that reaching the button is a move, and wait for them.
    QTest::mouseMove(window->PageControl(), window->PageControl()->rect().center());
    QTest::qWait(50);
    QTest::mouseMove(calc, calc->rect().center());
    const QString hint = QString::fromUtf8("คำนวณและปรับแก้ข้อมูลวงรอบ (ข้อควรจำ ต้องมีสถานีมากกว่า 5 สถานี)");
    for (int i = 0; i < 100 && window->StatusPanels()->Text(1) != hint; ++i)
        QTest::qWait(20);
    EXPECT_EQ(window->StatusPanels()->Text(1), hint);
    QTest::mouseMove(window->PageControl(), window->PageControl()->rect().center());
    QTest::qWait(100);
    EXPECT_EQ(window->StatusPanels()->Text(1), hint);
    SaveScreenshot(*window, "vm_main_start.png");
}

TEST_F(MainWindowTest, TypeComputeSaveNewOpenAndExport)
{
    window->show();
    TypeWorkedExample();
    EXPECT_TRUE(window->FNeedSave) << "typing marks the project changed";

    prompts.answers = {TPromptResult::Ok};
    EXPECT_EQ(RunClosingModals([&] { window->tbtMainCalcClick(); }), 1) << "the log is shown once";
    EXPECT_EQ(prompts.asked.at(0).text, "Please confirm to compute traverse?");
    EXPECT_EQ(window->PageControl()->currentIndex(), 1);
    EXPECT_TRUE(window->ResultButtonsEnabled());
    EXPECT_TRUE(window->FComputed);
    ASSERT_NE(window->Calc()->FCalcList, nullptr);
    EXPECT_EQ(window->Calc()->FCalcStrs.size(), 9u);
    EXPECT_EQ(lastModalText.count("Miss closure = 0.014 m."), 1);
    EXPECT_EQ(window->FCalcInfo.count("Adjusting coordinates..."), 1);
    SaveScreenshot(*window, "vm_main_table.png");

    // Save As, New, Open: the same cells come back.
    prompts.files.push_back(Path("road.trv"));
    ASSERT_EQ(window->mnuFileSaveAsClick(), TSaveOutcome::Saved);
    const auto before = Grid().GetRowStrings();
    window->InitializeNewInstance();
    EXPECT_FALSE(window->ResultButtonsEnabled());
    EXPECT_EQ(Cell(1, 1), "");
    ASSERT_TRUE(window->ProcessOpenTravFile(Path("road.trv")));
    EXPECT_EQ(Grid().GetRowStrings(), before);

    // Compute again and save the table as CSV; Python's csv module reads it back.
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    prompts.selectFilter = "Comma-delimited files (*.csv)";
    prompts.files.push_back(Path("table"));
    window->mnuSaveAsSpreadSheetClick();
    EXPECT_EQ(prompts.asked.back().text, "File " + Path("table.csv") + " has been saved completely.");
    QProcess py;
    py.start(VM_PYTHON, {"-c",
                         "import csv,sys; rows=list(csv.reader(open(sys.argv[1], encoding='utf-8'))); "
                         "print(any('899.99580853' in c for r in rows for c in r))",
                         Path("table.csv")});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), "True");
}

TEST_F(MainWindowTest, ComputeRefusalsKeepThePreviousResult)
{
    window->show();
    TypeWorkedExample();
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    TComputation* first = window->Calc();
    const QStringList log = window->FCalcInfo;

    // Cancelling the question changes nothing.
    prompts.answers = {TPromptResult::Cancel};
    window->tbtMainCalcClick();
    EXPECT_EQ(window->Calc(), first);

    // A cell that is no number: the message names it as the table shows it and makes it
    // current; the previous computation stays, but its results no longer match the cells.
    Type(4, 6, "9x9");
    EXPECT_FALSE(window->ResultButtonsEnabled()) << "an edit ends the result commands";
    Grid().MoveToCell(1, 1);
    prompts.answers = {TPromptResult::Ok};
    const std::size_t asked = prompts.asked.size();
    RunClosingModals([&] { window->Action("mnuProjectCalc")->trigger(); });
    ASSERT_EQ(prompts.asked.size(), asked + 2);
    EXPECT_EQ(prompts.asked.back().text, "\"9x9\" is not a valid floating point value (leg between stations No. 3 "
                                         "and 4, Horizontal Distance).");
    EXPECT_EQ(Grid().Col(), 4);
    EXPECT_EQ(Grid().Row(), 6);
    EXPECT_EQ(window->Calc(), first);
    EXPECT_EQ(window->FCalcInfo, log);
    EXPECT_FALSE(window->ResultButtonsEnabled());

    // Too few stations: a message, and still the previous result.
    prompts.answers = {TPromptResult::No};
    window->InitializeNewInstance();
    Type(1, 1, "A"), Type(1, 3, "B");
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    EXPECT_EQ(prompts.asked.back().text, "Only 2 stations are named, but a traverse needs at least four: name the "
                                         "stations No. 1 to 4 (station No. 3, Station).");
    EXPECT_EQ(Grid().Col(), 1) << "the first unnamed station is made current";
    EXPECT_EQ(Grid().Row(), 5);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is restored";

    // A refusal of the computation itself: its reason, and the current cell stays.
    TypeWorkedExample();
    window->FUTMProj.SetApplyUTM(true);
    window->FUTMProj.SetUseMeanElev(false);
    window->FUTMProj.SetConstantScaleFactor(0);
    Grid().MoveToCell(1, 1);
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    EXPECT_EQ(prompts.asked.back().text, "The traverse cannot be computed.\nThe constant scale factor 0 is not "
                                         "greater than 0: grid distances cannot be computed.");
    EXPECT_EQ(Grid().Col(), 1);
    EXPECT_EQ(Grid().Row(), 1);
}

TEST_F(MainWindowTest, SampleProjectOpensAndComputes)
{
    window->show();
    ASSERT_TRUE(window->ProcessOpenTravFile(VM_SOURCE_DIR "/resources/samples/utm_traverse.trv"));
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    ASSERT_NE(window->Calc()->FCalcList, nullptr);
    EXPECT_TRUE(window->FSummary.UTMTraverse);
    EXPECT_GT(window->FSummary.ClosingRatio, 10000);
    SaveScreenshot(*window, "vm_main_utm.png");
}

TEST_F(MainWindowTest, PathsResultsAndCursorStayConsistent)
{
    window->show();
    const QString file = SaveWorkedExample("cl.trv");

    // A relative command-line path is kept absolute: caption, file name and later saves.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    window->OpenFile("cl.trv");
    QDir::setCurrent(cwd);
    EXPECT_EQ(window->FFileName, file);
    EXPECT_EQ(window->windowTitle(), "Vornakel Max V2.75 " + file);

    // Compute, then a refused Open: nothing changes, so the result still holds and the
    // buttons say so.
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    const QString junk = Path("junk.trv");
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a traverse");
    j.close();
    prompts.files.push_back(junk);
    window->tbtMainOpenClick();
    EXPECT_TRUE(window->FComputed);
    EXPECT_EQ(window->ResultButtonsEnabled(), window->FComputed);

    // The spreadsheet dialog comes up under the normal pointer; the file is written.
    prompts.selectFilter = "Comma-delimited files (*.csv)";
    prompts.files.push_back(Path("t"));
    window->mnuSaveAsSpreadSheetClick();
    EXPECT_FALSE(prompts.busyCursorOverDialog);
    EXPECT_TRUE(QFileInfo::exists(Path("t.csv")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A write-protected table is left alone; the message names it once, with the reason.
    ASSERT_TRUE(QFile::setPermissions(Path("t.csv"), QFileDevice::ReadOwner));
    const QByteArray kept = ReadAll(Path("t.csv"));
    prompts.files.push_back(Path("t.csv"));
    window->mnuSaveAsSpreadSheetClick();
    EXPECT_EQ(prompts.asked.back().icon, TPromptIcon::Error);
    EXPECT_EQ(prompts.asked.back().text, "File handling error occurred. Details: Cannot save \"" + Path("t.csv") +
                                             "\": the file is write-protected; it was left as it is.");
    EXPECT_EQ(ReadAll(Path("t.csv")), kept);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A successful open ends the result: buttons and plot agree.
    ASSERT_TRUE(window->ProcessOpenTravFile(file));
    EXPECT_FALSE(window->FComputed);
    EXPECT_EQ(window->ResultButtonsEnabled(), window->FComputed);
}

// The pictures a surveyor sees at the points that went wrong before: the headings at start,
// the log box type, the UTM dialog of a new project, the status bar after an open.
TEST_F(MainWindowTest, WindowsLookRight)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(Grid().verticalScrollBar()->value(), 0) << "the headings are in view";
    EXPECT_TRUE(Grid().viewport()->rect().contains(Grid().CellRect(2, 0)));
    SaveScreenshot(*window, "vm11_startup.png");

    // The status panels share the window as designed; the open text fits its panel.
    ASSERT_TRUE(window->ProcessOpenTravFile(VM_SOURCE_DIR "/resources/samples/worked_example.trv"));
    QCoreApplication::processEvents();
    TStatusPanels& status = *window->StatusPanels();
    EXPECT_EQ(status.PanelWidth(0), std::max(240, static_cast<int>(status.width() * 1000.0 / 2650.0)));
    EXPECT_EQ(status.PanelWidth(1), std::max(380, static_cast<int>(status.width() * 1050.0 / 2650.0)));
    EXPECT_LE(QFontMetrics(status.font()).horizontalAdvance(status.Text(0)), status.PanelRect(0).width() - 6)
        << "the whole open text is shown";
    SaveScreenshot(*window, "vm11_status_open.png");

    // The log box: Tahoma 9 regular, whatever the window's font.
    const QFont memo = window->MemoBox()->Memo()->font();
    EXPECT_FALSE(memo.bold());
    EXPECT_EQ(memo.weight(), QFont::Normal);
    prompts.answers = {TPromptResult::Ok};
    QTimer grab;
    grab.setInterval(20);
    QObject::connect(&grab, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            QTest::qWait(50);
            d->grab().toImage().save(ShotPath("vm11_log.png"));
            d->accept();
        }
    });
    grab.start();
    window->tbtMainCalcClick();
    ASSERT_TRUE(window->FComputed);

    // The UTM dialog of a new project: the scale-factor fields are disabled and look it.
    prompts.answers = {TPromptResult::No};
    window->InitializeNewInstance();
    window->FUTMProj = TUTMProjectionPacked{};
    window->FDatumInfo = TDatumInfo{};
    bool checked = false;
    QObject::disconnect(&grab, nullptr, nullptr, nullptr);
    QObject::connect(&grab, &QTimer::timeout, [&] {
        auto* utm = qobject_cast<TfrmUTM*>(QApplication::activeModalWidget());
        if (!utm)
            return;
        QTest::qWait(50);
        EXPECT_FALSE(utm->txtConstant->isEnabled());
        EXPECT_FALSE(utm->txtMeanElev->isEnabled());
        EXPECT_NE(utm->txtConstant->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
        utm->grab().toImage().save(ShotPath("vm11_utm_new.png"));
        checked = true;
        utm->cmdOK->click();
    });
    window->tbtUTMClick();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(prompts.asked.empty() ||
                prompts.asked.back().text != "Constant scale factor must be greater than 0: \"0\".")
        << "OK on a new project is not refused";
}

// The window opens within the screen's available area whatever its size and scaling (a window
// taller than the screen cut off the status bar at a scale factor of 1.5).
TEST(WindowGeometry, FitsTheAvailableAreaAndIsCentred)
{
    const QSize design(1060, 656);
    const QMargins frame(4, 36, 4, 4);
    struct Case {
        const char* name;
        QRect available;
        QRect expected; ///< without the frame
    } const cases[] = {
        {"room to spare", {0, 0, 1600, 1000}, {270, 188, 1060, 656}},
        {"1600x1000 at 1.5", {0, 0, 1066, 666}, {4, 36, 1058, 626}},
        {"1366x768 at 1.5, panel on top", {0, 27, 910, 485}, {4, 63, 902, 445}},
        {"second screen to the right", {1920, 0, 1280, 1024}, {2030, 200, 1060, 656}},
        {"narrower only", {0, 0, 1000, 900}, {4, 138, 992, 656}},
        {"smaller than the frame", {0, 0, 6, 30}, {3, 31, 1, 1}},
    };
    for (const Case& c : cases) {
        const QRect r = FitWindowToScreen(design, c.available, frame);
        EXPECT_EQ(r, c.expected) << c.name;
        if (c.available.width() > 8 && c.available.height() > 40) {
            EXPECT_TRUE(c.available.contains(r.marginsAdded(frame))) << c.name;
        }
    }
}

TEST_F(MainWindowTest, OpensWithinTheScreen)
{
    window = std::make_unique<TfrmMain>(); // without the fixture's design size
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(50); // the queued check after the frame is known
    const QRect available = window->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << "frame " << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
    const QWidget* status = window->statusBar();
    EXPECT_TRUE(status->isVisible());
    EXPECT_LE(status->mapTo(window.get(), QPoint(0, status->height())).y(), window->height()) << "status bar whole";
    EXPECT_GE(window->TravGrid1()->viewport()->height(), 100) << "rows of the grid in view";
    const QString name = QString("vm24_screen_scale%1.png").arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"));
    window->screen()->grabWindow(0).save(ShotPath(name));
    SaveScreenshot(*window, "vm24_window_" + name.mid(12));
}

// After a change the computation table still shows the last result until the next Compute, and
// says that it is out of date.
TEST_F(MainWindowTest, ComputationTableSaysWhenItIsOutOfDate)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QLabel* note = window->OutOfDateNote();
    const auto shown = [&] { return !note->isHidden(); }; // also while the input tab is in front
    const auto compute = [&] {
        prompts.answers = {TPromptResult::Ok};
        RunClosingModals([&] { window->tbtMainCalcClick(); });
        ASSERT_TRUE(window->FComputed);
    };
    EXPECT_FALSE(shown()) << "an empty table is not out of date";
    const QString file = SaveWorkedExample("w.trv");
    compute();
    EXPECT_FALSE(shown());

    Type(4, 4, "100.5");
    window->PageControl()->setCurrentIndex(1);
    QTest::qWait(50);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(note->text().startsWith("Out of date:"));
    EXPECT_LE(note->geometry().bottom(), window->PrintOutGrid()->geometry().top()) << "above the table";
    EXPECT_NE(window->PrintOutGrid()->Worksheet().ReadAsText(1, 10), "") << "the last result stays";
    SaveScreenshot(*window, "vm24_table_out_of_date.png");

    compute();
    EXPECT_FALSE(shown()) << "the next Compute brings it up to date";
    ASSERT_TRUE(window->ProcessOpenTravFile(file));
    EXPECT_TRUE(shown()) << "the table belongs to the project before the open";
    compute();
    prompts.answers = {TPromptResult::No};
    window->InitializeNewInstance();
    EXPECT_TRUE(shown()) << "and before New";
}

} // namespace vm::test
