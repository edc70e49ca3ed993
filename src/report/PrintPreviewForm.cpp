// The print preview window. Pages are recorded once per layout and replayed for every paint,
// so zooming and scrolling never lay the report out again. Handlers catch everything: an error
// is shown in a message box and never leaves a Qt event handler.
//
// A typed zoom may carry a percent sign and must lie within 1 to 1000 %; any other text keeps
// the previous zoom, since a page shrunk to nothing shows the user no way back.

#include "report/PrintPreviewForm.h"

#include "report/PageSetupForm.h"
#include "ui/ScaleDpi.h"
#include "ui/UserPrompts.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vm {

namespace {

constexpr int kPanelOffset = 8; ///< pixels between the scroll box's edge and the page
// The shadow panel sits this many pixels right of and below the page panel, so only a strip along
// its right and bottom edges shows.
constexpr int kShadowOffset = 4;
// Pixels kept free in page-width mode for a vertical scroll bar, so the page never grows wide
// enough to need a horizontal one.
constexpr int kScrollBarRoom = 17;
// Upper bound that ParseZoomText accepts; larger typed values count as no zoom.
constexpr int kMaxZoomPercent = 1000;
// Same order as the first seven combo items and the TViewMode values vm200 to vm10, so a mode's
// number indexes this array; e.g. vm75 is 3 and gives 75.
constexpr int kZoomPercents[] = {200, 150, 100, 75, 50, 25, 10};
const QColor kShadowColor(0x4B, 0x4B, 0x4B);

enum class TIconKind { PageSetup, PrinterSetup, Print, Prev, Next, Refresh, Exit };

/// Tool pictures drawn in code at 32, 48 and 64 pixels.
QIcon PreviewIcon(TIconKind kind)
{
    // One icon holds three pixmaps, and Qt picks the one nearest the size it is drawn at.
    QIcon icon;
    for (int size : {32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // All drawing below uses a 32-unit box scaled to each size; e.g. at 48 pixels the scale is
        // 1.5, so x = 16 lands on pixel 24.
        p.scale(size / 32.0, size / 32.0);
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        const auto sheet = [&](QRectF r) {
            p.setBrush(Qt::white);
            p.drawRect(r);
            for (double y = r.top() + 5; y < r.bottom() - 3; y += 4)
                p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
        };
        // Printer body with one sheet feeding in at the top and a blank sheet coming out at the
        // bottom.
        const auto printer = [&] {
            p.setBrush(QColor(110, 110, 120));
            p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
            sheet(QRectF(8, 4, 16, 10));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(8, 20, 16, 9));
        };
        switch (kind) {
        case TIconKind::PageSetup:
            sheet(QRectF(7, 3, 18, 26));
            p.setPen(QPen(QColor(200, 30, 30), 1.5, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(10, 6, 12, 20));
            break;
        case TIconKind::PrinterSetup:
            printer();
            p.setBrush(QColor(230, 180, 40));
            p.drawEllipse(QPointF(25, 25), 5, 5);
            break;
        case TIconKind::Print:
            printer();
            break;
        case TIconKind::Prev:
        case TIconKind::Next: {
            p.setBrush(QColor(40, 110, 200));
            // s mirrors the triangle about x = 16: Prev gives (24,6), (7,16), (24,26), pointing
            // left; Next gives (8,6), (25,16), (8,26), pointing right.
            const double s = kind == TIconKind::Prev ? -1 : 1;
            const QPointF pts[] = {{16 - 8 * s, 6}, {16 + 9 * s, 16}, {16 - 8 * s, 26}};
            p.drawPolygon(pts, 3);
            break;
        }
        case TIconKind::Refresh:
            p.setPen(QPen(QColor(30, 140, 60), 3));
            // Qt arc angles are in sixteenths of a degree: the arc starts at 60° and spans 290°,
            // leaving a 70° gap where the arrowhead goes.
            p.drawArc(QRectF(7, 7, 18, 18), 60 * 16, 290 * 16);
            p.setBrush(QColor(30, 140, 60));
            p.setPen(Qt::NoPen);
            {
                const QPointF pts[] = {{19, 3}, {27, 9}, {18, 12}};
                p.drawPolygon(pts, 3);
            }
            break;
        case TIconKind::Exit:
            p.setPen(QPen(QColor(190, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(24, 24));
            p.drawLine(QPointF(24, 8), QPointF(8, 24));
            break;
        }
        // Painting ends before the pixmap is handed to the icon; the painter would otherwise stay
        // active on it until the end of the loop body.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

TDrawPanel::TDrawPanel(TPrintPreviewForm* owner, QWidget* parent) : QWidget(parent), FOwner(owner)
{
    // The panel fills itself white, so areas of a page the image leaves empty still show as paper.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFocusPolicy(Qt::TabFocus);
    // Stays hidden until UpdatePageSetup gives it a size and place.
    hide();
}

void TDrawPanel::paintEvent(QPaintEvent*)
{
    if (!FOwner)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // CurrPage counts from 1 and DisplayPage takes an index from 0, hence the minus one.
    FOwner->DisplayPage(p, rect(), FOwner->CurrPage() - 1);
}

TPrintPreviewForm::TPrintPreviewForm(QWidget* owner, const QString& userFolder)
    : QDialog(owner), FUserFolder(userFolder), FPrinter(&ReportPrinter())
{
    setObjectName(QStringLiteral("PrintPreviewForm"));
    setWindowTitle(QStringLiteral("Traverse Computation Result"));
    resize(954, 689);

    tbrMain = new QToolBar(this);
    tbrMain->setIconSize(QSize(32, 32));
    const auto tool = [&](const char* name, const char* hint, TIconKind icon) {
        auto* b = new QToolButton(tbrMain);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(PreviewIcon(icon));
        b->setFixedSize(40, 40);
        b->setIconSize(QSize(32, 32));
        // An empty hint gives no tooltip; only the Exit button passes one.
        if (*hint)
            b->setToolTip(QString::fromUtf8(hint));
        // Every tool button is filtered so that pointing at it sets the status bar text in
        // eventFilter.
        b->installEventFilter(this);
        tbrMain->addWidget(b);
        return b;
    };
    tbtPageSetup = tool("tbtPageSetup", "Page Setup...", TIconKind::PageSetup);
    tbtPrinterSetupDialog = tool("tbtPrinterSetupDialog", "Print Setup", TIconKind::PrinterSetup);
    tbtPrintDialog = tool("tbtPrintDialog", "Print dialog", TIconKind::Print);
    tbrMain->addSeparator();
    tbtPrevPage = tool("tbtPrevPage", "Previous Page", TIconKind::Prev);
    tbtNextPage = tool("tbtNextPage", "Next Page", TIconKind::Next);
    tbrMain->addSeparator();
    cbxScale = new QComboBox(tbrMain);
    cbxScale->setObjectName(QStringLiteral("cbxScale"));
    cbxScale->setToolTip(QStringLiteral("View mode"));
    cbxScale->setEditable(true);
    // Typed text never becomes a list item, so findText matches only the nine fixed entries and a
    // typed zoom stays custom.
    cbxScale->setInsertPolicy(QComboBox::NoInsert);
    cbxScale->setMaxVisibleItems(20);
    cbxScale->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"), QStringLiteral("75%"),
                        QStringLiteral("50%"), QStringLiteral("25%"), QStringLiteral("10%"),
                        QStringLiteral("Page Width"), QStringLiteral("Whole Page")});
    // vmFullPage is 8, the index of "Whole Page", because the item order matches the enum.
    cbxScale->setCurrentIndex(static_cast<int>(TViewMode::vmFullPage));
    QFont comboFont = cbxScale->font();
    comboFont.setPointSize(9);
    cbxScale->setFont(comboFont);
    cbxScale->setFixedWidth(138);
    cbxScale->installEventFilter(this);
    // While the user types, key presses reach the line edit rather than the combo, so Enter is
    // caught on both.
    cbxScale->lineEdit()->installEventFilter(this);
    tbrMain->addWidget(cbxScale);
    tbrMain->addSeparator();
    btnRefresh = tool("btnRefresh", "Refresh", TIconKind::Refresh);
    tbtExit = tool("tbtExit", "", TIconKind::Exit);

    sbxMain = new QScrollArea(this);
    sbxMain->setObjectName(QStringLiteral("sbxMain"));
    // The scroll area does not size the host; UpdatePageSetup does, making it larger than the
    // viewport when a zoomed page needs scroll bars.
    sbxMain->setWidgetResizable(false);
    FHost = new QWidget;
    FHost->setAutoFillBackground(true);
    QPalette grey = FHost->palette();
    grey.setColor(QPalette::Window, Qt::gray);
    FHost->setPalette(grey);
    sbxMain->setWidget(FHost);
    sbxMain->viewport()->installEventFilter(this);
    pnlShadow = new QWidget(FHost);
    pnlShadow->setObjectName(QStringLiteral("pnlShadow"));
    pnlShadow->setAutoFillBackground(true);
    QPalette shadow = pnlShadow->palette();
    shadow.setColor(QPalette::Window, kShadowColor);
    pnlShadow->setPalette(shadow);
    // The disabled shadow takes no mouse input.
    pnlShadow->setEnabled(false);
    pnlShadow->hide();
    FDrawPanel = new TDrawPanel(this, FHost);
    FDrawPanel->move(kPanelOffset, kPanelOffset);
    // Filtered for the wheel, which scrolls the box even when the pointer is over the page.
    FDrawPanel->installEventFilter(this);

    stbMain = new QStatusBar(this);
    stbMain->setSizeGripEnabled(false);
    stbMain->setFixedHeight(25);
    FStatusText = new QLabel(stbMain);
    QFont statusFont(QStringLiteral("Tahoma"));
    statusFont.setPointSize(9);
    FStatusText->setFont(statusFont);
    FStatusText->setMinimumWidth(450);
    stbMain->addWidget(FStatusText);
    FPageLabel = new QLabel(stbMain);
    stbMain->addPermanentWidget(FPageLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbrMain);
    layout->addWidget(sbxMain, 1);
    layout->addWidget(stbMain);

    // Picking a list item takes effect at once; typed text only takes effect on Enter, in
    // eventFilter.
    connect(cbxScale, &QComboBox::currentIndexChanged, this, &TPrintPreviewForm::mniScaleClick);
    // Typing only marks the mode custom; the panel is not resized until Enter is pressed.
    connect(cbxScale, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (cbxScale->findText(t) < 0)
            FViewMode = TViewMode::vmCustom; // a typed zoom waits for Enter
    });
    // SetCurrPage clamps, so these steps can never leave the page range.
    connect(tbtPrevPage, &QToolButton::clicked, this, [this] { SetCurrPage(FCurrPage - 1); });
    connect(tbtNextPage, &QToolButton::clicked, this, [this] { SetCurrPage(FCurrPage + 1); });
    // Refresh refits and repaints the recorded pages; it does not lay the report out again.
    connect(btnRefresh, &QToolButton::clicked, this, [this] {
        UpdatePageSetup();
        sbxMain->viewport()->update();
    });
    connect(tbtExit, &QToolButton::clicked, this, &QDialog::close);
    connect(tbtPageSetup, &QToolButton::clicked, this, &TPrintPreviewForm::tbtPageSetupClick);
    connect(tbtPrinterSetupDialog, &QToolButton::clicked, this, &TPrintPreviewForm::tbtPrinterSetupDialogClick);
    connect(tbtPrintDialog, &QToolButton::clicked, this, &TPrintPreviewForm::tbtPrintDialogClick);

    // The stored page setup, loaded once at creation.
    {
        // The dialog is built only to load the stored options into FDrawOpts and is destroyed at
        // the end of this block.
        TPageSetupForm dlg(this, FUserFolder);
        dlg.PageOpt = &FDrawOpts;
        dlg.GetDefaults();
    }
    // The printer takes the stored orientation before any layout reads its page.
    ApplyOrientation();
    SetPageCount(0); // one page: hides the status bar and takes its height off the window
    // Clamped to 1, which FCurrPage already holds, so this changes nothing.
    SetCurrPage(0);
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

void TPrintPreviewForm::SetPrinter(QPrinter* printer)
{
    // A null printer falls back to the program's printer, so FPrinter is never null.
    FPrinter = printer ? printer : &ReportPrinter();
    ApplyOrientation();
}

void TPrintPreviewForm::ApplyOrientation()
{
    FPrinter->setPageOrientation(FDrawOpts.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TPrintPreviewForm::FollowPrinter()
{
    // A different paper or orientation than the last layout used means laying out again; otherwise
    // only the panel is refitted.
    if (PrinterPage(*FPrinter) != FLaidOut)
        GeneratePages();
    else
        UpdatePageSetup();
}

const TlmfImage* TPrintPreviewForm::GetImage(int index) const
{
    return index >= 0 && index < static_cast<int>(FImages.size()) ? FImages[static_cast<std::size_t>(index)].get()
                                                                  : nullptr;
}

void TPrintPreviewForm::ShowError(const QString& what)
{
    Prompts().Message(this, QStringLiteral("Vornakel Max"), what, TPromptIcon::Error);
}

void TPrintPreviewForm::GeneratePages()
{
    // The wait cursor is restored after the try block, so an exception cannot leave it set.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        // Old pages go first, so a layout that throws leaves an empty list rather than pages for
        // another setup.
        FImages.clear();
        // Recorded before the layout runs, so FollowPrinter and PrintRange compare against this
        // page even when the layout fails.
        FLaidOut = PrinterPage(*FPrinter);
        const TReportInputs in{FInfoHeader, FSummary, FRows, FNumberFormat};
        TReportLayoutResult r = LayoutReport(FDrawOpts, FLaidOut, in);
        FImages = std::move(r.pages);
        // The layout can return the pages it managed along with an error text; both are kept.
        error = r.Error;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    QGuiApplication::restoreOverrideCursor();
    FCurrPage = 0; // so that SetCurrPage(1) repaints
    // An empty list still counts as one page, which DisplayPage then leaves blank because GetImage
    // returns null.
    SetPageCount(static_cast<int>(FImages.size()));
    SetCurrPage(1);
    if (!error.isEmpty())
        ShowError(QStringLiteral("The report could not be laid out completely:\n") + error);
}

void TPrintPreviewForm::DisplayPage(QPainter& painter, const QRect& rect, int index) const
{
    const TlmfImage* img = GetImage(index);
    // FPageCount is at least 1 even with no images, so both the count and the image are checked.
    if (index < 0 || index >= FPageCount || !img)
        return;
    const int w = rect.width(), h = rect.height();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // The frame ends one pixel short of width and height so its right and bottom edges fall inside
    // the panel.
    painter.drawRect(0, 0, w - 1, h - 1);
    // The recorded page is stretched to the whole panel; UpdatePageSetup gives the panel the
    // page's proportions.
    img->Draw(painter, QRect(0, 0, w, h));
}

void TPrintPreviewForm::UpdatePageButtons()
{
    // With a single page both buttons are disabled and the label reads "1 / 1".
    tbtPrevPage->setEnabled(FCurrPage > 1);
    tbtNextPage->setEnabled(FCurrPage < FPageCount);
    FPageLabel->setText(QStringLiteral("%1 / %2").arg(FCurrPage).arg(FPageCount));
}

void TPrintPreviewForm::SetPageCount(int n)
{
    // Zero or negative counts become 1, and the current page is pulled back into range.
    n = std::max(n, 1);
    FPageCount = n;
    if (FCurrPage > n)
        FCurrPage = n;
    const bool show = n > 1;
    // isVisibleTo tests the bar's own state, which also holds before the dialog is shown.
    if (show != stbMain->isVisibleTo(this)) {
        const int dh = stbMain->height();
        stbMain->setVisible(show);
        // The window grows or shrinks by the bar's height (25 pixels, fixed above), so the scroll
        // box keeps its size.
        resize(width(), height() + (show ? dh : -dh));
    }
    UpdatePageButtons();
    UpdatePageSetup();
}

void TPrintPreviewForm::SetCurrPage(int n)
{
    // Returning on an unchanged page keeps the scroll position; a new page starts scrolled to its
    // top-left corner.
    n = std::clamp(n, 1, FPageCount);
    if (n == FCurrPage)
        return;
    FCurrPage = n;
    UpdatePageButtons();
    sbxMain->horizontalScrollBar()->setValue(0);
    sbxMain->verticalScrollBar()->setValue(0);
    FDrawPanel->update();
}

int TPrintPreviewForm::ParseZoomText(const QString& text)
{
    // E.g. " 85 % " trims to "85 %", chops to "85 ", trims to "85" and gives 85; "0", "1001" and
    // "abc" give 0.
    QString t = text.trimmed();
    if (t.endsWith(u'%'))
        t.chop(1);
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok && v >= 1 && v <= kMaxZoomPercent ? v : 0;
}

void TPrintPreviewForm::UpdatePageSetup()
{
    pnlShadow->hide();
    if (!FDrawPanel)
        return;
    const TPrinterPage page = PrinterPage(*FPrinter);
    // long long and the floor of 1 keep the products below from overflowing and the divisions
    // below from dividing by zero.
    const long long pw = std::max(page.SIZEX, 1), ph = std::max(page.SIZEY, 1);
    FDrawPanel->hide();
    const QSize client = sbxMain->viewport()->size();
    // Screen pixels per inch, with kBaseDpi when the widget reports none.
    const long long ppi = logicalDpiX() > 0 ? logicalDpiX() : kBaseDpi;
    int w = 0, h = 0, left = kPanelOffset, top = kPanelOffset;
    QSize host;
    const int mode = static_cast<int>(FViewMode);
    if ((mode >= 0 && mode < static_cast<int>(std::size(kZoomPercents))) || FViewMode == TViewMode::vmCustom) {
        int pct = FViewMode == TViewMode::vmCustom ? ParseZoomText(cbxScale->currentText()) : kZoomPercents[mode];
        if (pct == 0)
            pct = FCustomZoom; // not a zoom: keep the last one
        FCustomZoom = pct;
        // Printer pixels over printer ppi give inches, times screen ppi and percent; e.g. 4960
        // pixels at 600 ppi, 96 dpi, 100% gives 47616000 / 600 / 100 = 793.
        w = static_cast<int>(pw * pct * ppi / std::max(page.PPIX, 1) / 100);
        h = static_cast<int>(ph * pct * ppi / std::max(page.PPIY, 1) / 100);
        // The host is at least the viewport's size, so grey fills it; when the page is larger, the
        // scroll bars appear.
        host = QSize(std::max(w + 2 * kPanelOffset, client.width()), std::max(h + 2 * kPanelOffset, client.height()));
    } else if (FViewMode == TViewMode::vmPageWidth) {
        // E.g. a viewport 900 wide gives a page 900 − 16 − 17 = 867 pixels wide, and a height from
        // the page's aspect.
        w = std::max(client.width() - 2 * kPanelOffset - kScrollBarRoom, 1);
        h = static_cast<int>(ph * w / pw);
        // The host leaves out the scroll bar room, so only vertical scrolling is ever needed.
        host = QSize(client.width() - kScrollBarRoom, h + 2 * kPanelOffset);
    } else {
        // Whole page: fit the height first; if the page then comes out wider than the viewport,
        // fit the width instead.
        h = std::max(client.height() - 2 * kPanelOffset, 1);
        w = static_cast<int>(pw * h / ph);
        if (client.width() - 2 * kPanelOffset < w) {
            w = std::max(client.width() - 2 * kPanelOffset, 1);
            h = static_cast<int>(ph * w / pw);
        }
        // Centred; e.g. a 900×600 viewport and a 4960×7016 page give h = 584, w = 412, left = 244
        // and top = 8.
        left = (client.width() - w) / 2;
        top = (client.height() - h) / 2;
        host = client;
    }
    FHost->resize(host);
    FDrawPanel->setGeometry(left, top, std::max(w, 1), std::max(h, 1));
    FDrawPanel->show();
    pnlShadow->setGeometry(left + kShadowOffset, top + kShadowOffset, std::max(w, 1), std::max(h, 1));
    pnlShadow->show();
    // The shadow stays under the panel, so only its offset strip shows.
    pnlShadow->stackUnder(FDrawPanel);
    FDrawPanel->update();
}

void TPrintPreviewForm::mniScaleClick(int index)
{
    // Index −1 (no current item) or anything past "Whole Page" counts as custom, which waits for
    // Enter rather than refitting now.
    FViewMode = index >= 0 && index <= static_cast<int>(TViewMode::vmFullPage) ? static_cast<TViewMode>(index)
                                                                               : TViewMode::vmCustom;
    if (FViewMode != TViewMode::vmCustom)
        UpdatePageSetup();
}

TPrintResult TPrintPreviewForm::PrintRange(int from, int to)
{
    try {
        if (PrinterPage(*FPrinter) != FLaidOut)
            GeneratePages(); // never the old pages stretched onto another paper
        // Any exception becomes a failed result carrying its message, so callers only check the
        // result.
        return PrintPages(*FPrinter, FImages, from, to, FTravFile);
    } catch (const std::exception& e) {
        return {false, 0, QString::fromUtf8(e.what())};
    }
}

void TPrintPreviewForm::tbtPageSetupClick()
{
    try {
        TPageSetupForm dlg(this, FUserFolder);
        dlg.PageOpt = &FDrawOpts;
        dlg.Printer = FPrinter;
        // The orientation the report prints in now, also when a print dialog chose it.
        dlg.ShowOrientation(FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait);
        if (dlg.Execute() == QDialog::Accepted) {
            ApplyOrientation();
            GeneratePages();
        } else {
            FollowPrinter(); // Cancel gave the printer back its settings: normally no change
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TPrintPreviewForm::tbtPrinterSetupDialogClick()
{
    try {
        // A job still running on the printer is aborted before the setup dialog changes its
        // settings.
        if (FPrinter->printerState() == QPrinter::Active)
            FPrinter->abort();
        if (RunPrinterSetup(this, *FPrinter) == TPrinterSetupResult::Accepted)
            FollowPrinter(); // another paper or orientation: laid out again, never stretched
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TPrintPreviewForm::tbtPrintDialogClick()
{
    try {
        QPrintDialog dlg(FPrinter, this);
        // The dialog's page range is limited to the laid-out pages and starts from the current
        // page to the last.
        dlg.setMinMax(1, FPageCount);
        FPrinter->setFromTo(FCurrPage, FPageCount);
        dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, true); // prints every page, as "All" does
        if (dlg.exec() != QDialog::Accepted)
            return;
        FollowPrinter(); // the dialog's properties may have changed the paper or orientation
        // Only an explicit page range uses from and to; every other choice prints all pages.
        const TPrintResult r = dlg.printRange() == QAbstractPrintDialog::PageRange
                                   ? PrintRange(FPrinter->fromPage(), FPrinter->toPage())
                                   : DoPrint();
        if (!r.Ok())
            ShowError(QStringLiteral("The report was not printed: ") + r.Detail + u'.');
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TPrintPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The panel's geometry depends on the viewport size, which is final only once the window
    // shows.
    UpdatePageSetup();
}

void TPrintPreviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The fit modes follow the window; zoom modes only resize the grey host.
    UpdatePageSetup();
}

bool TPrintPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter: {
        // Object names set in the constructor map to status bar texts; a name not listed leaves
        // the text unchanged.
        static const struct {
            const char* name;
            const char* text;
        } kStatus[] = {
            {"tbtPageSetup", "ตั้งหน้ากระดาษเครื่องพิมพ์"},
            {"tbtPrinterSetupDialog", "ตั้งค่าเครื่องพิมพ์"},
            {"tbtPrintDialog", "พิมพ์ออกเครื่องพิมพ์"},
            {"tbtPrevPage", "ไปหน้าก่อนหน้านี้"},
            {"tbtNextPage", "ไปหน้าถัดไป"},
            {"cbxScale", "เลือกขนาดการแสดงผล"},
            {"btnRefresh", "วาดใหม่"},
        };
        for (const auto& s : kStatus)
            if (watched->objectName() == QLatin1String(s.name))
                FStatusText->setText(QString::fromUtf8(s.text));
        break;
    }
    case QEvent::KeyPress:
        if ((watched == cbxScale || watched == cbxScale->lineEdit())) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const int item = cbxScale->findText(cbxScale->currentText());
                // The list order matches TViewMode, so an item index is the mode; text not in the
                // list is a custom zoom.
                FViewMode = item >= 0 ? static_cast<TViewMode>(item) : TViewMode::vmCustom;
                UpdatePageSetup();
                return true; // consumed: Enter must not close the dialog
            }
        }
        break;
    case QEvent::Wheel:
        // The box scrolls itself and the event is consumed, so it does not scroll a second time;
        // one notch of 120 moves the bar 120 units, and wheeling up scrolls up.
        if (watched == FDrawPanel || watched == sbxMain->viewport()) {
            QScrollBar* v = sbxMain->verticalScrollBar();
            v->setValue(v->value() - static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        }
        break;
    default:
        break;
    }
    // Every event not consumed above goes on to the dialog's own handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace vm
