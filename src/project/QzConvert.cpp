// The older program kept its UTM values as 80-bit extended numbers and converted them to doubles
// by printing them with "%23.10f" ("%23.14f" for the scale factor) and reading the text back.
// RoundExtended80 gives that result exactly without going through text or long double.
//
// A file shorter than the three headers fails: taking what a short read gives would leave bytes
// of the previous file in the headers.
#include "project/QzConvert.h"

#include "base/ByteOrder.h"
#include "base/PosixIo.h"
#include "project/Extended80.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace vm {

namespace {

// Passed to RoundExtended80 per field by TransferFloatingPoint; the scale factor keeps four more
// decimals than the elevation and the latitude.
constexpr int kElevationDecimals = 10;
constexpr int kScaleFactorDecimals = 14;
constexpr int kLatitudeDecimals = 10;

/// A short string compared as stored: length byte and characters, case-sensitive.
bool ShortStringEquals(const std::uint8_t* field, std::string_view expected) noexcept
{
    // The length byte must equal the expected size before any character is compared, so a stored
    // string that only begins with the expected text fails; the field must hold at least 1 +
    // expected.size() bytes.
    return field[0] == expected.size() && std::memcmp(field + 1, expected.data(), expected.size()) == 0;
}

// One reader per loaded module, constant-initialised, so it starts as not finished and its getters
// copy nothing until a read succeeds.
constinit TOldVersionReader gModuleReader;

} // namespace

std::int32_t TVornakelMaxInfoHeader::cDatumIndex() const
{
    return LoadInt32LE(&bytes[kDatumIndexOffset]);
}

std::int32_t TVornakelMaxInfoHeader::cEllipsoidIndex() const
{
    return LoadInt32LE(&bytes[kEllipsoidIndexOffset]);
}

double TVornakelMaxInfoHeader::dUserSemi() const
{
    return std::bit_cast<double>(LoadLE(&bytes[kUserSemiOffset], 8));
}

double TVornakelMaxInfoHeader::dUserFlat() const
{
    return std::bit_cast<double>(LoadLE(&bytes[kUserFlatOffset], 8));
}

std::string TVornakelMaxInfoHeader::ShortString(std::size_t off, std::size_t cap) const
{
    // A length byte above `cap` is clamped to `cap`, so a damaged length never reads past the
    // field: a length byte of 200 with cap 128 gives 128 characters.
    const std::size_t len = std::min<std::size_t>(bytes[off], cap);
    return std::string(reinterpret_cast<const char*>(&bytes[off + 1]), len);
}

void TVornakelMaxInfoHeader::SetShortString(std::size_t off, std::size_t cap, std::string_view text)
{
    // Text longer than `cap` is cut to `cap` bytes, the length byte records the kept count, and
    // the rest of the field up to `cap` is zeroed so no earlier text remains behind it.
    const std::size_t len = std::min(text.size(), cap);
    bytes[off] = static_cast<std::uint8_t>(len);
    std::memcpy(&bytes[off + 1], text.data(), len);
    std::fill(&bytes[off + 1 + len], &bytes[off + 1] + cap, std::uint8_t{0});
}

bool HasOldSignature(const TVornakelMaxAppHeader& header) noexcept
{
    using H = TVornakelMaxAppHeaderPacked;
    return ShortStringEquals(&header.bytes[H::Offset(H::szProductName)], kSignatureProductName) &&
           ShortStringEquals(&header.bytes[H::Offset(H::szLegalCopyright)], kSignatureCopyright);
}

TUtmTransfer TransferFloatingPoint(const TUTMProjectionBytes& utm, bool passNonFinite) noexcept
{
    TUtmTransfer t;
    auto& out = t.Packed.bytes;
    // The two Boolean bytes are copied unchanged into the first two bytes of the packed record.
    out[0] = utm.bytes[0];
    out[1] = utm.bytes[1];
    struct Field {
        std::size_t from, to;
        int decimals;
        std::string_view name;
    };
    // Each 10-byte value at 8, 24 or 40 becomes an 8-byte double at 2, 10 or 18, so the three
    // doubles follow the Boolean bytes without gaps.
    constexpr Field fields[] = {
        {TUTMProjectionBytes::kMeanElevationOffset, 2, kElevationDecimals, "MeanElevation"},
        {TUTMProjectionBytes::kScaleFactorOffset, 10, kScaleFactorDecimals, "ConstantScaleFactor"},
        {TUTMProjectionBytes::kMeanLatitudeOffset, 18, kLatitudeDecimals, "MeanLatitude"},
    };
    for (const Field& f : fields) {
        const std::span<const std::uint8_t, 10> raw(&utm.bytes[f.from], 10);
        const std::optional<double> v = RoundExtended80(raw, f.decimals);
        // Only the first unconvertible field is named; without passNonFinite the function returns
        // with Converted false and the packed bytes only partly written.
        if (!v) {
            if (t.FailedField.empty())
                t.FailedField = f.name;
            if (!passNonFinite)
                return t;
        }
        // A failed value passed on is stored as a quiet NaN; the double's bits are written low
        // byte first, so the packed bytes are little-endian whatever the host order.
        const auto bits = std::bit_cast<std::uint64_t>(v ? *v : std::numeric_limits<double>::quiet_NaN());
        for (int i = 0; i < 8; ++i)
            out[f.to + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    t.Converted = true;
    return t;
}

TOldReadOutcome TOldVersionReader::ReadOldTraverseFile(int hFile, TNonFinitePolicy policy) noexcept
{
    if (hFile <= 0)
        return {FReadFinished, TOldReadStatus::NoHandle, "no handle"};

    // Every refusal after a usable handle clears FReadFinished, so the getters then copy nothing;
    // the stored records themselves keep their earlier contents.
    auto fail = [this](TOldReadStatus s, std::string_view detail) {
        FReadFinished = false;
        return TOldReadOutcome{false, s, detail};
    };

    // Read into locals first: a refused file must not leave half of its bytes in the state.
    TVornakelMaxAppHeader header;
    // A negative count is a system error; a smaller count means the file ended inside the header.
    std::int64_t n = ReadFully(hFile, header.bytes);
    if (n < 0)
        return fail(TOldReadStatus::ReadError, "application header");
    if (n < static_cast<std::int64_t>(header.bytes.size()))
        return fail(TOldReadStatus::ShortFile, "application header");
    if (!HasOldSignature(header))
        return fail(TOldReadStatus::NoSignature, "signature");

    TVornakelMaxInfoHeader info;
    TUTMProjectionBytes utm;
    n = ReadFully(hFile, info.bytes);
    if (n < 0)
        return fail(TOldReadStatus::ReadError, "project information");
    if (n < static_cast<std::int64_t>(info.bytes.size()))
        return fail(TOldReadStatus::ShortFile, "project information");
    n = ReadFully(hFile, utm.bytes);
    if (n < 0)
        return fail(TOldReadStatus::ReadError, "UTM block");
    if (n < static_cast<std::int64_t>(utm.bytes.size()))
        return fail(TOldReadStatus::ShortFile, "UTM block");

    // Conversion runs before any member is touched, so a refusal here leaves the stored records as
    // they were.
    const TUtmTransfer converted = TransferFloatingPoint(utm, policy == TNonFinitePolicy::Pass);
    if (!converted.Ok()) {
        // Under KeepPrevious a non-finite value leaves FReadFinished and the previous records as
        // they were; only Forget clears the flag.
        if (policy == TNonFinitePolicy::Forget)
            FReadFinished = false;
        return TOldReadOutcome{false, TOldReadStatus::NonFiniteValue, converted.FailedField};
    }
    // Members are written only here, after all three headers were read and converted, so a
    // successful read replaces all four records together.
    FFileHeader = header;
    FTraverseInfo = info;
    FUTMProj = utm;
    FUTMProjPacked = converted.Packed;
    FReadFinished = true;
    return {true, TOldReadStatus::Ok, {}};
}

void TOldVersionReader::GetFileHeader(TVornakelMaxAppHeader& out) const noexcept
{
    // FReadFinished can still be true after a failed call: a handle of 0 or below and a
    // KeepPrevious refusal both leave an earlier success in place.
    if (FReadFinished)
        out = FFileHeader;
}

void TOldVersionReader::GetProjInfoHeader(TVornakelMaxInfoHeader& out) const noexcept
{
    if (FReadFinished)
        out = FTraverseInfo;
}

void TOldVersionReader::GetUTMProjection(TUTMProjectionPacked& out) const noexcept
{
    if (FReadFinished)
        out = FUTMProjPacked;
}

TOldVersionReader& ModuleOldVersionReader() noexcept
{
    // Every call in one loaded module returns the same object, so a read by one caller changes
    // what the getters give every other caller.
    return gModuleReader;
}

} // namespace vm
