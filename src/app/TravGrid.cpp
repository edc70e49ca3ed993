// The input grid widget: sizes, the popup menu, keyboard and mouse moves that skip blocked cells,
// clipboard commands, cell painting and the hand-over to the input analysis.

#include "app/TravGrid.h"

#include "app/TravGridText.h"
#include "ui/ScaleDpi.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace vm {

namespace {

// Fill for blocked cells, those whose text equals FszNoSelect; DrawCell paints them in this colour
// without their text.
constexpr QColor kBlockedCellColor{166, 202, 240}; // sky blue
// Index of the rightmost data column; the bound for moves, selections and paste-refusal messages.
constexpr int kLastDataCol = kGridColCount - 1;

/// Design sizes in pixels at 96 dpi.
constexpr int kColWidths[] = {80, 140, 120, 120, 120, 140, 140}; // column 7 keeps the default
constexpr int kHeadingRowHeight = 35;
constexpr int kRowHeight = 25;

// "-" entries become separators and "&" marks the mnemonic letter; an entry's index here is its
// action's index in the menu, which PopupHandler relies on.
const char* const kPopupCaptions[] = {
    "&Grid editable", "-", "Cut", "&Copy", "&Paste", "-", "Com&pute Azimuht/Dist from fixed Control..."};

/// The popup's items by their index in kPopupCaptions.
struct TPopupItems {
    // Indices 1 and 5 are the separators.
    enum Item : int { Editable = 0, Cut = 2, Copy = 3, Paste = 4, ComputeFromControl = 6 };
};
using TPopupItem = TPopupItems::Item;

/// The popup's clipboard items act on the whole table, unlike the Edit menu's: their hints say so.
const char* PopupHint(int index)
{
    // Only the three clipboard items get a hint; nullptr leaves the other actions without a
    // tooltip.
    switch (index) {
    case TPopupItem::Cut:
        return "Whole table: copies every row to the clipboard, then empties all cells (not only the selection)";
    case TPopupItem::Copy:
        return "Whole table: copies every row to the clipboard (not only the selection)";
    case TPopupItem::Paste:
        return "Whole table: writes the clipboard text from station No. 1 on, whatever cell is selected";
    default:
        return nullptr;
    }
}

} // namespace

TTravGrid::TTravGrid(QWidget* parent)
    : TsTravWorkSheetGrid(parent), FPopupMenu(new QMenu(this)), FDaman(std::make_unique<TInputList>()),
      FRatio(ComputeRatio())
{
    // Lets the user select one rectangular block of cells at a time.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    Worksheet().SetDimensions(FColCount, FRowCount);

    // Actions are added in caption order, so FPopupItems and the menu's action list both line up
    // with TPopupItem.
    for (int i = 0; i < kPopupCount; ++i) {
        const QString caption = QString::fromUtf8(kPopupCaptions[i]);
        QAction* item = caption == QLatin1String("-") ? FPopupMenu->addSeparator() : FPopupMenu->addAction(caption);
        if (i == TPopupItem::Editable) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        if (const char* hint = PopupHint(i)) {
            item->setToolTip(QString::fromUtf8(hint));
        }
        // Each action passes itself, so one handler serves every item through its menu index.
        connect(item, &QAction::triggered, this, [this, item] { PopupHandler(item); });
        FPopupItems[static_cast<std::size_t>(i)] = item;
    }

    FPopupMenu->setToolTipsVisible(true);
    // Cut and Paste change cells, so they follow the editing switch.
    connect(FPopupMenu, &QMenu::aboutToShow, this, [this] {
        FPopupItems[TPopupItem::Cut]->setEnabled(Editing());
        FPopupItems[TPopupItem::Paste]->setEnabled(Editing());
    });

    Worksheet().SetDefaultFont({"Tahoma", 10, TsFontStyle::None, scBlack});
    // Design pixels are scaled by FRatio and rounded: at 1.5, a 35-pixel heading becomes
    // lround(52.5) = 53 and a 25-pixel row becomes 38.
    const auto scaled = [this](int px) { return std::lround(px * FRatio); };
    // Sizes are set between BeginUpdate and EndUpdate, as every bulk worksheet change in this file
    // is.
    BeginUpdate();
    // Only the columns listed in kColWidths are sized; any later column keeps the worksheet
    // default.
    for (int col = 0; col < static_cast<int>(std::size(kColWidths)); ++col)
        Worksheet().SetColWidthPx(col, static_cast<double>(scaled(kColWidths[col])));
    Worksheet().SetRowHeightPx(0, static_cast<double>(scaled(kHeadingRowHeight)));
    // Rows 1 up to FRowCount - 2 get the data row height.
    for (int row = 1; row < FRowCount - 1; ++row)
        Worksheet().SetRowHeightPx(row, static_cast<double>(scaled(kRowHeight)));
    EndUpdate();

    // A finished cell edit is reported through FOnChange like a paste, cut or delete.
    connect(this, &TsWorksheetGrid::cellEdited, this, [this] { RaiseChange(); });
}

TTravGrid::~TTravGrid() = default;

void TTravGrid::RaiseChange()
{
    // FOnChange is optional; nothing happens when it is empty.
    if (FOnChange)
        FOnChange(this);
}

void TTravGrid::FillUnselectedCell()
{
    BeginUpdate();
    LayoutInputSheet(Worksheet());
    EndUpdate();
    // After the layout the current cell goes to the station column of row 1, the first data row.
    MoveToCell(TGridColumn::Station, 1);
}

void TTravGrid::ClearContents()
{
    // Commits an open editor first so its text is in the worksheet before the cells are emptied.
    CommitEditor();
    BeginUpdate();
    ClearInputCells(Worksheet());
    EndUpdate();
}

void TTravGrid::Clear()
{
    // Only the input list is replaced; the cells keep their contents.
    FDaman = std::make_unique<TInputList>();
}

const TCellTable& TTravGrid::GetContainerArray()
{
    CommitEditor();
    // The returned reference points at FFills and is refreshed by the next call.
    FFills = SnapshotCells(Worksheet(), NumberFormat());
    return FFills;
}

// --- text forms ----------------------------------------------------------------------------

const std::vector<std::string>& TTravGrid::GetRowStrings()
{
    CommitEditor();
    // As above, for FRows: the lines reflect the worksheet after any open editor is committed.
    FRows = GridTextLines(Worksheet());
    return FRows;
}

void TTravGrid::AssignLineStrings(const std::vector<std::string>& ALines)
{
    // The lines are kept in FRows before loading, so the member holds them until the next
    // GetRowStrings.
    FRows = ALines;
    SetRowStrings(FRows);
}

void TTravGrid::SetRowStrings(const std::vector<std::string>& Fills)
{
    CommitEditor();
    BeginUpdate();
    LoadGridTextLines(Worksheet(), Fills, NumberFormat());
    EndUpdate();
}

void TTravGrid::GetContainerStrings()
{
    CommitEditor();
    // FaszFills receives the whole table's text; the clipboard commands read it from there.
    FaszFills = ClipboardText(Worksheet());
}

void TTravGrid::CopyTextToClipboard()
{
    GetContainerStrings();
    QGuiApplication::clipboard()->setText(QString::fromStdString(FaszFills));
}

void TTravGrid::CutTextToClipboard()
{
    // Copying comes first so the clipboard holds the rows before they are emptied; the change is
    // raised even when the table was already empty.
    CopyTextToClipboard();
    ClearContents();
    RaiseChange();
}

namespace {

/// The clipboard's plain text; empty when it holds none.
std::string ClipboardPlainText()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasText() ? mime->text().toStdString() : std::string();
}

} // namespace

void TTravGrid::PasteTextFromClipboard()
{
    // Outside editing, or with no text on the clipboard, FaszFills keeps its old text and nothing
    // is pasted.
    if (!Editing())
        return;
    std::string text = ClipboardPlainText();
    if (text.empty())
        return;
    FaszFills = std::move(text);
    ScanClipboardText();
}

void TTravGrid::ScanClipboardText()
{
    CommitEditor();
    // A whole-table paste always starts at the station column of row 1, whatever cell is current.
    PasteAt(FaszFills, TGridColumn::Station, 1, TPasteFrom::WholeTable);
}

void TTravGrid::PasteAt(const std::string& text, int col, int row, TPasteFrom from)
{
    // FPasting is set only while the confirmation is open, so a second paste that arrives during
    // that prompt is dropped.
    if (!Editing() || FPasting)
        return;
    FPasting = true;
    // PasteEffect counts what the paste would empty and change without writing; the cells are
    // touched only after ConfirmPaste agrees.
    const bool go = ConfirmPaste(PasteEffect(Worksheet(), text, col, row, NumberFormat()), from);
    FPasting = false;
    if (!go)
        return;
    BeginUpdate();
    const TPasteResult result = PasteClipboardText(Worksheet(), text, col, row, NumberFormat());
    EndUpdate();
    // A refused paste is explained; an accepted one raises the change only when a cell actually
    // changed.
    if (!result.Ok())
        ReportPasteRefused(result);
    else if (result.Changed)
        RaiseChange();
}

bool TTravGrid::ConfirmPaste(const TPasteEffect& effect, TPasteFrom from)
{
    // No prompt when no station's rows are touched, or when a selection paste touches a single
    // station; a whole-table paste of one station still asks.
    if (effect.Stations == 0 || (from == TPasteFrom::Selection && effect.Stations == 1))
        return true;
    const auto cells = [](int n) { return n == 1 ? QString("1 typed cell") : QString("%1 typed cells").arg(n); };
    QStringList what;
    if (effect.Empties > 0)
        what << "empties " + cells(effect.Empties);
    if (effect.Changes > 0)
        what << "changes " + cells(effect.Changes);
    const QString stations =
        effect.Stations == 1 ? QString("one station") : QString("%1 stations").arg(effect.Stations);
    // Example: 2 empties, 1 change and 3 stations read "empties 2 typed cells and changes 1 typed
    // cell, in the rows of 3 stations."
    const QString does = what.join(" and ") + ", in the rows of " + stations + ".\nDo you want to paste?";
    const QString text = from == TPasteFrom::WholeTable
                             ? "Paste acts on the whole table, not on the selected cell: it writes the clipboard text "
                               "from station No. 1 on and " +
                                   does
                             : "Paste " + does;
    // The default button is No; only an explicit Yes lets the paste go ahead.
    return Prompts().Message(this, QApplication::applicationName(), text, TPromptIcon::Warning,
                             TPromptButtons::YesNoDefaultNo) == TPromptResult::Yes;
}

void TTravGrid::ReportPasteRefused(const TPasteResult& r)
{
    // Counts are written with the locale's digit grouping.
    const auto count = [](std::size_t n) { return QLocale().toString(static_cast<qulonglong>(n)); };
    // Too long with kept characters comes from the cell editor: for example 30 pasted plus 5 kept
    // gives the 35 that the message names.
    if (r.TooLong > 0 && r.Kept > 0) {
        Prompts().Message(this, QApplication::applicationName(),
                          QString("Nothing was pasted: the clipboard text holds %1 characters, and with the %2 "
                                  "the cell keeps (%3) it would hold %4; a cell holds at most %5 characters.")
                              .arg(count(r.TooLong),
                                   r.Kept == 1 ? QString("1 character") : count(r.Kept) + " characters",
                                   CellDescription(r.Col, r.Row), count(r.TooLong + r.Kept), count(kMaxCellChars)),
                          TPromptIcon::Warning);
        return;
    }
    // Too long alone: one clipboard field is longer than a cell holds.
    if (r.TooLong > 0) {
        Prompts().Message(this, QApplication::applicationName(),
                          QString("Nothing was pasted: line %1, field %2 of the clipboard text holds %3 characters "
                                  "(for %4); a cell holds at most %5 characters.")
                              .arg(r.Line)
                              .arg(r.Field)
                              .arg(QLocale().toString(static_cast<qulonglong>(r.TooLong)),
                                   CellDescription(r.Col, r.Row),
                                   QLocale().toString(static_cast<qulonglong>(kMaxCellChars))),
                          TPromptIcon::Warning);
        return;
    }
    QString where;
    // Otherwise the field lands outside the table or on a blocked cell; the column test comes
    // before the row test.
    if (r.Col > kLastDataCol)
        where = "right of the last column of the table";
    else if (r.Row >= FRowCount)
        where = "below the last row of the table";
    else
        where = "on a blocked cell (" + CellDescription(r.Col, r.Row) + ")";
    QString value = QString::fromStdString(r.Value);
    // Values are cut to 40 characters plus "..." in the message.
    if (value.size() > 40)
        value = value.left(40) + "...";
    Prompts().Message(this, QApplication::applicationName(),
                      QString("Nothing was pasted: line %1, field %2 of the clipboard text (\"%3\") would land %4.\n"
                              "Each line must fit the rows of the table: a station line in a station row, a leg "
                              "line in a leg row.")
                          .arg(r.Line)
                          .arg(r.Field)
                          .arg(value, where),
                      TPromptIcon::Warning);
}

// --- Edit commands ---------------------------------------------------------------------------

std::vector<TsCellRange> TTravGrid::SelectedRanges() const
{
    // The data area: station column to last data column, rows 1 to the last row; row 0 holds the
    // headings.
    const TsCellRange data{TGridColumn::Station, 1, kLastDataCol, FRowCount - 1};
    std::vector<TsCellRange> out;
    const auto add = [&](TsCellRange r) {
        // Each range is clipped to the data area, and a range wholly outside it is dropped.
        if (r.Intersects(data))
            out.push_back({std::max(r.Col1, data.Col1), std::max(r.Row1, data.Row1), std::min(r.Col2, data.Col2),
                           std::min(r.Row2, data.Row2)});
    };
    if (selectionModel())
        for (const QItemSelectionRange& r : selectionModel()->selection())
            add({r.left(), r.top(), r.right(), r.bottom()});
    // With no selected data cell, the current cell stands in if it lies in the data area.
    if (out.empty() && Col() >= 0 && Row() >= 0)
        add({Col(), Row(), Col(), Row()});
    return out;
}

void TTravGrid::CopySelection()
{
    // While a cell editor is open, copy acts on the editor's text instead of on cells.
    if (auto* line = IsEditing() ? qobject_cast<QLineEdit*>(EditorWidget()) : nullptr) {
        line->copy();
        return;
    }
    const std::string text = ClipboardText(Worksheet(), SelectedRanges());
    if (!text.empty())
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TTravGrid::CutSelection()
{
    if (auto* line = IsEditing() ? qobject_cast<QLineEdit*>(EditorWidget()) : nullptr) {
        line->cut();
        return;
    }
    // Emptying cells needs the editing switch and, for several stations, a confirmation; the copy
    // is taken before the cells are emptied.
    if (!Editing() || !ConfirmEmptying(true))
        return;
    CopySelection();
    EmptySelection();
}

bool TTravGrid::ConfirmEmptying(bool cut)
{
    const TTypedCells typed = CountTypedCells(Worksheet(), SelectedRanges());
    // When at most one station's rows hold typed cells, no prompt is shown.
    if (typed.Stations <= 1)
        return true;
    const QString what =
        cut ? QString("Cut copies the selection to the clipboard and empties its %1 typed cells, "
                      "in the rows of %2 stations.\nDo you want to cut them?")
            : QString("Delete empties the %1 typed cells of the selection, in the rows of %2 stations.\n"
                      "Do you want to empty them?");
    return Prompts().Message(this, QApplication::applicationName(), what.arg(typed.Cells).arg(typed.Stations),
                             TPromptIcon::Warning, TPromptButtons::YesNoDefaultNo) == TPromptResult::Yes;
}

bool TTravGrid::EditorPaste()
{
    auto* line = IsEditing() ? qobject_cast<QLineEdit*>(EditorWidget()) : nullptr;
    if (!line)
        return false;
    const std::string text = ClipboardPlainText();
    const auto cells = ClipboardCells(text);
    // One cell means no lines, or one line of at most one field: "12.5" followed by a line break
    // is the single cell "12.5".
    if (cells.size() <= 1 && (cells.empty() || cells.front().size() <= 1)) {
        // One cell: into the editor, without the line break a spreadsheet ends it with; refused
        // whole rather than cut by the editor when the cell would grow beyond what it holds.
        if (cells.empty())
            return true;
        const QString piece = QString::fromStdString(cells.front().front());
        // Kept is what the editor keeps after insert() replaces the selection: 10 characters with
        // 4 selected keep 6, so a 5-character piece gives 11 to check.
        const auto kept = static_cast<std::size_t>(line->text().size() - line->selectedText().size());
        if (kept + static_cast<std::size_t>(piece.size()) > kMaxCellChars) {
            TPasteResult tooLong;
            tooLong.Refused = true;
            tooLong.TooLong = static_cast<std::size_t>(piece.size());
            tooLong.Kept = kept;
            tooLong.Line = tooLong.Field = 1;
            // The comma expression sets both the column and the row of the current cell.
            tooLong.Col = Col(), tooLong.Row = Row();
            ReportPasteRefused(tooLong);
            return true;
        }
        line->insert(piece);
        return true;
    }
    // A block belongs in the cells, from the one being edited; the typed text is kept if it is refused.
    const int col = Col(), row = Row();
    CommitEditor();
    PasteAt(text, col, row, TPasteFrom::Selection);
    return true;
}

void TTravGrid::PasteAtSelection()
{
    if (EditorPaste())
        return;
    const auto ranges = SelectedRanges();
    const std::string text = ClipboardPlainText();
    if (!Editing() || ranges.empty() || text.empty())
        return;
    // The anchor is the top-most, then left-most corner among the ranges: ranges starting at (3,
    // 5) and (2, 5) give (2, 5).
    int col = ranges.front().Col1, row = ranges.front().Row1;
    for (const TsCellRange& r : ranges)
        if (r.Row1 < row || (r.Row1 == row && r.Col1 < col))
            col = r.Col1, row = r.Row1;
    PasteAt(text, col, row, TPasteFrom::Selection);
}

void TTravGrid::DeleteSelection()
{
    // Ignored outside editing or while a cell editor is open; several stations need a
    // confirmation.
    if (!Editing() || IsEditing() || !ConfirmEmptying(false))
        return;
    EmptySelection();
}

void TTravGrid::EmptySelection()
{
    BeginUpdate();
    const bool changed = EmptyCells(Worksheet(), SelectedRanges());
    EndUpdate();
    // The change is raised only when EmptyCells reports one.
    if (changed)
        RaiseChange();
}

// --- selection and movement ------------------------------------------------------------------

bool TTravGrid::SelectCell(int col, int row)
{
    // Row 0, column 0 and blocked cells are never selectable; the rest is left to the base grid.
    if (row == 0 || col == 0 || Worksheet().TextEquals(col, row, FszNoSelect))
        return false;
    return TsTravWorkSheetGrid::SelectCell(col, row);
}

// Steps one cell at a time up to limit inclusive and moves to the first selectable cell; when none
// is found the current cell stays. A nonzero dRow wins over dCol. Example: from row 3 going down
// with rows 4 and 5 blocked, it lands on row 6.
void TTravGrid::Walk(int dCol, int dRow, int limit)
{
    const int col = Col(), row = Row();
    if (col < 0 || row < 0)
        return;
    if (dRow != 0) {
        for (int r = row + dRow; dRow < 0 ? r >= limit : r <= limit; r += dRow)
            if (SelectCell(col, r)) {
                MoveToCell(col, r);
                return;
            }
    } else {
        for (int c = col + dCol; dCol < 0 ? c >= limit : c <= limit; c += dCol)
            if (SelectCell(c, row)) {
                MoveToCell(c, row);
                return;
            }
    }
}

void TTravGrid::WalkToFirstSelectable(int fromCol, int toCol)
{
    const int row = Row();
    if (row < 0)
        return;
    const int step = fromCol <= toCol ? 1 : -1;
    // Runs from fromCol to toCol inclusive in either direction, so Home scans rightwards and End
    // leftwards.
    for (int c = fromCol;; c += step) {
        if (SelectCell(c, row)) {
            MoveToCell(c, row);
            return;
        }
        if (c == toCol)
            return;
    }
}

void TTravGrid::WalkNextCell(int step)
{
    const int col = Col(), row = Row();
    if (col < 0 || row < 0)
        return;
    // Tries the rest of the current row first; an unchanged column means no open cell lay ahead.
    Walk(step, 0, step > 0 ? kLastDataCol : TGridColumn::Station);
    if (Col() != col)
        return;
    // Past the end of the row: on into the next row (back into the previous one), skipping rows
    // without an open cell.
    for (int r = row + step; r >= 1 && r < FRowCount; r += step)
        for (int c = step > 0 ? TGridColumn::Station : kLastDataCol;
             step > 0 ? c <= kLastDataCol : c >= TGridColumn::Station; c += step)
            if (SelectCell(c, r)) {
                MoveToCell(c, r);
                return;
            }
}

void TTravGrid::WalkPrevRow()
{
    // Row 1 is the top bound, so the heading row is never entered.
    Walk(0, -1, 1);
}
void TTravGrid::WalkNextRow()
{
    Walk(0, 1, FRowCount - 1);
}
void TTravGrid::WalkPrevColumn()
{
    Walk(-1, 0, TGridColumn::Station);
}
void TTravGrid::WalkNextColumn()
{
    Walk(1, 0, kLastDataCol);
}
void TTravGrid::WalkHome()
{
    WalkToFirstSelectable(TGridColumn::Station, kLastDataCol);
}
void TTravGrid::WalkEnd()
{
    WalkToFirstSelectable(kLastDataCol, TGridColumn::Station);
}
void TTravGrid::WalkHomeOrigin()
{
    // Ctrl+Home goes straight to row 1's station cell without the selectability check, then
    // scrolls to it.
    MoveToCell(TGridColumn::Station, 1);
    scrollTo(currentIndex());
}

void TTravGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    TsTravWorkSheetGrid::scrollTo(index, hint);
    // After the base scroll, a target in row 1 or in the station column also scrolls fully to the
    // top or left so the cells before it show.
    if (index.isValid() && index.row() <= 1)
        verticalScrollBar()->setValue(0);
    if (index.isValid() && index.column() <= TGridColumn::Station)
        horizontalScrollBar()->setValue(0);
}

QString TTravGrid::CellDescription(int col, int row) const
{
    return QString::fromStdString(GridCellDescription(col, row));
}

void TTravGrid::KeyDown(QKeyEvent* e)
{
    // Moving keys and Delete are handled here and accepted; any other key goes to the base grid,
    // which decides on acceptance itself.
    switch (e->key()) {
    case Qt::Key_Up:
        WalkPrevRow();
        break;
    case Qt::Key_Down:
        WalkNextRow();
        break;
    case Qt::Key_Left:
        WalkPrevColumn();
        break;
    case Qt::Key_Right:
        WalkNextColumn();
        break;
    case Qt::Key_Tab:
        WalkNextCell(1);
        break;
    case Qt::Key_Backtab:
        WalkNextCell(-1);
        break;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier)
            WalkHomeOrigin();
        else
            WalkHome();
        break;
    case Qt::Key_End:
        WalkEnd();
        break;
    case Qt::Key_Delete:
        DeleteSelection();
        break;
    default:
        TsTravWorkSheetGrid::KeyDown(e);
        return;
    }
    e->accept();
}

void TTravGrid::MouseDown(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        // Opens without moving the current cell; popup(), not exec(), so no nested loop.
        FPopupMenu->popup(mapToGlobal(e->position().toPoint()));
        e->accept();
        return;
    }
    TsTravWorkSheetGrid::MouseDown(e);
}

bool TTravGrid::DoMouseWheelDown(QWheelEvent*)
{
    // The wheel moves two rows at a time: with 20 rows, row 17 goes to 19 while row 18 stays. True
    // is returned either way, so the event counts as handled.
    if (Row() >= 0 && Row() < RowCount() - 2)
        MoveToCell(Col(), Row() + 2);
    return true;
}

bool TTravGrid::DoMouseWheelUp(QWheelEvent*)
{
    // Row 3 is the lowest row that can go up by two, to row 1; the heading row stays out of reach.
    if (Row() >= 3)
        MoveToCell(Col(), Row() - 2);
    return true;
}

void TTravGrid::DrawCell(QPainter& p, int col, int row, const QRect& rect, const QStyleOptionViewItem& opt)
{
    // Cells with any other text are drawn by the base grid.
    if (!Worksheet().TextEquals(col, row, FszNoSelect)) {
        TsTravWorkSheetGrid::DrawCell(p, col, row, rect, opt);
        return;
    }
    // A blocked cell shows its colour and no text; the cell lines stay so rows remain readable.
    FillCellRect(p, rect, kBlockedCellColor);
    DrawCellGrid(p, col, row, rect);
}

// --- popup menu ------------------------------------------------------------------------------

void TTravGrid::PopupHandler(QAction* sender)
{
    // The action's index in the menu equals its TPopupItem value; item 6 and the separators fall
    // to the default case.
    switch (FPopupMenu->actions().indexOf(sender)) {
    case TPopupItem::Editable:
        ToggleGridEditable(sender);
        break;
    case TPopupItem::Cut:
        PopupCut();
        break;
    case TPopupItem::Copy:
        CopyTextToClipboard();
        break;
    case TPopupItem::Paste:
        PasteTextFromClipboard();
        break;
    default:
        break; // "Com&pute Azimuht/Dist from fixed Control..." has no action
    }
}

void TTravGrid::PopupCut()
{
    if (!Editing())
        return;
    CommitEditor();
    // An empty table is cut without asking; the editor is committed first so its text counts as
    // typed data.
    if (HasTypedData(Worksheet()) &&
        Prompts().Message(this, QApplication::applicationName(),
                          "Cut acts on the whole table, not on the selection: it copies every row to the clipboard "
                          "and then empties all cells, every station, angle, azimuth, distance, coordinate and "
                          "note.\nDo you want to empty the whole table?",
                          TPromptIcon::Warning, TPromptButtons::YesNoDefaultNo) != TPromptResult::Yes)
        return;
    CutTextToClipboard();
}

void TTravGrid::ToggleGridEditable(QAction* sender)
{
    // The check mark follows the state, whether or not the action toggled itself already.
    const bool on = !Editing();
    SetEditing(on);
    if (sender)
        sender->setChecked(on);
}

} // namespace vm
