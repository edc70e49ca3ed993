#pragma once
// UTF-8 <-> UTF-16 without the process locale. Invalid input becomes U+FFFD.

#include <string>
#include <string_view>

namespace vm {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

/// The code point starting at `pos` of UTF-8 text, advancing `pos` past it. A malformed, cut,
/// overlong or surrogate sequence gives U+FFFD and advances one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

/// Whether `text` is well-formed UTF-8 (no cut, overlong or surrogate sequence).
bool IsValidUtf8(std::string_view text);

/// Appends `cp` (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

/// `s` with ASCII letters in lower case, other bytes as they are (never the locale's rules).
std::string LowerAscii(std::string_view s);

/// `s` with ASCII letters in upper case, other bytes as they are (never the locale's rules:
/// under a Turkish locale the C library leaves 'i' as it is).
std::string UpperAscii(std::string_view s);

/// Whether `a` and `b` are equal with ASCII letters compared without case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

/// Characters XML 1.0 allows in a document.
bool IsXmlChar(char32_t c);

/// Appends UTF-8 `text` escaped for XML character data and attribute values: & < > " as
/// entities, characters XML forbids left out. With `breaksAsReferences` TAB, LF and CR become
/// character references, the only form in which an attribute value keeps them.
void AppendXmlEscaped(std::string& out, std::string_view text, bool breaksAsReferences);

/// Length of the longest prefix of `text` of at most `maxBytes` bytes that ends on a character
/// boundary.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes);

} // namespace vm
