// Finding the plot's base drawing among the folders it may live in, first match wins.
#include "plot/BaseDrawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vm {

QStringList BaseDrawingFolders(const QString& userFolder)
{
    QStringList folders{userFolder + "Resources"};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation))
        folders << data;
    folders << QCoreApplication::applicationDirPath();
    return folders;
}

QString FindBaseDrawing(const QString& userFolder)
{
    for (const QString& folder : BaseDrawingFolders(userFolder)) {
        const QString path = QDir(folder).filePath(kBaseDrawingName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace vm
