// Printer access. QPrinter is the platform printer: its printable area in device pixels is the
// page the report is laid out on, its resolution the layout's PPIX.

#include "report/ReportPrinter.h"

#include "ui/UserPrompts.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace vm {

QPrinter& ReportPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

TPrinterPage PrinterPage(const QPrinter& printer)
{
    return {printer.logicalDpiX(), printer.logicalDpiY(), printer.width(), printer.height()};
}

bool PrinterUsable(const QPrinter& printer)
{
    return !QPrinterInfo::availablePrinters().isEmpty() || printer.isValid();
}

TPrinterSetupResult RunPrinterSetup(QWidget* parent, QPrinter& printer)
{
    return RunPrinterSetup(parent, printer, PrinterUsable(printer));
}

TPrinterSetupResult RunPrinterSetup(QWidget* parent, QPrinter& printer, bool printerUsable)
{
    if (!printerUsable) {
        Prompts().Message(parent, QStringLiteral("Vornakel Max"), QStringLiteral("Not found printer."));
        return TPrinterSetupResult::NoPrinter;
    }
    // The print dialog without its page-range part: it picks the printer and, through its
    // properties, the paper and orientation; what it sets stays in `printer`.
    QPrintDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dlg.setWindowTitle(QStringLiteral("Print Setup"));
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    for (QDialogButtonBox* box : dlg.findChildren<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                b->setText(QStringLiteral("OK")); // it sets up, it does not print
        // Its OK would first ask about the output file as if printing now; setting up writes no
        // file, and the print dialog asks when a job is about to write one.
        QObject::disconnect(box, &QDialogButtonBox::accepted, &dlg, nullptr);
        QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    }
    return dlg.exec() == QDialog::Accepted ? TPrinterSetupResult::Accepted : TPrinterSetupResult::Cancelled;
}

TPrinterSettings SavePrinterSettings(const QPrinter& printer)
{
    return {printer.outputFormat(), printer.printerName(), printer.outputFileName(), printer.pageLayout(),
            printer.colorMode(),    printer.duplex(),      printer.copyCount()};
}

void RestorePrinterSettings(QPrinter& printer, const TPrinterSettings& s)
{
    // A file name switches the format, and choosing a printer resets its paper: the file name
    // first, the paper last.
    printer.setOutputFileName(s.outputFileName);
    printer.setOutputFormat(s.format);
    if (s.format == QPrinter::NativeFormat && !s.printerName.isEmpty())
        printer.setPrinterName(s.printerName);
    printer.setPageLayout(s.layout);
    printer.setColorMode(s.colorMode);
    printer.setDuplex(s.duplex);
    printer.setCopyCount(s.copies);
}

TPrintResult PrintPages(QPrinter& printer, const std::vector<std::unique_ptr<TlmfImage>>& pages, int from, int to,
                        const QString& travFile)
{
    const int count = static_cast<int>(pages.size());
    if (from < 1 || to < 1 || from > count || to > count)
        return {false, 0, QStringLiteral("pages %1 to %2 are outside 1 to %3").arg(from).arg(to).arg(count)};
    printer.setDocName(QStringLiteral("Vornakel Max - ") + QFileInfo(travFile).fileName());
    QPainter painter;
    if (!painter.begin(&printer))
        return {false, 0, QStringLiteral("the printer could not start the job")};
    TPrintResult r;
    const QRect area(0, 0, printer.width(), printer.height());
    for (int p = from; p <= to; ++p) {
        if (printer.printerState() == QPrinter::Aborted) {
            r = {false, r.PagesPrinted, QStringLiteral("the job was aborted")};
            break;
        }
        if (p > from && !printer.newPage()) {
            r = {false, r.PagesPrinted, QStringLiteral("the printer refused a new page")};
            break;
        }
        pages[static_cast<std::size_t>(p - 1)]->Draw(painter, area);
        ++r.PagesPrinted;
    }
    if (!painter.end() && r.Ok())
        r = {false, r.PagesPrinted, QStringLiteral("the printer could not finish the job")};
    return r;
}

} // namespace vm
