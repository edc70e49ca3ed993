// Office Open XML through libxlsxwriter. One library format per shared worksheet format that
// a cell uses; merges are laid down first and every cell written afterwards, so each cell of a
// merged range keeps its own borders and fill. Texts are made valid XML text first (the library
// passes malformed UTF-8 and control characters through into the file).

#include "WriterCommon.h"
#include "WriterFormats.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vm::writers {

namespace {

constexpr std::uint8_t kPaperA4 = 9;
// CutToChars trims cell text to this many characters before it is written.
constexpr std::size_t kMaxCellChars = 32767; // Excel's limit for one cell

lxw_color_t LxwColor(TsColor c)
{
    // The library reads 0 as "no colour"; black has its own value.
    return c.Rgb() == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : c.Rgb();
}

// Any value not listed falls back to a thin line.
std::uint8_t LxwBorder(TsLineStyle s)
{
    switch (s) {
    case TsLineStyle::lsThin:
        return LXW_BORDER_THIN;
    case TsLineStyle::lsMedium:
        return LXW_BORDER_MEDIUM;
    case TsLineStyle::lsDashed:
        return LXW_BORDER_DASHED;
    case TsLineStyle::lsDotted:
        return LXW_BORDER_DOTTED;
    case TsLineStyle::lsThick:
        return LXW_BORDER_THICK;
    case TsLineStyle::lsDouble:
        return LXW_BORDER_DOUBLE;
    case TsLineStyle::lsHair:
        return LXW_BORDER_HAIR;
    }
    return LXW_BORDER_THIN;
}

// Sets only what differs from the library's defaults. The font colour is set only when not black,
// a solid fill only when a background exists, alignment only when not left at its default, and
// borders only for the sides listed in `f.Border`, each with its own style and colour. The font
// name and number format go through ValidText.
void FillFormat(lxw_format* x, const TsCellFormat& f)
{
    format_set_font_name(x, ValidText(f.Font.FontName, true).c_str());
    format_set_font_size(x, f.Font.Size);
    if (f.Font.Style & fssBold)
        format_set_bold(x);
    if (f.Font.Style & fssItalic)
        format_set_italic(x);
    if (f.Font.Style & fssUnderline)
        format_set_underline(x, LXW_UNDERLINE_SINGLE);
    if (f.Font.Style & fssStrikeOut)
        format_set_font_strikeout(x);
    if (f.Font.Color != scBlack)
        format_set_font_color(x, LxwColor(f.Font.Color));
    if (f.Background) {
        format_set_pattern(x, LXW_PATTERN_SOLID);
        format_set_bg_color(x, LxwColor(*f.Background));
    }
    switch (f.HorAlignment) {
    case TsHorAlignment::haLeft:
        format_set_align(x, LXW_ALIGN_LEFT);
        break;
    case TsHorAlignment::haCenter:
        format_set_align(x, LXW_ALIGN_CENTER);
        break;
    case TsHorAlignment::haRight:
        format_set_align(x, LXW_ALIGN_RIGHT);
        break;
    case TsHorAlignment::haCenterAcross:
        format_set_align(x, LXW_ALIGN_CENTER_ACROSS);
        break;
    case TsHorAlignment::haDefault:
        break;
    }
    switch (f.VertAlignment) {
    case TsVertAlignment::vaTop:
        format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        break;
    case TsVertAlignment::vaCenter:
        format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        break;
    case TsVertAlignment::vaBottom:
        format_set_align(x, LXW_ALIGN_VERTICAL_BOTTOM);
        break;
    case TsVertAlignment::vaDefault:
        break;
    }
    if (f.WordWrap)
        format_set_text_wrap(x);
    // The library's per-side setter functions are passed in, so the four sides share one body.
    const auto side = [&](TsCellBorder b, auto setStyle, auto setColor) {
        if (!f.Border.Has(b))
            return;
        setStyle(x, LxwBorder(f.BorderStyle[b].LineStyle));
        setColor(x, LxwColor(f.BorderStyle[b].Color));
    };
    side(cbNorth, format_set_top, format_set_top_color);
    side(cbWest, format_set_left, format_set_left_color);
    side(cbEast, format_set_right, format_set_right_color);
    side(cbSouth, format_set_bottom, format_set_bottom_color);
    if (!f.NumberFormat.empty())
        format_set_num_format(x, ValidText(f.NumberFormat, true).c_str());
}

class TXlsxWriter final : public TsSpreadsheetWriter {
  public:
    TsSaveResult WriteFile(const TsWorksheet& sheet, const std::filesystem::path& path) const override
    {
        // `options.tmpdir` points into `folder`, which must stay alive until workbook_close. It
        // does, since both are locals of this call.
        const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
        lxw_workbook_options options{};
        options.tmpdir = const_cast<char*>(folder.c_str()); // the library's own scratch files
        lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
        if (!wb)
            return {TsSaveError::seIo, path.string() + ": cannot create the workbook", TFileError::WriteFailed};
        const std::string sheetName = ValidText(sheet.Name, true);
        // An empty name is passed as null, which lets the library choose its default sheet name.
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.empty() ? nullptr : sheetName.c_str());
        if (!ws) {
            // The workbook is closed before returning so that the library releases it.
            workbook_close(wb);
            return {TsSaveError::seEncode, "sheet name \"" + sheet.Name + "\" is not allowed"};
        }

        // Each format index gets one library format, created on first use and reused for every
        // later cell with that index. Index 0 is never looked up: such cells are written without a
        // format.
        std::unordered_map<std::uint32_t, lxw_format*> formats; // owned by the workbook
        const auto formatOf = [&](std::uint32_t index) -> lxw_format* {
            auto it = formats.find(index);
            if (it != formats.end())
                return it->second;
            lxw_format* x = workbook_add_format(wb);
            FillFormat(x, sheet.Format(index));
            return formats[index] = x;
        };

        const TUsedRange u = UsedRange(sheet);
        worksheet_set_default_row(ws, RowHeightPt(sheet.DefaultRowHeightPx()), LXW_FALSE);
        // Once the sheet's default width differs from the standard one, every column up to LastCol
        // gets an explicit width. Otherwise only columns with a custom width do.
        for (int col = 0; col <= u.LastCol; ++col)
            if (sheet.HasCustomColWidth(col) || sheet.DefaultColWidthPx() != TsWorksheet::kDefaultColWidthPx)
                // The library's pixel form stores pixels / 7 characters: our convention.
                worksheet_set_column_pixels(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                                            static_cast<std::uint32_t>(std::lround(sheet.ColWidthPx(col))), nullptr);
        // Rows get an explicit height only when it is custom; the others use the default row
        // height set above.
        for (int row = 0; row <= u.LastRow; ++row)
            if (sheet.HasCustomRowHeight(row))
                worksheet_set_row(ws, static_cast<lxw_row_t>(row), RowHeightPt(sheet.RowHeightPx(row)), nullptr);

        // Each merge writes an empty string without a format into its top-left cell. The cell loop
        // below writes that cell again when it holds a value or a format.
        for (const auto& m : sheet.MergedRanges())
            worksheet_merge_range(ws, static_cast<lxw_row_t>(m.Row1), static_cast<lxw_col_t>(m.Col1),
                                  static_cast<lxw_row_t>(m.Row2), static_cast<lxw_col_t>(m.Col2), "", nullptr);

        lxw_error err = LXW_NO_ERROR;
        // The first library error stops both loops. The page settings below are still applied and
        // the workbook is still closed, and the error is reported after the close.
        for (int row = 0; row <= u.LastRow && err == LXW_NO_ERROR; ++row) {
            for (int col = 0; col <= u.LastCol && err == LXW_NO_ERROR; ++col) {
                const TsCell* c = sheet.FindCell(col, row);
                lxw_format* fmt = c->FormatIndex != 0 ? formatOf(c->FormatIndex) : nullptr;
                const auto r = static_cast<lxw_row_t>(row);
                const auto k = static_cast<lxw_col_t>(col);
                if (const std::string* t = c->Text()) {
                    // Excel's limit; the library would refuse the whole cell.
                    const std::string text = LfLineBreaks(CutToChars(ValidText(*t, true), kMaxCellChars));
                    err = worksheet_write_string(ws, r, k, text.c_str(), fmt);
                } else if (const double* n = c->Number()) {
                    // Infinities and NaN cannot be stored as numbers, so such a cell is written as
                    // the text "#NUM!" with its format.
                    err = std::isfinite(*n) ? worksheet_write_number(ws, r, k, *n, fmt)
                                            : worksheet_write_string(ws, r, k, "#NUM!", fmt);
                } else if (fmt) {
                    err = worksheet_write_blank(ws, r, k, fmt);
                }
            }
        }

        const TsPageLayout& pl = sheet.PageLayout;
        worksheet_set_paper(ws, kPaperA4);
        if (pl.Orientation == TsPageOrientation::spoLandscape)
            worksheet_set_landscape(ws);
        else
            worksheet_set_portrait(ws);
        // Fitting to pages takes precedence over the scale, and a scale of 100 is not written.
        if (pl.FitToPages)
            worksheet_fit_to_pages(ws, static_cast<std::uint16_t>(pl.FitWidthToPages),
                                   static_cast<std::uint16_t>(pl.FitHeightToPages));
        else if (pl.ScalingFactorPercent != 100)
            worksheet_set_print_scale(ws, static_cast<std::uint16_t>(pl.ScalingFactorPercent));
        // The layout stores millimetres, while the library takes inches.
        worksheet_set_margins(ws, MmToInch(pl.LeftMarginMm), MmToInch(pl.RightMarginMm), MmToInch(pl.TopMarginMm),
                              MmToInch(pl.BottomMarginMm));
        // Both option structs start zeroed, so only the margin differs from the library's
        // defaults.
        lxw_header_footer_options hopt{};
        hopt.margin = MmToInch(pl.HeaderMarginMm);
        lxw_header_footer_options fopt{};
        fopt.margin = MmToInch(pl.FooterMarginMm);
        // libxlsxwriter 1.1.4 frees memory twice for a picture code without its picture.
        // Valid text first: dropping a forbidden character could join a picture code.
        const std::string header = WithoutPictureCodes(ValidText(pl.Headers[kHFOdd], true));
        const std::string footer = WithoutPictureCodes(ValidText(pl.Footers[kHFOdd], true));
        worksheet_set_header_opt(ws, header.c_str(), &hopt);
        worksheet_set_footer_opt(ws, footer.c_str(), &fopt);
        if (pl.PrintRange)
            worksheet_print_area(
                ws, static_cast<lxw_row_t>(pl.PrintRange->Row1), static_cast<lxw_col_t>(pl.PrintRange->Col1),
                static_cast<lxw_row_t>(pl.PrintRange->Row2), static_cast<lxw_col_t>(pl.PrintRange->Col2));
        if (pl.RepeatedRows)
            worksheet_repeat_rows(ws, static_cast<lxw_row_t>(pl.RepeatedRows->first),
                                  static_cast<lxw_row_t>(pl.RepeatedRows->second));
        if (pl.RepeatedCols)
            worksheet_repeat_columns(ws, static_cast<lxw_col_t>(pl.RepeatedCols->first),
                                     static_cast<lxw_col_t>(pl.RepeatedCols->second));

        // The close writes the file and frees the library's formats, so it runs on every path from
        // here. A cell-writing error is reported in preference to a close error.
        const lxw_error closeErr = workbook_close(wb);
        if (err != LXW_NO_ERROR)
            return {TsSaveError::seEncode, path.string() + ": " + lxw_strerror(err)};
        if (closeErr != LXW_NO_ERROR)
            return {TsSaveError::seIo, path.string() + ": " + lxw_strerror(closeErr), TFileError::WriteFailed};
        // An empty result signals success to SaveToSpreadsheetFile.
        return {};
    }
};

} // namespace

std::unique_ptr<TsSpreadsheetWriter> MakeXlsxWriter()
{
    return std::make_unique<TXlsxWriter>();
}

} // namespace vm::writers
