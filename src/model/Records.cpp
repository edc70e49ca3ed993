// The stored records: field access on their packed little-endian bytes, and the texts they
// hold as length-prefixed strings.
#include "model/Records.h"

#include "base/ByteOrder.h"
#include "base/TextCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vm {

template <std::size_t N> std::int32_t TPackedRecord<N>::GetInt32(std::size_t off) const
{
    // Reads the four bytes at `off` as a little-endian signed integer; the caller's offset must
    // leave room for them, so off + 4 <= N.
    return LoadInt32LE(&bytes[off]);
}

template <std::size_t N> void TPackedRecord<N>::SetInt32(std::size_t off, std::int32_t v)
{
    StoreLE(&bytes[off], static_cast<std::uint32_t>(v), 4);
}

template <std::size_t N> double TPackedRecord<N>::GetDouble(std::size_t off) const
{
    // The eight stored bytes are reinterpreted as an IEEE double rather than converted, so any bit
    // pattern written by SetDouble, including -0 and NaN payloads, reads back unchanged.
    return std::bit_cast<double>(LoadLE(&bytes[off], 8));
}

template <std::size_t N> void TPackedRecord<N>::SetDouble(std::size_t off, double v)
{
    StoreLE(&bytes[off], std::bit_cast<std::uint64_t>(v), 8);
}

template <std::size_t N> std::string TPackedRecord<N>::GetShortString(std::size_t off, std::size_t cap) const
{
    // A length byte above `cap` reads as `cap`: with cap 128, a stored byte of 200 gives the first
    // 128 text bytes.
    const std::size_t len = std::min<std::size_t>(bytes[off], cap);
    return std::string(reinterpret_cast<const char*>(&bytes[off + 1]), len);
}

template <std::size_t N> void TPackedRecord<N>::SetShortString(std::size_t off, std::size_t cap, std::string_view text)
{
    // Utf8PrefixLength returns at most `cap` bytes, so `len` fits the single length byte for the
    // capacities used here (128 and 254).
    const std::size_t len = Utf8PrefixLength(text, cap);
    bytes[off] = static_cast<std::uint8_t>(len);
    std::memcpy(&bytes[off + 1], text.data(), len);
    // Zeroing up to `cap` clears what a longer earlier text left: writing "ab" over "abcdef"
    // leaves the bytes after "ab" as zeros.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(off + 1 + len),
              bytes.begin() + static_cast<std::ptrdiff_t>(off + 1 + cap), std::uint8_t{0});
}

template <std::size_t N> std::u16string TPackedRecord<N>::GetUtf16(std::size_t off, std::size_t cap) const
{
    std::u16string out;
    // Reading stops at the first zero unit or after `cap` units, so a field filled to capacity
    // reads whole without a terminator.
    for (std::size_t i = 0; i < cap; ++i) {
        const auto unit = static_cast<char16_t>(LoadLE(&bytes[off + 2 * i], 2));
        if (unit == 0)
            break;
        out.push_back(unit);
    }
    return out;
}

template <std::size_t N> void TPackedRecord<N>::SetUtf16(std::size_t off, std::size_t cap, std::u16string_view text)
{
    std::size_t len = std::min(text.size(), cap);
    // A high surrogate whose partner would be cut off goes too.
    if (len > 0 && len < text.size() && text[len - 1] >= 0xD800 && text[len - 1] <= 0xDBFF)
        --len;
    // All `cap` units are written, the tail as zeros: with cap 128 and 129 units ending unit 128
    // in a high surrogate, `len` drops to 127 and units 127 onward become 0.
    for (std::size_t i = 0; i < cap; ++i)
        StoreLE(&bytes[off + 2 * i], i < len ? text[i] : 0, 2);
}

// The member definitions live in this file, so each record size needs its own instantiation here;
// a new record size needs a new line.
template struct TPackedRecord<1290>;
template struct TPackedRecord<8449>;
template struct TPackedRecord<534>;
template struct TPackedRecord<26>;

std::string TVornakelMaxInfoHeaderPackedEx::GetUtf8(Field f) const
{
    // Get already stops at the first zero unit; the conversion turns unpaired surrogates into
    // U+FFFD.
    return Utf16ToUtf8(Get(f));
}

TVornakelMaxAppHeaderPacked MakeProgramAppHeader()
{
    using H = TVornakelMaxAppHeaderPacked;
    // Every byte starts at zero, so fields left unset, such as szOriginalFileName and
    // szProductVersion, keep a length byte of 0 and read as empty.
    H h;
    h.Set(H::szProductName, kSignatureProductName);
    h.Set(H::szLegalCopyright, kSignatureCopyright);
    h.Set(H::szComments, "Vornakel Max for Civil/Surveyor");
    h.Set(H::szFileVersion, "2.75");
    h.Set(H::szInternalName, "VornakelMax");
    h.Set(H::szFileDescription, "Traverse computation and adjustment for land surveyors");
    h.Set(H::szCompanyName, "Vornakel Max developers");
    h.Set(H::szLegalTrademarks, "Halvex Ranges & Vornakel Max");
    return h;
}

bool HasProjectSignature(const TVornakelMaxAppHeaderPacked& header)
{
    using H = TVornakelMaxAppHeaderPacked;
    // Both fields must match exactly, as read through Get.
    return header.Get(H::szProductName) == kSignatureProductName &&
           header.Get(H::szLegalCopyright) == kSignatureCopyright;
}

} // namespace vm
