#pragma once
// Item-model adapter that lets a QTableView show a TsWorksheet. Changes of the sheet arrive
// through the observer interface; between BeginUpdate and EndUpdate they are gathered and
// announced once, so filling thousands of cells costs one repaint.

#include "sheet/Worksheet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>

#include <functional>
#include <optional>
#include <vector>

namespace vm {

class TsWorksheetGridModel : public QAbstractTableModel, private TsWorksheetObserver {
    Q_OBJECT
  public:
    /// `sheet` is borrowed and must outlive the adapter.
    TsWorksheetGridModel(TsWorksheet& sheet, QObject* parent);
    ~TsWorksheetGridModel() override;

    TsWorksheet& Worksheet() const { return FSheet; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    void SetEditable(bool on) { FEditable = on; }
    bool Editable() const { return FEditable; }
    void SetNumberFormat(const TNumberFormat& fmt);
    const TNumberFormat& NumberFormat() const { return FNumberFormat; }

    /// Called for a value the user typed (edit role); writes it into the sheet.
    std::function<void(int col, int row, const std::string& text)> FWriteCellText;

    /// Qt look of a sheet format, cached per format index.
    struct CellStyle {
        QFont Font;
        QColor Foreground;
        std::optional<QColor> Background;
        Qt::Alignment Alignment;
        std::optional<QFontMetrics> Metrics; ///< of Font: a number too wide for its cell shows as "###"
        int HashAdvance = 1;                 ///< of '#' in Font
        /// Widths of number texts in Font, as Metrics measures them. Measuring lays the text
        /// out, as much work as drawing it; a repaint of the same numbers looks them up.
        int Width(const QString& text) const;

      private:
        mutable QHash<QString, int> FWidths;
    };
    const CellStyle& StyleOf(std::uint32_t formatIndex) const;

  signals:
    void cellEdited(int col, int row);
    void mergesChanged();
    void colWidthChanged(int col);  ///< -1: all
    void rowHeightChanged(int row); ///< -1: all

  private:
    void CellsChanged(const TsCellRange& range) override;
    void DimensionsChanged() override;
    void MergesChanged() override;
    void ColWidthChanged(int col) override;
    void RowHeightChanged(int row) override;
    void FormatsChanged() override;
    void SyncDimensions();

    TsWorksheet& FSheet; // borrowed
    int FRows = 0;       // counts as last announced to views
    int FCols = 0;
    int FUpdateCount = 0;
    bool FEditable = true;
    TNumberFormat FNumberFormat;
    std::optional<TsCellRange> FDirty;
    bool FDimsDirty = false, FMergesDirty = false, FWidthsDirty = false, FHeightsDirty = false;
    mutable std::vector<std::optional<CellStyle>> FStyles;
};

/// Qt colour of a sheet colour.
inline QColor ToQColor(TsColor c)
{
    return QColor(c.R, c.G, c.B);
}

/// Column letters as spreadsheets name them: 0 -> "A", 26 -> "AA".
QString ColumnLetters(int col);

} // namespace vm
