// The traverse plot window: each showing builds a drawing from the base drawing (blocks BM and
// TBM) and the last result list, shows it on a zoom panel, copies the view to the clipboard as
// a bitmap and saves the drawing as a DXF file.
//
// Use from the main window:
//   plot->FFileName = path of the project;   plot->SetCalcList(calc.FCalcList);   plot->exec();
//   after opening a project:                 plot->CadWin()->ClearCanvas();
#pragma once

#include "dxf/DXF_Containers.h"
#include "model/TraverseData.h"
#include "plot/TQPainterCanvas.h"
#include "plot/Zoomer.h"

#include <QDialog>
#include <QFont>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QStatusBar;
class QTimer;
class QToolBar;
class TThinking_box;

namespace vm::plot {

/// The font of the plot's labels (a serif face; its size follows the zoom).
QFont PlotFont();

/// What the user is told when a repaint ran out of time after MS milliseconds: how far it got
/// and what the time went to.
QString DrawingStoppedText(const dxf::DXF_Canvas& canvas, int ms);

/// What one painting of the view drew, for the status line.
struct TViewDrawn {
    bool Cut = false;    ///< the repaint's time ran out
    int Ms = 0;          ///< the time a repaint has, milliseconds
    long Entities = 0;   ///< entities drawn, or passed over as outside the view
    long LeftOut = 0;    ///< entities too far away to draw in this view
    int LayersAfter = 0; ///< layers after the one it stopped in, not drawn
    QString StoppedIn;   ///< the layer it stopped in
};

/// The status line's notes on a painted view: what a cut view drew and that zooming in shows
/// the rest, and how many entities were too far away to draw. Empty when there is none.
QString ViewNotes(const TViewDrawn& view);

/// The entity kinds the base drawing's reader passed over, with their counts; empty when none.
QString UnreadText(const std::vector<std::pair<std::string, long>>& unread);

/// What of the base drawing did not come into the plot's drawing, and so is not in a saved plot.
struct TBaseLeftOut {
    std::vector<std::pair<std::string, long>> Unread; ///< kinds the reader does not read, counts
    long PassedOver = 0;                              ///< entities it could not read or hold and passed over
    bool Unreadable = false;                          ///< the file could not be read at all
    bool Stopped = false;                             ///< reading ended at a damage
    long StoppedLine = -1;                            ///< the line it ended at, when known
    bool Empty() const { return Unread.empty() && PassedOver == 0 && !Unreadable && !Stopped; }
};

/// What a successful save of the plot as FILE says when the saved drawing lacks part of the base
/// drawing; empty when it lacks nothing.
QString SavedLeavesOutText(const QString& file, const TBaseLeftOut& leftOut);

class TfrmPlotTraverse : public QDialog {
    Q_OBJECT
  public:
    /// userFolder: the per-user folder ending in "/", whose "Resources" holds the base
    /// drawing first (see BaseDrawing.h).
    explicit TfrmPlotTraverse(QWidget* owner, QString userFolder = {});
    ~TfrmPlotTraverse() override;

    /// Full path of the project file, shown in the caption.
    QString FFileName;
    /// The result list to plot at the next showing; borrowed and read only. It belongs to the
    /// computation and is valid until the next Compute or New, so set it before every showing.
    void SetCalcList(const TCalcList* list) { FCalcList = list; }

    Zoom_panel* CadWin() const { return FCadWin; }

    /// The drawing of the current showing (null before the first and when the base drawing
    /// was missing).
    const dxf::DXF_Object* Drawing() const { return FDXF.get(); }
    /// Outline of the drawing; its entity-list lines are what painting walks.
    const std::vector<dxf::Outline_Line>& EntList() const { return FEntList; }
    /// Text of the status bar's panel.
    QString StatusText() const;

    /// The view as a white image the size of the drawing area with a one-pixel black frame:
    /// what the copy command puts on the clipboard.
    QImage PlotImage() const;

    // The tool bar's commands.
    void tbtSaveDXFClick();
    void tbtCopyToClipboardClick();
    void tbtExitClick() { reject(); }

    QAction* tbtSaveDXF() const { return FSaveDXF; }
    QAction* tbtCopyToClipboard() const { return FCopy; }
    QAction* tbtExit() const { return FExit; }

    /// False: the base drawing's reader does not pause to keep its messages readable (tests).
    bool FReaderWaits = true;
    /// The time one repaint of the view may take (tests lower it to cut cheap drawings).
    int FRepaintMs = TQPainterCanvas::REPAINT_MS;
    /// What the last painting of the view drew.
    const TViewDrawn& LastView() const { return FLastView; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void InitialDXF();
    void Refresh_ListBox();
    void CadWinPaint(QPainter& painter) const;
    /// Shows the message, then closes the window once its event loop runs.
    void FailAndClose(const QString& text);
    /// The status line's text for the drawing area: the view's notes, else the hint.
    QString DrawingAreaText() const;
    void ViewDrawn();
    /// Shows the message about a cut view once no mouse button is held: a box opened while a
    /// zoom button is held would take its release.
    void TellDrawingStopped();
    QString SuggestedDxfPath() const;

    Zoom_panel* FCadWin;
    QToolBar* FToolBar;
    QStatusBar* FStatusBar;
    QLabel* FStatusPanel;
    QAction* FSaveDXF;
    QAction* FCopy;
    QAction* FExit;
    TThinking_box* FThinkBox = nullptr;

    std::unique_ptr<dxf::DXF_Object> FDXF;
    std::vector<dxf::Outline_Line> FEntList;
    const TCalcList* FCalcList = nullptr;
    QString FUserFolder;
    dxf::Point3D EMax, EMin;
    TBaseLeftOut FBaseLeftOut; ///< what of the base drawing is not in the plot: its unread kinds said with
                               ///< the first view, all of it by every save
    QString FShownNotes;       ///< the notes the status line was last given
    mutable TViewDrawn FLastView;
    mutable bool FToldDrawingStopped = false; ///< the drawing reached the canvas's limit this showing
    QString FPendingStopped;                  ///< the message about it, until no button is held
    QTimer* FPendingTimer;
};

} // namespace vm::plot
