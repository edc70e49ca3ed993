// Feeds arbitrary bytes to the project file reader (both the current and the older branch).
// Whatever it takes as a project with a current version text must save and read back the same,
// without a warning.
#include "project/ProjectFile.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int MemoryFile(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = MemoryFile(data, size);
    const vm::TProjectReadResult r = vm::ReadProjectFromFd(fd);
    ::close(fd);
    if (!r.status.Ok() || r.version.IsOlderFormat())
        return 0;

    const vm::TProjectBytes saved = vm::BuildProjectBytes(r.records, r.lines);
    if (!saved.status.Ok())
        std::abort();
    const int again = MemoryFile(saved.bytes.data(), saved.bytes.size());
    const vm::TProjectReadResult back = vm::ReadProjectFromFd(again);
    ::close(again);
    if (!back.status.Ok() || !back.lineStatus.Ok() || !back.layoutStatus.Ok() || !(back.records == r.records) ||
        back.lines != r.lines)
        std::abort();
    return 0;
}
