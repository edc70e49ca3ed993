// The save path common to all formats: a temporary file beside the target, the format's
// writer, then a rename. rename() within one folder is atomic on POSIX file systems, so a
// reader sees either the old file or the complete new one.

#include "SpreadsheetWriter.h"

#include "WriterCommon.h"
#include "WriterFormats.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vm {

using writers::WriteWholeFile;

std::unique_ptr<TsSpreadsheetWriter> CreateSpreadsheetWriter(TsSpreadsheetFormat format) {
    using namespace writers;
    switch (format) {
    case TsSpreadsheetFormat::sfOOXML:
        return MakeXlsxWriter();
    case TsSpreadsheetFormat::sfExcel8:
        return MakeBiffWriter(8);
    case TsSpreadsheetFormat::sfExcel5:
        return MakeBiffWriter(5);
    case TsSpreadsheetFormat::sfExcel2:
        return MakeBiffWriter(2);
    case TsSpreadsheetFormat::sfOpenDocument:
        return MakeOdsWriter();
    case TsSpreadsheetFormat::sfCSV:
        return MakeCsvWriter();
    case TsSpreadsheetFormat::sfWikiTable_WikiMedia:
        return MakeWikiWriter();
    }
    return nullptr;
}

const char* SpreadsheetFileExtension(TsSpreadsheetFormat format) {
    switch (format) {
    case TsSpreadsheetFormat::sfOOXML:
        return ".xlsx";
    case TsSpreadsheetFormat::sfExcel8:
    case TsSpreadsheetFormat::sfExcel5:
    case TsSpreadsheetFormat::sfExcel2:
        return ".xls";
    case TsSpreadsheetFormat::sfOpenDocument:
        return ".ods";
    case TsSpreadsheetFormat::sfCSV:
        return ".csv";
    case TsSpreadsheetFormat::sfWikiTable_WikiMedia:
        return ".wikitable_wikimedia";
    }
    return "";
}

namespace {

/// An empty file with a fresh name in `folder`, made with O_EXCL so nothing is overwritten;
/// its permissions follow the umask like any new file.
struct TTempFile {
    std::filesystem::path Path;
    TsSaveResult Status;
};

TTempFile MakeTempFile(const std::filesystem::path& folder, const std::string& stem) {
    static std::atomic<unsigned> counter{0};
    const auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    int lastErr = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + stem + ".tmp" + std::to_string(::getpid()) + "-" +
                                 std::to_string((seed + counter++) % 1000000007ULL);
        std::filesystem::path p = folder / name;
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return {std::move(p), {}};
        }
        lastErr = errno;
        if (lastErr != EEXIST)
            break;
    }
    return {{}, {TsSaveError::seCreateTemp, folder.string() + ": " + std::strerror(lastErr)}};
}

} // namespace

TsSaveResult SaveToSpreadsheetFile(const TsWorksheet& sheet, const std::filesystem::path& path,
                                   TsSpreadsheetFormat format) {
    std::error_code ec;
    std::filesystem::path target = path;
    // A symbolic link is followed, so the file it names is replaced, not the link.
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    const auto status = std::filesystem::status(target, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return {TsSaveError::seTarget, target.string() + ": not a regular file"};

    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    TTempFile temp = MakeTempFile(folder, target.filename().string());
    if (!temp.Status)
        return temp.Status;

    const auto writer = CreateSpreadsheetWriter(format);
    TsSaveResult r = writer ? writer->WriteFile(sheet, temp.Path)
                            : TsSaveResult{TsSaveError::seEncode, "unknown spreadsheet format"};
    if (r) {
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0)
            ::chmod(temp.Path.c_str(), st.st_mode & 07777); // keep the replaced file's permissions
        if (::rename(temp.Path.c_str(), target.c_str()) != 0)
            r = {TsSaveError::seRename, target.string() + ": " + std::strerror(errno)};
    }
    if (!r)
        std::filesystem::remove(temp.Path, ec);
    return r;
}

} // namespace vm
