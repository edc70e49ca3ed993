// Worksheet, Range, Styles and Style objects of the Excel stand-in. A value assigned as text is
// stored as a number when the whole text reads as one in the stand-in's number format, as
// Excel does with typed text, so that number formats apply; a leading apostrophe keeps it text.
// Applying a style copies its format onto the cells and remembers the style's name per cell.

#include "automation/ExcelStandInImpl.h"

#include "base/TextCodec.h"
#include "sheet/writers/SpreadsheetWriter.h"

#include <algorithm>

namespace vm::automation::excel {

namespace {

// The product is taken in 64 bits, so a whole-sheet range cannot overflow int.
std::int64_t CellCount(const TsCellRange& r)
{
    return static_cast<std::int64_t>(r.ColCount()) * r.RowCount();
}

// Formats a rectangle of one sheet. It holds the sheet by raw pointer, so the sheet must outlive
// every Font, Border or Interior made over it.
class TRangeTarget : public TFormatTarget {
  public:
    TRangeTarget(TSheet* sheet, TsCellRange r) : FSheet(sheet), FR(r) {}
    void Modify(const std::function<void(TsCellFormat&, int, int)>& change) override
    {
        // The cap is checked before any cell is touched, so an oversized range fails without
        // partial formatting.
        if (CellCount(FR) > kMaxTouchedCells)
            throw EAutomationError(TAutoErrorKind::InvalidArgument, "Range",
                                   "Range: " + std::to_string(CellCount(FR)) + " cells are too many to format");
        // Each cell is read, changed and written back on its own. Border masks and other changes
        // therefore see that cell's existing format, and mixed formats are not flattened.
        for (int row = FR.Row1; row <= FR.Row2; ++row)
            for (int col = FR.Col1; col <= FR.Col2; ++col) {
                TsCellFormat f = FSheet->Sheet.CellFormat(col, row);
                change(f, col, row);
                FSheet->Sheet.WriteCellFormat({col, row, col, row}, f);
            }
        FSheet->Book->Dirty = true;
    }
    // Getters report only the top-left cell, even when the range holds mixed formats.
    TsCellFormat Read() const override { return FSheet->Sheet.CellFormat(FR.Col1, FR.Row1); }
    bool IsStyle() const override { return false; }
    TsCellRange Cells() const override { return FR; }

  private:
    TSheet* FSheet;
    TsCellRange FR;
};

// Formats a style's single format; the shared pointers keep the book and the style alive as long
// as any object made over it.
class TStyleTarget : public TFormatTarget {
  public:
    TStyleTarget(std::shared_ptr<TBook> book, std::shared_ptr<TStyle> style)
        : FBook(std::move(book)), FStyle(std::move(style))
    {
    }
    void Modify(const std::function<void(TsCellFormat&, int, int)>& change) override
    {
        // -1, -1 stand for "no cell"; TBorder::Apply uses IsStyle to avoid reading them, and the
        // other changes ignore them.
        change(FStyle->Format, -1, -1);
        FBook->Dirty = true;
    }
    TsCellFormat Read() const override { return FStyle->Format; }
    bool IsStyle() const override { return true; }

  private:
    std::shared_ptr<TBook> FBook;
    std::shared_ptr<TStyle> FStyle;
};

/// Ranges and styles: both have alignment, wrap and number format.
class TFormatObject : public TAutoObject {
  protected:
    using TAutoObject::TAutoObject;
    // The horizontal alignment getter comes from the caller. `onHorAlign`, when given, receives
    // the raw Excel constant only after Modify has succeeded.
    void DefineCellFormatMembers(const std::shared_ptr<TFormatTarget>& t, std::function<void(std::int32_t)> onHorAlign,
                                 std::function<std::int32_t()> horAlign)
    {
        DefineProperty(
            "HorizontalAlignment", [horAlign](TAutoArgs) -> TAutoValue { return horAlign(); },
            [this, t, onHorAlign](TAutoArgs, const TAutoValue& v) {
                const std::int32_t xl = ArgInt("HorizontalAlignment", v);
                bool known = false;
                const TsHorAlignment a = HorAlignmentOf(xl, known);
                // The value is checked before Modify, so an unknown alignment changes no cell.
                if (!known)
                    Fail(TAutoErrorKind::InvalidArgument, "HorizontalAlignment",
                         "alignment " + std::to_string(xl) + " is not one of 1, -4131, -4108, -4152, 7");
                t->Modify([a](TsCellFormat& f, int, int) { f.HorAlignment = a; });
                if (onHorAlign)
                    onHorAlign(xl);
            });
        DefineProperty(
            "VerticalAlignment", [t](TAutoArgs) -> TAutoValue { return XlVertAlignment(t->Read().VertAlignment); },
            [this, t](TAutoArgs, const TAutoValue& v) {
                const std::int32_t xl = ArgInt("VerticalAlignment", v);
                bool known = false;
                const TsVertAlignment a = VertAlignmentOf(xl, known);
                if (!known)
                    Fail(TAutoErrorKind::InvalidArgument, "VerticalAlignment",
                         "alignment " + std::to_string(xl) + " is not one of -4160, -4108, -4107");
                t->Modify([a](TsCellFormat& f, int, int) { f.VertAlignment = a; });
            });
        DefineProperty(
            "WrapText", [t](TAutoArgs) -> TAutoValue { return t->Read().WordWrap; },
            [this, t](TAutoArgs, const TAutoValue& v) {
                const bool on = ArgBool("WrapText", v);
                t->Modify([on](TsCellFormat& f, int, int) { f.WordWrap = on; });
            });
        DefineProperty(
            "NumberFormat",
            [t](TAutoArgs) -> TAutoValue {
                // An empty number format reads as "General", and the setter stores "General" in
                // any ASCII case as empty, so both forms round-trip.
                const std::string nf = t->Read().NumberFormat;
                return Utf8ToUtf16(nf.empty() ? "General" : nf);
            },
            [this, t](TAutoArgs, const TAutoValue& v) {
                std::string nf = Utf16ToUtf8(ArgText("NumberFormat", v));
                if (LowerAscii(nf) == "general")
                    nf.clear();
                t->Modify([&nf](TsCellFormat& f, int, int) { f.NumberFormat = nf; });
            });
    }
};

// MakeStyle builds a new object on each call, but all of them share one TStyle, so changes made
// through one are seen through the others.
class TStyleObject : public TFormatObject {
  public:
    TStyleObject(std::shared_ptr<TBook> book, std::shared_ptr<TStyle> style)
        : TFormatObject("Style"), FStyle(style), FT(std::make_shared<TStyleTarget>(book, style))
    {
        DefineProperty(
            "Name", [this](TAutoArgs) -> TAutoValue { return Utf8ToUtf16(FStyle->Name); }, nullptr);
        DefineProperty(
            "Font", [this](TAutoArgs) -> TAutoValue { return MakeFont(FT); }, nullptr);
        DefineProperty(
            "Interior", [this](TAutoArgs) -> TAutoValue { return MakeInterior(FT); }, nullptr);
        DefineProperty(
            "Borders",
            [this](TAutoArgs a) -> TAutoValue {
                ExpectArgs("Borders", a, 0, 1);
                // Without an argument the object covers all sides, and the 0 index is never looked
                // at; with one argument the index must name a side of a style.
                return MakeBorder(FT, a.empty() ? 0 : ArgInt("Borders", a[0]), a.empty());
            },
            nullptr);
        // A style reports the exact constant last assigned, kept in HorAlignXl; the value is not
        // worked out from Format, which stores only the mapped alignment.
        DefineCellFormatMembers(
            FT, [this](std::int32_t xl) { FStyle->HorAlignXl = xl; }, [this] { return FStyle->HorAlignXl; });
    }

  private:
    std::shared_ptr<TStyle> FStyle;
    std::shared_ptr<TFormatTarget> FT;
};

class TStylesObject : public TAutoObject {
  public:
    explicit TStylesObject(std::shared_ptr<TBook> book) : TAutoObject("Styles"), FBook(std::move(book))
    {
        DefineMethod("Add", [this](TAutoArgs a) -> TAutoValue {
            ExpectArgs("Add", a, 1, 2);
            // Only the first argument is read, as the name.
            const std::string name = Utf16ToUtf8(ArgText("Add", a[0]));
            if (name.empty())
                Fail(TAutoErrorKind::InvalidArgument, "Add", "a style needs a name");
            // FindStyle compares without case, so "normal" is refused when "Normal" exists.
            if (FBook->FindStyle(name))
                Fail(TAutoErrorKind::InvalidArgument, "Add", "a style named \"" + name + "\" exists already");
            auto style = std::make_shared<TStyle>();
            style->Name = name;
            // This needs at least one style in the list; only the format is copied, not
            // HorAlignXl.
            style->Format = FBook->Styles.front()->Format; // a new style starts as Normal
            // Appended last, so Count grows by one and the lookups, which scan in order, still
            // find earlier styles first.
            FBook->Styles.push_back(style);
            FBook->Dirty = true;
            return MakeStyle(FBook, style);
        });
        DefineProperty(
            "Item",
            [this](TAutoArgs a) -> TAutoValue {
                ExpectArgs("Item", a, 1, 1);
                const std::string name = Utf16ToUtf8(ArgText("Item", a[0]));
                // The same case-blind match as FindStyle, but it hands back the shared TStyle that
                // MakeStyle needs; Fail does not return, so no value follows the loop.
                for (const auto& s : FBook->Styles)
                    if (LowerAscii(s->Name) == LowerAscii(name))
                        return MakeStyle(FBook, s);
                Fail(TAutoErrorKind::InvalidArgument, "Item", "no style named \"" + name + "\"");
            },
            nullptr);
        DefineProperty(
            "Count", [this](TAutoArgs) -> TAutoValue { return static_cast<std::int32_t>(FBook->Styles.size()); },
            nullptr);
    }

  private:
    std::shared_ptr<TBook> FBook;
};

// A rectangle on one sheet. Its own copy of the number format is used to read typed text as
// numbers.
class TRangeObject : public TFormatObject {
  public:
    TRangeObject(std::shared_ptr<TBook> book, TSheet* sheet, TsCellRange r, TNumberFormat fmt)
        : TFormatObject("Range"), FBook(std::move(book)), FSheet(sheet), FR(r), FFmt(std::move(fmt)),
          FT(std::make_shared<TRangeTarget>(sheet, r))
    {
        // Value reads only the top-left cell but writes the same value into every cell of the
        // range.
        DefineProperty(
            "Value", [this](TAutoArgs) -> TAutoValue { return ReadValue(FR.Col1, FR.Row1); },
            [this](TAutoArgs, const TAutoValue& v) { WriteValues(FR, v, "Value"); });
        // With no arguments this object is returned itself. With two, (row, col) count from 1 from
        // the top-left corner and may lie outside the range: for B2:C3, Item(1, 1) is B2 and
        // Item(3, 3) is D4.
        const auto item = [this](TAutoArgs a) -> TAutoValue {
            if (a.empty())
                return shared_from_this();
            ExpectArgs("Item", a, 2, 2);
            return MakeRange(FBook, FSheet, Cell(ArgInt("Item", a[0]), ArgInt("Item", a[1])), &FFmt);
        };
        DefineProperty("Item", item, [this](TAutoArgs a, const TAutoValue& v) {
            ExpectArgs("Item", a, 2, 2);
            WriteValues(Cell(ArgInt("Item", a[0]), ArgInt("Item", a[1])), v, "Item");
        });
        // Cells shares Item's getter but cannot be assigned.
        DefineProperty("Cells", item, nullptr);
        DefineProperty(
            "Style",
            [this](TAutoArgs) -> TAutoValue {
                // Without a remembered name the first style is used. The remembered name is
                // matched with exact case, and the first style is also returned when no style
                // matches.
                const auto it = FSheet->StyleOf.find(TSheet::Key(FR.Col1, FR.Row1));
                for (const auto& s : FBook->Styles)
                    if (s->Name == (it == FSheet->StyleOf.end() ? FBook->Styles.front()->Name : it->second))
                        return MakeStyle(FBook, s);
                return MakeStyle(FBook, FBook->Styles.front());
            },
            [this](TAutoArgs, const TAutoValue& v) { ApplyStyle(v); });
        DefineMethod("Merge", [this](TAutoArgs a) -> TAutoValue {
            ExpectArgs("Merge", a, 0, 1);
            // Merge(True) merges each row of the range on its own; no argument, or False, merges
            // the whole rectangle as one area.
            if (!a.empty() && ArgBool("Merge", a[0]))
                for (int row = FR.Row1; row <= FR.Row2; ++row)
                    FSheet->Sheet.MergeCells({FR.Col1, row, FR.Col2, row});
            else
                FSheet->Sheet.MergeCells(FR);
            FBook->Dirty = true;
            return {};
        });
        DefineMethod("UnMerge", [this](TAutoArgs) -> TAutoValue {
            Unmerge();
            return {};
        });
        DefineProperty(
            "MergeCells",
            [this](TAutoArgs) -> TAutoValue {
                // True only when the merged area holding the top-left cell is exactly this range;
                // a range inside a larger merge reads False.
                const auto m = FSheet->Sheet.FindMergedRange(FR.Col1, FR.Row1);
                return m && *m == FR;
            },
            [this](TAutoArgs, const TAutoValue& v) {
                if (ArgBool("MergeCells", v))
                    FSheet->Sheet.MergeCells(FR);
                else
                    Unmerge();
                FBook->Dirty = true;
            });
        DefineProperty(
            "Borders",
            [this](TAutoArgs a) -> TAutoValue {
                ExpectArgs("Borders", a, 0, 1);
                return MakeBorder(FT, a.empty() ? 0 : ArgInt("Borders", a[0]), a.empty());
            },
            nullptr);
        DefineProperty(
            "Interior", [this](TAutoArgs) -> TAutoValue { return MakeInterior(FT); }, nullptr);
        DefineProperty(
            "Font", [this](TAutoArgs) -> TAutoValue { return MakeFont(FT); }, nullptr);
        DefineProperty(
            "ColumnWidth",
            [this](TAutoArgs) -> TAutoValue { return ExcelColumnWidthOfPx(FSheet->Sheet.ColWidthPx(FR.Col1)); },
            [this](TAutoArgs, const TAutoValue& v) {
                const double chars = ArgDouble("ColumnWidth", v);
                // The negated test also rejects NaN. One converted pixel width is then set on
                // every column of the range.
                if (!(chars >= 0 && chars <= 255))
                    Fail(TAutoErrorKind::InvalidArgument, "ColumnWidth", DescribeValue(v) + " is not in [0, 255]");
                for (int col = FR.Col1; col <= FR.Col2; ++col)
                    FSheet->Sheet.SetColWidthPx(col, ExcelColumnWidthPx(chars));
                FBook->Dirty = true;
            });
        DefineProperty(
            "RowHeight", [this](TAutoArgs) -> TAutoValue { return FSheet->Sheet.RowHeightPx(FR.Row1) * kPointsPerPx; },
            [this](TAutoArgs, const TAutoValue& v) {
                const double pt = ArgDouble("RowHeight", v);
                if (!(pt >= 0 && pt <= 409))
                    Fail(TAutoErrorKind::InvalidArgument, "RowHeight", DescribeValue(v) + " is not in [0, 409]");
                for (int row = FR.Row1; row <= FR.Row2; ++row)
                    FSheet->Sheet.SetRowHeightPx(row, pt / kPointsPerPx);
                FBook->Dirty = true;
            });
        // A range reports the alignment of its top-left cell, mapped back from the format, so
        // HorizontalAlignment reads xlGeneral after xlGeneral is set.
        DefineCellFormatMembers(FT, nullptr, [this] { return XlHorAlignment(FT->Read().HorAlignment); });
        DefineProperty(
            "Row", [this](TAutoArgs) -> TAutoValue { return FR.Row1 + 1; }, nullptr);
        DefineProperty(
            "Column", [this](TAutoArgs) -> TAutoValue { return FR.Col1 + 1; }, nullptr);
    }

    TSheet* Sheet() const { return FSheet; }
    const TsCellRange& Cells() const { return FR; }

  private:
    // Cell (row, col) counted from 1 from the range's top-left corner.
    TsCellRange Cell(std::int32_t row, std::int32_t col) const
    {
        // The arithmetic is 64-bit, so extreme int32 arguments cannot overflow. Zero or negative
        // indexes step up or left: row 0 from a range starting at zero-based row 5 gives row 4.
        const std::int64_t r = std::int64_t{FR.Row1} + row - 1;
        const std::int64_t c = std::int64_t{FR.Col1} + col - 1;
        if (r < 0 || r >= kMaxRows || c < 0 || c >= kMaxCols)
            Fail(TAutoErrorKind::InvalidArgument, "Item",
                 "cell (" + std::to_string(row) + ", " + std::to_string(col) + ") lies outside the sheet");
        return {static_cast<int>(c), static_cast<int>(r), static_cast<int>(c), static_cast<int>(r)};
    }

    TAutoValue ReadValue(int col, int row) const
    {
        // A missing cell, and any cell that is neither text nor number, reads as empty. Booleans
        // come back as the text "TRUE" or "FALSE", because that is how they are written.
        const TsCell* cell = FSheet->Sheet.FindCell(col, row);
        if (!cell)
            return {};
        if (const auto* t = cell->Text())
            return Utf8ToUtf16(*t);
        if (const auto* d = cell->Number())
            return *d;
        return {};
    }

    void WriteValues(const TsCellRange& r, const TAutoValue& v, std::string_view member)
    {
        // Both checks run before any cell is written, so a refused value leaves the range
        // unchanged.
        if (CellCount(r) > kMaxTouchedCells)
            Fail(TAutoErrorKind::InvalidArgument, member, std::to_string(CellCount(r)) + " cells are too many to fill");
        if (std::holds_alternative<TAutoObjectRef>(v))
            Fail(TAutoErrorKind::TypeMismatch, member, DescribeValue(v) + " is no cell value");
        for (int row = r.Row1; row <= r.Row2; ++row)
            for (int col = r.Col1; col <= r.Col2; ++col)
                WriteValue(col, row, v);
        FBook->Dirty = true;
    }

    void WriteValue(int col, int row, const TAutoValue& v)
    {
        TsWorksheet& s = FSheet->Sheet;
        if (const auto* b = std::get_if<bool>(&v))
            s.WriteText(col, row, *b ? "TRUE" : "FALSE");
        else if (const auto* i = std::get_if<std::int32_t>(&v))
            s.WriteNumber(col, row, *i);
        else if (const auto* d = std::get_if<double>(&v))
            s.WriteNumber(col, row, *d);
        else if (const auto* t = std::get_if<std::u16string>(&v)) {
            std::string text = Utf16ToUtf8(*t);
            // A leading apostrophe is dropped and the rest is kept verbatim as text, so "'12"
            // stores the text "12".
            if (!text.empty() && text.front() == '\'') {
                s.WriteText(col, row, text.substr(1));
                return;
            }
            // Blank or all-space text is not parsed. Other text becomes a number only when
            // StrToFloatEx reads the whole of it in the range's format; on EConvertError it falls
            // through and stays text.
            if (!TrimText(text).empty()) {
                try {
                    s.WriteNumber(col, row, StrToFloatEx(text, FFmt));
                    return;
                } catch (const EConvertError&) {
                    // not a number: stays text
                }
            }
            // Text is stored as given, without trimming.
            s.WriteText(col, row, std::move(text));
        } else
            s.WriteBlank(col, row);
    }

    void ApplyStyle(const TAutoValue& v)
    {
        std::string name;
        // A Style object gives its name through its Name property; any other value goes through
        // ArgText as text.
        if (const auto* o = std::get_if<TAutoObjectRef>(&v); o && *o && (*o)->TypeName() == "Style")
            name = Utf16ToUtf8(std::get<std::u16string>((*o)->Get("Name")));
        else
            name = Utf16ToUtf8(ArgText("Style", v));
        const TStyle* style = FBook->FindStyle(name);
        if (!style)
            Fail(TAutoErrorKind::InvalidArgument, "Style", "no style named \"" + name + "\" in the workbook");
        // The format is copied before Modify, which replaces each cell's whole format with it.
        // Modify can throw on too many cells, and it runs before StyleOf is touched.
        const TsCellFormat format = style->Format;
        FT->Modify([&format](TsCellFormat& f, int, int) { f = format; });
        for (int row = FR.Row1; row <= FR.Row2; ++row)
            for (int col = FR.Col1; col <= FR.Col2; ++col)
                FSheet->StyleOf[TSheet::Key(col, row)] = style->Name;
    }

    void Unmerge()
    {
        // Each cell of the range is unmerged in turn, and the book is marked dirty even when
        // nothing was merged.
        for (int row = FR.Row1; row <= FR.Row2; ++row)
            for (int col = FR.Col1; col <= FR.Col2; ++col)
                FSheet->Sheet.UnmergeCells(col, row);
        FBook->Dirty = true;
    }

    std::shared_ptr<TBook> FBook;
    TSheet* FSheet;
    TsCellRange FR;
    TNumberFormat FFmt;
    std::shared_ptr<TFormatTarget> FT;
};

/// "A1" (or "$A$1") as a cell, zero-based; false when it is no cell reference.
bool ParseA1(std::string_view s, int& col, int& row)
{
    // An optional '$' may precede the letters and the digits. Letters count in base 26 with A as
    // 1, so "AB" is 1 * 26 + 2 = 28, which is zero-based column 27.
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$')
        ++i;
    std::int64_t c = 0, r = 0;
    const std::size_t letters = i;
    // The cap on `c` stops the loop once the value passes kMaxCols, so long letter runs cannot
    // overflow; `| 0x20` lower-cases an ASCII letter.
    for (; i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z')) && c <= kMaxCols; ++i)
        c = c * 26 + ((s[i] | 0x20) - 'a' + 1);
    if (i == letters)
        return false;
    if (i < s.size() && s[i] == '$')
        ++i;
    const std::size_t digits = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && r <= kMaxRows; ++i)
        r = r * 10 + (s[i] - '0');
    // Refused when no digits follow, characters trail, or either part falls outside the sheet;
    // "A0" fails on r < 1.
    if (i == digits || i != s.size() || c < 1 || c > kMaxCols || r < 1 || r > kMaxRows)
        return false;
    col = static_cast<int>(c - 1);
    row = static_cast<int>(r - 1);
    return true;
}

class TWorksheetObject : public TAutoObject {
  public:
    TWorksheetObject(std::shared_ptr<TBook> book, TSheet* sheet, TNumberFormat fmt)
        : TAutoObject("Worksheet"), FBook(std::move(book)), FSheet(sheet), FFmt(std::move(fmt))
    {
        DefineProperty(
            "Name", [this](TAutoArgs) -> TAutoValue { return Utf8ToUtf16(FSheet->Name); },
            [this](TAutoArgs, const TAutoValue& v) {
                const std::string name = Utf16ToUtf8(ArgText("Name", v));
                // The limit counts UTF-8 bytes, since `name` is the UTF-8 form.
                if (name.empty() || name.size() > 31)
                    Fail(TAutoErrorKind::InvalidArgument, "Name", "a sheet name has 1 to 31 characters");
                FSheet->Name = name;
                // The object's name and the worksheet model's name are kept the same.
                FSheet->Sheet.Name = name;
                FBook->Dirty = true;
            });
        DefineProperty(
            "Cells",
            [this](TAutoArgs a) -> TAutoValue {
                // Without arguments this gives the whole sheet. With two it delegates to that
                // range's Item, so (row, col) are one-based sheet coordinates.
                const TAutoObjectRef all = MakeRange(FBook, FSheet, {0, 0, kMaxCols - 1, kMaxRows - 1}, &FFmt);
                if (a.empty())
                    return all;
                ExpectArgs("Cells", a, 2, 2);
                return all->Get("Item", a);
            },
            nullptr);
        DefineProperty(
            "Range",
            [this](TAutoArgs a) -> TAutoValue {
                // Two corners give their bounding box, so Range("C3", "A1") covers A1:C3.
                ExpectArgs("Range", a, 1, 2);
                TsCellRange r = Corner(a[0]);
                if (a.size() == 2) {
                    const TsCellRange b = Corner(a[1]);
                    r = {std::min(r.Col1, b.Col1), std::min(r.Row1, b.Row1), std::max(r.Col2, b.Col2),
                         std::max(r.Row2, b.Row2)};
                }
                return MakeRange(FBook, FSheet, r, &FFmt);
            },
            nullptr);
    }

  private:
    TsCellRange Corner(const TAutoValue& v) const
    {
        // A Range object is accepted as a corner only when it lies on this sheet; its whole
        // rectangle is used.
        if (const auto* o = std::get_if<TAutoObjectRef>(&v); o && *o) {
            const TSheet* sheet = nullptr;
            const TsCellRange* r = RangeCells(**o, &sheet);
            if (!r)
                Fail(TAutoErrorKind::TypeMismatch, "Range", DescribeValue(v) + " is no range");
            if (sheet != FSheet)
                Fail(TAutoErrorKind::InvalidArgument, "Range", "the cells lie on another sheet");
            return *r;
        }
        const std::string text = Utf16ToUtf8(ArgText("Range", v));
        const std::size_t colon = text.find(':');
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        // A single reference copies its cell into both corners through the comma expression;
        // "A1:B2" parses each side of the colon.
        const bool ok = colon == std::string::npos ? ParseA1(text, c1, r1) && (c2 = c1, r2 = r1, true)
                                                   : ParseA1(std::string_view(text).substr(0, colon), c1, r1) &&
                                                         ParseA1(std::string_view(text).substr(colon + 1), c2, r2);
        if (!ok)
            Fail(TAutoErrorKind::InvalidArgument, "Range", "\"" + text + "\" is no cell reference");
        // The corners are sorted, so "B2:A1" is the same rectangle as A1:B2.
        return {std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
    }

    std::shared_ptr<TBook> FBook;
    TSheet* FSheet;
    TNumberFormat FFmt;
};

} // namespace

// `fmt` must not be null; the new range keeps its own copy of the format.
TAutoObjectRef MakeRange(std::shared_ptr<TBook> book, TSheet* sheet, TsCellRange cells, const TNumberFormat* fmt)
{
    return std::make_shared<TRangeObject>(std::move(book), sheet, cells, *fmt);
}

TAutoObjectRef MakeStyle(std::shared_ptr<TBook> book, std::shared_ptr<TStyle> style)
{
    return std::make_shared<TStyleObject>(std::move(book), std::move(style));
}

TAutoObjectRef MakeStyles(std::shared_ptr<TBook> book)
{
    return std::make_shared<TStylesObject>(std::move(book));
}

TAutoObjectRef MakeWorksheet(std::shared_ptr<TBook> book, TSheet* sheet, const TNumberFormat* fmt)
{
    return std::make_shared<TWorksheetObject>(std::move(book), sheet, *fmt);
}

// Gives nullptr for any object that is not a range, and writes `*sheet` only on success. The
// pointer returned points into the range object and is valid only while that object lives.
const TsCellRange* RangeCells(const TAutoObject& o, const TSheet** sheet)
{
    const auto* r = dynamic_cast<const TRangeObject*>(&o);
    if (!r)
        return nullptr;
    *sheet = r->Sheet();
    return &r->Cells();
}

} // namespace vm::automation::excel
