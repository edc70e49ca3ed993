// The stand-in's application, workbook and sheet collections, and the hand-over of workbooks to
// the desktop. A new workbook holds one sheet, "Sheet1"; Sheets.Add puts a new sheet before the
// active one and makes it active, as Excel does. Making the application visible hands over
// every workbook changed since its last hand-over; a workbook that cannot be saved or opened
// fails the assignment, so the caller learns that the user got nothing.

#include "automation/ExcelStandInImpl.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "sheet/writers/SpreadsheetWriter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vm::automation {

using namespace excel;

struct TExcelApplication::TState {
    TExcelStandInOptions Options;
    std::vector<std::shared_ptr<TBook>> Books;
    TBook* Active = nullptr;
    std::u16string Caption = u"Microsoft Excel";
    bool Visible = false;
    bool ScreenUpdating = true;
    int NextBookNumber = 1;
    std::vector<std::filesystem::path> HandedOver;
};

namespace {

using TState = TExcelApplication::TState;

/// The workbook's Normal font. Tahoma 10 has the 7-pixel digit of Excel's usual Normal fonts, so
/// Excel shows the same widths; a program that lacks Tahoma measures widths with the font it
/// takes instead, as it draws the table's Tahoma cells, and the columns still fit them.
const TsFont kNormalFont{"Tahoma", 10, TsFontStyle::None, scBlack};

TSheet& AddSheet(TBook& book)
{
    auto sheet = std::make_unique<TSheet>();
    sheet->Name = "Sheet" + std::to_string(book.NextSheetNumber++);
    sheet->Sheet.Name = sheet->Name;
    sheet->Sheet.SetDefaultFont(kNormalFont);
    sheet->Book = &book;
    TSheet* made = sheet.get();
    auto pos = book.Sheets.end();
    for (auto it = book.Sheets.begin(); it != book.Sheets.end(); ++it)
        if (it->get() == book.Active)
            pos = it;
    book.Sheets.insert(pos, std::move(sheet));
    book.Active = made;
    book.Dirty = true;
    return *made;
}

class TSheetsObject : public TAutoObject {
  public:
    TSheetsObject(std::shared_ptr<TBook> book, const TNumberFormat& fmt)
        : TAutoObject("Sheets"), FBook(std::move(book)), FFmt(fmt)
    {
        DefineMethod("Add", [this](TAutoArgs a) -> TAutoValue {
            ExpectArgs("Add", a, 0, 0);
            return MakeWorksheet(FBook, &AddSheet(*FBook), &FFmt);
        });
        DefineProperty(
            "Count", [this](TAutoArgs) -> TAutoValue { return static_cast<std::int32_t>(FBook->Sheets.size()); },
            nullptr);
        DefineProperty(
            "Item",
            [this](TAutoArgs a) -> TAutoValue {
                ExpectArgs("Item", a, 1, 1);
                if (const auto* t = std::get_if<std::u16string>(&a[0])) {
                    const std::string name = LowerAscii(Utf16ToUtf8(*t));
                    for (const auto& s : FBook->Sheets)
                        if (LowerAscii(s->Name) == name)
                            return MakeWorksheet(FBook, s.get(), &FFmt);
                    Fail(TAutoErrorKind::InvalidArgument, "Item", "no sheet named " + DescribeValue(a[0]));
                }
                const std::int32_t i = ArgInt("Item", a[0]);
                if (i < 1 || i > static_cast<std::int32_t>(FBook->Sheets.size()))
                    Fail(TAutoErrorKind::InvalidArgument, "Item",
                         "sheet " + std::to_string(i) + " is not in [1, " + std::to_string(FBook->Sheets.size()) + "]");
                return MakeWorksheet(FBook, FBook->Sheets[static_cast<std::size_t>(i - 1)].get(), &FFmt);
            },
            nullptr);
    }

  private:
    std::shared_ptr<TBook> FBook;
    TNumberFormat FFmt;
};

class TWorkbookObject : public TAutoObject {
  public:
    TWorkbookObject(std::shared_ptr<TBook> book, const TNumberFormat& fmt)
        : TAutoObject("Workbook"), FBook(std::move(book)), FFmt(fmt)
    {
        DefineProperty(
            "Name", [this](TAutoArgs) -> TAutoValue { return Utf8ToUtf16(FBook->Name); }, nullptr);
        const auto sheets = [this](TAutoArgs a) -> TAutoValue {
            const TAutoObjectRef all = std::make_shared<TSheetsObject>(FBook, FFmt);
            return a.empty() ? TAutoValue(all) : all->Get("Item", a);
        };
        DefineProperty("Sheets", sheets, nullptr);
        DefineProperty("Worksheets", sheets, nullptr);
        DefineProperty(
            "Styles", [this](TAutoArgs) -> TAutoValue { return MakeStyles(FBook); }, nullptr);
        DefineProperty(
            "ActiveSheet", [this](TAutoArgs) -> TAutoValue { return MakeWorksheet(FBook, FBook->Active, &FFmt); },
            nullptr);
    }

  private:
    std::shared_ptr<TBook> FBook;
    TNumberFormat FFmt;
};

class TWorkbooksObject : public TAutoObject {
  public:
    explicit TWorkbooksObject(std::shared_ptr<TState> state) : TAutoObject("Workbooks"), FState(std::move(state))
    {
        DefineMethod("Add", [this](TAutoArgs a) -> TAutoValue {
            ExpectArgs("Add", a, 0, 0);
            auto book = std::make_shared<TBook>();
            book->Name = "Book" + std::to_string(FState->NextBookNumber++);
            auto normal = std::make_shared<TStyle>();
            normal->Name = "Normal";
            normal->Format.Font = kNormalFont;
            book->Styles.push_back(normal);
            AddSheet(*book);
            FState->Books.push_back(book);
            FState->Active = book.get();
            return std::make_shared<TWorkbookObject>(book, FState->Options.NumberFormat);
        });
        DefineProperty(
            "Count", [this](TAutoArgs) -> TAutoValue { return static_cast<std::int32_t>(FState->Books.size()); },
            nullptr);
        DefineProperty(
            "Item",
            [this](TAutoArgs a) -> TAutoValue {
                ExpectArgs("Item", a, 1, 1);
                const std::int32_t i = ArgInt("Item", a[0]);
                if (i < 1 || i > static_cast<std::int32_t>(FState->Books.size()))
                    Fail(TAutoErrorKind::InvalidArgument, "Item",
                         "workbook " + std::to_string(i) + " is not in [1, " + std::to_string(FState->Books.size()) +
                             "]");
                return std::make_shared<TWorkbookObject>(FState->Books[static_cast<std::size_t>(i - 1)],
                                                         FState->Options.NumberFormat);
            },
            nullptr);
    }

  private:
    std::shared_ptr<TState> FState;
};

std::shared_ptr<TBook> ActiveBook(const TState& s)
{
    for (const auto& b : s.Books)
        if (b.get() == s.Active)
            return b;
    return nullptr;
}

[[noreturn]] void HandOverFailed(const std::string& why)
{
    throw EAutomationError(TAutoErrorKind::ServerFailure, "Visible", "The workbook could not be shown: " + why);
}

constexpr std::string_view kFolderPrefix = "vornakel-excel-";
/// Inside a hand-over folder: one line per workbook written there, "size<TAB>seconds<TAB>
/// nanoseconds<TAB>name" with the file's size and modification time right after the save.
/// Only files that still match their line are ever removed.
constexpr const char* kManifestName = ".vornakel-handed-over";
/// The folder of the hand-over folders inside the cache (or runtime) folder.
constexpr const char* kRootName = "vornakel-max";

/// A folder of this user that nobody else may enter: what the hand-over folders live in.
bool PrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

/// A hand-over folder as the hand-over makes it: this user's, mode 0700.
bool HandOverFolderMode(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

/// The names in the open folder `fd` ("." and ".." left out); nullopt when it cannot be read.
std::optional<std::vector<std::string>> FolderNames(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        return std::nullopt;
    }
    ::rewinddir(dir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok ? std::optional(std::move(names)) : std::nullopt;
}

/// Opens `folder` (made with mode 0700 when missing; its parent must exist) after checking that it
/// is no link and a folder of this user that nobody else may enter. Fails the hand-over otherwise.
TUniqueFd OpenPrivateFolder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        HandOverFailed("the folder " + folder.string() + " could not be made: " + std::strerror(errno));
    TUniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid()) {
        const int error = errno;
        if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            HandOverFailed("the folder " + folder.string() + " is a link, which could be turned elsewhere");
        HandOverFailed("the folder " + folder.string() + " could not be opened: " + std::strerror(error));
    }
    if (::fstat(fd.Get(), &st) != 0)
        HandOverFailed("the folder " + folder.string() + " could not be opened: " + std::strerror(errno));
    if (!PrivateFolder(st))
        HandOverFailed("the folder " + folder.string() + " is open to other users or not yours");
    return fd;
}

/// Makes every missing folder of `path` with mode 0700, as the cache and runtime folders are made.
void MakeFolders(const std::filesystem::path& path)
{
    std::filesystem::path sofar;
    for (const auto& part : path) {
        sofar /= part;
        if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST)
            HandOverFailed("the folder " + sofar.string() + " could not be made: " + std::strerror(errno));
    }
}

/// Adds `file` to its folder's manifest. Appending keeps the lines of earlier hand-overs even
/// when this write is cut short; a manifest that cannot be written only means the workbook
/// stays behind, so it does not fail the hand-over.
void RecordHandedOver(const std::filesystem::path& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const std::string line = std::to_string(st.st_size) + '\t' + std::to_string(st.st_mtim.tv_sec) + '\t' +
                             std::to_string(st.st_mtim.tv_nsec) + '\t' + file.filename().string() + '\n';
    const std::filesystem::path manifest = file.parent_path() / kManifestName;
    const TUniqueFd fd(::open(manifest.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Valid()) {
        [[maybe_unused]] const ssize_t n = ::write(fd.Get(), line.data(), line.size());
    }
}

/// The workbooks a manifest names with the size and modification time they were written with.
struct TListedFile {
    std::string Name;
    long long Size = -1, Sec = -1, Nsec = -1;
};
std::vector<TListedFile> ParseManifest(std::string_view text)
{
    std::vector<TListedFile> files;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        // Damaged lines are skipped: a name must be a plain file name of this folder.
        TListedFile f;
        const char* p = line.data();
        const char* const end = p + line.size();
        bool ok = true;
        for (long long* v : {&f.Size, &f.Sec, &f.Nsec}) {
            const auto [next, err] = std::from_chars(p, end, *v);
            ok = ok && err == std::errc() && next != p && next < end && *next == '\t' && *v >= 0;
            p = ok ? next + 1 : end;
        }
        f.Name.assign(p, end);
        if (!ok || f.Name.empty() || f.Name == "." || f.Name == ".." || f.Name == kManifestName ||
            std::any_of(f.Name.begin(), f.Name.end(),
                        [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20; }))
            continue;
        files.push_back(std::move(f));
    }
    return files;
}

/// Clears the hand-over folder `name` of the open folder `rootFd`: the workbooks its manifest
/// names that are still plain files of the size and modification time they were written with,
/// then the manifest, then the folder when nothing else is left in it. Anything else (a file the
/// user saved there, a workbook saved again, a link, a subfolder) stays, and so does the folder.
/// A folder that is no hand-over folder of this user, or that a spreadsheet program still holds,
/// is left alone. Everything goes through descriptors of the folder opened once, so swapping
/// the folder for a link meanwhile cannot lead anywhere else. Answers whether the folder went.
bool ClearHandOverFolder(int rootFd, const std::string& name)
{
    const TUniqueFd dir(::openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat ds {};
    if (!dir.Valid() || ::fstat(dir.Get(), &ds) != 0 || !HandOverFolderMode(ds))
        return false;
    const auto names = FolderNames(dir.Get());
    if (!names ||
        std::any_of(names->begin(), names->end(), [](const std::string& n) { return n.rfind(".~lock.", 0) == 0; }))
        return false;
    const TUniqueFd manifest(::openat(dir.Get(), kManifestName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat ms {};
    if (manifest.Valid() && ::fstat(manifest.Get(), &ms) == 0 && S_ISREG(ms.st_mode)) {
        const TReadAllResult text = ReadAll(manifest.Get(), 1 << 20);
        if (text.status.Ok()) {
            for (const TListedFile& f :
                 ParseManifest(std::string_view(reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size()))) {
                struct stat st {};
                if (::fstatat(dir.Get(), f.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                    st.st_size == f.Size && st.st_mtim.tv_sec == f.Sec && st.st_mtim.tv_nsec == f.Nsec)
                    ::unlinkat(dir.Get(), f.Name.c_str(), 0);
            }
        }
        struct stat now {};
        if (::fstatat(dir.Get(), kManifestName, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == ms.st_ino &&
            now.st_dev == ms.st_dev)
            ::unlinkat(dir.Get(), kManifestName, 0);
    }
    // Only an empty folder goes, and only while its name still leads to the folder checked above.
    struct stat now {};
    return ::fstatat(rootFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == ds.st_ino &&
           now.st_dev == ds.st_dev && ::unlinkat(rootFd, name.c_str(), AT_REMOVEDIR) == 0;
}

/// Clears the hand-over folders in the open folder `rootFd` that no running process of the
/// program owns; answers how many went.
int RemoveStaleHandOverFolders(int rootFd)
{
    const auto names = FolderNames(rootFd);
    if (!names)
        return 0;
    int removed = 0;
    for (const std::string& name : *names) {
        if (name.rfind(kFolderPrefix, 0) != 0)
            continue;
        // "vornakel-excel-<pid>-XXXXXX"; a folder without a process id has no owner.
        const std::string_view rest = std::string_view(name).substr(kFolderPrefix.size());
        long pid = 0;
        const auto [end, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (err == std::errc() && end != rest.data() && *end == '-' && pid > 0) {
            if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
                continue; // its run is still going
        }
        removed += ClearHandOverFolder(rootFd, name) ? 1 : 0;
    }
    return removed;
}

/// Makes a new hand-over folder "<prefix>XXXXXX" (mode 0700) in the open folder `rootFd`; answers
/// its name.
std::string MakeHandOverFolder(int rootFd, const std::string& prefix)
{
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % kLetters.size()];
        if (::mkdirat(rootFd, name.c_str(), 0700) == 0) {
            // The process's umask may have taken bits the hand-over needs.
            const TUniqueFd fd(::openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!fd.Valid() || ::fchmod(fd.Get(), 0700) != 0)
                break;
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    HandOverFailed(std::string("no hand-over folder could be made: ") + std::strerror(errno));
}

/// This run's hand-over folder under `root` (empty: HandOverRoot()), made by the first
/// hand-over (which first clears away what earlier runs left behind).
std::filesystem::path HandOverFolder(const std::filesystem::path& root)
{
    // GUI thread only; keyed by process too, since a forked child is a run of its own.
    static std::map<std::pair<std::filesystem::path, pid_t>, std::filesystem::path> made;
    std::filesystem::path parent = root;
    if (parent.empty()) {
        parent = HandOverRoot();
        if (parent.empty())
            HandOverFailed("neither a home folder nor a runtime folder (XDG_RUNTIME_DIR) is known");
        MakeFolders(parent.parent_path());
    }
    const auto key = std::make_pair(parent, ::getpid());
    std::error_code ec;
    if (const auto it = made.find(key); it != made.end() && std::filesystem::is_directory(it->second, ec))
        return it->second;
    const TUniqueFd rootFd = OpenPrivateFolder(parent);
    RemoveStaleHandOverFolders(rootFd.Get());
    return made[key] =
               parent / MakeHandOverFolder(rootFd.Get(), std::string(kFolderPrefix) + std::to_string(::getpid()) + "-");
}

/// `name` in `folder`, or "name (2).xlsx" and so on when a file of that name is there already:
/// the spreadsheet program may still show the earlier export.
std::filesystem::path FreeFileName(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code ec;
    std::filesystem::path file = folder / name;
    const std::string stem = std::filesystem::path(name).stem().string();
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
        file = folder / (stem + " (" + std::to_string(n) + ").xlsx");
    return file;
}

/// Rows whose height was never set grow to the largest font of their cells, as in Excel.
void GrowRowsToFonts(TsWorksheet& sheet)
{
    for (int row = 0; row < sheet.RowCount(); ++row) {
        if (sheet.HasCustomRowHeight(row))
            continue;
        double points = 0;
        for (int col = 0; col < sheet.ColCount(); ++col) {
            const TsCell* c = sheet.FindCell(col, row);
            if (c->FormatIndex != 0 || c->ContentType() != TsCellContentType::Empty)
                points = std::max(points, sheet.Format(c->FormatIndex).Font.Size);
        }
        const double px = RowHeightForFontPx(points);
        if (px > sheet.DefaultRowHeightPx())
            sheet.SetRowHeightPx(row, px);
    }
}

void HandOver(TState& s, TBook& book)
{
    if (!book.Active)
        return;
    GrowRowsToFonts(book.Active->Sheet);
    // The workbook's styles go into the file with it.
    book.Active->Sheet.NamedStyles.clear();
    for (const auto& style : book.Styles) {
        TsCellFormat f = style->Format;
        if (style->HorAlignXl == xlCenterAcrossSelection)
            f.HorAlignment = TsHorAlignment::CenterAcross;
        book.Active->Sheet.NamedStyles.push_back({style->Name, f});
    }
    const std::filesystem::path file =
        FreeFileName(HandOverFolder(s.Options.TempRoot), HandOverFileName(Utf16ToUtf8(s.Caption), book.Name));
    if (const TsSaveResult saved = SaveToSpreadsheetFile(book.Active->Sheet, file, TsSpreadsheetFormat::sfOOXML);
        !saved.Ok())
        HandOverFailed(saved.Detail); // a sentence that names the file and the reason
    RecordHandedOver(file);
    if (!s.Options.OpenFile)
        HandOverFailed("no program is set to open " + file.string());
    const TOpenFileResult opened = s.Options.OpenFile(file);
    if (!opened.Ok())
        HandOverFailed(file.string() + " could not be opened" + (opened.Detail.empty() ? "" : ": " + opened.Detail));
    book.Dirty = false;
    book.HandedOverFile = file;
    s.HandedOver.push_back(file);
}

} // namespace

TExcelApplication::TExcelApplication(TExcelStandInOptions options)
    : TAutoObject("Application"), FState(std::make_shared<TState>())
{
    FState->Options = std::move(options);
    const auto state = FState; // the members share the state, never the application itself
    DefineProperty(
        "Workbooks", [state](TAutoArgs) -> TAutoValue { return std::make_shared<TWorkbooksObject>(state); }, nullptr);
    const auto sheets = [this, state](TAutoArgs a) -> TAutoValue {
        const auto book = ActiveBook(*state);
        if (!book)
            Fail(TAutoErrorKind::ServerFailure, "Sheets", "no workbook is open");
        const TAutoObjectRef all = std::make_shared<TSheetsObject>(book, state->Options.NumberFormat);
        return a.empty() ? TAutoValue(all) : all->Get("Item", a);
    };
    DefineProperty("Sheets", sheets, nullptr);
    DefineProperty("Worksheets", sheets, nullptr);
    DefineProperty(
        "ActiveWorkbook",
        [state](TAutoArgs) -> TAutoValue {
            const auto book = ActiveBook(*state);
            if (!book)
                return {};
            return std::make_shared<TWorkbookObject>(book, state->Options.NumberFormat);
        },
        nullptr);
    DefineProperty(
        "ActiveSheet",
        [state](TAutoArgs) -> TAutoValue {
            const auto book = ActiveBook(*state);
            if (!book)
                return {};
            return MakeWorksheet(book, book->Active, &state->Options.NumberFormat);
        },
        nullptr);
    DefineProperty(
        "Caption", [state](TAutoArgs) -> TAutoValue { return state->Caption; },
        [this, state](TAutoArgs, const TAutoValue& v) { state->Caption = ArgText("Caption", v); });
    DefineProperty(
        "ScreenUpdating", [state](TAutoArgs) -> TAutoValue { return state->ScreenUpdating; },
        [this, state](TAutoArgs, const TAutoValue& v) { state->ScreenUpdating = ArgBool("ScreenUpdating", v); });
    DefineProperty(
        "Visible", [state](TAutoArgs) -> TAutoValue { return state->Visible; },
        [this, state](TAutoArgs, const TAutoValue& v) {
            state->Visible = ArgBool("Visible", v);
            if (state->Visible)
                for (const auto& book : state->Books)
                    if (book->Dirty)
                        HandOver(*state, *book);
        });
}

TExcelApplication::~TExcelApplication() = default;

int TExcelApplication::BookCount() const
{
    return static_cast<int>(FState->Books.size());
}

TExcelBookView TExcelApplication::Book(int index) const
{
    const TBook& b = *FState->Books.at(static_cast<std::size_t>(index));
    return {b.Name, static_cast<int>(b.Sheets.size()), b.Active ? &b.Active->Sheet : nullptr, b.HandedOverFile};
}

std::string TExcelApplication::StyleAt(int bookIndex, int row, int col) const
{
    const TBook& b = *FState->Books.at(static_cast<std::size_t>(bookIndex));
    if (!b.Active)
        return {};
    const auto it = b.Active->StyleOf.find(TSheet::Key(col - 1, row - 1));
    return it == b.Active->StyleOf.end() ? std::string() : it->second;
}

const std::vector<std::filesystem::path>& TExcelApplication::HandedOverFiles() const
{
    return FState->HandedOver;
}

void RegisterExcelStandIn(TAutomationRegistry& registry, TExcelStandInOptions options)
{
    registry.Register(kExcelProgId,
                      [options = std::move(options)] { return std::make_shared<TExcelApplication>(options); });
}

std::string HandOverFileName(std::string_view caption, std::string_view bookName)
{
    constexpr std::string_view kPrefix = "Microsoft Excel - ";
    constexpr std::size_t kMaxBytes = 200;
    std::string name(caption.substr(0, kPrefix.size()) == kPrefix ? caption.substr(kPrefix.size()) : caption);
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (name.size() >= 4 && LowerAscii(name.substr(name.size() - 4)) == ".xls")
        name.resize(name.size() - 4);
    // "Vornakel Max-" of a project never saved: no dash or blank left hanging.
    while (!name.empty() && (name.back() == '-' || name.back() == ' '))
        name.pop_back();
    name.resize(Utf8PrefixLength(name, kMaxBytes));
    if (name.empty() || name == "." || name == "..")
        name = bookName;
    return name + ".xlsx";
}

double ExcelColumnWidthPx(double chars)
{
    // A width counts digits of the default font; the cell adds 5 pixels of padding (2 each side
    // and the grid line), or its share of them below one digit.
    if (chars < 1)
        return std::floor(chars * (kDigitWidthPx + 5) + 0.5);
    return std::floor(chars * kDigitWidthPx + 5);
}

double ExcelColumnWidthOfPx(double px)
{
    if (px < kDigitWidthPx + 5)
        return std::round(px / (kDigitWidthPx + 5) * 100) / 100;
    return std::round((px - 5) / kDigitWidthPx * 100) / 100;
}

double RowHeightForFontPx(double points)
{
    // A line of a font is about 1.25 of its size; 10-point Arial gives Excel's 17 pixels.
    return std::ceil(points / kPointsPerPx * 1.25);
}

int RemoveStaleHandOverFolders(const std::filesystem::path& root)
{
    const TUniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !PrivateFolder(st))
        return 0;
    return RemoveStaleHandOverFolders(fd.Get());
}

std::filesystem::path HandOverRoot()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::filesystem::path(cache) / kRootName;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* pw = ::getpwuid(::geteuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".cache" / kRootName;
    // The runtime folder counts only as the desktop makes it: absolute, the user's, closed to others.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && PrivateFolder(st))
            return std::filesystem::path(runtime) / kRootName;
    }
    return {};
}

} // namespace vm::automation
