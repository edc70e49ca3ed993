// The save path common to all formats: the format's writer fills a temporary file beside the
// target, which then replaces it (ReplaceFileAtomically), so a reader sees either the old file or
// the complete new one.

#include "SpreadsheetWriter.h"

#include "AtomicFile.h"

#include "WriterCommon.h"
#include "WriterFormats.h"

namespace vm {

using writers::WriteWholeFile;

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
    const auto writer = CreateSpreadsheetWriter(format);
    if (!writer)
        return {TsSaveError::seEncode, "unknown spreadsheet format"};
    // The format writers open the temporary file by its path (libxlsxwriter, libzip do).
    TsSaveResult written;
    const TFileStatus status = ReplaceFileAtomically(path, [&](int, const std::filesystem::path& temp) {
        written = writer->WriteFile(sheet, temp);
        return written ? TFileStatus{} : TFileStatus{TFileError::WriteFailed, written.Detail};
    });
    if (!written)
        return written;
    switch (status.error) {
    case TFileError::None:
        return written; // with the count of replaced characters
    case TFileError::NotRegularFile:
        return {TsSaveError::seTarget, status.detail + ": not a regular file"};
    case TFileError::CannotOpen:
        return {TsSaveError::seCreateTemp, status.detail};
    default:
        return {TsSaveError::seWrite, status.detail};
    }
}

} // namespace vm
