// The settings object: reads its INI file at start and writes it at the end.
#include "settings/AppSettings.h"

#include <system_error>

namespace vm {

namespace {

std::string WithTrailingSeparator(const std::filesystem::path& folder)
{
    std::string s = folder.string();
    if (s.empty() || s.back() != std::filesystem::path::preferred_separator)
        s += std::filesystem::path::preferred_separator;
    return s;
}

} // namespace

std::string TConfigurations::GetMyDirectory()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return WithTrailingSeparator(std::filesystem::current_path(ec));
    return WithTrailingSeparator(exe.parent_path());
}

std::filesystem::path TConfigurations::GetConfigFilePath()
{
    return std::filesystem::path(GetMyDirectory()) / kConfigFileName;
}

TConfigurations::TConfigurations() : TConfigurations(std::filesystem::path(GetMyDirectory())) {}

TConfigurations::TConfigurations(const std::filesystem::path& programFolder)
    : MyDirectory(WithTrailingSeparator(programFolder)),
      ConfigFilePath(std::filesystem::path(MyDirectory) / kConfigFileName)
{
    ReadFromFile();
}

TConfigurations::~TConfigurations()
{
    // Failure is deliberately ignored; see the header.
    try {
        (void)Save();
    } catch (...) {
    }
}

void TConfigurations::ReadFromFile()
{
    const TIniLoad loaded = TIniFile::Load(ConfigFilePath);
    if (loaded.exists)
        Language = loaded.ini.ReadInteger("General", "Language", 0);
}

TFileStatus TConfigurations::Save() const
{
    TIniLoad loaded = TIniFile::Load(ConfigFilePath);
    if (!loaded.status.Ok())
        return loaded.status; // a file we cannot read is left alone, not replaced by two keys
    TIniFile& ini = loaded.ini;
    ini.WriteInteger("General", "Language", Language);
    ini.WriteString("UNIX", "MyDirectory", MyDirectory);
    return ini.Save(ConfigFilePath);
}

} // namespace vm
