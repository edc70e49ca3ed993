#pragma once
// A small INI file: "[Section]" lines, "Key=Value" lines, ";" or "#" comment lines. Section and
// key names compare without regard to ASCII case, as the Windows INI functions do; blanks around
// names and values are dropped. Order and comments survive a load and save.

#include "base/FileStatus.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

/// An INI file larger than this is damage, not settings: 1 MiB.
inline constexpr std::uint64_t kMaxIniFileBytes = 1 << 20;

struct TIniLoad;

class TIniFile {
  public:
    /// Parses INI text; lines before the first section header and lines that are neither a
    /// section, a key nor a comment are kept as they are and otherwise ignored.
    static TIniFile Parse(std::string_view text);

    /// Reads `path` through the program's one read check (regular file, at most kMaxIniFileBytes).
    /// A missing file gives an empty object with `exists` false and `status` ok; a folder, pipe,
    /// device or oversized file gives `exists` true and a failed status, with an empty object.
    static TIniLoad Load(const std::filesystem::path& path);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    /// The key's value as a decimal integer (blanks around and a sign allowed); `def` when the key
    /// is missing, empty, not an integer or outside the 32-bit range.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    /// Key names of a section in file order.
    std::vector<std::string> Keys(std::string_view section) const;

    /// Sets a key, adding the section and key at the end when missing. Line breaks in the value
    /// become blanks, since a value cannot span lines.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void EraseSection(std::string_view section);

    std::string ToText() const;
    /// Writes the text through the program's one safe replacement (AtomicFile.h), so a failed
    /// write leaves an existing file as it was.
    TFileStatus Save(const std::filesystem::path& path) const;

  private:
    struct TLine {
        std::string key;   ///< empty for a comment or an unrecognised line
        std::string value; ///< the value, or the raw text of a comment line
    };
    struct TSection {
        std::string name;
        std::vector<TLine> lines;
    };
    const TSection* Find(std::string_view section) const;
    TSection* Find(std::string_view section);

    std::vector<std::string> FPreamble; ///< raw lines before the first section
    std::vector<TSection> FSections;
};

struct TIniLoad {
    TIniFile ini;
    bool exists = false;
    TFileStatus status; ///< Ok, or the reason the file could not be read
};

} // namespace vm
