#pragma once
// Pieces shared by the .xls writers (BIFF2, BIFF5, BIFF8): little-endian record building, the
// colour palette, and the tables of fonts, number formats and cell formats a sheet uses.

#include "base/ByteOrder.h"
#include "sheet/writers/WriterCommon.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vm::writers {

/// Little-endian bytes of one record body.
class TBiffData {
  public:
    TBiffData& U8(unsigned v)
    {
        FBytes += static_cast<char>(v & 0xFF);
        return *this;
    }
    TBiffData& U16(unsigned v)
    {
        AppendLE(FBytes, v, 2);
        return *this;
    }
    TBiffData& U32(std::uint32_t v)
    {
        AppendLE(FBytes, v, 4);
        return *this;
    }
    TBiffData& F64(double v);
    TBiffData& Bytes(std::string_view b)
    {
        FBytes += b;
        return *this;
    }
    const std::string& Str() const { return FBytes; }
    std::size_t Size() const { return FBytes.size(); }

  private:
    std::string FBytes;
};

/// Appends record `id` to `out`; bodies longer than `maxBody` go on in CONTINUE records.
void AppendRecord(std::string& out, std::uint16_t id, std::string_view body, std::size_t maxBody);

inline constexpr std::size_t kBiff8MaxBody = 8224;
inline constexpr std::size_t kBiff5MaxBody = 2080;

/// Colour indexes 8 to 63: Excel's default palette with the sheet's colours put into the slots
/// no exact match needs, from the top down. 64 more colours than slots share the nearest.
class TBiffPalette {
  public:
    static constexpr int kFirst = 8;
    static constexpr int kCount = 56;
    static constexpr std::uint16_t kSystemBack = 64;
    static constexpr std::uint16_t kAutomatic = 0x7FFF;

    explicit TBiffPalette(const TsWorksheet& sheet);
    std::uint16_t Index(TsColor c) const;
    /// PALETTE record body.
    std::string Body() const;

  private:
    std::array<TsColor, kCount> FColors;
};

/// Fonts, number formats and cell formats of a sheet, as the file's tables.
struct TBiffTables {
    std::vector<TsFont> Fonts;               ///< [0] the default font
    std::vector<std::string> NumberFormats;  ///< custom formats, in order
    std::vector<std::uint32_t> CellFormats;  ///< sheet format indexes used by cells; [0] = 0
    std::vector<std::size_t> FontOf;         ///< per entry of CellFormats: index into Fonts
    std::vector<std::size_t> NumberFormatOf; ///< per entry: 0 General, k > 0 NumberFormats[k-1]
    std::vector<int> XfOfFormat;             ///< sheet format index -> entry of CellFormats, -1 unused

    /// `maxFonts`: fonts beyond it fall back to the default font (BIFF2 holds four). Without
    /// `colours` (BIFF2 has none) fonts that differ only in colour share one entry, so that
    /// the four go to fonts that differ in what a reader draws.
    static TBiffTables Build(const TsWorksheet& sheet, std::size_t maxFonts, bool colours = true);
    int EntryOf(std::uint32_t formatIndex) const { return XfOfFormat[formatIndex]; }
};

/// BIFF line style code of a border side (1 thin ... 7 hair).
unsigned BiffLineStyle(TsLineStyle s);
/// Horizontal alignment code: 0 general, 1 left, 2 centre, 3 right, 6 centre across selection
/// (BIFF3 on).
unsigned BiffHorAlign(TsHorAlignment a);
/// Vertical alignment code: 0 top, 1 centre, 2 bottom (the default).
unsigned BiffVertAlign(TsVertAlignment a);

/// Column width in 1/256 of the digit width: pixels / 7 * 256.
std::uint16_t BiffColWidth(double px);
/// Row height in twips: points * 20.
std::uint16_t BiffRowHeight(double px);

/// `sheet` as a format without merged cells can show it, copied into the empty `out`: no
/// merges; each merged range keeps its outline only, so its text runs on over the covered
/// cells; a text of several lines over as many rows puts one line into each row; a centred
/// range is centred across its columns (`centreAcross`), or else its text moves to the middle
/// column, or the column nearest it that the text can run on from to both sides alike within
/// the range, or when there is none (a range of two columns) to the first column, left-aligned.
/// Everything else is copied as it is.
void FlattenMerges(const TsWorksheet& sheet, TsWorksheet& out, bool centreAcross);

/// The Excel 2.1 writer (a bare BIFF2 record stream, no container).
TsSaveResult WriteBiff2File(const TsWorksheet& sheet, int fd);

} // namespace vm::writers
