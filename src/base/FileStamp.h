#pragma once
// Whether a file on disk is still the one that was read or written, without reading it.

#include <cstdint>
#include <filesystem>

namespace vm {

/// What tells whether a file on disk is still the one a program read or wrote. Every save (ours
/// and another instance's) replaces the file by a rename, so a new inode shows a replacement
/// even when size and modification time agree.
struct TFileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; ///< modification time, nanoseconds since the epoch
    /// The stamp of `path` now; `exists` false when it cannot be looked at.
    static TFileStamp Of(const std::filesystem::path& path);
    bool operator==(const TFileStamp&) const = default;
};

} // namespace vm
