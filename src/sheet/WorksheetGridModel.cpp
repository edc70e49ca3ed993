// The item model over a worksheet: cell texts and styles for the view, edits written back, and
// sheet changes gathered between BeginUpdate and EndUpdate.

#include "sheet/WorksheetGridModel.h"

#include <algorithm>

namespace vm {

// Bijective base 26, so there is no zero letter. Col 26 gives n=27: first 'A' ((27-1)%26=0), then
// n=1 gives 'A', so "AA". Col 27 gives "AB". A negative col never enters the loop and yields an
// empty string.
QString ColumnLetters(int col)
{
    QString s;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

// FRows and FCols start as the sheet's current size; from then on they change only in
// SyncDimensions, so views always see counts that were announced through begin/end calls.
TsWorksheetGridModel::TsWorksheetGridModel(TsWorksheet& sheet, QObject* parent)
    : QAbstractTableModel(parent), FSheet(sheet), FRows(sheet.RowCount()), FCols(sheet.ColCount())
{
    FSheet.SetObserver(this);
}

TsWorksheetGridModel::~TsWorksheetGridModel()
{
    // Unregisters so the borrowed sheet, which outlives the model, stops reporting changes to it.
    FSheet.SetObserver(nullptr);
}

int TsWorksheetGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : FRows;
}

int TsWorksheetGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FCols;
}

void TsWorksheetGridModel::SetNumberFormat(const TNumberFormat& fmt)
{
    FNumberFormat = fmt;
    // An empty model has no valid corner index to report. Display and edit texts both depend on
    // the number format, so every cell is announced.
    if (FRows > 0 && FCols > 0)
        emit dataChanged(index(0, 0), index(FRows - 1, FCols - 1), {Qt::DisplayRole, Qt::EditRole});
}

const TsWorksheetGridModel::CellStyle& TsWorksheetGridModel::StyleOf(std::uint32_t formatIndex) const
{
    // Grows the cache to at least FormatCount in one step, so indices met later do not resize it
    // again. Slots stay empty until their format is first asked for.
    if (formatIndex >= FStyles.size())
        FStyles.resize(std::max<std::size_t>(FSheet.FormatCount(), formatIndex + 1));
    auto& slot = FStyles[formatIndex];
    if (!slot) {
        const TsCellFormat& f = FSheet.Format(formatIndex);
        CellStyle s;
        s.Font.setFamily(QString::fromStdString(f.Font.FontName));
        // A font size of zero or less falls back to 10 points.
        s.Font.setPointSizeF(f.Font.Size > 0 ? f.Font.Size : 10.0);
        s.Font.setBold(f.Font.Style & TsFontStyle::Bold);
        s.Font.setItalic(f.Font.Style & TsFontStyle::Italic);
        s.Font.setUnderline(f.Font.Style & TsFontStyle::Underline);
        s.Font.setStrikeOut(f.Font.Style & TsFontStyle::StrikeOut);
        s.Foreground = ToQColor(f.Font.Color);
        if (f.Background)
            s.Background = ToQColor(*f.Background);
        Qt::Alignment h = Qt::AlignLeft;
        switch (f.HorAlignment) {
        case TsHorAlignment::Center:
            h = Qt::AlignHCenter;
            break;
        case TsHorAlignment::Right:
            h = Qt::AlignRight;
            break;
        default:
            break;
        }
        Qt::Alignment v = Qt::AlignBottom; // spreadsheets sit text on the bottom by default
        switch (f.VertAlignment) {
        case TsVertAlignment::Top:
            v = Qt::AlignTop;
            break;
        case TsVertAlignment::Center:
            v = Qt::AlignVCenter;
            break;
        default:
            break;
        }
        s.Alignment = h | v;
        // Built from the finished font, so Metrics and HashAdvance measure the same bold, italic
        // and size that the cell is drawn in.
        s.Metrics.emplace(s.Font);
        // At least 1, even for a font in which '#' has no advance.
        s.HashAdvance = std::max(1, s.Metrics->horizontalAdvance(QLatin1Char('#')));
        slot = std::move(s);
    }
    return *slot;
}

int TsWorksheetGridModel::CellStyle::Width(const QString& text) const
{
    // Enough for every number of a large sheet; a sheet with more starts afresh.
    constexpr qsizetype kMaxKept = 20000;
    if (const auto it = FWidths.constFind(text); it != FWidths.cend())
        return *it;
    // When the cache is full it is emptied as a whole rather than trimmed, so its memory stays
    // bounded at kMaxKept entries.
    if (FWidths.size() >= kMaxKept)
        FWidths.clear();
    const int width = Metrics->horizontalAdvance(text);
    FWidths.insert(text, width);
    return width;
}

QVariant TsWorksheetGridModel::data(const QModelIndex& idx, int role) const
{
    if (!checkIndex(idx, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int col = idx.column(), row = idx.row();
    // The sheet may already be smaller than announced while an update is open.
    const TsCell* cell = FSheet.FindCell(col, row);
    // A cell that does not exist is styled with format 0.
    const std::uint32_t formatIndex = cell ? cell->FormatIndex : 0;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(CellTextFor(FSheet, col, row, TCellTextUse::Show, FNumberFormat));
    case Qt::EditRole:
        return QString::fromStdString(CellTextFor(FSheet, col, row, TCellTextUse::Edit, FNumberFormat));
    case Qt::FontRole:
        return StyleOf(formatIndex).Font;
    case Qt::ForegroundRole:
        return StyleOf(formatIndex).Foreground;
    case Qt::BackgroundRole: {
        const auto& s = StyleOf(formatIndex);
        // Without a background the invalid QVariant leaves the view's own background in place.
        return s.Background ? QVariant(*s.Background) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(StyleOf(formatIndex).Alignment);
    default:
        return {};
    }
}

bool TsWorksheetGridModel::setData(const QModelIndex& idx, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(idx, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const std::string text = value.toString().toStdString();
    // An editor closed without a change is no edit: the project stays unchanged.
    if (text == CellTextFor(FSheet, idx.column(), idx.row(), TCellTextUse::Edit, FNumberFormat))
        return true;
    // The hook lets the grid decide how typed text is stored, for example as a number. Without it
    // the text is written as it is.
    if (FWriteCellText)
        FWriteCellText(idx.column(), idx.row(), text);
    else
        FSheet.WriteText(idx.column(), idx.row(), text);
    emit cellEdited(idx.column(), idx.row());
    return true;
}

Qt::ItemFlags TsWorksheetGridModel::flags(const QModelIndex& idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // FEditable only adds the editable flag; cells stay enabled and selectable either way.
    if (FEditable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TsWorksheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal)
        return section < FCols ? QVariant(ColumnLetters(section)) : QVariant();
    // Rows are numbered from 1: section 0 shows 1.
    return section < FRows ? QVariant(section + 1) : QVariant();
}

void TsWorksheetGridModel::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored. Only the outermost EndUpdate flushes
    // what was gathered.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    // Dimensions are synced first, so the gathered range is clipped to the new counts. With dirty
    // rows 0..500 and a sheet shrunk to 100 rows, Row2 becomes 99.
    if (FDimsDirty) {
        FDimsDirty = false;
        SyncDimensions();
    }
    if (FDirty) {
        TsCellRange r = *FDirty;
        FDirty.reset();
        r.Col2 = std::min(r.Col2, FCols - 1);
        r.Row2 = std::min(r.Row2, FRows - 1);
        // A range lying wholly outside the shrunk grid emits nothing.
        if (r.Col1 <= r.Col2 && r.Row1 <= r.Row2)
            emit dataChanged(index(r.Row1, r.Col1), index(r.Row2, r.Col2));
    }
    if (FMergesDirty) {
        FMergesDirty = false;
        emit mergesChanged();
    }
    if (FWidthsDirty) {
        FWidthsDirty = false;
        // While gathering, single columns and rows are not tracked, so -1 asks views to re-apply
        // all of them.
        emit colWidthChanged(-1);
    }
    if (FHeightsDirty) {
        FHeightsDirty = false;
        emit rowHeightChanged(-1);
    }
}

void TsWorksheetGridModel::SyncDimensions()
{
    const int rows = FSheet.RowCount(), cols = FSheet.ColCount();
    // Columns before rows: new columns after the rows make the view measure every row heading
    // again (most of a large sheet's set-up).
    if (cols < FCols) {
        // Each count is assigned between its begin and end calls, so views querying during the
        // change see the new size.
        beginRemoveColumns({}, cols, FCols - 1);
        FCols = cols;
        endRemoveColumns();
    } else if (cols > FCols) {
        beginInsertColumns({}, FCols, cols - 1);
        FCols = cols;
        endInsertColumns();
    }
    if (rows < FRows) {
        beginRemoveRows({}, rows, FRows - 1);
        FRows = rows;
        endRemoveRows();
    } else if (rows > FRows) {
        beginInsertRows({}, FRows, rows - 1);
        FRows = rows;
        endInsertRows();
    }
}

void TsWorksheetGridModel::CellsChanged(const TsCellRange& r)
{
    if (FUpdateCount > 0) {
        // Gathers the bounding box of all changes. For example, {0,10,1,12} merged into {2,3,4,5}
        // gives {0,3,4,12}.
        if (!FDirty)
            FDirty = r;
        else
            FDirty = TsCellRange{std::min(FDirty->Col1, r.Col1), std::min(FDirty->Row1, r.Row1),
                                 std::max(FDirty->Col2, r.Col2), std::max(FDirty->Row2, r.Row2)};
        return;
    }
    // Outside an update, a range reaching past the announced counts is not emitted.
    if (r.Col2 < FCols && r.Row2 < FRows)
        emit dataChanged(index(r.Row1, r.Col1), index(r.Row2, r.Col2));
}

void TsWorksheetGridModel::DimensionsChanged()
{
    // The sheet's new size is read only when syncing, so several changes cost one sync.
    if (FUpdateCount > 0)
        FDimsDirty = true;
    else
        SyncDimensions();
}

void TsWorksheetGridModel::MergesChanged()
{
    if (FUpdateCount > 0)
        FMergesDirty = true;
    else
        emit mergesChanged();
}

void TsWorksheetGridModel::ColWidthChanged(int col)
{
    if (FUpdateCount > 0)
        FWidthsDirty = true;
    else
        emit colWidthChanged(col);
}

void TsWorksheetGridModel::RowHeightChanged(int row)
{
    if (FUpdateCount > 0)
        FHeightsDirty = true;
    else
        emit rowHeightChanged(row);
}

void TsWorksheetGridModel::FormatsChanged()
{
    // Dropping the cache makes StyleOf rebuild every style from the sheet's formats. References
    // returned by StyleOf earlier must not be kept across this call.
    FStyles.clear();
}

} // namespace vm
