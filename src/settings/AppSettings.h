#pragma once
// TConfigurations: the settings file "viridazazozivu.ini" beside the program. It keeps a language
// number ("General"/"Language", read and written) and the program folder ("UNIX"/"MyDirectory",
// only written). Nothing in the program reads these values.
//
// The program makes one object at start, before the main window, and destroys it at the end,
// which writes the file.

#include "base/Ini.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vm {

inline constexpr std::string_view kConfigFileName = "viridazazozivu.ini";

class TConfigurations {
  public:
    /// Settings beside the running executable; reads the file when it exists.
    TConfigurations();
    /// Settings in `programFolder` (tests, tools); reads the file when it exists.
    explicit TConfigurations(const std::filesystem::path& programFolder);
    /// Writes the file. A folder without write permission (an installed program) makes the write
    /// fail quietly: nothing reads these values.
    ~TConfigurations();
    TConfigurations(const TConfigurations&) = delete;
    TConfigurations& operator=(const TConfigurations&) = delete;

    /// Language := "Language" of "General", 0 when the key is missing or no integer. A missing
    /// file changes nothing.
    void ReadFromFile();
    /// Writes Language and MyDirectory, keeping any other lines of the file. A file that cannot be
    /// read (no regular file, larger than an INI file can be) is left alone and the read's
    /// status returned.
    TFileStatus Save() const;

    /// The running executable's folder, ending in a path separator.
    static std::string GetMyDirectory();
    /// The settings file beside the running executable: GetMyDirectory() and kConfigFileName.
    static std::filesystem::path GetConfigFilePath();

    std::string MyDirectory; ///< ends in a path separator
    std::int32_t Language = 0;

  private:
    std::filesystem::path ConfigFilePath;
};

} // namespace vm
