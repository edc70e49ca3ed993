#pragma once
// The project file (.trv): four fixed-size records, then the grid text lines.
//
//   offset  bytes  content
//   0       1290   TVornakelMaxAppHeaderPacked
//   1290    8449   TVornakelMaxInfoHeaderPackedEx
//   9739    534    TDatumInfo
//   10273   26     TUTMProjectionPacked
//   10299   rest   grid text lines
//
// Grid text lines: a signed 32-bit count of lines minus one (-1 for none), then per line a signed
// 32-bit byte length and that many bytes, no terminator. All little-endian. Files of format
// version below 2.0 have older headers (QzConvert.h) and their lines at 2642.
//
// These free functions do the work; TBlockFileReadWrite (BlockFile.h) wraps them for the main
// window, and tools call them directly.

#include "base/FileStatus.h"
#include "model/GridLayout.h"
#include "model/Records.h"
#include "project/QzConvert.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm {

/// Offsets of the records of the current format, each following the one before.
inline constexpr std::size_t kProjInfoOffset = TVornakelMaxAppHeaderPacked::kSize;
inline constexpr std::size_t kDatumOffset = kProjInfoOffset + TVornakelMaxInfoHeaderPackedEx::kSize;
inline constexpr std::size_t kUtmOffset = kDatumOffset + TDatumInfo::kSize;
inline constexpr std::size_t kNewStartByteNo = kUtmOffset + TUTMProjectionPacked::kSize; ///< first grid line byte
static_assert(kNewStartByteNo == 10299);
/// Grid text lines kept from a file: as many as the grid has rows below its heading.
inline constexpr std::size_t kMaxGridLines = kGridRowCount - 1;
/// No project file comes near this: 1999 grid lines of a few hundred bytes are under 1 MiB.
inline constexpr std::uint64_t kMaxProjectFileBytes = 64ull * 1024 * 1024;

/// Why a project file could not be read or written; Io when the system's file operation failed.
enum class TProjectError {
    None,
    Io,               ///< TProjectStatus::io says which generic fault
    NotProjectFile,   ///< shorter than an application header, or without the signature
    TooShort,         ///< signature present, but shorter than the layout needs
    OldReaderRefused, ///< the older-version reader refused the headers
    BadRecordValue,   ///< a stored floating-point value (UTM, datum, older 80-bit) is not finite
                      ///< (a refusal only for the older 80-bit values; see recordStatus)
    BadGridLines,     ///< the grid lines are cut or malformed
    DamagedVersion,   ///< the version text names a layout the lines do not fit
    DamagedLineCount, ///< the line count gives fewer lines than are stored
    LineTooLong,      ///< a line to write is longer than a 32-bit length can hold
    NotShown,         ///< the lines hold more than the grid shows (TGridTextCheck)
};

/// Result of reading or writing a project file: a fault of the file's content, or of the system's
/// file operation (Io, with the generic kind in `Io`). `Detail` and `Offset` as in TFileStatus.
struct [[nodiscard]] TProjectStatus {
    TProjectError Error = TProjectError::None;
    TFileError Io = TFileError::None;
    std::string Detail;
    std::uint64_t Offset = 0;

    TProjectStatus() = default;
    TProjectStatus(TProjectError e, std::string d, std::uint64_t at = 0) : Error(e), Detail(std::move(d)), Offset(at) {}
    /// A generic file status: Ok stays Ok, any fault becomes Io.
    explicit TProjectStatus(TFileStatus s)
        : Error(s.Ok() ? TProjectError::None : TProjectError::Io), Io(s.Error), Detail(std::move(s.Detail)),
          Offset(s.Offset)
    {
    }

    bool Ok() const { return Error == TProjectError::None; }
};

/// Short English name of the fault (the generic kind's name for Io), for logs and tool output.
const char* ProjectErrorName(const TProjectStatus& s);

/// The format version taken from the header's version text "V.R" or "V.R.P".
struct TFileVersion {
    int Version = 0;
    int Release = 0;
    int Patch = 0;
    bool Complete = false; ///< all three parts and both dots were there

    /// V + R / 100: "2.75" is 2.75, "2.5" is 2.05, "1.20" is 1.2.
    double AsDouble() const { return Version + Release / 100.0; }
    /// Below 2.0 as V + R / 100: older headers, grid lines at 2642. "1.100" is 2.0, the
    /// current format.
    bool IsOlderFormat() const { return AsDouble() < 2.0; }
};

/// Reads "V.R.P": each part decimal digits, up to the first non-digit; a part holding no digit,
/// or whose value passes 10000 before a further digit, fails and ends the reading with the
/// numbers read so far. Legal: "2.75" (2, 75, 0, incomplete), "2.75.1" (complete).
/// Illegal but read as far as it goes: "" (0.0), "x" (0.0), "2" (2.0), "123456.1" (12345.0).
TFileVersion SplitVersion(std::string_view text);

/// The four records of a project, as stored.
struct TProjectRecords {
    TVornakelMaxAppHeaderPacked AppHeader;
    TVornakelMaxInfoHeaderPackedEx ProjInfo;
    TDatumInfo Datum;
    TUTMProjectionPacked Utm;
    bool operator==(const TProjectRecords&) const = default;
};

/// Grid text lines read from `file` at `start`. Each line is taken up to its first zero byte;
/// lines past kMaxGridLines are checked but not kept. A count or length past the end of the bytes
/// or a negative length stops the reading: `status` then says where, and `lines` keeps the
/// complete lines before it. Bytes after the lines the count gives (a count of -1 or below gives
/// none) are read on as lines up to the end: the lines found there are kept, and `countStatus` says
/// what followed the count's lines.
struct TGridLines {
    std::vector<std::string> lines;
    TProjectStatus status;
    /// DamagedLineCount when whole lines follow the count's lines up to the end; BadGridLines when
    /// bytes follow that are no whole lines (`lines` then holds those read before them).
    TProjectStatus countStatus;
    /// How the line block fits the bytes: the count's lines end exactly at their end; whole lines
    /// follow the count's lines up to the end (the count is damaged); the bytes end at or inside
    /// the count or inside the count's lines (a cut file); or it does not fit (the bytes end before
    /// the start, a negative length, bytes left over that are no whole lines).
    enum class TFit { Exact, Recovered, Cut, Misfit } fit = TFit::Exact;
    /// Every line walked, kept or not: what they hold that the grid does not show.
    TGridTextCheck check;
};
TGridLines ReadGridStrings(std::span<const std::uint8_t> file, std::size_t start);

/// Result of reading a project file.
struct TProjectReadResult {
    /// Ok when the file was taken as a project file; the fields below are valid then.
    TProjectStatus status;
    TFileVersion version; ///< valid once the signature passed, also when a later step failed
    bool signaturePassed = false;
    TProjectRecords records;
    std::vector<std::string> lines;
    /// Not Ok when the file ends inside the lines its count gives (cut, or a count too large) or a
    /// line has a negative length: it still opens, with the complete lines before, and the caller
    /// should warn that lines are missing.
    TProjectStatus lineStatus;
    /// BadRecordValue when a value of the UTM or datum record was not a finite number: `records`
    /// hold its default instead, `detail` names each value and its default, and the caller should
    /// warn and count the project as changed.
    TProjectStatus recordStatus;
    /// Not Ok when the version text or the line count is damaged and the reader went by the bytes
    /// (DamagedVersion: read with the other layout; DamagedLineCount: lines after the count's were
    /// read; BadGridLines: bytes after the lines were left out). `Detail` names each damage; the
    /// caller should warn and count the project as changed.
    TProjectStatus layoutStatus;
    /// NotShown when the lines hold more than the grid shows (lines past 1999, cells past the
    /// 7th, values in blocked cells): `Detail` names the first of each and that a Save will not
    /// keep them; the caller should warn and count the project as changed.
    TProjectStatus unshownStatus;
};

/// Reads a project file of the current or the older format. A value of the UTM or datum record
/// that is not a finite number (also an older 80-bit value that cannot be converted) is set to its
/// default and reported in recordStatus. Grid lines of an older file that are not UTF-8 are
/// converted from code page 874.
/// The version text chooses the layout only when the grid lines fit it: a file whose lines fit
/// only the other layout (a damaged version text) is read with that layout and reported in
/// layoutStatus. A file is refused rather than opened without its lines: when its version text
/// says older and the lines fit neither layout (DamagedVersion), or when the lines found hold no
/// text and bytes follow them that are no lines (BadGridLines). A file under the size of an
/// application header whose bytes begin with the signature is a cut project (TooShort). A file
/// both cut and with a damaged version text is refused as cut (TooShort), with the sizes of the
/// layout its bytes fit: the current layout's lines ending inside their count, or, under a
/// version text naming the current format, the older layout's headers and lines.
TProjectReadResult ReadProjectFile(const std::filesystem::path& path);
/// Same, from an open regular file (read from its start; the caller keeps the descriptor).
/// Older-format headers go through the module's older-version reader (ModuleOldVersionReader).
TProjectReadResult ReadProjectFromFd(int fd);

/// The older records converted into current ones: application header copied; the project texts
/// from code page 874 to UTF-16; minus-sign flag byte copied; datum and ellipsoid numbers and the
/// two reserved strings into the datum record. Fields the older records lack stay zero.
void TransferOld2NewType(const TVornakelMaxAppHeader& oldHeader, const TVornakelMaxInfoHeader& oldInfo,
                         TProjectRecords& out);

/// The bytes of a project file. Each line is written with its full length, its text up to a first
/// zero byte and zeros after it. Fails with LineTooLong for a line or a count beyond 32 bits.
struct TProjectBytes {
    TProjectStatus status;
    std::vector<std::uint8_t> bytes;
};
TProjectBytes BuildProjectBytes(const TProjectRecords& records, std::span<const std::string> lines);

/// Writes a project file through a temporary file and a rename: on failure an existing file at
/// `path` is left as it was.
TProjectStatus WriteProjectFile(const std::filesystem::path& path, const TProjectRecords& records,
                                std::span<const std::string> lines);

} // namespace vm
