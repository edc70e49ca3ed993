#pragma once
// Cell formats of a worksheet: fonts, colours, alignment, borders and number formats.
// Plain values with equality and hashing so a sheet can share one format among many cells,
// and a file writer can turn the shared formats into its style table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vm {

/// An RGB colour, each channel 0 to 255.
struct TsColor {
    std::uint8_t R = 0, G = 0, B = 0;
    friend constexpr bool operator==(TsColor, TsColor) = default;
    /// 0xRRGGBB, as file formats write it.
    constexpr std::uint32_t Rgb() const { return (std::uint32_t{R} << 16) | (std::uint32_t{G} << 8) | B; }
};

inline constexpr TsColor scBlack{0, 0, 0};
inline constexpr TsColor scWhite{255, 255, 255};
inline constexpr TsColor scSilver{192, 192, 192};
inline constexpr TsColor scNavy{0, 0, 128};
inline constexpr TsColor scMaroon{128, 0, 0};
inline constexpr TsColor scBlue{0, 0, 255};
inline constexpr TsColor scGreen{0, 128, 0};
inline constexpr TsColor scPurple{128, 0, 128};
inline constexpr TsColor scTeal{0, 128, 128};

/// Font style bits; combine with |. The names live in a scope of their own (TsFontStyle::Bold).
struct TsFontStyles {
    enum Style : std::uint8_t {
        None = 0,
        Bold = 1,
        Italic = 2,
        Underline = 4,
        StrikeOut = 8,
    };
};
using TsFontStyle = TsFontStyles::Style;

struct TsFont {
    std::string FontName = "Arial";
    double Size = 10;                       ///< points (1/72 inch)
    std::uint8_t Style = TsFontStyle::None; ///< TsFontStyle bits
    TsColor Color = scBlack;
    friend bool operator==(const TsFont&, const TsFont&) = default;
};

/// `CenterAcross`: the text of the first cell of a run is centred across that cell and the
/// empty cells to its right that carry the same alignment, without merging them.
enum class TsHorAlignment : std::uint8_t { Default, Left, Center, Right, CenterAcross };
enum class TsVertAlignment : std::uint8_t { Default, Top, Center, Bottom };

/// The sides of a cell; a side is also its index and its bit (TsCellBorder::North).
struct TsCellBorderSides {
    enum Side : std::uint8_t { North = 0, West = 1, East = 2, South = 3 };
};
using TsCellBorder = TsCellBorderSides::Side;
inline constexpr int kBorderSideCount = 4;

/// Set of border sides, one bit per TsCellBorder.
struct TsCellBorders {
    std::uint8_t Bits = 0;
    constexpr bool Has(TsCellBorder side) const { return (Bits >> side) & 1U; }
    constexpr TsCellBorders With(TsCellBorder side) const { return {static_cast<std::uint8_t>(Bits | (1U << side))}; }
    static constexpr TsCellBorders All() { return {0x0F}; }
    static constexpr TsCellBorders None() { return {0}; }
    friend constexpr bool operator==(TsCellBorders, TsCellBorders) = default;
};

enum class TsLineStyle : std::uint8_t { Thin, Medium, Dashed, Dotted, Thick, Double, Hair };

struct TsCellBorderStyle {
    TsLineStyle LineStyle = TsLineStyle::Thin;
    TsColor Color = scBlack;
    friend constexpr bool operator==(TsCellBorderStyle, TsCellBorderStyle) = default;
};

/// Everything a cell shows besides its value.
struct TsCellFormat {
    TsFont Font;
    std::optional<TsColor> Background; ///< none: no fill
    TsHorAlignment HorAlignment = TsHorAlignment::Default;
    TsVertAlignment VertAlignment = TsVertAlignment::Default;
    bool WordWrap = false;
    TsCellBorders Border;                                          ///< sides drawn
    std::array<TsCellBorderStyle, kBorderSideCount> BorderStyle{}; ///< per side, by TsCellBorder
    std::string NumberFormat; ///< spreadsheet format string ("#0.000"); empty is General
    friend bool operator==(const TsCellFormat&, const TsCellFormat&) = default;
};

std::size_t HashFormat(const TsCellFormat& f);

/// An inclusive block of cells, zero-based.
struct TsCellRange {
    int Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
    constexpr bool Contains(int col, int row) const { return col >= Col1 && col <= Col2 && row >= Row1 && row <= Row2; }
    constexpr bool Intersects(const TsCellRange& o) const
    {
        return Col1 <= o.Col2 && o.Col1 <= Col2 && Row1 <= o.Row2 && o.Row1 <= Row2;
    }
    constexpr int ColCount() const { return Col2 - Col1 + 1; }
    constexpr int RowCount() const { return Row2 - Row1 + 1; }
    friend constexpr bool operator==(TsCellRange, TsCellRange) = default;
};

enum class TsPageOrientation : std::uint8_t { Portrait, Landscape };

/// Print layout of a sheet. Lengths in millimetres; rows and columns zero-based.
struct TsPageLayout {
    TsPageOrientation Orientation = TsPageOrientation::Portrait;
    double PageWidthMm = 210; ///< A4, for portrait
    double PageHeightMm = 297;
    double LeftMarginMm = 17.78; ///< 0.7 in, the usual spreadsheet default
    double RightMarginMm = 17.78;
    double TopMarginMm = 19.05; ///< 0.75 in
    double BottomMarginMm = 19.05;
    double HeaderMarginMm = 7.62; ///< 0.3 in
    double FooterMarginMm = 7.62;
    int ScalingFactorPercent = 100; ///< used when FitToPages is off
    bool FitToPages = false;
    int FitWidthToPages = 1;  ///< 0: as many as needed
    int FitHeightToPages = 1; ///< 0: as many as needed
    std::optional<TsCellRange> PrintRange;
    std::optional<std::pair<int, int>> RepeatedRows; ///< first and last row printed on every page
    std::optional<std::pair<int, int>> RepeatedCols;
    /// Header and footer texts in the spreadsheet code syntax ("&RPage &P of &N"), indexed
    /// first page, odd pages (also all pages when not set apart), even pages.
    std::array<std::string, 3> Headers;
    std::array<std::string, 3> Footers;
    bool DifferentFirst = false;   ///< first page uses index 0
    bool DifferentOddEven = false; ///< even pages use index 2
    friend bool operator==(const TsPageLayout&, const TsPageLayout&) = default;
};

inline constexpr int kHFFirst = 0;
inline constexpr int kHFOdd = 1;
inline constexpr int kHFEven = 2;

} // namespace vm
