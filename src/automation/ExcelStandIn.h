#pragma once
// Our "Excel.Application": an automation server with the members the Excel export calls,
// over the worksheet model. Workbooks live in memory; when the application is made visible,
// every workbook changed since its last hand-over is saved as an .xlsx file in a fresh
// folder of the user's and given to the desktop's spreadsheet program, which stands in for the
// Excel window the user would work on.
//
// Members (names compare without regard to case; rows and columns count from 1):
//   Application: Workbooks, Sheets/Worksheets, ActiveWorkbook, ActiveSheet, Caption, Visible,
//                ScreenUpdating
//   Workbooks:   Add, Count, Item(i)         Workbook: Name, Sheets/Worksheets, Styles, ActiveSheet
//   Sheets:      Add, Count, Item(i|name)    Worksheet: Name, Cells, Cells(r, c), Range(cell, cell)
//   Range:       Value, Item(r, c), Cells, Style, Merge, UnMerge, MergeCells, Borders[(i)],
//                Interior, Font, ColumnWidth, RowHeight, HorizontalAlignment, VerticalAlignment,
//                WrapText, NumberFormat, Row, Column
//   Styles:      Add(name), Item(name), Count
//   Style:       Name, Font, Borders(i), Interior, HorizontalAlignment, VerticalAlignment,
//                NumberFormat, WrapText
//   Font:        Bold, Italic, Size, Name        Border: LineStyle, Weight
//   Interior:    ColorIndex (1 to 16, -4142 none, -4105 automatic), Pattern, PatternColorIndex
// Enumeration values are Excel's (alignment -4131/-4108/-4152/7/1, vertical -4160/-4108/-4107,
// border indexes 7-12 and -4131/-4152/-4160/-4107, line style 1/-4142/-4115/-4118/-4119, weight
// 1/2/-4138/4). Known limits: a style changed after it was applied does not change those cells;
// only the active sheet of a workbook goes into its file; text is taken as a number when all
// of it reads as one in the given number format (no grouping, dates or percentages).
//
// As Excel does, a row whose height was never set grows to its largest font when the workbook
// is handed over. All hand-overs of one run go into one folder (mode 0700), which lists what it
// wrote there; these folders live in a folder only the user may enter (HandOverRoot). The first
// hand-over of the next run clears earlier runs' folders whose process has ended and whose files
// no spreadsheet program holds (no lock file): only folders of the user with mode 0700 count,
// only the workbooks listed and unchanged since (size and modification time) are removed, and a
// folder only when nothing else is left in it; what the user saved there stays.

#include "automation/Automation.h"
#include "base/NumberFormat.h"
#include "sheet/Worksheet.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vm::automation {

struct TOpenFileResult {
    bool Opened = false;
    std::string Detail; ///< the reason when not opened
    bool Ok() const { return Opened; }
};
/// Opens a file with the program the desktop has for it.
using TOpenFileFn = std::function<TOpenFileResult(const std::filesystem::path&)>;

struct TExcelStandInOptions {
    TOpenFileFn OpenFile; ///< none: every hand-over fails with an error
    /// Parent of the hand-over folders, treated as HandOverRoot() is; empty: HandOverRoot().
    std::filesystem::path TempRoot;
    TNumberFormat NumberFormat; ///< how typed text is recognised as a number
};

inline constexpr const char* kExcelProgId = "Excel.Application";

/// One workbook, as tests and the hand-over see it.
struct TExcelBookView {
    std::string Name;
    int SheetCount = 0;
    const TsWorksheet* ActiveSheet = nullptr;
    std::filesystem::path HandedOverFile; ///< empty until handed over
};

class TExcelApplication : public TAutoObject {
  public:
    explicit TExcelApplication(TExcelStandInOptions options);
    ~TExcelApplication() override;

    int BookCount() const;
    TExcelBookView Book(int index) const; ///< from 0
    /// Name of the style last applied to the cell (row and column from 1) of the active sheet
    /// of book `index`; empty when none was.
    std::string StyleAt(int bookIndex, int row, int col) const;
    /// Files handed to the desktop, oldest first.
    const std::vector<std::filesystem::path>& HandedOverFiles() const;

    struct TState;

  private:
    std::shared_ptr<TState> FState;
};

/// Registers the stand-in as "Excel.Application" in `registry`: every start makes a new one.
void RegisterExcelStandIn(TAutomationRegistry& registry, TExcelStandInOptions options);

/// File name a hand-over gives a workbook with window caption `caption`: the caption without
/// "Microsoft Excel - ", ".XLS" at its end (any case) made ".xlsx" (else ".xlsx" appended),
/// slashes and control characters made "_", blanks and dashes left dangling at its end
/// removed, cut to 200 bytes; `bookName` when nothing is left.
std::string HandOverFileName(std::string_view caption, std::string_view bookName);

/// Pixels of a column `chars` digits of the default font wide (Excel's ColumnWidth): the digits
/// plus Excel's cell padding, in whole pixels as Excel shows them. Files store the whole width.
double ExcelColumnWidthPx(double chars);
/// Excel's ColumnWidth of a column `px` pixels wide, in hundredths.
double ExcelColumnWidthOfPx(double px);

/// Row height in pixels that a row needs for a font of `points`: what Excel gives such a row
/// when its height was never set.
double RowHeightForFontPx(double points);

/// Where the hand-over folders go unless the options say otherwise: "vornakel-max" in the user's
/// cache folder ($XDG_CACHE_HOME, else ~/.cache), which outlives a logout, so a workbook saved
/// in place is kept; without a home folder, in the runtime folder ($XDG_RUNTIME_DIR) when it is
/// the user's and closed to others; empty when neither is known. A hand-over makes it with mode
/// 0700, and refuses it when it is a link, another user's or open to others.
std::filesystem::path HandOverRoot();

/// Clears the hand-over folders under `root` that no running process of the program owns and
/// that hold no spreadsheet program's lock file (see above); answers how many folders went.
/// Nothing happens unless `root` is a folder of the user closed to others. Each folder is
/// checked and cleared through one descriptor opened without following links, so a folder
/// swapped for a link meanwhile never leads the removal elsewhere.
int RemoveStaleHandOverFolders(const std::filesystem::path& root);

} // namespace vm::automation
