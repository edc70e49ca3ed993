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
#include <stdexcept>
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

/// The numbers of one result row, by field; absent where the field is empty. They are kept in
/// field order, at most kMaxResultRowNumbers of them (a station row has five, a line row seven):
/// 64 bytes a row.
inline constexpr std::size_t kMaxResultRowNumbers = 7;
class TResultNumbers {
  public:
    // const: `row.Values[f] = v` must not compile as an assignment to a copy.
    const std::optional<double> operator[](std::size_t field) const
    {
        const std::size_t slot = field < kResultRowFieldCount ? Nibble(field) : kNone;
        if (slot == kNone)
            return std::nullopt;
        return FNumbers[slot];
    }
    const std::optional<double> operator[](TResultField f) const { return (*this)[FieldIndex(f)]; }

    /// Adds the number of field `f`, which must come after every field added before it and find
    /// room (std::logic_error otherwise): the row is written from left to right.
    void Add(TResultField f, double v)
    {
        const std::size_t field = FieldIndex(f);
        const std::size_t count = Nibble(kCount);
        if (field < Nibble(kEnd) || count == kMaxResultRowNumbers)
            throw std::logic_error("result row numbers added out of order or past seven");
        FNumbers[count] = v;
        // The field's four bits go from kNone to `count`; the count and the end are written anew.
        FSlots = ((FSlots ^ (std::uint64_t{kNone ^ count} << (4 * field))) & kFieldBits) |
                 (std::uint64_t{count + 1} << (4 * kCount)) | (std::uint64_t{field + 1} << (4 * kEnd));
    }

  private:
    static constexpr std::size_t kNone = 0xF;
    // FSlots holds four bits per field (where its number is, or kNone), then these two.
    static constexpr std::size_t kCount = kResultRowFieldCount; ///< numbers held
    static constexpr std::size_t kEnd = kCount + 1;             ///< one past the last field added

    static constexpr std::uint64_t kFieldBits = (std::uint64_t{1} << (4 * kResultRowFieldCount)) - 1;

    std::size_t Nibble(std::size_t i) const { return (FSlots >> (4 * i)) & kNone; }

    std::array<double, kMaxResultRowNumbers> FNumbers{};
    std::uint64_t FSlots = kFieldBits; // no field, count 0, end 0
};
static_assert(sizeof(TResultNumbers) == 64);

/// A result row as numbers: each value exactly the one its row field reads as (already rounded to
/// the field's decimals), absent where the field is empty. Outputs show these without reading
/// the row text back.
struct TResultValues {
    std::string Station; ///< empty on a link's row
    TResultNumbers Values;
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
