// Vornakel Max: starts the application and shows the main window.

#include "app/MainWindow.h"
#include "app/dialogs/DialogCommon.h"
#include "automation/DesktopOpener.h"
#include "automation/ExcelStandIn.h"
#include "base/MemoryPolicy.h"
#include "settings/AppSettings.h"
#include "ui/SharedIconStyle.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    vm::KeepFreedMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vornakel Max");
    vm::UseSharedIconStyle();
    vm::TConfigurations vConfigurations; // read now, written when the program ends, after the window

    // "Excel.Application" is our own stand-in: the exported workbook opens in the desktop's
    // spreadsheet program.
    vm::automation::TExcelStandInOptions excel;
    excel.OpenFile = vm::automation::DesktopFileOpener();
    excel.NumberFormat = vm::UserNumberFormat();
    vm::automation::RegisterExcelStandIn(vm::automation::AutomationRegistry(), excel);

    vm::TfrmMain window;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.SetCommandLineFile(args.at(1));
    window.show();
    return QApplication::exec();
}
