// The save path common to all formats: the format's writer fills a temporary file beside the
// target, which then replaces it (ReplaceFileThroughFd), so a reader sees either the old file or
// the complete new one.

#include "sheet/writers/SpreadsheetWriter.h"

#include "base/AtomicFile.h"

#include "sheet/writers/WriterCommon.h"
#include "sheet/writers/WriterFormats.h"

namespace vm {

using writers::WriteWholeFile;

// The BIFF writers differ only by the version number passed. A value outside the enumerators gives
// nullptr, which SaveToSpreadsheetFile reports as an Encode error.
std::unique_ptr<TsSpreadsheetWriter> CreateSpreadsheetWriter(TsSpreadsheetFormat format)
{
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

// Returns an empty string for a value outside the enumerators; SpreadsheetFileExtension does the
// same.
const char* SpreadsheetFormatName(TsSpreadsheetFormat format)
{
    switch (format) {
    case TsSpreadsheetFormat::sfOOXML:
        return "Excel XML (.xlsx)";
    case TsSpreadsheetFormat::sfExcel8:
        return "Excel 97-2003 (.xls)";
    case TsSpreadsheetFormat::sfExcel5:
        return "Excel 5 (.xls)";
    case TsSpreadsheetFormat::sfExcel2:
        return "Excel 2.1 (.xls)";
    case TsSpreadsheetFormat::sfOpenDocument:
        return "OpenDocument (.ods)";
    case TsSpreadsheetFormat::sfCSV:
        return "CSV";
    case TsSpreadsheetFormat::sfWikiTable_WikiMedia:
        return "WikiTable";
    }
    return "";
}

const char* SpreadsheetFileExtension(TsSpreadsheetFormat format)
{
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

TsSaveResult SaveToSpreadsheetFile(const TsWorksheet& sheet, const std::filesystem::path& path,
                                   TsSpreadsheetFormat format)
{
    // Checked before ReplaceFileThroughFd is called, so an unknown format never creates a
    // temporary file.
    const auto writer = CreateSpreadsheetWriter(format);
    if (!writer)
        return {TsSaveError::Encode, "Cannot save \"" + path.string() + "\": unknown spreadsheet format."};
    // The writers fill the unnamed temporary file through its descriptor: an export killed
    // before the rename leaves nothing beside the target.
    TsSaveResult written;
    // written is captured by reference to keep the writer's whole result, counts included. The
    // returned status carries only a failure kind and a detail: a writer failure becomes
    // WriteFailed, so ReplaceFileThroughFd sees the callback fail.
    const TFileStatus status = ReplaceFileThroughFd(path, [&](int fd) {
        written = writer->WriteFile(sheet, fd);
        return written.Ok() ? TFileStatus{} : TFileStatus{TFileError::WriteFailed, written.Detail};
    });
    // The writer's failure is checked first so that its own kind (Encode, or Io with its
    // TFileError) is kept. The Detail comes from the returned status, since the header says a
    // writer's Detail is the bare reason and the caller names the file.
    if (!written.Ok())
        return {written.Error, status.Detail, written.Io};
    // The writer succeeded but the replacement failed, so the failure is reported as Io with the
    // status's error.
    if (!status.Ok())
        return {TsSaveError::Io, status.Detail, status.Error};
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + (n == 1 ? one : many);
    };
    // Example: 1 replaced character when saving to Excel 5 gives "1 character that the Excel 5
    // (.xls) format cannot hold in the code page of this sheet (X) was written as "?"."
    if (written.ReplacedChars > 0)
        written.Warning = count(written.ReplacedChars, " character", " characters") + " that the " +
                          SpreadsheetFormatName(format) + " format cannot hold in the code page of this sheet (" +
                          written.ReplacedWhich + ") " + (written.ReplacedChars == 1 ? "was" : "were") +
                          " written as \"?\".";
    // Appended to any replacement sentence, separated by one space.
    if (written.CutTexts > 0)
        written.Warning +=
            std::string(written.Warning.empty() ? "" : " ") + count(written.CutTexts, " text", " texts") +
            " longer than the " + count(written.CutLimit, " character", " characters") + " a cell of the " +
            SpreadsheetFormatName(format) + " format holds " + (written.CutTexts == 1 ? "was" : "were") + " cut there.";
    // When texts were cut at a limit above 255, the advice names only .ods; otherwise it lists
    // .xlsx, .ods and Excel 97-2003 .xls.
    if (!written.Warning.empty())
        written.Warning += written.CutTexts > 0 && written.CutLimit > 255
                               ? " Save as .ods to keep every text whole."
                               : " Save as .xlsx, .ods or Excel 97-2003 .xls to keep every character.";
    return written;
}

} // namespace vm
