#pragma once
// The input grid: 8 columns x 2000 rows of station rows and leg rows, blocked cells that
// cannot be selected, keyboard and wheel movement that skips them, a popup menu with cut,
// copy and paste, the grid text lines of the project file, and the cells and list of the input
// analysis.

#include "model/GridLayout.h"
#include "model/TraverseData.h"
#include "ui/TsTravWorkSheetGrid.h"

#include <QAction>
#include <QMenu>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vm {

struct TPasteResult;
struct TPasteEffect;

class TTravGrid : public TsTravWorkSheetGrid {
    Q_OBJECT
  public:
    /// Builds the grid (headers on until the owner switches them off), its popup menu and an
    /// empty input list; sizes are multiplied by ComputeRatio.
    explicit TTravGrid(QWidget* parent);
    ~TTravGrid() override;

    /// Headings, station numbers, formats and blocked cells; makes (1, 1) current.
    void FillUnselectedCell();
    /// Empties every data cell and restores the blocked cells (New, Open, Cut).
    void ClearContents();
    /// Replaces the input list by a new empty one.
    void Clear();

    /// Commits an open edit and snapshots the cells, as the input analysis reads them.
    const TCellTable& GetContainerArray();
    /// The list the input analysis fills; it stays the grid's until the next Clear.
    TInputList& InputList() { return *FDaman; }

    // --- text forms -------------------------------------------------------------------
    /// The grid text lines of the current cells (1999 lines); valid until the next call or
    /// AssignLineStrings.
    const std::vector<std::string>& GetRowStrings();
    /// Keeps a copy of `ALines` and loads it into the cells.
    void AssignLineStrings(const std::vector<std::string>& ALines);
    void SetRowStrings(const std::vector<std::string>& Fills);
    void GetContainerStrings();
    void CopyTextToClipboard();
    void CutTextToClipboard();
    void PasteTextFromClipboard();
    void ScanClipboardText();

    // --- Edit commands: the selection as in a spreadsheet, or the text of an open editor ----
    /// The selected cells within columns 1 to 7 and rows 1 to 1999; the current cell when none
    /// is selected.
    std::vector<TsCellRange> SelectedRanges() const;
    /// The selection as clipboard text (blocked and unselected cells of its rectangle empty).
    void CopySelection();
    /// CopySelection, then empties the selection's unblocked cells; nothing while editing is off.
    /// Asks first (No by default) when typed cells of more than one station row would be emptied;
    /// No leaves the cells and the clipboard as they were.
    void CutSelection();
    /// Writes the clipboard text from the selection's top-left cell rightwards and downwards;
    /// nothing while editing is off or the clipboard holds no text. A value that would land on a
    /// blocked cell, right of column 7 or below the last row stops the whole paste with a
    /// message. In an open editor, one cell's text goes into the editor and a block (TABs or
    /// line breaks between cells) is pasted from the editor's cell. A paste that would empty or
    /// change typed cells of more than one station asks first (PasteAt).
    void PasteAtSelection();
    /// Empties the selection's unblocked cells (the Delete key); nothing while editing is off.
    /// Asks first as CutSelection does.
    void DeleteSelection();

    // --- movement ---------------------------------------------------------------------
    void WalkPrevRow();
    void WalkNextRow();
    void WalkPrevColumn();
    void WalkNextColumn();
    void WalkHome();
    void WalkEnd();
    void WalkHomeOrigin();

    // --- popup menu -------------------------------------------------------------------
    QMenu* PopupMenu() const { return FPopupMenu; }
    QAction* PopupItem(int index) const { return FPopupItems.at(static_cast<std::size_t>(index)); }
    /// Runs a popup item. "Cut" and "&Paste" act on the whole table: they ask first when typed
    /// data would be emptied or overwritten, and do nothing while editing is off.
    void PopupHandler(QAction* sender);
    void ToggleGridEditable(QAction* sender);

    /// A cell as the user sees it: the station No. and the column heading, for a leg row the
    /// leg between its two stations ("station No. 3, Horizontal Angle").
    QString CellDescription(int col, int row) const;

    double Ratio() const { return FRatio; }

    /// The type the last analysis found; kept when an analysis is refused.
    TTraverseType FTraverseType = ttClosed;
    /// Raised (sender: the grid) when the user edits a cell, pastes or cuts; not by loading.
    std::function<void(QObject* sender)> FOnChange;

  protected:
    bool SelectCell(int col, int row) override;
    void KeyDown(QKeyEvent* e) override;
    void MouseDown(QMouseEvent* e) override;
    bool DoMouseWheelDown(QWheelEvent* e) override;
    bool DoMouseWheelUp(QWheelEvent* e) override;
    bool EditorPaste() override;
    void DrawCell(QPainter& p, int col, int row, const QRect& rect, const QStyleOptionViewItem& opt) override;
    /// The headings and the station numbers stay in sight whenever row 1 or column 1 is shown.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  private:
    void RaiseChange();
    /// Where a paste starts: at the selection (Edit > Paste, Ctrl+V, a block in an open editor), or
    /// at station No. 1 for the popup's whole-table Paste.
    enum class TPasteFrom { Selection, WholeTable };
    /// Every paste into the cells goes through here: nothing while editing is off; asks first (No
    /// by default) when it would empty or change typed cells of more than one station (the
    /// whole-table Paste: of any station); a refused paste is reported and changes nothing.
    void PasteAt(const std::string& text, int col, int row, TPasteFrom from);
    bool ConfirmPaste(const TPasteEffect& effect, TPasteFrom from);
    void ReportPasteRefused(const TPasteResult& r);
    /// The question before Cut (`cut`) or Delete empties typed cells of several stations (a leg row counts with its
    /// station); true when there is none or the user answered Yes.
    bool ConfirmEmptying(bool cut);
    void EmptySelection();
    /// The popup's whole-table commands, after the question when typed data would be lost.
    void PopupCut();
    /// Tab at the end of a row: the first open cell of the next row (Shift+Tab: the last of the previous).
    void WalkNextCell(int step);
    /// First selectable cell walking from (col, row) by (dCol, dRow) up to the limit, inclusive.
    void Walk(int dCol, int dRow, int limit);
    void WalkToFirstSelectable(int fromCol, int toCol);

    static constexpr int kPopupCount = 7;
    std::string FszNoSelect{kBlockedCellMarker};
    std::string FszOldNoSelect{kOldBlockedCellMarker};
    int FRowCount = kGridRowCount;
    int FColCount = kGridColCount;
    std::vector<std::string> FRows;
    TCellTable FFills;
    std::string FaszFills;
    QMenu* FPopupMenu;                               // child
    std::array<QAction*, kPopupCount> FPopupItems{}; // children of the menu
    std::unique_ptr<TInputList> FDaman;
    double FRatio = 1.0;
    bool FPasting = false; ///< a paste key held while its question is open pastes nothing more
};

} // namespace vm
