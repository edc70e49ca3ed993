#pragma once
// The result row: one line per result-list item, 13 fields, each ended by a TAB; numbers in the
// user's number format (angles in decimal degrees, the correction in seconds of arc, lengths
// and coordinates in metres). The computation writes it (ComputationOutput.cpp) together with
// the same row as numbers (TResultValues), which the outputs show; readers of the text split it
// with ParseResultRow and look fields up by name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vm {

/// The fields of a result row, in row order.
enum class TResultField : std::uint8_t {
    Station,
    ObservedAngle,
    CorrectionSeconds,
    AdjustedAngle,
    Azimuth,
    ObservedDistance,
    GridDistance,
    Latitude,
    Departure,
    LatitudeCorrection,
    DepartureCorrection,
    North,
    East,
};
inline constexpr std::size_t kResultRowFieldCount = 13;

/// What a field holds, for readers that show it their own way.
enum class TResultFieldKind : std::uint8_t {
    Text,       ///< the station name
    Angle,      ///< decimal degrees, shown as degree-minute-second text
    Seconds,    ///< seconds of arc
    Distance,   ///< metres: distances, latitudes, departures and their corrections
    Coordinate, ///< metres: North and East
};

inline constexpr std::array<TResultFieldKind, kResultRowFieldCount> kResultFieldKinds = {
    TResultFieldKind::Text,       TResultFieldKind::Angle,    TResultFieldKind::Seconds,  TResultFieldKind::Angle,
    TResultFieldKind::Angle,      TResultFieldKind::Distance, TResultFieldKind::Distance, TResultFieldKind::Distance,
    TResultFieldKind::Distance,   TResultFieldKind::Distance, TResultFieldKind::Distance, TResultFieldKind::Coordinate,
    TResultFieldKind::Coordinate,
};

/// The decimals a number field is written with (the station has none).
inline constexpr std::array<int, kResultRowFieldCount> kResultFieldDecimals = {0, 5, 5, 5, 5, 3, 8, 8, 8, 8, 8, 8, 8};

constexpr std::size_t FieldIndex(TResultField f)
{
    return static_cast<std::size_t>(f);
}
constexpr TResultFieldKind KindOf(TResultField f)
{
    return kResultFieldKinds[FieldIndex(f)];
}

/// A result row as numbers: each value exactly the one its row field reads as (already rounded to
/// the field's decimals), absent where the field is empty. Outputs show these without reading
/// the row text back.
struct TResultValues {
    std::string Station; ///< empty on a link's row
    std::array<std::optional<double>, kResultRowFieldCount> Values{};
};

/// A result row cut at its TABs: views into the row, which must outlive them.
struct TResultRowFields {
    std::array<std::string_view, kResultRowFieldCount> text{};
    std::size_t count = 0; ///< fields ended by a TAB; the others are empty

    std::string_view operator[](TResultField f) const { return text[FieldIndex(f)]; }
};

/// Splits `row` into at most 13 TAB-ended fields.
TResultRowFields ParseResultRow(std::string_view row);

} // namespace vm
