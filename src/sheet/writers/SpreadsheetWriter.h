#pragma once
// Saving a worksheet as a spreadsheet file. One writer per format behind one interface; every
// save goes to a temporary file in the target's folder that is renamed over the target only
// when it is complete, so a failed save never replaces a good file.

#include "base/FileStatus.h"
#include "sheet/Worksheet.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vm {

/// The file formats a worksheet saves to, in the order the save dialog offers them.
enum class TsSpreadsheetFormat {
    sfOOXML,               ///< .xlsx
    sfExcel8,              ///< .xls, Excel 97-2003 (BIFF8 in an OLE2 compound file)
    sfExcel5,              ///< .xls, Excel 5 (BIFF5 in an OLE2 compound file)
    sfExcel2,              ///< .xls, Excel 2.1 (BIFF2, a bare record stream)
    sfOpenDocument,        ///< .ods
    sfCSV,                 ///< .csv, RFC 4180
    sfWikiTable_WikiMedia, ///< MediaWiki table markup
};

/// Why a save failed: the system's file operation (the generic kind in TsSaveResult::Io), or the
/// format's writer refusing the content.
enum class TsSaveError {
    None,
    Io,
    Encode,
};

/// Outcome of a save. On failure `Detail` is one sentence naming the file and the system's or
/// writer's reason, fit to be shown as it is.
struct [[nodiscard]] TsSaveResult {
    TsSaveResult() = default;
    TsSaveResult(TsSaveError error, std::string detail, TFileError io = TFileError::None)
        : Error(error), Io(io), Detail(std::move(detail))
    {
    }

    TsSaveError Error = TsSaveError::None;
    TFileError Io = TFileError::None; ///< when Error is Io: CannotOpen (no temporary file), WriteFailed, ...
    std::string Detail;
    /// Characters the format could not hold and wrote as "?" (the 8-bit .xls formats); the
    /// save succeeded, but the user should hear of it.
    std::size_t ReplacedChars = 0;
    /// Which characters those were, each once, in the order first met (UTF-8).
    std::string ReplacedWhich;
    /// Cell texts longer than the format holds, written cut to their first `CutLimit` characters.
    std::size_t CutTexts = 0;
    std::size_t CutLimit = 0;
    /// Set by SaveToSpreadsheetFile when characters were replaced or texts cut: which format,
    /// which characters and how many, as sentences for the user ("3 characters ... were written
    /// as "?" ...").
    std::string Warning;
    bool Ok() const { return Error == TsSaveError::None; }
};

/// One file format. `WriteFile` writes the whole file through `fd`, the caller's empty temporary
/// file; it never flushes, closes, renames or removes anything. A failure's Detail is the reason
/// alone: the caller's sentence names the user's file.
class TsSpreadsheetWriter {
  public:
    virtual ~TsSpreadsheetWriter() = default;
    virtual TsSaveResult WriteFile(const TsWorksheet& sheet, int fd) const = 0;
};

std::unique_ptr<TsSpreadsheetWriter> CreateSpreadsheetWriter(TsSpreadsheetFormat format);

/// Saves `sheet` as `path` in `format`, replacing an existing file only after the new one is
/// complete. On failure the previous file (if any) is untouched and no temporary file is left.
[[nodiscard]] TsSaveResult SaveToSpreadsheetFile(const TsWorksheet& sheet, const std::filesystem::path& path,
                                                 TsSpreadsheetFormat format);

/// Name of a format as the user knows it ("Excel 5 (.xls)").
const char* SpreadsheetFormatName(TsSpreadsheetFormat format);

/// Usual file name extension of a format, with the dot.
const char* SpreadsheetFileExtension(TsSpreadsheetFormat format);

// --- one convention for sizes in every writer ------------------------------------------
// The model keeps widths and heights in pixels at 96 dpi. Files get them through a 7-pixel
// digit width (column widths in characters) and 0.75 points per pixel (row heights).
inline constexpr double kDigitWidthPx = 7;   ///< width of one digit of the default font, pixels
inline constexpr double kPointsPerPx = 0.75; ///< 72 points per inch over 96 pixels per inch
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kPxPerInch = 96;

constexpr double ColWidthChars(double px)
{
    return px / kDigitWidthPx;
}
constexpr double RowHeightPt(double px)
{
    return px * kPointsPerPx;
}
constexpr double MmToInch(double mm)
{
    return mm / kMmPerInch;
}

} // namespace vm
