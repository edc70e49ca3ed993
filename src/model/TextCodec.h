#pragma once
// UTF-8 <-> UTF-16 without the process locale. Invalid input becomes U+FFFD.

#include <string>
#include <string_view>

namespace vm {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

/// Length of the longest prefix of `text` of at most `maxBytes` bytes that ends on a character
/// boundary.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes);

} // namespace vm
