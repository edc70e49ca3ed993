#pragma once
// A worksheet held in memory: a dense block of cells with values and shared formats, merged
// ranges, column widths and row heights, and the print layout. Grid controls show it and file
// writers save it; it knows nothing of either.

#include "base/NumberFormat.h"
#include "sheet/WorksheetFormat.h"
#include "sheet/WorksheetNumberFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vm {

enum class TsCellContentType : std::uint8_t { Empty, Text, Number };

struct TsCell {
    std::variant<std::monostate, std::string, double> Value;
    std::uint32_t FormatIndex = 0; ///< into TsWorksheet::Format; 0 is the default format

    TsCellContentType ContentType() const { return static_cast<TsCellContentType>(Value.index()); }
    const std::string* Text() const { return std::get_if<std::string>(&Value); }
    const double* Number() const { return std::get_if<double>(&Value); }
};

/// A cell's text on one line: each line break (CR LF, CR or LF) and each TAB becomes one space,
/// but those at the end are dropped (kept as spaces when `dropTrailing` is false). A cell
/// holding a line break would split its row when copied as clipboard text.
std::string SingleLineText(std::string_view text, bool dropTrailing = true);

/// The most characters (UTF-16 units, as spreadsheet programs count them) one cell holds.
inline constexpr std::size_t kMaxCellChars = 32767;

/// The length of UTF-8 `text` in UTF-16 units (a character beyond U+FFFF counts two).
std::size_t Utf16Length(std::string_view text);

/// Told of every change, so a view can follow the sheet. Calls arrive synchronously.
class TsWorksheetObserver {
  public:
    virtual ~TsWorksheetObserver() = default;
    virtual void CellsChanged(const TsCellRange& range) = 0; ///< values or formats
    virtual void DimensionsChanged() = 0;                    ///< column or row count
    virtual void MergesChanged() = 0;
    virtual void ColWidthChanged(int col) = 0;  ///< -1: all columns
    virtual void RowHeightChanged(int row) = 0; ///< -1: all rows
    virtual void FormatsChanged() {}            ///< a shared format changed in place (default font, Clear)
};

class TsWorksheet;

/// Writes text a user typed or pasted into a cell: a number when the cell has a number format
/// and the text reads as a number in `fmt` (StrToFloatEx), so it shows in that format; the text
/// itself otherwise (a name, a note, a typing error); empty text empties the cell.
void WriteTypedText(TsWorksheet& sheet, int col, int row, std::string_view text, const TNumberFormat& fmt);

/// What a cell's text is read for. Every copy, paste, edit, save and question reads a cell through
/// CellTextFor with its use, so a new key or paste rule picks a use, never a form:
/// - Show: as the grid shows it, a number through the cell's number format with the user's
///   separator (the computation table's Copy, the grid's own display).
/// - Edit: what the cell editor opens with and a finished edit is compared with, and what the
///   input analysis reads: a number in its shortest form with the user's separator.
/// - Copy, Save: the input grid's clipboard text and the project lines, which travel between
///   machines: a number in its shortest form with a point (the lines then trim it).
/// - Question: whether a cell holds typed work before a command empties or changes it: as Copy.
enum class TCellTextUse : std::uint8_t { Show, Edit, Copy, Save, Question };
std::string CellTextFor(const TsWorksheet& sheet, int col, int row, TCellTextUse use, const TNumberFormat& user = {});

/// Whether typing or pasting `value` would leave the cell as it is: `value` is one of the cell's
/// forms above (a number as stored, as edited or as shown) or reads as the very same number.
bool CellAlreadyHolds(const TsWorksheet& sheet, int col, int row, std::string_view value, const TNumberFormat& user);

class TsWorksheet {
  public:
    static constexpr double kDefaultColWidthPx = 64;  ///< 8.43 characters of the default font
    static constexpr double kDefaultRowHeightPx = 20; ///< 15 points

    explicit TsWorksheet(int colCount = 0, int rowCount = 0);
    TsWorksheet(const TsWorksheet&) = delete;
    TsWorksheet& operator=(const TsWorksheet&) = delete;

    std::string Name = "Sheet1";

    // --- dimensions --------------------------------------------------------------------
    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    /// Keeps the cells inside the new size; merges reaching outside are dropped.
    /// Negative sizes are taken as 0. Writing outside the size grows the sheet.
    void SetDimensions(int colCount, int rowCount);
    /// Empties the sheet: no cells, formats, merges or sizes; the page layout is reset.
    /// The dimensions stay.
    void Clear();

    // --- values ------------------------------------------------------------------------
    /// nullptr outside the sheet.
    const TsCell* FindCell(int col, int row) const;
    /// Text value; empty text makes the cell empty (it keeps its format).
    void WriteText(int col, int row, std::string text);
    void WriteNumber(int col, int row, double value);
    void WriteBlank(int col, int row);
    /// The value as text: text as stored, a number in its shortest general form with the
    /// separator of `fmt`, empty for an empty cell or outside the sheet.
    std::string ReadAsText(int col, int row, const TNumberFormat& fmt = {}) const;
    /// As shown: numbers through the cell's number format.
    std::string ReadAsDisplayText(int col, int row, const TNumberFormat& fmt = {}) const;
    /// Whether the cell holds exactly `text` as a text value (no allocation).
    bool TextEquals(int col, int row, std::string_view text) const;

    // --- formats -----------------------------------------------------------------------
    /// The format of a cell; the default format outside the sheet.
    const TsCellFormat& CellFormat(int col, int row) const;
    const TsCellFormat& Format(std::uint32_t index) const { return FFormats.at(index); }
    /// The number format string of format `index`, read once when the format was made.
    const TsNumberFormatParsed& NumberFormatOf(std::uint32_t index) const { return FNumberFormats.at(index); }
    std::uint32_t FormatCount() const { return static_cast<std::uint32_t>(FFormats.size()); }
    /// Format every cell starts with (and that a new format index 0 stands for).
    const TsCellFormat& DefaultFormat() const { return FFormats.front(); }
    void SetDefaultFont(const TsFont& font);

    void WriteFont(const TsCellRange& r, const TsFont& font);
    void WriteFontName(const TsCellRange& r, const std::string& name);
    void WriteFontSize(const TsCellRange& r, double points);
    void WriteFontStyle(const TsCellRange& r, std::uint8_t style);
    void WriteFontColor(const TsCellRange& r, TsColor color);
    void WriteBackgroundColor(const TsCellRange& r, std::optional<TsColor> color);
    void WriteHorAlignment(const TsCellRange& r, TsHorAlignment a);
    void WriteVertAlignment(const TsCellRange& r, TsVertAlignment a);
    void WriteWordwrap(const TsCellRange& r, bool wrap);
    void WriteBorders(const TsCellRange& r, TsCellBorders sides);
    void WriteBorderStyle(const TsCellRange& r, TsCellBorder side, TsCellBorderStyle style);
    void WriteNumberFormat(const TsCellRange& r, const std::string& formatString);
    void WriteCellFormat(const TsCellRange& r, const TsCellFormat& format);

    // --- merged ranges -----------------------------------------------------------------
    /// Merges `r`; merges that overlap it are removed first. A single cell is not a merge.
    void MergeCells(const TsCellRange& r);
    /// Removes the merge that holds the cell, if any.
    void UnmergeCells(int col, int row);
    const std::vector<TsCellRange>& MergedRanges() const { return FMerges; }
    std::optional<TsCellRange> FindMergedRange(int col, int row) const;

    // --- sizes, in pixels at 96 dpi ----------------------------------------------------
    double DefaultColWidthPx() const { return FDefaultColWidth; }
    double DefaultRowHeightPx() const { return FDefaultRowHeight; }
    void SetDefaultColWidthPx(double px);
    void SetDefaultRowHeightPx(double px);
    /// Values below 0 are taken as 0.
    void SetColWidthPx(int col, double px);
    void SetRowHeightPx(int row, double px);
    double ColWidthPx(int col) const;
    double RowHeightPx(int row) const;
    bool HasCustomColWidth(int col) const;
    bool HasCustomRowHeight(int row) const;

    // --- print layout ------------------------------------------------------------------
    TsPageLayout PageLayout;

    /// Named cell styles the workbook offers besides "Normal" (the .xlsx file keeps them).
    struct TNamedStyle {
        std::string Name;
        TsCellFormat Format;
    };
    std::vector<TNamedStyle> NamedStyles;

    // --- observer ----------------------------------------------------------------------
    /// One observer, not owned; nullptr to detach.
    void SetObserver(TsWorksheetObserver* observer) { FObserver = observer; }

  private:
    template <class Fn> void ModifyFormats(const TsCellRange& r, Fn&& change);
    std::uint32_t InternFormat(const TsCellFormat& f);
    TsCell& CellRef(int col, int row); // grows the sheet
    std::size_t Index(int col, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(FColCount) + static_cast<std::size_t>(col);
    }
    TsCellRange Reach(TsCellRange r); // ordered, clamped at 0, sheet grown to hold it
    void NotifyCells(const TsCellRange& r)
    {
        if (FObserver)
            FObserver->CellsChanged(r);
    }

    int FColCount = 0;
    int FRowCount = 0;
    std::vector<TsCell> FCells; // row-major
    std::vector<TsCellFormat> FFormats;
    std::vector<TsNumberFormatParsed> FNumberFormats;                          // FFormats[i].NumberFormat, read
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> FFormatLookup; // hash -> indices
    std::vector<TsCellRange> FMerges;
    double FDefaultColWidth = kDefaultColWidthPx;
    double FDefaultRowHeight = kDefaultRowHeightPx;
    std::vector<double> FColWidths;           // < 0: default
    std::vector<double> FRowHeights;          // < 0: default
    TsWorksheetObserver* FObserver = nullptr; // not owned
};

} // namespace vm
