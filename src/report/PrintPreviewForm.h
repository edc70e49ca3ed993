#pragma once
// The print preview window: lays the traverse report out at the printer's resolution into
// recorded pages, shows them scaled on a white page panel (zoom, page width, whole page), and
// prints them. The main window fills the inputs, calls Preview() and shows it with exec().
//
//   form->FInfoHeader = ...; form->FSummary = ...;
//   form->SetRows(&calc->FCalcValues); form->FTravFile = path;
//   form->FNumberFormat = fmt; form->Preview(); form->exec();

#include "model/Computation.h"
#include "report/DrawOptions.h"
#include "report/Lmf.h"
#include "report/ReportLayout.h"
#include "report/ReportPrinter.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vm {

enum class TViewMode { vmCustom = -1, vm200, vm150, vm100, vm75, vm50, vm25, vm10, vmPageWidth, vmFullPage };

class TPrintPreviewForm;

/// The white page panel; paints the current page through its owner.
class TDrawPanel final : public QWidget {
  public:
    TDrawPanel(TPrintPreviewForm* owner, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    TPrintPreviewForm* FOwner;
};

class TPrintPreviewForm : public QDialog {
    Q_OBJECT
  public:
    /// Loads the stored page setup from `userFolder` (file ".xml") into the report options.
    TPrintPreviewForm(QWidget* owner, const QString& userFolder);
    ~TPrintPreviewForm() override;

    // Inputs, set by the main window before Preview().
    TVornakelMaxInfoHeaderPackedEx FInfoHeader;
    TSummaryResult FSummary;
    QString FTravFile;           ///< the project's full path; names the print job
    TNumberFormat FNumberFormat; ///< the format the rows were written in
    /// The computation's result rows as numbers, borrowed until the next computation.
    void SetRows(const std::vector<TResultValues>* rows) { FRows = rows; }

    /// Lays the report out anew and shows page 1.
    void Preview() { GeneratePages(); }
    void GeneratePages();

    /// The printer laid out for and printed on (borrowed; the program's printer by default). It
    /// takes the page setup's orientation.
    void SetPrinter(QPrinter* printer);
    QPrinter& Printer() const { return *FPrinter; }

    int PageCount() const { return FPageCount; }
    int CurrPage() const { return FCurrPage; }
    TViewMode ViewMode() const { return FViewMode; }
    TDrawOptions& DrawOptions() { return FDrawOpts; }
    /// The page image (index from 0), or null outside the list.
    const TlmfImage* GetImage(int index) const;
    /// Paints page `index` (from 0) into `rect`: black frame, white inside, the page scaled.
    void DisplayPage(QPainter& painter, const QRect& rect, int index) const;
    /// Prints pages `from` to `to` (from 1) as one job; a range outside the pages prints nothing.
    /// Pages laid out for another paper or orientation than the printer's are laid out again
    /// first, and the range applies to the new pages.
    TPrintResult PrintRange(int from, int to);
    TPrintResult DoPrint() { return PrintRange(1, FPageCount); }

    void SetPageCount(int n);
    void SetCurrPage(int n);
    void UpdatePageSetup();
    /// The zoom in percent that the custom text stands for, or 0 when it is no zoom.
    static int ParseZoomText(const QString& text);

    // Controls, named as designed.
    QToolBar* tbrMain;
    QToolButton *tbtPageSetup, *tbtPrinterSetupDialog, *tbtPrintDialog, *tbtPrevPage, *tbtNextPage, *btnRefresh,
        *tbtExit;
    QComboBox* cbxScale;
    QScrollArea* sbxMain;
    QWidget* FHost; ///< the grey area inside the scroll box
    QWidget* pnlShadow;
    TDrawPanel* FDrawPanel;
    QStatusBar* stbMain;
    QLabel* FStatusText;
    QLabel* FPageLabel;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    const std::vector<TResultValues>* FRows = nullptr;
    void mniScaleClick(int index);
    void tbtPageSetupClick();
    void tbtPrinterSetupDialogClick();
    void tbtPrintDialogClick();
    void ShowError(const QString& what);
    /// The page setup's orientation goes to the printer.
    void ApplyOrientation();
    /// Lays the report out again when the printer's page is no longer the one laid out for.
    void FollowPrinter();
    void UpdatePageButtons();

    QString FUserFolder;
    QPrinter* FPrinter;
    TDrawOptions FDrawOpts;
    std::vector<std::unique_ptr<TlmfImage>> FImages;
    TPrinterPage FLaidOut; ///< the printer page of the last layout
    TViewMode FViewMode = TViewMode::vmFullPage;
    int FPageCount = 1;
    int FCurrPage = 1;
    int FCustomZoom = 100; ///< last valid typed zoom, percent
};

} // namespace vm
