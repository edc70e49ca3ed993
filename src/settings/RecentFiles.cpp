// The recent-files menu: the numbered entries of the File menu, kept in the INI file.
#include "settings/RecentFiles.h"

#include "base/Ini.h"
#include "settings/RecentFileList.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include <system_error>

namespace vm {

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
    FAdded.clear();
    const TIniLoad load = TIniFile::Load(path);
    if (load.exists && load.status.Ok())
        for (const std::string& f : ReadRecentFileList(load.ini, FMaxRecent))
            FFiles.append(QString::fromStdString(f));
    FLoaded = FFiles;
    RebuildMenu();
}

void TMRUMenuManager::SetMIRecent(QMenu* menu)
{
    FMenu = menu;
    RebuildMenu();
}

void TMRUMenuManager::SetMaxRecent(int n)
{
    FMaxRecent = std::clamp(n, 1, kMaxRecentEntries);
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
    FAdded.removeAll(fileName);
    FAdded.prepend(fileName);
    while (FFiles.size() > FMaxRecent)
        FFiles.removeLast();
    RebuildMenu();
}

bool TMRUMenuManager::SaveList()
{
    TIniLoad load = TIniFile::Load(FIniFileName);
    if (!load.status.Ok())
        return false;         // a file we cannot read as an INI file is left alone
    TIniFile& ini = load.ini; // whatever else the file holds is kept; empty when there is no file
    const auto toStd = [](const QStringList& list) {
        std::vector<std::string> out;
        for (const QString& f : list)
            out.push_back(f.toStdString());
        return out;
    };
    // Another instance may have written its list since this one read it: its entries stay,
    // after the ones this instance added.
    const std::vector<std::string> onDisk =
        load.exists ? ReadRecentFileList(ini, FMaxRecent) : std::vector<std::string>{};
    const std::vector<std::string> files = MergeRecentFileLists(toStd(FAdded), onDisk, toStd(FLoaded), FMaxRecent);
    WriteRecentFileList(ini, FMaxRecent, files);
    if (!ini.Save(FIniFileName).Ok())
        return false;
    FFiles.clear();
    for (const std::string& f : files)
        FFiles.append(QString::fromStdString(f));
    RebuildMenu();
    return true;
}

QString TMRUMenuManager::Caption(int index) const
{
    QString path = FFiles.at(index);
    if (MaxItemLength > 3 && path.size() > MaxItemLength) {
        const int keep = MaxItemLength - 3;
        path = path.left(keep / 2) + "..." + path.right(keep - keep / 2);
    }
    QString caption = MenuCaptionMask;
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
        connect(a, &QAction::triggered, this, [this, file] {
            if (OnRecent)
                OnRecent(this, file);
        });
    }
    FMenu->setEnabled(!FFiles.isEmpty());
}

} // namespace vm
