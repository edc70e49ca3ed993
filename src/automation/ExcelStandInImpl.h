#pragma once
// Inside the Excel stand-in: the state of workbooks, sheets and styles, and the objects that
// reach cell formats (ranges and styles alike) for Font, Borders and Interior.

#include "automation/ExcelStandIn.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace vm::automation::excel {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxCols = 16384;
/// Ranges larger than this are refused where every cell would be touched (a whole-sheet Cells).
inline constexpr std::int64_t kMaxTouchedCells = 4'000'000;

// Excel enumeration values.
inline constexpr std::int32_t xlGeneral = 1;
inline constexpr std::int32_t xlLeft = -4131;
inline constexpr std::int32_t xlCenter = -4108;
inline constexpr std::int32_t xlRight = -4152;
inline constexpr std::int32_t xlCenterAcrossSelection = 7;
inline constexpr std::int32_t xlTop = -4160;
inline constexpr std::int32_t xlBottom = -4107;
inline constexpr std::int32_t xlEdgeLeft = 7, xlEdgeTop = 8, xlEdgeBottom = 9, xlEdgeRight = 10;
inline constexpr std::int32_t xlInsideVertical = 11, xlInsideHorizontal = 12;
inline constexpr std::int32_t xlContinuous = 1, xlLineStyleNone = -4142, xlDash = -4115, xlDot = -4118,
                              xlDouble = -4119;
inline constexpr std::int32_t xlHairline = 1, xlThin = 2, xlMedium = -4138, xlThick = 4;
inline constexpr std::int32_t xlColorIndexNone = -4142, xlColorIndexAutomatic = -4105;
inline constexpr std::int32_t xlSolid = 1, xlPatternNone = -4142;

struct TStyle {
    std::string Name;
    TsCellFormat Format;
    std::int32_t HorAlignXl = xlGeneral; // kept as given: the model has no centre across selection
};

struct TBook;

struct TSheet {
    std::string Name;
    TsWorksheet Sheet;
    std::unordered_map<std::uint64_t, std::string> StyleOf; // key: row << 32 | col (0-based)
    TBook* Book = nullptr;                                  // owner
    static std::uint64_t Key(int col, int row)
    {
        return (static_cast<std::uint64_t>(row) << 32) | static_cast<std::uint32_t>(col);
    }
};

struct TBook {
    std::string Name;
    std::vector<std::unique_ptr<TSheet>> Sheets;
    TSheet* Active = nullptr;
    std::vector<std::shared_ptr<TStyle>> Styles;
    bool Dirty = true; // changed since the last hand-over
    std::filesystem::path HandedOverFile;
    int NextSheetNumber = 1;
    TStyle* FindStyle(std::string_view name) const;
};

/// Where Font, Borders and Interior write: the cells of a range or the format of a style.
class TFormatTarget {
  public:
    virtual ~TFormatTarget() = default;
    /// Calls `change` with each format and the cell's 0-based column and row (-1, -1 for a style).
    virtual void Modify(const std::function<void(TsCellFormat&, int col, int row)>& change) = 0;
    /// The format of the first cell, or the style's.
    virtual TsCellFormat Read() const = 0;
    virtual bool IsStyle() const = 0;
    virtual TsCellRange Cells() const { return {}; }
};

TAutoObjectRef MakeFont(std::shared_ptr<TFormatTarget> target);
TAutoObjectRef MakeBorder(std::shared_ptr<TFormatTarget> target, std::int32_t index, bool allSides);
TAutoObjectRef MakeInterior(std::shared_ptr<TFormatTarget> target);
TAutoObjectRef MakeRange(std::shared_ptr<TBook> book, TSheet* sheet, TsCellRange cells, const TNumberFormat* fmt);
TAutoObjectRef MakeStyle(std::shared_ptr<TBook> book, std::shared_ptr<TStyle> style);
TAutoObjectRef MakeStyles(std::shared_ptr<TBook> book);
TAutoObjectRef MakeWorksheet(std::shared_ptr<TBook> book, TSheet* sheet, const TNumberFormat* fmt);
/// The range object's sheet and cells, or null when `o` is no range of this stand-in.
const TsCellRange* RangeCells(const TAutoObject& o, const TSheet** sheet);

// Mapping between Excel's values and the model.
TsHorAlignment HorAlignmentOf(std::int32_t xl, bool& known);
std::int32_t XlHorAlignment(TsHorAlignment a);
TsVertAlignment VertAlignmentOf(std::int32_t xl, bool& known);
std::int32_t XlVertAlignment(TsVertAlignment a);

} // namespace vm::automation::excel
