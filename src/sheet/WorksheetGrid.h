#pragma once
// A spreadsheet grid control: a QTableView over a TsWorksheet that it owns. Merged ranges
// become spans; a delegate paints fonts, colours, borders per side, wrapped text and numbers
// through their format strings. Subclasses get the hooks a spreadsheet grid offers: a veto on
// cell selection, and keyboard, wheel, mouse and cell-drawing handlers.

#include "sheet/Worksheet.h"
#include "sheet/WorksheetGridModel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace vm {

class TsWorksheetGrid;

/// Hands painting to the grid's DrawCell and remembers the open editor.
class TsWorksheetGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit TsWorksheetGridDelegate(TsWorksheetGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// The cell's whole text, also one longer than a cell may be typed (from a file).
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

  private:
    TsWorksheetGrid* FGrid; // not owned: the grid owns the delegate
};

class TsWorksheetGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TsWorksheetGrid(QWidget* parent);
    ~TsWorksheetGrid() override;

    TsWorksheet& Worksheet() { return FSheet; }
    const TsWorksheet& Worksheet() const { return FSheet; }
    TsWorksheetGridModel* GridModel() const { return FModel; }

    int ColCount() const { return FSheet.ColCount(); }
    int RowCount() const { return FSheet.RowCount(); }
    void SetRowCount(int n) { FSheet.SetDimensions(FSheet.ColCount(), n); }

    /// Column letters and row numbers; on by default.
    void SetShowHeaders(bool on);

    /// Gathers sheet changes until the matching EndUpdate; nests.
    void BeginUpdate();
    void EndUpdate();

    /// The current cell, -1 when there is none.
    int Col() const;
    int Row() const;
    /// Makes (col, row) the current cell unless it is outside the grid or SelectCell refuses it,
    /// and scrolls it into view once the grid is shown. Returns whether the current cell is now
    /// (col, row).
    bool MoveToCell(int col, int row);

    void SetEditing(bool on);
    bool Editing() const { return FModel->Editable(); }
    /// Whether a cell editor is open.
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    /// The open cell editor, or nullptr.
    QWidget* EditorWidget() const { return FEditor; }
    /// Writes a cell still being edited into the sheet; call before reading the sheet.
    void CommitEditor();

    /// The user's number format: used to show numbers and to read typed ones.
    void SetNumberFormat(const TNumberFormat& fmt) { FModel->SetNumberFormat(fmt); }
    const TNumberFormat& NumberFormat() const { return FModel->NumberFormat(); }

    /// The selected cells as clipboard text, each as the grid shows it: the rectangle around the
    /// selection (the current cell when nothing is selected), TAB between cells and a carriage
    /// return after each row; cells of the rectangle outside the selection travel empty.
    std::string SelectionText() const;

    /// Pixel rectangle of a cell in viewport coordinates (the span's for a merged cell).
    QRect CellRect(int col, int row) const;
    /// The text a cell shows in `rect`: a number too wide for it shows as "###", as spreadsheets
    /// do, rather than losing digits; `full` receives the whole text (the cell's tooltip then).
    QString ShownText(int col, int row, const QRect& rect, QString* full = nullptr) const;

  signals:
    /// The user changed a cell through the editor.
    void cellEdited(int col, int row);

  protected:
    // --- hooks ------------------------------------------------------------------------
    /// Whether (col, row) may become the current cell. Default: inside the grid.
    virtual bool SelectCell(int col, int row);
    virtual void KeyDown(QKeyEvent* e);     ///< default: the table's key handling
    virtual void MouseDown(QMouseEvent* e); ///< default: the table's, subject to SelectCell
    /// Return true when handled; false lets the table scroll.
    virtual bool DoMouseWheelDown(QWheelEvent* e);
    virtual bool DoMouseWheelUp(QWheelEvent* e);
    /// Paints one cell (for a merged range: its top-left cell and the span's rect).
    virtual void DrawCell(QPainter& p, int col, int row, const QRect& rect, const QStyleOptionViewItem& opt);
    /// Writes text the user typed, made SingleLineText. Default: a number when the cell has a
    /// number format and the text reads as a number in the user's format; text otherwise; empty
    /// text empties the cell.
    virtual void WriteCellText(int col, int row, const std::string& text);
    /// The paste key pressed in an open cell editor. Return true when handled; false lets the
    /// editor paste the clipboard text on one line. Default: false.
    virtual bool EditorPaste();

    // --- drawing pieces for DrawCell -----------------------------------------------------
    void DefaultDrawCell(QPainter& p, int col, int row, const QRect& rect, const QStyleOptionViewItem& opt);
    void FillCellRect(QPainter& p, const QRect& rect, const QColor& color) const;
    /// Grid lines and cell borders along the cell's edges.
    void DrawCellGrid(QPainter& p, int col, int row, const QRect& rect) const;
    void DrawCellText(QPainter& p, int col, int row, const QRect& rect) const;
    void DrawSelection(QPainter& p, int col, int row, const QRect& rect, const QStyleOptionViewItem& opt) const;

    // --- QAbstractItemView ------------------------------------------------------------
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    /// F2 and a double click open the editor with the caret after the text and nothing
    /// selected, as spreadsheets do; a key typed on a cell replaces its text.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    /// Tab and Shift+Tab in a cell editor commit and then move as the keys do on the grid.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void showEvent(QShowEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    friend class TsWorksheetGridDelegate;
    void ApplyMerges();
    void ApplyColWidth(int col);
    void ApplyRowHeight(int row);

    TsWorksheet FSheet;
    TsWorksheetGridModel* FModel;       // child QObject
    TsWorksheetGridDelegate* FDelegate; // child QObject
    QPointer<QWidget> FEditor;
};

} // namespace vm
