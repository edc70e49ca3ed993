#pragma once
// Pieces every spreadsheet writer shares: cell references, the used part of a sheet, the whole
// file written in one go, zip packages and XML text, and 8-bit text in one code page for the old
// .xls formats.

#include "sheet/writers/SpreadsheetWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vm::writers {

/// "A", "B", ..., "Z", "AA", ... of a zero-based column.
std::string ColumnName(int col);
/// "A1" reference of a zero-based cell.
std::string CellName(int col, int row);
/// "A1:N1"; a single cell gives "A1".
std::string RangeName(const TsCellRange& r);

/// Rows and columns that hold a value, a format other than the default, a merge or a size:
/// what a file has to carry. Empty sheet: LastCol = LastRow = -1.
struct TUsedRange {
    int LastCol = -1;
    int LastRow = -1;
};
TUsedRange UsedRange(const TsWorksheet& sheet);

/// Writes all of `bytes` through `fd` (an empty file the caller flushes and closes).
TsSaveResult WriteWholeFile(int fd, std::string_view bytes);

/// One member of a zip package, written in the order given.
struct TZipPart {
    const char* Name;
    std::string_view Bytes;
    bool Stored = false; ///< kept uncompressed
};

/// Writes `parts` as a zip package (libzip) through `fd`. The others are deflated at a fast level:
/// the default level would take two thirds of the save of a large table for a file about a third
/// smaller.
TsSaveResult WriteZipPackage(int fd, std::span<const TZipPart> parts);

/// The shortest text that reads back as the same double, never through the locale.
std::string NumberText(double v);

/// Text for XML character data and attribute values: valid UTF-8 without the characters XML
/// forbids, markup characters as entities.
std::string XmlText(std::string_view bytes);

/// Windows code pages the 8-bit .xls formats can carry.
enum class TCodePage : std::uint16_t { cp1252 = 1252, cp874 = 874 };

/// The code page a sheet's texts need: 874 when any text holds Thai, else 1252.
TCodePage ChooseCodePage(const TsWorksheet& sheet);

/// `utf8` in code page `cp`; a character the code page lacks becomes "?" and is counted in
/// `*replaced` when given, and added once to `*which` when given. Line breaks stay.
std::string EncodeCodePage(std::string_view utf8, TCodePage cp, std::size_t* replaced = nullptr,
                           std::string* which = nullptr);

/// How many text cells of `sheet` hold more than `maxChars` characters (as ValidText gives them).
std::size_t CountLongTexts(const TsWorksheet& sheet, std::size_t maxChars, bool xml);

/// Text any writer can put into its file: malformed UTF-8 becomes U+FFFD; with `xml`, the
/// characters XML 1.0 forbids (controls other than TAB, LF and CR, U+FFFE, U+FFFF) are dropped.
std::string ValidText(std::string_view bytes, bool xml);

/// A header or footer code without picture codes ("&G", "&[Picture]"): the sheet has no
/// pictures to give them. No "&G" is left even as a substring (of "&&G", a literal ampersand
/// and G, the ampersand goes).
std::string WithoutPictureCodes(std::string_view code);

/// The runs of centre-across-selection cells that a format without that alignment shows as a
/// merge: the first cell with a value and the empty cells to its right of the same alignment,
/// one row each, at least two cells, none inside a merge.
std::vector<TsCellRange> CenterAcrossRuns(const TsWorksheet& sheet);

/// The merges a format without centre across selection shows: the sheet's merges and its
/// centre-across runs, looked up by cell.
class TShownMerges {
  public:
    explicit TShownMerges(const TsWorksheet& sheet);
    /// The merge that holds the cell, or nullptr.
    const TsCellRange* At(int col, int row) const;
    /// Whether the cell lies in `merge` (from At) without being its first cell.
    static bool Covers(const TsCellRange* merge, int col, int row)
    {
        return merge && (col != merge->Col1 || row != merge->Row1);
    }

  private:
    std::vector<TsCellRange> FRanges;
    int FLastRow = -1; ///< the lowest row any of them reaches: the table below has none
};

/// `text` cut to at most `maxChars` characters (code points), never inside a character.
std::string_view CutToChars(std::string_view utf8, std::size_t maxChars);

/// Line breaks as spreadsheet cells hold them: CR LF and lone CR become LF.
std::string LfLineBreaks(std::string_view text);

/// Number of code points of valid or invalid UTF-8 (an invalid byte counts as one).
std::size_t Utf8Length(std::string_view utf8);

} // namespace vm::writers
