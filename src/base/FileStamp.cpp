// A file's stamp from stat(2).
#include "base/FileStamp.h"

#include <sys/stat.h>

namespace vm {

TFileStamp TFileStamp::Of(const std::filesystem::path& path)
{
    struct stat st {};
    // An empty path or a failed stat gives the default stamp, with exists false. stat follows
    // symbolic links, so the stamp is that of the file a link names.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    TFileStamp s;
    s.exists = true;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return s;
}

} // namespace vm
