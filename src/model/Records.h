#pragma once
// The four records stored in a project file, kept as their exact bytes (packed, little-endian,
// IEEE doubles) so that a copy or a comparison is byte for byte and reserved fields travel
// unchanged. Typed accessors read and write the fields in place.
//
// Short strings: capacity N takes N + 1 bytes, a length byte then N bytes of 8-bit text taken as
// it stands (no code-page conversion). A length byte above N reads as N. Bytes after the text are
// written as zeros.
// UTF-16 fields: capacity N takes 2N bytes of little-endian code units, zero-filled after the
// text; a text that fills all N units has no terminator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vm {

template <std::size_t N> struct TPackedRecord {
    static constexpr std::size_t kSize = N;
    std::array<std::uint8_t, N> bytes{};

    bool operator==(const TPackedRecord&) const = default;

    std::span<const std::uint8_t, N> Bytes() const { return bytes; }
    std::span<std::uint8_t, N> Bytes() { return bytes; }

  protected:
    std::int32_t GetInt32(std::size_t off) const;
    void SetInt32(std::size_t off, std::int32_t v);
    double GetDouble(std::size_t off) const;
    void SetDouble(std::size_t off, double v);
    /// Any byte other than 0 reads as true; the raw byte stays as it is.
    bool GetBool(std::size_t off) const { return bytes[off] != 0; }
    void SetBool(std::size_t off, bool v) { bytes[off] = v ? 1 : 0; }
    std::string GetShortString(std::size_t off, std::size_t cap) const;
    /// Cuts `text` to `cap` bytes, before a UTF-8 sequence rather than through it.
    void SetShortString(std::size_t off, std::size_t cap, std::string_view text);
    std::u16string GetUtf16(std::size_t off, std::size_t cap) const;
    /// Cuts `text` to `cap` units, before a surrogate pair rather than through it.
    void SetUtf16(std::size_t off, std::size_t cap, std::u16string_view text);
};

/// Application header of the program that wrote a project file (1290 bytes): ten short strings
/// of capacity 128.
struct TVornakelMaxAppHeaderPacked : TPackedRecord<1290> {
    static constexpr std::size_t kCapacity = 128;
    enum Field : int {
        szCompanyName,
        szFileDescription,
        szFileVersion, ///< "V.R" or "V.R.P": the file's format version
        szInternalName,
        szLegalCopyright, ///< half of the project file signature
        szLegalTrademarks,
        szOriginalFileName,
        szProductName, ///< the other half of the signature
        szProductVersion,
        szComments,
    };
    static constexpr std::size_t Offset(Field f) { return static_cast<std::size_t>(f) * (kCapacity + 1); }
    std::string Get(Field f) const { return GetShortString(Offset(f), kCapacity); }
    void Set(Field f, std::string_view text) { SetShortString(Offset(f), kCapacity, text); }
};

/// Project information (8449 bytes): UTF-16 texts and the minus-sign display flag.
struct TVornakelMaxInfoHeaderPackedEx : TPackedRecord<8449> {
    enum Field : int {
        szProjectName,  ///< 512 units at 0
        szOrganization, ///< 512 units at 1024
        szLocation,     ///< 512 units at 2048
        szTraverseNo,   ///< 128 units at 3072
        szTraverseDate, ///< 128 units at 3328
        szLoopNo,       ///< 128 units at 3584
        szStartStation, ///< 128 units at 3840
        szStopStation,  ///< 128 units at 4096
        szReserved1,    ///< 2048 units at 4352
    };
    static constexpr std::size_t kFlagOffset = 8448;
    static constexpr std::size_t Offset(Field f)
    {
        constexpr std::size_t offsets[] = {0, 1024, 2048, 3072, 3328, 3584, 3840, 4096, 4352};
        return offsets[f];
    }
    static constexpr std::size_t Capacity(Field f) { return f <= szLocation ? 512 : f == szReserved1 ? 2048 : 128; }
    std::u16string Get(Field f) const { return GetUtf16(Offset(f), Capacity(f)); }
    void Set(Field f, std::u16string_view text) { SetUtf16(Offset(f), Capacity(f), text); }
    std::string GetUtf8(Field f) const;
    bool FDisplayMinusAngleSep() const { return GetBool(kFlagOffset); }
    void SetFDisplayMinusAngleSep(bool v) { SetBool(kFlagOffset, v); }
};

/// Datum and ellipsoid (534 bytes).
struct TDatumInfo : TPackedRecord<534> {
    static constexpr std::size_t kReservedCapacity = 254;
    std::int32_t cDatumIndex() const { return GetInt32(0); }
    void SetcDatumIndex(std::int32_t v) { SetInt32(0, v); }
    std::int32_t cEllipsoidIndex() const { return GetInt32(4); }
    void SetcEllipsoidIndex(std::int32_t v) { SetInt32(4, v); }
    double dUserSemi() const { return GetDouble(8); } ///< semi-major axis a, metres
    void SetdUserSemi(double v) { SetDouble(8, v); }
    double dUserFlat() const { return GetDouble(16); } ///< inverse flattening 1/f
    void SetdUserFlat(double v) { SetDouble(16, v); }
    std::string szReserved1() const { return GetShortString(24, kReservedCapacity); }
    void SetszReserved1(std::string_view v) { SetShortString(24, kReservedCapacity, v); }
    std::string szReserved2() const { return GetShortString(279, kReservedCapacity); }
    void SetszReserved2(std::string_view v) { SetShortString(279, kReservedCapacity, v); }
};

/// UTM settings (26 bytes).
struct TUTMProjectionPacked : TPackedRecord<26> {
    bool ApplyUTM() const { return GetBool(0); }
    void SetApplyUTM(bool v) { SetBool(0, v); }
    bool UseMeanElev() const { return GetBool(1); }
    void SetUseMeanElev(bool v) { SetBool(1, v); }
    double MeanElevation() const { return GetDouble(2); } ///< metres above mean sea level
    void SetMeanElevation(double v) { SetDouble(2, v); }
    double ConstantScaleFactor() const { return GetDouble(10); }
    void SetConstantScaleFactor(double v) { SetDouble(10, v); }
    double MeanLatitude() const { return GetDouble(18); } ///< degrees, carried only
    void SetMeanLatitude(double v) { SetDouble(18, v); }
};

static_assert(sizeof(TVornakelMaxAppHeaderPacked) == 1290);
static_assert(sizeof(TVornakelMaxInfoHeaderPackedEx) == 8449);
static_assert(sizeof(TDatumInfo) == 534);
static_assert(sizeof(TUTMProjectionPacked) == 26);

/// The project file signature: the two header fields a file must carry, compared exactly.
inline constexpr std::string_view kSignatureProductName = "Vornakel Max";
inline constexpr std::string_view kSignatureCopyright = "2001 by Wendrok Tallisk";

/// The program's own application header, written into every saved project file: the signature,
/// the version text "2.75" and the program's names.
TVornakelMaxAppHeaderPacked MakeProgramAppHeader();

/// Whether `header` carries the signature (exact bytes: case and trailing blanks count).
bool HasProjectSignature(const TVornakelMaxAppHeaderPacked& header);

} // namespace vm
