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
    const TIniLoad load = TIniFile::Load(path);
    if (load.exists && load.status.Ok())
        for (const std::string& f : ReadRecentFileList(load.ini, FMaxRecent))
            FFiles.append(QString::fromStdString(f));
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
    while (FFiles.size() > FMaxRecent)
        FFiles.removeLast();
    RebuildMenu();
}

bool TMRUMenuManager::SaveList() const
{
    TIniLoad load = TIniFile::Load(FIniFileName);
    if (!load.status.Ok())
        return false;         // a file we cannot read as an INI file is left alone
    TIniFile& ini = load.ini; // whatever else the file holds is kept; empty when there is no file
    std::vector<std::string> files;
    for (const QString& f : FFiles)
        files.push_back(f.toStdString());
    WriteRecentFileList(ini, FMaxRecent, files);
    return ini.Save(FIniFileName).Ok();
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
