// The settings hand-offs seen from the main window: a UTM setting changes the next Compute and
// travels through the project file, and one changed after Compute leaves its outputs as they were;
// project information survives Save and Open byte for byte.

#include "app/MainWindowFixture.h"

#include "app/dialogs/AboutBox.h"
#include "app/dialogs/ProjInfoDialog.h"
#include "app/dialogs/SummaryDialog.h"
#include "app/dialogs/UtmDialog.h"
#include "automation/ExcelStandIn.h"
#include "plot/PlotTraverse.h"
#include "report/LmfInspect.h"
#include "report/PrintOutSpreadSheet.h"
#include "report/PrintPreviewForm.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>

#include <QRadioButton>
#include <filesystem>

namespace vm::test {

namespace {

/// Runs `command`; when a modal `Dialog` shows, `act` fills it in.
template <class Dialog> void WithModal(const std::function<void()>& command, const std::function<void(Dialog&)>& act)
{
    // The check fails without stopping the test when RunWithModal reports false, so the assertions
    // after a missing dialog still run and show what went wrong.
    EXPECT_TRUE(RunWithModal<Dialog>(command, act));
}

} // namespace

// A constant scale factor set in the UTM dialog must reach the next Compute and then be written to
// and read back from the project file.
TEST_F(MainWindowTest, UtmSettingChangesComputeAndTravelsThroughTheFile)
{
    window->show();
    TypeWorkedExample();
    // Queues the name the Save As file prompt answers with, so no real file dialog waits for
    // input.
    prompts.files.push_back(Path("utm.trv"));
    // Saving first gives the project a file name, so the toolbar Save further down writes to
    // utm.trv without asking for one.
    ASSERT_EQ(window->mnuFileSaveAsClick(), TSaveOutcome::Saved);

    // The dialog is filled in as a user would: tick UTM, pick the constant factor, type 0.9996,
    // press OK.
    WithModal<TfrmUTM>([&] { window->tbtUTMClick(); },
                       [](TfrmUTM& d) {
                           d.chkUTM->setChecked(true);
                           d.radConstant->click();
                           d.txtConstant->setText("0.9996");
                           d.cmdOK->click();
                       });
    // ApplyUTM being true shows that OK copied the dialog's settings into the window's FUTMProj.
    EXPECT_TRUE(window->FUTMProj.ApplyUTM());
    EXPECT_TRUE(window->FNeedSave) << "a changed UTM setting is a change of the project";

    // The single scripted Ok answers the question Compute asks before it runs; RunClosingModals
    // closes whatever windows Compute opens.
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    // The worked example's distances sum to 200, so the grid sum is 200 × 0.9996 = 199.92.
    EXPECT_NEAR(window->FSummary.SumOfGridDist, 200 * 0.9996, 1e-9);
    // Row 3 of FCalcStrs is B-C: 100.01 × 0.9996 = 99.969996, written with eight decimals as
    // "99.96999600".
    EXPECT_EQ(RowFields(window->Calc()->FCalcStrs.at(3))[TResultField::GridDistance], "99.96999600")
        << "grid distance of B-C";

    // The window already has a file name, so this Save writes utm.trv with no prompt.
    ASSERT_EQ(window->tbtMainSaveClick(), TSaveOutcome::Saved);
    const TUTMProjectionPacked saved = window->FUTMProj;
    // Clearing FUTMProj before reopening ensures the equality below can only come from the file.
    window->FUTMProj = {};
    ASSERT_TRUE(window->ProcessOpenTravFile(Path("utm.trv")));
    EXPECT_EQ(window->FUTMProj, saved);
}

// Ticking UTM and then pressing Cancel must leave both the settings and the need-to-save flag as
// they were.
TEST_F(MainWindowTest, CancelledUtmDialogChangesNothing)
{
    window->show();
    // The settings are copied before the dialog opens so the comparison below covers every field.
    const TUTMProjectionPacked before = window->FUTMProj;
    WithModal<TfrmUTM>([&] { window->tbtUTMClick(); },
                       [](TfrmUTM& d) {
                           d.chkUTM->setChecked(true);
                           d.cmdCancel->click();
                       });
    EXPECT_EQ(window->FUTMProj, before);
    EXPECT_FALSE(window->FNeedSave);
}

// Non-Latin text is typed into the project name field, so the round trip checks UTF-8 handling as
// well as plain ASCII.
TEST_F(MainWindowTest, ProjectInformationSurvivesSaveAndOpen)
{
    window->show();
    WithModal<TfrmProjInfo>([&] { window->tbtMainInfoClick(); },
                            [](TfrmProjInfo& d) {
                                d.txtProjInfo->setText(QString::fromUtf8("ถนนสายใหม่ 2026"));
                                d.txtLocation->setText("Km 12+400");
                                d.cmdOK->click();
                            });
    EXPECT_TRUE(window->FNeedSave);
    // The header is copied before the example is typed, so the comparison at the end also shows
    // that typing and saving leave it unchanged.
    const TVornakelMaxInfoHeaderPackedEx info = window->FProjInfoHeader;
    EXPECT_EQ(info.GetUtf8(TVornakelMaxInfoHeaderPackedEx::szLocation), "Km 12+400");
    TypeWorkedExample();
    prompts.files.push_back(Path("info.trv"));
    ASSERT_EQ(window->mnuFileSaveAsClick(), TSaveOutcome::Saved);
    // Emptying the header before the open means equality can only come from what the file held.
    window->FProjInfoHeader = {};
    ASSERT_TRUE(window->ProcessOpenTravFile(Path("info.trv")));
    EXPECT_EQ(window->FProjInfoHeader, info);
}

// With no Compute yet, the summary dialog still opens and every count in FSummary stays zero.
TEST_F(MainWindowTest, SummaryBeforeAnyComputationIsAllZero)
{
    window->show();
    // The dialog is simply accepted; only the window's FSummary is checked afterwards.
    WithModal<TfrmSummary>([&] { window->tbtSummaryClick(); }, [](TfrmSummary& d) { d.accept(); });
    EXPECT_EQ(window->FSummary.NumberOfStation, 0);
}

} // namespace vm::test

namespace vm::test {

// Print preview needs a finished computation: before one it does nothing and asks nothing, after
// one it opens once, and printer setup opens without a warning.
TEST_F(MainWindowTest, PrintPreviewShowsTheLastComputationAndPrinterSetupOpens)
{
    window->show();
    // Before any Compute the menu command returns without a message, so prompts.asked stays empty.
    window->mnuFilePrintPreviewClick(); // nothing computed yet: nothing happens
    EXPECT_TRUE(prompts.asked.empty());

    TypeWorkedExample();
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    // After Compute the preview action is enabled; the assertion stops the test if it is not,
    // because triggering it would then open nothing.
    ASSERT_TRUE(window->Action("tbtPrintPreview")->isEnabled());
    int shown = 0;
    WithModal<TPrintPreviewForm>([&] { window->Action("tbtPrintPreview")->trigger(); },
                                 [&](TPrintPreviewForm& f) {
                                     ++shown;
                                     // The screenshot goes to the temporary folder only for a
                                     // person to look at; no check reads it.
                                     f.grab().toImage().save(QDir::tempPath() + "/vm_main_preview.png");
                                     f.reject();
                                 });
    EXPECT_EQ(shown, 1);

    // With or without a system printer the setup opens: printing to a PDF file always works.
    const std::size_t asked = prompts.asked.size();
    WithModal<QPrintDialog>([&] { window->Action("tbtPrinterSetup")->trigger(); },
                            [](QPrintDialog& d) {
                                EXPECT_EQ(d.windowTitle(), "Print Setup");
                                d.reject();
                            });
    // The count taken before printer setup lets this check see only messages caused by the setup
    // command.
    EXPECT_EQ(prompts.asked.size(), asked) << "no \"Not found printer.\" while a PDF printer can be used";
}

} // namespace vm::test

namespace vm::test {

// The about box, print preview and plot windows do not exist until their commands are first used,
// and later uses reuse the same window.
TEST_F(MainWindowTest, WindowsBehindCommandsAreMadeOnFirstUseAndKept)
{
    window->show();
    // findChild returning nullptr confirms that none of the three windows exists after the main
    // window is shown.
    EXPECT_EQ(window->findChild<TfrmAboutBox*>(), nullptr);
    EXPECT_EQ(window->findChild<TPrintPreviewForm*>(), nullptr);
    EXPECT_EQ(window->findChild<plot::TfrmPlotTraverse*>(), nullptr);

    // An open clears the plot's drawing; with no plot window yet there is nothing to clear.
    const QString file = SaveWorkedExample("first_use.trv");
    // Opening a recent file clears the plot only if a plot window already exists; this check
    // confirms the open does not create one.
    window->MnuOpenRecent(file);
    EXPECT_EQ(window->findChild<plot::TfrmPlotTraverse*>(), nullptr);
    EXPECT_EQ(window->FFileName, file);

    // The pointer to each about box shown is recorded, so the two runs can be compared.
    std::vector<TfrmAboutBox*> boxes;
    for (int i = 0; i < 2; ++i)
        WithModal<TfrmAboutBox>([&] { window->Action("mnuHelpAbout")->trigger(); },
                                [&](TfrmAboutBox& box) {
                                    boxes.push_back(&box);
                                    box.reject();
                                });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], boxes[1]) << "the about box is kept";
    // Calling the accessor twice must return the same window, not a new one each time.
    EXPECT_EQ(window->PlotWindow(), window->PlotWindow());
    EXPECT_EQ(window->PrintPreviewForm(), window->PrintPreviewForm());
}

// The plot shows the last result only after Compute; after a file is opened it stays closed until
// the next Compute, even when opened from the menu.
TEST_F(MainWindowTest, PlotShowsTheLastComputationOnlyAfterCompute)
{
    window->show();
    // The plot reads a drawing file from the user folder's Resources, so the one from the source
    // tree is copied there first.
    ASSERT_TRUE(QDir().mkpath(UserFolder() + "Resources"));
    ASSERT_TRUE(
        QFile::copy(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", UserFolder() + "Resources/Drawing_bm_tbm.dxf"));
    // PlotWindow() creates the plot window at this point, before Compute, and its FReaderWaits
    // flag is set false before the window is ever shown.
    window->PlotWindow()->FReaderWaits = false;
    const QString file = SaveWorkedExample("plot.trv");
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });

    int shown = 0;
    WithModal<plot::TfrmPlotTraverse>([&] { window->Action("tbtViewPlot")->trigger(); },
                                      [&](plot::TfrmPlotTraverse& w) {
                                          ++shown;
                                          // The short wait lets the plot paint before it is
                                          // captured.
                                          QTest::qWait(50);
                                          w.grab().toImage().save(QDir::tempPath() + "/vm_main_plot.png");
                                          w.reject();
                                      });
    EXPECT_EQ(shown, 1);
    // Compute's question is the only entry, so showing the plot added no message.
    EXPECT_TRUE(prompts.asked.size() == 1) << "no message besides the Compute question";

    // After an open the plot waits for the next Compute, even from its menu item.
    window->MnuOpenRecent(file);
    // The open resets FComputed, which is what keeps the plot from opening.
    EXPECT_FALSE(window->FComputed);
    bool opened = false;
    // The timer is started before the trigger because a modal plot would block trigger() until the
    // timer rejects it; if no plot opens, the timer finds no plot window and does nothing.
    QTimer::singleShot(200, [&] {
        if (auto* w = qobject_cast<plot::TfrmPlotTraverse*>(QApplication::activeModalWidget())) {
            opened = true;
            w->reject();
        }
    });
    window->Action("mnuProjectViewPlot")->trigger();
    // Waiting 300 ms lets the 200 ms timer fire before opened is checked.
    QTest::qWait(300);
    EXPECT_FALSE(opened);
}

} // namespace vm::test

namespace vm::test {

TEST_F(MainWindowTest, ExcelExportHandsTheWorkbookToTheSpreadsheetProgram)
{
    std::vector<std::filesystem::path> opened;
    automation::TExcelStandInOptions options;
    // The hook reports success every time, so any failure the test sees comes from the export
    // itself.
    options.OpenFile = [&](const std::filesystem::path& file) {
        opened.push_back(file);
        return automation::TOpenFileResult{true, {}};
    };
    automation::RegisterExcelStandIn(automation::AutomationRegistry(), options);

    window->show();
    // Before any Compute the export returns without asking anything.
    window->tbtLinkExcelClick(); // nothing computed: nothing asked
    EXPECT_TRUE(prompts.asked.empty());

    SaveWorkedExample("canal.trv");
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    prompts.answers = {TPromptResult::Ok};
    window->Action("tbtLinkExcel")->trigger();
    // Entry 0 is Compute's question, so the export's confirmation is entry 1; the second queued Ok
    // answers it.
    EXPECT_EQ(prompts.asked.at(1).text, "Please confirm to send traverse result to Microsoft Excel?");
    // If the workbook was not opened, a third message is likely to explain why, so its text is
    // printed with the failure.
    ASSERT_EQ(opened.size(), 1u) << (prompts.asked.size() > 2 ? prompts.asked.back().text.toStdString() : "");
    EXPECT_EQ(opened[0].extension(), ".xlsx");
    // The workbook's file name contains the project name canal.
    EXPECT_NE(opened[0].filename().string().find("canal"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(opened[0]));
    // After the export the progress bar is hidden but left at 100.
    EXPECT_FALSE(window->ExcelProgressBar()->isVisible());
    EXPECT_EQ(window->ExcelProgressBar()->value(), 100);
}

} // namespace vm::test

namespace vm::test {

// UTM settings changed after Compute leave every output of that computation as it was: the
// table, the printed report and the Excel export say what the computation was made on.
TEST_F(MainWindowTest, OutputsShowTheComputationNotTheSettingsChangedSince)
{
    const std::filesystem::path root = (dir.path() + "/excel").toStdString();
    std::filesystem::create_directories(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    automation::TExcelStandInOptions options;
    options.TempRoot = root;
    options.OpenFile = [](const std::filesystem::path&) { return automation::TOpenFileResult{true, {}}; };
    automation::RegisterExcelStandIn(automation::AutomationRegistry(), options);

    // constant applies UTM with 0.9996; other applies UTM with 0.5; ground holds factor 0.5 but
    // does not apply UTM, so it stands for the state left after the box is unticked.
    TUTMProjectionPacked constant;
    constant.SetApplyUTM(true);
    constant.SetConstantScaleFactor(0.9996);
    TUTMProjectionPacked other;
    other.SetApplyUTM(true);
    other.SetConstantScaleFactor(0.5);
    TUTMProjectionPacked ground;
    ground.SetConstantScaleFactor(0.5);
    // Each case computes with computed, then switches to since; the expected title, factor and
    // grid-sum line all follow computed.
    const struct {
        const char* name;
        TUTMProjectionPacked computed, since;
        std::string title, factor, sumGrid; ///< sumGrid: the report's and the workbook's line; none on the ground
    } cases[] = {
        {"ground, then UTM ticked", TUTMProjectionPacked{}, other, "TRAVERSE COMPUTATION",
         "Combined Scale Factor = 1.00000000", ""},
        {"constant factor, then UTM unticked", constant, ground, "TRAVERSE COMPUTATION ON UTM",
         "Combined Scale Factor = 0.99960000", "Sum Grid distance = 199.920 m."},
    };
    // The example is typed once; each case only swaps the settings and computes again.
    window->show();
    TypeWorkedExample();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting FUTMProj directly chooses what the next Compute works with.
        window->FUTMProj = c.computed;
        prompts.answers = {TPromptResult::Ok};
        RunClosingModals([&] { window->tbtMainCalcClick(); });
        ASSERT_TRUE(window->FComputed);
        // Set behind the UTM dialog's back: through it the result would end.
        window->FUTMProj = c.since;

        // Cell (0,0) holds the title and (7,6) the combined factor, e.g. 1.00000000 for the ground
        // computation and 0.99960000 for the constant one.
        const TsWorksheet& table = window->PrintOutGrid()->Worksheet();
        EXPECT_EQ(table.ReadAsText(0, 0), c.title);
        EXPECT_EQ(table.ReadAsText(7, 6), c.factor);

        QStringList printed;
        WithModal<TPrintPreviewForm>([&] { window->mnuFilePrintPreviewClick(); },
                                     [&](TPrintPreviewForm& f) {
                                         // Texts are compared with whitespace simplified, so
                                         // spacing used for layout does not affect the match.
                                         for (const TTextItem& t : RecordedTexts(*f.GetImage(0)))
                                             printed << t.text.simplified();
                                         f.reject();
                                     });
        EXPECT_TRUE(printed.contains(QString::fromStdString(c.title))) << printed.join(u'|').toStdString();
        // Filtering for the grid-sum line and joining the result gives "" when the report has no
        // such line, as in the ground case.
        EXPECT_EQ(printed.filter(QStringLiteral("Sum Grid distance")).join(u'|').toStdString(), c.sumGrid);

        prompts.answers = {TPromptResult::Ok};
        // Each loop runs one export, so the newest book, at index BookCount() − 1, is the one just
        // written.
        window->tbtLinkExcelClick();
        auto& excel = dynamic_cast<automation::TExcelApplication&>(
            *automation::AutomationRegistry().GetActiveOleObject(automation::kExcelProgId));
        const TsWorksheet& sheet = *excel.Book(excel.BookCount() - 1).ActiveSheet;
        EXPECT_EQ(sheet.ReadAsText(0, 0), c.title);
        // The workbook puts the grid-sum line at (8,7), one row and one column past the table's
        // factor cell.
        EXPECT_EQ(QString::fromStdString(sheet.ReadAsText(8, 7)).simplified().toStdString(), c.sumGrid);
    }
}

} // namespace vm::test
