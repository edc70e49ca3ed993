/*
 * Keeps a most-recent-first list of file names, capped at FMaxRecent and free of duplicates, shows
 * it as actions in an optional menu and stores it in the Global section of an ini file.
 * SetIniFileName loads the list, every change rebuilds the menu, and SaveList stores it, as the
 * destructor does when a file name was set. A triggered action passes its file name to the
 * OnRecent callback.
 */
#include "RecentFiles.h"

#include "Ini.h"

#include <QAction>
#include <QMenu>

#include <system_error>

namespace vm {

namespace {
constexpr const char* kSection = "Global";
}

TMRUMenuManager::TMRUMenuManager(QObject* owner) : QObject(owner) {}

TMRUMenuManager::~TMRUMenuManager()
{
    if (!FIniFileName.empty())
        (void)SaveList(); // nothing to tell at exit: the list is a convenience
}

void TMRUMenuManager::SetIniFileName(const std::filesystem::path& path)
{
    FIniFileName = path;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FFiles.clear();
    const TIniLoad load = TIniFile::Load(path);
    if (load.exists && load.status.ok) {
        const int count = load.ini.ReadInteger(kSection, "Count", 0);
        // Reads File1..FileN in order, skipping empty and repeated names, until the cap is
        // reached.
        for (int i = 1; i <= count && FFiles.size() < FMaxRecent; ++i) {
            const auto f = QString::fromStdString(load.ini.ReadString(kSection, "File" + std::to_string(i), ""));
            if (!f.isEmpty() && !FFiles.contains(f))
                FFiles.append(f);
        }
    }
    RebuildMenu();
}

void TMRUMenuManager::SetMIRecent(QMenu* menu)
{
    FMenu = menu;
    RebuildMenu();
}

void TMRUMenuManager::SetMaxRecent(int n)
{
    FMaxRecent = n < 1 ? 1 : n;
    while (FFiles.size() > FMaxRecent)
        FFiles.removeLast();
    RebuildMenu();
}

void TMRUMenuManager::AddToRecent(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    FFiles.removeAll(fileName);
    FFiles.prepend(fileName);
    while (FFiles.size() > FMaxRecent)
        FFiles.removeLast();
    RebuildMenu();
}

bool TMRUMenuManager::SaveList() const
{
    TIniFile ini;
    if (const TIniLoad load = TIniFile::Load(FIniFileName); load.exists && load.status.ok)
        ini = load.ini; // keep whatever else the file holds
    // Erasing first drops FileN keys left over from a longer earlier list; other sections stay as
    // loaded.
    ini.EraseSection(kSection);
    ini.WriteInteger(kSection, "MaxRecent", FMaxRecent);
    ini.WriteInteger(kSection, "Count", static_cast<std::int32_t>(FFiles.size()));
    for (int i = 0; i < FFiles.size(); ++i)
        ini.WriteString(kSection, "File" + std::to_string(i + 1), FFiles[i].toStdString());
    return ini.Save(FIniFileName).ok;
}

QString TMRUMenuManager::Caption(int index) const
{
    QString path = FFiles.at(index);
    if (MaxItemLength > 3 && path.size() > MaxItemLength) {
        const int keep = MaxItemLength - 3;
        // Keeps both ends around an ellipsis: with MaxItemLength 20, a 30-character path keeps 8
        // leading and 9 trailing characters, 20 in all.
        path = path.left(keep / 2) + "..." + path.right(keep - keep / 2);
    }
    QString caption = MenuCaptionMask;
    // Because %d is replaced before the path goes in, a "%d" inside a file name is left alone.
    caption.replace("%d", QString::number(index + 1));
    caption.replace("%s", path);
    return caption;
}

void TMRUMenuManager::RebuildMenu()
{
    if (!FMenu)
        return;
    FMenu->clear();
    for (int i = 0; i < FFiles.size(); ++i) {
        QAction* a = FMenu->addAction(Caption(i));
        const QString file = FFiles[i];
        // The name is captured by value; with this as the context object, the connection ends when
        // the manager is destroyed.
        connect(a, &QAction::triggered, this, [this, file] {
            if (OnRecent)
                OnRecent(this, file);
        });
    }
    FMenu->setEnabled(!FFiles.isEmpty());
}

} // namespace vm
