// Feeds arbitrary bytes to the INI reader. Whatever it reads must write back to text that reads
// the same.
#include "base/Ini.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vm::TIniFile ini = vm::TIniFile::Parse(text);
    (void)ini.ReadInteger("General", "Language", 0);
    const std::string once = ini.ToText();
    if (vm::TIniFile::Parse(once).ToText() != once)
        std::abort();
    ini.WriteString("General", "Language", text.substr(0, 64));
    const std::string twice = ini.ToText();
    if (vm::TIniFile::Parse(twice).ToText() != twice)
        std::abort();
    return 0;
}
