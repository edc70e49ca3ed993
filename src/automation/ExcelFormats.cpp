// Font, Border and Interior objects of the Excel stand-in, shared by ranges and styles, and the
// mapping of Excel's enumeration values onto the worksheet model. Excel draws a border of a
// line style and a weight; the model has one line style per side, so the pair is folded into it
// (continuous: hairline, thin, medium or thick; dashed, dotted and double keep their own).

#include "automation/ExcelStandInImpl.h"

#include "base/TextCodec.h"

#include <array>

namespace vm::automation::excel {

namespace {

// Excel's default palette, colour indexes 1 to 16.
constexpr std::array<TsColor, 16> kPalette = {{
    {0, 0, 0},
    {255, 255, 255},
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 0},
    {255, 0, 255},
    {0, 255, 255},
    {128, 0, 0},
    {0, 128, 0},
    {0, 0, 128},
    {128, 128, 0},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
}};

enum class TKind { Continuous, Dash, Dot, Double };

// Folds a kind and an Excel weight into one model line style. Dashed, dotted and double ignore the
// weight. A continuous line maps hairline, medium and thick to their own styles, and every other
// weight, xlThin included, to Thin. So Combine(Dash, xlThick) gives Dashed, and the thickness is
// not kept.
TsLineStyle Combine(TKind kind, std::int32_t weight)
{
    switch (kind) {
    case TKind::Dash:
        return TsLineStyle::Dashed;
    case TKind::Dot:
        return TsLineStyle::Dotted;
    case TKind::Double:
        return TsLineStyle::Double;
    case TKind::Continuous:
        break;
    }
    switch (weight) {
    case xlHairline:
        return TsLineStyle::Hair;
    case xlMedium:
        return TsLineStyle::Medium;
    case xlThick:
        return TsLineStyle::Thick;
    default:
        return TsLineStyle::Thin;
    }
}

// Recovers the kind from a model style: only Dashed, Dotted and Double have their own kind, and
// Hair, Thin, Medium, Thick and any other style read as Continuous.
TKind KindOf(TsLineStyle s)
{
    switch (s) {
    case TsLineStyle::Dashed:
        return TKind::Dash;
    case TsLineStyle::Dotted:
        return TKind::Dot;
    case TsLineStyle::Double:
        return TKind::Double;
    default:
        return TKind::Continuous;
    }
}

// Recovers an Excel weight from a model style. Double reads as xlThick, while Dashed, Dotted and
// any unlisted style fall to xlThin. A dashed border therefore reports xlThin whatever weight was
// last assigned to it.
std::int32_t WeightOf(TsLineStyle s)
{
    switch (s) {
    case TsLineStyle::Hair:
        return xlHairline;
    case TsLineStyle::Medium:
        return xlMedium;
    case TsLineStyle::Thick:
    case TsLineStyle::Double:
        return xlThick;
    default:
        return xlThin;
    }
}

// Maps a kind back to an Excel line-style constant; Continuous, and the fall-through after the
// switch, give xlContinuous.
std::int32_t XlLineStyle(TKind k)
{
    switch (k) {
    case TKind::Dash:
        return xlDash;
    case TKind::Dot:
        return xlDot;
    case TKind::Double:
        return xlDouble;
    case TKind::Continuous:
        break;
    }
    return xlContinuous;
}

// One bit per side, shifted by the side's enum value; the border masks below are ORs of these
// bits.
constexpr std::uint8_t Bit(TsCellBorder side)
{
    return static_cast<std::uint8_t>(1U << side);
}

/// Sides of a style that a border index names; 0 for an index a style does not have.
std::uint8_t StyleSides(std::int32_t index)
{
    // Each side answers to both its xlEdge constant and its plain xlLeft, xlRight, xlTop or
    // xlBottom constant. The inside indexes give 0, because a single style format has no inner
    // lines.
    switch (index) {
    case xlEdgeLeft:
    case xlLeft:
        return Bit(TsCellBorder::West);
    case xlEdgeRight:
    case xlRight:
        return Bit(TsCellBorder::East);
    case xlEdgeTop:
    case xlTop:
        return Bit(TsCellBorder::North);
    case xlEdgeBottom:
    case xlBottom:
        return Bit(TsCellBorder::South);
    default:
        return 0;
    }
}

/// Sides of cell (col, row) of range `r` that a border index names.
std::uint8_t RangeSides(std::int32_t index, bool allSides, const TsCellRange& r, int col, int row)
{
    // With no index given, every cell of the range gets all four low bits, whatever `index` holds.
    if (allSides)
        return 0x0F;
    // Edge indexes set a bit only on cells lying on that edge of the range. For columns 2 to 4,
    // xlEdgeLeft marks West on column 2 alone.
    switch (index) {
    case xlEdgeLeft:
        return col == r.Col1 ? Bit(TsCellBorder::West) : 0;
    case xlEdgeRight:
        return col == r.Col2 ? Bit(TsCellBorder::East) : 0;
    case xlEdgeTop:
        return row == r.Row1 ? Bit(TsCellBorder::North) : 0;
    case xlEdgeBottom:
        return row == r.Row2 ? Bit(TsCellBorder::South) : 0;
    // An inner vertical line is stored on both cells beside it. For columns 2 to 4: column 2 gets
    // East, column 3 gets West and East, and column 4 gets West. A one-column range gets nothing.
    case xlInsideVertical:
        return static_cast<std::uint8_t>((col > r.Col1 ? Bit(TsCellBorder::West) : 0) |
                                         (col < r.Col2 ? Bit(TsCellBorder::East) : 0));
    case xlInsideHorizontal:
        return static_cast<std::uint8_t>((row > r.Row1 ? Bit(TsCellBorder::North) : 0) |
                                         (row < r.Row2 ? Bit(TsCellBorder::South) : 0));
    // The plain side constants fall back to StyleSides, so they mark that side on every cell of
    // the range, not only on the edge cells.
    default:
        return StyleSides(index);
    }
}

// Accepts the contiguous run of constants from xlEdgeLeft to xlInsideHorizontal, plus any constant
// that names a style side.
bool KnownRangeIndex(std::int32_t index)
{
    return (index >= xlEdgeLeft && index <= xlInsideHorizontal) || StyleSides(index) != 0;
}

// Reads the target's format (for a range, its top-left cell) and writes each change to every cell
// of the target through Modify.
class TFont : public TAutoObject {
  public:
    explicit TFont(std::shared_ptr<TFormatTarget> t) : TAutoObject("Font"), FT(std::move(t))
    {
        // Font.Style is a bit set; the getter tests only this property's bit.
        DefineProperty(
            "Bold", [this](TAutoArgs) -> TAutoValue { return (FT->Read().Font.Style & TsFontStyle::Bold) != 0; },
            [this](TAutoArgs, const TAutoValue& v) { SetStyleBit("Bold", TsFontStyle::Bold, v); });
        DefineProperty(
            "Italic", [this](TAutoArgs) -> TAutoValue { return (FT->Read().Font.Style & TsFontStyle::Italic) != 0; },
            [this](TAutoArgs, const TAutoValue& v) { SetStyleBit("Italic", TsFontStyle::Italic, v); });
        DefineProperty(
            "Size", [this](TAutoArgs) -> TAutoValue { return FT->Read().Font.Size; },
            [this](TAutoArgs, const TAutoValue& v) {
                const double pt = ArgDouble("Size", v);
                // The negated test also rejects NaN, which fails both comparisons; nothing is
                // modified when the size is refused.
                if (!(pt >= 1 && pt <= 409))
                    Fail(TAutoErrorKind::InvalidArgument, "Size", DescribeValue(v) + " is not in [1, 409] points");
                FT->Modify([pt](TsCellFormat& f, int, int) { f.Font.Size = pt; });
            });
        DefineProperty(
            "Name", [this](TAutoArgs) -> TAutoValue { return Utf8ToUtf16(FT->Read().Font.FontName); },
            [this](TAutoArgs, const TAutoValue& v) {
                const std::string name = Utf16ToUtf8(ArgText("Name", v));
                // The check runs on the UTF-8 form, so an empty UTF-16 string fails before any
                // cell changes.
                if (name.empty())
                    Fail(TAutoErrorKind::InvalidArgument, "Name", "a font needs a name");
                FT->Modify([&name](TsCellFormat& f, int, int) { f.Font.FontName = name; });
            });
    }

  private:
    // Sets or clears only `bit` in each cell's style byte and leaves the other style bits as they
    // were.
    void SetStyleBit(std::string_view member, std::uint8_t bit, const TAutoValue& v)
    {
        const bool on = ArgBool(member, v);
        FT->Modify([on, bit](TsCellFormat& f, int, int) {
            f.Font.Style = static_cast<std::uint8_t>(on ? (f.Font.Style | bit) : (f.Font.Style & ~bit));
        });
    }
    std::shared_ptr<TFormatTarget> FT;
};

// One border index of a range or style, or all four sides when FAll is set; MakeBorder has already
// checked the index.
class TBorder : public TAutoObject {
  public:
    TBorder(std::shared_ptr<TFormatTarget> t, std::int32_t index, bool allSides)
        : TAutoObject("Border"), FT(std::move(t)), FIndex(index), FAll(allSides)
    {
        DefineProperty(
            "LineStyle",
            [this](TAutoArgs) -> TAutoValue {
                const TsCellFormat f = FT->Read();
                // Reads the first side the index names; an unset bit on that side reads as no
                // line, whatever style is stored for it.
                const int side = FirstSide();
                if (!f.Border.Has(static_cast<TsCellBorder>(side)))
                    return xlLineStyleNone;
                return XlLineStyle(KindOf(f.BorderStyle[static_cast<std::size_t>(side)].LineStyle));
            },
            [this](TAutoArgs, const TAutoValue& v) {
                // The value is checked before Apply, so a refused line style changes no cell.
                // xlLineStyleNone leaves `kind` at Continuous but is handled separately per side.
                const std::int32_t ls = ArgInt("LineStyle", v);
                TKind kind = TKind::Continuous;
                switch (ls) {
                case xlContinuous:
                    break;
                case xlDash:
                    kind = TKind::Dash;
                    break;
                case xlDot:
                    kind = TKind::Dot;
                    break;
                case xlDouble:
                    kind = TKind::Double;
                    break;
                case xlLineStyleNone:
                    break;
                default:
                    Fail(TAutoErrorKind::InvalidArgument, "LineStyle",
                         "line style " + std::to_string(ls) + " is not one of 1, -4142, -4115, -4118, -4119");
                }
                Apply([&](TsCellFormat& f, TsCellBorder side) {
                    auto& st = f.BorderStyle[side];
                    // Removing a line clears only the side's bit; the stored line style stays in
                    // BorderStyle.
                    if (ls == xlLineStyleNone) {
                        f.Border.Bits = static_cast<std::uint8_t>(f.Border.Bits & ~Bit(side));
                        return;
                    }
                    // The weight is read before With sets the bit, because Has decides between the
                    // existing weight and xlThin. A thick continuous line set to xlDash becomes
                    // Dashed. Set back to xlContinuous, it becomes Thin, since WeightOf(Dashed) is
                    // xlThin.
                    const std::int32_t w = f.Border.Has(side) ? WeightOf(st.LineStyle) : xlThin;
                    f.Border = f.Border.With(side);
                    st.LineStyle = Combine(kind, w);
                });
            });
        DefineProperty(
            "Weight",
            [this](TAutoArgs) -> TAutoValue {
                // Reports the stored style of the first side even when that side's bit is clear.
                return WeightOf(FT->Read().BorderStyle[static_cast<std::size_t>(FirstSide())].LineStyle);
            },
            [this](TAutoArgs, const TAutoValue& v) {
                const std::int32_t w = ArgInt("Weight", v);
                if (w != xlHairline && w != xlThin && w != xlMedium && w != xlThick)
                    Fail(TAutoErrorKind::InvalidArgument, "Weight",
                         "weight " + std::to_string(w) + " is not one of 1, 2, -4138, 4");
                Apply([w](TsCellFormat& f, TsCellBorder side) {
                    auto& st = f.BorderStyle[side];
                    // A present side keeps its kind, so a new weight only changes continuous
                    // lines; dashed, dotted and double absorb it in Combine. An absent side starts
                    // continuous and is switched on.
                    const TKind kind = f.Border.Has(side) ? KindOf(st.LineStyle) : TKind::Continuous;
                    f.Border = f.Border.With(side);
                    st.LineStyle = Combine(kind, w);
                });
            });
    }

  private:
    // Lowest-numbered side in the index's mask, used by the getters. The inside indexes have no
    // style side and fall through to the line below.
    int FirstSide() const
    {
        const std::uint8_t sides = FAll ? 0x0F : StyleSides(FIndex);
        for (int s = 0; s < kBorderSideCount; ++s)
            if (sides & (1U << s))
                return s;
        // An inner vertical line is read from the West side, and an inner horizontal one from the
        // North side, of the format that Read returns.
        return FIndex == xlInsideVertical ? TsCellBorder::West : TsCellBorder::North;
    }
    template <class Fn> void Apply(Fn&& change)
    {
        // The target is queried once, before the loop; a style has one format and gets one fixed
        // mask, while a range mask is worked out per cell from its position.
        const bool style = FT->IsStyle();
        const TsCellRange r = FT->Cells();
        FT->Modify([&](TsCellFormat& f, int col, int row) {
            const std::uint8_t sides =
                style ? (FAll ? 0x0F : StyleSides(FIndex)) : RangeSides(FIndex, FAll, r, col, row);
            for (int s = 0; s < kBorderSideCount; ++s)
                if (sides & (1U << s))
                    change(f, static_cast<TsCellBorder>(s));
        });
    }
    std::shared_ptr<TFormatTarget> FT;
    std::int32_t FIndex;
    bool FAll;
};

// The fill is the optional Background colour; no colour means no fill.
class TInterior : public TAutoObject {
  public:
    explicit TInterior(std::shared_ptr<TFormatTarget> t) : TAutoObject("Interior"), FT(std::move(t))
    {
        DefineProperty(
            "ColorIndex",
            [this](TAutoArgs) -> TAutoValue {
                // Only an exact palette match gives an index, one above the array position: {255,
                // 0, 0} sits at position 2 and reads 3. No fill, or a colour outside the palette,
                // reads xlColorIndexNone.
                const auto bg = FT->Read().Background;
                if (bg)
                    for (std::size_t i = 0; i < kPalette.size(); ++i)
                        if (kPalette[i] == *bg)
                            return static_cast<std::int32_t>(i + 1);
                return xlColorIndexNone;
            },
            [this](TAutoArgs, const TAutoValue& v) {
                // 1 to 16 picks palette entry i - 1, so 5 gives {0, 0, 255}. xlColorIndexNone and
                // xlColorIndexAutomatic both leave `c` empty, which removes the fill.
                const std::int32_t i = ArgInt("ColorIndex", v);
                std::optional<TsColor> c;
                if (i >= 1 && i <= static_cast<std::int32_t>(kPalette.size()))
                    c = kPalette[static_cast<std::size_t>(i - 1)];
                else if (i != xlColorIndexNone && i != xlColorIndexAutomatic)
                    Fail(TAutoErrorKind::InvalidArgument, "ColorIndex",
                         "colour index " + std::to_string(i) + " is not in [1, 16], -4142 or -4105");
                FT->Modify([c](TsCellFormat& f, int, int) { f.Background = c; });
            });
        DefineProperty(
            "Pattern", [this](TAutoArgs) -> TAutoValue { return FT->Read().Background ? xlSolid : xlPatternNone; },
            [this](TAutoArgs, const TAutoValue& v) {
                // Only solid and none are accepted. Solid keeps an existing colour and adds white
                // only when there is no fill, so setting Pattern after ColorIndex does not undo
                // the colour.
                const std::int32_t p = ArgInt("Pattern", v);
                if (p != xlSolid && p != xlPatternNone)
                    Fail(TAutoErrorKind::InvalidArgument, "Pattern",
                         "pattern " + std::to_string(p) + " is not 1 (solid) or -4142 (none)");
                FT->Modify([p](TsCellFormat& f, int, int) {
                    if (p == xlPatternNone)
                        f.Background.reset();
                    else if (!f.Background)
                        f.Background = scWhite;
                });
            });
        DefineProperty(
            "PatternColorIndex", [](TAutoArgs) -> TAutoValue { return xlColorIndexAutomatic; },
            [this](TAutoArgs, const TAutoValue& v) {
                // The model has no pattern colour: a solid fill shows none.
                const std::int32_t i = ArgInt("PatternColorIndex", v);
                // The index is only range-checked; nothing is stored and Modify is not called, so
                // the target is left untouched.
                if (!(i >= 1 && i <= 16) && i != xlColorIndexNone && i != xlColorIndexAutomatic)
                    Fail(TAutoErrorKind::InvalidArgument, "PatternColorIndex",
                         "colour index " + std::to_string(i) + " is not in [1, 16], -4142 or -4105");
            });
    }

  private:
    std::shared_ptr<TFormatTarget> FT;
};

} // namespace

// Each call builds a new object over the shared target, so two Font objects of one range see each
// other's changes.
TAutoObjectRef MakeFont(std::shared_ptr<TFormatTarget> target)
{
    return std::make_shared<TFont>(std::move(target));
}

TAutoObjectRef MakeBorder(std::shared_ptr<TFormatTarget> target, std::int32_t index, bool allSides)
{
    // Without an index every target is accepted. A style takes only the indexes that name one of
    // its sides, and a range also takes the edge and inside indexes. So
    // Style.Borders(xlInsideVertical) fails here, before any object exists.
    const bool ok = allSides || (target->IsStyle() ? StyleSides(index) != 0 : KnownRangeIndex(index));
    if (!ok)
        throw EAutomationError(TAutoErrorKind::InvalidArgument, "Borders",
                               std::string(target->IsStyle() ? "Style" : "Range") + ".Borders: index " +
                                   std::to_string(index) + " names no border");
    return std::make_shared<TBorder>(std::move(target), index, allSides);
}

TAutoObjectRef MakeInterior(std::shared_ptr<TFormatTarget> target)
{
    return std::make_shared<TInterior>(std::move(target));
}

// `known` reports whether `xl` was mapped; on false the returned Default carries no meaning.
// xlGeneral and Default map to each other.
TsHorAlignment HorAlignmentOf(std::int32_t xl, bool& known)
{
    known = true;
    switch (xl) {
    case xlGeneral:
        return TsHorAlignment::Default;
    case xlLeft:
        return TsHorAlignment::Left;
    case xlCenter:
        return TsHorAlignment::Center;
    case xlCenterAcrossSelection:
        return TsHorAlignment::CenterAcross;
    case xlRight:
        return TsHorAlignment::Right;
    default:
        known = false;
        return TsHorAlignment::Default;
    }
}

// The inverse of HorAlignmentOf; Default, and the fall-through, read as xlGeneral.
std::int32_t XlHorAlignment(TsHorAlignment a)
{
    switch (a) {
    case TsHorAlignment::Left:
        return xlLeft;
    case TsHorAlignment::Center:
        return xlCenter;
    case TsHorAlignment::Right:
        return xlRight;
    case TsHorAlignment::CenterAcross:
        return xlCenterAcrossSelection;
    case TsHorAlignment::Default:
        break;
    }
    return xlGeneral;
}

// No constant maps to Default, so a cell's default vertical alignment cannot be assigned back
// through this mapping.
TsVertAlignment VertAlignmentOf(std::int32_t xl, bool& known)
{
    known = true;
    switch (xl) {
    case xlTop:
        return TsVertAlignment::Top;
    case xlCenter:
        return TsVertAlignment::Center;
    case xlBottom:
        return TsVertAlignment::Bottom;
    default:
        known = false;
        return TsVertAlignment::Default;
    }
}

// Bottom and Default both read as xlBottom, so a default cell reports bottom alignment.
std::int32_t XlVertAlignment(TsVertAlignment a)
{
    switch (a) {
    case TsVertAlignment::Top:
        return xlTop;
    case TsVertAlignment::Center:
        return xlCenter;
    case TsVertAlignment::Bottom:
    case TsVertAlignment::Default:
        break;
    }
    return xlBottom;
}

// Compares lower-cased ASCII names and returns the first match in list order, or nullptr when no
// style has the name.
TStyle* TBook::FindStyle(std::string_view name) const
{
    const std::string key = LowerAscii(name);
    for (const auto& s : Styles)
        if (LowerAscii(s->Name) == key)
            return s.get();
    return nullptr;
}

} // namespace vm::automation::excel
