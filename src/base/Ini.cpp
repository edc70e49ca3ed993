// The INI file: parsing, lookup by case-insensitive names, and writing back with comments kept.
#include "base/Ini.h"

#include "base/AtomicFile.h"
#include "base/NumberFormat.h"
#include "base/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace vm {

TIniFile TIniFile::Parse(std::string_view text)
{
    TIniFile ini;
    std::size_t pos = 0;
    // Splits at LF. A final line without LF is still read, and text ending in LF gives no empty
    // last line, because pos then equals the size.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        while (!raw.empty() && raw.back() == '\r') // CR LF line ends, and stray CRs before them
            raw.remove_suffix(1);
        pos = end + 1;
        const std::string_view line = TrimText(raw);
        // A header is a trimmed line in brackets, and its name is trimmed too. A repeated name
        // adds another section, which Find never reaches.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            ini.FSections.push_back({std::string(TrimText(line.substr(1, line.size() - 2))), {}});
            continue;
        }
        const std::size_t eq = line.find('=');
        // A key line is not a comment and has '=' with a non-blank name before it. "=x" is kept as
        // an unrecognised line, while "k=" is key k with an empty value.
        const bool isKey = !line.empty() && line.front() != ';' && line.front() != '#' &&
                           eq != std::string_view::npos && !TrimText(line.substr(0, eq)).empty();
        // Before the first header every line, key lines included, is kept raw, so ToText writes it
        // back unchanged.
        if (ini.FSections.empty()) {
            ini.FPreamble.emplace_back(raw);
        } else if (isKey) {
            ini.FSections.back().lines.push_back(
                {std::string(TrimText(line.substr(0, eq))), std::string(TrimText(line.substr(eq + 1)))});
        } else {
            // Comments, blank lines and unrecognised lines keep their raw text in value with an
            // empty key, and ToText writes that text alone.
            ini.FSections.back().lines.push_back({{}, std::string(raw)});
        }
    }
    return ini;
}

TIniLoad TIniFile::Load(const std::filesystem::path& path)
{
    TIniLoad r;
    const TReadAllResult read = ReadRegularFile(path, kMaxIniFileBytes);
    // Only a missing file counts as absent. Any other failure sets exists, so the caller can tell
    // damage from a first run.
    if (read.status.Error == TFileError::NotFound)
        return r;
    r.exists = true;
    if (!read.status.Ok()) {
        r.status = read.status;
        return r;
    }
    r.ini = Parse(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
    return r;
}

const TIniFile::TSection* TIniFile::Find(std::string_view section) const
{
    for (const TSection& s : FSections)
        if (EqualsIgnoringAsciiCase(s.name, section))
            return &s;
    return nullptr;
}

TIniFile::TSection* TIniFile::Find(std::string_view section)
{
    // Shares the const lookup. Casting const away holds here because this object itself is not
    // const.
    return const_cast<TSection*>(static_cast<const TIniFile*>(this)->Find(section));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    // With duplicate keys the first one wins. Comment lines are passed over by their empty key.
    if (const TSection* s = Find(section))
        for (const TLine& l : s->lines)
            if (!l.key.empty() && EqualsIgnoringAsciiCase(l.key, key))
                return l.value;
    return std::string(def);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    const std::string text = ReadString(section, key, {});
    std::string_view s = TrimText(text);
    // std::from_chars takes a leading minus but no plus, so the plus is dropped here. " +42 "
    // gives 42, while "12ab" or "3000000000" gives def.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size())
        return def;
    return v;
}

std::vector<std::string> TIniFile::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const TSection* s = Find(section))
        for (const TLine& l : s->lines)
            if (!l.key.empty())
                keys.push_back(l.key);
    return keys;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string v(TrimText(value));
    // CR and LF become blanks so the value stays on one line: "a\nb" is stored as "a b".
    for (char& c : v)
        if (c == '\r' || c == '\n')
            c = ' ';
    TSection* s = Find(section);
    if (!s) {
        FSections.push_back({std::string(section), {}});
        s = &FSections.back();
    }
    for (TLine& l : s->lines)
        if (!l.key.empty() && EqualsIgnoringAsciiCase(l.key, key)) {
            // The first matching key takes the value and keeps its stored spelling of the name.
            l.value = std::move(v);
            return;
        }
    s->lines.push_back({std::string(key), std::move(v)});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::EraseSection(std::string_view section)
{
    // Every section of that name goes, duplicates included.
    std::erase_if(FSections, [&](const TSection& s) { return EqualsIgnoringAsciiCase(s.name, section); });
}

std::string TIniFile::ToText() const
{
    std::string out;
    // Every line ends in a lone LF, so a file read with CR LF line ends is written back with LF.
    for (const std::string& l : FPreamble)
        out += l + "\n";
    for (const TSection& s : FSections) {
        out += "[" + s.name + "]\n";
        for (const TLine& l : s.lines)
            out += l.key.empty() ? l.value + "\n" : l.key + "=" + l.value + "\n";
    }
    return out;
}

TFileStatus TIniFile::Save(const std::filesystem::path& path) const
{
    const std::string text = ToText();
    // The text's bytes are written as they are, with no change of encoding.
    return WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace vm
