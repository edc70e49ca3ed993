// The per-user folder (or the override tests set), made on demand, and the recent-files list in it.

#include "app/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace vm {

namespace {
QString gOverride;
}

void SetUserFolderOverride(const QString& folder)
{
    gOverride = folder;
}

QString UserFolder()
{
    QString base;
    if (!gOverride.isEmpty()) {
        base = gOverride;
    } else if (const QString appData = qEnvironmentVariable("APPDATA"); !appData.isEmpty()) {
        base = appData + "/Vornakel Max";
    } else {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty())
            config = QDir::homePath() + "/.config";
        base = config + "/Vornakel Max";
    }
    return QDir::cleanPath(base) + "/";
}

bool EnsureUserFolder()
{
    return QDir().mkpath(UserFolder());
}

QString RecentFilesPath()
{
    return UserFolder() + "VornakelMax.ini";
}

} // namespace vm
