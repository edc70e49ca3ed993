#pragma once
// Reader of the headers of older-version project files (format below 2.0): the application
// header, the 8-bit project information and the UTM block with its 80-bit values, read from an
// open file descriptor. The program uses it through the project file reader; the library
// qzconvert32 exports the four module functions at the end of this header.
//
// Older layout, from the start of the file: application header (1290 bytes), project
// information (1296), UTM block (56), grid lines from 2642. Nothing here throws.

#include "model/Records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

inline constexpr std::size_t kOldStartByteNo = 2642; ///< first byte of the grid lines

/// The older application header has exactly the current layout.
using TVornakelMaxAppHeader = TVornakelMaxAppHeaderPacked;

/// Older project information (1296 bytes): short strings of 8-bit code page 874 text, padded
/// the way the older program's compiler aligned them.
struct TVornakelMaxInfoHeader {
    static constexpr std::size_t kSize = 1296;
    static constexpr std::size_t kTextCapacity = 128;
    enum Field : int {
        szProjectName,
        szOrganization,
        szLocation,
        szTraverseNo,
        szTraverseDate,
        szLoopNo,
        szStartStation,
        szStopStation,
    };
    static constexpr std::size_t kFlagOffset = 1032;
    static constexpr std::size_t kDatumIndexOffset = 1036;
    static constexpr std::size_t kEllipsoidIndexOffset = 1040;
    static constexpr std::size_t kUserSemiOffset = 1048;
    static constexpr std::size_t kUserFlatOffset = 1056;
    static constexpr std::size_t kReserved1Offset = 1064; ///< capacity 102
    static constexpr std::size_t kReserved1Capacity = 102;
    static constexpr std::size_t kReserved2Offset = 1167; ///< capacity 128
    static constexpr std::size_t kReserved2Capacity = 128;

    std::array<std::uint8_t, kSize> bytes{};
    bool operator==(const TVornakelMaxInfoHeader&) const = default;

    static constexpr std::size_t Offset(Field f) { return static_cast<std::size_t>(f) * (kTextCapacity + 1); }
    /// Raw code page 874 bytes of a text field; a length byte above 128 reads as 128.
    std::string Text(Field f) const { return ShortString(Offset(f), kTextCapacity); }
    void SetText(Field f, std::string_view cp874) { SetShortString(Offset(f), kTextCapacity, cp874); }
    std::uint8_t FDisplayMinusAngleSep() const { return bytes[kFlagOffset]; } ///< raw Boolean byte
    std::int32_t cDatumIndex() const;
    std::int32_t cEllipsoidIndex() const;
    double dUserSemi() const;
    double dUserFlat() const;
    std::string szReserved1() const { return ShortString(kReserved1Offset, kReserved1Capacity); }
    std::string szReserved2() const { return ShortString(kReserved2Offset, kReserved2Capacity); }

    std::string ShortString(std::size_t off, std::size_t cap) const;
    void SetShortString(std::size_t off, std::size_t cap, std::string_view text);
};

/// The UTM block as stored (56 bytes): two Boolean bytes, then three 80-bit values at 8, 24, 40.
struct TUTMProjectionBytes {
    static constexpr std::size_t kSize = 56;
    static constexpr std::size_t kMeanElevationOffset = 8;
    static constexpr std::size_t kScaleFactorOffset = 24;
    static constexpr std::size_t kMeanLatitudeOffset = 40;
    std::array<std::uint8_t, kSize> bytes{};
};

/// What the last call of ReadOldTraverseFile found.
enum class TOldReadStatus {
    Ok,
    NoHandle,       ///< handle 0 or below: nothing read, the previous result stands
    ReadError,      ///< the system reported an error
    ShortFile,      ///< fewer than 2642 bytes: the headers are incomplete
    NoSignature,    ///< product name or copyright line differs
    NonFiniteValue, ///< an 80-bit UTM value is infinite, NaN or beyond the range of a double
};

struct TOldReadOutcome {
    bool ReadFinished = false; ///< the function's result
    TOldReadStatus status = TOldReadStatus::Ok;
    std::string_view detail; ///< static text naming the field or step, for logs
};

/// What a value that cannot be converted does. KeepPrevious: the read fails and the previous
/// result stands; Forget (the library, which lets no error out): the read fails and the previous
/// result is forgotten; Pass (the program's project reader): the read succeeds with the value as
/// NaN, which the project reader resets to its default and names, as for a current file.
enum class TNonFinitePolicy { KeepPrevious, Forget, Pass };

/// The state of one loaded copy of the module: the result and records of the last read that was
/// given a handle above 0. Constant-initialised, so a global of it runs no code at load time.
class TOldVersionReader {
  public:
    constexpr TOldVersionReader() = default;

    /// Reads the headers from `hFile`'s current position. A handle of 0 or below reads nothing
    /// and returns the previous result. A file shorter than the three headers fails.
    TOldReadOutcome ReadOldTraverseFile(int hFile, TNonFinitePolicy policy = TNonFinitePolicy::KeepPrevious) noexcept;

    bool ReadFinished() const { return FReadFinished; }
    /// The getters copy only after a successful read and leave `out` untouched otherwise.
    void GetFileHeader(TVornakelMaxAppHeader& out) const noexcept;
    void GetProjInfoHeader(TVornakelMaxInfoHeader& out) const noexcept;
    void GetUTMProjection(TUTMProjectionPacked& out) const noexcept;

  private:
    bool FReadFinished = false;
    TVornakelMaxAppHeader FFileHeader{};
    TVornakelMaxInfoHeader FTraverseInfo{};
    TUTMProjectionBytes FUTMProj{};
    TUTMProjectionPacked FUTMProjPacked{};
};

/// The UTM block converted to doubles: the Boolean bytes copied, the mean elevation and mean
/// latitude rounded to 10 decimals, the scale factor to 14. Nothing when a value is not finite,
/// unless `passNonFinite`: then such a value is NaN in `Packed`, and `FailedField` names the first.
struct TUtmTransfer {
    bool Converted = false;
    TUTMProjectionPacked Packed{};
    std::string_view FailedField;
    bool Ok() const { return Converted; }
};
TUtmTransfer TransferFloatingPoint(const TUTMProjectionBytes& utm, bool passNonFinite = false) noexcept;

/// Whether the application header carries the project file signature (exact bytes).
bool HasOldSignature(const TVornakelMaxAppHeader& header) noexcept;

/// The module's own reader state: one per loaded copy (the program's and the library's).
TOldVersionReader& ModuleOldVersionReader() noexcept;

} // namespace vm
