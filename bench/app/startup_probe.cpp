// Starts like the program (QApplication, settings, main window), waits for the window's first
// paint and quits: bench/app/startup.sh times whole processes of it.

#include "app/AppPaths.h"
#include "app/MainWindow.h"
#include "base/MemoryPolicy.h"
#include "settings/AppSettings.h"
#include "ui/SharedIconStyle.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char** argv)
{
    vm::KeepFreedMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vornakel Max");
    vm::UseSharedIconStyle();
    QTemporaryDir user;
    vm::SetUserFolderOverride(user.path());
    vm::TConfigurations settings(user.path().toStdString());
    vm::TfrmMain window;
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? 0 : 1;
}
