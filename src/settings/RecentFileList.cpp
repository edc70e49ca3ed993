// The recent-files list in its INI file.
#include "settings/RecentFileList.h"

#include <algorithm>
#include <cstdint>

namespace vm {

std::vector<std::string> ReadRecentFileList(const TIniFile& ini, int maxEntries)
{
    std::vector<std::string> files;
    // A missing Count reads as 0, and a negative one makes `last` negative, so the loop does not
    // run and the list is empty.
    const std::int32_t count = ini.ReadInteger(kRecentSection, "Count", 0);
    // The entries are there whatever Count claims: a count beyond the maximum still gives the
    // newest ones, and the loop stays short for any count.
    const std::int32_t last = std::min<std::int32_t>(count, kMaxRecentEntries);
    // Skipped empties and repeats do not use up `maxEntries`: with File1=a, File2=a, File3=b and
    // maxEntries 2 the result is {a, b}.
    for (std::int32_t i = 1; i <= last && static_cast<int>(files.size()) < maxEntries; ++i) {
        std::string f = ini.ReadString(kRecentSection, "File" + std::to_string(i), "");
        if (!f.empty() && std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(std::move(f));
    }
    return files;
}

std::vector<std::string> MergeRecentFileLists(const std::vector<std::string>& own,
                                              const std::vector<std::string>& onDisk,
                                              const std::vector<std::string>& loaded, int maxEntries)
{
    std::vector<std::string> out;
    // The first occurrence of a path wins, so own {c}, onDisk {a, c} and loaded {b} give {c, a,
    // b}.
    for (const auto* list : {&own, &onDisk, &loaded})
        for (const std::string& f : *list)
            if (static_cast<int>(out.size()) < maxEntries && !f.empty() &&
                std::find(out.begin(), out.end(), f) == out.end())
                out.push_back(f);
    return out;
}

void WriteRecentFileList(TIniFile& ini, int maxEntries, const std::vector<std::string>& files)
{
    // Erasing first means no FileN past the new Count stays behind from an earlier, longer list.
    ini.EraseSection(kRecentSection);
    ini.WriteInteger(kRecentSection, "MaxRecent", maxEntries);
    ini.WriteInteger(kRecentSection, "Count", static_cast<std::int32_t>(files.size()));
    // File1 is files[0], the newest entry.
    for (std::size_t i = 0; i < files.size(); ++i)
        ini.WriteString(kRecentSection, "File" + std::to_string(i + 1), files[i]);
}

} // namespace vm
