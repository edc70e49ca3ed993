// Drives the real main window through its real dialogs, cycle after cycle, as a surveyor does
// (Open, Compute, a csv and an xlsx export, the preview, the plot, New), and prints the
// process's memory at chosen cycles: growth that rises with the cycles is memory a long working
// day loses. bench/app/dialog_memory.sh runs it.
//
//   dialog_cycles [--mode full|open-cancel|save-cancel|open|csv] [--cycles N] [--trim] [--no-policy]
//                 [--at 10,50,100,150] [--plain-style] [--clear-pixmap-cache] [--no-teardown]
//
// --trim hands the heap's free memory back at the end of every cycle (malloc_trim), which tells
// kept-but-free blocks from memory still in use; --no-policy starts without KeepFreedMemory;
// --plain-style runs with Qt's style as it comes, without the program's shared standard icons;
// --clear-pixmap-cache empties Qt's pixmap cache after every cycle; --no-teardown ends the process
// at once after the last cycle, so that a heap profiler's "leaked" is what the cycles left alive.
// VM_PROBE_TRACE=1 names each window as it is answered; VM_PROBE_GRAB=DIR saves a picture of each.

#include "app/AppPaths.h"
#include "app/MainWindow.h"
#include "base/MemoryPolicy.h"
#include "settings/AppSettings.h"
#include "ui/SharedIconStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifndef VM_RESOURCES_DIR
#error "VM_RESOURCES_DIR must name the resources folder"
#endif

namespace {

long RssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct THeap {
    long InUseKiB = -1; // allocated blocks, heap and mmapped
    long FreeKiB = -1;  // free blocks kept in the heap
};

THeap Heap()
{
    THeap h;
#if defined(__GLIBC__)
    const struct mallinfo2 mi = mallinfo2();
    h.InUseKiB = static_cast<long>((mi.uordblks + mi.hblkhd) / 1024);
    h.FreeKiB = static_cast<long>(mi.fordblks / 1024);
#endif
    return h;
}

/// How the next file dialog is answered: a name typed into its line edit and Return, or Escape
/// when `name` is empty; `filter` (part of a filter's text) is chosen first with the arrow keys.
struct TFileAnswer {
    QString name;
    QString filter;
};

/// Answers every modal window that opens: file dialogs from the queue, message boxes by their
/// buttons (No to "save first?", else Yes or OK), any other dialog (computation log, preview,
/// plot) with Escape once it has been shown.
class TAnswerer : public QObject {
  public:
    TAnswerer()
    {
        FTimer.setInterval(2);
        connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
    }
    std::vector<TFileAnswer> files;
    int unanswered = 0;               // file dialogs met with an empty queue
    std::map<std::string, int> shown; // windows answered, by class
    int saved = 0;                    // "saved completely" boxes
    QStringList errors;               // error boxes: the cycle did not do what it should

  private:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Destroy)
            FAnswered.erase(static_cast<QWidget*>(watched));
        return false;
    }

    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        // A window under a question it opened is answered already; a kept window shown again is not.
        if (!w || !w->isVisible() || !FAnswered.insert(w).second)
            return;
        ++shown[w->metaObject()->className()];
        if (qEnvironmentVariableIsSet("VM_PROBE_TRACE"))
            std::fprintf(stderr, "answering %s \"%s\" %s\n", w->metaObject()->className(), qPrintable(w->windowTitle()),
                         qobject_cast<QMessageBox*>(w) ? qPrintable(static_cast<QMessageBox*>(w)->text()) : "");
        w->installEventFilter(this); // a kept window is answered again when shown again
        if (const QString dir = qEnvironmentVariable("VM_PROBE_GRAB"); !dir.isEmpty()) // to look at them
            w->grab().save(QString("%1/%2-%3.png").arg(dir).arg(++FGrabbed).arg(w->metaObject()->className()));
        // Answered from a call of its own: a question the answer opens (replace the file?) runs
        // a nested loop, in which this timer, still inside its call, would not fire again.
        if (auto* fd = qobject_cast<QFileDialog*>(w))
            QTimer::singleShot(0, fd, [this, fd] { AnswerFile(fd); });
        else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (box->text().contains("saved completely"))
                ++saved;
            if (box->icon() == QMessageBox::Critical || box->text().contains("cannot", Qt::CaseInsensitive))
                errors << box->text();
            QTimer::singleShot(0, box, [box] { AnswerBox(box); });
        } else
            QTimer::singleShot(20, w, [w] { // let it paint once, as a user sees it
                QTest::keyClick(w, Qt::Key_Escape);
                if (w->isVisible())
                    w->close();
            });
    }

    void AnswerFile(QFileDialog* fd)
    {
        if (files.empty()) {
            ++unanswered;
            QTest::keyClick(fd, Qt::Key_Escape);
            return;
        }
        const TFileAnswer a = files.front();
        files.erase(files.begin());
        if (a.name.isEmpty()) {
            QTest::keyClick(fd, Qt::Key_Escape);
            return;
        }
        if (!a.filter.isEmpty()) {
            auto* combo = fd->findChild<QComboBox*>("fileTypeCombo");
            for (int i = 0; combo && i < combo->count() && !combo->currentText().contains(a.filter); ++i)
                QTest::keyClick(combo, Qt::Key_Down);
        }
        auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
        if (!edit) {
            std::fprintf(stderr, "file dialog without its name field\n");
            std::exit(2);
        }
        edit->clear();
        QTest::keyClicks(edit, a.name);
        if (QCompleter* c = edit->completer(); c && c->popup() && c->popup()->isVisible())
            c->popup()->hide();
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static void AnswerBox(QMessageBox* box)
    {
        QAbstractButton* b = nullptr;
        if (box->button(QMessageBox::No) && box->button(QMessageBox::Cancel))
            b = box->button(QMessageBox::No);
        else if (box->button(QMessageBox::Yes))
            b = box->button(QMessageBox::Yes);
        else
            b = box->button(QMessageBox::Ok);
        if (b)
            b->click();
        else
            box->reject();
    }

    QTimer FTimer;
    std::set<QWidget*> FAnswered; // shown and answered, until hidden
    int FGrabbed = 0;
};

std::vector<int> ParseAt(const char* text)
{
    std::vector<int> at;
    for (const char* p = text; *p;) {
        at.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p)
            break;
        ++p;
    }
    return at;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform's notes on every dialog would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith("This plugin does not support") &&
            !text.startsWith("QStandardPaths:"))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    std::string mode = "full";
    int cycles = 150;
    bool trim = false;
    bool policy = true;
    bool shared = true; // the program's style, with shared standard icons
    bool clearPixmaps = false;
    bool teardown = true;
    std::vector<int> at = {10, 50, 100, 150};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc)
            mode = argv[++i];
        else if (a == "--cycles" && i + 1 < argc)
            cycles = std::atoi(argv[++i]);
        else if (a == "--at" && i + 1 < argc)
            at = ParseAt(argv[++i]);
        else if (a == "--trim")
            trim = true;
        else if (a == "--no-policy")
            policy = false;
        else if (a == "--no-teardown")
            teardown = false;
        else if (a == "--plain-style")
            shared = false;
        else if (a == "--clear-pixmap-cache")
            clearPixmaps = true;
        else {
            std::fprintf(
                stderr,
                "usage: %s [--mode full|open-cancel|save-cancel|open|csv] [--cycles N] "
                "[--at 10,50,...] [--trim] [--no-policy] [--plain-style] [--clear-pixmap-cache] [--no-teardown]\n",
                argv[0]);
            return 2;
        }
    }
    if (!std::set<std::string>{"full", "open-cancel", "save-cancel", "open", "csv"}.count(mode)) {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }

    if (policy)
        vm::KeepFreedMemory();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vornakel Max");
    if (shared)
        vm::UseSharedIconStyle();
    QTemporaryDir work;
    const QString user = work.path() + "/user";
    QDir().mkpath(user);
    vm::SetUserFolderOverride(user);
    vm::TConfigurations settings(user.toStdString());
    // The dialogs open in the current folder while no project is open: the project's folder.
    QDir::setCurrent(work.path());
    QDir().mkpath(user + "/Resources");
    if (!QFile::copy(QStringLiteral(VM_RESOURCES_DIR "/samples/worked_example.trv"), work.path() + "/project.trv") ||
        !QFile::copy(QStringLiteral(VM_RESOURCES_DIR "/Drawing_bm_tbm.dxf"), user + "/Resources/Drawing_bm_tbm.dxf")) {
        std::fprintf(stderr, "cannot copy the sample project and the plot's base drawing\n");
        return 2;
    }

    vm::TfrmMain window;
    window.resize(1060, 656);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    TAnswerer answer;
    auto run = [&window](const char* action) {
        QAction* a = window.findChild<QAction*>(action);
        if (!a) {
            std::fprintf(stderr, "no action %s\n", action);
            std::exit(2);
        }
        a->trigger();
    };
    const bool full = mode == "full";
    // Open, Compute and the exports need a computed project: the single-dialog modes open it once.
    if (mode == "save-cancel" || mode == "csv") {
        answer.files.push_back({"project.trv", {}});
        run("mnuFileOpen");
        run("mnuProjectCalc");
    }

    std::printf("mode %s, %d cycles%s%s%s\n", mode.c_str(), cycles, trim ? ", malloc_trim after each" : "",
                policy ? "" : ", memory policy off", shared ? "" : ", plain style");
    std::printf("%8s %12s %14s %14s\n", "cycle", "RSS KiB", "in use KiB", "free kept KiB");
    long rssFirst = -1, rssLast = -1, useFirst = -1, useLast = -1;
    int cycleFirst = 0, cycleLast = 0;
    int cycle = 0;
    std::function<void()> next;
    next = [&] {
        ++cycle;
        if (qEnvironmentVariableIsSet("VM_PROBE_TRACE"))
            std::fprintf(stderr, "cycle %d\n", cycle);
        if (full || mode == "open") {
            answer.files.push_back({"project.trv", {}});
            run("mnuFileOpen");
        }
        if (mode == "open-cancel") {
            answer.files.push_back({{}, {}});
            run("mnuFileOpen");
        }
        if (full)
            run("mnuProjectCalc");
        if (full || mode == "csv") {
            answer.files.push_back({"result.csv", "csv"});
            run("mnuSaveAsSpreadSheet");
        }
        if (full) {
            answer.files.push_back({"result.xlsx", "xlsx"});
            run("mnuSaveAsSpreadSheet");
            run("tbtPrintPreview");
            run("tbtViewPlot");
            run("mnuFileNew");
        }
        if (mode == "save-cancel") {
            answer.files.push_back({{}, {}});
            run("mnuSaveAsSpreadSheet");
        }
        if (clearPixmaps)
            QPixmapCache::clear();
#if defined(__GLIBC__)
        if (trim)
            malloc_trim(0);
#endif
        if (std::find(at.begin(), at.end(), cycle) != at.end()) {
            const long rss = RssKiB();
            const THeap h = Heap();
            std::printf("%8d %12ld %14ld %14ld\n", cycle, rss, h.InUseKiB, h.FreeKiB);
            if (qEnvironmentVariableIsSet("VM_PROBE_TRACE"))
                std::printf("widgets %lld, objects under the window %lld, top-level %lld\n",
                            qlonglong(QApplication::allWidgets().size()),
                            qlonglong(window.findChildren<QObject*>().size()),
                            qlonglong(QApplication::topLevelWidgets().size()));
            std::fflush(stdout);
            if (rssFirst < 0)
                rssFirst = rss, useFirst = h.InUseKiB, cycleFirst = cycle;
            rssLast = rss, useLast = h.InUseKiB, cycleLast = cycle;
        }
        if (const QString dir = qEnvironmentVariable("VM_PROBE_GRAB"); !dir.isEmpty() && cycle == 1)
            window.grab().save(dir + "/0-main.png");
        if (cycle < cycles)
            QTimer::singleShot(0, next); // back to the main loop between cycles, as a user's clicks are
        else
            QApplication::quit();
    };
    QTimer::singleShot(0, next);
    QApplication::exec();

    // Figures of cycles that did not open, compute and save are no figures.
    const int fileDialogs = full ? 3 * cycles : cycles + (mode == "csv" || mode == "save-cancel" ? 1 : 0);
    const int windows = full ? cycles : 0;
    const int saves = full ? 2 * cycles : mode == "csv" ? cycles : 0;
    if (answer.unanswered || !answer.files.empty() || !answer.errors.isEmpty() ||
        answer.shown["QFileDialog"] != fileDialogs || answer.shown["vm::TPrintPreviewForm"] != windows ||
        answer.shown["vm::plot::TfrmPlotTraverse"] != windows || answer.saved != saves) {
        std::fprintf(stderr,
                     "the dialogs did not run as planned: %d file dialogs (%d planned), %d previews and %d plots "
                     "(%d), %d saved (%d), %d unexpected, %zu answers left%s%s\n",
                     answer.shown["QFileDialog"], fileDialogs, answer.shown["vm::TPrintPreviewForm"],
                     answer.shown["vm::plot::TfrmPlotTraverse"], windows, answer.saved, saves, answer.unanswered,
                     answer.files.size(),
                     answer.errors.isEmpty() ? "" : ", error: ", qPrintable(answer.errors.value(0)));
        return 1;
    }
    if (cycleLast > cycleFirst) {
        const double n = cycleLast - cycleFirst;
        std::printf("growth from cycle %d to %d: RSS %ld KiB (%.1f KiB a cycle), in use %ld KiB (%.1f KiB a cycle)\n",
                    cycleFirst, cycleLast, rssLast - rssFirst, double(rssLast - rssFirst) / n, useLast - useFirst,
                    double(useLast - useFirst) / n);
    }
    if (!teardown) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
