// The table view draws no grid of its own: each cell paints its right and bottom edge (border,
// else grid line), as spreadsheets do, so a border shared by two cells is drawn once and a
// repaint of one cell never disturbs its neighbours.

#include "sheet/WorksheetGrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QValidator>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vm {

namespace {

// Colour of the thin line drawn on a cell's right or bottom edge when neither that cell nor its
// neighbour sets a border there.
constexpr TsColor kGridLineColor{218, 220, 224};
// Horizontal inset of cell text on each side; ShownText counts it twice when measuring the room a
// number has, so a 40 px column leaves 34 px.
constexpr int kTextPaddingPx = 3;
// Editing starts on a double click, on the platform edit key (F2), or when any key is typed;
// SetEditing switches between this set and no triggers at all.
const QAbstractItemView::EditTriggers kEditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

// Rounds sheet pixel sizes to whole pixels, halves away from zero: 64.5 gives 65 and 64.4 gives
// 64.
int Px(double v)
{
    return static_cast<int>(std::lround(v));
}

/// A border line of `style` along one edge of `r`, drawn inside `r`.
void DrawEdge(QPainter& p, const QRect& r, TsCellBorder side, const TsCellBorderStyle& style)
{
    // Thin falls to the default case: a solid line one pixel wide.
    const QColor color = ToQColor(style.Color);
    int width = 1;
    Qt::PenStyle pen = Qt::SolidLine;
    switch (style.LineStyle) {
    case TsLineStyle::Medium:
        width = 2;
        break;
    case TsLineStyle::Thick:
        width = 3;
        break;
    // Double is a three-pixel band whose middle pixel is painted over with the painter's
    // background below, leaving two one-pixel lines.
    case TsLineStyle::Double:
        width = 3;
        break;
    case TsLineStyle::Dashed:
        pen = Qt::DashLine;
        break;
    case TsLineStyle::Dotted:
        pen = Qt::DotLine;
        break;
    case TsLineStyle::Hair:
        pen = Qt::DotLine;
        break;
    default:
        break;
    }
    // The band lies inside r against the chosen side, so South and East start width-1 pixels
    // before the last row or column of r.
    QRect line;
    switch (side) {
    case TsCellBorder::North:
        line = QRect(r.left(), r.top(), r.width(), width);
        break;
    case TsCellBorder::South:
        line = QRect(r.left(), r.bottom() - width + 1, r.width(), width);
        break;
    case TsCellBorder::West:
        line = QRect(r.left(), r.top(), width, r.height());
        break;
    case TsCellBorder::East:
        line = QRect(r.right() - width + 1, r.top(), width, r.height());
        break;
    }
    // Solid styles are filled rectangles; only dashed, dotted and hair lines use a one-pixel pen.
    if (pen == Qt::SolidLine) {
        p.fillRect(line, color);
        if (style.LineStyle == TsLineStyle::Double) // two thin lines with a gap
            p.fillRect(side == TsCellBorder::North || side == TsCellBorder::South ? line.adjusted(0, 1, 0, -1)
                                                                                  : line.adjusted(1, 0, -1, 0),
                       p.background());
        return;
    }
    // save and restore keep the pen change from reaching the cell text and selection drawn after
    // the edge.
    p.save();
    p.setPen(QPen(color, 1, pen));
    if (side == TsCellBorder::North || side == TsCellBorder::South)
        p.drawLine(line.left(), line.top(), line.right(), line.top());
    else
        p.drawLine(line.left(), line.top(), line.left(), line.bottom());
    p.restore();
}

/// Keeps a cell editor's text on one line whatever is pasted into it.
class TSingleLineValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Returning Acceptable in every case means the editor never refuses input; tabs and line
    // breaks are rewritten instead.
    State validate(QString& input, int& pos) const override
    {
        if (!input.contains(QLatin1Char('\n')) && !input.contains(QLatin1Char('\r')) &&
            !input.contains(QLatin1Char('\t')))
            return Acceptable;
        // The cursor is placed after the converted form of the text that stood before it, so a
        // paste keeps the cursor after the pasted part; the position is clamped to the new length.
        const QString before = QString::fromStdString(SingleLineText(input.left(pos).toStdString(), false));
        input = QString::fromStdString(SingleLineText(input.toStdString()));
        pos = std::min(static_cast<int>(before.size()), static_cast<int>(input.size()));
        return Acceptable;
    }
};

} // namespace

// --- delegate ---------------------------------------------------------------------------

TsWorksheetGridDelegate::TsWorksheetGridDelegate(TsWorksheetGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

// All painting goes through the grid, so a cell's look depends only on DrawCell and none of the
// style's item drawing is used.
void TsWorksheetGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    FGrid->DrawCell(*painter, index.column(), index.row(), option.rect, option);
}

QWidget* TsWorksheetGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    // Font, alignment and validator are set only on a line editor; other editor types are passed
    // through unchanged but still recorded in FEditor.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const TsCell* cell = FGrid->FSheet.FindCell(index.column(), index.row());
        // A position with no cell uses style 0, as drawing does, so the editor text matches what
        // the cell would show.
        const auto& style = FGrid->FModel->StyleOf(cell ? cell->FormatIndex : 0);
        line->setFont(style.Font);
        line->setAlignment(style.Alignment);
        line->setValidator(new TSingleLineValidator(line));
        line->installEventFilter(FGrid); // the paste key goes to EditorPaste first
    }
    // FEditor is what CommitEditor, edit and eventFilter look at; it is cleared in CommitEditor
    // once that editor is committed.
    FGrid->FEditor = editor;
    return editor;
}

// The limit is kMaxCellChars or the current text's length, whichever is larger, so a stored text
// 10 characters over the limit gets a limit 10 higher and loads whole.
void TsWorksheetGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A line editor cuts a longer text silently, and committing it would lose the rest.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setMaxLength(
            std::max(static_cast<int>(kMaxCellChars), static_cast<int>(index.data(Qt::EditRole).toString().size())));
    QStyledItemDelegate::setEditorData(editor, index);
}

// --- grid -------------------------------------------------------------------------------

TsWorksheetGrid::TsWorksheetGrid(QWidget* parent)
    : QTableView(parent), FModel(new TsWorksheetGridModel(FSheet, this)), FDelegate(new TsWorksheetGridDelegate(this))
{
    // The grid is not drawn by the view; each cell draws its own edges, as the file's opening
    // comment explains.
    setModel(FModel);
    setItemDelegate(FDelegate);
    setShowGrid(false);
    // Contiguous selection keeps a selection to one block, which SelectionText then copies as a
    // rectangle.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(kEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setContextMenuPolicy(Qt::PreventContextMenu);
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        // A minimum of 1 lets a sheet's very narrow columns and low rows keep their size instead
        // of being widened by the header.
        h->setMinimumSectionSize(1);
        h->setSectionResizeMode(QHeaderView::Interactive);
        h->setHighlightSections(true);
    }
    horizontalHeader()->setDefaultSectionSize(Px(FSheet.DefaultColWidthPx()));
    verticalHeader()->setDefaultSectionSize(Px(FSheet.DefaultRowHeightPx()));

    connect(FModel, &TsWorksheetGridModel::mergesChanged, this, &TsWorksheetGrid::ApplyMerges);
    connect(FModel, &TsWorksheetGridModel::colWidthChanged, this, &TsWorksheetGrid::ApplyColWidth);
    connect(FModel, &TsWorksheetGridModel::rowHeightChanged, this, &TsWorksheetGrid::ApplyRowHeight);
    connect(FModel, &TsWorksheetGridModel::cellEdited, this, &TsWorksheetGrid::cellEdited);
    // Inserted rows or columns trigger a full pass (-1) because every section after the insertion
    // point may now stand for a different sheet row or column.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { ApplyRowHeight(-1); });
    connect(FModel, &QAbstractItemModel::columnsInserted, this, [this] { ApplyColWidth(-1); });
    // Edits committed through the model are written by WriteCellText, so they take the same route
    // as text written by the grid itself.
    FModel->FWriteCellText = [this](int col, int row, const std::string& text) { WriteCellText(col, row, text); };
}

TsWorksheetGrid::~TsWorksheetGrid()
{
    // The model goes before the sheet it observes; the view and its headers let go of it when
    // it is destroyed.
    delete FModel;
}

void TsWorksheetGrid::SetShowHeaders(bool on)
{
    horizontalHeader()->setVisible(on);
    verticalHeader()->setVisible(on);
}

void TsWorksheetGrid::BeginUpdate()
{
    FModel->BeginUpdate();
}

void TsWorksheetGrid::EndUpdate()
{
    FModel->EndUpdate();
}

// -1 when there is no current cell; Row works the same way.
int TsWorksheetGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int TsWorksheetGrid::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

// Fails for positions outside the model or refused by SelectCell; moving to the cell already
// current succeeds without selecting it again.
bool TsWorksheetGrid::MoveToCell(int col, int row)
{
    if (col < 0 || row < 0 || col >= FModel->columnCount() || row >= FModel->rowCount())
        return false;
    if (col == Col() && row == Row())
        return true;
    if (!SelectCell(col, row))
        return false;
    const QModelIndex idx = FModel->index(row, col);
    setCurrentIndex(idx);
    // Before the view has its size, scrolling would push the first rows out of sight for good;
    // showEvent scrolls then.
    if (isVisible())
        scrollTo(idx);
    return true;
}

// The open editor is committed before editing is switched off, so text typed so far is written
// while the model still accepts it.
void TsWorksheetGrid::SetEditing(bool on)
{
    if (!on)
        CommitEditor();
    FModel->SetEditable(on);
    setEditTriggers(on ? kEditTriggers : QAbstractItemView::NoEditTriggers);
}

void TsWorksheetGrid::CommitEditor()
{
    // A closed editor lingers until deleted: committing it again would rewrite its cell.
    if (!FEditor || !IsEditing())
        return;
    // FEditor is cleared before commitData and closeEditor, so any call back into CommitEditor
    // while they run returns at the check above.
    QWidget* editor = FEditor;
    FEditor.clear();
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

std::string TsWorksheetGrid::SelectionText() const
{
    // With no selection the current cell alone is copied; with neither the result is empty.
    QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
    if (selection.isEmpty() && currentIndex().isValid())
        selection.select(currentIndex(), currentIndex());
    if (selection.isEmpty())
        return {};
    // The bounding box of all selected ranges is walked; a cell inside the box but not selected
    // adds an empty field, so every row has the same number of tabs.
    int left = ColCount(), top = RowCount(), right = -1, bottom = -1;
    for (const QItemSelectionRange& r : selection) {
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    // Columns are separated by tabs and each row, the last included, ends in '\r': B2:C3 becomes
    // "B2\tC2\rB3\tC3\r", with each text flattened to one line.
    std::string out;
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            if (col > left)
                out += '\t';
            if (selection.contains(FModel->index(row, col)))
                out += SingleLineText(CellTextFor(FSheet, col, row, TCellTextUse::Show, FModel->NumberFormat()));
        }
        out += '\r';
    }
    return out;
}

// For a cell inside a span this is the rectangle of the whole span.
QRect TsWorksheetGrid::CellRect(int col, int row) const
{
    return visualRect(FModel->index(row, col));
}

// The one test every cell move passes: MoveToCell, MouseDown, mouseDoubleClickEvent, moveCursor
// and edit all consult it; here any cell inside the model may be selected.
bool TsWorksheetGrid::SelectCell(int col, int row)
{
    return col >= 0 && row >= 0 && col < FModel->columnCount() && row < FModel->rowCount();
}

// keyPressEvent and closeEditor both route keys through here before the view handles them.
void TsWorksheetGrid::KeyDown(QKeyEvent* e)
{
    QTableView::keyPressEvent(e);
}

void TsWorksheetGrid::MouseDown(QMouseEvent* e)
{
    // A click on a refused cell is consumed, so neither the current cell nor the selection
    // changes.
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid() && !SelectCell(idx.column(), idx.row())) {
        // The current cell stays; it comes into view so that typing lands where the user looks.
        if (currentIndex().isValid())
            scrollTo(currentIndex());
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

// false leaves wheelEvent to scroll as the view normally does; DoMouseWheelUp behaves the same
// way.
bool TsWorksheetGrid::DoMouseWheelDown(QWheelEvent*)
{
    return false;
}

bool TsWorksheetGrid::DoMouseWheelUp(QWheelEvent*)
{
    return false;
}

void TsWorksheetGrid::WriteCellText(int col, int row, const std::string& typed)
{
    // Text is flattened to one line before it is parsed into the sheet with the grid's number
    // format.
    WriteTypedText(FSheet, col, row, SingleLineText(typed), NumberFormat());
}

// false lets the editor paste as usual; eventFilter and the context menu fall back to that.
bool TsWorksheetGrid::EditorPaste()
{
    return false;
}

bool TsWorksheetGrid::eventFilter(QObject* watched, QEvent* e)
{
    // Only the current editor is filtered; events of a former editor, or any other watched object,
    // pass on untouched.
    if (watched != FEditor || !FEditor)
        return QTableView::eventFilter(watched, e);
    // The paste key is consumed only when EditorPaste took the paste; otherwise the editor
    // receives it.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste) && EditorPaste())
        return true;
    if (auto* line = qobject_cast<QLineEdit*>(FEditor.data()); line && e->type() == QEvent::ContextMenu) {
        // The editor's own menu pastes as the paste key does.
        QMenu* menu = line->createStandardContextMenu();
        // The menu's paste item is known by its key, shown after a TAB in its caption.
        const QString pasteKey = '\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* paste : menu->actions()) {
            if (!paste->text().endsWith(pasteKey))
                continue;
            // The item's own connection is dropped so that a paste happens once, through
            // EditorPaste or else the editor's normal paste.
            disconnect(paste, &QAction::triggered, nullptr, nullptr);
            connect(paste, &QAction::triggered, line, [this, line] {
                if (!EditorPaste())
                    line->paste();
            });
        }
        // popup does not block, so the menu deletes itself when it closes instead of being deleted
        // here.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    return QTableView::eventFilter(watched, e);
}

void TsWorksheetGrid::keyPressEvent(QKeyEvent* e)
{
    KeyDown(e);
}

void TsWorksheetGrid::mousePressEvent(QMouseEvent* e)
{
    MouseDown(e);
}

void TsWorksheetGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click on a refused cell is consumed, so no editor opens there.
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid() && !SelectCell(idx.column(), idx.row())) {
        e->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

void TsWorksheetGrid::wheelEvent(QWheelEvent* e)
{
    // A negative vertical delta is a turn towards the user, sent to DoMouseWheelDown; a purely
    // horizontal turn (dy 0) goes straight to the view.
    const int dy = e->angleDelta().y();
    const bool handled = dy < 0 ? DoMouseWheelDown(e) : dy > 0 ? DoMouseWheelUp(e) : false;
    if (handled)
        e->accept();
    else
        QTableView::wheelEvent(e);
}

QModelIndex TsWorksheetGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // A key move onto a refused cell keeps the cursor where it was instead of landing there.
    if (next.isValid() && next != currentIndex() && !SelectCell(next.column(), next.row()))
        return currentIndex();
    return next;
}

bool TsWorksheetGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && !SelectCell(index.column(), index.row()))
        return false;
    // An editor opened by typing or F2 is brought into view first, because the current cell may
    // have been scrolled away.
    if (index.isValid() && (trigger == AnyKeyPressed || trigger == EditKeyPressed))
        scrollTo(index);
    if (!QTableView::edit(index, trigger, event))
        return false;
    // The view selects an editor's whole text, so the next key would replace it: F2 then
    // BackSpace, "13" would turn 236.1531 into 13.
    if (trigger == EditKeyPressed || trigger == DoubleClicked)
        if (auto* line = qobject_cast<QLineEdit*>(FEditor.data()); line && IsEditing()) {
            line->deselect();
            line->end(false);
        }
    return true;
}

void TsWorksheetGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only Tab and Backtab hints are handled apart; Enter, Escape and the rest close as the view
    // does.
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The move after Tab is made as a simulated key press, so it runs through moveCursor and
    // SelectCell like any other key move.
    QKeyEvent key(QEvent::KeyPress, hint == QAbstractItemDelegate::EditNextItem ? Qt::Key_Tab : Qt::Key_Backtab,
                  Qt::NoModifier);
    KeyDown(&key);
}

void TsWorksheetGrid::showEvent(QShowEvent* e)
{
    // The scroll that MoveToCell skips while the grid is hidden is made here, once the view has
    // its size.
    QTableView::showEvent(e);
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

bool TsWorksheetGrid::viewportEvent(QEvent* e)
{
    // Tooltips are handled here entirely: the full text shows only when the cell shows less of it,
    // which ShownText does only for numbers cut to hashes; otherwise any tooltip is hidden.
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex idx = indexAt(help->pos());
        QString full;
        if (idx.isValid() && ShownText(idx.column(), idx.row(), visualRect(idx), &full) != full) {
            QToolTip::showText(help->globalPos(), full, viewport(), visualRect(idx));
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(e);
}

// --- drawing ----------------------------------------------------------------------------

void TsWorksheetGrid::DrawCell(QPainter& p, int col, int row, const QRect& rect, const QStyleOptionViewItem& opt)
{
    // Drawing goes through DefaultDrawCell unchanged.
    DefaultDrawCell(p, col, row, rect, opt);
}

void TsWorksheetGrid::DefaultDrawCell(QPainter& p, int col, int row, const QRect& rect, const QStyleOptionViewItem& opt)
{
    const TsCell* cell = FSheet.FindCell(col, row);
    const auto& style = FModel->StyleOf(cell ? cell->FormatIndex : 0);
    // A cell with no fill takes the palette's base colour, so a repaint clears whatever the cell
    // showed before.
    FillCellRect(p, rect, style.Background.value_or(palette().color(QPalette::Base)));
    // The order matters: edges come after the text so text never covers a border, and the
    // selection comes last so its tint and outline lie over everything.
    DrawCellText(p, col, row, rect);
    DrawCellGrid(p, col, row, rect);
    DrawSelection(p, col, row, rect, opt);
}

void TsWorksheetGrid::FillCellRect(QPainter& p, const QRect& rect, const QColor& color) const
{
    p.fillRect(rect, color);
}

void TsWorksheetGrid::DrawCellGrid(QPainter& p, int col, int row, const QRect& rect) const
{
    // For a merged range the edges are those of the whole range.
    int lastCol = col, lastRow = row;
    if (const auto m = FSheet.FindMergedRange(col, row)) {
        lastCol = m->Col2;
        lastRow = m->Row2;
    }
    // An edge set on this cell wins over the facing edge of its neighbour: A1 without an East
    // border but B1 with a West border draws B1's style on A1's right edge.
    const TsCellFormat& f = FSheet.CellFormat(col, row);
    const auto edge = [&](TsCellBorder own, int nCol, int nRow, TsCellBorder theirs) {
        if (f.Border.Has(own)) {
            DrawEdge(p, rect, own, f.BorderStyle[own]);
            return;
        }
        if (const TsCell* n = FSheet.FindCell(nCol, nRow)) {
            const TsCellFormat& nf = FSheet.Format(n->FormatIndex);
            if (nf.Border.Has(theirs)) {
                DrawEdge(p, rect, own, nf.BorderStyle[theirs]);
                return;
            }
        }
        // Light lines between cells where no border is set.
        DrawEdge(p, rect, own, {TsLineStyle::Thin, kGridLineColor});
    };
    // For a merged range the neighbour is looked up after its last column or row, on the cell's
    // own row or column.
    edge(TsCellBorder::East, lastCol + 1, row, TsCellBorder::West);
    edge(TsCellBorder::South, col, lastRow + 1, TsCellBorder::North);
    // The first row and column have no neighbour to draw their outer edge.
    if (col == 0 && f.Border.Has(TsCellBorder::West))
        DrawEdge(p, rect, TsCellBorder::West, f.BorderStyle[TsCellBorder::West]);
    if (row == 0 && f.Border.Has(TsCellBorder::North))
        DrawEdge(p, rect, TsCellBorder::North, f.BorderStyle[TsCellBorder::North]);
}

QString TsWorksheetGrid::ShownText(int col, int row, const QRect& rect, QString* full) const
{
    const TsCell* cell = FSheet.FindCell(col, row);
    if (!cell || cell->ContentType() == TsCellContentType::Empty)
        return {};
    // Line breaks written as "\r\n" or '\r' are turned into '\n' for drawing and for the tooltip.
    QString text = QString::fromStdString(CellTextFor(FSheet, col, row, TCellTextUse::Show, FModel->NumberFormat()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (full)
        *full = text;
    if (cell->ContentType() != TsCellContentType::Number)
        return text;
    const auto& style = FModel->StyleOf(cell->FormatIndex);
    // A number that does not fit is shown as hashes filling the room: a 40 px cell leaves 34 px,
    // and with HashAdvance 7 that is four hashes, never fewer than one.
    const int room = rect.width() - 2 * kTextPaddingPx;
    if (style.Width(text) <= room)
        return text;
    return QString(std::max(1, room / style.HashAdvance), QLatin1Char('#'));
}

void TsWorksheetGrid::DrawCellText(QPainter& p, int col, int row, const QRect& rect) const
{
    const TsCell* cell = FSheet.FindCell(col, row);
    if (!cell || cell->ContentType() == TsCellContentType::Empty)
        return;
    const TsCellFormat& f = FSheet.Format(cell->FormatIndex);
    const auto& style = FModel->StyleOf(cell->FormatIndex);
    Qt::Alignment align = style.Alignment;
    // Under the default alignment, numbers lean right, as spreadsheets show them.
    if (f.HorAlignment == TsHorAlignment::Default && cell->ContentType() == TsCellContentType::Number)
        align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
    // One line shows no more than a screen's width of characters; converting and laying out a
    // long text whole would cost on every repaint of the cell. The part kept is the one its
    // alignment shows.
    constexpr std::size_t kMaxDrawnBytes = 4000;
    QString text;
    const std::string* long_ = cell->Text();
    // Only texts without word wrap are cut; a wrapped text is laid out whole through ShownText.
    if (!f.WordWrap && long_ && long_->size() > kMaxDrawnBytes) {
        std::size_t from = 0;
        // A right-aligned text keeps its last 4000 bytes and a centred one its middle: from a
        // 10000-byte text, bytes 3000 to 7000.
        if (align & Qt::AlignRight)
            from = long_->size() - kMaxDrawnBytes;
        else if (align & Qt::AlignHCenter)
            from = (long_->size() - kMaxDrawnBytes) / 2;
        std::size_t to = from + kMaxDrawnBytes;
        // Whole characters only: step off UTF-8 continuation bytes.
        while (from > 0 && (static_cast<unsigned char>((*long_)[from]) & 0xC0) == 0x80)
            --from;
        while (to < long_->size() && (static_cast<unsigned char>((*long_)[to]) & 0xC0) == 0x80)
            ++to;
        text = QString::fromUtf8(long_->data() + from, static_cast<qsizetype>(to - from));
    } else {
        text = ShownText(col, row, rect);
    }
    int flags = static_cast<int>(align);
    if (f.WordWrap)
        flags |= Qt::TextWordWrap;
    p.save();
    // Text is clipped to the cell, so a long text never paints over its neighbours.
    p.setClipRect(rect);
    p.setFont(style.Font);
    p.setPen(style.Foreground);
    // The text keeps the horizontal padding on each side and one pixel above and below, clear of
    // the edges drawn afterwards.
    p.drawText(rect.adjusted(kTextPaddingPx, 1, -kTextPaddingPx, -1), flags, text);
    p.restore();
}

void TsWorksheetGrid::DrawSelection(QPainter& p, int col, int row, const QRect& rect,
                                    const QStyleOptionViewItem& opt) const
{
    const bool isCurrent = col == Col() && row == Row();
    QColor hl = palette().color(QPalette::Highlight);
    // Selected cells other than the current one get a light tint (alpha 48 of 255) so their
    // content stays readable.
    if ((opt.state & QStyle::State_Selected) && !isCurrent) {
        hl.setAlpha(48);
        p.fillRect(rect, hl);
    }
    if (isCurrent) {
        hl.setAlpha(255);
        p.save();
        p.setPen(QPen(hl, 2));
        p.setBrush(Qt::NoBrush);
        // The current cell's two-pixel outline is inset by one pixel so that it stays inside the
        // cell's own rectangle.
        p.drawRect(rect.adjusted(1, 1, -1, -1));
        p.restore();
    }
}

// --- sheet structure into the view --------------------------------------------------------

void TsWorksheetGrid::ApplyMerges()
{
    // All spans are cleared and rebuilt, so a removed merge also disappears from the view.
    clearSpans();
    // A range reaching past the model's last row or column gets no span.
    for (const auto& m : FSheet.MergedRanges())
        if (m.Row2 < FModel->rowCount() && m.Col2 < FModel->columnCount())
            setSpan(m.Row1, m.Col1, m.RowCount(), m.ColCount());
}

void TsWorksheetGrid::ApplyColWidth(int col)
{
    QHeaderView* h = horizontalHeader();
    // A column outside the header is ignored; -1 means every column.
    if (col >= 0) {
        if (col < h->count())
            h->resizeSection(col, Px(FSheet.ColWidthPx(col)));
        return;
    }
    // Only sections that differ from the sheet are resized, so a pass over many unchanged columns
    // does little work.
    h->setDefaultSectionSize(Px(FSheet.DefaultColWidthPx()));
    for (int c = 0; c < h->count(); ++c)
        if (h->sectionSize(c) != Px(FSheet.ColWidthPx(c)))
            h->resizeSection(c, Px(FSheet.ColWidthPx(c)));
}

void TsWorksheetGrid::ApplyRowHeight(int row)
{
    QHeaderView* h = verticalHeader();
    if (row >= 0) {
        if (row < h->count())
            h->resizeSection(row, Px(FSheet.RowHeightPx(row)));
        return;
    }
    // The most common height becomes the header's default: a sheet of 2000 rows of one
    // height then needs a handful of resizes, not 2000.
    std::unordered_map<int, int> counts;
    // With no rows the default height stays; on a tie the height that reached the count first
    // wins: heights 20, 20, 30 give 20.
    int mode = Px(FSheet.DefaultRowHeightPx()), best = 0;
    for (int r = 0; r < h->count(); ++r) {
        const int n = ++counts[Px(FSheet.RowHeightPx(r))];
        if (n > best) {
            best = n;
            mode = Px(FSheet.RowHeightPx(r));
        }
    }
    h->setDefaultSectionSize(mode);
    // Rows of the common height already match the new default, so only the others are resized.
    for (int r = 0; r < h->count(); ++r)
        if (h->sectionSize(r) != Px(FSheet.RowHeightPx(r)))
            h->resizeSection(r, Px(FSheet.RowHeightPx(r)));
}

} // namespace vm
