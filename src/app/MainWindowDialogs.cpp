// Hand-offs to the project information, UTM settings and summary dialogs, the about box, the
// plot window, the print preview, the printer setup and the export to a spreadsheet program. The
// windows are made on first use and kept.

#include "app/MainWindow.h"

#include "app/TravGrid.h"
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/ProjInfoDialog.h"
#include "app/dialogs/SummaryDialog.h"
#include "app/dialogs/UtmDialog.h"
#include "plot/PlotTraverse.h"
#include "report/ExcelAutomation.h"
#include "report/PrintPreviewForm.h"
#include "report/ReportPrinter.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>

namespace vm {

void TfrmMain::tbtMainInfoClick()
{
    if (!frmProjInfo)
        frmProjInfo = new TfrmProjInfo(this);
    const TVornakelMaxInfoHeaderPackedEx before = FProjInfoHeader;
    frmProjInfo->Execute(FProjInfoHeader, FNeedSave);
    // The header is printed on every output of the result: a change must reach the file and
    // makes the shown result out of date.
    if (!(FProjInfoHeader == before)) {
        FNeedSave = true;
        SetComputed(false);
    }
}

void TfrmMain::tbtUTMClick()
{
    if (!frmUTM)
        frmUTM = new TfrmUTM(this);
    frmUTM->SetNumberFormat(FTravGrid->NumberFormat());
    frmUTM->FDatum = FDatumInfo;
    frmUTM->SetData(FUTMProj);
    frmUTM->exec();
    // A change of the settings is a change of the project: it must not be lost at exit, and
    // the last result no longer belongs to it.
    if (TakeUtmSettings(*frmUTM, FDatumInfo, FUTMProj)) {
        FNeedSave = true;
        SetComputed(false);
    }
}

void TfrmMain::tbtSummaryClick()
{
    if (!frmSummary)
        frmSummary = new TfrmSummary(this);
    frmSummary->SetNumberFormat(FTravGrid->NumberFormat());
    frmSummary->SetOutOfDateNote(ResultOutOfDate() ? OutOfDateText() : QString());
    frmSummary->Execute(FProjInfoHeader, FSummary);
}

void TfrmMain::mnuHelpAboutClick()
{
    AboutBox()->exec();
}

void TfrmMain::tbtViewPlotClick()
{
    if (!FComputed)
        return;
    plot::TfrmPlotTraverse* plot = PlotWindow();
    plot->FFileName = FFileName;
    plot->SetCalcList(FCalc->FCalcList.get()); // read only, until the next Compute
    plot->exec();
}

void TfrmMain::mnuFilePrintPreviewClick()
{
    if (!FComputed)
        return;
    TPrintPreviewForm* preview = PrintPreviewForm();
    preview->FInfoHeader = FProjInfoHeader;
    preview->FSummary = FSummary;
    preview->SetRows(&FCalc->FCalcValues); // borrowed until the next Compute or New
    preview->FTravFile = FFileName;
    preview->FNumberFormat = FTravGrid->NumberFormat();
    preview->Preview();
    preview->exec();
}

void TfrmMain::tbtPrinterSetupClick()
{
    // The preview's printer, which already carries the stored page setup's orientation: made
    // later, the preview would otherwise overrule the orientation chosen here.
    RunPrinterSetup(this, PrintPreviewForm()->Printer());
}

void TfrmMain::tbtLinkExcelClick()
{
    if (!FComputed)
        return;
    if (Prompts().Message(this, QApplication::applicationName(),
                          "Please confirm to send traverse result to Microsoft Excel?", TPromptIcon::Information,
                          TPromptButtons::OkCancel) != TPromptResult::Ok)
        return;
    const QFileInfo shortName(FszShortFileName);
    const QString base = FszShortFileName.isEmpty() ? QString() : shortName.completeBaseName();
    ExcelAutomation1->FFileName = (base + ".XLS").toStdString();
    ExcelAutomation1->FInfoHeader = FProjInfoHeader;
    ExcelAutomation1->FSummary = FSummary;
    ExcelAutomation1->SetRows(&FCalc->FCalcValues); // borrowed for this run
    ExcelAutomation1->FNumberFormat = FTravGrid->NumberFormat();
    ExcelAutomation1->FAppTitle = QApplication::applicationName().toStdString();
    ProgressBar1->show();
    const TExcelResult result = ExcelAutomation1->Execute();
    ProgressBar1->hide();
    if (!result)
        Prompts().Message(this, QApplication::applicationName(), QString::fromStdString(result.Detail),
                          TPromptIcon::Error);
}

void TfrmMain::UpdateExcelProgressBar(std::int32_t& percent)
{
    ProgressBar1->setValue(percent);
}

} // namespace vm
