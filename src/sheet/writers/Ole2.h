#pragma once
// A minimal OLE2 compound file (version 3, 512-byte sectors) holding one stream, as the
// .xls formats BIFF5 and BIFF8 need: header, the stream's sectors, one directory sector and
// the FAT. Streams shorter than 4096 bytes are padded to that size, so no mini stream is
// needed (readers stop at the workbook's EOF record).

#include <optional>
#include <string>
#include <string_view>

namespace vm::writers {

/// The compound file bytes, or nothing when the stream is too large for a FAT without DIFAT
/// sectors (about 7 MB).
std::optional<std::string> BuildCompoundFile(std::string_view streamName, std::string stream);

} // namespace vm::writers
