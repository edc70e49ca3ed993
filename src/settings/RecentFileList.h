#pragma once
// The recent-files list as it stands in its INI file: section "Global" with "MaxRecent", "Count"
// and "File1".."FileN", newest first.

#include "base/Ini.h"

#include <string>
#include <string_view>
#include <vector>

namespace vm {

/// The recent-files list's section.
inline constexpr std::string_view kRecentSection = "Global";
/// No recent-files list keeps more entries than this.
inline constexpr int kMaxRecentEntries = 100;

/// The paths of the recent-files list, newest first: at most `maxEntries`, empty ones and
/// repeats skipped. A Count above the maximum (another version's, or a damaged one) reads the
/// entries up to the maximum, never past File100 (kMaxRecentEntries); a negative Count reads as
/// an empty list.
std::vector<std::string> ReadRecentFileList(const TIniFile& ini, int maxEntries);
/// The list one instance writes when others may have written theirs since it read its own: the
/// paths it added itself (`own`, newest first), then those now on disk, then the rest of what
/// it read at start (`loaded`, in case the file was removed); repeats once, at most `maxEntries`.
std::vector<std::string> MergeRecentFileLists(const std::vector<std::string>& own,
                                              const std::vector<std::string>& onDisk,
                                              const std::vector<std::string>& loaded, int maxEntries);
/// Replaces the list's section by `files` under `maxEntries`.
void WriteRecentFileList(TIniFile& ini, int maxEntries, const std::vector<std::string>& files);

} // namespace vm
