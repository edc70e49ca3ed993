// The recent-files list in its INI file.
#include "settings/RecentFileList.h"

#include <algorithm>
#include <cstdint>

namespace vm {

std::vector<std::string> ReadRecentFileList(const TIniFile& ini, int maxEntries)
{
    std::vector<std::string> files;
    const std::int32_t count = ini.ReadInteger(kRecentSection, "Count", 0);
    // The component writes Count no larger than MaxRecent: a count beyond it, or beyond what any
    // list keeps, is damage.
    const std::int32_t stored = ini.ReadInteger(kRecentSection, "MaxRecent", maxEntries);
    const std::int32_t limit = stored >= 1 && stored <= kMaxRecentEntries ? stored : maxEntries;
    if (count < 0 || count > limit || count > kMaxRecentEntries)
        return files;
    for (std::int32_t i = 1; i <= count && static_cast<int>(files.size()) < maxEntries; ++i) {
        std::string f = ini.ReadString(kRecentSection, "File" + std::to_string(i), "");
        if (!f.empty() && std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(std::move(f));
    }
    return files;
}

void WriteRecentFileList(TIniFile& ini, int maxEntries, const std::vector<std::string>& files)
{
    ini.EraseSection(kRecentSection);
    ini.WriteInteger(kRecentSection, "MaxRecent", maxEntries);
    ini.WriteInteger(kRecentSection, "Count", static_cast<std::int32_t>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i)
        ini.WriteString(kRecentSection, "File" + std::to_string(i + 1), files[i]);
}

} // namespace vm
