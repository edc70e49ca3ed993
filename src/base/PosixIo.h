#pragma once
// Small POSIX read helper shared by the project file reader and the older-version reader
// (which the library qzconvert32 also builds, so it stays header-only and allocation-free).

#include <cerrno>
#include <cstdint>
#include <span>

#include <unistd.h>

namespace vm {

/// Reads up to `out.size()` bytes from the current position, retrying interrupted and partial
/// reads. @return the bytes read (fewer than asked only at the end of the file), or -1 on error.
inline std::int64_t ReadFully(int fd, std::span<std::uint8_t> out) noexcept
{
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

} // namespace vm
