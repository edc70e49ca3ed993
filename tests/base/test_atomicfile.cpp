// The one rule for every save (AtomicFile.h): refusals, permission bits, messages naming the
// user's file and the reason, and no temporary file left behind, also by a save that was killed.
//
// The tests run as root on the test machines, where access() allows everything: the
// write-protection rule is therefore shown on the mode bits, which decide for every user, and the
// folder rule by a child process that gives up root for an ordinary user id.

#include "base/AtomicFile.h"
#include "base/FileStamp.h"
#include "project/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vm {
namespace {

using test::Bytes;
using test::TTempDir;

const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', '!'};

std::vector<std::string> Entries(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t Mode(const std::filesystem::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TFileStatus WriteBytes(const std::filesystem::path& p, const Bytes& b)
{
    return WriteFileAtomically(p, b);
}

/// Writes through the temporary file's path, as libraries that open files themselves do.
TFileStatus WriteByPath(const std::filesystem::path& p, const Bytes& b)
{
    return ReplaceFileAtomically(p, [&](int, const std::filesystem::path& temp) {
        test::WriteBytes(temp, b);
        return test::ReadBytes(temp) == b ? TFileStatus{} : TFileStatus{TFileError::WriteFailed, "short"};
    });
}

struct TRefusalCase {
    const char* name;
    mode_t mode;
    TFileError Error; ///< None: the save goes through and the mode is kept
};

void PrintTo(const TRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveRule : public testing::TestWithParam<TRefusalCase> {};

TEST_P(SaveRule, WriteBitOfTheUsersClassDecides)
{
    const TRefusalCase& c = GetParam();
    for (auto* save : {&WriteBytes, &WriteByPath}) {
        TTempDir dir;
        const auto target = dir / "project.trv";
        test::WriteBytes(target, kOld);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const TFileStatus s = (*save)(target, kNew);
        EXPECT_EQ(s.Error, c.Error) << s.Detail;
        if (c.Error == TFileError::None) {
            EXPECT_EQ(test::ReadBytes(target), kNew);
        } else {
            EXPECT_EQ(test::ReadBytes(target), kOld);
            EXPECT_EQ(s.Detail,
                      "Cannot save \"" + target.string() + "\": the file is write-protected; it was left as it is.");
        }
        EXPECT_EQ(Mode(target), c.mode);
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"project.trv"});
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveRule,
                         testing::Values(TRefusalCase{"readOnly", 0444, TFileError::WriteProtected},
                                         TRefusalCase{"noBitsAtAll", 0000, TFileError::WriteProtected},
                                         TRefusalCase{"othersMayWriteButNotTheOwner", 0466, TFileError::WriteProtected},
                                         TRefusalCase{"ownerMayWrite", 0644, TFileError::None},
                                         // Filled first, then given the mode: a fill that opens the
                                         // temporary file by name can still write it.
                                         TRefusalCase{"writeOnlyForTheOwner", 0200, TFileError::None},
                                         TRefusalCase{"setgidKept", 02660, TFileError::None}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveMessages, NameTheUsersFileAndTheReason)
{
    TTempDir dir;
    const auto target = dir / "plot.dxf";
    test::WriteBytes(target, kOld);

    // A writer's own message names the temporary file it was given; the user sees the target.
    const TFileStatus own = ReplaceFileAtomically(target, [](int, const std::filesystem::path& temp) {
        return TFileStatus{TFileError::WriteFailed, "Error creating output file '" + temp.string() + "'"};
    });
    EXPECT_EQ(own.Detail,
              "Cannot save \"" + target.string() + "\": Error creating output file '" + target.string() + "'.");

    const TFileStatus missing = WriteBytes(dir / "gone" / "x.trv", kNew);
    EXPECT_EQ(missing.Detail, "Cannot save \"" + (dir / "gone" / "x.trv").string() + "\": the folder \"" +
                                  (dir / "gone").string() + "\" does not exist.");

    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(WriteBytes(dir / "pipe", kNew).Detail,
              "Cannot save \"" + (dir / "pipe").string() + "\": it is a folder, device or pipe, not a file.");

    // A write that stops part-way gives the system's reason, not "Unknown error".
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const TFileStatus cut = WriteBytes(target, kNew);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(cut.Detail, "Cannot save \"" + target.string() + "\": " + std::strerror(EFBIG) + ".");
    EXPECT_EQ(test::ReadBytes(target), kOld);
}

/// Runs `body` in a child process as an ordinary user when the tests run as root (as themselves
/// otherwise) and returns what it wrote to its pipe; "skip: ..." when the user cannot be changed.
std::string AsOrdinaryUser(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "skip: no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            out = "skip: cannot give up root";
        else
            out = body();
        (void)!::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return out;
}

// A writable file in a folder the user may not write to: the folder is named as the cause. And
// access() refuses a file that the user's mode bits would allow through another class.
TEST(SaveMessages, FolderTheUserMayNotWriteIsTheCause)
{
    TTempDir dir;
    const auto folder = dir / "locked";
    std::filesystem::create_directory(folder);
    const auto target = folder / "project.trv";
    test::WriteBytes(target, kOld);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(target.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    const std::string out = AsOrdinaryUser([&] { return WriteBytes(target, kNew).Detail; });
    ::chmod(folder.c_str(), 0755);
    if (out.starts_with("skip:"))
        GTEST_SKIP() << out;
    EXPECT_EQ(out, "Cannot save \"" + target.string() + "\": the folder \"" + folder.string() +
                       "\" does not allow this user to create files in it (" + std::strerror(EACCES) + ").");
    EXPECT_EQ(test::ReadBytes(target), kOld);
}

TEST(UnnamedTemporaryFile, NothingIsVisibleWhileItIsFilled)
{
    TTempDir dir;
    const auto target = dir / "project.trv";
    test::WriteBytes(target, kOld);
    std::vector<std::string> during;
    ASSERT_TRUE(ReplaceFileThroughFd(target, [&](int fd) {
                    during = Entries(dir.Path());
                    return ::write(fd, "x", 1) == 1 ? TFileStatus{} : TFileStatus{TFileError::WriteFailed, "x"};
                }).Ok());
    EXPECT_EQ(during, std::vector<std::string>{"project.trv"});
}

/// A save killed in the middle of filling its temporary file, in a child process; gives the
/// child's pid (gone by then).
pid_t KilledSave(const std::filesystem::path& target, bool byPath)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto die = [](int fd) {
            (void)!::write(fd, "partial", 7);
            ::_exit(9);
            return TFileStatus{};
        };
        if (byPath)
            (void)ReplaceFileAtomically(target, [&](int fd, const std::filesystem::path&) { return die(fd); });
        else
            (void)ReplaceFileThroughFd(target, die);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(KilledSave, UnnamedLeavesNothingAndANamedOneIsRemovedByTheNextSave)
{
    TTempDir dir;
    const auto target = dir / "project.trv";
    test::WriteBytes(target, kOld);
    KilledSave(target, false);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"project.trv"});

    KilledSave(target, true);
    auto names = Entries(dir.Path());
    ASSERT_EQ(names.size(), 2u);
    const auto leftover = dir / names[0];
    EXPECT_TRUE(names[0].starts_with(".project.trv.tmp")) << names[0];
    // Someone else's file of a similar name, and a save of a live process, are not ours to remove.
    test::WriteBytes(dir / ".project.trv.tmp-notes", kOld);
    const auto live = dir / (".project.trv.tmp" + std::to_string(::getpid()) + "-0-1");
    test::WriteBytes(live, kOld);
    // A library's own temporary file made beside ours by a save that died with it.
    const auto library = leftover.string() + ".a1B2c3";
    test::WriteBytes(library, kOld);
    const timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const std::filesystem::path& p : {leftover, live, std::filesystem::path(library)})
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old, 0), 0);

    ASSERT_TRUE(WriteBytes(target, kNew).Ok());
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_FALSE(std::filesystem::exists(library));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(dir / ".project.trv.tmp-notes"));
    EXPECT_EQ(test::ReadBytes(target), kNew);
}

void Backdate(const std::filesystem::path& p, int seconds)
{
    const timespec t[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// A save of any file into a folder removes what killed saves of other files left there, and
// nothing else: not a save still running or just killed, not a link named like ours (nor what
// it points to), not another user's file, not a name outside our pattern.
TEST(KilledSave, ASaveIntoTheFolderRemovesWhatKilledSavesOfOtherFilesLeft)
{
    TTempDir dir;
    TTempDir elsewhere;
    const pid_t dead = KilledSave(dir / "result.xlsx", true);
    auto names = Entries(dir.Path());
    ASSERT_EQ(names.size(), 1u);
    ASSERT_TRUE(names[0].starts_with(".result.xlsx.tmp" + std::to_string(dead) + "-")) << names[0];
    const std::string gone = std::to_string(dead);
    const std::string alive = std::to_string(::getpid());

    enum class TMake { File, Link, OtherUser, Folder, HardLink };
    struct TCase {
        std::string name;
        TMake make;
        int age; ///< seconds
        bool removed;
    };
    const std::vector<TCase> cases = {
        {names[0], TMake::File, 120, true},
        {names[0] + ".a1B2c3", TMake::File, 120, true}, // the zip library's own, beside ours
        {".site plan.tmp.dxf.tmp" + gone + "-3-77", TMake::File, 90000, true},
        {".other.ods.tmp" + gone + "-1-2", TMake::File, 20, false},   // younger than a minute
        {".other.ods.tmp" + alive + "-1-3", TMake::File, 120, false}, // its process runs
        {".old.xls.tmp" + alive + "-1-10", TMake::File, 90000, true}, // abandoned a day ago
        {".link.dxf.tmp" + gone + "-1-4", TMake::Link, 120, false},
        {".theirs.trv.tmp" + gone + "-1-5", TMake::OtherUser, 120, false},
        {".dir.csv.tmp" + gone + "-1-6", TMake::Folder, 120, false},
        {".hard.csv.tmp" + gone + "-1-7", TMake::HardLink, 120, false},
        {".notes.tmp-old", TMake::File, 120, false},
        {"plain.tmp" + gone + "-1-8", TMake::File, 120, false},
        {".x.csv.tmp" + gone + "-1-9.toolong", TMake::File, 120, false},
        {".x.csv.tmp" + gone + "-1-", TMake::File, 120, false},
        {".x.csv.tmp" + gone + "-1-2-3", TMake::File, 120, false},
    };
    const auto victim = elsewhere / "victim.dxf";
    const auto linked = elsewhere / "linked.csv";
    for (const auto& p : {victim, linked}) {
        test::WriteBytes(p, kOld);
        Backdate(p, 120);
    }
    for (const TCase& c : cases) {
        const auto p = dir / c.name;
        switch (c.make) {
        case TMake::File:
        case TMake::OtherUser:
            if (!std::filesystem::exists(p))
                test::WriteBytes(p, kOld);
            if (c.make == TMake::OtherUser && ::chown(p.c_str(), 65534, 65534) != 0)
                GTEST_SKIP() << "cannot give a file to another user: " << std::strerror(errno);
            break;
        case TMake::Link:
            std::filesystem::create_symlink(victim, p);
            break;
        case TMake::Folder:
            std::filesystem::create_directory(p);
            break;
        case TMake::HardLink:
            std::filesystem::create_hard_link(linked, p);
            break;
        }
        Backdate(p, c.age);
    }

    const auto other = dir / "other.trv";
    ASSERT_TRUE(WriteBytes(other, kNew).Ok());
    for (const TCase& c : cases)
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir / c.name)), !c.removed) << c.name;
    EXPECT_EQ(test::ReadBytes(victim), kOld);
    EXPECT_EQ(test::ReadBytes(other), kNew);
    // A save that writes through the temporary file's path cleans up the same way.
    Backdate(dir / cases[3].name, 120);
    ASSERT_TRUE(WriteByPath(dir / "third.csv", kNew).Ok());
    EXPECT_FALSE(std::filesystem::exists(dir / cases[3].name));
}

TEST(ReadCheck, OneCheckForEveryReader)
{
    TTempDir dir;
    test::WriteBytes(dir / "f", kOld);
    EXPECT_EQ(ReadRegularFile(dir / "f", 3).bytes, kOld);
    EXPECT_EQ(ReadRegularFile(dir / "f", 2).status.Error, TFileError::TooLarge);
    EXPECT_EQ(ReadRegularFile(dir / "missing", 3).status.Error, TFileError::NotFound);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(ReadRegularFile(dir / "pipe", 3).status.Error, TFileError::NotRegularFile); // and does not block
    EXPECT_EQ(ReadRegularFile(dir.Path(), 3).status.Error, TFileError::NotRegularFile);
}

// A save by another program replaces the file by a rename: same bytes and the old modification
// time still give another stamp.
TEST(FileStamp, ReplacementShowsEvenWithSameSizeAndTime)
{
    TTempDir dir;
    const auto file = dir / "a.trv";
    test::WriteBytes(file, kOld);
    const TFileStamp opened = TFileStamp::Of(file);
    ASSERT_TRUE(opened.exists);
    EXPECT_EQ(TFileStamp::Of(file), opened);
    ASSERT_TRUE(WriteFileAtomically(file, kOld).Ok());
    const timespec times[2] = {
        {0, UTIME_OMIT}, {opened.modifiedNs / 1'000'000'000, static_cast<long>(opened.modifiedNs % 1'000'000'000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const TFileStamp replaced = TFileStamp::Of(file);
    EXPECT_EQ(replaced.size, opened.size);
    EXPECT_EQ(replaced.modifiedNs, opened.modifiedNs);
    EXPECT_NE(replaced, opened);
    EXPECT_FALSE(TFileStamp::Of(dir / "missing").exists);
    EXPECT_FALSE(TFileStamp::Of({}).exists);
}

} // namespace
} // namespace vm
