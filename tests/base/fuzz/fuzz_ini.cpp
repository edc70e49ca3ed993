// Feeds arbitrary bytes to the INI reader and the recent-files list. Whatever it reads must write
// back to text that reads the same, and the list never holds more than its maximum.
#include "base/Ini.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vm::TIniFile ini = vm::TIniFile::Parse(text);
    if (vm::ReadRecentFileList(ini, 5).size() > 5)
        std::abort();
    (void)ini.ReadInteger("General", "Language", 0);
    const std::string once = ini.ToText();
    if (vm::TIniFile::Parse(once).ToText() != once)
        std::abort();
    ini.WriteString("General", "Language", text.substr(0, 64));
    vm::WriteRecentFileList(ini, 5, {std::string(text.substr(0, 32))});
    if (vm::ReadRecentFileList(vm::TIniFile::Parse(ini.ToText()), 5).size() > 1)
        std::abort();
    return 0;
}
