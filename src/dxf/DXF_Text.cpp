// Code page 874 is Windows' Thai code page (ASCII, eight punctuation marks, the no-break
// space and the Thai block U+0E01..U+0E5B). Characters outside it travel as \U+XXXX, the
// escape that DXF readers of R12 files decode.
#include "DXF_Text.h"

#include "DXF_Utils.h"

#include <charconv>
#include <cstring>

namespace vm::dxf {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Unicode of the CP874 bytes 0x80..0xFF; 0 where the code page defines nothing.
constexpr char32_t cp874_high(unsigned char b) {
    switch (b) {
    case 0x80:
        return 0x20AC;
    case 0x85:
        return 0x2026;
    case 0x91:
        return 0x2018;
    case 0x92:
        return 0x2019;
    case 0x93:
        return 0x201C;
    case 0x94:
        return 0x201D;
    case 0x95:
        return 0x2022;
    case 0x96:
        return 0x2013;
    case 0x97:
        return 0x2014;
    case 0xA0:
        return 0x00A0;
    default:
        break;
    }
    if (b >= 0xA1 && b <= 0xDA)
        return 0x0E01 + (b - 0xA1);
    if (b >= 0xDF && b <= 0xFB)
        return 0x0E3F + (b - 0xDF);
    return 0;
}

int cp874_byte(char32_t c) {
    if (c < 0x80)
        return static_cast<int>(c);
    if (c >= 0x0E01 && c <= 0x0E3A)
        return static_cast<int>(0xA1 + (c - 0x0E01));
    if (c >= 0x0E3F && c <= 0x0E5B)
        return static_cast<int>(0xDF + (c - 0x0E3F));
    for (int b = 0x80; b <= 0xA0; ++b)
        if (cp874_high(static_cast<unsigned char>(b)) == c)
            return b;
    return -1;
}

// Next code point of UTF-8 text; invalid sequences give kReplacement and advance one byte.
char32_t next_utf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        c = b0 & 0x07;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + static_cast<std::size_t>(len) > s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(len);
    return c;
}

void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool plain_ascii(std::string_view s) {
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F || ch == '\\')
            return false;
    }
    return true;
}

} // namespace

void encode_dxf_text(std::string& OUT, std::string_view UTF8) {
    if (UTF8.size() <= MAX_TEXT_BYTES && plain_ascii(UTF8)) {
        OUT.append(UTF8);
        return;
    }
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < UTF8.size()) {
        char32_t c = next_utf8(UTF8, i);
        if (c < 0x20 || c == 0x7F)
            c = ' ';
        char piece[8];
        std::size_t n = 0;
        if (c == kReplacement || c > 0xFFFF) {
            piece[n++] = '?';
        } else if (const int b = cp874_byte(c); b >= 0) {
            piece[n++] = static_cast<char>(b);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            piece[n++] = '\\';
            piece[n++] = 'U';
            piece[n++] = '+';
            for (int shift = 12; shift >= 0; shift -= 4)
                piece[n++] = kHex[(c >> shift) & 0xF];
        }
        if (used + n > MAX_TEXT_BYTES)
            break;
        OUT.append(piece, n);
        used += n;
    }
}

std::string decode_dxf_text(std::string_view BYTES, Text_Encoding ENC) {
    std::string out;
    out.reserve(BYTES.size());
    for (std::size_t i = 0; i < BYTES.size();) {
        const auto b = static_cast<unsigned char>(BYTES[i]);
        if (b == '\\' && i + 7 <= BYTES.size() && (BYTES[i + 1] == 'U' || BYTES[i + 1] == 'u') &&
            BYTES[i + 2] == '+') {
            unsigned value = 0;
            const char* first = BYTES.data() + i + 3;
            auto r = std::from_chars(first, first + 4, value, 16);
            if (r.ec == std::errc() && r.ptr == first + 4) {
                put_utf8(out, (value >= 0xD800 && value <= 0xDFFF) ? kReplacement : value);
                i += 7;
                continue;
            }
        }
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        switch (ENC) {
        case Text_Encoding::UTF8: {
            std::size_t j = i;
            const char32_t c = next_utf8(BYTES, j);
            put_utf8(out, c);
            i = j;
            break;
        }
        case Text_Encoding::Latin1:
            put_utf8(out, b);
            ++i;
            break;
        case Text_Encoding::CP874: {
            const char32_t c = cp874_high(b);
            put_utf8(out, c ? c : kReplacement);
            ++i;
            break;
        }
        }
    }
    return out;
}

void DXF_Out::code(int CODE) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, CODE);
    buf_.append(buf, r.ptr);
    end_line();
}

void DXF_Out::Real(int CODE, double V) {
    code(CODE);
    append_float_out(buf_, V);
    end_line();
    maybe_flush();
}

void DXF_Out::Int(int CODE, std::int64_t V) {
    code(CODE);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, V);
    buf_.append(buf, r.ptr);
    end_line();
    maybe_flush();
}

void DXF_Out::Text(int CODE, std::string_view UTF8) {
    code(CODE);
    encode_dxf_text(buf_, UTF8);
    end_line();
    maybe_flush();
}

void DXF_Out::Raw(int CODE, std::string_view VALUE) {
    code(CODE);
    buf_.append(VALUE);
    end_line();
    maybe_flush();
}

void DXF_Out::Flush() {
    if (!file_ || buf_.empty())
        return;
    if (std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size())
        throw DXF_exception("Write to the DXF file failed");
    buf_.clear();
}

} // namespace vm::dxf
