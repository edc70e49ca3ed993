#pragma once
// The program's printer and the printing of recorded pages.

#include "report/Lmf.h"
#include "report/ReportLayout.h"

#include <QPageLayout>
#include <QPrinter>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace vm {

/// The program's current printer (high resolution), made on first use; needs a
/// QGuiApplication. The printer setup command and the print preview share it.
QPrinter& ReportPrinter();

/// The printable page of `printer`: resolution and printable size in device pixels.
TPrinterPage PrinterPage(const QPrinter& printer);

enum class TPrinterSetupResult { NoPrinter, Cancelled, Accepted };

/// True when `printer` can print: a system printer is installed, or it writes PDF files, which
/// Qt can always do.
bool PrinterUsable(const QPrinter& printer);

/// The printer setup command: when no printer at all can be used it shows "Not found printer."
/// and opens nothing; otherwise it runs the print dialog without its page range on `printer`
/// (without a system printer it offers printing to a PDF file): the printer chosen there, with
/// its paper and orientation, is the one the preview lays out for and prints to. Its OK never
/// asks about the output file: only printing writes one.
TPrinterSetupResult RunPrinterSetup(QWidget* parent, QPrinter& printer);
/// The same with the answer of PrinterUsable given (tests).
TPrinterSetupResult RunPrinterSetup(QWidget* parent, QPrinter& printer, bool printerUsable);

/// What the printer dialogs change on a printer, kept to be put back when the user cancels.
struct TPrinterSettings {
    QPrinter::OutputFormat format = QPrinter::PdfFormat;
    QString printerName;
    QString outputFileName;
    QPageLayout layout;
    QPrinter::ColorMode colorMode = QPrinter::Color;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    int copies = 1;
};
TPrinterSettings SavePrinterSettings(const QPrinter& printer);
void RestorePrinterSettings(QPrinter& printer, const TPrinterSettings& settings);

struct [[nodiscard]] TPrintResult {
    bool Printed = true; ///< false when the job failed
    int PagesPrinted = 0;
    QString Detail; ///< why the job failed
    bool Ok() const { return Printed; }
};

/// Prints pages `from` to `to` (from 1) of `pages` as one job titled "Vornakel Max - " and the
/// file name of `travFile`. A range outside 1 .. page count starts no job and prints nothing;
/// from > to gives an empty job. Each page is replayed into the printer's whole printable area.
TPrintResult PrintPages(QPrinter& printer, const std::vector<std::unique_ptr<TlmfImage>>& pages, int from, int to,
                        const QString& travFile);

} // namespace vm
