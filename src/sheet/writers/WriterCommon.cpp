// Helpers every spreadsheet writer shares: cell names, the used range, whole-file writes, zip
// packages, the 8-bit code pages of the .xls formats, valid XML text and centre-across runs.

#include "sheet/writers/WriterCommon.h"

#include "base/Cp874.h"
#include "base/TextCodec.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vm::writers {

// Helpers the writers share. UsedRange finds how far a sheet's content, formats, custom sizes and
// merges reach, and ColumnName, CellName and RangeName give A1-style references. WriteWholeFile
// pushes bytes to a descriptor. WriteZipPackage builds an archive in a libzip memory buffer and
// then hands the bytes to WriteWholeFile. The text helpers walk UTF-8 one code point at a time
// through NextCodePoint to validate, cut, count and encode texts into code page 1252 or 874.
// CenterAcrossRuns and TShownMerges find the cells that a centre-across run or a merge covers.
std::string ColumnName(int col)
{
    std::string s;
    // Bijective base 26, built from the right: col 0 gives "A", 25 gives "Z", and 26 gives c = 27,
    // hence "A" and then another "A", making "AA". A negative col gives an empty string.
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string CellName(int col, int row)
{
    return ColumnName(col) + std::to_string(row + 1);
}

std::string RangeName(const TsCellRange& r)
{
    // A one-cell range gets a single name: "B2", not "B2:B2".
    if (r.Col1 == r.Col2 && r.Row1 == r.Row2)
        return CellName(r.Col1, r.Row1);
    return CellName(r.Col1, r.Row1) + ":" + CellName(r.Col2, r.Row2);
}

TUsedRange UsedRange(const TsWorksheet& sheet)
{
    TUsedRange u;
    for (int row = 0; row < sheet.RowCount(); ++row) {
        for (int col = 0; col < sheet.ColCount(); ++col) {
            const TsCell* c = sheet.FindCell(col, row);
            // A cell counts when it has content or a non-default format. A custom row height or
            // column width alone also extends the range, as do merged ranges, even over empty
            // cells.
            if (c->ContentType() != TsCellContentType::Empty || c->FormatIndex != 0) {
                u.LastCol = std::max(u.LastCol, col);
                u.LastRow = std::max(u.LastRow, row);
            }
        }
        if (sheet.HasCustomRowHeight(row))
            u.LastRow = std::max(u.LastRow, row);
    }
    for (int col = 0; col < sheet.ColCount(); ++col)
        if (sheet.HasCustomColWidth(col))
            u.LastCol = std::max(u.LastCol, col);
    for (const auto& m : sheet.MergedRanges()) {
        u.LastCol = std::max(u.LastCol, m.Col2);
        u.LastRow = std::max(u.LastRow, m.Row2);
    }
    return u;
}

TsSaveResult WriteWholeFile(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried, and a partial write continues from where it stopped.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as EIO, so the loop cannot spin forever.
        if (n <= 0)
            return {TsSaveError::Io, std::strerror(n < 0 ? errno : EIO), TFileError::WriteFailed};
        done += static_cast<std::size_t>(n);
    }
    return {};
}

namespace {

/// The archive built in memory and the buffer source it is built in; an archive not finished
/// is discarded.
struct TZipGuard {
    zip_source_t* Buffer = nullptr;
    zip_t* Zip = nullptr;
    ~TZipGuard()
    {
        // Zip is cleared after a successful zip_close, so only an unfinished archive is discarded
        // here.
        if (Zip)
            zip_discard(Zip);
        if (Buffer)
            zip_source_free(Buffer);
    }
};

TsSaveResult ZipFailed(zip_error_t* e)
{
    // The message is read before zip_error_fini releases the error.
    TsSaveResult r{TsSaveError::Io, zip_error_strerror(e), TFileError::WriteFailed};
    zip_error_fini(e);
    return r;
}

/// The bytes of the finished archive held by `buffer`.
bool ArchiveBytes(zip_source_t* buffer, std::string& out)
{
    if (zip_source_open(buffer) != 0)
        return false;
    // The size comes from seeking to the end. The whole buffer is then read in one call, and a
    // short read counts as failure.
    bool ok = zip_source_seek(buffer, 0, SEEK_END) == 0;
    const zip_int64_t size = ok ? zip_source_tell(buffer) : -1;
    ok = size >= 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size)) == size;
    }
    // Closed whether or not the read succeeded, since it was opened above.
    zip_source_close(buffer);
    return ok;
}

} // namespace

TsSaveResult WriteZipPackage(int fd, std::span<const TZipPart> parts)
{
    // Built in memory and written through the caller's file: libzip writing to a file by name
    // makes a temporary file of its own beside it, which a killed save would leave behind.
    zip_error_t e;
    zip_error_init(&e);
    TZipGuard z;
    z.Buffer = zip_source_buffer_create(nullptr, 0, 0, &e);
    if (!z.Buffer)
        return ZipFailed(&e);
    // ZIP_TRUNCATE starts an empty archive in the empty buffer.
    z.Zip = zip_open_from_source(z.Buffer, ZIP_TRUNCATE, &e);
    if (!z.Zip)
        return ZipFailed(&e);
    zip_source_keep(z.Buffer); // the archive took ours and drops it at zip_close: the bytes stay
    zip_error_fini(&e);
    // libzip reads the buffers at zip_close: the caller's parts outlive it.
    for (const TZipPart& part : parts) {
        zip_source_t* src = zip_source_buffer(z.Zip, part.Bytes.data(), part.Bytes.size(), 0);
        const zip_int64_t idx = src ? zip_file_add(z.Zip, part.Name, src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // When zip_file_add fails, the source still belongs to the caller and must be freed
            // here.
            if (src)
                zip_source_free(src);
            return {TsSaveError::Encode, zip_strerror(z.Zip)};
        }
        // Stored parts stay uncompressed; the others are deflated at level 3.
        if (zip_set_file_compression(z.Zip, static_cast<zip_uint64_t>(idx), part.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     part.Stored ? 0 : 3) != 0)
            return {TsSaveError::Encode, zip_strerror(z.Zip)};
    }
    // If zip_close fails, the guard discards the archive.
    if (zip_close(z.Zip) != 0)
        return {TsSaveError::Io, zip_strerror(z.Zip), TFileError::WriteFailed};
    // zip_close has freed the archive; clearing the pointer keeps the guard from discarding it
    // again.
    z.Zip = nullptr;
    std::string bytes;
    if (!ArchiveBytes(z.Buffer, bytes))
        return {TsSaveError::Io, zip_error_strerror(zip_source_error(z.Buffer)), TFileError::WriteFailed};
    return WriteWholeFile(fd, bytes);
}

std::string NumberText(double v)
{
    char buf[32];
    // Shortest form that reads back as the same double: 0.1 gives "0.1", 1e21 gives "1e+21".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string XmlText(std::string_view bytes)
{
    // Characters XML forbids are dropped first, then the rest is escaped.
    const std::string text = ValidText(bytes, true);
    std::string out;
    out.reserve(text.size());
    AppendXmlEscaped(out, text, false);
    return out;
}

std::string LfLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CRLF and a lone CR both become LF: "a\r\nb\rc" gives "a\nb\nc".
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::size_t Utf8Length(std::string_view utf8)
{
    std::size_t n = 0;
    // Counts code points, not bytes: "é" is two bytes and one character.
    for (std::size_t pos = 0; pos < utf8.size(); ++n)
        NextCodePoint(utf8, pos);
    return n;
}

std::string_view CutToChars(std::string_view utf8, std::size_t maxChars)
{
    std::size_t pos = 0;
    // The cut falls between code points; maxChars 0 gives an empty view.
    for (std::size_t n = 0; n < maxChars && pos < utf8.size(); ++n)
        NextCodePoint(utf8, pos);
    return utf8.substr(0, pos);
}

namespace {

// Code points of bytes 0x80-0x9F in code page 1252; 0 where the code page has none.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int EncodeOne(char32_t cp, TCodePage page)
{
    // Code page 874 goes through its own table; characters the table lacks become '?'.
    if (page == TCodePage::cp874) {
        const int b = UnicodeToCp874(cp);
        return b >= 0 ? b : '?';
    }
    // ASCII and U+00A0 to U+00FF are the same byte in 1252 (é, U+00E9, is 0xE9). Bytes 0x80 to
    // 0x9F are searched in kCp1252High, and anything else, such as U+4E2D, becomes '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int b = 0x80; b < 0xA0; ++b)
        if (kCp1252High[static_cast<std::size_t>(b - 0x80)] == cp && cp != 0)
            return b;
    return '?';
}

bool IsThai(char32_t cp)
{
    return cp >= 0x0E01 && cp <= 0x0E5B;
}

} // namespace

std::string EncodeCodePage(std::string_view utf8, TCodePage cp, std::size_t* replaced, std::string* which)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const char32_t c = NextCodePoint(utf8, pos);
        const int b = EncodeOne(c, cp);
        // A literal '?' is not a replacement; every other '?' is counted. which collects each
        // unmappable character once, as UTF-8: "日日" gives a count of 2 and which "日".
        if (b == '?' && c != U'?') {
            if (replaced)
                ++*replaced;
            if (which && which->find(utf8.substr(start, pos - start)) == std::string::npos)
                *which += utf8.substr(start, pos - start);
        }
        out += static_cast<char>(b);
    }
    return out;
}

std::size_t CountLongTexts(const TsWorksheet& sheet, std::size_t maxChars, bool xml)
{
    std::size_t n = 0;
    for (int row = 0; row < sheet.RowCount(); ++row)
        for (int col = 0; col < sheet.ColCount(); ++col)
            if (const std::string* t = sheet.FindCell(col, row)->Text(); t && t->size() > maxChars)
                n += Utf8Length(ValidText(*t, xml)) > maxChars ? 1 : 0; // bytes first: cheap
    return n;
}

std::string ValidText(std::string_view bytes, bool xml)
{
    const auto plain = [xml](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b < 0x80 && (!xml || b >= 0x20 || b == '\t' || b == '\n' || b == '\r');
    };
    // A text of pure ASCII, without the control bytes XML forbids when xml is set, is copied
    // unchanged.
    if (std::all_of(bytes.begin(), bytes.end(), plain)) // nearly every text
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[pos]);
        if (b < 0x80) { // the common case, byte by byte
            ++pos;
            // For XML, control bytes below 0x20 other than tab, LF and CR are dropped; plain text
            // keeps them.
            if (!xml || b >= 0x20 || b == '\t' || b == '\n' || b == '\r')
                out += static_cast<char>(b);
            continue;
        }
        // Multi-byte sequences are decoded and written again by AppendUtf8. For XML, U+FFFE and
        // U+FFFF are dropped as well.
        const char32_t c = NextCodePoint(bytes, pos);
        if (xml && (c == 0xFFFE || c == 0xFFFF))
            continue;
        AppendUtf8(out, c);
    }
    return out;
}

std::string WithoutPictureCodes(std::string_view code)
{
    constexpr std::string_view kPicture = "&[Picture]";
    std::string out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // First pass: "&&" pairs are kept whole, while "&G" and "&[Picture]" are dropped.
        if (code[i] == '&' && i + 1 < code.size()) {
            if (code[i + 1] == '&') { // a literal ampersand
                out += "&&";
                ++i;
                continue;
            }
            if (code[i + 1] == 'G') {
                ++i;
                continue;
            }
            if (code.substr(i, kPicture.size()) == kPicture) {
                i += kPicture.size() - 1;
                continue;
            }
        }
        out += code[i];
    }
    // A literal "&&" before "G" still reads as a picture code to a reader that searches the
    // text plainly: remove every such match too.
    for (bool again = true; again;) {
        again = false;
        for (const std::string_view c : {std::string_view("&G"), kPicture})
            for (std::size_t at; (at = out.find(c)) != std::string::npos; again = true)
                out.erase(at, c.size());
    }
    return out;
}

std::vector<TsCellRange> CenterAcrossRuns(const TsWorksheet& sheet)
{
    std::vector<TsCellRange> runs;
    const auto across = [&](int col, int row) {
        return sheet.CellFormat(col, row).HorAlignment == TsHorAlignment::CenterAcross &&
               !sheet.FindMergedRange(col, row);
    };
    for (int row = 0; row < sheet.RowCount(); ++row) {
        for (int col = 0; col < sheet.ColCount(); ++col) {
            // A run starts at a non-empty centre-across cell outside any merge and takes in the
            // empty centre-across cells to its right. A run of one cell is dropped, and col jumps
            // past the run. Text in column 0, with columns 1 and 2 empty and centre-across, gives
            // one range over columns 0 to 2 of that row.
            if (!across(col, row) || sheet.FindCell(col, row)->ContentType() == TsCellContentType::Empty)
                continue;
            int last = col;
            while (last + 1 < sheet.ColCount() && across(last + 1, row) &&
                   sheet.FindCell(last + 1, row)->ContentType() == TsCellContentType::Empty)
                ++last;
            if (last > col)
                runs.push_back({col, row, last, row});
            col = last;
        }
    }
    return runs;
}

TShownMerges::TShownMerges(const TsWorksheet& sheet) : FRanges(sheet.MergedRanges())
{
    const std::vector<TsCellRange> across = CenterAcrossRuns(sheet);
    FRanges.insert(FRanges.end(), across.begin(), across.end());
    // FLastRow is the lowest row any range reaches, so At can answer for rows below it without a
    // search.
    for (const auto& m : FRanges)
        FLastRow = std::max(FLastRow, m.Row2);
}

const TsCellRange* TShownMerges::At(int col, int row) const
{
    if (row > FLastRow)
        return nullptr;
    // Linear search in which the first range holding the cell wins; merges are checked before
    // centre-across runs.
    for (const auto& m : FRanges)
        if (m.Contains(col, row))
            return &m;
    return nullptr;
}

TCodePage ChooseCodePage(const TsWorksheet& sheet)
{
    // Only cell texts are searched. The first Thai character anywhere picks 874; otherwise the
    // page is 1252.
    for (int row = 0; row < sheet.RowCount(); ++row)
        for (int col = 0; col < sheet.ColCount(); ++col)
            if (const std::string* t = sheet.FindCell(col, row)->Text())
                for (std::size_t pos = 0; pos < t->size();)
                    if (IsThai(NextCodePoint(*t, pos)))
                        return TCodePage::cp874;
    return TCodePage::cp1252;
}

} // namespace vm::writers
