// The print preview window (offscreen): pages, zoom, navigation, status bar; printing to PDF
// read back with pdftotext; the page setup dialog's values stored in ".xml" and read back.

#include "base/TextCodec.h"
#include "report/PageSetupForm.h"
#include "report/PrintPreviewForm.h"
#include "report/ReportFixtures.h"
#include "settings/XmlPropStorage.h"
#include "ui/ScriptedPrompts.h"
#include "ui/XTestPointer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <cstdlib>
#include <functional>

namespace vm::test {
namespace {

/// A PDF printer on A4 at 600 dpi, writing to `file`.
std::unique_ptr<QPrinter> PdfPrinter(const QString& file)
{
    // HighResolution alone does not fix the scale, so 600 dpi is set explicitly. The zoom checks
    // below divide by 600, and at that resolution A4's 210 mm comes to about 4961 device pixels
    // across (210 / 25.4 × 600).
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(file);
    p->setResolution(600);
    p->setPageSize(QPageSize(QPageSize::A4));
    return p;
}

// Each test gets a fresh temporary directory, prompt recorder, computed traverse, PDF printer and
// preview. Members are destroyed in reverse order of declaration. So the form, which holds raw
// pointers to the printer and to the run's rows, goes before either of them.
struct PreviewFixture : ::testing::Test {
    QTemporaryDir dir;
    // Records each prompt the code under test raises in `asked`, with its text, caption and icon,
    // instead of showing it. Tests compare `asked` with what they expect.
    ScriptedPrompts prompts;
    std::unique_ptr<TraverseRun> run;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<TPrintPreviewForm> form;

    // Builds and shows a preview of `lines`. The order is needed: the printer and rows are handed
    // over before Preview() lays out pages, and `run` must outlive the form because SetRows keeps
    // a pointer into it.
    void Open(const std::vector<std::string>& lines)
    {
        run = Compute(lines, {}, false);
        // Every print in the fixture goes to out.pdf in the temporary directory. Later prints
        // overwrite it, which is why the dialog helper copies it away under another name.
        printer = PdfPrinter(dir.filePath(QStringLiteral("out.pdf")));
        // The directory passed here is where the page setup keeps its file;
        // TPageSetupForm::StorageFile(dir.path()) names that file in the tests below.
        form = std::make_unique<TPrintPreviewForm>(nullptr, dir.path());
        form->SetPrinter(printer.get());
        form->FInfoHeader.Set(TVornakelMaxInfoHeaderPackedEx::szProjectName, Utf8ToUtf16("Canal survey"));
        form->FInfoHeader.Set(TVornakelMaxInfoHeaderPackedEx::szOrganization, Utf8ToUtf16("Survey Office"));
        form->FSummary = run->calc.FSummary;
        form->SetRows(&run->calc.FCalcValues);
        // The printed job's document name is built from this path's file name, so the
        // worked-example print expects "Vornakel Max - canal.trv".
        form->FTravFile = QStringLiteral("/data/projects/canal.trv");
        form->Preview();
        form->show();
        // Lets show() and the layout settle, so visibility and geometry checks see the final
        // state.
        QCoreApplication::processEvents();
    }
};

// A one-page report: no status bar, both page buttons off, and the whole page shown.
TEST_F(PreviewFixture, OnePageHidesTheStatusBarAndDisablesNavigation)
{
    Open(FixtureLines("worked_example.txt"));
    EXPECT_EQ(form->PageCount(), 1);
    EXPECT_FALSE(form->stbMain->isVisible());
    EXPECT_FALSE(form->tbtPrevPage->isEnabled());
    EXPECT_FALSE(form->tbtNextPage->isEnabled());
    EXPECT_EQ(form->ViewMode(), TViewMode::vmFullPage);
    // Whole page: the panel keeps the page's proportion and is centred.
    const QRect panel = form->FDrawPanel->geometry();
    const QSize client = form->sbxMain->viewport()->size();
    // The panel must keep the printer's height-to-width ratio, within 2 pixels. For example, an A4
    // printer of about 4961 × 7016 device pixels and a panel 400 wide gives about 566 high.
    EXPECT_NEAR(panel.width() * double(printer->height()) / printer->width(), panel.height(), 2.0);
    // The panel's centre lies on the viewport's centre line, within 2 pixels.
    EXPECT_NEAR(panel.center().x(), client.width() / 2.0, 2.0);
    // The picture is only kept for a person to look at; nothing reads it back.
    form->grab().save(QStringLiteral("/tmp/vm_report_preview_worked.png"));
    // Opening a preview must raise no prompt.
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(PreviewFixture, ZoomAndPagesOfALongTraverse)
{
    // A long traverse that yields more than 20 pages, so both directions of navigation can be
    // tried.
    Open(LongTraverseLines(999));
    ASSERT_GT(form->PageCount(), 20);
    EXPECT_TRUE(form->stbMain->isVisible());
    EXPECT_FALSE(form->tbtPrevPage->isEnabled());
    EXPECT_TRUE(form->tbtNextPage->isEnabled());

    QTest::mouseClick(form->tbtNextPage, Qt::LeftButton);
    EXPECT_EQ(form->CurrPage(), 2);
    EXPECT_TRUE(form->tbtPrevPage->isEnabled());
    QTest::mouseClick(form->tbtPrevPage, Qt::LeftButton);
    EXPECT_EQ(form->CurrPage(), 1);
    // Jumping to the last page turns the next-page button off; a page beyond the end is clamped to
    // the last page, not refused.
    form->SetCurrPage(form->PageCount());
    EXPECT_FALSE(form->tbtNextPage->isEnabled());
    form->SetCurrPage(form->PageCount() + 5); // clamped
    EXPECT_EQ(form->CurrPage(), form->PageCount());

    // 100 % shows the page at its physical size on the 96-dpi logical screen.
    form->cbxScale->setCurrentIndex(static_cast<int>(TViewMode::vm100));
    const int ppi = form->logicalDpiX();
    // At 100 % the panel is the printer width × percent × screen dpi / 600 / 100, in integer
    // steps. For example, 4961 × 100 × 96 / 600 / 100 gives 793 pixels.
    EXPECT_EQ(form->FDrawPanel->width(), printer->width() * 100 * ppi / 600 / 100);

    // A typed zoom takes effect on Enter; a text that is no zoom keeps the last one.
    QLineEdit* edit = form->cbxScale->lineEdit();
    edit->selectAll();
    // A typed zoom goes through the combo box's line edit, as a user types it. It switches the
    // view mode to vmCustom.
    QTest::keyClicks(edit, QStringLiteral("120"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form->ViewMode(), TViewMode::vmCustom);
    // With 120 the same formula gives 4961 × 120 × 96 / 600 / 100 = 952 pixels on a 96-dpi screen.
    EXPECT_EQ(form->FDrawPanel->width(), printer->width() * 120 * ppi / 600 / 100);
    EXPECT_TRUE(form->isVisible()) << "Enter must not close the window";
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12.5"));
    QTest::keyClick(edit, Qt::Key_Return);
    // "12.5" is no zoom (ParseZoomText gives 0 for it), so the panel keeps the width it had at 120
    // %.
    EXPECT_EQ(form->FDrawPanel->width(), printer->width() * 120 * ppi / 600 / 100);

    form->cbxScale->setCurrentIndex(static_cast<int>(TViewMode::vmPageWidth));
    // At page width the panel follows the viewport rather than the printer: it is the viewport
    // width less 33 pixels in all.
    EXPECT_EQ(form->FDrawPanel->width(), form->sbxMain->viewport()->width() - 16 - 17);
    form->SetCurrPage(2);
    form->grab().save(QStringLiteral("/tmp/vm_report_preview_page2.png"));

    // The status texts of the tool buttons are Thai.
    QEvent enter(QEvent::Enter);
    // An Enter event sent straight to the button is what moves its text into the status bar. No
    // real mouse movement is needed.
    QCoreApplication::sendEvent(form->tbtNextPage, &enter);
    EXPECT_EQ(form->FStatusText->text(), QStringLiteral("ไปหน้าถัดไป"));
}

// Resizing the window and Refresh keep where the user scrolled to; only another page starts at
// the top. The toolbar holds 40-pixel buttons in 48 pixels.
TEST_F(PreviewFixture, ResizeAndRefreshKeepTheScrollPosition)
{
    // The long traverse is needed so the 200 % page scrolls far in both directions.
    Open(LongTraverseLines(999));
    EXPECT_EQ(form->tbrMain->height(), 48);
    // At 200 % the page is larger than the viewport in both directions. The two ASSERTs make sure
    // positions 900 and 300 can actually be reached, so the later equality checks mean something.
    form->cbxScale->setCurrentIndex(static_cast<int>(TViewMode::vm200));
    QCoreApplication::processEvents();
    QScrollBar* v = form->sbxMain->verticalScrollBar();
    QScrollBar* h = form->sbxMain->horizontalScrollBar();
    ASSERT_GT(v->maximum(), 1000);
    ASSERT_GT(h->maximum(), 300);
    v->setValue(900);
    h->setValue(300);
    // Growing the window by 40 × 30 pixels re-lays out the panel. The scroll positions must come
    // through unchanged.
    form->resize(form->width() + 40, form->height() + 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->value(), 900);
    EXPECT_EQ(h->value(), 300);
    form->btnRefresh->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(v->value(), 900);
    EXPECT_EQ(h->value(), 300);
    // Changing the page resets both scroll bars to the top left. A click is handled at once, so no
    // event processing is needed before the check.
    form->tbtNextPage->click();
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(h->value(), 0);
}

// ParseZoomText returns the percentage, or 0 when the text is no zoom. Surrounding spaces and a
// percent sign are accepted, while decimals, zero, a value of 100000 and words all give 0.
TEST(ReportZoom, TypedTexts)
{
    struct Case {
        const char* name;
        const char* text;
        int expected;
    };
    const Case cases[] = {{"plain", "120", 120}, {"percent", " 75 % ", 75}, {"decimal", "12.5", 0},
                          {"zero", "0", 0},      {"huge", "100000", 0},     {"words", "Whole", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TPrintPreviewForm::ParseZoomText(QString::fromLatin1(c.text)), c.expected) << c.name;
}

/// Text of a PDF by pdftotext -raw, with the legacy Thai tone-mark code points mapped back.
QString PdfText(const QString& pdf, int first = 0, int last = 0)
{
    // -raw keeps the words in content-stream order, so strings from one line stay together. "-" as
    // the output file makes pdftotext write to standard output.
    QStringList args{QStringLiteral("-raw")};
    // With `first` at 0 the whole document is read and `last` is ignored. Otherwise only pages
    // first to last, counted from 1, are read.
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // After 30 s without an exit, the result is an empty string. That makes contains() checks fail
    // and isEmpty() checks pass.
    if (!p.waitForFinished(30000))
        return {};
    // NFKC turns ligatures such as "ﬃ" back into letters.
    QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Each code unit from U+F700 to U+F71A moves into the Thai block at offset 0x31, so U+F700
    // becomes U+0E31 and U+F705 becomes U+0E36.
    for (QChar& c : t)
        if (c.unicode() >= 0xF700 && c.unicode() <= 0xF71A)
            c = QChar(0x0E00 + (c.unicode() - 0xF700 + 0x31)); // approximate: only presence is checked
    return t;
}

// Tells whether pdftotext can run: it must exit normally from "-v" within 5 s.
bool HavePdfToText()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    const bool ok = p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit;
    // When the environment variable CI is "true", a missing tool also counts as a failure. The
    // function still returns false, so the caller skips the rest of the test.
    if (!ok && qEnvironmentVariable("CI") == QLatin1String("true"))
        ADD_FAILURE() << "pdftotext (poppler-utils) is missing";
    return ok;
}

TEST_F(PreviewFixture, PrintsTheWorkedExampleToPdf)
{
    if (!HavePdfToText())
        GTEST_SKIP() << "pdftotext not installed";
    Open(FixtureLines("worked_example.txt"));
    // DoPrint prints every page to the fixture's printer. It reports success, a detail text for
    // failures, and the number of pages printed.
    const TPrintResult r = form->DoPrint();
    ASSERT_TRUE(r.Ok()) << r.Detail.toStdString();
    EXPECT_EQ(r.PagesPrinted, 1);
    EXPECT_EQ(printer->docName(), QStringLiteral("Vornakel Max - canal.trv"));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const QString text = PdfText(pdf);
    // simplified() folds line breaks and runs of spaces into single spaces, so a string split over
    // two output lines still matches.
    for (const char* e : {"TRAVERSE COMPUTATION", "PROJECT : Canal survey", "Survey Office",
                          "Closing Ratio = 1 : 13,961", "1,100.006", "899.996", "Page 1"})
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
    // The page number's serif face reaches the paper as a serif face.
    QProcess fonts;
    // pdffonts lists the fonts embedded in the PDF. A serif face on the page reaches the file as
    // LiberationSerif.
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    EXPECT_TRUE(fonts.readAllStandardOutput().contains("LiberationSerif"));
    // One printed page to look at.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                       QStringLiteral("-singlefile"), pdf, QStringLiteral("/tmp/vm_report_printed")});
}

TEST_F(PreviewFixture, PrintsAPageRangeOnOneJobAndRefusesRangesOutside)
{
    if (!HavePdfToText())
        GTEST_SKIP() << "pdftotext not installed";
    Open(LongTraverseLines(999));
    const int last = form->PageCount();
    // Pages count from 1 to PageCount(). A range starting at 0 or ending past the last page is
    // refused before a job is opened, so out.pdf must not exist afterwards.
    EXPECT_FALSE(form->PrintRange(0, 2).Ok());
    EXPECT_FALSE(form->PrintRange(2, last + 1).Ok());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf")))) << "no job for a bad range";
    // Report pages 2 and 3 go out as one job. That is why PDF page 1 carries "Page 2" and PDF page
    // 2 carries "Page 3".
    const TPrintResult r = form->PrintRange(2, 3);
    ASSERT_TRUE(r.Ok()) << r.Detail.toStdString();
    EXPECT_EQ(r.PagesPrinted, 2);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const QString p1 = PdfText(pdf, 1, 1), p2 = PdfText(pdf, 2, 2);
    EXPECT_TRUE(p1.contains(QStringLiteral("Page 2"))) << p1.toStdString();
    EXPECT_TRUE(p2.contains(QStringLiteral("Page 3")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Station")));
    // Reading a third PDF page must give no text, which shows the job holds only the two requested
    // pages.
    EXPECT_TRUE(PdfText(pdf, 3, 3).isEmpty()) << "exactly two pages";
}

TEST_F(PreviewFixture, WindowIsItsDesignedHeightWithTheStatusBarAndShorterWithout)
{
    // A preview that has never had rows is sized as for a single page, without the status bar.
    printer = PdfPrinter(dir.filePath(QStringLiteral("out.pdf")));
    form = std::make_unique<TPrintPreviewForm>(nullptr, dir.path());
    // The status bar accounts for 25 of the designed 689 pixels, so a one-page preview is 664
    // high.
    EXPECT_EQ(form->size(), QSize(954, 689 - 25)) << "one page: no status bar";
    // Open replaces the printer and form made above, so the size checked next belongs to a new
    // preview of many pages.
    Open(LongTraverseLines(999));
    EXPECT_EQ(form->size(), QSize(954, 689)) << "several pages: the designed size";
    run = Compute(FixtureLines("worked_example.txt"), {}, false);
    // Showing a one-page report again in the same window shrinks it back by the status bar's 25
    // pixels.
    form->SetRows(&run->calc.FCalcValues);
    form->Preview();
    EXPECT_EQ(form->size(), QSize(954, 689 - 25));
}

/// Runs `check` on the modal dialog that `action` opens, then closes it with `accept`.
template <class Dialog, class Check> void WithModal(const std::function<void()>& action, Check check, bool accept)
{
    // `seen` tells whether the timer's check actually ran on a dialog while `action` was waiting
    // in its modal loop.
    bool seen = false;
    // The zero-delay timer is queued before `action` opens its dialog. The dialog's own modal
    // event loop then fires it while the dialog is the active modal widget. If `action` opens
    // nothing modal, the timer only fires after `action` returns, and `seen` is still false at the
    // check.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // A failed ASSERT here returns only from the lambda, so the dialog stays open.
        ASSERT_NE(dlg, nullptr) << "no dialog of the expected kind";
        seen = true;
        check(*dlg);
        // Accepting or rejecting ends the modal loop, which lets `action` return to the test.
        accept ? dlg->accept() : dlg->reject();
    });
    action();
    EXPECT_TRUE(seen);
}

TEST_F(PreviewFixture, PrintDialogOffersSelectionPagesAndFile)
{
    Open(LongTraverseLines(999));
    WithModal<QPrintDialog>([&] { form->tbtPrintDialog->click(); },
                            [&](QPrintDialog& d) {
                                // The preview's print dialog offers selection, page range and
                                // print-to-file, with pages limited to 1 to PageCount().
                                EXPECT_TRUE(d.testOption(QAbstractPrintDialog::PrintSelection));
                                EXPECT_TRUE(d.testOption(QAbstractPrintDialog::PrintPageRange));
                                EXPECT_TRUE(d.testOption(QAbstractPrintDialog::PrintToFile));
                                EXPECT_EQ(d.minPage(), 1);
                                EXPECT_EQ(d.maxPage(), form->PageCount());
                            },
                            false);
    // A rejected print dialog must not start a job, so no PDF file is written.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf")))) << "cancelled: nothing printed";
}

// ---- what the page setup and the print dialog choose is what prints ----

/// A PDF read back with pdftotext -bbox: page sizes and words in points from the top left.
struct PdfWord {
    // Pages count from 1 because each word takes the number of page elements read before it. A
    // word before any page element would get 0.
    int page; ///< from 1
    QString text;
    QRectF box;
};
struct PdfPages {
    std::vector<QSizeF> sizes;
    std::vector<PdfWord> words;
    /// The first word `text` on `page`, or the `next`th word after it; an empty box when there is
    /// none.
    QRectF Word(const QString& text, int page = 1, std::size_t next = 0) const
    {
        // The bound `i + next < words.size()` keeps `words[i + next]` inside the vector. The word
        // `next` places after the match may lie on a later page.
        for (std::size_t i = 0; i + next < words.size(); ++i)
            if (words[i].page == page && words[i].text == text)
                return words[i + next].box;
        // A default QRectF is null, which is how tests check that a word was not printed.
        return {};
    }
};

PdfPages ReadPdf(const QString& pdf)
{
    QProcess p;
    // -bbox writes an HTML page: one element per PDF page with its size, and one element per word
    // with its box in points.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    PdfPages out;
    if (!p.waitForFinished(30000))
        return out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One alternation matches both kinds of element. Groups 1–2 are a page's width and height, and
    // groups 3–7 are a word's xMin, yMin, xMax, yMax and text. The expression is static, so it is
    // compiled only once.
    static const QRegularExpression re(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" "
                       "yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Group 1 is non-empty only for page elements. Anything else the expression matched is a
        // word.
        if (!m.captured(1).isEmpty())
            out.sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        else
            out.words.push_back({static_cast<int>(out.sizes.size()), m.captured(7),
                                 QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                        QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
    return out;
}

// Tolerance for where a printed text lies, in points; 1.5 pt is about half a millimetre.
constexpr double kPt = 1.5;            ///< points: placement tolerance of a printed text
// About 28.35 points per centimetre, since a point is 1/72 inch and an inch is 2.54 cm.
constexpr double kPtPerCm = 72 / 2.54; ///< points per centimetre
// A4, 210 × 297 mm, in points as pdftotext reports them.
const QSizeF kA4Pt(595.28, 841.89);

/// Prints through the real print dialog, accepted as it comes (the fixture's PDF printer), and
/// reads the PDF back; a copy is kept as /tmp/vm_report_<name>.pdf to be looked at.
PdfPages PrintThroughTheDialog(PreviewFixture& f, const char* name,
                               const std::function<void(QPrintDialog&)>& choose = {})
{
    // The print dialog is accepted with whatever `choose` set, so the job goes to the fixture's
    // out.pdf.
    WithModal<QPrintDialog>([&] { f.form->tbtPrintDialog->click(); },
                            [&](QPrintDialog& d) {
                                if (choose)
                                    choose(d);
                            },
                            true);
    const QString pdf = f.dir.filePath(QStringLiteral("out.pdf"));
    const QString keep = QStringLiteral("/tmp/vm_report_%1.pdf").arg(QLatin1String(name));
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(keep);
    QFile::copy(pdf, keep);
    return ReadPdf(pdf);
}

/// Chooses Landscape in the "Properties" of a Qt print dialog, as a user does.
void ChooseLandscapeInProperties(QPrintDialog& d)
{
    // The button is looked up by the object name "properties" inside the Qt print dialog.
    auto* properties = d.findChild<QPushButton*>(QStringLiteral("properties"));
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isEnabled());
    bool seen = false;
    // The same zero-delay timer pattern as in WithModal, one level deeper. It runs inside the
    // properties dialog's modal loop, clicks "landscape" and accepts.
    QTimer::singleShot(0, [&] {
        auto* p = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        auto* landscape = p->findChild<QRadioButton*>(QStringLiteral("landscape"));
        ASSERT_NE(landscape, nullptr);
        landscape->click();
        seen = true;
        p->accept();
    });
    properties->click();
    EXPECT_TRUE(seen);
}

/// Runs the page setup from the preview's tool button, `edit`s it and closes it with OK or Cancel.
void PageSetupThroughTheButton(PreviewFixture& f, const std::function<void(TPageSetupForm&)>& edit, bool ok)
{
    // `ok` picks the OK or Cancel ending. `edit` runs while the dialog is open, before it closes.
    WithModal<TPageSetupForm>([&] { f.form->tbtPageSetup->click(); }, edit, ok);
}

/// The page number's right end and the title's size tell a page laid out for its paper from one
/// stretched onto it. Margins are measured from the printable area of `printer` (points).
void ExpectLaidOutFor(const PdfPages& pdf, const QPrinter& printer, QSizeF paper, double rightCm, const QSizeF& title)
{
    // Every check takes the first page: its paper size, the page number's right edge, and the
    // title's size and centre.
    ASSERT_FALSE(pdf.sizes.empty());
    EXPECT_NEAR(pdf.sizes[0].width(), paper.width(), 1);
    EXPECT_NEAR(pdf.sizes[0].height(), paper.height(), 1);
    // The printable area in points, taken from the printer after the job, so it reflects the
    // orientation and margins the job used.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    // Word("Page", 1, 1) is the word after "Page", which is the number itself. Its right edge
    // should sit the right margin inside the area, e.g. 1.0 cm = 28.35 pt or 1.27 cm = 36 pt.
    const QRectF page = pdf.Word(QStringLiteral("Page"), 1, 1); // "Page 1", right-aligned at the margin
    EXPECT_NEAR(page.right(), area.right() - rightCm * kPtPerCm, kPt);
    const QRectF t = pdf.Word(QStringLiteral("TRAVERSE"));
    const QRectF t2 = pdf.Word(QStringLiteral("TRAVERSE"), 1, 1); // "COMPUTATION"
    // An empty `title` skips the size check. The first portrait print uses this because it
    // supplies the reference title size.
    if (!title.isEmpty()) {
        EXPECT_NEAR(t.width(), title.width(), 1) << "the title is not stretched";
        EXPECT_NEAR(t.height(), title.height(), 1);
    }
    // The midpoint from "TRAVERSE"'s left edge to "COMPUTATION"'s right edge must lie on the
    // area's centre line, within 3 pt.
    EXPECT_NEAR((t.left() + t2.right()) / 2, area.center().x(), 2 * kPt) << "centred on the paper";
}

/// Where the information block starts: 1.2 cm inside the left margin.
double InfoLeft(const QPrinter& printer, double leftCm)
{
    // For example, a 2 cm margin puts the block 3.2 cm, about 90.7 pt, right of the printable
    // area's left edge.
    return printer.pageLayout().paintRect(QPageLayout::Point).left() + (leftCm + 1.2) * kPtPerCm;
}

TEST_F(PreviewFixture, PrintedThroughTheDialogsAsThePageSetupAndThePrintDialogChose)
{
    if (!HavePdfToText())
        GTEST_SKIP() << "pdftotext not installed";
    Open(FixtureLines("worked_example.txt"));
    // The default layout uses a 1 cm right margin. This first print also gives the title size the
    // later prints are compared against.
    const PdfPages portrait = PrintThroughTheDialog(*this, "portrait");
    ExpectLaidOutFor(portrait, *printer, kA4Pt, 1.0, {});
    const QSizeF title = portrait.Word(QStringLiteral("TRAVERSE")).size();
    ASSERT_GT(title.width(), 50);

    SCOPED_TRACE("inches: margins of 1 in left and top, 0.5 in right");
    PageSetupThroughTheButton(
        *this,
        [](TPageSetupForm& d) {
            // Once inches are chosen, the typed values are inches. So 1 in becomes 2.54 cm and 0.5
            // in becomes 1.27 cm, the figures checked below.
            d.InchBut->click();
            d.LeftEdit->setText(QStringLiteral("1"));
            d.TopEdit->setText(QStringLiteral("1"));
            d.RightEdit->setText(QStringLiteral("0.5"));
        },
        true);
    const PdfPages inches = PrintThroughTheDialog(*this, "inch_margins");
    ExpectLaidOutFor(inches, *printer, kA4Pt, 1.27, title);
    // The information block starts 1.2 cm inside the left margin.
    EXPECT_NEAR(inches.Word(QStringLiteral("PROJECT")).left(), InfoLeft(*printer, 2.54), kPt);

    SCOPED_TRACE("landscape from the page setup");
    PageSetupThroughTheButton(
        *this,
        [](TPageSetupForm& d) {
            // Switching back to centimetres first makes the margins typed next count as
            // centimetres.
            d.CentBut->click();
            d.LeftEdit->setText(QStringLiteral("2"));
            d.TopEdit->setText(QStringLiteral("2"));
            d.RightEdit->setText(QStringLiteral("1"));
            d.LandBut->click();
        },
        true);
    // After OK the preview panel is re-laid out for a landscape page, so it is wider than tall.
    EXPECT_GT(form->FDrawPanel->width(), form->FDrawPanel->height()) << "the preview shows a lying page";
    const PdfPages land = PrintThroughTheDialog(*this, "landscape_page_setup");
    // Landscape A4 is expected as the transposed size, 841.89 × 595.28 pt, with the title still
    // the same size as in portrait.
    ExpectLaidOutFor(land, *printer, kA4Pt.transposed(), 1.0, title);
    EXPECT_NEAR(land.Word(QStringLiteral("PROJECT")).left(), InfoLeft(*printer, 2), kPt);

    SCOPED_TRACE("portrait again from the page setup, which shows the printer's orientation");
    PageSetupThroughTheButton(
        *this,
        [](TPageSetupForm& d) {
            // Opening the page setup again shows the orientation the printer now has.
            EXPECT_TRUE(d.LandBut->isChecked());
            d.PortBut->click();
        },
        true);
    ExpectLaidOutFor(PrintThroughTheDialog(*this, "portrait_again"), *printer, kA4Pt, 1.0, title);

    SCOPED_TRACE("landscape from the print dialog's properties");
    // Landscape chosen in the print dialog's properties must reach the page layout just as the
    // page setup's choice does.
    const PdfPages props = PrintThroughTheDialog(*this, "landscape_print_dialog", ChooseLandscapeInProperties);
    ExpectLaidOutFor(props, *printer, kA4Pt.transposed(), 1.0, title);
}

TEST_F(PreviewFixture, CancelledPageSetupChangesNothingNowNorAfterARestart)
{
    if (!HavePdfToText())
        GTEST_SKIP() << "pdftotext not installed";
    Open(FixtureLines("worked_example.txt"));
    // The panel size is kept so the test can show that a cancelled dialog did not re-lay out the
    // preview.
    const QSize panel = form->FDrawPanel->size();
    PageSetupThroughTheButton(
        *this,
        [](TPageSetupForm& d) {
            d.LandBut->click();
            d.InchBut->click();
            d.LeftEdit->setText(QStringLiteral("3"));
            d.HeaderEdit->setText(QStringLiteral("CANCELLED"));
        },
        false);
    EXPECT_EQ(form->FDrawPanel->size(), panel) << "the preview is unchanged";
    // Cancel must not write the page setup's storage file.
    EXPECT_FALSE(QFile::exists(TPageSetupForm::StorageFile(dir.path())));

    // A restart: the preview is made anew and reads the stored page setup.
    form.reset();
    printer = PdfPrinter(dir.filePath(QStringLiteral("out.pdf")));
    form = std::make_unique<TPrintPreviewForm>(nullptr, dir.path());
    form->SetPrinter(printer.get());
    // The rows still come from the fixture's `run`, which was left untouched while the form was
    // remade.
    form->SetRows(&run->calc.FCalcValues);
    form->Preview();
    form->show();
    const PdfPages pdf = PrintThroughTheDialog(*this, "cancelled_restart");
    ExpectLaidOutFor(pdf, *printer, kA4Pt, 1.0, {});
    // The header typed before Cancel must not be printed after the restart.
    EXPECT_TRUE(pdf.Word(QStringLiteral("CANCELLED")).isNull());
    // Only the default 2 cm left margin explains where the information block starts, so none of
    // the cancelled edits survived.
    EXPECT_NEAR(pdf.Word(QStringLiteral("PROJECT")).left(), InfoLeft(*printer, 2), kPt);
}

// "Printer setup..." inside the page setup: the orientation chosen there is shown and taken by
// OK; Cancel gives the printer back its settings from before the dialog.
TEST_F(PreviewFixture, PrinterSetupInsideAPageSetupFollowsItsOkOrCancel)
{
    Open(FixtureLines("worked_example.txt"));
    const QString file = printer->outputFileName();
    const QSize portraitPanel = form->FDrawPanel->size();
    // Cancel runs first, so it starts from portrait. OK then runs from that same portrait state.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        PageSetupThroughTheButton(
            *this,
            [&](TPageSetupForm& d) {
                // A dialog within a dialog: the page setup's "Printer setup" button opens a Qt
                // print dialog. There landscape is chosen through Properties and the print dialog
                // is accepted, all while the page setup is still open.
                WithModal<QPrintDialog>([&] { d.PrinterSetupBut->click(); }, ChooseLandscapeInProperties, true);
                EXPECT_TRUE(d.LandBut->isChecked()) << "the printer's choice is shown";
                if (ok)
                    d.grab().save(QStringLiteral("/tmp/vm_page_setup_dialog.png"));
            },
            ok);
        // Only OK keeps the new orientation. Paper size, output file and format come through
        // either way.
        EXPECT_EQ(printer->pageLayout().orientation(), ok ? QPageLayout::Landscape : QPageLayout::Portrait);
        EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(printer->outputFileName(), file);
        EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
        // The preview's draw options and panel follow the printer's orientation.
        EXPECT_EQ(form->DrawOptions().Orientation, ok ? poLandscape : poPortrait);
        EXPECT_EQ(form->FDrawPanel->width() > form->FDrawPanel->height(), ok);
        if (!ok) {
            EXPECT_EQ(form->FDrawPanel->size(), portraitPanel);
        }
    }
}

// A long project name wraps under itself in its half of the information block: never over
// "LOCATION", whose own long value stays inside the frame.
TEST_F(PreviewFixture, LongProjectFieldsWrapWithinTheirHalf)
{
    if (!HavePdfToText())
        GTEST_SKIP() << "pdftotext not installed";
    Open(FixtureLines("worked_example.txt"));
    const std::string name = "Irrigation canal survey of the northern district from the reservoir gate to the "
                             "pumping station at kilometre 12+400 and back";
    // A Thai location with no spaces, long enough that it must wrap.
    const std::string location = "ตำบลหนองบัวอำเภอเมืองจังหวัดนครราชสีมาใกล้สถานีสูบน้ำของโครงการชลประทาน";
    form->FInfoHeader.Set(TVornakelMaxInfoHeaderPackedEx::szProjectName, Utf8ToUtf16(name));
    form->FInfoHeader.Set(TVornakelMaxInfoHeaderPackedEx::szLocation, Utf8ToUtf16(location));
    // Preview() is run again so the changed header fields are laid out before printing.
    form->Preview();
    const PdfPages pdf = PrintThroughTheDialog(*this, "long_project_name");
    const QRectF loc = pdf.Word(QStringLiteral("LOCATION"));
    const QRectF loop = pdf.Word(QStringLiteral("LOOP"));
    ASSERT_FALSE(loc.isNull());
    QStringList nameWords;
    double locationRight = 0;
    int locationLines = 0;
    for (const PdfWord& w : pdf.words) {
        // Only words whose top lies between LOCATION's top and LOOP's top are taken, with 1 pt of
        // slack. That is the rows of the project name and location.
        if (w.box.top() < loc.top() - 1 || w.box.top() >= loop.top() - 1)
            continue; // only the lines of the project name and location
        // Words starting left of LOCATION belong to the project name's half and must end before
        // LOCATION begins.
        if (w.box.left() < loc.left() - 1) {
            nameWords << w.text;
            EXPECT_LT(w.box.right(), loc.left()) << w.text.toStdString() << " runs into LOCATION";
        } else if (w.text != QLatin1String("LOCATION") && w.text != QLatin1String(":")) {
            locationRight = std::max(locationRight, w.box.right());
            // This counts the words in the location column, leaving out the label and its colon.
            ++locationLines;
        }
    }
    // Joining the name words gives back the whole name with none lost or reordered by the wrap.
    EXPECT_EQ(nameWords.join(u' '), QStringLiteral("PROJECT : ") + QString::fromStdString(name))
        << "every word, in order";
    EXPECT_GE(locationLines, 2) << "the location wraps too";
    // The location stays at least 1 cm inside the printable area's right edge.
    EXPECT_LT(locationRight, printer->pageLayout().paintRect(QPageLayout::Point).right() - kPtPerCm);
}

TEST(PrinterSetup, ChoosesThePrinterThePreviewPrintsTo)
{
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    // ReportPrinter() gives the shared printer that a preview without SetPrinter prints to. The
    // setup changes that printer in place.
    QPrinter& printer = ReportPrinter();
    const QString file = dir.filePath(QStringLiteral("chosen.pdf"));
    // RunPrinterSetup returns only after its dialog closes, so its result is checked inside the
    // action.
    WithModal<QPrintDialog>([&] { EXPECT_EQ(RunPrinterSetup(nullptr, printer, true), TPrinterSetupResult::Accepted); },
                            [&](QPrintDialog& d) {
                                EXPECT_EQ(d.windowTitle(), QStringLiteral("Print Setup"));
                                EXPECT_FALSE(d.testOption(QAbstractPrintDialog::PrintPageRange))
                                    << "no page range in the setup";
                                EXPECT_FALSE(d.testOption(QAbstractPrintDialog::PrintSelection));
                                // The printer list: pick printing to a PDF file (the one printer every system has).
                                auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
                                ASSERT_NE(printers, nullptr);
                                // MatchContains finds the first entry whose text contains "PDF".
                                // findText gives -1 when there is none, which the ASSERT catches.
                                const int pdf = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
                                ASSERT_GE(pdf, 0);
                                printers->setCurrentIndex(pdf);
                                auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
                                ASSERT_NE(name, nullptr);
                                name->setText(file);
                                d.grab().save(QStringLiteral("/tmp/vm_printer_setup.png"));
                            },
                            true);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), file);

    // The preview lays out for and prints on that printer.
    const auto run = Compute(FixtureLines("worked_example.txt"), {}, false);
    // This form is given no printer, yet the file appears. So the preview prints to the printer
    // the setup chose.
    TPrintPreviewForm form(nullptr, dir.path());
    form.SetRows(&run->calc.FCalcValues);
    form.Preview();
    ASSERT_TRUE(form.DoPrint().Ok());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(prompts.asked.empty());
}

/// Presses the accept button of dialog `d` as a user does. A message box that opens meanwhile is
/// answered `answer`; answers its text (empty when none opened).
QString PressOk(QDialog& d, QMessageBox::StandardButton answer)
{
    // Only a button box that is a direct child of the dialog is used.
    QDialogButtonBox* box = d.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (!box || box->buttons().isEmpty()) {
        ADD_FAILURE() << "no buttons";
        return {};
    }
    QAbstractButton* ok = nullptr;
    // When several buttons have the accept role, the last one in the box is pressed.
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            ok = b;
    if (!ok) {
        ADD_FAILURE() << "no accept button";
        return {};
    }
    QString asked;
    // The flag is shared with the timer and cleared once the click returns. If the timer fires
    // later, with no message box opened by the click, it does nothing and never touches `asked`
    // after this function has returned.
    auto armed = std::make_shared<bool>(true);
    // The timer fires inside a message box's modal loop if the click opens one. It answers the box
    // with `answer` after recording its text.
    QTimer::singleShot(0, [&asked, armed, answer] {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!*armed || !m)
            return;
        asked = m->text();
        m->button(answer)->click();
    });
    // A real mouse click on the accept button, not accept(), so any check the dialog makes on
    // accepting runs.
    QTest::mouseClick(ok, Qt::LeftButton);
    *armed = false;
    return asked;
}

/// Chooses printing to the PDF file `file` in a Qt print dialog.
void ChoosePdfFile(QPrintDialog& d, const QString& file)
{
    auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    const int pdf = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
    ASSERT_GE(pdf, 0);
    printers->setCurrentIndex(pdf);
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(name, nullptr);
    name->setText(file);
}

// Gives an empty array when the file cannot be opened.
QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Setting up writes nothing, so its OK never asks about the output file, also when the file
// exists; printing to it asks, and its "No" leaves the file as it was.
TEST(PrinterSetup, OnlyPrintingAsksBeforeOverwritingAFile)
{
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keep.pdf"));
    {
        // The file exists with known content before the setup, so any overwrite would show.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    QPrinter printer(QPrinter::HighResolution);
    QString setupAsked = QStringLiteral("(not pressed)");
    bool setupStaysOpen = false;
    // The timer is queued before RunPrinterSetup blocks in its dialog. It picks the PDF file and
    // presses OK, answering No if asked. If a question kept the dialog open, the timer rejects it
    // so the test can go on.
    const auto setup = [&] {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            ChoosePdfFile(*d, file);
            setupAsked = PressOk(*d, QMessageBox::No);
            setupStaysOpen = d->isVisible();
            if (setupStaysOpen)
                d->reject();
        });
        return RunPrinterSetup(nullptr, printer, true);
    };
    EXPECT_EQ(setup(), TPrinterSetupResult::Accepted);
    EXPECT_EQ(setupAsked.toStdString(), "") << "setting up asks nothing";
    EXPECT_FALSE(setupStaysOpen);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName().toStdString(), file.toStdString());
    // OK in the setup must leave the user's file as it was.
    EXPECT_EQ(FileBytes(file).toStdString(), "the user's own file");

    const auto run = Compute(FixtureLines("worked_example.txt"), {}, false);
    TPrintPreviewForm form(nullptr, dir.path());
    form.SetPrinter(&printer);
    form.SetRows(&run->calc.FCalcValues);
    form.Preview();
    struct TPress {
        QMessageBox::StandardButton answer;
        bool printed;
    };
    // "No" comes first, so the file still holds its old text when "Yes" is tried.
    for (const TPress press : {TPress{QMessageBox::No, false}, TPress{QMessageBox::Yes, true}}) {
        SCOPED_TRACE(press.printed ? "Yes" : "No");
        QString asked;
        bool staysOpen = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // The print dialog opens with the file chosen in the setup already filled in.
            EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("filename"))->text().toStdString(), file.toStdString());
            asked = PressOk(*d, press.answer);
            staysOpen = d->isVisible();
            if (staysOpen)
                d->reject();
        });
        form.tbtPrintDialog->click();
        EXPECT_TRUE(asked.contains(QStringLiteral("keep.pdf already exists"))) << asked.toStdString();
        // After "No" the print dialog stays open and the timer rejects it, so nothing is printed.
        // After "Yes" the dialog closes and the file becomes a PDF starting with "%PDF".
        EXPECT_EQ(staysOpen, !press.printed) << "No goes back to the dialog";
        EXPECT_EQ(FileBytes(file).startsWith("%PDF"), press.printed);
    }
    EXPECT_TRUE(prompts.asked.empty());
}

TEST(PrinterSetup, WithoutAnyUsablePrinterSaysSoAndOpensNothing)
{
    ScriptedPrompts prompts;
    QPrinter printer;
    // Printing to a PDF file counts: without a system printer the setup still opens.
    EXPECT_TRUE(PrinterUsable(printer));
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_TRUE(PrinterUsable(pdf));
    // With false as its last argument RunPrinterSetup answers NoPrinter and raises exactly one
    // prompt, saying so.
    EXPECT_EQ(RunPrinterSetup(nullptr, printer, false), TPrinterSetupResult::NoPrinter);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Not found printer."));
}

// ---- page setup ----

TEST(PageSetup, WithoutStoredFileTheDesignedDefaultsApply)
{
    QTemporaryDir dir;
    TDrawOptions opts;
    {
        // The dialog is destroyed inside the block, before the checks, so they also see anything
        // its destructor does to the options.
        TPageSetupForm dlg(nullptr, dir.path());
        dlg.PageOpt = &opts;
        // GetDefaults copies the dialog's shown values into the options that PageOpt points to.
        dlg.GetDefaults();
    }
    EXPECT_EQ(opts.MarginLeft, 2.0);
    EXPECT_EQ(opts.MarginTop, 2.0);
    EXPECT_EQ(opts.MarginRight, 1.0);
    EXPECT_EQ(opts.MarginBottom, 2.0);
    EXPECT_EQ(opts.HeaderMargin, 1.5);
    EXPECT_EQ(opts.FooterMargin, 1.5);
    EXPECT_EQ(opts.HeaderAlign, taCenter);
    EXPECT_EQ(opts.FooterAlign, taCenter);
    EXPECT_EQ(opts.PrintPageNumber, pnBottom);
    EXPECT_EQ(opts.PageNumAlign, taRightJustify);
    EXPECT_EQ(opts.PageNumText, QStringLiteral("Page %d"));
}

TEST(PageSetup, CancelStoresNothingAndOkStoresForTheNextStart)
{
    QTemporaryDir dir;
    QWidget owner;
    // The owner's object name matches the middle element of the storage path
    // TApplication/PrintPreviewForm/PageSetupForm read back below.
    owner.setObjectName(QStringLiteral("PrintPreviewForm"));
    const QString file = TPageSetupForm::StorageFile(dir.path());
    const auto edit = [&](TPageSetupForm& dlg) {
        dlg.LandBut->setChecked(true);
        // Thai text, XML special characters and quotes must survive storing and reading back
        // unchanged.
        dlg.HeaderEdit->setText(QStringLiteral("สำรวจ <&> \"Canal\""));
        dlg.LeftEdit->setText(QStringLiteral("3.5"));
        dlg.PageNoneBut->setChecked(true);
    };
    TDrawOptions now;
    {
        TPageSetupForm dlg(&owner, dir.path());
        dlg.PageOpt = &now;
        edit(dlg);
        // Giving the timer the dialog as context drops the timer if the dialog is gone. Execute()
        // runs the modal loop in which the click happens.
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.CancelBut->click(); });
        EXPECT_EQ(dlg.Execute(), QDialog::Rejected);
    }
    // Cancel leaves the options as they were: an empty header and portrait.
    EXPECT_TRUE(now.Header.isEmpty()) << "Cancel copies nothing";
    EXPECT_EQ(now.Orientation, poPortrait);
    EXPECT_FALSE(QFile::exists(file)) << "Cancel stores nothing, also when the dialog is destroyed";

    {
        TPageSetupForm dlg(&owner, dir.path());
        dlg.PageOpt = &now;
        edit(dlg);
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.OKBut->click(); });
        EXPECT_EQ(dlg.Execute(), QDialog::Accepted);
    }
    EXPECT_EQ(now.Orientation, poLandscape);
    ASSERT_TRUE(QFile::exists(file));
    // Reads the stored file the way the dialog stores it, as element and attribute pairs under the
    // three-level path.
    TXmlPropStorage storage(
        file, {QStringLiteral("TApplication"), QStringLiteral("PrintPreviewForm"), QStringLiteral("PageSetupForm")});
    ASSERT_TRUE(storage.Load().Ok());
    EXPECT_TRUE(storage.ReadBool(QStringLiteral("LandBut"), QStringLiteral("Checked"), false));

    TDrawOptions next;
    {
        // A new dialog reads the stored file when it is built. That is why landscape is already
        // checked and LandShape shown before GetDefaults runs.
        TPageSetupForm dlg(&owner, dir.path());
        EXPECT_TRUE(dlg.LandBut->isChecked());
        EXPECT_TRUE(dlg.LandShape->isVisibleTo(&dlg));
        dlg.PageOpt = &next;
        dlg.GetDefaults();
    }
    EXPECT_EQ(next.Header, QStringLiteral("สำรวจ <&> \"Canal\""));
    EXPECT_EQ(next.MarginLeft, 3.5);
    EXPECT_EQ(next.PrintPageNumber, pnNone);
    EXPECT_EQ(next.Orientation, poLandscape);
}

TEST(PageSetup, InchesAreTakenAsInchesAndSwitchingConvertsTheShownDistances)
{
    const QLocale keep;
    struct Case {
        const char* name;
        QLocale::Language lang;
        // The defaults of 2, 1, 2, 2, 1.5 and 1.5 cm divided by 2.54 and shown to three decimals:
        // e.g. 2 / 2.54 = 0.787 and 1.5 / 2.54 = 0.591.
        const char* inches[6]; ///< left, right, top, bottom, header, footer after switching to inches
    };
    const Case cases[] = {
        {"point locale", QLocale::English, {"0.787", "0.394", "0.787", "0.787", "0.591", "0.591"}},
        {"comma locale", QLocale::German, {"0,787", "0,394", "0,787", "0,787", "0,591", "0,591"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default locale decides the decimal separator shown and accepted. It is put back
        // after the loop.
        QLocale::setDefault(QLocale(c.lang));
        QTemporaryDir dir;
        TPageSetupForm dlg(nullptr, dir.path());
        const QList<QLineEdit*> edits = {dlg.LeftEdit, dlg.RightEdit,     dlg.TopEdit,
                                         dlg.BotEdit,  dlg.HdrMarginEdit, dlg.FtrMarginEdit};
        QStringList cm;
        for (QLineEdit* e : edits)
            cm << e->text();
        dlg.InchBut->click();
        for (int i = 0; i < edits.size(); ++i)
            EXPECT_EQ(edits[i]->text(), QString::fromLatin1(c.inches[i])) << i;
        // Switching inches and back gives the exact centimetre texts again, not values rounded
        // twice.
        dlg.CentBut->click(); // back and forth gives the values back exactly
        for (int i = 0; i < edits.size(); ++i)
            EXPECT_EQ(edits[i]->text(), cm[i]) << i;

        // With inches chosen a typed value is inches; the options always get centimetres.
        dlg.InchBut->click();
        dlg.LeftEdit->setText(QStringLiteral("1"));
        dlg.TopEdit->setText(QLocale().toString(0.5));
        dlg.BotEdit->setText(QStringLiteral("abc")); // no number: the fallback, in centimetres
        TDrawOptions opts;
        dlg.PageOpt = &opts;
        dlg.GetDefaults();
        // Typed inches become centimetres: 1 in = 2.54 cm and 0.5 in = 1.27 cm. "abc" falls back
        // to the 2.0 cm default bottom margin.
        EXPECT_DOUBLE_EQ(opts.MarginLeft, 2.54);
        EXPECT_DOUBLE_EQ(opts.MarginTop, 1.27);
        EXPECT_DOUBLE_EQ(opts.MarginBottom, 2.0);
        // The shown right margin of 0.394 in is 1.00076 cm and the header margin of 0.591 in is
        // 1.50114 cm, so both are compared within 0.002.
        EXPECT_NEAR(opts.MarginRight, 1.0, 0.002);
        EXPECT_NEAR(opts.HeaderMargin, 1.5, 0.002);
        // A typed value converts from what it says; a text that is no number stays.
        dlg.CentBut->click();
        // Back in centimetres the typed 1 in shows as 2.54 in the locale's format, while a text
        // that is no number is left alone.
        EXPECT_EQ(dlg.LeftEdit->text(), QLocale().toString(2.54));
        EXPECT_EQ(dlg.BotEdit->text(), QStringLiteral("abc"));
    }
    QLocale::setDefault(keep);
}

// A left margin text that gives no usable number yields the 2.0 cm default. German accepts both
// comma and point, while English refuses a comma.
TEST(PageSetup, MarginTextsInTheUserLocale)
{
    struct Case {
        const char* name;
        QLocale::Language lang;
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"not a number", QLocale::English, "abc", 2.0},          {"comma locale", QLocale::German, "2,5", 2.5},
        {"point in comma locale", QLocale::German, "2.5", 2.5},  {"negative", QLocale::English, "-3", 2.0},
        {"beyond the page", QLocale::English, "1e9", 2.0},       {"blank", QLocale::English, " ", 2.0},
        {"comma in point locale", QLocale::English, "2,5", 2.0},
    };
    const QLocale keep;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLocale::setDefault(QLocale(c.lang));
        QTemporaryDir dir;
        TDrawOptions opts;
        TPageSetupForm dlg(nullptr, dir.path());
        dlg.PageOpt = &opts;
        dlg.LeftEdit->setText(QString::fromLatin1(c.text));
        dlg.GetDefaults();
        EXPECT_EQ(opts.MarginLeft, c.expected);
    }
    QLocale::setDefault(keep);
}

TEST(PageSetup, DamagedOrHostileFilesGiveDefaults)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    // "<CONFIG>" followed by 500 nested, unclosed "<a>" elements.
    const QByteArray deep = QByteArray("<CONFIG>") + QByteArray("<a>").repeated(500);
    // Each case is written as the storage file before a dialog reads it. In every case the
    // defaults must still come out.
    const Case cases[] = {
        {"empty", ""},
        {"not xml", "\x00\xff garbage"},
        {"wrong root", "<?xml version=\"1.0\"?><SETTINGS><LeftEdit Text=\"9\"/></SETTINGS>"},
        {"truncated", "<CONFIG><TApplication><PrintPreviewForm><PageSetupForm><LeftEdit Text=\"9\""},
        {"deep", deep},
        {"entity bomb", "<?xml version=\"1.0\"?><!DOCTYPE CONFIG [<!ENTITY a \"aaaaaaaaaa\">"
                        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                        "<CONFIG><TApplication><PrintPreviewForm><PageSetupForm><HeaderEdit Text=\"&e;&e;&e;\"/>"
                        "</PageSetupForm></PrintPreviewForm></TApplication></CONFIG>"},
        {"hostile values",
         "<CONFIG><TApplication><PrintPreviewForm><PageSetupForm>"
         "<LeftEdit Text=\"-1e308\"/><HeaderFontDialog Font.Size=\"99999999\" Font.Name=\"\"/>"
         "<PageNumEdit Text=\"%s%s%s%n\"/></PageSetupForm></PrintPreviewForm></TApplication></CONFIG>"},
        {"too large", QByteArray(2 << 20, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QFile f(TPageSetupForm::StorageFile(dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        TDrawOptions opts;
        {
            TPageSetupForm dlg(nullptr, dir.path());
            dlg.PageOpt = &opts;
            dlg.GetDefaults();
        }
        EXPECT_EQ(opts.MarginLeft, 2.0);
        EXPECT_GE(opts.HeaderFont.Size(), 1);
        EXPECT_LE(opts.HeaderFont.Size(), 500);
        // Whatever came through, the header font size must lie in 1 to 500 and the header text
        // must not exceed 1024 characters.
        EXPECT_LE(opts.Header.size(), 1024);
        // The layout copes with whatever came through.
        TReportInputs in;
        // A4 at 600 dpi is about 4961 × 7016 device pixels. Laying out empty inputs with these
        // options must give exactly one page.
        EXPECT_EQ(LayoutReport(opts, {600, 600, 4961, 7016}, in).pages.size(), 1u);
        // A file that cannot be read as ours is left as it was; one that can is written back.
        TXmlPropStorage s(f.fileName(), {});
        // Only files that TXmlPropStorage cannot load are checked byte for byte. Loadable ones may
        // be written back.
        if (!s.Load().Ok()) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.content);
            f.close();
        }
    }
}

// A page setup that cannot be stored is told to the user when the dialog closes, in one
// sentence naming the file once; the start-up load and the dialog's destruction show nothing.
struct TStoreCase {
    const char* name;
    QByteArray content;
    QFileDevice::Permissions permissions;
    // The expected prompt text; "@" marks where the storage file's path goes.
    const char* expected; ///< "@" stands for the file; empty: stored without a message
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const TStoreCase& c, std::ostream* os)
{
    *os << c.name;
}

// Parameterised over TStoreCase, with each test getting the preview fixture too.
class PageSetupStore : public PreviewFixture, public ::testing::WithParamInterface<TStoreCase> {};

TEST_P(PageSetupStore, FailureIsShownWhenTheDialogCloses)
{
    const TStoreCase& c = GetParam();
    const QString file = TPageSetupForm::StorageFile(dir.path());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
    }
    // Permissions are set before Open, so the start-up load already meets a write-protected file.
    ASSERT_TRUE(QFile::setPermissions(file, c.permissions));
    Open(FixtureLines("worked_example.txt"));
    EXPECT_TRUE(prompts.asked.empty()) << "the start-up load shows nothing";

    WithModal<TPageSetupForm>([&] { form->tbtPageSetup->click(); },
                              [](TPageSetupForm& d) { d.LeftEdit->setText(QStringLiteral("3.25")); }, true);
    const QString expected = QString::fromLatin1(c.expected).replace(u'@', file);
    // With no expected message, the value must really be stored and read back as "3.25".
    if (expected.isEmpty()) {
        EXPECT_TRUE(prompts.asked.empty());
        TXmlPropStorage s(file, {QStringLiteral("TApplication"), QStringLiteral("PrintPreviewForm"),
                                 QStringLiteral("PageSetupForm")});
        ASSERT_TRUE(s.Load().Ok());
        EXPECT_EQ(s.ReadString(QStringLiteral("LeftEdit"), QStringLiteral("Text"), {}), QStringLiteral("3.25"));
        return;
    }
    // Exactly one prompt, so the failure raised when the dialog closes is not raised again when it
    // is destroyed.
    ASSERT_EQ(prompts.asked.size(), 1u) << "shown once, not again when the dialog is destroyed";
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Page Setup"));
    EXPECT_EQ(prompts.asked[0].icon, TPromptIcon::Warning);
    EXPECT_EQ(prompts.asked[0].text, expected);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A file that could not be stored to keeps its original bytes.
    EXPECT_EQ(f.readAll(), c.content) << "left as it was";
}

// Owner read and write only; the write-protected case drops WriteOwner.
constexpr QFileDevice::Permissions kReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The generator names each instance after its case, e.g.
// Files/PageSetupStore.FailureIsShownWhenTheDialogCloses/notOurs.
INSTANTIATE_TEST_SUITE_P(
    Files, PageSetupStore,
    ::testing::Values(
        TStoreCase{"ours", "<CONFIG/>", kReadWrite, ""},
        TStoreCase{"notOurs", "<settings><LeftEdit Text=\"9\"/></settings>", kReadWrite,
                   "The settings were not stored: @ could not be read as a settings file (the root element is not "
                   "CONFIG), so it was left as it is."},
        TStoreCase{"writeProtected", "<CONFIG/>", QFileDevice::ReadOwner,
                   "Cannot save \"@\": the file is write-protected; it was left as it is."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vm::test

// ---- the preview's dialogs as the window system shows them ----

namespace vm::test {
namespace {

/// The button that accepts `d`: its button box's accept button, else its default button.
QAbstractButton* AcceptButton(QDialog& d)
{
    // The search runs through every button box under the dialog, nested ones included, and only
    // visible buttons count.
    for (auto* box : d.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isVisible())
                return b;
    // Without a button box, the visible default push button counts as the accept button; nullptr
    // when there is neither.
    for (auto* b : d.findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible())
            return b;
    return nullptr;
}

/// What the screen shows of a dialog: a grab of its own window.
struct ShownDialog {
    QString title;
    bool exposed = false;
    QImage shot;
    int colours = 0;        ///< distinct colours in the grab
    int buttonColours = 0;  ///< distinct colours where the accept button lies
    double buttonMatch = 0; ///< share of the button's own pixels the grab shows there
};

int Colours(const QImage& img, const QRect& r)
{
    // Counts distinct colours in `r`, both edges included.
    QSet<QRgb> seen;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            seen.insert(img.pixel(x, y) | 0xFF000000u);
    return static_cast<int>(seen.size());
}

/// Waits until `d` is exposed and its grab holds its controls (at most 5 s), then looks.
ShownDialog LookAtOnScreen(QDialog& d)
{
    ShownDialog s;
    s.title = d.windowTitle();
    // Grabs the dialog's native window from the screen, so the picture is what the window system
    // shows rather than what the widget renders. More than 20 colours counts as drawn.
    const auto grab = [&] {
        s.shot = d.screen()->grabWindow(d.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        s.colours = Colours(s.shot, s.shot.rect());
        return s.colours > 20;
    };
    // Exposure is waited for up to 5 s. The grab's own wait result is ignored because the fields
    // record what was found either way.
    s.exposed = QTest::qWaitFor([&] { return d.windowHandle() && d.windowHandle()->isExposed(); }, 5000);
    (void)QTest::qWaitFor(grab, 5000);
    QAbstractButton* ok = AcceptButton(d);
    if (!ok || s.shot.isNull())
        return s;
    const QImage own = ok->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The button's offset in the dialog is scaled by the device pixel ratio, because the screen
    // grab and the button's own image are both in device pixels.
    const QRect at(ok->mapTo(&d, QPoint(0, 0)) * d.devicePixelRatio(), own.size()); // device pixels
    // If the button lies outside the grab, the button fields stay 0 and the later checks fail.
    if (!s.shot.rect().contains(at))
        return s;
    s.buttonColours = Colours(s.shot, at);
    int same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            same += (s.shot.pixel(at.x() + x, at.y() + y) == own.pixel(x, y)) ? 1 : 0;
    // The share of pixels that match exactly; e.g. 900 of 1000 gives 0.9.
    s.buttonMatch = static_cast<double>(same) / (own.width() * own.height());
    return s;
}

// The print dialog, the print setup and the page setup, each opened by a click on its button in
// the preview shown modally as the main window shows it, are drawn on the screen: a grab of the
// dialog's own window holds its controls, and its accept button is drawn where its layout puts
// it. On X the click goes through the X server. Pictures: /tmp/vm_preview_<button>_<platform>.png.
TEST_F(PreviewFixture, DialogsOpenedFromTheModalPreviewAreDrawnOnScreen)
{
    // On the xcb platform the click must come from the X server, through XTEST. Without it the
    // test fails when CI is "true" and is skipped otherwise.
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    XTestPointer hand;
    if (onX && !hand.Ok()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "libXtst.so.6 or the XTEST extension is missing";
        GTEST_SKIP() << "libXtst.so.6 or the XTEST extension is missing";
    }
    QWidget owner; // the main window's place
    owner.resize(1060, 656);
    owner.show();
    run = Compute(FixtureLines("worked_example.txt"), {}, false);
    printer = PdfPrinter(dir.filePath(QStringLiteral("out.pdf")));
    // Parented to `owner`, so Qt deletes the preview along with the owner.
    auto* preview = new TPrintPreviewForm(&owner, dir.path());
    preview->SetPrinter(printer.get());
    preview->SetRows(&run->calc.FCalcValues);
    preview->Preview();

    std::vector<std::pair<QString, ShownDialog>> shown;
    // This runs inside the preview's exec() loop, once the preview is the active modal window.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&] { return preview->windowHandle() && preview->windowHandle()->isExposed(); }, 5000);
        for (QToolButton* b : {preview->tbtPrintDialog, preview->tbtPrinterSetupDialog, preview->tbtPageSetup}) {
            bool closed = false;
            // Clicking a button blocks in the opened dialog's modal loop. A 20 ms poll running
            // inside that loop finds the dialog, takes its picture and rejects it.
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                // The preview itself is modal too, so it is skipped until another dialog becomes
                // active.
                if (!d || d == preview)
                    return;
                poll.stop();
                ShownDialog s = LookAtOnScreen(*d);
                s.shot.save(QDir::tempPath() + "/vm_preview_" + b->objectName() + "_" +
                            QGuiApplication::platformName() + ".png");
                shown.emplace_back(b->objectName(), std::move(s));
                d->reject();
                closed = true;
            });
            poll.start();
            // XTestPointer takes global device pixels, so the button's centre is scaled by its
            // device pixel ratio.
            if (onX)
                hand.ClickAt(b->mapToGlobal(b->rect().center()) * b->devicePixelRatio()); // device pixels
            else
                QTest::mouseClick(b, Qt::LeftButton);
            // Waits up to 20 s for the poll to close a dialog. Otherwise the button opened nothing
            // and the loop goes on to the next one.
            if (!QTest::qWaitFor([&] { return closed; }, 20000))
                ADD_FAILURE() << b->objectName().toStdString() << " opened no dialog";
        }
        // Rejecting the preview ends its exec(), and the checks run after that.
        preview->reject();
    });
    preview->exec();

    ASSERT_EQ(shown.size(), 3u);
    // Titles in the order the buttons were clicked: print, printer setup, page setup.
    const QStringList titles = {QStringLiteral("Print"), QStringLiteral("Print Setup"), QStringLiteral("Page Setup")};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& [button, s] = shown[i];
        SCOPED_TRACE(button.toStdString());
        EXPECT_EQ(s.title, titles[static_cast<qsizetype>(i)]);
        EXPECT_TRUE(s.exposed);
        EXPECT_GT(s.colours, 20) << "an undrawn window is one colour";
        EXPECT_GE(s.buttonColours, 3) << "frame, face and caption of the accept button";
        EXPECT_GT(s.buttonMatch, 0.9) << "the accept button as it draws itself, where the layout puts it";
    }
}

} // namespace
} // namespace vm::test
