#pragma once
// Outcome of a file operation: an error kind for the caller to word, plus detail for the log.
// Faults in what a file holds belong to its format (the project file's: TProjectStatus, ProjectFile.h).

#include <cstdint>
#include <string>

namespace vm {

enum class TFileError {
    None,
    CannotOpen,     ///< the file could not be opened or created; detail holds the system's reason
    NotFound,       ///< there is no file of that name (a reader that keeps defaults takes it so)
    WriteProtected, ///< an existing file the user may not write; a save leaves it alone
    NotRegularFile, ///< a folder, device or pipe where a file was expected
    TooLarge,       ///< larger than any project file can be
    ReadFailed,     ///< the system reported an error while reading
    WriteFailed,    ///< a write, flush or rename failed, or wrote fewer bytes than asked
};

/// Result of a read or write. `Offset` is the byte offset where the fault was found, when known.
/// A failed save (AtomicFile.h) words `Detail` as a whole sentence naming the user's file and the
/// reason, fit to be shown as it is.
struct [[nodiscard]] TFileStatus {
    TFileError Error = TFileError::None;
    std::string Detail;
    std::uint64_t Offset = 0;

    bool Ok() const { return Error == TFileError::None; }
};

/// Short English name of an error kind, for logs and tool output (not for the user's dialogs).
const char* FileErrorName(TFileError e);

} // namespace vm
