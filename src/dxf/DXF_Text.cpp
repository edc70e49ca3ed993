// Code page 874 is Windows' Thai code page (ASCII, eight punctuation marks, the no-break
// space and the Thai block U+0E01..U+0E5B). Characters outside it travel as \U+XXXX, the
// escape that DXF readers of R12 files decode.
#include "dxf/DXF_Text.h"

#include "dxf/DXF_Utils.h"

#include "base/Cp874.h"
#include "base/TextCodec.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace vm::dxf {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// True only when every byte is printable ASCII other than the backslash, so the text can go out
// unchanged; a backslash is excluded because on reading it could start a \U+ escape.
bool plain_ascii(std::string_view s)
{
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F || ch == '\\')
            return false;
    }
    return true;
}

} // namespace

void encode_dxf_text(std::string& OUT, std::string_view UTF8)
{
    // Short printable ASCII is copied as it is; longer ASCII still goes through the loop below and
    // is cut at MAX_TEXT_BYTES.
    if (UTF8.size() <= MAX_TEXT_BYTES && plain_ascii(UTF8)) {
        OUT.append(UTF8);
        return;
    }
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < UTF8.size()) {
        char32_t c = NextCodePoint(UTF8, i);
        // Control characters become spaces so that the value stays on its one line of the file.
        if (c < 0x20 || c == 0x7F)
            c = ' ';
        char piece[8];
        std::size_t n = 0;
        // The escape holds only four hex digits, so code points above U+FFFF, and the replacement
        // character, are written as '?'.
        if (c == kReplacement || c > 0xFFFF) {
            piece[n++] = '?';
        } else if (const int b = UnicodeToCp874(c); b >= 0) {
            piece[n++] = static_cast<char>(b);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            piece[n++] = '\\';
            piece[n++] = 'U';
            piece[n++] = '+';
            // Four hex digits, highest first: U+00E9, if it has no code page byte, becomes the
            // seven bytes \U+00E9.
            for (int shift = 12; shift >= 0; shift -= 4)
                piece[n++] = kHex[(c >> shift) & 0xF];
        }
        // Only whole pieces are written: a piece that would pass the byte limit is dropped along
        // with everything after it, so an escape is never split.
        if (used + n > MAX_TEXT_BYTES)
            break;
        OUT.append(piece, n);
        used += n;
    }
}

std::string decode_dxf_text(std::string_view BYTES, Text_Encoding ENC)
{
    std::string out;
    out.reserve(BYTES.size());
    for (std::size_t i = 0; i < BYTES.size();) {
        const auto b = static_cast<unsigned char>(BYTES[i]);
        // An escape takes seven bytes (backslash, U or u, '+', four hex digits); a shorter tail is
        // copied as plain bytes.
        if (b == '\\' && i + 7 <= BYTES.size() && (BYTES[i + 1] == 'U' || BYTES[i + 1] == 'u') && BYTES[i + 2] == '+') {
            unsigned value = 0;
            const char* first = BYTES.data() + i + 3;
            auto r = std::from_chars(first, first + 4, value, 16);
            // All four digits must parse, otherwise the backslash is kept as a literal character.
            if (r.ec == std::errc() && r.ptr == first + 4) {
                // An escaped surrogate is not a valid code point on its own, so it becomes U+FFFD.
                AppendUtf8(out, (value >= 0xD800 && value <= 0xDFFF) ? kReplacement : value);
                i += 7;
                continue;
            }
        }
        // Bytes below 0x80 mean the same in every encoding.
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        switch (ENC) {
        case Text_Encoding::UTF8: {
            AppendUtf8(out, NextCodePoint(BYTES, i));
            break;
        }
        case Text_Encoding::Latin1:
            AppendUtf8(out, b);
            ++i;
            break;
        case Text_Encoding::CP874: {
            AppendUtf8(out, Cp874ToUnicode(b));
            ++i;
            break;
        }
        }
    }
    return out;
}

void DXF_Out::code(int CODE)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, CODE);
    buf_.append(buf, r.ptr);
    end_line();
}

void DXF_Out::Real(int CODE, double V)
{
    code(CODE);
    append_float_out(buf_, V);
    end_line();
    maybe_flush();
}

void DXF_Out::Int(int CODE, std::int64_t V)
{
    code(CODE);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, V);
    buf_.append(buf, r.ptr);
    end_line();
    maybe_flush();
}

void DXF_Out::Text(int CODE, std::string_view UTF8)
{
    code(CODE);
    encode_dxf_text(buf_, UTF8);
    end_line();
    maybe_flush();
}

void DXF_Out::Raw(int CODE, std::string_view VALUE)
{
    code(CODE);
    buf_.append(VALUE);
    end_line();
    maybe_flush();
}

std::string write_failed_text()
{
    return std::string("Write to the DXF file failed: ") + std::strerror(errno);
}

void DXF_Out::Flush()
{
    if (!file_ || buf_.empty())
        return;
    // On a short write the buffer is not cleared, and the error text carries errno's message.
    if (std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size())
        throw DXF_exception(write_failed_text());
    buf_.clear();
}

} // namespace vm::dxf
