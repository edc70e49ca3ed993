#pragma once
// The writer of each format; reached through CreateSpreadsheetWriter.

#include "sheet/writers/SpreadsheetWriter.h"

namespace vm::writers {

std::unique_ptr<TsSpreadsheetWriter> MakeXlsxWriter();
/// `version` 8 (Excel 97-2003), 5 (Excel 5) or 2 (Excel 2.1).
std::unique_ptr<TsSpreadsheetWriter> MakeBiffWriter(int version);
std::unique_ptr<TsSpreadsheetWriter> MakeOdsWriter();
std::unique_ptr<TsSpreadsheetWriter> MakeCsvWriter();
std::unique_ptr<TsSpreadsheetWriter> MakeWikiWriter();

} // namespace vm::writers
