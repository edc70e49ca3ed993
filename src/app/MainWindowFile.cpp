// File commands: New, Open, Save, Save As, recent files, the command-line file and closing.
// They guard the user's work: a file is read completely before anything of the window changes;
// a failed write is reported and keeps the unsaved-changes flag; Save of a file that has
// vanished becomes Save As; a save that fails or is cancelled keeps the window open when
// closing; a project file whose grid lines were cut, whose version text or line count is
// damaged, or whose lines hold more than the grid shows, opens with a warning and counts as
// changed. New, Open and a recent file ask about unsaved changes as
// closing does, and an open project is unchanged. Save asks before it replaces a file that
// another program or instance saved since.

#include "app/MainWindow.h"

#include "app/CalcMemo.h"
#include "app/StatusPanels.h"
#include "app/TravGrid.h"
#include "plot/PlotTraverse.h"
#include "plot/Zoomer.h"
#include "project/BlockFile.h"
#include "settings/RecentFiles.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

namespace vm {

namespace {

std::filesystem::path ToPath(const QString& s)
{
    return std::filesystem::path(QFile::encodeName(s).toStdString());
}

QString OlderVersionText(const TVornakelMaxAppHeaderPacked& header)
{
    return QString::fromUtf8("ไฟล์วงรอบจัดเก็บด้วย Vornakel Max รุ่น ") +
           QString::fromStdString(header.Get(TVornakelMaxAppHeaderPacked::szFileVersion)) +
           QString::fromUtf8(" การจัดเก็บครั้งต่อไปจะถูกปรับเป็นรุ่นปัจจุบัน");
}

/// A file that is no project of ours; a project that is cut short or damaged is not one of them.
bool IsNotProjectFile(TProjectError e)
{
    return e == TProjectError::NotProjectFile || e == TProjectError::OldReaderRefused;
}

} // namespace

QString TfrmMain::CurrentVersionText() const
{
    return QString::fromUtf8("ไฟล์วงรอบจัดเก็บด้วย Vornakel Max ฟอร์แม็ตของไฟล์รุ่น ") +
           QString::asprintf("%4.2f", FFileDataVersion) + QString::fromUtf8("  เป็นรุ่นปัจจุบันล่าสุดแล้ว");
}

bool TfrmMain::AskSaveChanges(const QString& question)
{
    FTravGrid->CommitEditor();
    if (!FNeedSave)
        return true;
    switch (Prompts().Message(this, QApplication::applicationName(), question, TPromptIcon::Information,
                              TPromptButtons::YesNoCancel)) {
    case TPromptResult::Yes:
        return tbtMainSaveClick() == TSaveOutcome::Saved;
    case TPromptResult::No:
        return true;
    default:
        return false;
    }
}

void TfrmMain::InitializeNewInstance()
{
    if (!AskSaveChanges("The data has been changed. Do you want to save before starting a new project?"))
        return;
    FMemoBox1.reset();
    FCalcInfo.clear();
    FCalc = NewComputation();
    SetCaption();
    FStatus->SetText(0, {});
    FTravGrid->Clear();
    FTravGrid->ClearContents();
    FTravGrid->WalkHomeOrigin();
    ShowInputTab();
    FFileName.clear();
    FFileStamp = {};
    FNeedSave = false; // the user saved or chose to leave the changes
    SetComputed(false);
}

void TfrmMain::tbtMainOpenClick()
{
    if (!AskSaveChanges("The data has been changed. Do you want to save before opening another project?"))
        return;
    const QString path = Prompts().OpenFileName(this, "Open Vornakel Max file...", QFileInfo(FFileName).path(),
                                                "Vornakel Max  (*.trv *.TRV);;All files (*)");
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (ProcessOpenTravFile(path))
        FMRU->AddToRecent(FFileName);
}

bool TfrmMain::ProcessOpenTravFile(const QString& name)
{
    // The caption, the recent list and later saves need the file wherever the program runs.
    const QString fileName = QFileInfo(name).absoluteFilePath();
    const TFileStamp stamp = TFileStamp::Of(ToPath(fileName)); // before the read: a change during it counts
    TBlockFileReadWrite file(ToPath(fileName));
    const TProjectStatus status = file.ReadTraverseFile();
    if (!status.Ok()) {
        if (IsNotProjectFile(status.Error))
            Prompts().Message(this, QApplication::applicationName(), fileName + " is not format of Vornakel Max.");
        else if (status.Error == TProjectError::TooShort)
            Prompts().Message(this, QApplication::applicationName(),
                              "Cannot open " + fileName + ": the project file is cut short (" +
                                  QString::fromStdString(status.Detail) + ").",
                              TPromptIcon::Error);
        else if (status.Error == TProjectError::BadRecordValue || status.Error == TProjectError::DamagedVersion ||
                 status.Error == TProjectError::BadGridLines)
            Prompts().Message(this, QApplication::applicationName(),
                              "Cannot open " + fileName + ": " + QString::fromStdString(status.Detail) + ".",
                              TPromptIcon::Error);
        else
            Prompts().Message(this, QApplication::applicationName(),
                              "Cannot read " + fileName + ".\n" + QString::fromStdString(status.Detail),
                              TPromptIcon::Error);
        return false;
    }

    const QString shortName = QFileInfo(fileName).fileName();
    FFileName = fileName;
    FFileStamp = stamp;
    FVerInfo = file.GetFileAppHeader();
    FProjInfoHeader = file.FProjInfoHeadEx;
    FUTMProj = file.FUTMProj;
    FDatumInfo = file.FDatumInfo;
    FTravGrid->ClearContents();
    FTravGrid->AssignLineStrings(file.FGridCells);
    FTrvFileVersion = file.FVersion;
    SetCaption(" - " + FFileName);
    FStatus->SetText(0, QString::fromUtf8("เปิดไฟล์ :  ") + shortName + QString::fromUtf8("  สำเร็จเรียบร้อย"));
    FStatus->SetText(2, FTrvFileVersion < FCurVersion ? OlderVersionText(FVerInfo) : CurrentVersionText());
    FszShortFileName = shortName;
    if (frmPlotTraverse)
        frmPlotTraverse->CadWin()->ClearCanvas();
    SetComputed(false);
    FNeedSave = false;
    FTravGrid->WalkHomeOrigin();
    ShowInputTab();

    if (!file.FLineStatus.Ok()) {
        // A Save writes the lines shown and a count that fits them: not what the file holds.
        FNeedSave = true;
        Prompts().Message(this, QApplication::applicationName(),
                          "Some grid lines of " + fileName + " are missing (" +
                              QString::fromStdString(file.FLineStatus.Detail) +
                              "): the lines before them are shown. Check the traverse before you save it.",
                          TPromptIcon::Warning);
    }
    if (!file.FRecordStatus.Ok()) {
        // The defaults are not what the file holds: saving them is a change.
        FNeedSave = true;
        Prompts().Message(this, QApplication::applicationName(),
                          "The project file " + fileName +
                              " holds damaged values: " + QString::fromStdString(file.FRecordStatus.Detail) +
                              ". Check the UTM settings before you compute or save.",
                          TPromptIcon::Warning);
    }
    if (!file.FLayoutStatus.Ok()) {
        // What a Save writes differs from the file: the version text or the line count is new.
        FNeedSave = true;
        Prompts().Message(this, QApplication::applicationName(),
                          "The project file " + fileName +
                              " is damaged: " + QString::fromStdString(file.FLayoutStatus.Detail) +
                              ". Check the traverse before you compute or save.",
                          TPromptIcon::Warning);
    }
    if (!file.FUnshownStatus.Ok()) {
        // The grid holds less than the file: a Save writes it without what was not read.
        FNeedSave = true;
        Prompts().Message(this, QApplication::applicationName(),
                          "The project file " + fileName + " holds more than the grid can show: " +
                              QString::fromStdString(file.FUnshownStatus.Detail) + ".",
                          TPromptIcon::Warning);
    }
    return true;
}

void TfrmMain::MnuOpenRecent(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile() ||
        !AskSaveChanges("The data has been changed. Do you want to save before opening another project?"))
        return;
    ProcessOpenTravFile(fileName); // sets the caption itself, only when it succeeds
}

void TfrmMain::OpenFile(const QString& fileName)
{
    if (ProcessOpenTravFile(fileName))
        setWindowTitle("Vornakel Max V" +
                       QString::fromStdString(FCurAppHeader.Get(TVornakelMaxAppHeaderPacked::szFileVersion)) + " " +
                       FFileName);
}

TSaveOutcome TfrmMain::WriteProject(const QString& path)
{
    TBlockFileReadWrite file(ToPath(path));
    file.SetCurAppHeader(FCurAppHeader);
    file.FDatumInfo = FDatumInfo;
    file.FUTMProj = FUTMProj;
    file.FProjInfoHeadEx = FProjInfoHeader;
    const std::vector<std::string>& lines = FTravGrid->GetRowStrings();
    file.AssignLineStrings(lines);
    const TProjectStatus status = file.WriteTraverseFile();
    if (!status.Ok()) {
        // The save's own sentence names the file and the reason; a grid too large for the format
        // is found before any file is touched.
        const QString text = status.Error == TProjectError::LineTooLong
                                 ? "Cannot save \"" + path + "\": the grid is too large for a project file (" +
                                       QString::fromStdString(status.Detail) + ")."
                                 : QString::fromStdString(status.Detail);
        Prompts().Message(this, QApplication::applicationName(), text, TPromptIcon::Error);
        return TSaveOutcome::Failed;
    }
    // The file now holds what is on screen, in the current format, and is found again from the
    // recent list (a new project from its first save).
    FFileStamp = TFileStamp::Of(ToPath(path));
    FMRU->AddToRecent(path);
    FNeedSave = false;
    FVerInfo = FCurAppHeader;
    FTrvFileVersion = FCurVersion;
    return TSaveOutcome::Saved;
}

bool TfrmMain::ConfirmOverwriteChangedFile()
{
    if (!FFileStamp.exists || TFileStamp::Of(ToPath(FFileName)) == FFileStamp)
        return true;
    const QString text = "\"" + FFileName +
                         "\" has been changed on disk since it was opened or last saved here, by another program "
                         "or another Vornakel Max window.\nDo you want to replace it with this project? (Cancel keeps "
                         "it; Save As... saves this project under another name.)";
    return Prompts().Message(this, QApplication::applicationName(), text, TPromptIcon::Warning,
                             TPromptButtons::YesCancelDefaultCancel) == TPromptResult::Yes;
}

TSaveOutcome TfrmMain::tbtMainSaveClick()
{
    FSaveCancel = false;
    // Without a file, or when the file has gone since it was opened, the user picks a place.
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName))
        return mnuFileSaveAsClick();
    if (!ConfirmOverwriteChangedFile()) {
        FSaveCancel = true;
        return TSaveOutcome::Cancelled;
    }

    const bool ask = FFileDataVersion > FTrvFileVersion;
    if (ask) {
        const QString text = "Data file version is " + QString::asprintf("%4.2f", FFileDataVersion) + "\r" +
                             "But the \"" + FFileName + "\" was saved from version " +
                             QString::fromStdString(FVerInfo.Get(TVornakelMaxAppHeaderPacked::szFileVersion)) + "." +
                             "\r" + "Do you want to save to a new version?";
        if (Prompts().Message(this, "Data file need to save to a new version.", text, TPromptIcon::Confirmation,
                              TPromptButtons::YesCancel) != TPromptResult::Yes) {
            FSaveCancel = true;
            return TSaveOutcome::Cancelled;
        }
    }
    const TSaveOutcome outcome = WriteProject(FFileName);
    if (outcome != TSaveOutcome::Saved)
        return outcome;
    if (ask)
        FStatus->SetText(2, CurrentVersionText());
    return TSaveOutcome::Saved;
}

TSaveOutcome TfrmMain::mnuFileSaveAsClick()
{
    FSaveCancel = false;
    const QString path = Prompts().SaveFileName(this, "Save as Vornakel Max.", QFileInfo(FFileName).path(),
                                                "Vornakel Max (*.trv *.TRV)", nullptr, "trv");
    if (path.isEmpty()) {
        FSaveCancel = true;
        return TSaveOutcome::Cancelled;
    }
    const TSaveOutcome outcome = WriteProject(path);
    if (outcome != TSaveOutcome::Saved)
        return outcome;
    FStatus->SetText(2, CurrentVersionText());
    FStatus->SetText(0, QString::fromUtf8("จัดเก็บไฟล์  : ") + path + QString::fromUtf8(" เรียบร้อยแล้ว"));
    FFileName = path;
    SetCaption(" - " + FFileName);
    FszShortFileName = QFileInfo(path).fileName();
    return TSaveOutcome::Saved;
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    bool close = false;
    RunCommand([&] { close = AskSaveChanges("The data has been changed. Do you want to save before exiting?"); });
    if (close)
        e->accept();
    else
        e->ignore();
}

} // namespace vm
