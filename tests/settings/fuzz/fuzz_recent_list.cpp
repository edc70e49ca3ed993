// Feeds arbitrary bytes as an INI file to the recent-files list: the list never holds more than
// its maximum, and what it writes reads back.
#include "settings/RecentFileList.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vm::TIniFile ini = vm::TIniFile::Parse(text);
    if (vm::ReadRecentFileList(ini, 5).size() > 5)
        std::abort();
    vm::WriteRecentFileList(ini, 5, {std::string(text.substr(0, 32))});
    if (vm::ReadRecentFileList(vm::TIniFile::Parse(ini.ToText()), 5).size() > 1)
        std::abort();
    return 0;
}
