#pragma once
// The computation table: the result worksheet on the main window's second tab. It shows the
// last computation as one formatted sheet (title block, project information, summary lines,
// two-row heading, one line per result row) with its print layout, and saves that sheet as a
// spreadsheet file.

#include "model/Computation.h"
#include "model/Records.h"
#include "report/OutputCells.h"
#include "sheet/writers/SpreadsheetWriter.h"
#include "ui/TsTravWorkSheetGrid.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vm {

inline constexpr TsCellBorderStyle THIN_BORDER{TsLineStyle::Thin, scBlack};
inline constexpr TsColor DARKGREEN{35, 86, 55};
inline constexpr TsColor CLEARGREEN{218, 239, 226};

inline constexpr int kPrintOutColCount = 15; ///< sheet columns A to O
inline constexpr int kPrintOutRowCount = 500;
inline constexpr const char* kPrintOutSheetName = "Traverse";

/// Sheet rows (zero-based) of the parts of the table, for S angle sections and N result rows.
struct TPrintOutRows {
    int S = 0;
    int N = 0;
    constexpr int FirstSection() const { return 5; }        ///< row 6
    constexpr int MeanLatitude() const { return 5 + S; }    ///< row 6+S
    constexpr int Heading1() const { return 9 + S; }        ///< row 10+S
    constexpr int Heading2() const { return 10 + S; }       ///< row 11+S
    constexpr int FirstResult() const { return 11 + S; }    ///< row 12+S
    constexpr int LastResult() const { return 10 + S + N; } ///< row 11+S+N
};

class TPrintOutSpreadSheet : public TsTravWorkSheetGrid {
    Q_OBJECT
  public:
    explicit TPrintOutSpreadSheet(QWidget* parent);

    /// Empties the whole sheet: values, formats, merges, sizes and page layout.
    void ClearContents();
    void SetInfoHeader(const TVornakelMaxInfoHeaderPackedEx& AInfo) { FInfoHeader = AInfo; }
    /// Keeps a copy; S := number of error angles; row count := S + NumberOfStation + 12.
    void SetSummaryResult(const TSummaryResult& ASummary);
    /// Borrows the computation's result rows as numbers, writes the result lines (shown in the
    /// grid's number format) and then the page layout. Call after SetSummaryResult; `FillS`
    /// must stay alive until the next fill.
    void SetRowStrings(const std::vector<TResultValues>* FillS);
    /// Column widths, row heights, title block, project information, summary and heading.
    /// Call after SetRowStrings, which fixes N.
    void FillAndFormatHeaders();
    /// Orientation, fit to one page wide, margins, print range, repeated heading rows, footer.
    void SetPageLayout();

    /// Saves the sheet as shown. The previous file stays intact when the save fails.
    [[nodiscard]] TsSaveResult SaveToSpreadsheetFile(const std::filesystem::path& path,
                                                     TsSpreadsheetFormat format) const
    {
        return vm::SaveToSpreadsheetFile(Worksheet(), path, format);
    }

    TPrintOutRows Rows() const { return {FMaxSection, RowStringCount()}; }

  private:
    int RowStringCount() const { return FStrings ? static_cast<int>(FStrings->size()) : 0; }
    void WriteResultRow(int I, const TResultCells& cells);

    TVornakelMaxInfoHeaderPackedEx FInfoHeader;
    TSummaryResult FSummary;
    std::string FNoSelect;
    int FMaxSection = 0;
    const std::vector<TResultValues>* FStrings = nullptr; // borrowed from the computation
};

} // namespace vm
