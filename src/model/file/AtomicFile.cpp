/*
 * Reads and writes whole files through raw POSIX descriptors and reports each outcome as a
 * TFileStatus holding an error kind, a readable detail and a byte offset. Each descriptor opened
 * here is held by a TUniqueFd, so early returns close it. Reading is OpenForReading, which accepts
 * only regular files, followed by ReadAll on the descriptor it yields. Writing goes through
 * ReplaceFileAtomically, which creates a temporary beside the target, fills it through the
 * caller's callback, flushes it, closes it and renames it over the target, unlinking the temporary
 * on failure.
 */
#include "AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vm {

namespace {

// Read size used when there is no spare capacity, for example when fstat gives no usable size
// hint.
constexpr std::size_t kReadChunkBytes = 64 * 1024;
// Temporary names tried before giving up; only a name clash (EEXIST) moves on to the next attempt.
constexpr int kTempNameAttempts = 64;

std::string ErrnoText(int err)
{
    return std::system_category().message(err);
}

TFileStatus Fail(TFileError e, std::string detail, std::uint64_t offset = 0)
{
    return TFileStatus{e, std::move(detail), offset};
}

} // namespace

// The self-check stops a self-move from closing the descriptor it keeps; otherwise the held
// descriptor is closed first, and the other object is left at -1.
TUniqueFd& TUniqueFd::operator=(TUniqueFd&& o) noexcept
{
    if (this != &o) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = o.Release();
    }
    return *this;
}

TUniqueFd::~TUniqueFd()
{
    if (FFd >= 0)
        ::close(FFd);
}

const char* FileErrorName(TFileError e)
{
    switch (e) {
    case TFileError::None:
        return "no error";
    case TFileError::CannotOpen:
        return "cannot open";
    case TFileError::NotRegularFile:
        return "not a regular file";
    case TFileError::TooLarge:
        return "file too large";
    case TFileError::ReadFailed:
        return "read failed";
    case TFileError::WriteFailed:
        return "write failed";
    case TFileError::NotProjectFile:
        return "not a project file";
    case TFileError::TooShort:
        return "file too short";
    case TFileError::OldReaderRefused:
        return "older-version headers refused";
    case TFileError::BadOldValue:
        return "older-version value not a finite number";
    case TFileError::BadGridLines:
        return "grid lines cut or malformed";
    case TFileError::LineTooLong:
        return "grid line too long";
    }
    return "unknown error";
}

TOpenResult OpenForReading(const std::filesystem::path& path)
{
    TOpenResult r;
    TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        r.status = Fail(TFileError::CannotOpen, path.string() + ": " + ErrnoText(errno));
        return r;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        r.status = Fail(TFileError::ReadFailed, path.string() + ": " + ErrnoText(errno));
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = Fail(TFileError::NotRegularFile, path.string());
        return r;
    }
    // O_NONBLOCK only kept a FIFO from blocking the open; regular files ignore it, but clear it.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    r.fd = std::move(fd);
    return r;
}

TReadAllResult ReadAll(int fd, std::uint64_t maxBytes)
{
    TReadAllResult r;
    struct stat st {};
    // The size is only a hint for one allocation; the loop trusts what read() returns.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= maxBytes)
        r.bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        const std::size_t old = r.bytes.size();
        // Each read asks for all unused capacity, so a hinted file is read in one call: a 10-byte
        // file reserves 11, the first read asks 11 and gets 10, the next asks for the 1 spare byte
        // and gets 0, which ends the loop without growing the buffer.
        const std::size_t want = r.bytes.capacity() > old ? r.bytes.capacity() - old : kReadChunkBytes;
        r.bytes.resize(old + want);
        const ssize_t n = ::read(fd, r.bytes.data() + old, want);
        if (n < 0) {
            // The speculative resize is undone, so a retry or failure never leaves unread zero
            // bytes in the result.
            r.bytes.resize(old);
            if (errno == EINTR)
                continue;
            r.status = Fail(TFileError::ReadFailed, ErrnoText(errno), old);
            return r;
        }
        r.bytes.resize(old + static_cast<std::size_t>(n));
        if (n == 0)
            return r;
        // Checked after each chunk, so at most one chunk past the limit is held before the bytes
        // are dropped; the offset reports the limit.
        if (r.bytes.size() > maxBytes) {
            r.status = Fail(TFileError::TooLarge, "more than " + std::to_string(maxBytes) + " bytes", maxBytes);
            r.bytes.clear();
            return r;
        }
    }
}

namespace {

/// Creates a fresh file beside `target`; the name starts with a dot so it stays out of sight.
struct TTempFile {
    TUniqueFd fd;
    std::filesystem::path path;
    int error = 0;
};

TTempFile CreateTempBeside(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter{0};
    TTempFile t;
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    // The process id and the shared counter set names apart across processes and calls; between
    // attempts only the counter changes.
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        // A shortened stem keeps the name within the file system's limit.
        const std::string name = "." + target.filename().string().substr(0, 100) + ".tmp" + std::to_string(::getpid()) +
                                 "-" + std::to_string(counter++) + "-" + std::to_string(stamp % 1000000u);
        t.path = dir / name;
        // O_EXCL makes creation fail rather than reuse a file that already has the name.
        t.fd = TUniqueFd(::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (t.fd.Valid())
            return t;
        t.error = errno;
        if (t.error != EEXIST)
            break;
    }
    return t;
}

TFileStatus WriteAllBytes(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(TFileError::WriteFailed, ErrnoText(errno), done);
        }
        // A zero-byte write counts as failure so the loop cannot spin forever; the offset tells
        // how many bytes did get written.
        if (n == 0)
            return Fail(TFileError::WriteFailed, "short write", done);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace

TFileStatus ReplaceFileAtomically(const std::filesystem::path& targetIn, const TFillFile& fill)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = targetIn;
    if (target.empty())
        return Fail(TFileError::CannotOpen, "empty file name");
    // Replacing a link by a file would cut the link; write where it points instead.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (ec)
            return Fail(TFileError::CannotOpen, target.string() + ": " + ec.message());
        target = resolved;
    }
    // A missing target is accepted and only means there are no permission bits to copy.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return Fail(TFileError::NotRegularFile, target.string());

    TTempFile tmp = CreateTempBeside(target);
    if (!tmp.fd.Valid())
        return Fail(TFileError::CannotOpen, target.string() + ": " + ErrnoText(tmp.error));

    // Closes the temporary before unlinking it and passes the failure status through.
    auto abandon = [&](TFileStatus s) {
        tmp.fd = TUniqueFd();
        ::unlink(tmp.path.c_str());
        return s;
    };
    if (exists)
        (void)::fchmod(tmp.fd.Get(), old.st_mode & 07777);
    if (TFileStatus s = fill(tmp.fd.Get(), tmp.path); !s)
        return abandon(std::move(s));
    // The data must reach disk before the rename, or a crash could leave the target name on an
    // empty or partial file.
    if (::fsync(tmp.fd.Get()) != 0)
        return abandon(Fail(TFileError::WriteFailed, "flush: " + ErrnoText(errno)));
    // Released before close so the destructor cannot close the number twice; a failed close
    // abandons the replacement.
    const int fd = tmp.fd.Release();
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.path.c_str());
        return Fail(TFileError::WriteFailed, "close: " + ErrnoText(err));
    }
    // The temporary sits in the target's folder, so rename swaps the target in a single step.
    if (::rename(tmp.path.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.path.c_str());
        return Fail(TFileError::WriteFailed, target.string() + ": " + ErrnoText(err));
    }
    return {};
}

TFileStatus WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    return ReplaceFileAtomically(target,
                                 [&](int fd, const std::filesystem::path&) { return WriteAllBytes(fd, bytes); });
}

} // namespace vm
