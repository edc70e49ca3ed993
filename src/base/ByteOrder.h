#pragma once
// Little-endian numbers in byte buffers: every stored format of the program (project records,
// the older project file, compound documents, BIFF records) keeps them that way, whatever the
// machine's own order.

#include <cstddef>
#include <cstdint>

namespace vm {

/// The `n` bytes (at most 8) at `p` as an unsigned little-endian number.
template <class Byte> constexpr std::uint64_t LoadLE(const Byte* p, int n) noexcept
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}

/// Writes the low `n` bytes (at most 8) of `v` at `p`, lowest first.
template <class Byte> constexpr void StoreLE(Byte* p, std::uint64_t v, int n) noexcept
{
    for (int i = 0; i < n; ++i, v >>= 8)
        p[i] = static_cast<Byte>(v & 0xFF);
}

/// Appends the low `n` bytes (at most 8) of `v` to a byte container, lowest first.
template <class Bytes> void AppendLE(Bytes& out, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i, v >>= 8)
        out.push_back(static_cast<typename Bytes::value_type>(v & 0xFF));
}

/// A signed 32-bit little-endian number.
template <class Byte> constexpr std::int32_t LoadInt32LE(const Byte* p) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LoadLE(p, 4)));
}

} // namespace vm
