#pragma once
// Whole-file reads and writes on POSIX descriptors. Writes never leave a half-written file in
// place of a good one: the bytes go to a temporary file in the target's folder, which is flushed
// and then renamed over the target.

#include "FileStatus.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace vm {

/// Owns a file descriptor and closes it; not copyable.
class TUniqueFd {
  public:
    TUniqueFd() = default;
    explicit TUniqueFd(int fd) : FFd(fd) {}
    TUniqueFd(TUniqueFd&& o) noexcept : FFd(o.Release()) {}
    TUniqueFd& operator=(TUniqueFd&& o) noexcept;
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;
    ~TUniqueFd();

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release() noexcept
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

  private:
    int FFd = -1;
};

/// Opens `path` for reading. Only regular files are accepted, so a pipe or device cannot hang
/// or flood the reader.
struct TOpenResult {
    TFileStatus status;
    TUniqueFd fd;
};
TOpenResult OpenForReading(const std::filesystem::path& path);

/// Reads from the current position of `fd` to the end, in chunks, so memory grows only with
/// bytes that arrived. More than `maxBytes` gives TooLarge.
struct TReadAllResult {
    TFileStatus status;
    std::vector<std::uint8_t> bytes;
};
TReadAllResult ReadAll(int fd, std::uint64_t maxBytes);

/// Fills the temporary file of a replacement: through the open descriptor, or by writing to the
/// path (libraries that open files themselves). A failure status abandons the replacement.
using TFillFile = std::function<TFileStatus(int fd, const std::filesystem::path& tempPath)>;

/// Replaces `target` by what `fill` writes into a new temporary file in the same folder, which is
/// then flushed to disk, closed and renamed over the target. On any failure the temporary file is
/// removed and an existing target is left as it was. A target that is a symbolic link is
/// followed; one that exists but is no regular file is refused. An existing target's permission
/// bits are kept.
TFileStatus ReplaceFileAtomically(const std::filesystem::path& target, const TFillFile& fill);

/// Replaces `target` by `bytes`, as ReplaceFileAtomically does; a short write is a failure.
TFileStatus WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

} // namespace vm
