// Compute, the computation log and the spreadsheet file. The new computation is built aside and
// swapped in only when it ran to the end, so an error or a traverse that cannot be computed
// leaves the previous result, table and buttons as they were.

#include "app/MainWindow.h"

#include "app/CalcMemo.h"
#include "app/TravGrid.h"
#include "report/PrintOutSpreadSheet.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

namespace vm {

namespace {

/// The hourglass for the length of a command, restored on every path.
class TBusyCursor {
  public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { Release(); }
    void Release()
    {
        if (FActive)
            QApplication::restoreOverrideCursor();
        FActive = false;
    }

  private:
    bool FActive = true;
};

/// The save dialog adds the extension of the chosen filter's pattern to a name typed without one.
struct TSheetFilter {
    const char* text;
    TsSpreadsheetFormat format;
};

const TSheetFilter kSheetFilters[] = {
    {"Excel XML spreadsheet (*.xlsx)", TsSpreadsheetFormat::sfOOXML},
    {"Excel 97-2003 spreadsheets (*.xls)", TsSpreadsheetFormat::sfExcel8},
    {"Excel 5 spreadsheet (*.xls)", TsSpreadsheetFormat::sfExcel5},
    {"Excel 2.1 spreadsheets (*.xls)", TsSpreadsheetFormat::sfExcel2},
    {"LibreOffice/OpenOffice spreadsheet (*.ods)", TsSpreadsheetFormat::sfOpenDocument},
    {"Comma-delimited files (*.csv)", TsSpreadsheetFormat::sfCSV},
    {"WikiTable (WikiMedia-Format, *.wikitable_wikimedia)", TsSpreadsheetFormat::sfWikiTable_WikiMedia},
};

} // namespace

void TfrmMain::tbtMainCalcClick()
{
    if (Prompts().Message(this, QApplication::applicationName(), "Please confirm to compute traverse?",
                          TPromptIcon::Information, TPromptButtons::OkCancel) != TPromptResult::Ok)
        return;
    const TComputeOutcome outcome = ComputeAndFillTable();
    if (outcome.Cell) {
        ReportCellError(outcome.Cell->Col, outcome.Cell->Row, outcome.Reason);
        return;
    }
    if (!outcome.Ok()) {
        Prompts().Message(this, QApplication::applicationName(),
                          "The traverse cannot be computed.\n" + QString::fromStdString(outcome.Reason),
                          TPromptIcon::Warning);
        return;
    }
    MemoBox()->Execute(FCalcInfo);
}

TComputeOutcome TfrmMain::ComputeAndFillTable()
{
    TBusyCursor busy;
    auto calc = NewComputation();
    QStringList log;
    calc->FOnProgress = [&log](TComputation&, std::string& msg) { log.append(QString::fromStdString(msg)); };
    calc->FszFileName = FFileName.toStdString();
    calc->FInfoHeader = FProjInfoHeader;
    FTravGrid->Clear();
    TInputAnalysis analysis(FTravGrid->NumberFormat());
    analysis.FTraverseType = FTravGrid->FTraverseType;
    const TComputeOutcome outcome =
        ComputeTraverse(*calc, analysis, FTravGrid->GetContainerArray(), FTravGrid->InputList(), FUTMProj, FDatumInfo);
    FTravGrid->FTraverseType = analysis.FTraverseType;
    if (!outcome.Ok())
        return outcome;

    FCalc = std::move(calc);
    FCalcInfo = log;
    FSummary = FCalc->FSummary;
    TPrintOutSpreadSheet* table = PrintOutGrid();
    table->ClearContents();
    table->BeginUpdate();
    table->SetInfoHeader(FProjInfoHeader);
    table->SetSummaryResult(FSummary);
    table->SetRowStrings(&FCalc->FCalcValues);
    table->FillAndFormatHeaders();
    busy.Release();
    table->EndUpdate();
    FPageControl->setCurrentIndex(1);
    SetComputed(true);
    return outcome;
}

void TfrmMain::tbtMemoClick()
{
    MemoBox()->Execute(ResultOutOfDate() ? QStringList{OutOfDateText(), QString()} + FCalcInfo : FCalcInfo);
}

void TfrmMain::mnuSaveAsSpreadSheetClick()
{
    if (!FComputed)
        return;
    QStringList filters;
    for (const TSheetFilter& f : kSheetFilters)
        filters << f.text;
    QString chosen = filters.first();
    const QString path = Prompts().SaveFileName(this, "Save Traverse result file as", QFileInfo(FFileName).path(),
                                                filters.join(";;"), &chosen, "xlsx");
    if (path.isEmpty())
        return;
    const qsizetype index = std::max<qsizetype>(0, filters.indexOf(chosen));
    const TSheetFilter& filter = kSheetFilters[index];

    // The hourglass only while writing: over the file dialog it would hide the pointer.
    TBusyCursor busy;
    const TsSaveResult result =
        PrintOutGrid()->SaveToSpreadsheetFile(QFile::encodeName(path).toStdString(), filter.format);
    busy.Release();
    if (result.Ok() && !result.Warning.empty()) // saved, but not every character could be kept
        Prompts().Message(this, QApplication::applicationName(),
                          QString("File %1 has been saved, but %2").arg(path, QString::fromStdString(result.Warning)),
                          TPromptIcon::Warning, TPromptButtons::Ok);
    else if (result.Ok())
        Prompts().Message(this, QApplication::applicationName(),
                          QString("File %1 has been saved completely.").arg(path));
    else
        Prompts().Message(this, QApplication::applicationName(),
                          "File handling error occurred. Details: " + QString::fromStdString(result.Detail),
                          TPromptIcon::Error, TPromptButtons::Ok);
}

} // namespace vm
