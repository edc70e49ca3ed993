// Reading files through one check (regular file, size limit) and replacing them safely: a
// temporary file in the target's folder, flushed and renamed over the target.
#include "base/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <system_error>

#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vm {

namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;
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
    case TFileError::NotFound:
        return "no such file";
    case TFileError::WriteProtected:
        return "write-protected";
    case TFileError::NotRegularFile:
        return "not a regular file";
    case TFileError::TooLarge:
        return "file too large";
    case TFileError::ReadFailed:
        return "read failed";
    case TFileError::WriteFailed:
        return "write failed";
    }
    return "unknown error";
}

TOpenResult OpenForReading(const std::filesystem::path& path)
{
    TOpenResult r;
    TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        const int err = errno;
        r.status =
            Fail(err == ENOENT ? TFileError::NotFound : TFileError::CannotOpen, path.string() + ": " + ErrnoText(err));
        return r;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        r.status = Fail(TFileError::ReadFailed, path.string() + ": " + ErrnoText(errno));
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = Fail(TFileError::NotRegularFile, path.string() + ": it is a folder, device or pipe, not a file");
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
        const std::size_t want = r.bytes.capacity() > old ? r.bytes.capacity() - old : kReadChunkBytes;
        r.bytes.resize(old + want);
        const ssize_t n = ::read(fd, r.bytes.data() + old, want);
        if (n < 0) {
            r.bytes.resize(old);
            if (errno == EINTR)
                continue;
            r.status = Fail(TFileError::ReadFailed, ErrnoText(errno), old);
            return r;
        }
        r.bytes.resize(old + static_cast<std::size_t>(n));
        if (n == 0)
            return r;
        if (r.bytes.size() > maxBytes) {
            r.status = Fail(TFileError::TooLarge, "more than " + std::to_string(maxBytes) + " bytes", maxBytes);
            r.bytes.clear();
            return r;
        }
    }
}

namespace {

/// Our temporary files beside a target are named ".<name>.tmp<pid>-<n>-<stamp>"; the name is cut
/// to keep within the file system's limit.
std::string TempPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string().substr(0, 100) + ".tmp";
}

std::filesystem::path FolderOf(const std::filesystem::path& target)
{
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

struct TTempFile {
    TUniqueFd fd;
    std::filesystem::path path; ///< empty while the file is unnamed (O_TMPFILE)
    int error = 0;
};

std::filesystem::path NewTempName(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return FolderOf(target) / (TempPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                               std::to_string(stamp % 1000000u));
}

TTempFile CreateNamedTemp(const std::filesystem::path& target)
{
    TTempFile t;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        t.path = NewTempName(target);
        t.fd = TUniqueFd(::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (t.fd.Valid())
            return t;
        t.error = errno;
        if (t.error != EEXIST)
            break;
    }
    t.path.clear();
    return t;
}

/// An unnamed file in the target's folder: a save killed before it is linked leaves nothing.
/// Falls back to a named file where the file system has no O_TMPFILE.
TTempFile CreateUnnamedTemp(const std::filesystem::path& target)
{
#ifdef O_TMPFILE
    TTempFile t;
    t.fd = TUniqueFd(::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (t.fd.Valid())
        return t;
    t.error = errno;
    if (t.error != EOPNOTSUPP && t.error != EISDIR && t.error != EINVAL && t.error != ENOENT)
        return t; // the folder itself refuses: a named file would fail the same way
#endif
    return CreateNamedTemp(target);
}

/// Gives the unnamed file a temporary name beside the target, ready for the rename.
TFileStatus LinkTemp(TTempFile& t, const std::filesystem::path& target)
{
    const std::string self = "/proc/self/fd/" + std::to_string(t.fd.Get());
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::filesystem::path name = NewTempName(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            ::linkat(t.fd.Get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
            t.path = name;
            return {};
        }
        if (errno != EEXIST)
            return Fail(TFileError::WriteFailed, ErrnoText(errno));
    }
    return Fail(TFileError::WriteFailed, ErrnoText(EEXIST));
}

bool InOurGroups(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid)
            return true;
    return false;
}

/// The write bit of the class the process falls in (owner, group, others). Checked for every
/// user, the superuser too, for whom access() would allow anything: a write-protected file is
/// the user's own decision.
bool WriteBitForUs(const struct stat& st)
{
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IWUSR) != 0;
    if (InOurGroups(st.st_gid))
        return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

/// True when `name` is one of our temporary files, ".<name>.tmp<pid>-<n>-<stamp>", perhaps with
/// the ".XXXXXX" libzip gave its own temporary file beside ours when it wrote archives by name;
/// gives the pid.
bool OurTempName(std::string_view name, long& pid)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    // The target's own name may hold ".tmp": try each, the pattern must run to the end.
    for (std::size_t at = name.find(".tmp", 2); at != std::string_view::npos; at = name.find(".tmp", at + 1)) {
        std::string_view rest = name.substr(at + 4);
        if (const auto dot = rest.find('.'); dot != std::string_view::npos) {
            const std::string_view suffix = rest.substr(dot + 1);
            if (suffix.size() != 6 || !std::all_of(suffix.begin(), suffix.end(), [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                }))
                continue;
            rest = rest.substr(0, dot);
        }
        long p = 0;
        int dashes = 0;
        bool digitsBefore = false, ok = !rest.empty();
        for (const char c : rest) {
            if (c == '-') {
                ok = ok && digitsBefore;
                ++dashes;
                digitsBefore = false;
            } else if (c >= '0' && c <= '9') {
                digitsBefore = true;
                if (dashes == 0 && p < 100000000)
                    p = p * 10 + (c - '0');
            } else {
                ok = false;
            }
        }
        if (ok && digitsBefore && dashes == 2 && p > 0) {
            pid = p;
            return true;
        }
    }
    return false;
}

/// Removes the temporary files that saves into the folder of `target` left when they were killed
/// before their rename, whatever file they were saving: a regular file of our name pattern, the
/// user's own, with one link, older than a minute and whose process is gone (or older than a
/// day). Everything is looked at and removed through one descriptor of the folder, never
/// following a link: a link named like ours is left alone, and so is whatever it points to.
void RemoveStaleTemps(const std::filesystem::path& target)
{
    constexpr time_t kQuietSeconds = 60;
    constexpr time_t kAbandonedSeconds = 24 * 60 * 60;
    TUniqueFd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        return;
    // The listing reads through a second descriptor: closedir() closes it.
    const int listFd = ::dup(folder.Get());
    if (listFd < 0)
        return;
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> stale;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(list)) {
        long pid = 0;
        if (!OurTempName(e->d_name, pid))
            continue;
        struct stat st {};
        if (::fstatat(folder.Get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != me || st.st_nlink != 1)
            continue;
        const time_t age = now.tv_sec - st.st_mtim.tv_sec;
        if (age < kQuietSeconds)
            continue;
        const bool gone = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (gone || age > kAbandonedSeconds)
            stale.emplace_back(e->d_name);
    }
    ::closedir(list);
    for (const std::string& name : stale)
        (void)::unlinkat(folder.Get(), name.c_str(), 0);
}

/// The reason a temporary file could not be made in the target's folder.
std::string FolderReason(const std::filesystem::path& target, int err)
{
    const std::string folder = "the folder \"" + FolderOf(target).string() + "\"";
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return folder + " does not exist";
    case EACCES:
    case EPERM:
        return folder + " does not allow this user to create files in it (" + ErrnoText(err) + ")";
    case EROFS:
        return folder + " is on a read-only file system";
    default:
        return ErrnoText(err);
    }
}

/// "Cannot save "<target>": <reason>." for every failure of a replacement.
TFileStatus SaveFailed(TFileError e, const std::filesystem::path& target, const std::string& reason,
                       std::uint64_t offset = 0)
{
    std::string text = "Cannot save \"" + target.string() + "\": " + reason;
    if (text.back() != '.')
        text += '.';
    return TFileStatus{e, std::move(text), offset};
}

/// A fill's own message names what it wrote to; the user knows only the target. When it gives no
/// system reason and the device is full, that is the reason.
std::string FillReason(std::string detail, const std::filesystem::path& temp, const std::filesystem::path& target,
                       int fd)
{
    if (!temp.empty())
        for (std::size_t p; (p = detail.find(temp.string())) != std::string::npos;)
            detail.replace(p, temp.string().size(), target.string());
    struct statvfs vfs {};
    if (::fstatvfs(fd, &vfs) == 0 && vfs.f_bavail == 0 && detail.find(ErrnoText(ENOSPC)) == std::string::npos)
        detail += detail.empty() ? ErrnoText(ENOSPC) : " (" + ErrnoText(ENOSPC) + ")";
    return detail.empty() ? "the file could not be written" : detail;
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
        if (n == 0)
            return Fail(TFileError::WriteFailed, "short write", done);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

TFileStatus Replace(const std::filesystem::path& targetIn, const TFillFile& fill, bool unnamed)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = targetIn;
    if (target.empty())
        return Fail(TFileError::CannotOpen, "Cannot save: no file name was given.");
    // Replacing a link by a file would cut the link; write where it points instead.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (ec)
            return SaveFailed(TFileError::CannotOpen, targetIn, ec.message());
        target = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return SaveFailed(TFileError::NotRegularFile, targetIn, "it is a folder, device or pipe, not a file");
    if (exists && (!WriteBitForUs(old) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        return SaveFailed(TFileError::WriteProtected, targetIn, "the file is write-protected; it was left as it is");

    RemoveStaleTemps(target);
    TTempFile tmp = unnamed ? CreateUnnamedTemp(target) : CreateNamedTemp(target);
    if (!tmp.fd.Valid())
        return SaveFailed(TFileError::CannotOpen, targetIn, FolderReason(target, tmp.error));

    auto abandon = [&](TFileStatus s) {
        tmp.fd = TUniqueFd();
        if (!tmp.path.empty())
            ::unlink(tmp.path.c_str());
        return s;
    };
    if (TFileStatus s = fill(tmp.fd.Get(), tmp.path); !s.Ok())
        return abandon(SaveFailed(s.Error, targetIn, FillReason(s.Detail, tmp.path, target, tmp.fd.Get()), s.Offset));
    // The target's mode only now: a write-protected mode would keep a fill that opens the
    // temporary file by its name from writing it.
    if (exists)
        (void)::fchmod(tmp.fd.Get(), old.st_mode & 07777);
    if (::fsync(tmp.fd.Get()) != 0)
        return abandon(SaveFailed(TFileError::WriteFailed, targetIn, ErrnoText(errno)));
    if (tmp.path.empty())
        if (TFileStatus s = LinkTemp(tmp, target); !s.Ok())
            return abandon(SaveFailed(s.Error, targetIn, s.Detail));
    const int fd = tmp.fd.Release();
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.path.c_str());
        return SaveFailed(TFileError::WriteFailed, targetIn, ErrnoText(err));
    }
    if (::rename(tmp.path.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.path.c_str());
        return SaveFailed(TFileError::WriteFailed, targetIn,
                          "the file could not be replaced (" + ErrnoText(err) + "); it was left as it is");
    }
    return {};
}

} // namespace

TFileStatus ReplaceFileAtomically(const std::filesystem::path& target, const TFillFile& fill)
{
    return Replace(target, fill, false);
}

TFileStatus ReplaceFileThroughFd(const std::filesystem::path& target, const std::function<TFileStatus(int fd)>& fill)
{
    return Replace(
        target, [&](int fd, const std::filesystem::path&) { return fill(fd); }, true);
}

TFileStatus WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    return ReplaceFileThroughFd(target, [&](int fd) { return WriteAllBytes(fd, bytes); });
}

TReadAllResult ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes)
{
    TOpenResult opened = OpenForReading(path);
    if (!opened.status.Ok()) {
        TReadAllResult r;
        r.status = std::move(opened.status);
        return r;
    }
    TReadAllResult r = ReadAll(opened.fd.Get(), maxBytes);
    if (!r.status.Ok())
        r.status.Detail = path.string() + ": " + r.status.Detail;
    return r;
}

} // namespace vm
