// Code page 874 as Windows defines it: ASCII below 0x80, a few punctuation marks in 0x80-0x9F,
// no-break space at 0xA0 and the Thai block U+0E01-U+0E5B at 0xA1-0xFB with the gap 0xDB-0xDE.
// Our own table, because glibc's iconv refuses the undefined bytes instead of replacing them.
#include "base/Cp874.h"

#include "base/TextCodec.h"

#include <array>

namespace vm {

namespace {

constexpr char16_t kUndefined = 0xFFFD;

constexpr std::array<char16_t, 256> MakeTable()
{
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 0x80; ++b)
        t[b] = static_cast<char16_t>(b);
    for (int b = 0x80; b < 0x100; ++b)
        t[b] = kUndefined;
    t[0x80] = 0x20AC; // euro sign
    t[0x85] = 0x2026; // horizontal ellipsis
    t[0x91] = 0x2018;
    t[0x92] = 0x2019;
    t[0x93] = 0x201C;
    t[0x94] = 0x201D;
    t[0x95] = 0x2022; // bullet
    t[0x96] = 0x2013; // en dash
    t[0x97] = 0x2014; // em dash
    t[0xA0] = 0x00A0;
    for (int b = 0xA1; b <= 0xDA; ++b)
        t[b] = static_cast<char16_t>(0x0E01 + (b - 0xA1));
    for (int b = 0xDF; b <= 0xFB; ++b)
        t[b] = static_cast<char16_t>(0x0E3F + (b - 0xDF));
    return t;
}

constexpr std::array<char16_t, 256> kTable = MakeTable();

} // namespace

char16_t Cp874ToUnicode(unsigned char byte)
{
    return kTable[byte];
}

int UnicodeToCp874(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0x0E01 && cp <= 0x0E5B) { // the Thai block, in order from 0xA1
        const int b = static_cast<int>(0xA1 + (cp - 0x0E01));
        return kTable[static_cast<std::size_t>(b)] == cp ? b : -1;
    }
    for (int b = 0x80; b <= 0xA0; ++b)
        if (kTable[static_cast<std::size_t>(b)] == cp && cp != kUndefined)
            return b;
    return -1;
}

std::string Cp874ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text)
        AppendUtf8(out, kTable[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace vm
