// Rules that keep a damaged or hostile file from costing the user data:
// - Files are written through the one safe replacement (AtomicFile.h), so a failed or short write
//   never destroys the previous project.
// - A current file cut inside its grid lines still opens with the complete lines, but the result
//   says so (lineStatus), so that a later Save does not silently drop the rest.
// - The version text and the line count are checked against the bytes: lines are read where
//   they are, and the result names the damage (layoutStatus).
// - What the lines hold that the grid does not show (lines past its rows, cells past the 7th,
//   values in blocked cells) is named (unshownStatus): the next Save writes the grid without it.
// - Counts and lengths are checked against the bytes present before anything is allocated, and
//   no more lines are kept than the grid can hold.
// - A floating-point value of the UTM or datum record that is not finite is set to its default
//   (the grid lines, the typed work, still open) and the result names it, so the caller can warn
//   and count the project as changed.
// - A file that arrives as descriptor 0 is moved off it: the older reader reads nothing from
//   handle 0 and would hand back the previous file's headers.
#include "project/ProjectFile.h"

#include "base/AtomicFile.h"
#include "base/ByteOrder.h"
#include "base/Cp874.h"
#include "base/NumberFormat.h"
#include "base/TextCodec.h"
#include "model/Datums.h"
#include "model/GridLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace vm {

namespace {

constexpr int kVersionPartLimit = 10000; ///< a part above this takes no further digit
constexpr std::size_t kLineHeaderBytes = 4;

template <class R> void CopyRecord(R& rec, std::span<const std::uint8_t> file, std::size_t offset)
{
    std::memcpy(rec.bytes.data(), file.data() + offset, R::kSize);
}

/// One part of the version: digits up to the first non-digit.
bool ReadWord(std::string_view text, std::size_t& pos, int& value)
{
    value = 0;
    bool any = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (any && value > kVersionPartLimit)
            return false;
        value = value * 10 + (text[pos] - '0');
        any = true;
        ++pos;
    }
    return any;
}

TProjectStatus Fail(TProjectError e, std::string detail, std::uint64_t offset = 0)
{
    return TProjectStatus{e, std::move(detail), offset};
}

TProjectStatus IoFail(TFileError e, std::string detail)
{
    return TProjectStatus(TFileStatus{e, std::move(detail), 0});
}

/// Sets every floating-point value of the UTM and datum records that is not finite to its
/// default: elevation and latitude 0, scale factor 1, the ellipsoid of the record's datum (0 for
/// the user's own, which the user must give again). Ok when none was; else the values named.
TProjectStatus RepairRecordValues(TProjectRecords& r)
{
    const auto index = static_cast<std::size_t>(r.Datum.cDatumIndex());
    const bool tableRow = index < kDatumTable.size() && index != kUserDefinedDatum;
    const double semi = tableRow ? kDatumTable[index].SemiMajor : 0.0;
    const double flat = tableRow ? kDatumTable[index].InvFlat : 0.0;
    const struct {
        const char* name;
        double value;
        double fallback;
        void (*set)(TProjectRecords&, double);
    } values[] = {
        {"the mean elevation of the UTM record", r.Utm.MeanElevation(), 0.0,
         [](TProjectRecords& p, double v) { p.Utm.SetMeanElevation(v); }},
        {"the scale factor of the UTM record", r.Utm.ConstantScaleFactor(), 1.0,
         [](TProjectRecords& p, double v) { p.Utm.SetConstantScaleFactor(v); }},
        {"the mean latitude of the UTM record", r.Utm.MeanLatitude(), 0.0,
         [](TProjectRecords& p, double v) { p.Utm.SetMeanLatitude(v); }},
        {"the semi-major axis of the datum record", r.Datum.dUserSemi(), semi,
         [](TProjectRecords& p, double v) { p.Datum.SetdUserSemi(v); }},
        {"the inverse flattening of the datum record", r.Datum.dUserFlat(), flat,
         [](TProjectRecords& p, double v) { p.Datum.SetdUserFlat(v); }},
    };
    std::string detail;
    for (const auto& v : values)
        if (!std::isfinite(v.value)) {
            v.set(r, v.fallback);
            detail += (detail.empty() ? "" : "; ") + std::string(v.name) + " is not a finite number and was set to " +
                      FormatGeneral(v.fallback);
        }
    if (detail.empty())
        return {};
    return Fail(TProjectError::BadRecordValue, detail);
}

/// Grid lines of an older file that are not UTF-8 were written in code page 874, as its project
/// texts were.
void OlderLinesToUtf8(std::vector<std::string>& lines)
{
    for (std::string& line : lines)
        if (!IsValidUtf8(line))
            line = Cp874ToUtf8(line);
}

} // namespace

const char* ProjectErrorName(const TProjectStatus& s)
{
    switch (s.Error) {
    case TProjectError::None:
        return "no error";
    case TProjectError::Io:
        return FileErrorName(s.Io);
    case TProjectError::NotProjectFile:
        return "not a project file";
    case TProjectError::TooShort:
        return "file too short";
    case TProjectError::OldReaderRefused:
        return "older-version headers refused";
    case TProjectError::BadRecordValue:
        return "stored value not a finite number";
    case TProjectError::BadGridLines:
        return "grid lines cut or malformed";
    case TProjectError::DamagedVersion:
        return "version text damaged";
    case TProjectError::DamagedLineCount:
        return "line count damaged";
    case TProjectError::LineTooLong:
        return "grid line too long";
    case TProjectError::NotShown:
        return "more than the grid shows";
    }
    return "unknown error";
}

TFileVersion SplitVersion(std::string_view text)
{
    TFileVersion v;
    std::size_t pos = 0;
    if (!ReadWord(text, pos, v.Version) || pos >= text.size() || text[pos++] != '.')
        return v;
    if (!ReadWord(text, pos, v.Release) || pos >= text.size() || text[pos++] != '.')
        return v;
    v.Complete = ReadWord(text, pos, v.Patch);
    return v;
}

namespace {

/// Where a walk over grid lines stopped.
struct TLineWalk {
    enum class TStop {
        Done,     ///< the lines asked for were read
        End,      ///< no limit: the bytes end right after a line
        Cut,      ///< a length field or a line's bytes run past the end
        Negative, ///< a negative length
    } stop = TStop::Done;
    std::size_t pos = 0;     ///< after the last whole line; at the length field that stopped the walk
    std::int64_t read = 0;   ///< whole lines walked
    std::int64_t length = 0; ///< the length that stopped the walk (Negative, or Cut inside the bytes)
    bool lengthCut = false;  ///< Cut: the length field itself runs past the end
};

/// Walks the lines from `pos`: `limit` of them, or with a limit below 0 until the bytes end right
/// after a line. Appends each line to `lines` while they hold fewer than kMaxGridLines, and gives
/// every line to `check`.
TLineWalk WalkLines(std::span<const std::uint8_t> file, std::size_t pos, std::int64_t limit,
                    std::vector<std::string>& lines, TGridTextCheck& check)
{
    using TStop = TLineWalk::TStop;
    TLineWalk w;
    w.pos = pos;
    while (limit < 0 ? w.pos < file.size() : w.read < limit) {
        if (file.size() - w.pos < kLineHeaderBytes) {
            w.stop = TStop::Cut;
            w.lengthCut = true;
            return w;
        }
        const std::int32_t len = LoadInt32LE(file.data() + w.pos);
        w.length = len;
        if (len < 0) {
            w.stop = TStop::Negative;
            return w;
        }
        if (static_cast<std::size_t>(len) > file.size() - w.pos - kLineHeaderBytes) {
            w.stop = TStop::Cut;
            return w;
        }
        const auto* text = reinterpret_cast<const char*>(file.data() + w.pos + kLineHeaderBytes);
        const void* zero = std::memchr(text, 0, static_cast<std::size_t>(len));
        const std::string_view line(text, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                                               : static_cast<std::size_t>(len));
        // Lines past what the grid can hold are walked (a cut among them is still reported, and
        // a value among them named) but not kept: 64 MiB of empty lines would otherwise cost half
        // a gigabyte of strings.
        check.Add(line);
        if (lines.size() < kMaxGridLines)
            lines.emplace_back(line);
        w.pos += kLineHeaderBytes + static_cast<std::size_t>(len);
        ++w.read;
    }
    w.stop = limit < 0 ? TStop::End : TStop::Done;
    return w;
}

std::string LinesText(std::int64_t n)
{
    return n == 0 ? "no lines" : n == 1 ? "1 line" : std::to_string(n) + " lines";
}

} // namespace

TGridLines ReadGridStrings(std::span<const std::uint8_t> file, std::size_t start)
{
    TGridLines r;
    using TFit = TGridLines::TFit;
    using TStop = TLineWalk::TStop;
    if (start > file.size() || file.size() - start < kLineHeaderBytes) {
        r.status = Fail(TProjectError::BadGridLines, "line count past the end of the file", start);
        // The bytes end at or inside the count: a cut file.
        r.fit = start <= file.size() ? TFit::Cut : TFit::Misfit;
        return r;
    }
    const std::int64_t last = LoadInt32LE(file.data() + start);
    const std::size_t pos = start + kLineHeaderBytes;
    // The loop "0 to count" runs no time for a count below 0. Reserve only for lines whose length
    // fields are actually there and the grid can hold.
    const std::int64_t given = last < 0 ? 0 : last + 1;
    const std::size_t present = (file.size() - pos) / kLineHeaderBytes;
    r.lines.reserve(std::min({static_cast<std::size_t>(given), present, kMaxGridLines}));
    const TLineWalk w = WalkLines(file, pos, given, r.lines, r.check);
    const std::string lineNo = "line " + std::to_string(w.read + 1);
    switch (w.stop) {
    case TStop::Cut:
        r.status = Fail(TProjectError::BadGridLines,
                        lineNo + " of " + std::to_string(given) + ": " +
                            (w.lengthCut ? std::string("length") : std::to_string(w.length) + " bytes") +
                            " past the end of the file",
                        w.pos);
        r.fit = TFit::Cut;
        return r;
    case TStop::Negative:
        r.status = Fail(TProjectError::BadGridLines, lineNo + ": negative length " + std::to_string(w.length), w.pos);
        r.fit = TFit::Misfit;
        return r;
    default:
        break;
    }
    if (w.pos == file.size())
        return r;

    // Bytes follow the lines the count gives: lines the count has lost, or bytes that are none.
    const std::string counted = "the line count gives " + LinesText(given);
    const TLineWalk more = WalkLines(file, w.pos, -1, r.lines, r.check);
    if (more.stop == TStop::End) {
        const std::int64_t stored = given + more.read;
        r.fit = TFit::Recovered;
        r.countStatus = Fail(TProjectError::DamagedLineCount,
                             counted + ", but " + LinesText(stored) + (stored == 1 ? " is" : " are") + " stored; " +
                                 (r.lines.size() == static_cast<std::size_t>(stored)
                                      ? "all " + std::to_string(stored) + " were read"
                                      : "the first " + std::to_string(r.lines.size()) + " were read"),
                             start);
        return r;
    }
    r.fit = TFit::Misfit;
    const std::size_t left = file.size() - more.pos;
    const std::string follow = more.read == 0   ? ""
                               : more.read == 1 ? ", 1 more follows"
                                                : ", " + std::to_string(more.read) + " more follow";
    r.countStatus = Fail(TProjectError::BadGridLines,
                         counted + follow + ", and " +
                             (left == 1 ? "the 1 byte at byte " + std::to_string(more.pos) + " is no grid line"
                                        : "the " + std::to_string(left) + " bytes from byte " +
                                              std::to_string(more.pos) + " on are no grid lines"),
                         more.pos);
    return r;
}

void TransferOld2NewType(const TVornakelMaxAppHeader& oldHeader, const TVornakelMaxInfoHeader& oldInfo,
                         TProjectRecords& out)
{
    using Old = TVornakelMaxInfoHeader;
    using New = TVornakelMaxInfoHeaderPackedEx;
    out.AppHeader = oldHeader;
    struct Pair {
        Old::Field from;
        New::Field to;
    };
    constexpr Pair texts[] = {
        {Old::szProjectName, New::szProjectName},   {Old::szOrganization, New::szOrganization},
        {Old::szLocation, New::szLocation},         {Old::szTraverseNo, New::szTraverseNo},
        {Old::szTraverseDate, New::szTraverseDate}, {Old::szLoopNo, New::szLoopNo},
        {Old::szStartStation, New::szStartStation}, {Old::szStopStation, New::szStopStation},
    };
    for (const Pair& p : texts)
        out.ProjInfo.Set(p.to, Utf8ToUtf16(Cp874ToUtf8(oldInfo.Text(p.from))));
    // The raw byte travels: a flag byte other than 0 and 1 still reads as true.
    out.ProjInfo.bytes[New::kFlagOffset] = oldInfo.FDisplayMinusAngleSep();

    out.Datum.SetcDatumIndex(oldInfo.cDatumIndex());
    out.Datum.SetcEllipsoidIndex(oldInfo.cEllipsoidIndex());
    out.Datum.SetdUserSemi(oldInfo.dUserSemi());
    out.Datum.SetdUserFlat(oldInfo.dUserFlat());
    out.Datum.SetszReserved1(oldInfo.szReserved1());
    out.Datum.SetszReserved2(oldInfo.szReserved2());
}

namespace {

TProjectStatus UnshownStatus(const TGridTextCheck& check)
{
    if (check.Ok())
        return {};
    return Fail(TProjectError::NotShown, check.Warning());
}

/// The records and lines of a current-format file whose signature was checked.
void ReadCurrentFormat(std::span<const std::uint8_t> file, TProjectReadResult& r, TGridLines g)
{
    if (file.size() < kNewStartByteNo) {
        r.status = Fail(TProjectError::TooShort,
                        std::to_string(file.size()) + " bytes, the records need " + std::to_string(kNewStartByteNo),
                        file.size());
        return;
    }
    CopyRecord(r.records.AppHeader, file, 0);
    CopyRecord(r.records.ProjInfo, file, kProjInfoOffset);
    CopyRecord(r.records.Datum, file, kDatumOffset);
    CopyRecord(r.records.Utm, file, kUtmOffset);
    r.recordStatus = RepairRecordValues(r.records);
    r.lines = std::move(g.lines);
    r.lineStatus = std::move(g.status);
    r.unshownStatus = UnshownStatus(g.check);
}

/// The older reader's outcome as a file status.
TProjectStatus OlderReaderStatus(const TOldReadOutcome& outcome, std::size_t fileSize)
{
    const std::string detail(outcome.detail);
    switch (outcome.status) {
    case TOldReadStatus::NonFiniteValue:
        return Fail(TProjectError::BadRecordValue, detail + " is not a finite number");
    case TOldReadStatus::ShortFile:
        return Fail(TProjectError::TooShort,
                    std::to_string(fileSize) + " bytes, the older headers need " + std::to_string(kOldStartByteNo),
                    fileSize);
    case TOldReadStatus::ReadError:
        return IoFail(TFileError::ReadFailed, detail);
    default:
        return Fail(TProjectError::OldReaderRefused, detail);
    }
}

/// An older-format file: the headers come through the older-version reader, from the start of
/// the file behind `fd`; the lines from `file`, its bytes.
void ReadOlderFormat(int fd, std::span<const std::uint8_t> file, TProjectReadResult& r, TGridLines g)
{
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        r.status = IoFail(TFileError::ReadFailed, "cannot seek to the start");
        return;
    }
    TOldVersionReader& old = ModuleOldVersionReader();
    const TOldReadOutcome outcome = old.ReadOldTraverseFile(fd, TNonFinitePolicy::Pass);
    if (!outcome.ReadFinished) {
        r.status = OlderReaderStatus(outcome, file.size());
        return;
    }
    TVornakelMaxAppHeader oldHeader;
    TVornakelMaxInfoHeader oldInfo;
    old.GetFileHeader(oldHeader);
    old.GetProjInfoHeader(oldInfo);
    old.GetUTMProjection(r.records.Utm);
    TransferOld2NewType(oldHeader, oldInfo, r.records);
    r.recordStatus = RepairRecordValues(r.records);
    r.lines = std::move(g.lines);
    OlderLinesToUtf8(r.lines);
    // Cut inside its lines, an older file opens with the complete ones, as a current file does.
    r.lineStatus = std::move(g.status);
    r.unshownStatus = UnshownStatus(g.check);
}

/// Whether bytes too short for an application header begin the way a project file does: each
/// half of the signature complete, or matching as far as the bytes go, and one of them complete.
bool BeginsWithSignature(std::span<const std::uint8_t> file)
{
    using H = TVornakelMaxAppHeaderPacked;
    bool anyComplete = false;
    for (const auto& [field, text] :
         {std::pair{H::szLegalCopyright, kSignatureCopyright}, std::pair{H::szProductName, kSignatureProductName}}) {
        std::string stored(1, static_cast<char>(text.size()));
        stored += text;
        const std::size_t at = H::Offset(field);
        const std::size_t present = file.size() > at ? std::min(file.size() - at, stored.size()) : 0;
        if (present > 0 && std::memcmp(file.data() + at, stored.data(), present) != 0)
            return false;
        anyComplete = anyComplete || present == stored.size();
    }
    return anyComplete;
}

/// Adds `note` to the layout status, which the caller shows and which counts the project as
/// changed. The first damage found names the error.
void AddLayoutNote(TProjectReadResult& r, TProjectError e, const std::string& note)
{
    if (r.layoutStatus.Ok())
        r.layoutStatus = Fail(e, note);
    else
        r.layoutStatus.Detail += "; " + note;
}

bool HasText(const std::vector<std::string>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
}

/// How strongly a line block says the file has its layout: its count fits the bytes exactly (3);
/// whole lines follow the count's up to the end (2); the bytes end inside its lines (1); it fits
/// no way, or what it found holds no text (0): runs of zero bytes in the records read as empty
/// lines at any offset.
int LayoutEvidence(const TGridLines& g)
{
    using TFit = TGridLines::TFit;
    switch (g.fit) {
    case TFit::Exact:
        return 3;
    case TFit::Recovered:
        return HasText(g.lines) ? 2 : 0;
    case TFit::Cut:
        return HasText(g.lines) ? 1 : 0;
    case TFit::Misfit:
        break;
    }
    return 0;
}

/// Whether the line block `other` says more than `named`, the one at the layout the version
/// text names; between two cut blocks the one with more complete lines. Empty lines that fit
/// exactly at the older start (`otherIsOlder`) say nothing against a version text naming the
/// current format: zero bytes of the current records read so when the file is cut there.
bool FitsBetter(const TGridLines& other, const TGridLines& named, bool otherIsOlder)
{
    const bool emptyOlder = otherIsOlder && !HasText(other.lines);
    const int o = emptyOlder ? 0 : LayoutEvidence(other), n = LayoutEvidence(named);
    return o > n || (o == 1 && n == 1 && other.lines.size() > named.lines.size());
}

} // namespace

TProjectReadResult ReadProjectFromFd(int fdIn)
{
    TProjectReadResult r;
    TUniqueFd moved;
    int fd = fdIn;
    if (fd == 0) {
        moved = TUniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
        if (!moved.Valid()) {
            r.status = IoFail(TFileError::ReadFailed, "cannot move the file off descriptor 0");
            return r;
        }
        fd = moved.Get();
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        r.status = IoFail(TFileError::ReadFailed, "cannot seek to the start");
        return r;
    }
    TReadAllResult all = ReadAll(fd, kMaxProjectFileBytes);
    if (!all.status.Ok()) {
        r.status = TProjectStatus(std::move(all.status));
        return r;
    }
    const std::span<const std::uint8_t> file(all.bytes);

    using H = TVornakelMaxAppHeaderPacked;
    if (file.size() < H::kSize) {
        if (BeginsWithSignature(file))
            r.status =
                Fail(TProjectError::TooShort,
                     std::to_string(file.size()) + " bytes, the application header needs " + std::to_string(H::kSize),
                     file.size());
        else
            r.status = Fail(TProjectError::NotProjectFile,
                            std::to_string(file.size()) + " bytes, shorter than an application header", file.size());
        return r;
    }
    H header;
    CopyRecord(header, file, 0);
    if (!HasProjectSignature(header)) {
        r.status = Fail(TProjectError::NotProjectFile, "no project file signature");
        return r;
    }
    r.signaturePassed = true;
    const std::string versionText = header.Get(H::szFileVersion);
    r.version = SplitVersion(versionText);

    // A damaged version text names the wrong layout: an older file read as current opens with
    // no lines, a current file read as older with one empty line, and a Save writes that over
    // the work. The layout whose line block fits the bytes decides; a cut file fits none
    // exactly, and then the one that finds more complete lines does. A file whose lines are
    // found nowhere is refused rather than opened empty.
    using TFit = TGridLines::TFit;
    const auto unfit = [] {
        TGridLines g;
        g.fit = TFit::Misfit;
        return g;
    };
    const auto readAt = [&](std::size_t start) {
        return file.size() >= start ? ReadGridStrings(file, start) : unfit();
    };
    const bool namedOlder = r.version.IsOlderFormat();
    const std::size_t namedStart = namedOlder ? kOldStartByteNo : kNewStartByteNo;
    TGridLines named = readAt(namedStart);
    // A block that fits the bytes exactly cannot be bettered: the other is not read.
    TGridLines other = named.fit == TFit::Exact ? unfit() : readAt(namedOlder ? kNewStartByteNo : kOldStartByteNo);
    const bool switched = FitsBetter(other, named, !namedOlder);
    const bool readOlder = namedOlder != switched;
    TGridLines& lines = switched ? other : named;
    if (!switched && file.size() >= namedStart && !HasText(named.lines) &&
        (named.fit == TFit::Misfit || (namedOlder && named.fit == TFit::Recovered))) {
        // Cut as well as named wrongly: the cut stops the file, and is named with the sizes of
        // the layout the bytes belong to.
        if (namedOlder && other.fit == TFit::Cut)
            r.status =
                Fail(TProjectError::TooShort,
                     std::to_string(file.size()) + " bytes, cut inside the grid lines of the current format (" +
                         other.status.Detail + "); the version text \"" + versionText + "\" names the older format",
                     other.status.Offset);
        else if (namedOlder && file.size() < kNewStartByteNo)
            r.status = Fail(TProjectError::TooShort,
                            std::to_string(file.size()) + " bytes, the records of the current format need " +
                                std::to_string(kNewStartByteNo) + ", and no grid lines are where the version text \"" +
                                versionText + "\" puts them (byte " + std::to_string(kOldStartByteNo) + " on)",
                            file.size());
        else if (namedOlder)
            r.status = Fail(TProjectError::DamagedVersion,
                            "the version text \"" + versionText +
                                "\" is damaged: the grid lines are where neither the current nor the older format "
                                "puts them");
        else
            r.status = Fail(TProjectError::BadGridLines,
                            "the grid lines are damaged: " +
                                (named.countStatus.Ok() ? named.status.Detail : named.countStatus.Detail),
                            named.countStatus.Ok() ? named.status.Offset : named.countStatus.Offset);
        return r;
    }
    if (!readOlder && file.size() < kNewStartByteNo) {
        // Too short for the current records, which the version text names: the bytes may be an
        // older file's, so the older layout's sizes are named too.
        std::string detail =
            std::to_string(file.size()) + " bytes, the records need " + std::to_string(kNewStartByteNo);
        if (file.size() < kOldStartByteNo)
            detail += " (the older format's headers " + std::to_string(kOldStartByteNo) + ")";
        else if (other.fit == TFit::Cut)
            detail += "; as the older format, whose headers need " + std::to_string(kOldStartByteNo) +
                      ", it is cut inside its grid lines (" + other.status.Detail + ")";
        else if (other.fit == TFit::Exact)
            detail += "; as the older format, whose headers need " + std::to_string(kOldStartByteNo) +
                      ", its grid lines hold no text";
        r.status = Fail(TProjectError::TooShort, detail, file.size());
        return r;
    }
    TProjectStatus countStatus = std::move(lines.countStatus);
    if (readOlder)
        ReadOlderFormat(fd, file, r, std::move(lines));
    else
        ReadCurrentFormat(file, r, std::move(lines));
    if (!r.status.Ok())
        return r;
    if (switched)
        AddLayoutNote(r, TProjectError::DamagedVersion,
                      "the version text \"" + versionText + "\" is damaged, and the project was read as the " +
                          (readOlder ? "older" : "current") + " format it is stored in");
    if (!countStatus.Ok())
        AddLayoutNote(r, countStatus.Error,
                      countStatus.Error == TProjectError::DamagedLineCount
                          ? countStatus.Detail
                          : countStatus.Detail + "; only the lines before were read");
    return r;
}

TProjectReadResult ReadProjectFile(const std::filesystem::path& path)
{
    TOpenResult opened = OpenForReading(path);
    if (!opened.status.Ok()) {
        TProjectReadResult r;
        r.status = TProjectStatus(std::move(opened.status));
        return r;
    }
    return ReadProjectFromFd(opened.fd.Get());
}

TProjectBytes BuildProjectBytes(const TProjectRecords& records, std::span<const std::string> lines)
{
    constexpr auto kMaxInt32 = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    TProjectBytes r;
    if (lines.size() > kMaxInt32) {
        r.status = Fail(TProjectError::LineTooLong, std::to_string(lines.size()) + " lines");
        return r;
    }
    std::size_t total = kNewStartByteNo + kLineHeaderBytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kMaxInt32) {
            r.status = Fail(TProjectError::LineTooLong,
                            "line " + std::to_string(i + 1) + ": " + std::to_string(lines[i].size()) + " bytes");
            return r;
        }
        total += kLineHeaderBytes + lines[i].size();
    }
    auto& out = r.bytes;
    out.reserve(total);
    const auto append = [&out](const auto& rec) { out.insert(out.end(), rec.bytes.begin(), rec.bytes.end()); };
    append(records.AppHeader);
    append(records.ProjInfo);
    append(records.Datum);
    append(records.Utm);
    AppendLE(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(lines.size()) - 1), 4);
    for (const std::string& line : lines) {
        AppendLE(out, line.size(), 4);
        const std::size_t text = std::min(line.size(), std::strlen(line.c_str()));
        out.insert(out.end(), line.begin(), line.begin() + static_cast<std::ptrdiff_t>(text));
        out.insert(out.end(), line.size() - text, std::uint8_t{0});
    }
    return r;
}

TProjectStatus WriteProjectFile(const std::filesystem::path& path, const TProjectRecords& records,
                                std::span<const std::string> lines)
{
    TProjectBytes built = BuildProjectBytes(records, lines);
    if (!built.status.Ok())
        return std::move(built.status);
    return TProjectStatus(WriteFileAtomically(path, built.bytes));
}

} // namespace vm
