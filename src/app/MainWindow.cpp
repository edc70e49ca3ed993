// The main window's construction, layout, status bar, hints and the rules that enable the
// result buttons. The commands live in MainWindowFile.cpp and MainWindowCompute.cpp.

#include "app/MainWindow.h"

#include "app/AppPaths.h"
#include "app/CalcMemo.h"
#include "app/ProgressBar3D.h"
#include "app/StatusPanels.h"
#include "app/ToolIcons.h"
#include "app/TravGrid.h"
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/DialogCommon.h"
#include "model/InputAnalysis.h"
#include "plot/PlotTraverse.h"
#include "report/ExcelAutomation.h"
#include "report/PrintOutSpreadSheet.h"
#include "report/PrintPreviewForm.h"
#include "settings/RecentFiles.h"
#include "ui/ScaleDpi.h"
#include "ui/UserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <map>

namespace vm {

namespace {

struct TToolDef {
    const char* name;
    TToolIcon icon;
    const char* tooltip;
    const char* hint; ///< the Thai status hint
    bool result;      ///< one of the result buttons
};

// In on-screen order; nullptr names are separators.
const TToolDef kTools[] = {
    {"tbtMainNew", TToolIcon::New, "Create new traverse file", "สร้างไฟล์วงรอบใหม่", false},
    {"tbtMainOpen", TToolIcon::Open, "Open traverse file ...", "เปิดไฟล์ข้อมูลวงรอบ...", false},
    {"tbtMainSave", TToolIcon::Save, "Save traverse file", "จัดเก็บข้อมูลวงรอบ...", false},
    {nullptr, {}, nullptr, nullptr, false},
    {"tbtMainInfo", TToolIcon::Info, "Input project information and traverse settings...",
     "แก้ไขข้อมูลวงรอบ ชื่อโครงการ วันที่สำรวจ หมุดออกงานและหมุดบรรจบ", false},
    {nullptr, {}, nullptr, nullptr, false},
    {"tbtUTM", TToolIcon::Utm, "UTM settings...", "ตั้งค่า UTM Projection", false},
    {"tbtMainCalc", TToolIcon::Calc, "Calculate traverse...", "คำนวณและปรับแก้ข้อมูลวงรอบ (ข้อควรจำ ต้องมีสถานีมากกว่า 5 สถานี)",
     false},
    {"tbtMemo", TToolIcon::Memo, "View result of traverse computation...", "ตรวจสอบรายการการคำนวณวงรอบที่ผ่านมา", true},
    {"tbtSummary", TToolIcon::Summary, "Check result and error...", "ตรวจสอบผลลัพธ์รายการคำนวณว่าอยู่ในเกณฑ์หรือไม่", true},
    {"tbtViewPlot", TToolIcon::Plot, "Traverse plot...", "สร้างแผนที่เพื่อแสดงวงรอบ", true},
    {nullptr, {}, nullptr, nullptr, true},
    {"tbtPrinterSetup", TToolIcon::PrinterSetup, "Printer setup...", "ตั้งค่าเครื่องพิมพ์", true},
    {"tbtPrintPreview", TToolIcon::PrintPreview, "Print preview...", "ตรวจดูผลลัพธ์ก่อนจัดพิมพ์", true},
    {nullptr, {}, nullptr, nullptr, true},
    {"tbtSavespreadsheet", TToolIcon::Spreadsheet, "Save to spread sheet",
     "จัดเก็บไฟล์ในรูปแบบ Excel, LibreOffice หรือ  CSV", true},
    {"tbtLinkExcel", TToolIcon::Excel, "Send computation result to Excel...",
     "เชื่อมต่อ Microsoft Excel เพื่อจัดส่งผลลัพธ์รายการคำนวณออกไปแสดงผล", true},
};

/// A window manager's frame as most desktops draw it (title bar and borders), logical pixels.
const QMargins kFrameGuess(4, 36, 4, 4);

} // namespace

QRect FitWindowToScreen(QSize design, QRect available, QMargins frame)
{
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const QSize size = design.boundedTo(room);
    const QSize outer = size.grownBy(frame);
    const QPoint corner = available.topLeft() +
                          QPoint((available.width() - outer.width()) / 2, (available.height() - outer.height()) / 2);
    return {corner + QPoint(frame.left(), frame.top()), size};
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("frmMain");
    FMRU = new TMRUMenuManager(this);
    FMRU->SetMaxRecent(5);
    FMRU->MaxItemLength = 128;
    FMRU->MenuCaptionMask = "(%d) %s";

    FCurAppHeader = MakeProgramAppHeader();

    // Designed 2650 x 1642 at 240 dpi, centred on the screen and never larger than it: on a small
    // or strongly scaled screen the status bar would be cut. The frame is not known before the
    // window is shown; KeepOnScreen corrects the guess then.
    const QSize design(static_cast<int>(DesignToLogical(2650)), static_cast<int>(DesignToLogical(1642)));
    setGeometry(FitWindowToScreen(design, screen()->availableGeometry(), kFrameGuess));

    FPageControl = new QTabWidget(this);
    QFont tabFont = FPageControl->font();
    tabFont.setPointSize(10);
    FPageControl->setFont(tabFont);
    setCentralWidget(FPageControl);

    auto* tab1 = new QWidget(FPageControl);
    FResultTab = new QWidget(FPageControl);
    FPageControl->addTab(tab1, "Input table");
    FPageControl->addTab(FResultTab, "Computation table");
    for (QWidget* tab : {tab1, FResultTab})
        (new QVBoxLayout(tab))->setContentsMargins(0, 0, 0, 0);

    FTravGrid = new TTravGrid(tab1);
    FTravGrid->SetShowHeaders(false);
    FTravGrid->SetNumberFormat(UserNumberFormat());
    FTravGrid->BeginUpdate();
    FTravGrid->FillUnselectedCell();
    FTravGrid->EndUpdate();
    FTravGrid->FOnChange = [this](QObject*) { GridContentChange(); };
    tab1->layout()->addWidget(FTravGrid);

    // The table keeps the last result until the next Compute; after a change it says so.
    FOutOfDateNote = new QLabel(OutOfDateText(), FResultTab);
    FOutOfDateNote->setObjectName("lblOutOfDate");
    FOutOfDateNote->setWordWrap(true);
    FOutOfDateNote->setStyleSheet("QLabel { background: #fff3b0; color: #5a3c00; border: 1px solid #d9a400; "
                                  "padding: 4px 8px; font-weight: bold; }");
    FOutOfDateNote->hide();
    FResultTab->layout()->addWidget(FOutOfDateNote);

    FPageControl->setCurrentIndex(0);
    connect(FPageControl, &QTabWidget::currentChanged, this, &TfrmMain::PageChanged);

    FCalc = NewComputation();
    ExcelAutomation1 = std::make_unique<TExcelAutomation>();
    ExcelAutomation1->FOnProgress = [this](TExcelAutomation&, std::int32_t& percent) {
        UpdateExcelProgressBar(percent);
    };

    FStatus = new TStatusPanels(this);
    statusBar()->addWidget(FStatus, 1);
    statusBar()->setSizeGripEnabled(false);
    ProgressBar1 = new QProgressBar(FStatus);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setGeometry(5, 0, 50, 15);
    ProgressBar1->hide();
    FStatus->SetPanel2Overlay(ProgressBar1);

    FProgressBar = new TProgressBar3D(this);
    FProgressBar->SetBounds(0, 0, 400, 35);
    FProgressBar->hide();

    BuildMenusAndToolbar();
    FMRU->SetMIRecent(FRecentMenu);
    EnsureUserFolder();
    FMRU->SetIniFileName(RecentFilesPath().toStdString());
    FMRU->OnRecent = [this](QObject*, const QString& file) { RunCommand([&] { MnuOpenRecent(file); }); };

    SetComputed(false);
    SetCaption();
    FTravGrid->setFocus();
}

TfrmMain::~TfrmMain() = default;

// The computation table and the windows behind the commands are made on first use and then
// live as long as the main window: none of them is seen before its tab or command, and making
// them with the main window would cost a third of the start-up (the print preview loads the
// printing system).

TPrintOutSpreadSheet* TfrmMain::PrintOutGrid()
{
    if (!FPrintOutGrid) {
        FPrintOutGrid = new TPrintOutSpreadSheet(FResultTab);
        FPrintOutGrid->SetNumberFormat(UserNumberFormat());
        FPrintOutGrid->installEventFilter(this); // keys meant for the input grid
        FResultTab->layout()->addWidget(FPrintOutGrid);
    }
    return FPrintOutGrid;
}

TCalcMemoBox* TfrmMain::MemoBox()
{
    if (!FMemoBox1)
        FMemoBox1 = std::make_unique<TCalcMemoBox>(this);
    return FMemoBox1.get();
}

TfrmAboutBox* TfrmMain::AboutBox()
{
    if (!frmAboutBox)
        frmAboutBox = new TfrmAboutBox(this);
    return frmAboutBox;
}

TPrintPreviewForm* TfrmMain::PrintPreviewForm()
{
    // Reads the stored page setup once, when it is made.
    if (!FPrintPreviewForm)
        FPrintPreviewForm = new TPrintPreviewForm(this, UserFolder());
    return FPrintPreviewForm;
}

plot::TfrmPlotTraverse* TfrmMain::PlotWindow()
{
    if (!frmPlotTraverse)
        frmPlotTraverse = new plot::TfrmPlotTraverse(this, UserFolder());
    return frmPlotTraverse;
}

std::unique_ptr<TComputation> TfrmMain::NewComputation()
{
    auto calc = std::make_unique<TComputation>();
    calc->FOnProgress = [this](TComputation& sender, std::string& msg) { DoMessageProgress(sender, msg); };
    calc->FFormat = FTravGrid ? FTravGrid->NumberFormat() : TNumberFormat{};
    return calc;
}

void TfrmMain::BuildMenusAndToolbar()
{
    auto addAction = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                            std::function<void()> command) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
        return a;
    };

    QMenu* file = menuBar()->addMenu("&File");
    addAction(file, "mnuFileNew", "New", QKeySequence("Ctrl+N"), [this] { InitializeNewInstance(); });
    addAction(file, "mnuFileOpen", "Open...", QKeySequence("Ctrl+O"), [this] { tbtMainOpenClick(); });
    file->addSeparator();
    addAction(file, "mnuFileSave", "Save", QKeySequence("Ctrl+S"), [this] { tbtMainSaveClick(); });
    addAction(file, "mnuFiveSaveAs", "Save As...", QKeySequence("Ctrl+Alt+S"), [this] { mnuFileSaveAsClick(); });
    file->addSeparator();
    FRecentMenu = file->addMenu("Recent");
    FRecentMenu->setObjectName("mnuFileRecent");
    file->addSeparator();
    addAction(file, "mnuFileExit", "E&xit", {}, [this] { close(); });

    // Cut, copy and paste act on the grid's selection as in a spreadsheet, or on the text of an
    // open cell editor, which therefore is not committed first. On the computation table only
    // Copy works, on its selection. The grid's popup menu keeps its own whole-grid cut, copy and
    // paste.
    QMenu* edit = menuBar()->addMenu("&Edit");
    const auto addEditAction = [this, edit](const char* name, const char* caption, const char* key,
                                            std::function<void()> command) {
        QAction* a = edit->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(key));
        connect(a, &QAction::triggered, this, std::move(command));
    };
    addEditAction("mnuEditCut", "Cut", "Ctrl+X", [this] { FTravGrid->CutSelection(); });
    addEditAction("mnuEditCopy", "Copy", "Ctrl+C", [this] {
        if (FPageControl->currentIndex() == 0)
            FTravGrid->CopySelection();
        else if (const std::string text = PrintOutGrid()->SelectionText(); !text.empty())
            QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    });
    addEditAction("mnuEditPaste", "Paste", "Ctrl+V", [this] { FTravGrid->PasteAtSelection(); });

    QMenu* project = menuBar()->addMenu("&Traverse");
    addAction(project, "mnuProjectInfo", "Project Information ...", {}, [this] { tbtMainInfoClick(); });
    addAction(project, "mnuProjectUTM", "UTM settings...", {}, [this] { tbtUTMClick(); });
    project->addSeparator();
    addAction(project, "mnuProjectCalc", "Compute ...", {}, [this] { tbtMainCalcClick(); });
    addAction(project, "mnuProjectProjectInfo", "Computation log ...", {}, [this] { tbtMemoClick(); });
    addAction(project, "mnuProjectCalcResult", "Computation result ...", {}, [this] { tbtSummaryClick(); });
    project->addSeparator();
    addAction(project, "mnuProjectViewPlot", "Traverse plot ...", {}, [this] { tbtViewPlotClick(); });
    project->addSeparator();
    addAction(project, "mnuProjectLinkExcel", "Send result to Microsoft Excel ...", {},
              [this] { tbtLinkExcelClick(); });
    addAction(project, "mnuSaveAsSpreadSheet", "Save result to spreadsheet...", {},
              [this] { mnuSaveAsSpreadSheetClick(); });

    QMenu* help = menuBar()->addMenu("&Help");
    addAction(help, "mnuHelpAbout", "About ...", {}, [this] { mnuHelpAboutClick(); });

    // Ctrl+Tab and Ctrl+Shift+Tab switch between the two tables from the keyboard, wherever the
    // focus is in the window. One key sequence each: X delivers Ctrl+Shift+Tab as Backtab and
    // matches it against several forms, so a second form of the same keys would make it ambiguous.
    auto addTabKeys = [this](const char* name, const QKeySequence& keys, int step) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(keys);
        this->QWidget::addAction(a);
        connect(a, &QAction::triggered, this, [this, step] {
            RunCommand([this, step] {
                const int n = FPageControl->count();
                FPageControl->setCurrentIndex((FPageControl->currentIndex() + step + n) % n);
            });
        });
    };
    addTabKeys("actNextTab", QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    addTabKeys("actPreviousTab", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);

    FToolBar = addToolBar("Main");
    FToolBar->setObjectName("tlbMain");
    FToolBar->setMovable(false);
    // Image size by the screen ratio; the icons are drawn at that size.
    const double ratio = ComputeRatio();
    const int image = ratio <= 1.5 ? 32 : ratio <= 2.0 ? 48 : ratio <= 3.0 ? 64 : 32;
    FToolBar->setIconSize(QSize(image, image));

    const std::map<QString, std::function<void()>> commands = {
        {"tbtMainNew", [this] { InitializeNewInstance(); }},
        {"tbtMainOpen", [this] { tbtMainOpenClick(); }},
        {"tbtMainSave", [this] { tbtMainSaveClick(); }},
        {"tbtMainInfo", [this] { tbtMainInfoClick(); }},
        {"tbtUTM", [this] { tbtUTMClick(); }},
        {"tbtMainCalc", [this] { tbtMainCalcClick(); }},
        {"tbtMemo", [this] { tbtMemoClick(); }},
        {"tbtSummary", [this] { tbtSummaryClick(); }},
        {"tbtSavespreadsheet", [this] { mnuSaveAsSpreadSheetClick(); }},
        {"tbtPrintPreview", [this] { mnuFilePrintPreviewClick(); }},
        {"tbtViewPlot", [this] { tbtViewPlotClick(); }},
        {"tbtLinkExcel", [this] { tbtLinkExcelClick(); }},
        {"tbtPrinterSetup", [this] { tbtPrinterSetupClick(); }},
    };
    for (const TToolDef& t : kTools) {
        if (!t.name) {
            QAction* sep = FToolBar->addSeparator();
            if (t.result)
                FResultActions.push_back(sep);
            continue;
        }
        QAction* a = FToolBar->addAction(ToolIcon(t.icon), t.tooltip);
        a->setObjectName(t.name);
        a->setToolTip(t.tooltip);
        const auto it = commands.find(t.name);
        if (it != commands.end()) {
            const auto command = it->second;
            connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
        }
        if (t.result)
            FResultActions.push_back(a);
        FHints.emplace_back(a, QString::fromUtf8(t.hint));
        if (QWidget* button = FToolBar->widgetForAction(a)) {
            button->setMouseTracking(true);
            button->installEventFilter(this);
        }
    }
}

QString TfrmMain::ReadOnlyTableText()
{
    return QString::fromUtf8("ตารางคำนวณอ่านอย่างเดียว กด Ctrl+Tab เพื่อไปตารางป้อนข้อมูล");
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    // A key that would edit a cell of the read-only computation table (typing after Compute
    // switched to it) says where typing goes, instead of vanishing.
    if (watched == FPrintOutGrid && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (!command &&
            (typing || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_F2))
            FStatus->SetText(1, ReadOnlyTableText());
    }
    // The hint of the button under the mouse stays in panel 1 until another replaces it.
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
        for (const auto& [action, hint] : FHints)
            if (FToolBar->widgetForAction(action) == watched) {
                FStatus->SetText(1, hint);
                break;
            }
    }
    return QMainWindow::eventFilter(watched, e);
}

QAction* TfrmMain::Action(const char* name) const
{
    return findChild<QAction*>(name);
}

void TfrmMain::SetComputed(bool computed)
{
    FComputed = computed;
    for (QAction* a : FResultActions)
        a->setEnabled(computed);
    FTableFilled = FTableFilled || computed;
    FOutOfDateNote->setVisible(FTableFilled && !computed);
}

void TfrmMain::ShowInputTab()
{
    FPageControl->setCurrentIndex(0);
    FTravGrid->setFocus();
}

void TfrmMain::PageChanged(int index)
{
    const bool input = index == 0;
    if (!input)
        PrintOutGrid();
    for (const char* name : {"mnuEditCut", "mnuEditPaste"})
        Action(name)->setEnabled(input);
    if (input) {
        FTravGrid->setFocus();
        if (FStatus->Text(1) == ReadOnlyTableText())
            FStatus->SetText(1, {});
    }
}

void TfrmMain::ReportCellError(int col, int row, const std::string& text)
{
    ShowInputTab();
    FTravGrid->MoveToCell(col, row);
    Prompts().Message(this, QApplication::applicationName(),
                      QString::fromStdString(text) + " (" + FTravGrid->CellDescription(col, row) + ").",
                      TPromptIcon::Error);
}

QString TfrmMain::OutOfDateText()
{
    return "Out of date: the traverse, its settings or its project information have changed, or another project "
           "was opened, since this result was computed. Compute again to bring it up to date.";
}

bool TfrmMain::ResultButtonsEnabled() const
{
    return Action("tbtMemo")->isEnabled();
}

void TfrmMain::SetCaption(const QString& suffix)
{
    QString caption = QApplication::applicationName() + " V" + QString::number(FCurVersion, 'f', 2);
    if (!suffix.isEmpty())
        caption += suffix;
    setWindowTitle(caption);
}

void TfrmMain::RunCommand(const std::function<void()>& command)
{
    try {
        // What is typed in a cell belongs to the grid before any command reads or leaves it.
        FTravGrid->CommitEditor();
        command();
    } catch (const std::exception& e) {
        Prompts().Message(this, "Error", QString::fromUtf8(e.what()), TPromptIcon::Error);
    } catch (...) {
        Prompts().Message(this, "Error", "An unknown error occurred.", TPromptIcon::Error);
    }
}

void TfrmMain::GridContentChange()
{
    FNeedSave = true;
    SetComputed(false);
}

void TfrmMain::DoMessageProgress(TComputation&, std::string& message)
{
    FCalcInfo.append(QString::fromStdString(message));
}

void TfrmMain::KeepOnScreen()
{
    const QRect available = screen()->availableGeometry();
    const QRect outer = frameGeometry();
    if (available.contains(outer))
        return;
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // A frame within the guess was allowed for when the window was made.
    if (frame.left() <= kFrameGuess.left() && frame.top() <= kFrameGuess.top() &&
        frame.right() <= kFrameGuess.right() && frame.bottom() <= kFrameGuess.bottom())
        return;
    setGeometry(FitWindowToScreen(size(), available, frame));
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The command-line file opens on the first showing of the window.
    if (FStartup) {
        FStartup = false;
        // The window manager's frame is known once the window is mapped.
        QMetaObject::invokeMethod(this, &TfrmMain::KeepOnScreen, Qt::QueuedConnection);
        if (!FCommandLineFile.isEmpty() && QFileInfo(FCommandLineFile).isFile()) {
            const QString file = FCommandLineFile;
            QMetaObject::invokeMethod(
                this, [this, file] { RunCommand([&] { OpenFile(file); }); }, Qt::QueuedConnection);
        }
    }
}

} // namespace vm
