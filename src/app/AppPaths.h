#pragma once
// Every per-user path of the program comes from here: $APPDATA/Vornakel Max/ when APPDATA is
// set, else $XDG_CONFIG_HOME/Vornakel Max/ (default ~/.config/Vornakel Max/).

#include <QString>

namespace vm {

/// The per-user folder, ending in "/". Not created here.
QString UserFolder();
/// Creates the per-user folder when missing; false when it cannot be made.
bool EnsureUserFolder();
/// Tests point every per-user path at a folder of their own (empty restores the default).
void SetUserFolderOverride(const QString& folder);

/// The recent-files list "VornakelMax.ini" in the per-user folder.
QString RecentFilesPath();

} // namespace vm
