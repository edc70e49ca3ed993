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
/// repeats skipped. A negative Count, or one above the file's own MaxRecent (or above
/// kMaxRecentEntries), is damage and reads as an empty list.
std::vector<std::string> ReadRecentFileList(const TIniFile& ini, int maxEntries);
/// Replaces the list's section by `files` under `maxEntries`.
void WriteRecentFileList(TIniFile& ini, int maxEntries, const std::vector<std::string>& files);

} // namespace vm
