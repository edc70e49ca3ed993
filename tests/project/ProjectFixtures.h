#pragma once
// Project files built byte by byte from the layouts, for tests of the readers. No file from any
// other program is used: every fixture is made here.

#include "model/Records.h"
#include "project/Extended80.h"
#include "project/ProjectFile.h"
#include "project/QzConvert.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vm::test {

using Bytes = std::vector<std::uint8_t>;

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
  public:
    TTempDir()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "vm-pf-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        FPath = templ;
    }
    ~TTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(std::string_view name) const { return FPath / name; }

  private:
    std::filesystem::path FPath;
};

/// A "<key> <value> kB" line of /proc/self/status, or -1.
inline long ProcStatusKiB(std::string_view key)
{
    std::ifstream in("/proc/self/status");
    std::string name;
    long value = -1;
    while (in >> name) {
        if (name == key) {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}
/// The peak resident size in KiB since the last reset, or -1.
inline long PeakRssKiB()
{
    return ProcStatusKiB("VmHWM:");
}
/// Resets the process's peak resident size to the current one (Linux 4.0 and later); returns the
/// current size in KiB, or -1 when the system cannot.
inline long ResetPeakRssKiB()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const long hwm = PeakRssKiB(), rss = ProcStatusKiB("VmRSS:");
    return hwm >= 0 && rss >= 0 && hwm <= rss + 1024 ? hwm : -1; // -1: the reset did not take
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutInt32(Bytes& out, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

inline void PutShortString(std::uint8_t* field, std::string_view text)
{
    field[0] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        field[1 + i] = static_cast<std::uint8_t>(text[i]);
}

/// An application header with the signature (or the given product and copyright) and a version.
inline TVornakelMaxAppHeaderPacked MakeHeader(std::string_view version,
                                              std::string_view product = kSignatureProductName,
                                              std::string_view copyright = kSignatureCopyright)
{
    using H = TVornakelMaxAppHeaderPacked;
    H h;
    PutShortString(&h.bytes[H::Offset(H::szProductName)], product);
    PutShortString(&h.bytes[H::Offset(H::szLegalCopyright)], copyright);
    PutShortString(&h.bytes[H::Offset(H::szFileVersion)], version);
    PutShortString(&h.bytes[H::Offset(H::szCompanyName)], "Halvex Ranges");
    return h;
}

/// The line block: count - 1, then length and bytes per line.
inline Bytes LineBlock(const std::vector<std::string>& lines)
{
    Bytes out;
    PutInt32(out, static_cast<std::int32_t>(lines.size()) - 1);
    for (const std::string& l : lines) {
        PutInt32(out, static_cast<std::int32_t>(l.size()));
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

/// A current-format file: the header, zero-filled records (the UTM record marked), the lines.
inline Bytes CurrentFile(std::string_view version, const Bytes& lineBlock)
{
    const TVornakelMaxAppHeaderPacked h = MakeHeader(version);
    Bytes out(h.bytes.begin(), h.bytes.end());
    out.resize(kNewStartByteNo, 0);
    out[kUtmOffset] = 1; // ApplyUTM, to tell the records apart
    out.insert(out.end(), lineBlock.begin(), lineBlock.end());
    return out;
}

/// The parts of an older-format file.
struct TOldFileSpec {
    std::string version = "1.20";
    std::string product = std::string(kSignatureProductName);
    std::string copyright = std::string(kSignatureCopyright);
    std::vector<std::string> texts = std::vector<std::string>(8); ///< code page 874 bytes, 8 fields
    std::uint8_t minusFlag = 0;
    std::int32_t datumIndex = 0;
    std::int32_t ellipsoidIndex = 0;
    double userSemi = 0;
    double userFlat = 0;
    std::string reserved1;
    std::string reserved2;
    std::uint8_t applyUtm = 0;
    std::uint8_t useMeanElev = 0;
    TExtended80Bytes meanElevation = EncodeExtended80(0);
    TExtended80Bytes scaleFactor = EncodeExtended80(1);
    TExtended80Bytes meanLatitude = EncodeExtended80(0);
    std::vector<std::string> lines;
};

inline void PutDouble(std::uint8_t* p, double v)
{
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof v);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

inline Bytes OldFile(const TOldFileSpec& s)
{
    using I = TVornakelMaxInfoHeader;
    const TVornakelMaxAppHeaderPacked h = MakeHeader(s.version, s.product, s.copyright);
    Bytes out(h.bytes.begin(), h.bytes.end());

    std::array<std::uint8_t, I::kSize> info{};
    for (std::size_t f = 0; f < 8; ++f)
        PutShortString(&info[f * 129], s.texts[f]);
    info[I::kFlagOffset] = s.minusFlag;
    for (int i = 0; i < 4; ++i) {
        info[I::kDatumIndexOffset + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(s.datumIndex) >> (8 * i));
        info[I::kEllipsoidIndexOffset + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(s.ellipsoidIndex) >> (8 * i));
    }
    PutDouble(&info[I::kUserSemiOffset], s.userSemi);
    PutDouble(&info[I::kUserFlatOffset], s.userFlat);
    PutShortString(&info[I::kReserved1Offset], s.reserved1);
    PutShortString(&info[I::kReserved2Offset], s.reserved2);
    out.insert(out.end(), info.begin(), info.end());

    std::array<std::uint8_t, 56> utm{};
    utm[0] = s.applyUtm;
    utm[1] = s.useMeanElev;
    std::copy(s.meanElevation.begin(), s.meanElevation.end(), utm.begin() + 8);
    std::copy(s.scaleFactor.begin(), s.scaleFactor.end(), utm.begin() + 24);
    std::copy(s.meanLatitude.begin(), s.meanLatitude.end(), utm.begin() + 40);
    out.insert(out.end(), utm.begin(), utm.end());

    const Bytes lines = LineBlock(s.lines);
    out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

/// Code page 874 bytes of a Thai text given as UTF-16 (Thai letters and ASCII only).
inline std::string ThaiToCp874(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c >= 0x0E01 && c <= 0x0E3A)
            out.push_back(static_cast<char>(0xA1 + (c - 0x0E01)));
        else if (c >= 0x0E3F && c <= 0x0E5B)
            out.push_back(static_cast<char>(0xDF + (c - 0x0E3F)));
        else
            out.push_back('?');
    }
    return out;
}

/// An 80-bit value built from its parts (sign, biased exponent, significand).
inline TExtended80Bytes Ext80(bool negative, unsigned exponent, std::uint64_t significand)
{
    TExtended80Bytes b{};
    for (int i = 0; i < 8; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(significand >> (8 * i));
    const unsigned se = (exponent & 0x7FFFu) | (negative ? 0x8000u : 0u);
    b[8] = static_cast<std::uint8_t>(se & 0xFF);
    b[9] = static_cast<std::uint8_t>(se >> 8);
    return b;
}

} // namespace vm::test
