// The window as a surveyor uses it, one table of short action sequences: clicks on cells, keys,
// menu commands and the answers given to the questions, with the cells, files and questions
// that must follow. Each row guards against typed work being lost or landing in the wrong
// cell. The same table runs offscreen and on a real X display.

#include "app/MainWindowFixture.h"

#include "app/CalcMemo.h"
#include "app/dialogs/ProjInfoDialog.h"
#include "app/dialogs/SummaryDialog.h"
#include "app/dialogs/UtmDialog.h"
#include "project/ProjectFile.h"
#include "project/ProjectFixtures.h"
#include "report/PrintOutSpreadSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <variant>

namespace vm::test {

namespace {

/// The grid text line of row `row` (1-based) as stored in a project file.
std::string StoredLine(const QString& path, int row)
{
    const TProjectReadResult r = ReadProjectFile(path.toStdString());
    return r.status.Ok() && row - 1 < static_cast<int>(r.lines.size()) ? r.lines.at(row - 1) : std::string("?");
}

/// Keeps the first state of a file as FILE.orig, before a step damages it.
void KeepOriginal(const QString& path)
{
    if (!QFile::exists(path + ".orig")) {
        ASSERT_TRUE(QFile::copy(path, path + ".orig"));
    }
}

// --- the steps a row is made of ----------------------------------------------------------

struct Click {
    int col, row; ///< a left click on the cell
};
struct Keys {
    QString text; ///< typed where the focus is: '\t' Tab, '\b' Shift+Tab, '\n' Return
};
struct Shortcut {
    const char* keys; ///< to the window, e.g. "Ctrl+X"
};
struct Command {
    const char* action; ///< a menu item or tool button, by name
};
struct Tab {
    int index; ///< a click on a tab
};
struct CloseWindow {};
struct ScrollDown {};   ///< the scroll bar dragged half way down
struct ClickBlocked {}; ///< a left click on a blocked cell in view (column 1 of a leg row)
struct Recent {
    const char* file; ///< put at the top of the recent list, then picked from the menu
};
struct UtmSettings {
    bool tickUtmWithMeanElevation; ///< else OK as the dialog opens
};
struct ShiftClick {
    int col, row; ///< extends the selection to the cell
};
struct Press {
    const char* keys; ///< to the widget with the focus (an open cell editor), e.g. "Ctrl+V", "Delete"
};
struct Clipboard {
    const char* text; ///< put on the clipboard by another program
};
struct Popup {
    int index; ///< an item of the grid's popup menu, opened by a right click on the current cell
};
struct ShiftClickResult {
    int col, row; ///< extends the computation table's selection to the cell
};
struct ProjInfo {
    const char* name;   ///< typed over the project name (nullptr: left as it is)
    bool tickMinusSign; ///< "use minus sign ..." clicked
};
struct ScrollToEnd {}; ///< the scroll bars dragged to their ends
struct MenuClick {
    const char *menu, *item; ///< a menu of the menu bar opened with the mouse, then an item clicked
};
struct ClickResult {
    int col, row; ///< a left click on a cell of the computation table
};
struct Damage {
    const char* file; ///< in the test folder
    std::size_t at;   ///< byte offset
    bool cut;         ///< cut the file there; else write a NaN double there
};
/// Bytes written over a file of the test folder at `at` (its first state kept as FILE.orig).
struct Overwrite {
    const char* file;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
    bool cutAfter; ///< the file ends after them
};
/// A project of the test folder written again in the older layout under the version text
/// `version` (its first state kept as FILE.orig).
struct OlderLayout {
    const char* file;
    const char* version;
};
/// What another program does to a file in the test folder while the window has it open.
struct OnDisk {
    enum Change {
        OtherSave,    ///< another instance saves it with "Z" as the name of station row 11
        SameSizeTime, ///< replaced by a rename with the same bytes and modification time
        Touched,      ///< the same file, its modification time a second later
        Deleted,
    };
    const char* file;
    Change change;
};
/// The project information dialog opened from the menu; a click into `field` (none: the keys go
/// where the dialog put the focus), the keys typed to the focused field, then OK.
struct ProjInfoKeys {
    QLineEdit* TfrmProjInfo::*field;
    const char* keys;
};
/// Another instance of the program, in its own process with the same per-user folder, saves a
/// new project as `file` (which puts it in its recent list) and exits.
struct OtherInstance {
    const char* file;
};
using Step = std::variant<Click, Keys, Shortcut, Command, Tab, CloseWindow, ScrollDown, ClickBlocked, Recent,
                          UtmSettings, ShiftClick, Press, Clipboard, Popup, ScrollToEnd, ClickResult, MenuClick, Damage,
                          OnDisk, ShiftClickResult, ProjInfo, Overwrite, OlderLayout, ProjInfoKeys, OtherInstance>;

enum class Start { Empty, Typed, Saved, Computed };

struct Scenario {
    const char* name;
    Start start;
    std::vector<Step> steps;
    std::vector<TPromptResult> answers;                   ///< to the questions, in order
    std::vector<QString> files;                           ///< file dialog answers, in the test folder ("" cancels)
    std::vector<QString> questions;                       ///< texts asked, in order (a trailing "*" matches a prefix)
    std::vector<std::tuple<int, int, const char*>> cells; ///< expected (col, row, text)
    std::function<void(MainWindowTest&)> check;           ///< files, flags, the current cell
};

/// Puts `text` on the clipboard as another program does. On an X server xclip owns the selection
/// and the program reads it over X; offscreen there is no other program, so Qt's own clipboard.
void SetClipboardFromOutside(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        clipboard->setText(text);
        return;
    }
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForStarted(5000)) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "xclip is missing";
        clipboard->setText(text); // a developer machine without xclip
        return;
    }
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(5000)); // it goes on serving the selection in the background
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == text; }, 5000)) << "the X clipboard holds the text";
    EXPECT_FALSE(clipboard->ownsClipboard());
}

class Scenarios : public MainWindowTest, public testing::WithParamInterface<Scenario> {
  public:
    using MainWindowTest::Cell;
    using MainWindowTest::Grid;
    using MainWindowTest::Path;
    using MainWindowTest::prompts;
    using MainWindowTest::Shown;
    using MainWindowTest::window;
    bool closed = false;
    /// For each opening of the project information dialog: the focused field, and whether any
    /// field had text selected.
    std::vector<std::pair<QWidget*, bool>> projInfoOpened;
    bool utmTick = false;
    bool utmFieldsEnabled = true;

    /// Closes the modal windows a command opens: the UTM dialog with UTM ticked and OK, any
    /// other (the computation log) with OK.
    void RunModal(const std::function<void()>& command)
    {
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            if (auto* utm = qobject_cast<TfrmUTM*>(d)) {
                utmFieldsEnabled = utm->txtConstant->isEnabled() || utm->txtMeanElev->isEnabled();
                if (utmTick) {
                    QTest::mouseClick(utm->chkUTM, Qt::LeftButton);
                    QTest::mouseClick(utm->radMeanElev, Qt::LeftButton);
                }
                QTest::mouseClick(utm->cmdOK, Qt::LeftButton);
                return;
            }
            d->accept();
        });
        timer.start();
        command();
        // Without a window manager (offscreen) nothing hands the activation back after a dialog.
        if (window->isVisible() && !window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }

    void TypeKeys(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = Grid().EditorWidget() && Grid().IsEditing() ? Grid().EditorWidget() : &Grid();
            if (c == '\t')
                QTest::keyClick(target, Qt::Key_Tab);
            else if (c == '\b')
                QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
            else if (c == '\n')
                QTest::keyClick(target, Qt::Key_Return);
            else
                QTest::keyClick(target, c.toLatin1());
            QCoreApplication::processEvents();
        }
    }

    static void ChangeOnDisk(const QString& file, OnDisk::Change change)
    {
        namespace fs = std::filesystem;
        const fs::path path = file.toStdString();
        switch (change) {
        case OnDisk::OtherSave: {
            TProjectReadResult r = ReadProjectFile(path);
            ASSERT_TRUE(r.status.Ok());
            r.lines.at(10) = "Z" + r.lines.at(10).substr(r.lines.at(10).find('\t'));
            ASSERT_TRUE(WriteProjectFile(path, r.records, r.lines).Ok());
            break;
        }
        case OnDisk::SameSizeTime: {
            const fs::path copy = path.string() + ".tmp";
            const fs::file_time_type time = fs::last_write_time(path);
            fs::copy_file(path, copy);
            fs::last_write_time(copy, time);
            fs::rename(copy, path);
            break;
        }
        case OnDisk::Touched:
            fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
            break;
        case OnDisk::Deleted:
            fs::remove(path);
            break;
        }
    }

    /// Opens the project information dialog from the menu and lets `answer` work in it; `answer`
    /// must close it.
    void OpenProjInfo(const std::function<void(TfrmProjInfo*)>& answer)
    {
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TfrmProjInfo*>(QApplication::activeModalWidget());
            if (!d)
                return;
            timer.stop();
            answer(d);
        });
        timer.start();
        window->Action("mnuProjectInfo")->trigger();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }

    void Run(const Step& step)
    {
        if (const auto* s = std::get_if<Click>(&step)) {
            const QRect r = Grid().CellRect(s->col, s->row);
            ASSERT_TRUE(Grid().viewport()->rect().contains(r.center())) << "cell in view";
            QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, r.center());
        } else if (const auto* s = std::get_if<Keys>(&step)) {
            TypeKeys(s->text);
        } else if (const auto* s = std::get_if<Shortcut>(&step)) {
            RunModal([&] { QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(s->keys))); });
        } else if (const auto* s = std::get_if<Command>(&step)) {
            RunModal([&] { window->Action(s->action)->trigger(); });
        } else if (const auto* s = std::get_if<Tab>(&step)) {
            auto* bar = window->PageControl()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(s->index).center());
        } else if (std::holds_alternative<CloseWindow>(step)) {
            closed = window->close();
        } else if (std::holds_alternative<ScrollDown>(step)) {
            Grid().verticalScrollBar()->setValue(Grid().verticalScrollBar()->maximum() / 2);
        } else if (std::holds_alternative<ClickBlocked>(step)) {
            int row = Grid().rowAt(Grid().viewport()->height() / 2);
            row += row % 2;
            QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, Grid().CellRect(1, row).center());
        } else if (const auto* s = std::get_if<Recent>(&step)) {
            window->RecentFiles()->AddToRecent(Path(s->file));
            auto* menu = window->findChild<QMenu*>("mnuFileRecent");
            ASSERT_FALSE(menu->actions().isEmpty());
            RunModal([&] { menu->actions().first()->trigger(); });
        } else if (const auto* s = std::get_if<UtmSettings>(&step)) {
            utmTick = s->tickUtmWithMeanElevation;
            RunModal([&] { window->Action("mnuProjectUTM")->trigger(); });
        } else if (const auto* s = std::get_if<ShiftClick>(&step)) {
            const QRect r = Grid().CellRect(s->col, s->row);
            ASSERT_TRUE(Grid().viewport()->rect().contains(r.center())) << "cell in view";
            QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::ShiftModifier, r.center());
        } else if (const auto* s = std::get_if<Press>(&step)) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            RunModal([&] { QTest::keySequence(focus, QKeySequence(QString::fromLatin1(s->keys))); });
        } else if (const auto* s = std::get_if<Clipboard>(&step)) {
            SetClipboardFromOutside(QString::fromUtf8(s->text));
            if (HasFatalFailure())
                return;
        } else if (const auto* s = std::get_if<Popup>(&step)) {
            const QRect cell = Grid().CellRect(Grid().Col(), Grid().Row());
            QTest::mouseClick(Grid().viewport(), Qt::RightButton, {}, cell.center());
            QMenu* popup = Grid().PopupMenu();
            ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
            QAction* item = Grid().PopupItem(s->index);
            RunModal([&] { QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center()); });
            if (popup->isVisible()) // a disabled item leaves the menu open
                popup->hide();
        } else if (const auto* s = std::get_if<ShiftClickResult>(&step)) {
            TPrintOutSpreadSheet* table = window->PrintOutGrid();
            const QRect r = table->CellRect(s->col, s->row);
            ASSERT_TRUE(table->viewport()->rect().contains(r.center())) << "cell in view";
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier, r.center());
        } else if (const auto* s = std::get_if<ProjInfo>(&step)) {
            OpenProjInfo([&](TfrmProjInfo* d) {
                if (s->name) {
                    d->txtProjInfo->selectAll();
                    QTest::keyClicks(d->txtProjInfo, QString::fromUtf8(s->name));
                }
                if (s->tickMinusSign)
                    QTest::mouseClick(d->chkSignSep, Qt::LeftButton, {}, QPoint(8, d->chkSignSep->height() / 2));
                QTest::mouseClick(d->cmdOK, Qt::LeftButton);
            });
        } else if (const auto* s = std::get_if<ProjInfoKeys>(&step)) {
            OpenProjInfo([&](TfrmProjInfo* d) {
                // As a window manager does when the dialog opens (Xvfb has none).
                d->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(d));
                EXPECT_TRUE(QTest::qWaitFor(
                    [d] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == d; }));
                bool selected = false;
                for (QLineEdit* e : d->findChildren<QLineEdit*>())
                    selected = selected || e->hasSelectedText();
                projInfoOpened.emplace_back(QApplication::focusWidget(), selected);
                if (s->field) {
                    QLineEdit* edit = d->*(s->field);
                    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
                }
                QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(s->keys));
                QTest::mouseClick(d->cmdOK, Qt::LeftButton);
            });
        } else if (const auto* s = std::get_if<OtherInstance>(&step)) {
            QProcess other;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VM_OTHER_INSTANCE_FOLDER", dir.path());
            env.insert("VM_OTHER_INSTANCE_SAVES", Path(s->file));
            other.setProcessEnvironment(env);
            other.setProcessChannelMode(QProcess::MergedChannels);
            other.start(
                QCoreApplication::applicationFilePath(),
                {"--gtest_filter=OtherInstance.DISABLED_SavesAProjectAndExits", "--gtest_also_run_disabled_tests"});
            ASSERT_TRUE(other.waitForFinished(60000));
            ASSERT_EQ(other.exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
            ASSERT_TRUE(QFileInfo::exists(Path(s->file)));
        } else if (std::holds_alternative<ScrollToEnd>(step)) {
            Grid().verticalScrollBar()->setValue(Grid().verticalScrollBar()->maximum());
            Grid().horizontalScrollBar()->setValue(Grid().horizontalScrollBar()->maximum());
        } else if (const auto* s = std::get_if<MenuClick>(&step)) {
            QMenuBar* bar = window->menuBar();
            QAction* menu = nullptr;
            for (QAction* a : bar->actions())
                if (a->text() == QString::fromLatin1(s->menu))
                    menu = a;
            ASSERT_NE(menu, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
            QMenu* popup = menu->menu();
            ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
            QAction* item = nullptr;
            for (QAction* a : popup->actions())
                if (a->text() == QString::fromLatin1(s->item))
                    item = a;
            ASSERT_NE(item, nullptr);
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
        } else if (const auto* s = std::get_if<ClickResult>(&step)) {
            TPrintOutSpreadSheet* table = window->PrintOutGrid();
            const QRect r = table->CellRect(s->col, s->row);
            ASSERT_TRUE(table->viewport()->rect().contains(r.center())) << "cell in view";
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
        } else if (const auto* s = std::get_if<Damage>(&step)) {
            QFile f(Path(s->file));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            if (s->cut) {
                ASSERT_TRUE(f.resize(static_cast<qint64>(s->at)));
            } else {
                const double nan = std::nan("");
                ASSERT_TRUE(f.seek(static_cast<qint64>(s->at)));
                ASSERT_EQ(f.write(reinterpret_cast<const char*>(&nan), sizeof nan), 8); // little-endian host
            }
        } else if (const auto* s = std::get_if<OnDisk>(&step)) {
            ChangeOnDisk(Path(s->file), s->change);
        } else if (const auto* s = std::get_if<Overwrite>(&step)) {
            KeepOriginal(Path(s->file));
            QFile f(Path(s->file));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(static_cast<qint64>(s->at)));
            const auto size = static_cast<qint64>(s->bytes.size());
            ASSERT_EQ(f.write(reinterpret_cast<const char*>(s->bytes.data()), size), size);
            if (s->cutAfter) {
                ASSERT_TRUE(f.resize(static_cast<qint64>(s->at) + size));
            }
        } else if (const auto* s = std::get_if<OlderLayout>(&step)) {
            KeepOriginal(Path(s->file));
            const TProjectReadResult r = ReadProjectFile(Path(s->file).toStdString());
            ASSERT_TRUE(r.status.Ok());
            TOldFileSpec older;
            older.version = s->version;
            older.lines = r.lines;
            WriteBytes(Path(s->file).toStdString(), OldFile(older));
        }
        QCoreApplication::processEvents();
    }
};

Scenarios& S(MainWindowTest& t)
{
    return static_cast<Scenarios&>(t);
}

/// The project saved over a damaged file holds every line its first state held, and reads back
/// without a warning.
void ExpectSavedWhole(Scenarios& s, const QString& file)
{
    const TProjectReadResult saved = ReadProjectFile(s.Path(file).toStdString());
    const TProjectReadResult first = ReadProjectFile(s.Path(file + ".orig").toStdString());
    ASSERT_TRUE(saved.status.Ok()) << saved.status.Detail;
    ASSERT_TRUE(first.status.Ok()) << first.status.Detail;
    EXPECT_TRUE(saved.lineStatus.Ok() && saved.recordStatus.Ok() && saved.layoutStatus.Ok());
    EXPECT_EQ(saved.lines.size(), kMaxGridLines);
    EXPECT_EQ(saved.lines, first.lines);
    EXPECT_FALSE(saved.version.IsOlderFormat());
}

const char* const kM = "#**=#=*=#=**=#*="; ///< the blocked-cell marker
const QString kChanged = "The data has been changed. Do you want to save before exiting?";
const QString kNewQuestion = "The data has been changed. Do you want to save before starting a new project?";
const QString kOpenQuestion = "The data has been changed. Do you want to save before opening another project?";
const QString kCompute = "Please confirm to compute traverse?";
/// The question of a Save over a file saved elsewhere; it names the file (checked in the rows).
const QString kChangedOnDisk = "\"*";

/// A range of three rows with a two-line note (typed with Alt+Enter) as Gnumeric 1.12.55 put it
/// on the clipboard: A1:G3 selected with Shift+arrows, Ctrl+C, read back with `xclip -o`. The
/// note's line break is written unquoted.
const char* const kGnumericTwoLineNote =
    "A\t\t\t\t1000\t1000\tset up over\nnail\n\t\t\t100.01\t\t\t\nB\t270.0000\t\t\t1000\t1100\t";
/// The same range as LibreOffice and Excel write it: the cell with the line break in double quotes.
const char* const kLibreOfficeTwoLineNote =
    "A\t\t\t\t1000\t1000\t\"set up over\nnail\"\n\t\t\t100.01\t\t\t\nB\t270.0000\t\t\t1000\t1100\t\n";
const char* const kExcelTwoLineNote =
    "A\t\t\t\t1000\t1000\t\"set up over\nnail\"\r\n\t\t\t100.01\t\t\t\r\nB\t270.0000\t\t\t1000\t1100\t\r\n";
const QString kNotPastedNail = "Nothing was pasted: line 2, field 1 of the clipboard text (\"nail\") would land on a "
                               "blocked cell (leg between stations No. 1 and 2, Station).*";

/// Ctrl+A, Delete over the worked example.
const QString kDeleteAll =
    "Delete empties the 18 typed cells of the selection, in the rows of 5 stations.\nDo you want to empty them?";
/// The most characters a cell holds, and a station line whose angle has one more.
/// Five empty rows as the grid copies them, and a block with values over two stations as a
/// spreadsheet program writes it.
const char* const kFiveEmptyRows = "\t\t\t\t\t\t\r\t\t\t\t\t\t\r\t\t\t\t\t\t\r\t\t\t\t\t\t\r\t\t\t\t\t\t\r";
const char* const kTwoStationValues = "X\t\t\t\t5000\t5000\r\n\t\t\t150\r\nY\t180\r\n";
/// Pasted at station No. 1 of the worked example.
const QString kPasteEmpties = "Paste empties 10 typed cells, in the rows of 3 stations.\nDo you want to paste?";
const QString kPasteChanges = "Paste changes 5 typed cells, in the rows of 2 stations.\nDo you want to paste?";
/// The worked example's cells a paste of either block at station No. 1 would touch.
const std::vector<std::tuple<int, int, const char*>> kTypedAtStationOne = {
    {1, 1, "A"}, {6, 1, "1000"}, {1, 3, "B"}, {2, 3, "270"}, {4, 4, "100.01"}, {2, 5, "90.001"}, {1, 7, "D"}};
const std::vector<std::tuple<int, int, const char*>> kEmptiedAtStationOne = {
    {1, 1, ""}, {6, 1, ""}, {1, 3, ""}, {2, 3, ""}, {4, 4, ""}, {2, 5, ""}, {1, 7, "D"}, {2, 1, kM}};
const std::vector<std::tuple<int, int, const char*>> kValuesAtStationOne = {
    {1, 1, "X"}, {5, 1, "5000"}, {4, 2, "150"}, {1, 3, "Y"}, {2, 3, "180"}, {5, 3, "1000"}, {1, 5, "C"}};
/// The answer No left the grid, the clipboard and the saved state as they were.
void ExpectPasteAnsweredNo(MainWindowTest& t, const char* clip)
{
    auto& s = S(t);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(clip));
    EXPECT_FALSE(s.window->FNeedSave);
    ASSERT_FALSE(s.prompts.asked.empty());
    EXPECT_EQ(s.prompts.asked.at(0).buttons, TPromptButtons::YesNoDefaultNo);
    EXPECT_EQ(s.prompts.asked.at(0).icon, TPromptIcon::Warning);
}
const std::string kClipboard32760(32760, 'x');
const std::string kLongestCell(kMaxCellChars, 'x');
const std::string kTooLongLine = "T6\t" + std::string(kMaxCellChars + 1, '9') + "\n";

/// The Save question asked about `file` of the test folder, in full.
void ExpectChangedOnDiskQuestion(Scenarios& s, std::size_t index, const QString& file)
{
    ASSERT_LT(index, s.prompts.asked.size());
    const auto& q = s.prompts.asked[index];
    EXPECT_EQ(q.text, "\"" + s.Path(file) +
                          "\" has been changed on disk since it was opened or last saved here, by another program or "
                          "another Vornakel Max window.\nDo you want to replace it with this project? (Cancel keeps "
                          "it; Save As... saves this project under another name.)");
    EXPECT_EQ(q.buttons, TPromptButtons::YesCancelDefaultCancel);
}

const Scenario kScenarios[] = {
    // 1: the Edit commands belong to the input tab.
    {"CutOnTheComputationTableLeavesTheInputAlone",
     Start::Computed,
     {Shortcut{"Ctrl+X"}, Shortcut{"Ctrl+S"}},
     {},
     {""},
     {},
     {{1, 1, "A"}, {2, 3, "270"}, {4, 4, "100.01"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_FALSE(s.window->Action("mnuEditCut")->isEnabled());
         EXPECT_TRUE(s.window->Action("mnuEditCopy")->isEnabled()) << "the table can be copied from";
         EXPECT_TRUE(s.window->ResultButtonsEnabled()) << "nothing was cut, the result still holds";
     }},
    {"CopyOnTheInputTabCopiesTheCurrentCell",
     Start::Computed,
     {Tab{0}, Click{1, 3}, Shortcut{"Ctrl+C"}},
     {},
     {},
     {},
     {{1, 1, "A"}},
     [](MainWindowTest& t) {
         EXPECT_TRUE(S(t).window->Action("mnuEditCut")->isEnabled());
         EXPECT_EQ(QGuiApplication::clipboard()->text(), "B\r");
     }},
    // 2: the suffix is known before the question about an existing file.
    {"SaveAsWithoutSuffixWritesTheTrvFile",
     Start::Typed,
     {Command{"mnuFiveSaveAs"}},
     {},
     {"keep"},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.prompts.lastDefaultSuffix, "trv");
         EXPECT_EQ(s.window->FFileName, s.Path("keep.trv"));
         EXPECT_EQ(StoredLine(s.Path("keep.trv"), 5).substr(0, 1), "C");
     }},
    {"SpreadsheetWithoutSuffixWritesTheXlsxFile",
     Start::Computed,
     {Command{"mnuSaveAsSpreadSheet"}},
     {},
     {"result"},
     {"File *"},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.prompts.lastDefaultSuffix, "xlsx");
         EXPECT_TRUE(ReadAll(s.Path("result.xlsx")).startsWith("PK"));
     }},
    // 3: what is typed in an open editor counts.
    {"ClosingWhileEditingAsksAndKeepsTheText",
     Start::Saved,
     {Click{1, 11}, Keys{"F9"}, CloseWindow{}},
     {TPromptResult::Cancel},
     {},
     {kChanged},
     {{1, 11, "F9"}},
     [](MainWindowTest& t) {
         EXPECT_FALSE(S(t).closed);
         EXPECT_TRUE(S(t).window->FNeedSave);
     }},
    {"SaveWhileEditingWritesTheTypedText",
     Start::Saved,
     {Click{1, 11}, Keys{"F9"}, Shortcut{"Ctrl+S"}},
     {},
     {},
     {},
     {{1, 11, "F9"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 2), "F9");
         EXPECT_FALSE(s.window->FNeedSave);
     }},
    // 4: New, Open and a recent file ask before they replace changed work.
    {"NewCancelledKeepsTheWork",
     Start::Typed,
     {Command{"mnuFileNew"}},
     {TPromptResult::Cancel},
     {},
     {kNewQuestion},
     {{1, 1, "A"}},
     nullptr},
    {"NewAnsweredNoStartsAfresh",
     Start::Typed,
     {Command{"mnuFileNew"}, CloseWindow{}},
     {TPromptResult::No},
     {},
     {kNewQuestion},
     {{1, 1, ""}},
     [](MainWindowTest& t) { EXPECT_TRUE(S(t).closed) << "nothing left to ask about"; }},
    {"OpenAnsweredYesSavesFirst",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, Command{"mnuFileOpen"}, CloseWindow{}},
     {TPromptResult::Yes},
     {"other.trv"},
     {kOpenQuestion},
     {{1, 11, ""}, {1, 1, "O"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 2), "F9");
         EXPECT_EQ(s.window->FFileName, s.Path("other.trv"));
         EXPECT_TRUE(s.closed) << "an opened project is unchanged";
     }},
    {"OpenAnsweredCancelDoesNotOpen",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, Command{"mnuFileOpen"}},
     {TPromptResult::Cancel},
     {"other.trv"},
     {kOpenQuestion},
     {{1, 11, "F9"}},
     [](MainWindowTest& t) { EXPECT_EQ(S(t).prompts.fileCaptions.size(), 1u) << "only the Save As of the start"; }},
    {"RecentAnsweredCancelKeepsTheWork",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, Recent{"other.trv"}},
     {TPromptResult::Cancel},
     {},
     {kOpenQuestion},
     {{1, 11, "F9"}, {1, 1, "A"}},
     [](MainWindowTest& t) { EXPECT_EQ(S(t).window->FFileName, S(t).Path("a.trv")); }},
    {"RecentAnsweredNoOpensUnchanged",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, Recent{"other.trv"}},
     {TPromptResult::No},
     {},
     {kOpenQuestion},
     {{1, 11, ""}, {1, 1, "O"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_FALSE(s.window->FNeedSave);
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 1), "\t") << "No saves nothing";
     }},
    // 5: Tab and Shift+Tab walk past blocked cells; Enter stays.
    {"TabWalksPastBlockedCells",
     Start::Empty,
     {Click{1, 7}, Keys{"S4\t90.1530\t1500\t2500\n"}},
     {},
     {},
     {},
     {{1, 7, "S4"}, {2, 7, "90.153"}, {5, 7, "1500"}, {6, 7, "2500"}},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().Col(), 6);
         EXPECT_EQ(S(t).Grid().Row(), 7);
     }},
    {"ShiftTabWalksBack",
     Start::Empty,
     {Click{6, 7}, Keys{"2500\b1500\b90\n"}},
     {},
     {},
     {},
     {{6, 7, "2500"}, {5, 7, "1500"}, {2, 7, "90"}},
     nullptr},
    // 6: a click on a blocked cell brings the current cell back into view.
    {"TypingAfterAClickOnABlockedCellLandsInView",
     Start::Empty,
     {Click{5, 3}, ScrollDown{}, ClickBlocked{}, Keys{"77\n"}},
     {},
     {},
     {},
     {{5, 3, "77"}},
     [](MainWindowTest& t) {
         auto& g = S(t).Grid();
         EXPECT_TRUE(g.viewport()->rect().contains(g.CellRect(5, 3))) << "the typed cell is in view";
     }},
    // 7: an edit after Compute ends the result commands.
    {"EditAfterComputeEndsTheResults",
     Start::Computed,
     {Tab{0}, Click{4, 4}, Keys{"100.5\n"}, Command{"mnuSaveAsSpreadSheet"}, Command{"mnuProjectViewPlot"}},
     {},
     {"stale.xlsx"},
     {},
     {{4, 4, "100.5"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_FALSE(s.window->ResultButtonsEnabled());
         EXPECT_FALSE(s.window->FComputed);
         EXPECT_TRUE(s.prompts.fileCaptions.empty()) << "no spreadsheet dialog for a stale result";
     }},
    {"UtmChangeAfterComputeEndsTheResults",
     Start::Computed,
     {UtmSettings{true}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_TRUE(s.window->FUTMProj.ApplyUTM());
         EXPECT_FALSE(s.window->ResultButtonsEnabled());
         EXPECT_TRUE(s.window->FNeedSave);
     }},
    // 8: OK on a new project's UTM settings is not refused for a disabled field.
    {"UtmOkOnANewProjectIsAccepted",
     Start::Empty,
     {UtmSettings{false}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_FALSE(s.utmFieldsEnabled) << "the scale-factor fields are disabled without UTM";
         EXPECT_FALSE(s.window->FUTMProj.ApplyUTM());
         EXPECT_TRUE(s.prompts.asked.empty()) << "nothing refused";
         EXPECT_EQ(s.window->FDatumInfo.dUserSemi(), 6377276.34518) << "the datum record takes the table's axis";
     }},
    // 9: the headings are in view.
    {"HeadingsInViewAfterAnOpen",
     Start::Saved,
     {ScrollDown{}, Command{"mnuFileOpen"}},
     {},
     {"a.trv"},
     {},
     {{1, 1, "A"}},
     [](MainWindowTest& t) {
         auto& g = S(t).Grid();
         EXPECT_EQ(g.verticalScrollBar()->value(), 0);
         EXPECT_EQ(g.Col(), 1);
         EXPECT_EQ(g.Row(), 1);
         EXPECT_EQ(QApplication::focusWidget(), &g) << "keys go to the grid after an open";
     }},
    // 10: an input error is named as the table shows it.
    {"InputErrorNamesStationAndHeading",
     Start::Typed,
     {Click{2, 5}, Keys{"9o.3\n"}, Click{1, 1}, Command{"mnuProjectCalc"}},
     {TPromptResult::Ok},
     {},
     {kCompute, "\"9o.3\" is not a valid floating point value (station No. 3, Horizontal Angle)."},
     {},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().Col(), 2);
         EXPECT_EQ(S(t).Grid().Row(), 5);
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
     }},

    // Editing keys and the clipboard: a key changes only the cells it is used on.
    {"CopyOneCellAndPasteItAtAnother",
     Start::Typed,
     {Click{5, 3}, Shortcut{"Ctrl+C"}, Click{5, 5}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{5, 5, "1000"}, {5, 3, "1000"}, {6, 5, ""}, {1, 1, "A"}, {5, 1, "1000"}, {6, 1, "1000"}, {1, 5, "C"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(QGuiApplication::clipboard()->text(), "1000\r");
         EXPECT_TRUE(s.window->FNeedSave);
         EXPECT_EQ(s.Grid().Col(), 5);
         EXPECT_EQ(s.Grid().Row(), 5);
         s.Grid().grab().save(QDir::tempPath() + "/vm_copy_paste_" + QGuiApplication::platformName() + ".png");
     }},
    {"NorthingPastedAtStationTwoLeavesStationOne",
     Start::Typed,
     {Clipboard{"1524191.511\n"}, Click{5, 3}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{5, 3, "1524191.511"}, {1, 1, "A"}, {5, 1, "1000"}, {6, 1, "1000"}, {1, 3, "B"}, {6, 3, "1100"}},
     nullptr},
    {"CutEmptiesOnlyTheSelection",
     Start::Typed,
     {Click{1, 5}, ShiftClick{6, 7}, Shortcut{"Ctrl+X"}},
     {TPromptResult::Yes},
     {},
     {"Cut copies the selection to the clipboard and empties its 7 typed cells, in the rows of 2 stations.*"},
     {{1, 5, ""},
      {2, 5, ""},
      {4, 6, ""},
      {1, 7, ""},
      {5, 7, ""},
      {6, 7, ""},
      {3, 5, kM},
      {1, 6, kM},
      {1, 3, "B"},
      {4, 4, "100.01"},
      {1, 9, "E"},
      {5, 9, "1000"},
      {0, 5, "3"}},
     [](MainWindowTest& t) {
         EXPECT_EQ(QGuiApplication::clipboard()->text(), "C\t90.001\t\t\t\t\r\t\t\t99.99\t\t\rD\t90\t\t\t900\t1200\r");
         EXPECT_TRUE(S(t).window->FNeedSave);
     }},
    {"CutThenPasteMovesTheCellsAndBlocksStay",
     Start::Typed,
     {Click{1, 5}, ShiftClick{6, 7}, Shortcut{"Ctrl+X"}, Click{1, 11}, Command{"mnuEditPaste"}},
     {TPromptResult::Yes},
     {},
     {"Cut copies the selection*"},
     {{1, 11, "C"},
      {2, 11, "90.001"},
      {3, 11, kM},
      {4, 12, "99.99"},
      {1, 12, kM},
      {1, 13, "D"},
      {5, 13, "900"},
      {6, 13, "1200"},
      {1, 5, ""},
      {1, 9, "E"}},
     nullptr},
    {"DeleteEmptiesTheSelectedCells",
     Start::Typed,
     {Click{4, 4}, ShiftClick{4, 6}, Press{"Delete"}},
     {TPromptResult::Yes},
     {},
     {"Delete empties the 2 typed cells of the selection, in the rows of 2 stations.*"},
     {{4, 4, ""}, {4, 6, ""}, {4, 5, kM}, {1, 5, "C"}, {2, 5, "90.001"}, {1, 3, "B"}},
     [](MainWindowTest& t) { EXPECT_TRUE(S(t).window->FNeedSave); }},
    {"DeleteOfEmptyCellsChangesNothing",
     Start::Saved,
     {Click{7, 11}, ShiftClick{7, 15}, Press{"Delete"}},
     {},
     {},
     {},
     {{1, 1, "A"}},
     [](MainWindowTest& t) { EXPECT_FALSE(S(t).window->FNeedSave); }},
    {"SelectAllCutKeepsHeadingsAndStationNumbers",
     Start::Typed,
     {Press{"Ctrl+A"}, Shortcut{"Ctrl+X"}},
     {TPromptResult::Yes},
     {},
     {"Cut copies the selection*"},
     {{1, 1, ""},
      {5, 1, ""},
      {4, 4, ""},
      {1, 9, ""},
      {2, 1, kM},
      {1, 2, kM},
      {1, 0, "Station"},
      {0, 1, "1"},
      {0, 9, "5"}},
     [](MainWindowTest&) {
         const QString clip = QGuiApplication::clipboard()->text();
         EXPECT_TRUE(clip.startsWith("A\t\t\t\t1000\t1000\t\r\t\t\t\t\t\t\rB\t270")) << clip.left(40).toStdString();
         EXPECT_EQ(clip.count('\r'), 1999) << "rows 1 to 1999, no heading";
     }},
    {"PasteThatDoesNotFitPastesNothing",
     Start::Empty,
     {Clipboard{"x1\tx2\tx3\ny1\ty2\ty3\nz1\tz2\tz3\nw1\n"}, ScrollToEnd{}, Click{6, 1997}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {"Nothing was pasted: line 1, field 3 of the clipboard text (\"x3\") would land right of the last column of "
      "the table.*"},
     {{6, 1997, ""}, {7, 1997, ""}, {7, 1998, ""}, {1, 1, ""}},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().RowCount(), 2000);
         EXPECT_EQ(S(t).Grid().ColCount(), 8);
         EXPECT_FALSE(S(t).window->FNeedSave);
     }},
    {"PasteBelowTheLastRowPastesNothing",
     Start::Empty,
     {Clipboard{"x1\nn\ny1\nn\n"}, ScrollToEnd{}, Click{7, 1997}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {"Nothing was pasted: line 4, field 1 of the clipboard text (\"n\") would land below the last row of the "
      "table.*"},
     {{7, 1997, ""}, {7, 1999, ""}},
     nullptr},
    {"PasteOfAValueOnABlockedCellPastesNothing",
     Start::Empty,
     {Clipboard{"T2\t90.1530\tq\tq\t1500\t2500\r\nq\tq\t45.3\t99.5\tq\tq\r\n"}, Click{1, 3}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {"Nothing was pasted: line 1, field 3 of the clipboard text (\"q\") would land on a blocked cell (station No. "
      "2, Control Azimuth).*"},
     {{1, 3, ""}, {2, 3, ""}, {3, 3, kM}, {5, 3, ""}, {3, 4, ""}},
     [](MainWindowTest& t) { EXPECT_FALSE(S(t).window->FNeedSave); }},
    {"PasteWithEmptyFieldsOverBlockedCellsLeavesThem",
     Start::Empty,
     {Clipboard{"T2\t90.1530\t\t\t1500\t2500\r\n\t\t45.3\t99.5\t\t\r\n"}, Click{1, 3}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 3, "T2"},
      {2, 3, "90.153"},
      {3, 3, kM},
      {4, 3, kM},
      {5, 3, "1500"},
      {6, 3, "2500"},
      {1, 4, kM},
      {2, 4, kM},
      {3, 4, "45.3"},
      {4, 4, "99.5"},
      {5, 4, kM}},
     nullptr},
    {"PasteOfAnEmptyClipboardChangesNothing",
     Start::Saved,
     {Clipboard{""}, Click{1, 3}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 3, "B"}},
     [](MainWindowTest& t) { EXPECT_FALSE(S(t).window->FNeedSave); }},
    {"PasteOnTheComputationTableLeavesTheInputAlone",
     Start::Computed,
     {Clipboard{"Z"}, Shortcut{"Ctrl+V"}, Press{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 1, "A"}, {1, 3, "B"}},
     [](MainWindowTest& t) {
         EXPECT_TRUE(S(t).window->ResultButtonsEnabled());
         EXPECT_FALSE(S(t).window->Action("mnuEditPaste")->isEnabled());
     }},
    {"ALineBreakPastedIntoTheEditorIsNotKept",
     Start::Saved,
     {Clipboard{"BX\n"}, Click{1, 11}, Keys{"N"}, Press{"Ctrl+V"}, Keys{"\n"}, Press{"Ctrl+C"}, Click{1, 13},
      Press{"Ctrl+V"}, Shortcut{"Ctrl+S"}},
     {},
     {},
     {},
     {{1, 11, "NBX"}, {1, 13, "NBX"}, {1, 9, "E"}, {5, 9, "1000"}, {1, 15, ""}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(QGuiApplication::clipboard()->text(), "NBX\r");
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 4), "NBX\t");
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 13).substr(0, 4), "NBX\t");
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 9).substr(0, 2), "E\t");
     }},
    {"EditMenuWhileEditingActsOnTheEditorText",
     Start::Typed,
     {Clipboard{"X\tY"}, Click{1, 11}, Keys{"N"}, Command{"mnuEditPaste"}, Keys{"\n"}},
     {},
     {},
     {},
     {{1, 11, "X"}, {2, 11, "Y"}, {1, 1, "A"}},
     nullptr},
    {"EditMenuClickedWhileEditingActsOnTheEditorText",
     Start::Typed,
     {Clipboard{"X"}, Click{1, 11}, Keys{"N"}, MenuClick{"&Edit", "Paste"}, Keys{"\n"}},
     {},
     {},
     {},
     {{1, 11, "NX"}, {2, 11, ""}, {1, 1, "A"}},
     nullptr},
    {"FieldBookTextWithAnEmptyLegLineKeepsItsRows",
     Start::Empty,
     {Clipboard{"A\t\t\t\t1000\t1000\n\nB\t270.0000\t\t\t1000\t1100\n\t\t\t100.010\nC\t90.0010\n"}, Click{1, 1},
      Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 1, "A"},
      {6, 1, "1000"},
      {1, 3, "B"},
      {2, 3, "270"},
      {6, 3, "1100"},
      {4, 4, "100.01"},
      {1, 5, "C"},
      {2, 5, "90.001"}},
     nullptr},
    {"PopupPasteOfAFieldBookTextKeepsItsRows",
     Start::Empty,
     {Clipboard{"A\t\t\t\t1000\t1000\r\n\r\nB\t270.0000\t\t\t1000\t1100\r\n\t\t\t100.010\r\nC\t90.0010\r\n"},
      Click{2, 5}, Popup{4}},
     {},
     {},
     {},
     {{1, 1, "A"}, {1, 3, "B"}, {6, 3, "1100"}, {4, 4, "100.01"}, {1, 5, "C"}, {2, 5, "90.001"}},
     nullptr},
    // The popup's clipboard items act on the whole table: visible, asked, and off while not editable.
    {"PopupCutAnsweredNoKeepsTheTable",
     Start::Saved,
     {Click{2, 5}, Popup{2}},
     {TPromptResult::No},
     {},
     {"Cut acts on the whole table, not on the selection*"},
     {{1, 1, "A"}, {2, 5, "90.001"}, {1, 9, "E"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.prompts.asked.at(0).buttons, TPromptButtons::YesNoDefaultNo);
         EXPECT_FALSE(s.window->FNeedSave);
         for (int item : {2, 3, 4})
             EXPECT_TRUE(s.Grid().PopupItem(item)->toolTip().startsWith("Whole table:"));
     }},
    {"PopupCutAnsweredYesThenPopupPasteBringsItBack",
     Start::Saved,
     {Popup{2}, Click{1, 17}, Popup{4}, Shortcut{"Ctrl+S"}},
     {TPromptResult::Yes},
     {},
     {"Cut acts on the whole table*"},
     {{1, 1, "A"}, {2, 5, "90.001"}, {1, 9, "E"}, {6, 9, "1200"}, {1, 17, ""}},
     [](MainWindowTest& t) {
         EXPECT_EQ(StoredLine(S(t).Path("a.trv"), 9).substr(0, 2), "E\t");
         EXPECT_FALSE(S(t).window->FNeedSave);
     }},
    {"PopupCutAndPasteOffWhileTheGridIsNotEditable",
     Start::Saved,
     {Popup{0}, Popup{2}, Clipboard{"Z\n"}, Popup{4}, Shortcut{"Ctrl+S"}},
     {TPromptResult::Yes, TPromptResult::Yes},
     {},
     {},
     {{1, 1, "A"}, {1, 9, "E"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_FALSE(s.Grid().PopupItem(2)->isEnabled());
         EXPECT_FALSE(s.Grid().PopupItem(4)->isEnabled());
         EXPECT_TRUE(s.Grid().PopupItem(3)->isEnabled());
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 1).substr(0, 2), "A\t");
     }},
    {"PopupPasteOfOneCellAsksBeforeStationOneIsOverwritten",
     Start::Saved,
     {Clipboard{"Z\n"}, Click{1, 17}, Popup{4}},
     {TPromptResult::No},
     {},
     {"Paste acts on the whole table, not on the selected cell: it writes the clipboard text from station No. 1 on "
      "and changes 1 typed cell, in the rows of one station.\nDo you want to paste?"},
     {{1, 1, "A"}, {1, 17, ""}},
     [](MainWindowTest& t) { EXPECT_FALSE(S(t).window->FNeedSave); }},

    // A cell with a line break copied from a spreadsheet program.
    {"GnumericRangeWithATwoLineNotePastesNothing",
     Start::Empty,
     {Clipboard{kGnumericTwoLineNote}, Click{1, 1}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {kNotPastedNail},
     {{1, 1, ""}, {7, 1, ""}, {1, 3, ""}},
     [](MainWindowTest& t) { EXPECT_FALSE(S(t).window->FNeedSave); }},
    {"GnumericRangePopupPastePastesNothing",
     Start::Empty,
     {Clipboard{kGnumericTwoLineNote}, Popup{4}},
     {},
     {},
     {kNotPastedNail},
     {{1, 1, ""}, {1, 3, ""}},
     nullptr},
    {"LibreOfficeQuotedNoteIsOneCell",
     Start::Empty,
     {Clipboard{kLibreOfficeTwoLineNote}, Click{1, 1}, Command{"mnuEditPaste"}},
     {},
     {},
     {},
     {{1, 1, "A"}, {7, 1, "set up over nail"}, {4, 2, "100.01"}, {1, 3, "B"}, {2, 3, "270"}, {6, 3, "1100"}},
     nullptr},
    {"ExcelQuotedNoteIsOneCell",
     Start::Empty,
     {Clipboard{kExcelTwoLineNote}, Click{1, 1}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 1, "A"}, {7, 1, "set up over nail"}, {4, 2, "100.01"}, {1, 3, "B"}, {6, 3, "1100"}, {1, 2, kM}},
     nullptr},
    {"GnumericRangePastedIntoAnOpenEditorPastesNothing",
     Start::Empty,
     {Clipboard{kGnumericTwoLineNote}, Click{1, 1}, Keys{"N"}, Press{"Ctrl+V"}},
     {},
     {},
     {kNotPastedNail},
     {{1, 1, "N"}, {5, 1, ""}},
     nullptr},

    // A block pasted into an open editor goes into the cells, from the edited one.
    {"BlockPastedIntoAnOpenEditorFillsTheCells",
     Start::Empty,
     {Clipboard{"QA\t\t\t\t5000.000\t5000.000\n\t\t240.0003\t100\n"}, Click{1, 1}, Keys{"N"}, Press{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 1, "QA"}, {5, 1, "5000"}, {6, 1, "5000"}, {3, 2, "240.0003"}, {4, 2, "100"}},
     [](MainWindowTest& t) {
         EXPECT_FALSE(S(t).Grid().IsEditing());
         EXPECT_TRUE(S(t).window->FNeedSave);
     }},

    // A paste that empties or changes typed cells of more than one station asks first, whichever
    // way it comes: No keeps the grid and the clipboard, Yes pastes.
    {"EmptyRowsPastedWithCtrlVAnsweredNoKeepTheTyping",
     Start::Saved,
     {Clipboard{kFiveEmptyRows}, Click{1, 1}, Shortcut{"Ctrl+V"}},
     {TPromptResult::No},
     {},
     {kPasteEmpties},
     kTypedAtStationOne,
     [](MainWindowTest& t) { ExpectPasteAnsweredNo(t, kFiveEmptyRows); }},
    {"EmptyRowsPastedWithCtrlVAnsweredYesEmptyThem",
     Start::Saved,
     {Clipboard{kFiveEmptyRows}, Click{1, 1}, Shortcut{"Ctrl+V"}},
     {TPromptResult::Yes},
     {},
     {kPasteEmpties},
     kEmptiedAtStationOne,
     [](MainWindowTest& t) { EXPECT_TRUE(S(t).window->FNeedSave); }},
    {"ValuesPastedWithCtrlVAnsweredNoKeepTheTyping",
     Start::Saved,
     {Clipboard{kTwoStationValues}, Click{1, 1}, Shortcut{"Ctrl+V"}},
     {TPromptResult::No},
     {},
     {kPasteChanges},
     kTypedAtStationOne,
     [](MainWindowTest& t) { ExpectPasteAnsweredNo(t, kTwoStationValues); }},
    {"ValuesPastedWithCtrlVAnsweredYesPasteThem",
     Start::Saved,
     {Clipboard{kTwoStationValues}, Click{1, 1}, Shortcut{"Ctrl+V"}},
     {TPromptResult::Yes},
     {},
     {kPasteChanges},
     kValuesAtStationOne,
     [](MainWindowTest& t) { EXPECT_TRUE(S(t).window->FNeedSave); }},
    {"EmptyRowsPastedFromTheEditMenuAnsweredNoKeepTheTyping",
     Start::Saved,
     {Clipboard{kFiveEmptyRows}, Click{1, 1}, MenuClick{"&Edit", "Paste"}},
     {TPromptResult::No},
     {},
     {kPasteEmpties},
     kTypedAtStationOne,
     [](MainWindowTest& t) { ExpectPasteAnsweredNo(t, kFiveEmptyRows); }},
    {"EmptyRowsPastedFromTheEditMenuAnsweredYesEmptyThem",
     Start::Saved,
     {Clipboard{kFiveEmptyRows}, Click{1, 1}, MenuClick{"&Edit", "Paste"}},
     {TPromptResult::Yes},
     {},
     {kPasteEmpties},
     kEmptiedAtStationOne,
     nullptr},
    {"ValuesPastedFromTheEditMenuAnsweredNoKeepTheTyping",
     Start::Saved,
     {Clipboard{kTwoStationValues}, Click{1, 1}, MenuClick{"&Edit", "Paste"}},
     {TPromptResult::No},
     {},
     {kPasteChanges},
     kTypedAtStationOne,
     [](MainWindowTest& t) { ExpectPasteAnsweredNo(t, kTwoStationValues); }},
    {"ValuesPastedFromTheEditMenuAnsweredYesPasteThem",
     Start::Saved,
     {Clipboard{kTwoStationValues}, Click{1, 1}, MenuClick{"&Edit", "Paste"}},
     {TPromptResult::Yes},
     {},
     {kPasteChanges},
     kValuesAtStationOne,
     nullptr},
    {"EmptyRowsPastedInAnF2EditorAnsweredNoKeepTheTyping",
     Start::Saved,
     {Clipboard{kFiveEmptyRows}, Click{1, 1}, Press{"F2"}, Press{"Ctrl+V"}},
     {TPromptResult::No},
     {},
     {kPasteEmpties},
     kTypedAtStationOne,
     [](MainWindowTest& t) { ExpectPasteAnsweredNo(t, kFiveEmptyRows); }},
    {"EmptyRowsPastedInAnF2EditorAnsweredYesEmptyThem",
     Start::Saved,
     {Clipboard{kFiveEmptyRows}, Click{1, 1}, Press{"F2"}, Press{"Ctrl+V"}},
     {TPromptResult::Yes},
     {},
     {kPasteEmpties},
     kEmptiedAtStationOne,
     nullptr},
    {"ValuesPastedInAnF2EditorAnsweredNoKeepTheTyping",
     Start::Saved,
     {Clipboard{kTwoStationValues}, Click{1, 1}, Press{"F2"}, Press{"Ctrl+V"}},
     {TPromptResult::No},
     {},
     {kPasteChanges},
     kTypedAtStationOne,
     [](MainWindowTest& t) { ExpectPasteAnsweredNo(t, kTwoStationValues); }},
    {"ValuesPastedInAnF2EditorAnsweredYesPasteThem",
     Start::Saved,
     {Clipboard{kTwoStationValues}, Click{1, 1}, Press{"F2"}, Press{"Ctrl+V"}},
     {TPromptResult::Yes},
     {},
     {kPasteChanges},
     kValuesAtStationOne,
     nullptr},
    {"EmptyRowsPastedFromThePopupSayItEmpties",
     Start::Saved,
     {Clipboard{kFiveEmptyRows}, Click{2, 9}, Popup{4}},
     {TPromptResult::No},
     {},
     {"Paste acts on the whole table, not on the selected cell: it writes the clipboard text from station No. 1 on "
      "and empties 10 typed cells, in the rows of 3 stations.\nDo you want to paste?"},
     kTypedAtStationOne,
     [](MainWindowTest& t) { ExpectPasteAnsweredNo(t, kFiveEmptyRows); }},
    // What asks nothing: cells of one station, an empty grid, editing off.
    {"OneCellPastedOverATypedCellAsksNothing",
     Start::Saved,
     {Clipboard{"Q"}, Click{1, 3}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 3, "Q"}, {1, 1, "A"}},
     [](MainWindowTest& t) { EXPECT_TRUE(S(t).window->FNeedSave); }},
    {"ValuesOverOneStationAndItsLegAskNothing",
     Start::Saved,
     {Clipboard{"X\t\t\t\t5000\r\n\t\t\t150\r\n"}, Click{1, 3}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 3, "X"}, {5, 3, "5000"}, {4, 4, "150"}, {1, 5, "C"}},
     nullptr},
    {"ValuesPastedIntoAnEmptyGridAskNothing",
     Start::Empty,
     {Clipboard{kTwoStationValues}, Click{1, 1}, Press{"F2"}, Press{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 1, "X"}, {5, 1, "5000"}, {4, 2, "150"}, {1, 3, "Y"}, {2, 3, "180"}},
     nullptr},
    {"PasteWithEditingOffPastesNothingAndAsksNothing",
     Start::Saved,
     {Popup{0}, Clipboard{kFiveEmptyRows}, Click{1, 1}, Shortcut{"Ctrl+V"}, Press{"F2"}, Press{"Ctrl+V"},
      MenuClick{"&Edit", "Paste"}, Popup{4}},
     {},
     {},
     {},
     kTypedAtStationOne,
     [](MainWindowTest& t) {
         EXPECT_FALSE(S(t).Grid().IsEditing());
         EXPECT_FALSE(S(t).window->FNeedSave);
     }},
    {"PasteInAnEditorBeyondACellNamesWhatWasPasted",
     Start::Typed,
     {Clipboard{kClipboard32760.c_str()}, Click{7, 3}, Keys{"12345678"}, Press{"Ctrl+V"}, Keys{"\n"}},
     {},
     {},
     {"Nothing was pasted: the clipboard text holds 32,760 characters, and with the 8 characters the cell keeps "
      "(station No. 2, note) it would hold 32,768; a cell holds at most 32,767 characters."},
     {{7, 3, "12345678"}},
     nullptr},

    // Project information: a change reaches the file and makes the shown result out of date.
    {"ProjectNameChangeAfterComputeMakesTheResultOutOfDate",
     Start::Computed,
     {ProjInfo{"Second survey", false}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_TRUE(s.window->OutOfDateNote()->isVisibleTo(s.window.get()));
         EXPECT_FALSE(s.window->ResultButtonsEnabled());
         EXPECT_TRUE(s.window->FNeedSave);
         EXPECT_EQ(s.window->FProjInfoHeader.GetUtf8(TVornakelMaxInfoHeaderPackedEx::szProjectName), "Second survey");
     }},
    {"MinusSignTickedAloneIsSaved",
     Start::Saved,
     {ProjInfo{nullptr, true}, CloseWindow{}, Shortcut{"Ctrl+S"}},
     {TPromptResult::Cancel},
     {},
     {kChanged},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_FALSE(s.closed);
         const TProjectReadResult r = ReadProjectFile(s.Path("a.trv").toStdString());
         ASSERT_TRUE(r.status.Ok());
         EXPECT_TRUE(r.records.ProjInfo.FDisplayMinusAngleSep());
     }},
    {"SummaryAfterOpeningAnotherProjectSaysOutOfDate",
     Start::Saved,
     {Command{"mnuProjectCalc"}, Command{"mnuFileOpen"}, Command{"mnuProjectCalcResult"}},
     {TPromptResult::Ok},
     {"other.trv"},
     {kCompute},
     {{1, 1, "O"}},
     [](MainWindowTest& t) {
         auto* summary = S(t).window->findChild<TfrmSummary*>();
         ASSERT_NE(summary, nullptr);
         EXPECT_FALSE(summary->lblOutOfDate->isHidden());
         EXPECT_TRUE(summary->lblOutOfDate->text().startsWith("Out of date:"));
         summary->grab().save(QDir::tempPath() + "/vm_summary_out_of_date_" + QGuiApplication::platformName() + ".png");
         EXPECT_TRUE(S(t).window->OutOfDateNote()->text().startsWith("Out of date:"));
     }},

    // The computation table is copied from as the input grid is.
    {"CopyFromTheComputationTableTakesTheRectangle",
     Start::Computed,
     {ClickResult{4, 13}, ShiftClickResult{5, 17}, Shortcut{"Ctrl+C"}, Shortcut{"Ctrl+X"}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{1, 1, "A"}, {4, 4, "100.01"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         TPrintOutSpreadSheet* table = s.window->PrintOutGrid();
         QString want;
         for (int row = 13; row <= 17; ++row)
             want += QString::fromStdString(table->Worksheet().ReadAsDisplayText(4, row, table->NumberFormat())) +
                     "\t" +
                     QString::fromStdString(table->Worksheet().ReadAsDisplayText(5, row, table->NumberFormat())) + "\r";
         EXPECT_EQ(QGuiApplication::clipboard()->text(), want);
         EXPECT_EQ(want.count('\r'), 5);
         EXPECT_GT(want.size() - 10, 20) << "values, not empty cells: " << want.toStdString();
         EXPECT_TRUE(s.window->ResultButtonsEnabled()) << "Cut and Paste stay off there";
     }},

    // The keyboard alone: Tab runs along a row and on into the next one.
    {"TabTypesAWholeTraverse",
     Start::Empty,
     // The README's key path for the worked example: the leg A-B takes three Tabs, B-C its distance.
     {Click{1, 1}, Keys{"A\t1000\t1000\t\t\t\t\tB\t270\t1000\t1100\t\t\t100.01\tnote\tC\t90.001\n"}},
     {},
     {},
     {},
     {{1, 1, "A"},
      {5, 1, "1000"},
      {6, 1, "1000"},
      {7, 1, ""},
      {3, 2, ""},
      {4, 2, ""},
      {7, 2, ""},
      {1, 3, "B"},
      {2, 3, "270"},
      {5, 3, "1000"},
      {6, 3, "1100"},
      {4, 4, "100.01"},
      {7, 4, "note"},
      {1, 5, "C"},
      {2, 5, "90.001"}},
     nullptr},
    {"ShiftTabGoesBackIntoThePreviousRow",
     Start::Typed,
     {Click{1, 3}, Keys{"\b"}, Keys{"n\n"}},
     {},
     {},
     {},
     {{7, 2, "n"}, {1, 3, "B"}},
     nullptr},

    {"ComputationTableTakesNoTyping",
     Start::Computed,
     {ClickResult{2, 14}, Press{"9"}, Press{"Return"}, Press{"Delete"}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         TPrintOutSpreadSheet* table = s.window->PrintOutGrid();
         EXPECT_FALSE(table->IsEditing());
         EXPECT_NE(table->Worksheet().ReadAsText(2, 14), "9");
         EXPECT_FALSE(table->Worksheet().ReadAsText(2, 14).empty());
         EXPECT_FALSE(table->Editing());
         EXPECT_TRUE(s.window->ResultButtonsEnabled());
     }},
    {"NegativeDistanceNamedAsTheOtherInputErrors",
     Start::Typed,
     {Click{4, 6}, Keys{"-5\n"}, Click{1, 1}, Command{"mnuProjectCalc"}},
     {TPromptResult::Ok},
     {},
     {kCompute, "The horizontal distance -5 is negative: a distance must be 0 or more (leg between stations No. 3 "
                "and 4, Horizontal Distance)."},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.prompts.asked.back().caption, QApplication::applicationName());
         EXPECT_EQ(s.Grid().Col(), 4);
         EXPECT_EQ(s.Grid().Row(), 6);
     }},

    // Refusals and damaged projects
    // The closing station's name forgotten, its coordinates typed: refused, the unnamed station
    // named and made current, instead of closing one station early without a word.
    {"UnnamedStationWithValuesBelowIsRefused",
     Start::Empty,
     {Click{1, 1}, Keys{"A\n"}, Click{1, 3}, Keys{"B\n"}, Click{1, 5}, Keys{"C\n"}, Click{1, 7}, Keys{"D\n"},
      Click{5, 9}, Keys{"900\n"}, Click{1, 1}, Command{"mnuProjectCalc"}},
     {TPromptResult::Ok},
     {},
     {kCompute, "Station No. 5 has no name, but values are typed below it: name the station, or clear what is "
                "typed from there on (station No. 5, Station)."},
     {{5, 9, "900"}},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().Col(), 1);
         EXPECT_EQ(S(t).Grid().Row(), 9);
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
         EXPECT_FALSE(S(t).window->ResultButtonsEnabled());
     }},
    // An angle the traverse needs left empty: refused, the empty cell named and made current,
    // instead of being computed as 0.
    {"BlankAngleIsRefusedNamingTheCell",
     Start::Typed,
     {Click{2, 5}, Press{"Delete"}, Click{1, 1}, Command{"mnuProjectCalc"}},
     {TPromptResult::Ok},
     {},
     {kCompute, "The horizontal angle at station C is empty, but the traverse needs it: type the angle (station "
                "No. 3, Horizontal Angle)."},
     {{2, 5, ""}},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().Col(), 2);
         EXPECT_EQ(S(t).Grid().Row(), 5);
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
         EXPECT_FALSE(S(t).window->ResultButtonsEnabled());
     }},
    // Closing controls typed, start coordinates not: refused, instead of placing the traverse
    // and its closing controls from (0, 0).
    {"ClosedTraverseWithoutStartCoordinatesIsRefused",
     Start::Typed,
     {Click{5, 1}, ShiftClick{6, 3}, Press{"Delete"}, Click{1, 1}, Command{"mnuProjectCalc"}},
     {TPromptResult::Yes, TPromptResult::Ok},
     {},
     {"Delete empties the 4 typed cells of the selection, in the rows of 2 stations.*", kCompute,
      "Neither the backsight station A nor the first station B has coordinates, but the traverse closes "
      "on those of D: type the coordinates of B (or of A) (station No. 2, Northing)."},
     {{5, 1, ""}, {6, 3, ""}, {5, 7, "900"}},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().Col(), 5);
         EXPECT_EQ(S(t).Grid().Row(), 3);
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
         EXPECT_FALSE(S(t).window->ResultButtonsEnabled());
     }},
    // A side-shot left with neither a control azimuth on its first line nor coordinates at both of
    // its ends: refused at that azimuth cell, instead of being carried from azimuth 0.
    {"SideShotWithoutAFirstAzimuthIsRefused",
     Start::Typed,
     {Click{5, 1}, ShiftClick{6, 1}, Press{"Delete"}, Click{5, 7}, ShiftClick{6, 9}, Press{"Delete"}, Click{1, 1},
      Command{"mnuProjectCalc"}},
     {TPromptResult::Yes, TPromptResult::Ok},
     {},
     {"Delete empties the 4 typed cells of the selection, in the rows of 2 stations.*", kCompute,
      "The first line A-B has no control azimuth, and A and B do not both have coordinates to give one: "
      "give the Control Azimuth of the line A-B or the coordinates of both A and B (leg between stations "
      "No. 1 and 2, Control Azimuth)."},
     {{5, 1, ""}, {5, 7, ""}, {6, 9, ""}, {5, 3, "1000"}},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().Col(), 3);
         EXPECT_EQ(S(t).Grid().Row(), 2);
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
         EXPECT_FALSE(S(t).window->ResultButtonsEnabled());
     }},
    // A closing control with its Easting cleared: refused at the empty cell, instead of being
    // computed at E 0 with "Success".
    {"EmptyEastingOfAControlIsRefusedNamingTheCell",
     Start::Typed,
     {Click{6, 9}, Press{"Delete"}, Click{1, 1}, Command{"mnuProjectCalc"}},
     {TPromptResult::Ok},
     {},
     {kCompute, "The Easting at station E is empty, but the traverse needs it: type the Easting, or clear the "
                "Northing (station No. 5, Easting)."},
     {{5, 9, "1000"}, {6, 9, ""}},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().Col(), 6);
         EXPECT_EQ(S(t).Grid().Row(), 9);
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
         EXPECT_FALSE(S(t).window->ResultButtonsEnabled());
     }},
    // UTM with the mean elevation ticked on a local grid (E 1000): refused at the first control
    // coordinate off the UTM grid, instead of a grid distance stretched by 1 : 370.
    {"MeanElevationRunOnALocalGridIsRefused",
     Start::Typed,
     {UtmSettings{true}, Click{1, 1}, Command{"mnuProjectCalc"}},
     {TPromptResult::Ok},
     {},
     {kCompute, "The Easting 1000 of station A lies off the UTM grid that the mean-elevation reduction is made "
                "for, which takes eastings from 100000 to 900000 m: within 400 km of the central meridian "
                "(station No. 1, Easting)."},
     {},
     [](MainWindowTest& t) {
         EXPECT_TRUE(S(t).window->FUTMProj.ApplyUTM() && S(t).window->FUTMProj.UseMeanElev());
         EXPECT_EQ(S(t).Grid().Col(), 6);
         EXPECT_EQ(S(t).Grid().Row(), 1);
         EXPECT_FALSE(S(t).window->ResultButtonsEnabled());
     }},
    // D and E typed 500 m too far north: a misclosure of 500.0116 m on 200 m of traverse (worked
    // out from the worked example's sums) is written 1 : 0.40 in the table, the summary and the
    // log, never 1 : 0.
    {"MisclosureLongerThanTheTraverseShowsItsRatio",
     Start::Typed,
     {Click{5, 7}, Keys{"1400\n"}, Click{5, 9}, Keys{"1500\n"}, Click{1, 1}, Command{"mnuProjectCalc"},
      Command{"mnuProjectCalcResult"}},
     {TPromptResult::Ok},
     {},
     {kCompute},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         ASSERT_TRUE(s.window->ResultButtonsEnabled());
         EXPECT_TRUE(s.window->FCalcInfo.contains("    Closing ratio 1 : 0.40 m."));
         const TsWorksheet& sheet = s.window->PrintOutGrid()->Worksheet();
         QString ratio; // the table's line, its number right-aligned in its width
         for (int row = 0; row < sheet.RowCount() && ratio.isEmpty(); ++row)
             for (int col = 0; col < sheet.ColCount() && ratio.isEmpty(); ++col)
                 if (const std::string text = sheet.ReadAsText(col, row); text.starts_with("Closing Ratio"))
                     ratio = QString::fromStdString(text).simplified();
         EXPECT_EQ(ratio, "Closing Ratio = 1 : 0.40");
         auto* summary = s.window->findChild<TfrmSummary*>();
         ASSERT_NE(summary, nullptr);
         EXPECT_EQ(summary->lblClosRatio->text().trimmed(), "1 : 0.40");
         summary->grab().save(QDir::tempPath() + "/vm_summary_ratio_below_one_" + QGuiApplication::platformName() +
                              ".png");
     }},
    // Coordinates typed at an inner station are not read: computed without them, the log lists
    // them with their cells and its success line says so.
    {"CoordinatesOfAnInnerStationAreListedAsNotUsed",
     Start::Typed,
     {Click{5, 5}, Keys{"500\n"}, Click{1, 1}, Command{"mnuProjectCalc"}},
     {TPromptResult::Ok},
     {},
     {kCompute},
     {{5, 5, "500"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_TRUE(s.window->ResultButtonsEnabled());
         EXPECT_TRUE(s.window->FCalcInfo.contains("    Not used: the Northing 500 of station C (station No. 3, "
                                                  "Northing): only the first two and the last two stations are "
                                                  "control stations."));
         EXPECT_TRUE(s.window->FCalcInfo.contains("  Success, but 1 typed value is not used (listed above)..."));
         TCalcMemoBox* box = s.window->MemoBox();
         QTimer::singleShot(0, [box] {
             box->Form()->grab().save(QDir::tempPath() + "/vm_log_unused_value_" + QGuiApplication::platformName() +
                                      ".png");
             box->OKButton()->click();
         });
         box->Execute(s.window->FCalcInfo);
     }},
    // Three stations named: one sentence from the outcome, at the first unnamed station.
    {"TooFewStationsNamesTheFirstUnnamedStation",
     Start::Empty,
     {Click{1, 1}, Keys{"A\n"}, Click{1, 3}, Keys{"B\n"}, Click{1, 5}, Keys{"C\n"}, Click{1, 1},
      Command{"mnuProjectCalc"}},
     {TPromptResult::Ok},
     {},
     {kCompute, "Only 3 stations are named, but a traverse needs at least four: name the stations No. 1 to 4 "
                "(station No. 4, Station)."},
     {},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).Grid().Col(), 1);
         EXPECT_EQ(S(t).Grid().Row(), 7);
         EXPECT_FALSE(S(t).window->ResultButtonsEnabled());
     }},
    // A NaN in a record the computation does not even use: the project opens with its lines, the
    // value at its default, a warning naming the file and the record, and it counts as changed.
    {"DamagedRecordOpensWithAWarning",
     Start::Saved,
     {Damage{"a.trv", kUtmOffset + 18, false}, Recent{"a.trv"}},
     {},
     {},
     {"The project file *"},
     {{1, 1, "A"}, {1, 9, "E"}, {6, 9, "1200"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         const QString warning = s.prompts.asked.at(0).text;
         EXPECT_TRUE(warning.contains(s.Path("a.trv"))) << warning.toStdString();
         EXPECT_TRUE(warning.contains("the mean latitude of the UTM record is not a finite number and was set to 0"))
             << warning.toStdString();
         EXPECT_EQ(s.window->FFileName, s.Path("a.trv"));
         EXPECT_EQ(s.window->FUTMProj.MeanLatitude(), 0);
         EXPECT_TRUE(s.window->FNeedSave) << "the defaults are not what the file holds";
     }},
    // A project cut inside its records is named as such, never "not format of".
    {"CutProjectIsNotCalledNotAProject",
     Start::Saved,
     {Damage{"a.trv", 5000, true}, Recent{"a.trv"}},
     {},
     {},
     {"Cannot open *"},
     {{1, 1, "A"}},
     [](MainWindowTest& t) {
         const QString text = S(t).prompts.asked.at(0).text;
         EXPECT_TRUE(text.contains("the project file is cut short (5000 bytes")) << text.toStdString();
         EXPECT_FALSE(text.contains("not format of"));
         EXPECT_FALSE(S(t).window->FNeedSave);
     }},
    // Signed and cut inside its application header: still a cut project.
    {"ProjectCutInItsHeaderIsNotCalledNotAProject",
     Start::Saved,
     {Damage{"a.trv", 1000, true}, Recent{"a.trv"}},
     {},
     {},
     {"Cannot open *"},
     {{1, 1, "A"}},
     [](MainWindowTest& t) {
         const QString text = S(t).prompts.asked.at(0).text;
         EXPECT_TRUE(text.contains("the project file is cut short (1000 bytes")) << text.toStdString();
     }},
    // The version text wiped (its length byte 0): the lines are where the current format puts
    // them, so the project opens with them and a warning, never as one empty line.
    {"DamagedVersionOpensWithItsLines",
     Start::Saved,
     {Damage{"a.trv", TVornakelMaxAppHeaderPacked::Offset(TVornakelMaxAppHeaderPacked::szFileVersion), false},
      Recent{"a.trv"}},
     {},
     {},
     {"The project file *"},
     {{1, 1, "A"}, {1, 9, "E"}, {6, 9, "1200"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         const QString warning = s.prompts.asked.at(0).text;
         EXPECT_TRUE(warning.contains("the version text \"\" is damaged")) << warning.toStdString();
         EXPECT_TRUE(s.window->FNeedSave) << "a Save writes the version again";
     }},
    // An older file whose version text says current (2.0 or more): read with the older layout its
    // lines fit, a warning naming the version text, and the project counts as changed; the Save
    // that closing asks for writes every line back.
    {"OlderFileWithVersion275OpensWithItsLines",
     Start::Saved,
     {OlderLayout{"a.trv", "2.75"}, Recent{"a.trv"}, CloseWindow{}},
     {TPromptResult::Ok, TPromptResult::Yes},
     {},
     {"The project file *", kChanged},
     {{1, 1, "A"}, {1, 9, "E"}, {6, 9, "1200"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         const QString warning = s.prompts.asked.at(0).text;
         EXPECT_TRUE(warning.contains("the version text \"2.75\" is damaged, and the project was read as the older "
                                      "format it is stored in"))
             << warning.toStdString();
         EXPECT_TRUE(s.closed);
         ExpectSavedWhole(s, "a.trv");
     }},
    // "2" is version 2.0, below the data format: the Save asks about the new version first.
    {"OlderFileWithVersion2OpensWithItsLines",
     Start::Saved,
     {OlderLayout{"a.trv", "2"}, Recent{"a.trv"}, CloseWindow{}},
     {TPromptResult::Ok, TPromptResult::Yes, TPromptResult::Yes},
     {},
     {"The project file *", kChanged, "Data file version is*"},
     {{1, 1, "A"}, {1, 9, "E"}, {6, 9, "1200"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_TRUE(s.prompts.asked.at(0).text.contains("the version text \"2\" is damaged"));
         EXPECT_TRUE(s.closed);
         ExpectSavedWhole(s, "a.trv");
     }},
    {"OlderFileWithVersion7_5OpensWithItsLines",
     Start::Saved,
     {OlderLayout{"a.trv", "7.5"}, Recent{"a.trv"}, Shortcut{"Ctrl+S"}},
     {},
     {},
     {"The project file *"},
     {{1, 1, "A"}, {1, 9, "E"}, {6, 9, "1200"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_TRUE(s.prompts.asked.at(0).text.contains("the version text \"7.5\" is damaged"));
         EXPECT_FALSE(s.window->FNeedSave);
         ExpectSavedWhole(s, "a.trv");
     }},
    // The line count damaged to 0 (one line) before the 1999 stored: every line opens, the warning
    // names the count, and the project counts as changed; closing saves them all.
    {"LineCountZeroOpensWithEveryLine",
     Start::Saved,
     {Overwrite{"a.trv", kNewStartByteNo, {0, 0, 0, 0}, false}, Recent{"a.trv"}, CloseWindow{}},
     {TPromptResult::Ok, TPromptResult::Yes},
     {},
     {"The project file *", kChanged},
     {{1, 1, "A"}, {1, 9, "E"}, {6, 9, "1200"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         const QString warning = s.prompts.asked.at(0).text;
         EXPECT_TRUE(warning.contains(s.Path("a.trv") +
                                      " is damaged: the line count gives 1 line, but 1999 lines are stored; all "
                                      "1999 were read."))
             << warning.toStdString();
         EXPECT_TRUE(s.closed);
         ExpectSavedWhole(s, "a.trv");
     }},
    {"NegativeLineCountOpensWithEveryLine",
     Start::Saved,
     {Overwrite{"a.trv", kNewStartByteNo, {0xF9, 0xFF, 0xFF, 0xFF}, false}, Recent{"a.trv"}, Click{1, 11}, Keys{"F9\n"},
      Shortcut{"Ctrl+S"}},
     {},
     {},
     {"The project file *"},
     {{1, 1, "A"}, {1, 9, "E"}, {6, 9, "1200"}, {1, 11, "F9"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_TRUE(s.prompts.asked.at(0).text.contains("the line count gives no lines, but 1999 lines are stored"));
         EXPECT_FALSE(s.window->FNeedSave);
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 3), "F9\t");
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 9).substr(0, 2), "E\t") << "the lines after the edit are kept";
     }},
    // A count larger than the lines stored: every line there opens, with a warning.
    {"LineCountLargerThanTheLinesOpensWithAWarning",
     Start::Saved,
     {Overwrite{"a.trv", kNewStartByteNo, {0x87, 0x13, 0, 0}, false}, Recent{"a.trv"}, Shortcut{"Ctrl+S"}},
     {},
     {},
     {"Some grid lines of *"},
     {{1, 1, "A"}, {1, 9, "E"}, {6, 9, "1200"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_TRUE(s.prompts.asked.at(0).text.contains(
             "are missing (line 2000 of 5000: length past the end of the file): the lines before them are shown"))
             << s.prompts.asked.at(0).text.toStdString();
         ExpectSavedWhole(s, "a.trv");
     }},
    // A count of no lines followed by bytes that are none: refused naming the damage, and the open
    // project and its file stay as they were.
    {"LineCountBeforeJunkIsRefused",
     Start::Saved,
     {Overwrite{"a.trv", kNewStartByteNo, {0xFB, 0xFF, 0xFF, 0xFF, 'j', 'j', 'j', 'j', 'j'}, true}, Recent{"a.trv"}},
     {},
     {},
     {"Cannot open *"},
     {{1, 1, "A"}, {1, 9, "E"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.prompts.asked.at(0).text,
                   "Cannot open " + s.Path("a.trv") +
                       ": the grid lines are damaged: the line count gives no lines, and the 5 bytes from byte "
                       "10303 on are no grid lines.");
         EXPECT_FALSE(s.window->FNeedSave);
         EXPECT_EQ(QFileInfo(s.Path("a.trv")).size(), 10308) << "the damaged file is left as it is";
     }},

    // File commands and tabs
    // Save over a file that another program or instance saved since it was opened asks first.
    {"SaveOverAnotherSaveCancelledKeepsTheirFile",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, OnDisk{"a.trv", OnDisk::OtherSave}, Shortcut{"Ctrl+S"}},
     {TPromptResult::Cancel},
     {},
     {kChangedOnDisk},
     {{1, 11, "F9"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         ExpectChangedOnDiskQuestion(s, 0, "a.trv");
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 2), "Z\t") << "the other save is kept";
         EXPECT_TRUE(s.window->FNeedSave);
     }},
    {"SaveOverAnotherSaveAnsweredYesWritesOursOnce",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, OnDisk{"a.trv", OnDisk::OtherSave}, Shortcut{"Ctrl+S"}, Keys{"F8\n"},
      Shortcut{"Ctrl+S"}},
     {TPromptResult::Yes},
     {},
     {kChangedOnDisk},
     {{1, 11, "F8"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 2), "F8") << "our own save is not asked about";
         EXPECT_FALSE(s.window->FNeedSave);
     }},
    {"CloseAfterAnotherSaveYesThenCancelStaysOpen",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, OnDisk{"a.trv", OnDisk::OtherSave}, CloseWindow{}},
     {TPromptResult::Yes, TPromptResult::Cancel},
     {},
     {kChanged, kChangedOnDisk},
     {{1, 11, "F9"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         ExpectChangedOnDiskQuestion(s, 1, "a.trv");
         EXPECT_FALSE(s.closed);
         EXPECT_TRUE(s.window->FNeedSave);
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 2), "Z\t");
     }},
    {"CloseAfterAnotherSaveYesYesSavesAndCloses",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, OnDisk{"a.trv", OnDisk::OtherSave}, CloseWindow{}},
     {TPromptResult::Yes, TPromptResult::Yes},
     {},
     {kChanged, kChangedOnDisk},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_TRUE(s.closed);
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 2), "F9");
     }},
    // A replacement by rename with the same size and time is still another file.
    {"SaveOverAFileReplacedWithSameSizeAndTimeAsks",
     Start::Saved,
     {OnDisk{"a.trv", OnDisk::SameSizeTime}, Shortcut{"Ctrl+S"}},
     {TPromptResult::Cancel},
     {},
     {kChangedOnDisk},
     {},
     [](MainWindowTest& t) { ExpectChangedOnDiskQuestion(S(t), 0, "a.trv"); }},
    {"SaveOverAFileWrittenInPlaceAsks",
     Start::Saved,
     {OnDisk{"a.trv", OnDisk::Touched}, Shortcut{"Ctrl+S"}},
     {TPromptResult::Cancel},
     {},
     {kChangedOnDisk},
     {},
     nullptr},
    {"SaveOfADeletedFileAsksWhereToSave",
     Start::Saved,
     {Click{1, 11}, Keys{"F9\n"}, OnDisk{"a.trv", OnDisk::Deleted}, Shortcut{"Ctrl+S"}},
     {},
     {"a.trv"},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.prompts.fileCaptions.back(), "Save as Vornakel Max.");
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 2), "F9");
     }},
    {"SaveAsAwayFromAChangedFileThenSaveAsksNothing",
     Start::Saved,
     {OnDisk{"a.trv", OnDisk::OtherSave}, Command{"mnuFiveSaveAs"}, Click{1, 11}, Keys{"F9\n"}, Shortcut{"Ctrl+S"}},
     {},
     {"b.trv"},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(StoredLine(s.Path("b.trv"), 11).substr(0, 2), "F9");
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 11).substr(0, 2), "Z\t") << "the other save is left alone";
     }},
    // A project is in the Recent list from its first save, and still there after a restart.
    {
        "FirstSaveOfANewProjectIsRecent",
        Start::Typed,
        {Shortcut{"Ctrl+S"}},
        {},
        {"new"},
        {},
        {},
        [](MainWindowTest& t) {
            auto& s = S(t);
            auto* menu = s.window->findChild<QMenu*>("mnuFileRecent");
            ASSERT_FALSE(menu->actions().isEmpty());
            EXPECT_EQ(menu->actions().first()->text(), "(1) " + s.Path("new.trv"));
            s.window.reset(); // the list is written when the window goes
            s.window = std::make_unique<TfrmMain>();
            EXPECT_EQ(s.window->RecentFiles()->Recent().value(0).toStdString(), s.Path("new.trv").toStdString());
        }},
    {"SaveAsPutsTheFileAtTheTopOfRecent",
     Start::Saved,
     {Command{"mnuFiveSaveAs"}},
     {},
     {"c.trv"},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.window->RecentFiles()->Recent(),
                   QStringList({s.Path("c.trv"), s.Path("a.trv"), s.Path("other.trv")}));
     }},
    // Delete, Cut and Edit > Cut over typed cells of several stations ask first.
    {"SelectAllDeleteAnsweredNoKeepsTheTraverse",
     Start::Saved,
     {Press{"Ctrl+A"}, Press{"Delete"}, Shortcut{"Ctrl+S"}},
     {TPromptResult::No},
     {},
     {kDeleteAll},
     {{1, 1, "A"}, {5, 1, "1000"}, {4, 4, "100.01"}, {1, 9, "E"}, {6, 9, "1200"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.prompts.asked.at(0).buttons, TPromptButtons::YesNoDefaultNo);
         EXPECT_FALSE(s.window->FNeedSave);
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 1).substr(0, 2), "A\t");
     }},
    {"SelectAllDeleteAnsweredYesEmptiesTheTable",
     Start::Saved,
     {Press{"Ctrl+A"}, Press{"Delete"}},
     {TPromptResult::Yes},
     {},
     {kDeleteAll},
     {{1, 1, ""}, {5, 1, ""}, {4, 4, ""}, {1, 9, ""}, {2, 1, kM}, {1, 2, kM}, {0, 9, "5"}},
     [](MainWindowTest& t) { EXPECT_TRUE(S(t).window->FNeedSave); }},
    {"CutOverTwoStationsAnsweredNoLeavesCellsAndClipboard",
     Start::Typed,
     {Clipboard{"from another program"}, Click{1, 5}, ShiftClick{6, 7}, Shortcut{"Ctrl+X"}},
     {TPromptResult::No},
     {},
     {"Cut copies the selection to the clipboard and empties its 7 typed cells, in the rows of 2 stations.\nDo you "
      "want "
      "to cut them?"},
     {{1, 5, "C"}, {4, 6, "99.99"}, {6, 7, "1200"}},
     [](MainWindowTest&) { EXPECT_EQ(QGuiApplication::clipboard()->text(), "from another program"); }},
    {"EditMenuCutOfAllAsksToo",
     Start::Typed,
     {Press{"Ctrl+A"}, MenuClick{"&Edit", "Cut"}},
     {TPromptResult::No},
     {},
     {"Cut copies the selection to the clipboard and empties its 18 typed cells, in the rows of 5 stations.*"},
     {{1, 1, "A"}, {1, 9, "E"}},
     nullptr},
    {"DeleteInOneStationAndItsLegAsksNothing",
     Start::Typed,
     {Click{1, 3}, ShiftClick{7, 4}, Press{"Delete"}},
     {},
     {},
     {},
     {{1, 3, ""}, {2, 3, ""}, {5, 3, ""}, {6, 3, ""}, {4, 4, ""}, {1, 1, "A"}, {1, 5, "C"}},
     [](MainWindowTest& t) { EXPECT_TRUE(S(t).window->FNeedSave); }},

    // F2 edits the text as it stands; a key typed on a cell replaces it.
    {"F2PutsTheCaretAfterTheText",
     Start::Typed,
     {Click{2, 5}, Keys{"236.1531\n"}, Press{"F2"}, Press{"Backspace"}, Press{"Backspace"}, Keys{"13\n"}},
     {},
     {},
     {},
     {{2, 5, "236.1513"}},
     nullptr},
    {"F2OnATypingErrorKeepsIt",
     Start::Typed,
     {Click{2, 5}, Keys{"9o.3\n"}, Press{"F2"}, Press{"Home"}, Press{"Delete"}, Press{"Delete"}, Keys{"90\n"}},
     {},
     {},
     {},
     {{2, 5, "90.3"}},
     [](MainWindowTest& t) { EXPECT_EQ(S(t).Shown(2, 5), "90.300000"); }},
    {"TypingOverACellStillReplacesIt", Start::Typed, {Click{2, 5}, Keys{"13\n"}}, {}, {}, {}, {{2, 5, "13"}}, nullptr},

    // The project information dialog opens in the project name every time.
    {"ProjectInformationOpensInTheProjectNameEveryTime",
     Start::Empty,
     {ProjInfoKeys{&TfrmProjInfo::txtStopSta, "T9"}, ProjInfoKeys{nullptr, "Survey"}, ProjInfoKeys{nullptr, " 2"}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         const auto& h = s.window->FProjInfoHeader;
         EXPECT_EQ(h.GetUtf8(TVornakelMaxInfoHeaderPackedEx::szProjectName), "Survey 2");
         EXPECT_EQ(h.GetUtf8(TVornakelMaxInfoHeaderPackedEx::szStopStation), "T9");
         auto* d = s.window->findChild<TfrmProjInfo*>();
         ASSERT_EQ(s.projInfoOpened.size(), 3u);
         for (const auto& [focus, selected] : s.projInfoOpened) {
             EXPECT_EQ(focus, d->txtProjInfo)
                 << (focus ? focus->metaObject()->className() : "none") << " " << (focus == d->txtStopSta);
             EXPECT_FALSE(selected);
         }
     }},

    // A cell longer than a spreadsheet cell is refused whole, named by line and field.
    {"PasteOfACellTooLongPastesNothing",
     Start::Typed,
     {Clipboard{kTooLongLine.c_str()}, Click{1, 11}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {"Nothing was pasted: line 1, field 2 of the clipboard text holds 32,768 characters (for station No. 6, "
      "Horizontal Angle); a cell holds at most 32,767 characters."},
     {{1, 11, ""}, {2, 11, ""}, {1, 1, "A"}},
     nullptr},
    {"PasteIntoAnOpenEditorBeyondACellPastesNothing",
     Start::Typed,
     {Clipboard{kLongestCell.c_str()}, Click{7, 3}, Keys{"N"}, Press{"Ctrl+V"}, Keys{"\n"}},
     {},
     {},
     {"Nothing was pasted: the clipboard text holds 32,767 characters, and with the 1 character the cell keeps "
      "(station No. 2, note) it would hold 32,768; a cell holds at most 32,767 characters."},
     {{7, 3, "N"}},
     nullptr},
    {"PasteOfTheLongestCellIsKeptWhole",
     Start::Typed,
     {Clipboard{kLongestCell.c_str()}, Click{7, 3}, Shortcut{"Ctrl+V"}, Click{1, 3}, Click{7, 3}, Press{"F2"},
      Keys{"\n"}, Shortcut{"Ctrl+S"}},
     {},
     {"long.trv"},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.Cell(7, 3), kLongestCell) << "F2 and Return keep the whole text";
         const std::string line = StoredLine(s.Path("long.trv"), 3);
         EXPECT_TRUE(line.size() > kMaxCellChars && line.substr(line.size() - kMaxCellChars) == kLongestCell)
             << "the whole cell is saved";
     }},

    // The recent list of another instance that exited meanwhile is kept after this one's own.
    {"RecentOfAnotherInstanceIsKeptAfterOurOwn",
     Start::Saved,
     {OtherInstance{"b.trv"}, CloseWindow{}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         s.window.reset(); // writes the list
         s.window = std::make_unique<TfrmMain>();
         EXPECT_EQ(s.window->RecentFiles()->Recent(),
                   QStringList({s.Path("a.trv"), s.Path("other.trv"), s.Path("b.trv")}));
     }},
    {"RecentOfAnotherInstanceSurvivesOneThatAddedNothing",
     Start::Empty,
     {OtherInstance{"b.trv"}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         s.window.reset();
         s.window = std::make_unique<TfrmMain>();
         EXPECT_EQ(s.window->RecentFiles()->Recent(), QStringList({s.Path("b.trv")}));
     }},

    {"RecentListWithACountAboveItsMaximumReadsItsEntries",
     Start::Empty,
     {Tab{0}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         s.window.reset();
         {
             QFile ini(RecentFilesPath());
             ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
             QByteArray text = "[Global]\nMaxRecent=9\nCount=9\n";
             for (int i = 1; i <= 9; ++i)
                 text += "File" + QByteArray::number(i) + "=" + s.Path(QString("p%1.trv").arg(i)).toUtf8() + "\n";
             ini.write(text);
         }
         s.window = std::make_unique<TfrmMain>();
         const QStringList first = {s.Path("p1.trv"), s.Path("p2.trv"), s.Path("p3.trv"), s.Path("p4.trv"),
                                    s.Path("p5.trv")};
         EXPECT_EQ(s.window->RecentFiles()->Recent(), first);
         s.window.reset(); // written back with its five, not emptied
         s.window = std::make_unique<TfrmMain>();
         EXPECT_EQ(s.window->RecentFiles()->Recent(), first);
         EXPECT_TRUE(ReadAll(RecentFilesPath()).contains("Count=5"));
     }},

    // Keys on the read-only computation table say where typing goes.
    {"KeysOnTheComputationTableSayHowToReachTheGrid",
     Start::Computed,
     {ClickResult{2, 14}, Press{"9"}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         auto& s = S(t);
         const QString said = s.window->StatusPanels()->Text(1);
         EXPECT_EQ(said, TfrmMain::ReadOnlyTableText());
         EXPECT_TRUE(said.contains("Ctrl+Tab"));
         TStatusPanels* panels = s.window->StatusPanels();
         EXPECT_LT(panels->fontMetrics().horizontalAdvance(said) + 8, panels->PanelWidth(1)) << "said whole";
         EXPECT_TRUE(s.window->ResultButtonsEnabled());
         s.window->grab().save(QDir::tempPath() + "/vm_read_only_table_" + QGuiApplication::platformName() + ".png");
         QTest::keySequence(s.window.get(), QKeySequence("Ctrl+Tab"));
         EXPECT_EQ(s.window->PageControl()->currentIndex(), 0);
         EXPECT_TRUE(s.window->StatusPanels()->Text(1).isEmpty()) << "said until the grid is reached";
     }},

    // Numbers show in the column's format, typed or reopened; files and the clipboard keep their
    // shortest form; text shows as typed.
    {"NumbersShowInTheirFormatsTypedAndReopened",
     Start::Saved,
     {Click{2, 11}, Keys{"9o.3\n"}, Click{7, 11}, Keys{"12.50\n"}, Shortcut{"Ctrl+S"}, Command{"mnuFileOpen"},
      Click{4, 4}, Shortcut{"Ctrl+C"}},
     {},
     {"a.trv"},
     {},
     {{2, 3, "270"}, {4, 4, "100.01"}, {2, 11, "9o.3"}, {7, 11, "12.50"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.Shown(2, 3), "270.000000");
         EXPECT_EQ(s.Shown(2, 5), "90.001000");
         EXPECT_EQ(s.Shown(4, 4), "100.0100");
         EXPECT_EQ(s.Shown(5, 1), "1000.000");
         EXPECT_EQ(s.Shown(6, 3), "1100.000");
         EXPECT_EQ(s.Shown(2, 11), "9o.3") << "a typing error shows as typed";
         EXPECT_EQ(s.Shown(7, 11), "12.50") << "a note shows as typed";
         EXPECT_EQ(StoredLine(s.Path("a.trv"), 3), std::string("B\t270\t") + kM + "\t" + kM + "\t1000\t1100\t");
         EXPECT_NE(StoredLine(s.Path("a.trv"), 4).find("\t100.01\t"), std::string::npos);
         EXPECT_EQ(QGuiApplication::clipboard()->text(), "100.01\r");
         s.Grid().grab().save(QDir::tempPath() + "/vm_grid_formats_" + QGuiApplication::platformName() + ".png");
     }},
    {"PastedNumbersShowInTheirFormats",
     Start::Empty,
     {Clipboard{"B\t270.0000\t\t\t1524191.5\t712345\n\t\t45.3\t99.5\n"}, Click{1, 3}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{2, 3, "270"}, {5, 3, "1524191.5"}},
     [](MainWindowTest& t) {
         auto& s = S(t);
         EXPECT_EQ(s.Shown(2, 3), "270.000000");
         EXPECT_EQ(s.Shown(5, 3), "1524191.500");
         EXPECT_EQ(s.Shown(6, 3), "712345.000");
         EXPECT_EQ(s.Shown(3, 4), "45.300000");
         EXPECT_EQ(s.Shown(4, 4), "99.5000");
     }},
    {"PastingTheSameNumberAsShownIsNoChange",
     Start::Saved,
     {Clipboard{"1000.000\t1000.000\n"}, Click{5, 1}, Shortcut{"Ctrl+V"}},
     {},
     {},
     {},
     {{5, 1, "1000"}},
     [](MainWindowTest& t) { EXPECT_FALSE(S(t).window->FNeedSave); }},
    // Ctrl+Tab and Ctrl+Shift+Tab switch between the input and the computation table.
    {"CtrlTabShowsTheComputationTable",
     Start::Empty,
     {Shortcut{"Ctrl+Tab"}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) { EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 1); }},
    {"CtrlTabTwiceComesBackToTheGrid",
     Start::Empty,
     {Shortcut{"Ctrl+Tab"}, Shortcut{"Ctrl+Tab"}, Keys{"P1\n"}},
     {},
     {},
     {},
     {{1, 1, "P1"}},
     [](MainWindowTest& t) { EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0); }},
    {"CtrlShiftTabAsTheKeyboardSendsIt",
     Start::Computed,
     {Shortcut{"Ctrl+Shift+Backtab"}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
         EXPECT_EQ(QApplication::focusWidget(), &S(t).Grid()) << "keys go to the grid";
     }},
    {"CtrlShiftTabWithTab",
     Start::Empty,
     {Shortcut{"Ctrl+Shift+Tab"}},
     {},
     {},
     {},
     {},
     [](MainWindowTest& t) { EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 1); }},
    {"CtrlTabWhileEditingKeepsTheTypedText",
     Start::Saved,
     {Click{1, 11}, Keys{"F9"}, Shortcut{"Ctrl+Tab"}, Shortcut{"Ctrl+Tab"}},
     {},
     {},
     {},
     {{1, 11, "F9"}},
     [](MainWindowTest& t) {
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
         EXPECT_TRUE(S(t).window->FNeedSave);
     }},
    // A mean-elevation run whose controls lie just north of the equator and whose traverse walks
    // 100 m south of them: refused at C, the first line start off the grid, with nothing computed.
    {"MeanElevationRunSouthOfTheEquatorIsRefused",
     Start::Empty,
     // clang-format off
     {UtmSettings{true},
      Click{1, 1}, Keys{"A\n"}, Click{5, 1}, Keys{"50\n"}, Click{6, 1}, Keys{"501000\n"},
      Click{1, 3}, Keys{"B\n"}, Click{2, 3}, Keys{"270\n"}, Click{5, 3}, Keys{"50\n"}, Click{6, 3}, Keys{"501100\n"},
      Click{4, 4}, Keys{"100\n"},
      Click{1, 5}, Keys{"C\n"}, Click{2, 5}, Keys{"90\n"},
      Click{4, 6}, Keys{"100\n"},
      Click{1, 7}, Keys{"D\n"},
      Command{"mnuProjectCalc"}},
     // clang-format on
     {TPromptResult::Ok},
     {},
     {kCompute, "The traverse cannot be computed.\nThe traverse reaches station C at Northing -49.960, off the UTM "
                "grid that the mean-elevation *"},
     {},
     [](MainWindowTest& t) {
         EXPECT_FALSE(S(t).window->FComputed);
         EXPECT_EQ(S(t).window->PageControl()->currentIndex(), 0);
         EXPECT_FALSE(S(t).window->ResultButtonsEnabled());
     }},
};

TEST_P(Scenarios, Run)
{
    const Scenario& sc = GetParam();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // At start the headings are in view and keys go to the grid's current cell (1, 1).
    EXPECT_EQ(Grid().verticalScrollBar()->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &Grid());
    EXPECT_EQ(Grid().Col(), 1);
    EXPECT_EQ(Grid().Row(), 1);

    switch (sc.start) {
    case Start::Empty:
        break;
    case Start::Typed:
        TypeWorkedExample();
        break;
    case Start::Saved: {
        // A second project to open, then the one the row works on.
        TypeInto(Grid(), 1, 1, "O");
        prompts.files.push_back(Path("other.trv"));
        ASSERT_EQ(window->mnuFileSaveAsClick(), TSaveOutcome::Saved);
        prompts.answers = {TPromptResult::No};
        window->InitializeNewInstance();
        SaveWorkedExample("a.trv");
        break;
    }
    case Start::Computed:
        TypeWorkedExample();
        prompts.answers = {TPromptResult::Ok};
        RunModal([&] { window->tbtMainCalcClick(); });
        ASSERT_TRUE(window->ResultButtonsEnabled());
        // The log box has closed: keys go to the main window again.
        QCoreApplication::processEvents();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        break;
    }
    prompts.asked.clear();
    prompts.fileCaptions.clear();
    prompts.answers.assign(sc.answers.begin(), sc.answers.end());
    for (const QString& f : sc.files)
        prompts.files.push_back(f.isEmpty() ? f : Path(f));
    // Save As of the start: a file dialog the rows do not count.
    if (sc.start == Start::Saved)
        prompts.fileCaptions.push_back("start");

    for (const Step& step : sc.steps)
        Run(step);

    ASSERT_EQ(prompts.asked.size(), sc.questions.size());
    for (std::size_t i = 0; i < sc.questions.size(); ++i) {
        const QString& want = sc.questions[i];
        if (want.endsWith('*'))
            EXPECT_TRUE(prompts.asked[i].text.startsWith(want.chopped(1))) << prompts.asked[i].text.toStdString();
        else
            EXPECT_EQ(prompts.asked[i].text, want);
    }
    for (const auto& [col, row, text] : sc.cells)
        EXPECT_EQ(Cell(col, row), text) << "cell " << col << "," << row;
    if (sc.check)
        sc.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Table, Scenarios, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// The second instance of the OtherInstance step: run in its own process by that step, it opens
// the main window on the folder it is given, saves a project (which puts it in its recent list)
// and exits, writing its list as the program does.
TEST(OtherInstance, DISABLED_SavesAProjectAndExits)
{
    const QString folder = qEnvironmentVariable("VM_OTHER_INSTANCE_FOLDER");
    const QString file = qEnvironmentVariable("VM_OTHER_INSTANCE_SAVES");
    if (folder.isEmpty() || file.isEmpty())
        GTEST_SKIP() << "started by the OtherInstance step";
    QApplication::setApplicationName("Vornakel Max");
    SetUserFolderOverride(folder + "/user");
    ScriptedPrompts prompts;
    {
        TfrmMain window;
        TypeInto(*window.TravGrid1(), 1, 1, "OI");
        prompts.files.push_back(file);
        ASSERT_EQ(window.mnuFileSaveAsClick(), TSaveOutcome::Saved);
    }
    SetUserFolderOverride({});
}

/// Answers the real dialogs of a command, one step per modal window as it comes up.
class DialogDriver {
  public:
    using Step = std::function<void(QWidget*)>;
    explicit DialogDriver(std::vector<std::pair<const char*, Step>> steps) : FSteps(std::move(steps))
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || FNext >= FSteps.size() || !w->inherits(FSteps[FNext].first))
                return;
            FSteps[FNext++].second(w);
        });
        FTimer.start();
    }
    bool Done() const { return FNext == FSteps.size(); }

    /// Types `name` into a file dialog and presses Return, after the timer has returned (the
    /// dialog's own question then runs its loop while the driver goes on).
    static Step TypeName(const QString& folder, const QString& name)
    {
        return [folder, name](QWidget* w) {
            auto* fd = static_cast<QFileDialog*>(w);
            fd->setDirectory(folder);
            auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(name);
            QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
        };
    }
    static Step Answer(QString* text, QMessageBox::StandardButton button)
    {
        return [text, button](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            if (text)
                *text = box->text();
            box->button(button)->click();
        };
    }
    static Step Reject()
    {
        return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
    }

  private:
    std::vector<std::pair<const char*, Step>> FSteps;
    std::size_t FNext = 0;
    QTimer FTimer;
};

TEST_F(MainWindowTest, RealSaveDialogsAskAboutTheFileThatWillBeWritten)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    window->show();
    const QString keep = SaveWorkedExample("keep.trv");
    prompts.answers = {TPromptResult::Ok};
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    Type(7, 11, "X"); // a note: the traverse still computes
    const QByteArray kept = ReadAll(keep);
    {
        QFile old(Path("result.xlsx"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    SetPrompts(nullptr); // the real dialogs from here on
    struct Restore {
        ScriptedPrompts* p;
        ~Restore() { SetPrompts(p); }
    } restore{&prompts};
    using D = DialogDriver;

    // "keep" typed where keep.trv exists: the dialog asks about keep.trv; No, then Cancel.
    QString question;
    {
        D d({{"QFileDialog", D::TypeName(dir.path(), "keep")},
             {"QMessageBox", D::Answer(&question, QMessageBox::No)},
             {"QFileDialog", D::Reject()}});
        EXPECT_EQ(window->mnuFileSaveAsClick(), TSaveOutcome::Cancelled);
        EXPECT_TRUE(d.Done());
    }
    EXPECT_TRUE(question.contains("keep.trv already exists")) << question.toStdString();
    EXPECT_EQ(ReadAll(keep), kept) << "answered No: the file is untouched";

    // The same with Yes writes keep.trv.
    {
        D d({{"QFileDialog", D::TypeName(dir.path(), "keep")}, {"QMessageBox", D::Answer(nullptr, QMessageBox::Yes)}});
        EXPECT_EQ(window->mnuFileSaveAsClick(), TSaveOutcome::Saved);
    }
    EXPECT_EQ(window->FFileName, keep);
    EXPECT_NE(StoredLine(keep, 11).find('X'), std::string::npos);

    // The spreadsheet file: "result" where result.xlsx exists.
    prompts.answers = {TPromptResult::Ok};
    SetPrompts(&prompts);
    RunClosingModals([&] { window->tbtMainCalcClick(); });
    SetPrompts(nullptr);
    question.clear();
    {
        D d({{"QFileDialog", D::TypeName(dir.path(), "result")},
             {"QMessageBox", D::Answer(&question, QMessageBox::No)},
             {"QFileDialog", D::Reject()}});
        window->mnuSaveAsSpreadSheetClick();
        EXPECT_TRUE(d.Done());
    }
    EXPECT_TRUE(question.contains("result.xlsx already exists")) << question.toStdString();
    EXPECT_EQ(ReadAll(Path("result.xlsx")), "old");
}

} // namespace

// The log's text takes the room the window is given.
TEST_F(MainWindowTest, LogTextGrowsWithTheWindow)
{
    TCalcMemoBox* box = window->MemoBox();
    QTimer::singleShot(0, [box] {
        QDialog* form = box->Form();
        const QSize before = box->Memo()->size();
        form->resize(form->width() + 300, form->height() + 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->Memo()->width(), before.width() + 300);
        EXPECT_EQ(box->Memo()->height(), before.height() + 200);
        EXPECT_LT(box->Memo()->geometry().bottom(), box->OKButton()->geometry().top());
        EXPECT_NEAR(box->OKButton()->geometry().center().x(), form->width() / 2, 2) << "centred";
        form->grab().save(QDir::tempPath() + "/vm_log_resized_" + QGuiApplication::platformName() + ".png");
        box->OKButton()->click();
    });
    EXPECT_TRUE(box->Execute({"line one", "line two"}));
}

// Ctrl+V held down while the paste question opens, in the real message box: the repeated
// presses reach the box and neither answer it nor paste again; Return answers No, and the
// typing and the clipboard stay.
TEST_F(MainWindowTest, PasteQuestionStandsAgainstAHeldPasteKey)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TypeWorkedExample();
    const auto lines = Grid().GetRowStrings();
    SetClipboardFromOutside(QString::fromUtf8(kFiveEmptyRows));
    ASSERT_TRUE(Grid().MoveToCell(1, 1));
    SetPrompts(nullptr); // the real message box
    QString text;
    int seen = 0;
    std::vector<QMessageBox*> boxes;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (std::find(boxes.begin(), boxes.end(), box) == boxes.end())
            boxes.push_back(box);
        if (++seen == 1) {
            box->grab().toImage().save(QDir::tempPath() + "/vm_paste_question_" + QGuiApplication::platformName() +
                                       ".png");
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        }
        text = box->text();
        if (seen < 4) { // the key still held: auto-repeated presses reach the box
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            return;
        }
        timer.stop();
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer.start();
    QTest::keyClick(&Grid(), Qt::Key_V, Qt::ControlModifier);
    timer.stop();
    SetPrompts(&prompts);
    EXPECT_EQ(text, kPasteEmpties);
    EXPECT_EQ(boxes.size(), 1u) << "one question, however long the key is held";
    EXPECT_EQ(Grid().GetRowStrings(), lines);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(kFiveEmptyRows));
}

} // namespace vm::test
