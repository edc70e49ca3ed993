// The plot window. The view is fitted to all shown stations with room for their labels and
// symbols, so no label at the edge is cut off. Block definitions are drawn only where inserts
// place them, never at the world origin. A damaged base drawing is reported by its reader and
// the traverse is still plotted with what could be read. A failed save is reported with its
// reason and leaves an existing file as it was; the save path is never cut short (a cut path
// would name another file), and a name without an extension gets ".dxf".
#include "plot/PlotTraverse.h"

#include "dxf/DXF_read.h"
#include "plot/BaseDrawing.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotIcons.h"
#include "plot/TQPainterCanvas.h"
#include "plot/Thinkbox.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace vm::plot {

namespace {

constexpr int kMarginPx = 20; // fit margin around the drawing, pixels
constexpr int kToolButtonPx = 44;
constexpr int kToolBarPx = 42;
constexpr int kStatusBarPx = 30;
constexpr int kMinWidth = 768; // the designed size, the least the window opens with
constexpr int kMinHeight = 382;
constexpr double kOwnerShare = 0.85; // of the owner's size, when that is larger
constexpr qsizetype kMaxCaption = 255;

const QString kCaption = QStringLiteral("Traverse Plotting");
// The base drawing's reader words its own boxes.
const QString kEntityErrorCaption = QStringLiteral("DXF read error warning");
const QString kReadErrorCaption = QStringLiteral("DXF Read Error");
const QString kSaveHint = QStringLiteral("Save to Autocad DXF file format.");
const QString kCopyHint = QStringLiteral("Copy image to clipboard.");
const QString kExitHint = QStringLiteral("Exit traverse plotting.");
const QString kPlotHint = QStringLiteral("Left click and drag to zoom. Middle click and drag to pan map.");
constexpr int kHeldButtonPollMs = 50; // how often a waiting message looks whether the mouse is free
} // namespace

QString DrawingStoppedText(const dxf::DXF_Canvas& canvas, int ms)
{
    QString text = QStringLiteral("The drawing is too slow to show whole: drawing stopped after %1 s, with %2 entities "
                                  "drawn.")
                       .arg(ms / 1000.0)
                       .arg(canvas.Entities_Drawn());
    // What the time went to, by what each kind costs against a line (measured: a text turned
    // from the horizontal about fifty lines, a level text some twenty; bench/dxf/paint_speed).
    constexpr double kTurnedText = 50, kLevelText = 20;
    const double turned = static_cast<double>(canvas.Turned_Texts) * kTurnedText;
    const double level = static_cast<double>(canvas.Level_Texts) * kLevelText;
    const double rest = static_cast<double>(canvas.Entities_Drawn());
    if (turned >= level && turned >= rest)
        text += QStringLiteral("\nMost of the time went to the %1 texts drawn at an angle: each takes as long as "
                               "about fifty lines.")
                    .arg(canvas.Turned_Texts);
    else if (level >= rest)
        text += QStringLiteral("\nMost of the time went to its %1 texts.").arg(canvas.Level_Texts);
    if (canvas.Nested_Entities * 2 > canvas.Entities_Drawn())
        text += QStringLiteral("\nMost of the entities are placed by blocks inserted within blocks of the base "
                               "drawing, which multiply them level by level.");
    text += QStringLiteral("\nZoom in to see the rest.");
    return text;
}

QString ViewNotes(const TViewDrawn& view)
{
    QStringList notes;
    if (view.Cut) {
        QString cut = QStringLiteral("View cut after %1 s: %2 entities drawn, layer \"%3\" in part")
                          .arg(view.Ms / 1000.0)
                          .arg(view.Entities)
                          .arg(view.StoppedIn);
        if (view.LayersAfter == 1)
            cut += QStringLiteral(", 1 layer after it not drawn");
        else if (view.LayersAfter > 1)
            cut += QStringLiteral(", %1 layers after it not drawn").arg(view.LayersAfter);
        notes << cut + QStringLiteral(". Zoom in to see the rest.");
    }
    if (view.LeftOut == 1)
        notes << QStringLiteral("1 entity too far away to draw in this view was left out.");
    else if (view.LeftOut > 1)
        notes << QStringLiteral("%1 entities too far away to draw in this view were left out.").arg(view.LeftOut);
    return notes.join(QStringLiteral("  "));
}

namespace {

QString KindCounts(const std::vector<std::pair<std::string, long>>& unread)
{
    QStringList kinds;
    for (const auto& [kind, n] : unread)
        kinds << QStringLiteral("%1 %2").arg(n).arg(QString::fromStdString(kind));
    return kinds.join(QStringLiteral(", "));
}

} // namespace

QString UnreadText(const std::vector<std::pair<std::string, long>>& unread)
{
    if (unread.empty())
        return {};
    return QStringLiteral("Not drawn, as the reader does not read them: %1.").arg(KindCounts(unread));
}

QString SavedLeavesOutText(const QString& file, const TBaseLeftOut& leftOut)
{
    if (leftOut.Empty())
        return {};
    QStringList what;
    if (leftOut.Unreadable)
        what << QStringLiteral("everything the base drawing holds, as it could not be read");
    if (!leftOut.Unread.empty())
        what << QStringLiteral("what the base drawing holds and the reader does not read: %1")
                    .arg(KindCounts(leftOut.Unread));
    if (leftOut.PassedOver == 1)
        what << QStringLiteral("1 entity of the base drawing that the reader could not take in");
    else if (leftOut.PassedOver > 1)
        what << QStringLiteral("%1 entities of the base drawing that the reader could not take in")
                    .arg(leftOut.PassedOver);
    if (leftOut.Stopped && leftOut.StoppedLine >= 0)
        what << QStringLiteral("whatever the base drawing holds after line %1, where reading it stopped")
                    .arg(leftOut.StoppedLine);
    else if (leftOut.Stopped)
        what << QStringLiteral("whatever the base drawing holds after the point where reading it stopped");
    QString text = QStringLiteral("Saved \"%1\".").arg(QDir::toNativeSeparators(file));
    for (qsizetype i = 0; i < what.size(); ++i)
        text += (i == 0 ? QStringLiteral("\nThe saved drawing leaves out ") : QStringLiteral("\nIt also leaves out ")) +
                what[i] + QStringLiteral(".");
    return text;
}

namespace {

std::filesystem::path NativePath(const QString& name)
{
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// Ratio of the screen's logical resolution to 96 dpi, by which tool images are chosen.
double ScreenRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

} // namespace

QFont PlotFont()
{
    QFont font(QStringLiteral("serif"));
    font.setStyleHint(QFont::Serif);
    return font;
}

TfrmPlotTraverse::TfrmPlotTraverse(QWidget* owner, QString userFolder)
    : QDialog(owner), FUserFolder(std::move(userFolder))
{
    setWindowTitle(kCaption);
    setModal(true);
    // Description texts of the drawing show numbers as the user writes them.
    dxf::set_user_decimal_separator(QLocale().decimalPoint().toStdString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FToolBar = new QToolBar(this);
    const int image = PlotToolImageSize(ScreenRatio());
    FToolBar->setIconSize(QSize(image, image));
    FToolBar->setMinimumHeight(kToolBarPx);
    FSaveDXF = FToolBar->addAction(PlotToolIcon(TPlotToolIcon::SaveDxf), tr("Save DXF"));
    FCopy = FToolBar->addAction(PlotToolIcon(TPlotToolIcon::CopyToClipboard), tr("Copy"));
    FToolBar->addSeparator();
    FExit = FToolBar->addAction(PlotToolIcon(TPlotToolIcon::Exit), tr("Exit"));
    FToolBar->addSeparator();
    FSaveDXF->setToolTip(kSaveHint);
    FCopy->setToolTip(kCopyHint);
    FExit->setToolTip(kExitHint);
    connect(FSaveDXF, &QAction::triggered, this, [this] { tbtSaveDXFClick(); });
    connect(FCopy, &QAction::triggered, this, [this] { tbtCopyToClipboardClick(); });
    connect(FExit, &QAction::triggered, this, [this] { tbtExitClick(); });
    for (QAction* a : {FSaveDXF, FCopy, FExit})
        if (QWidget* b = FToolBar->widgetForAction(a)) {
            b->setMinimumSize(kToolButtonPx, kToolButtonPx);
            b->installEventFilter(this);
            b->setAttribute(Qt::WA_Hover);
        }
    layout->addWidget(FToolBar);

    auto* panel1 = new QFrame(this);
    panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    FCadWin = new Zoom_panel(panel1);
    FCadWin->Zoom_Factor = 1.25;
    panelLayout->addWidget(FCadWin);
    layout->addWidget(panel1, 1);
    FCadWin->OnPaint = [this](QPainter& painter) { CadWinPaint(painter); };
    FCadWin->ClientArea()->installEventFilter(this);
    connect(FCadWin, &Zoom_panel::OnMouseUp, this, [this] { FCadWin->ClientArea()->update(); });
    connect(FCadWin, &Zoom_panel::OnMouseMove, this, [this] { FStatusPanel->setText(DrawingAreaText()); });
    connect(FCadWin, &Zoom_panel::OnViewDrawn, this, [this] { ViewDrawn(); });
    FPendingTimer = new QTimer(this);
    FPendingTimer->setInterval(kHeldButtonPollMs);
    connect(FPendingTimer, &QTimer::timeout, this, [this] { TellDrawingStopped(); });

    FStatusBar = new QStatusBar(this);
    FStatusBar->setSizeGripEnabled(true);
    FStatusBar->setMinimumHeight(kStatusBarPx);
    FStatusPanel = new QLabel(FStatusBar);
    // A long note is cut at the window's edge rather than widening the window.
    FStatusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FStatusBar->addWidget(FStatusPanel, 1);
    layout->addWidget(FStatusBar);

    QSize size(kMinWidth, kMinHeight);
    if (owner)
        size = size.expandedTo(owner->size() * kOwnerShare);
    resize(size);
}

TfrmPlotTraverse::~TfrmPlotTraverse() = default;

QString TfrmPlotTraverse::DrawingAreaText() const
{
    QString notes = ViewNotes(FLastView);
    // What the reader passed over is said with the showing's first view, the fitted one.
    if (!FBaseLeftOut.Unread.empty() && FCadWin->Current_Params() == FCadWin->Original_Params())
        notes += (notes.isEmpty() ? QString() : QStringLiteral("  ")) + UnreadText(FBaseLeftOut.Unread);
    return notes.isEmpty() ? kPlotHint : notes;
}

void TfrmPlotTraverse::ViewDrawn()
{
    // A view's notes are shown as it is drawn; a view without notes takes away the last one's.
    const QString text = DrawingAreaText();
    if (text != kPlotHint || (!FShownNotes.isEmpty() && FStatusPanel->text() == FShownNotes))
        FStatusPanel->setText(text);
    FShownNotes = text == kPlotHint ? QString() : text;
}

void TfrmPlotTraverse::TellDrawingStopped()
{
    if (FPendingStopped.isEmpty() || !isVisible()) {
        FPendingTimer->stop();
        return;
    }
    if (FCadWin->Repeating() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        FPendingTimer->start();
        return;
    }
    FPendingTimer->stop();
    const QString text = std::exchange(FPendingStopped, QString());
    Prompts().Message(this, QApplication::applicationName(), text);
}

QString TfrmPlotTraverse::StatusText() const
{
    return FStatusPanel->text();
}

bool TfrmPlotTraverse::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::Enter || t == QEvent::HoverMove || t == QEvent::MouseMove) {
        if (watched == FToolBar->widgetForAction(FSaveDXF))
            FStatusPanel->setText(kSaveHint);
        else if (watched == FToolBar->widgetForAction(FCopy))
            FStatusPanel->setText(kCopyHint);
        else if (watched == FToolBar->widgetForAction(FExit))
            FStatusPanel->setText(kExitHint);
        else if (watched == FCadWin->ClientArea())
            FStatusPanel->setText(DrawingAreaText());
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPlotTraverse::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar keeps its drawing and view.
    if (!FCalcList || event->spontaneous())
        return;
    setWindowTitle(QString("Traverse Plot - " + FFileName).left(kMaxCaption));
    InitialDXF();
}

void TfrmPlotTraverse::FailAndClose(const QString& text)
{
    // Closing from inside the showing would leave a modal event loop with no window to end it.
    QTimer::singleShot(0, this, [this, text] {
        Prompts().Message(this, QApplication::applicationName(), text);
        reject();
    });
}

void TfrmPlotTraverse::InitialDXF()
{
    FDXF.reset();
    FEntList.clear();
    FToldDrawingStopped = false;
    FPendingStopped.clear();
    FBaseLeftOut = {};
    FLastView = {};
    FShownNotes.clear();
    FStatusPanel->clear();
    try {
        FDXF = NewPlotDrawing();
        const QString base = FindBaseDrawing(FUserFolder);
        if (base.isEmpty()) {
            // Every folder searched is named, the user's own first.
            QStringList folders;
            for (const QString& folder : BaseDrawingFolders(FUserFolder))
                folders << QDir::toNativeSeparators(QDir::cleanPath(folder) + "/");
            FailAndClose(QStringLiteral("Cannot find base file \"%1\" for plot traverse \nin %2.")
                             .arg(QString::fromLatin1(kBaseDrawingName), folders.join(QStringLiteral("\nor "))));
            return;
        }
        if (!FThinkBox)
            FThinkBox = new TThinking_box(this);
        TThinking_Reader_UI ui(*FThinkBox, this, FReaderWaits);
        ui.ASK_CONTINUE = [this](const QString& text) {
            return Prompts().Message(this, kEntityErrorCaption, text, TPromptIcon::None, TPromptButtons::OkCancel) ==
                   TPromptResult::Ok;
        };
        ui.TELL = [this](const QString& text) { Prompts().Message(this, QApplication::applicationName(), text); };
        ui.SHOW_ERROR = [this](const QString& text) {
            Prompts().Message(this, kReadErrorCaption, text, TPromptIcon::Warning, TPromptButtons::Ok);
        };
        std::vector<std::string> skipped;
        dxf::DXF_Load load = dxf::Create_From_File(NativePath(base), &skipped, &ui);
        FThinkBox->Stopped_thinking();
        // The reader has shown what ended a damaged drawing; an error of the system (the file
        // cannot be read at all) is shown here, once.
        if (!load.Ok() && !load.ERROR.SHOWN)
            Prompts().Message(this, QApplication::applicationName(), QString::fromStdString(load.ERROR.MESSAGE),
                              TPromptIcon::Error);
        FBaseLeftOut.Unread = load.UNREAD;
        FBaseLeftOut.PassedOver = static_cast<long>(load.WARNINGS.size());
        FBaseLeftOut.Unreadable = !load.DRAWING;
        FBaseLeftOut.Stopped = load.DRAWING && !load.Ok();
        FBaseLeftOut.StoppedLine = load.ERROR.LINE;
        if (load.DRAWING)
            FDXF->Merge_Files(*load.DRAWING);
        AssignCalcListsToLines(*FDXF, *FCalcList);
        AssignCalcListsToBenchmark(*FDXF, *FCalcList);
        AddLabelAllowance(*FDXF, *FCalcList);
        EMax = FDXF->Get_Max_Extent();
        EMin = FDXF->Get_Min_Extent();
        Refresh_ListBox();
        FCadWin->Set_Parameters(EMin.X, EMax.X, EMin.Y, EMax.Y, kMarginPx, kMarginPx);
        FCadWin->ClientArea()->repaint();
    } catch (const std::exception& e) {
        FDXF.reset();
        FEntList.clear();
        FailAndClose(QStringLiteral("The traverse plot cannot be drawn:\n%1").arg(QString::fromUtf8(e.what())));
    }
}

void TfrmPlotTraverse::Refresh_ListBox()
{
    FEntList.clear();
    if (FDXF && FDXF->Num_Layers() == 0)
        FDXF.reset();
    else if (FDXF)
        FDXF->Copy_To_Strings(FEntList);
}

void TfrmPlotTraverse::CadWinPaint(QPainter& painter) const
{
    if (FEntList.empty())
        return;
    painter.setFont(PlotFont());
    // Crisp one-pixel lines in their exact colours; smooth text.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    TQPainterCanvas canvas(painter);
    canvas.Bound_As_A_Repaint(FRepaintMs);
    // An entity that maps a point too far away for a pixel is left out of the view.
    const dxf::REAL_TO_SCREEN map = FCadWin->RealToScreenFn(&canvas);
    TViewDrawn view;
    view.Ms = FRepaintMs;
    const dxf::DXF_Layer* layer = nullptr;
    for (const dxf::Outline_Line& line : FEntList) {
        if (line.LAYER) {
            layer = line.LAYER;
            view.LayersAfter += view.Cut ? 1 : 0;
        } else if (!view.Cut && line.LIST && line.LIST->LIST_NAME != "Block_") {
            // Block definitions are drawn where they are inserted, not at the origin.
            line.LIST->Draw_Primitives(canvas, map, nullptr);
            if (canvas.Drawing_Stopped()) {
                view.Cut = true;
                view.StoppedIn = layer ? QString::fromStdString(layer->LAYER_NAME) : QString();
            }
        }
    }
    view.Entities = canvas.Entities_Drawn();
    view.LeftOut = canvas.Left_Out();
    FLastView = view;
    if (view.Cut && !FToldDrawingStopped) {
        FToldDrawingStopped = true;
        // Told once per showing, after the paint: a box opened inside it would paint again.
        auto* self = const_cast<TfrmPlotTraverse*>(this);
        self->FPendingStopped = DrawingStoppedText(canvas, FRepaintMs);
        QTimer::singleShot(0, self, [self] { self->TellDrawingStopped(); });
    }
}

QImage TfrmPlotTraverse::PlotImage() const
{
    QImage image(FCadWin->ClientArea()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A one-pixel black frame round the bitmap, the drawing over it.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(QRect(0, 0, image.width() - 1, image.height() - 1));
    CadWinPaint(painter);
    return image;
}

void TfrmPlotTraverse::tbtCopyToClipboardClick()
{
    if (FEntList.empty())
        return;
    try {
        QGuiApplication::clipboard()->setImage(PlotImage());
    } catch (const std::exception& e) {
        Prompts().Message(this, kCaption,
                          QStringLiteral("The plot cannot be copied:\n%1").arg(QString::fromUtf8(e.what())),
                          TPromptIcon::Error);
    }
}

QString TfrmPlotTraverse::SuggestedDxfPath() const
{
    if (FFileName.isEmpty())
        return {};
    const QFileInfo project(FFileName);
    return project.dir().filePath(project.completeBaseName() + ".dxf");
}

void TfrmPlotTraverse::tbtSaveDXFClick()
{
    if (!FDXF || FEntList.empty())
        return;
    const QString name =
        Prompts().SaveFileName(this, tr("Save traverse plot as DXF"), SuggestedDxfPath(),
                               QStringLiteral("Autocad DXF  (*.dxf);;All files (*.*)"), nullptr, QStringLiteral("dxf"));
    if (name.isEmpty())
        return;
    FDXF->SCREEN2REAL = FCadWin->ScreenToRealFn();
    bool saved = false;
    QString reason;
    try {
        const TFileStatus status = FDXF->Save_To_File(NativePath(name));
        saved = status.Ok();
        reason = QString::fromStdString(status.Detail);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    if (!saved)
        Prompts().Message(this, kCaption, QStringLiteral("The drawing could not be saved.\n%1").arg(reason),
                          TPromptIcon::Error);
    else if (const QString note = SavedLeavesOutText(name, FBaseLeftOut); !note.isEmpty())
        Prompts().Message(this, kCaption, note, TPromptIcon::Information);
}

} // namespace vm::plot
