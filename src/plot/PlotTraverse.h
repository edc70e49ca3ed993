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
#include "plot/Zoomer.h"

#include <QDialog>
#include <QFont>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;
class TThinking_box;

namespace vm::plot {

/// The font of the plot's labels (a serif face; its size follows the zoom).
QFont PlotFont();

/// What the user is told when a repaint ran out of time: how far it got and what the time
/// went to.
QString DrawingStoppedText(const dxf::DXF_Canvas& canvas);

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

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void InitialDXF();
    void Refresh_ListBox();
    void CadWinPaint(QPainter& painter) const;
    /// Shows the message, then closes the window once its event loop runs.
    void FailAndClose(const QString& text);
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
    bool FViewRefused = false; ///< the last view asked for could not be drawn
    QString PlotHint() const;
    mutable bool FToldDrawingStopped = false; ///< the drawing reached the canvas's limit and the user was told
};

} // namespace vm::plot
