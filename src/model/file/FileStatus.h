#pragma once
// Outcome of a file operation: an error kind for the caller to word, plus detail for the log.

#include <cstdint>
#include <string>

namespace vm {

enum class TFileError {
    None,
    CannotOpen,                   ///< the file could not be opened or created; detail holds the system's reason
    NotFound,                     ///< there is no file of that name (a reader that keeps defaults takes it so)
    WriteProtected,               ///< an existing file the user may not write; a save leaves it alone
    NotRegularFile,               ///< a folder, device or pipe where a file was expected
    TooLarge,                     ///< larger than any project file can be
    ReadFailed,                   ///< the system reported an error while reading
    WriteFailed,                  ///< a write, flush or rename failed, or wrote fewer bytes than asked
    NotProjectFile,               ///< shorter than an application header, or without the signature
    TooShort,                     ///< signature present, but shorter than the layout needs
    OldReaderRefused,             ///< the older-version reader refused the headers
    BadRecordValue,               ///< a stored floating-point value (UTM, datum, older 80-bit) is not finite
    BadOldValue = BadRecordValue, ///< same as BadRecordValue
    BadGridLines,                 ///< the grid lines are cut or malformed
    LineTooLong,                  ///< a line to write is longer than a 32-bit length can hold
};

/// Result of a read or write. `offset` is the byte offset where the fault was found, when known.
/// A failed save (AtomicFile.h) words `detail` as a whole sentence naming the user's file and the
/// reason, fit to be shown as it is.
struct [[nodiscard]] TFileStatus {
    TFileError error = TFileError::None;
    std::string detail;
    std::uint64_t offset = 0;

    bool Ok() const { return error == TFileError::None; }
    /// The former spelling of Ok(), kept for callers and tests not yet moved to it.
    explicit operator bool() const { return Ok(); }
};

/// Short English name of an error kind, for logs and tool output (not for the user's dialogs).
const char* FileErrorName(TFileError e);

} // namespace vm
