#pragma once
// Whole-file reads and writes on POSIX descriptors: the program's one check for every file it
// reads (regular file, size limit) and its one safe replacement for every file it writes.
//
// A save never leaves a half-written file in place of a good one: the bytes go to a temporary
// file in the target's folder, which is flushed and then renamed over the target. One rule holds
// for every save:
// - an existing target the user may not write is refused and left alone. The write bit of the
//   user's class (owner, group, others) decides, for every user: the superuser, for whom access()
//   allows anything, is refused a write-protected file too;
// - the temporary file gets the target's permission bits once it is filled;
// - every failure is a sentence naming the user's file (never the temporary one) and the reason;
//   a folder that does not let the user create the temporary file is named as the cause;
// - the temporary file is unnamed (O_TMPFILE, linked only for the rename) where the file system
//   has it, so a save killed mid-way leaves nothing; a named one is left by a save killed while
//   filling it. Every save removes such files from its folder, whatever file they were saving:
//   our name pattern only, regular files of the user's own with one link, older than a minute,
//   their process gone (or older than a day), looked at and removed without following links.

#include "base/FileStatus.h"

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
/// or flood the reader. A missing file gives NotFound.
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

/// Reads the whole regular file `path` (OpenForReading, then ReadAll): the check every reader of
/// the program goes through. More than `maxBytes` gives TooLarge.
TReadAllResult ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

/// Fills the temporary file of a replacement: through the open descriptor, or by writing to the
/// path (libraries that open files themselves). A failure status abandons the replacement.
using TFillFile = std::function<TFileStatus(int fd, const std::filesystem::path& tempPath)>;

/// Replaces `target` by what `fill` writes into a new named temporary file in the same folder
/// (for libraries that open the file by its path), which is then flushed to disk, closed and
/// renamed over the target, by the rule above. On any failure the temporary file is removed and an
/// existing target is left as it was. A target that is a symbolic link is followed; one that
/// exists but is no regular file is refused (NotRegularFile), one the user may not write too
/// (WriteProtected).
TFileStatus ReplaceFileAtomically(const std::filesystem::path& target, const TFillFile& fill);

/// The same for a fill that writes through the descriptor only: the temporary file stays unnamed
/// until it is complete, where the file system allows.
TFileStatus ReplaceFileThroughFd(const std::filesystem::path& target, const std::function<TFileStatus(int fd)>& fill);

/// Replaces `target` by `bytes`, as ReplaceFileAtomically does; a short write is a failure.
TFileStatus WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

} // namespace vm
