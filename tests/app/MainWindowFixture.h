#pragma once
// A main window on the offscreen platform with its per-user folder in a temporary folder and
// every message box and file dialog answered by a script.

#include "app/AppPaths.h"
#include "app/CalcMemo.h"
#include "app/GridTyping.h"
#include "app/MainWindow.h"
#include "app/StatusPanels.h"
#include "app/TravGrid.h"
#include "automation/Automation.h"
#include "model/computation_fixture.h"
#include "settings/RecentFiles.h"
#include "ui/ScriptedPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace vm::test {

/// The bytes of a file; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest()
    {
        QApplication::setApplicationName("Vornakel Max");
        SetUserFolderOverride(dir.path() + "/user");
        window = std::make_unique<TfrmMain>();
        // The window as designed, as on the xcb lane's 1600 x 1000 display: the offscreen screen is
        // only 800 x 600, and the window never opens larger than its screen.
        window->resize(1060, 656);
    }
    ~MainWindowTest() override
    {
        window.reset();
        SetUserFolderOverride({});
        // An Excel stand-in a test started keeps running in the registry, holding that test's
        // options (and what they capture): the next test starts without it.
        automation::AutomationRegistry() = automation::TAutomationRegistry{};
    }

    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    TTravGrid& Grid() { return *window->TravGrid1(); }
    std::string Cell(int col, int row) { return Grid().Worksheet().ReadAsText(col, row); }
    /// The text a cell shows on screen.
    std::string Shown(int col, int row) { return Grid().ShownText(col, row, Grid().CellRect(col, row)).toStdString(); }

    void Type(int col, int row, const QString& text) { TypeInto(Grid(), col, row, text); }
    void TypeWorkedExample() { vm::test::TypeWorkedExample(Grid()); }

    /// Runs `command`, closing the modal windows it opens (the computation log) with OK;
    /// returns how many were closed.
    int RunClosingModals(const std::function<void()>& command)
    {
        int closed = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                lastModalText = d->findChild<QPlainTextEdit*>() ? d->findChild<QPlainTextEdit*>()->toPlainText() : "";
                d->grab().toImage().save(QDir::tempPath() + "/vm_modal_" + d->windowTitle().replace(' ', '_') + ".png");
                d->accept();
                ++closed;
            }
        });
        timer.start();
        command();
        return closed;
    }

    /// Writes the worked example as a project file through the window's own Save As.
    QString SaveWorkedExample(const QString& name)
    {
        TypeWorkedExample();
        prompts.files.push_back(Path(name));
        EXPECT_EQ(window->mnuFileSaveAsClick(), TSaveOutcome::Saved);
        return Path(name);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TfrmMain> window;
    QString lastModalText;
};

/// Runs `command`; when a modal `Dialog` shows, `act` works in it (closing it, or leaving that to
/// the command). Other modal windows (the computation log) are closed with OK. Whether a `Dialog`
/// showed.
template <class Dialog> bool RunWithModal(const std::function<void()>& command, const std::function<void(Dialog&)>& act)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget()); d && !seen) {
            seen = true;
            act(*d);
        } else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()); other && !d) {
            other->accept();
        }
    });
    timer.start();
    command();
    return seen;
}

} // namespace vm::test
