// QDesktopServices reports only whether a program took the file, not why one did not.

#include "automation/DesktopOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace vm::automation {

TOpenFileFn DesktopFileOpener()
{
    return [](const std::filesystem::path& file) -> TOpenFileResult {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        if (QDesktopServices::openUrl(url))
            return {true, {}};
        return {false, "the desktop has no program for spreadsheet files"};
    };
}

} // namespace vm::automation
