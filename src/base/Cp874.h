#pragma once
// Windows code page 874 (Thai): the 8-bit text of older-version project files, of DXF files and
// of the 8-bit spreadsheet formats.

#include <string>
#include <string_view>

namespace vm {

/// The UTF-16 unit of one code page 874 byte; bytes that the code page leaves undefined
/// (0x81-0x84, 0x86-0x90, 0x98-0x9F, 0xDB-0xDE, 0xFC-0xFF) give U+FFFD.
char16_t Cp874ToUnicode(unsigned char byte);

/// The code page 874 byte of `cp`, or -1 when the code page has none.
int UnicodeToCp874(char32_t cp);

/// Code page 874 text to UTF-8; undefined bytes become U+FFFD.
std::string Cp874ToUtf8(std::string_view text);

} // namespace vm
