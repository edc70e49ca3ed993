#pragma once
// The main window: menus, toolbar, the input and computation tabs, the owner-drawn status bar,
// the records of the open project and the file, compute and hand-off commands.

#include "base/FileStamp.h"
#include "model/Computation.h"
#include "model/Records.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QToolBar;

namespace vm {

namespace plot {
class TfrmPlotTraverse;
}

class TCalcMemoBox;
class TExcelAutomation;
class TMRUMenuManager;
class TPrintOutSpreadSheet;
class TPrintPreviewForm;
class TProgressBar3D;
class TStatusPanels;
class TTravGrid;
class TfrmAboutBox;
class TfrmProjInfo;
class TfrmSummary;
class TfrmUTM;

/// What a save achieved; anything but Saved keeps the window open when closing.
enum class TSaveOutcome { Saved, Cancelled, Failed };

/// The main window's first geometry (logical pixels, without the frame): the design size, made
/// smaller where it and the window manager's `frame` would not fit in `available` (the screen
/// without its panels), and centred there.
QRect FitWindowToScreen(QSize design, QRect available, QMargins frame);

class TfrmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // --- file commands ------------------------------------------------------------------
    void InitializeNewInstance();
    void tbtMainOpenClick();
    /// Reads one project file into the window; on failure nothing changes and the user is told.
    bool ProcessOpenTravFile(const QString& fileName);
    void MnuOpenRecent(const QString& fileName);
    void OpenFile(const QString& fileName);
    TSaveOutcome tbtMainSaveClick();
    TSaveOutcome mnuFileSaveAsClick();

    // --- compute and results ------------------------------------------------------------
    void tbtMainCalcClick();
    /// Compute without the question and the log window: analyses the grid, computes, and on
    /// success swaps in the new computation and fills the table. Any other outcome leaves
    /// everything as it was.
    TComputeOutcome ComputeAndFillTable();
    void tbtMemoClick();
    void mnuSaveAsSpreadSheetClick();

    // --- settings and summary hand-offs ------------------------------------------------
    void tbtMainInfoClick();
    void tbtUTMClick();
    void tbtSummaryClick();
    void mnuHelpAboutClick();

    // --- window hand-offs ---------------------------------------------------------------
    void tbtViewPlotClick();
    void mnuFilePrintPreviewClick();
    void tbtPrinterSetupClick();
    void tbtLinkExcelClick();
    /// The Excel export's progress: the status-bar bar's position, 0 to 100.
    void UpdateExcelProgressBar(std::int32_t& percent);

    /// The computation's progress event: one log line.
    void DoMessageProgress(TComputation& sender, std::string& message);
    void GridContentChange();

    /// Before a command that replaces the project or closes the window: commits an open cell
    /// editor and, when the project has unsaved changes, asks `question` (Yes, No, Cancel). True
    /// when the command may go on (saved, or the user chose No); false on Cancel or when the save
    /// did not happen.
    bool AskSaveChanges(const QString& question);

    /// The file named on the command line, opened on the first activation.
    void SetCommandLineFile(const QString& path) { FCommandLineFile = path; }

    // State, open to the commands' tests.
    TVornakelMaxAppHeaderPacked FCurAppHeader;
    TVornakelMaxInfoHeaderPackedEx FProjInfoHeader;
    TVornakelMaxAppHeaderPacked FVerInfo;
    TUTMProjectionPacked FUTMProj;
    TDatumInfo FDatumInfo;
    double FCurVersion = 2.75;
    double FTrvFileVersion = 0;
    double FFileDataVersion = 2.5;
    QString FFileName;
    QString FszShortFileName;
    TSummaryResult FSummary;
    bool FStartup = true;
    bool FNeedSave = false;
    bool FSaveCancel = false;
    /// A successful computation's result (its list included) belongs to the cells and settings
    /// on screen; the result commands run only then.
    bool FComputed = false;
    QStringList FCalcInfo;

    TTravGrid* TravGrid1() const { return FTravGrid; }
    /// The computation table on the second tab, made when first shown or filled.
    TPrintOutSpreadSheet* PrintOutGrid();
    TComputation* Calc() const { return FCalc.get(); }
    /// The computation-log box, made on first use and again after New.
    TCalcMemoBox* MemoBox();
    TStatusPanels* StatusPanels() const { return FStatus; }
    TMRUMenuManager* RecentFiles() const { return FMRU; }
    QProgressBar* ExcelProgressBar() const { return ProgressBar1; }
    QTabWidget* PageControl() const { return FPageControl; }
    /// The note above the computation table that says it no longer belongs to the input.
    QLabel* OutOfDateNote() const { return FOutOfDateNote; }
    QToolBar* ToolBar() const { return FToolBar; }
    QAction* Action(const char* name) const;
    /// The print preview and the plot window, made on first use and kept.
    TPrintPreviewForm* PrintPreviewForm();
    plot::TfrmPlotTraverse* PlotWindow();
    bool ResultButtonsEnabled() const;
    /// A computation's result is shown somewhere but no longer belongs to the project on screen.
    bool ResultOutOfDate() const { return FTableFilled && !FComputed; }
    /// What every output of such a result says.
    static QString OutOfDateText();
    /// What the status line says when keys are typed on the computation table: it is read-only,
    /// and Ctrl+Tab reaches the input grid.
    static QString ReadOnlyTableText();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void BuildMenusAndToolbar();
    /// The result commands follow the computation: enabled exactly while its result belongs to
    /// the cells and settings on screen.
    void SetComputed(bool computed);
    /// The input tab with the grid focused, so keys land in its current cell.
    void ShowInputTab();
    /// Moves and shrinks the shown window so that it and its frame lie on its screen's available area.
    void KeepOnScreen();
    void PageChanged(int index);
    /// A cell the computation cannot use: it becomes current and the user is told `text` and
    /// where the cell is in the words of the table.
    void ReportCellError(int col, int row, const std::string& text);
    void SetCaption(const QString& suffix = {});
    QString CurrentVersionText() const;
    /// Runs a command; any error is shown in a message box and the program goes on.
    void RunCommand(const std::function<void()>& command);
    TSaveOutcome WriteProject(const QString& path);
    /// Save over a file that changed on disk since it was opened or last saved here (another
    /// program or instance saved it) only when the user says so. False: the user cancelled.
    bool ConfirmOverwriteChangedFile();
    std::unique_ptr<TComputation> NewComputation();
    TfrmAboutBox* AboutBox();

    TTravGrid* FTravGrid = nullptr;                // child of the first tab
    QWidget* FResultTab = nullptr;                 // the second tab
    TPrintOutSpreadSheet* FPrintOutGrid = nullptr; // made on first use, child of the second tab
    QLabel* FOutOfDateNote = nullptr;              // child of the second tab, above the table
    bool FTableFilled = false;                     ///< the table shows a computation's result
    std::unique_ptr<TComputation> FCalc;
    std::unique_ptr<TCalcMemoBox> FMemoBox1; // made on first use
    std::unique_ptr<TExcelAutomation> ExcelAutomation1;
    TProgressBar3D* FProgressBar = nullptr; // child, hidden
    QProgressBar* ProgressBar1 = nullptr;   // child of the status bar, hidden
    TStatusPanels* FStatus = nullptr;
    TMRUMenuManager* FMRU = nullptr; // child
    QTabWidget* FPageControl = nullptr;
    QToolBar* FToolBar = nullptr;
    QMenu* FRecentMenu = nullptr;
    TfrmProjInfo* frmProjInfo = nullptr; // made on first use, child
    TfrmUTM* frmUTM = nullptr;
    TfrmSummary* frmSummary = nullptr;
    TPrintPreviewForm* FPrintPreviewForm = nullptr;    // made on first use, child
    plot::TfrmPlotTraverse* frmPlotTraverse = nullptr; // made on first use, child
    TfrmAboutBox* frmAboutBox = nullptr;               // made on first use, child
    QString FCommandLineFile;
    TFileStamp FFileStamp;                            ///< of FFileName when it was opened or last saved here
    std::vector<std::pair<QAction*, QString>> FHints; ///< tool button action -> status hint
    std::vector<QAction*> FResultActions;
};

} // namespace vm
