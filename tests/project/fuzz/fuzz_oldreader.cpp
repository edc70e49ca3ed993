// Feeds arbitrary bytes to the older-version reader through a real descriptor, as the library's
// callers do, and converts whatever it accepts into current records.
#include "project/ProjectFile.h"
#include "project/QzConvert.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    ::lseek(fd, 0, SEEK_SET);

    static vm::TOldVersionReader reader;
    const vm::TOldReadOutcome r = reader.ReadOldTraverseFile(fd, vm::TNonFinitePolicy::Forget);
    ::close(fd);
    if (!r.ReadFinished)
        return 0;
    vm::TVornakelMaxAppHeader header;
    vm::TVornakelMaxInfoHeader info;
    vm::TProjectRecords records;
    reader.GetFileHeader(header);
    reader.GetProjInfoHeader(info);
    reader.GetUTMProjection(records.Utm);
    vm::TransferOld2NewType(header, info, records);
    return 0;
}
