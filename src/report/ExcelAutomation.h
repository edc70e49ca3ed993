#pragma once
// The Excel export: writes the result of the last computation into a new workbook of a running
// or newly started "Excel.Application", through late-bound calls by member name: title, project
// information, summary lines, a two-row table heading and one line per result row, with nine
// named cell styles, reporting its progress after every row. Standard C++ only.

#include "automation/Automation.h"
#include "base/NumberFormat.h"
#include "model/Computation.h"
#include "model/Records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

enum class TExcelError : std::uint8_t {
    None,
    NoExcel,    ///< no "Excel.Application" could be attached to or started
    Automation, ///< a late-bound call failed while writing; the workbook is incomplete
    NotShown,   ///< the workbook was written but could not be shown to the user
    Failed,     ///< anything else (out of memory, a throwing progress handler)
};

/// Outcome of an export. `Detail` is the automation's or parser's message, for the user.
struct [[nodiscard]] TExcelResult {
    TExcelError Error = TExcelError::None;
    std::string Detail;
    bool Ok() const { return Error == TExcelError::None; }
    explicit operator bool() const { return Ok(); }
};

class TExcelAutomation {
  public:
    /// Progress after every finished row: the sender and the percentage done, 0 to 100.
    using TProgressEvent = std::function<void(TExcelAutomation& sender, std::int32_t& percent)>;

    /// Reaches Excel through `registry` (borrowed; it must outlive the export).
    explicit TExcelAutomation(automation::TAutomationRegistry& registry = automation::AutomationRegistry());
    TExcelAutomation(const TExcelAutomation&) = delete;
    TExcelAutomation& operator=(const TExcelAutomation&) = delete;

    TProgressEvent FOnProgress;
    std::int32_t FTotal = 0;       ///< the sheet row after the last result row
    std::int32_t FPercentDone = 0; ///< the last percentage reported
    TVornakelMaxInfoHeaderPackedEx FInfoHeader;
    TSummaryResult FSummary;
    std::int32_t FMaxCol = 14;         ///< columns A to N
    std::int32_t FHalfMaxCol = 7;      ///< left half A to G; right-half texts go into column I
    std::int32_t FCurRow = 0;          ///< the next sheet row to write
    std::vector<std::string> FAszCols; ///< the twelve table headings, lines split by "\r"
    bool FExcelRun = false;
    automation::TAutoObjectRef FExcelApp;
    automation::TAutoObjectRef FSheet;
    automation::TAutoObjectRef FWorkbook;
    std::string FFileName;                  ///< shown in Excel's caption ("TRAV1.XLS")
    std::string FAppTitle = "Vornakel Max"; ///< the application's title, in the caption
    TNumberFormat FNumberFormat;            ///< the user's number format, which the numbers go over in
    /// The computation's result rows as numbers, borrowed for the run.
    void SetRows(const std::vector<TResultValues>* rows) { FRows = rows; }

    /// The whole export. Never throws: a failure comes back with its reason, and the
    /// references to Excel are released either way (what was written stays in Excel).
    TExcelResult Execute();

    // The steps of Execute; they throw automation::EAutomationError.
    /// Attaches to the running "Excel.Application" or starts one (made visible at once).
    bool ConnectExcel();
    /// S + N + 12: sections, result rows and the twelve fixed rows.
    std::int32_t ComputeTotalLines() const;
    void CreateExcelStyles();
    void WriteProjectHeader(std::int32_t& CurRow);
    void WriteProjectInfo(std::int32_t& CurRow);
    void WriteTraverseSummary(std::int32_t& CurRow);
    void WriteTableHeaders(std::int32_t& CurRow, const std::vector<std::string>& ASzCols);
    void WriteRowStrings(std::int32_t& BeginRow, std::int32_t& CurRow, const std::vector<TResultValues>& FillS);
    void SetTableStyles(std::int32_t& BeginRow, std::int32_t& CurRow);
    /// Medium outline and solid white fill of the range object `RA`.
    void WriteBigBorderStyle(const automation::TAutoObjectRef& RA);

    static std::u16string StrToWideStr(std::string_view AString);

  private:
    const std::vector<TResultValues>* FRows = nullptr;
    automation::TAutoObjectRef Cell(std::int32_t row, std::int32_t col) const;
    automation::TAutoObjectRef Range(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) const;
    void SetCell(std::int32_t row, std::int32_t col, const std::u16string& text) const;
    void SetStyle(const automation::TAutoObjectRef& range, const char* style) const;
    /// Advances `row` past a finished row and, unless `report` is false, reports progress.
    void NextRow(std::int32_t& row, bool report = true);
    void ReleaseExcel();
    /// Notes that a table text needs `px` pixels across columns `col1` to `col2`.
    void NeedWidth(std::int32_t col1, std::int32_t col2, double px);

    automation::TAutomationRegistry& FRegistry;
    /// What the table's texts need, widest first met per column range, for SetTableStyles.
    struct TWidthNeed {
        std::int32_t col1, col2;
        double px;
    };
    std::vector<TWidthNeed> FWidthNeeds;
};

} // namespace vm
