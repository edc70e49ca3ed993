// Layout written: header | stream sectors | directory sector | FAT sectors. Values from the
// compound file format: signature D0CF11E0A1B11AE1, version 3 (0x003E/0x0003), byte order
// FFFE, sector shift 9, mini sector shift 6, mini stream cutoff 4096; FAT markers FREESECT
// (-1), ENDOFCHAIN (-2), FATSECT (-3); NOSTREAM (-1) for absent directory links.

#include "sheet/writers/Ole2.h"

#include "base/ByteOrder.h"

#include <cstdint>
#include <vector>

namespace vm::writers {

namespace {

constexpr std::size_t kSector = 512;
constexpr std::size_t kMiniCutoff = 4096;
constexpr std::size_t kHeaderDifat = 109;
constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kNoStream = 0xFFFFFFFF;

// Stores little-endian at byte offset at; s must already reach at + 2.
void Put16(std::string& s, std::size_t at, std::uint16_t v)
{
    StoreLE(&s[at], v, 2);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    StoreLE(&s[at], v, 4);
}

/// One 128-byte directory entry.
std::string DirEntry(std::u16string_view name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                     std::uint32_t size)
{
    // Starts from 128 zero bytes, so any field not set here stays zero. The name is up to 31
    // UTF-16 units. Its byte length, terminator included, goes at offset 64 and is 0 for an unused
    // entry (type 0); a 4-unit name gives 10. Both sibling links are set to none; only the child
    // link carries a value.
    std::string e(128, '\0');
    for (std::size_t i = 0; i < name.size() && i < 31; ++i)
        Put16(e, 2 * i, name[i]);
    Put16(e, 64, static_cast<std::uint16_t>(type == 0 ? 0 : 2 * (name.size() + 1)));
    e[66] = static_cast<char>(type);
    e[67] = 1; // black in the red-black tree
    Put32(e, 68, kNoStream);
    Put32(e, 72, kNoStream);
    Put32(e, 76, child);
    Put32(e, 116, start);
    Put32(e, 120, size);
    return e;
}

} // namespace

std::optional<std::string> BuildCompoundFile(std::string_view streamName, std::string stream)
{
    // Pads short streams to the cutoff so the stream lives in regular sectors and no mini FAT is
    // needed.
    if (stream.size() < kMiniCutoff)
        stream.resize(kMiniCutoff, '\0');
    const std::size_t streamSectors = (stream.size() + kSector - 1) / kSector;
    stream.resize(streamSectors * kSector, '\0');
    const std::size_t dirSector = streamSectors;
    std::size_t fatSectors = 1;
    // The FAT needs an entry for every stream sector, the directory sector and the FAT sectors
    // themselves, at 128 entries per sector. fatSectors grows until it covers them all: 8 stream
    // sectors need 8 + 1 + 1 = 10 entries, so one sector; 126 stream sectors need exactly 128,
    // still one sector; 127 need two.
    while ((streamSectors + 1 + fatSectors + kSector / 4 - 1) / (kSector / 4) > fatSectors)
        ++fatSectors;
    // The header holds 109 FAT sector numbers, so a stream that needs more FAT sectors than that
    // is refused.
    if (fatSectors > kHeaderDifat)
        return std::nullopt;

    std::string header(kSector, '\0');
    static constexpr unsigned char sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (std::size_t i = 0; i < 8; ++i)
        header[i] = static_cast<char>(sig[i]);
    Put16(header, 24, 0x003E);
    Put16(header, 26, 0x0003);
    Put16(header, 28, 0xFFFE);
    Put16(header, 30, 9);
    Put16(header, 32, 6);
    Put32(header, 44, static_cast<std::uint32_t>(fatSectors));
    Put32(header, 48, static_cast<std::uint32_t>(dirSector));
    Put32(header, 56, static_cast<std::uint32_t>(kMiniCutoff));
    Put32(header, 60, kEnd); // no mini FAT
    Put32(header, 68, kEnd); // no DIFAT sectors
    for (std::size_t i = 0; i < kHeaderDifat; ++i)
        Put32(header, 76 + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(dirSector + 1 + i) : kFree);

    std::u16string name(streamName.begin(), streamName.end());
    // The root entry has type 5 and a child link to entry 1, the stream. With no mini stream, its
    // start is end-of-chain and its size 0. The two empty entries fill the directory sector to 512
    // bytes.
    std::string dir = DirEntry(u"Root Entry", 5, 1, kEnd, 0);
    dir += DirEntry(name, 2, kNoStream, 0, static_cast<std::uint32_t>(stream.size()));
    dir += DirEntry(u"", 0, kNoStream, 0, 0);
    dir += DirEntry(u"", 0, kNoStream, 0, 0);

    std::string fat(fatSectors * kSector, '\0');
    // Stream sector i chains to i + 1, and the last one ends the chain. The directory is a
    // single-sector chain, sectors dirSector + 1 through dirSector + fatSectors are marked as FAT
    // sectors, and every remaining entry is free.
    for (std::size_t i = 0; i < fatSectors * kSector / 4; ++i) {
        std::uint32_t v = kFree;
        if (i < streamSectors)
            v = i + 1 < streamSectors ? static_cast<std::uint32_t>(i + 1) : kEnd;
        else if (i == dirSector)
            v = kEnd;
        else if (i <= dirSector + fatSectors)
            v = kFatSect;
        Put32(fat, 4 * i, v);
    }
    // Sector n sits at file offset 512 * (n + 1), because the header takes the first 512 bytes.
    return header + stream + dir + fat;
}

} // namespace vm::writers
