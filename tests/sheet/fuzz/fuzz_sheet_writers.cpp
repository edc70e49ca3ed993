// libFuzzer target: any bytes in a sheet's texts (cells, header, footer, font name, number
// format) save in every spreadsheet format without a crash, a leak or a refusal. Whether the
// files read back is checked by the independent readers in test_sheet_writers (THostile).
//
// Input: byte 0 picks the format, byte 1 the alignment and merges; the rest is split at NUL
// into header, footer, font name, number format and up to twelve cell texts (a text of eight
// bytes after "#" is taken as the bytes of a number).
#include "sheet/writers/SpreadsheetWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace vm;

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string t = (std::filesystem::temp_directory_path() / "vm-fuzz-sheet-XXXXXX").string();
        if (!::mkdtemp(t.data()))
            std::abort();
        return std::filesystem::path(t);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    constexpr TsSpreadsheetFormat kFormats[] = {TsSpreadsheetFormat::sfOOXML,
                                                TsSpreadsheetFormat::sfExcel8,
                                                TsSpreadsheetFormat::sfExcel5,
                                                TsSpreadsheetFormat::sfExcel2,
                                                TsSpreadsheetFormat::sfOpenDocument,
                                                TsSpreadsheetFormat::sfCSV,
                                                TsSpreadsheetFormat::sfWikiTable_WikiMedia};
    const TsSpreadsheetFormat format = kFormats[data[0] % std::size(kFormats)];
    const unsigned flags = data[1];
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t nul = rest.find('\0', start);
        pieces.emplace_back(rest.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
        if (nul == std::string_view::npos || pieces.size() == 16)
            break;
        start = nul + 1;
    }
    pieces.resize(16);

    TsWorksheet sheet(4, 3);
    sheet.PageLayout.Headers[kHFOdd] = pieces[0];
    sheet.PageLayout.Footers[kHFOdd] = pieces[1];
    for (int i = 0; i < 12; ++i) {
        const std::string& p = pieces[4 + static_cast<std::size_t>(i)];
        if (p.size() == 9 && p[0] == '#') {
            double v;
            std::memcpy(&v, p.data() + 1, sizeof v);
            sheet.WriteNumber(i % 4, i / 4, v);
        } else {
            sheet.WriteText(i % 4, i / 4, p);
        }
    }
    sheet.WriteFont({0, 0, 3, 0}, {pieces[2], 1.0 + (flags & 0x1F), static_cast<std::uint8_t>(flags >> 4), scTeal});
    sheet.WriteNumberFormat({0, 1, 3, 1}, pieces[3]);
    sheet.WriteHorAlignment({0, 0, 3, 0}, static_cast<TsHorAlignment>(flags % 5));
    if (flags & 0x20)
        sheet.MergeCells({1, 1, 2, 2});
    sheet.WriteWordwrap({0, 2, 3, 2}, (flags & 0x40) != 0);

    const auto path = Folder() / (std::string("fuzz") + SpreadsheetFileExtension(format));
    const TsSaveResult r = SaveToSpreadsheetFile(sheet, path, format);
    if (!r.Ok()) // every format must hold any text
        std::abort();
    return 0;
}
