#!/usr/bin/python3
"""Reads a spreadsheet file with an independent reader and prints what it holds, one fact per
line, tab-separated, so a test can compare it with the worksheet it was written from.

usage: sheet_dump.py xlsx|xls|ods|csv|wiki FILE

Lines (rows and columns one-based in cell names, as the files show them):
  V <cell> s|n <value>        text (line breaks as \\n) or number
  M <range>                   merged range
  FONT <cell> <name> <size> <bold 0|1> <RRGGBB>
  FILL <cell> <RRGGBB>
  NUMFMT <cell> <format>
  HA <cell> left|center|right|centerContinuous      VA <cell> top|center
  WRAP <cell> 1
  BORDER <cell> <sides out of TLRB>
  COLW <letter> <characters>       ROWH <row> <points>
  COLINFO <letter> <characters>    .xls: width in a COLINFO record (BIFF2 writes COLWIDTH too)
  PAGE orientation portrait|landscape; PAGE fit <w> <h>; PAGE margins <l r t b header footer, inches>;
  PAGE printarea <A1:O20>; PAGE titlerows <first:last>; PAGE footer <code>
  STYLE <name> <font> <size> <bold 0|1> <horizontal> <number format>   named cell style (xlsx)
  INFO <key> <value>               reader-specific facts (BIFF version, code page, default font)
  KEEPSPACE <cell>                 xlsx text marked xml:space="preserve" (Excel trims the others)
Exit 3 when the reader module is missing, 1 when the file does not read.
"""
import io
import sys


def col_name(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def cell(c, r):
    return "%s%d" % (col_name(c), r + 1)


def out(*parts):
    print("\t".join(str(p) for p in parts))


def text(v):
    return v.replace("\r\n", "\n").replace("\r", "\n").replace("\n", "\\n")


def num(v):
    return format(float(v), ".12g")


def dump_xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    out("INFO", "sheet", ws.title)
    out("INFO", "defaultfont", wb._fonts[0].name, num(wb._fonts[0].sz))
    for ns in wb._named_styles:
        if ns.name != "Normal":
            out("STYLE", ns.name, ns.font.name, num(ns.font.sz), 1 if ns.font.b else 0,
                ns.alignment.horizontal or "general", ns.number_format)
    hidden = set()
    for m in ws.merged_cells.ranges:
        out("M", m.coord)
        for r in range(m.min_row, m.max_row + 1):
            for c in range(m.min_col, m.max_col + 1):
                if (r, c) != (m.min_row, m.min_col):
                    hidden.add((r, c))
    for row in ws.iter_rows():
        for x in row:
            if (x.row, x.column) in hidden:
                continue
            name = x.coordinate
            if isinstance(x.value, str):
                out("V", name, "s", text(x.value))
            elif isinstance(x.value, (int, float)):
                out("V", name, "n", num(x.value))
            if not x.has_style:
                continue
            f = x.font
            color = "000000"
            if f.color is not None and f.color.type == "rgb" and f.color.rgb:
                color = f.color.rgb[-6:]
            out("FONT", name, f.name, num(f.sz), 1 if f.b else 0, color.upper())
            if x.fill is not None and x.fill.fill_type == "solid":
                out("FILL", name, x.fill.fgColor.rgb[-6:].upper())
            if x.number_format and x.number_format != "General":
                out("NUMFMT", name, x.number_format)
            a = x.alignment
            if a.horizontal in ("left", "center", "right", "centerContinuous"):
                out("HA", name, a.horizontal)
            if a.vertical in ("top", "center"):
                out("VA", name, a.vertical)
            if a.wrap_text:
                out("WRAP", name, 1)
            b = x.border
            sides = "".join(k for k, s in (("T", b.top), ("L", b.left), ("R", b.right), ("B", b.bottom))
                            if s is not None and s.style)
            if sides:
                out("BORDER", name, sides)
    for letter, d in ws.column_dimensions.items():
        if d.customWidth and d.width:
            for c in range(d.min, d.max + 1):
                out("COLW", col_name(c - 1), "%.3f" % d.width)
    default_ht = ws.sheet_format.defaultRowHeight
    for r in range(1, ws.max_row + 1):
        d = ws.row_dimensions.get(r)
        ht = d.ht if d is not None and d.ht is not None else default_ht
        out("ROWH", r, "%.3f" % ht)
    ps = ws.page_setup
    out("PAGE", "orientation", ps.orientation or "portrait")
    if ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage:
        out("PAGE", "fit", ps.fitToWidth if ps.fitToWidth is not None else 1,
            ps.fitToHeight if ps.fitToHeight is not None else 1)
    m = ws.page_margins
    out("PAGE", "margins", *("%.4f" % v for v in (m.left, m.right, m.top, m.bottom, m.header, m.footer)))
    if ws.print_area:
        areas = ws.print_area if isinstance(ws.print_area, list) else [ws.print_area]
        area = ",".join(a.split("!")[-1].replace("$", "") for a in areas)
        out("PAGE", "printarea", area)
    if ws.print_title_rows:
        out("PAGE", "titlerows", ws.print_title_rows.replace("$", ""))
    code = ""
    for key, part in (("L", ws.oddFooter.left), ("C", ws.oddFooter.center), ("R", ws.oddFooter.right)):
        if part.text:
            code += "&" + key + part.text
    if code:
        out("PAGE", "footer", code)
    # openpyxl keeps blanks at either end of a text either way; Excel keeps them only when told.
    import zipfile
    import xml.etree.ElementTree as ET
    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    keep = "{http://www.w3.org/XML/1998/namespace}space"
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    for c in root.iter(main + "c"):
        t = c.find(main + "is/" + main + "t")
        if t is not None and t.get(keep) == "preserve":
            out("KEEPSPACE", c.get("r"))


def biff_records(path):
    """(version, [(type, data)]) of the workbook stream: our own walk of the records, used only
    for the page setup, which xlrd does not read."""
    import struct
    import xlrd.compdoc
    data = open(path, "rb").read()
    if data[:8] == b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1":
        cd = xlrd.compdoc.CompDoc(data)
        stream = cd.get_named_stream("Workbook") or cd.get_named_stream("Book")
    else:
        stream = data
    recs = []
    pos = 0
    while pos + 4 <= len(stream):
        rt, ln = struct.unpack_from("<HH", stream, pos)
        recs.append((rt, stream[pos + 4:pos + 4 + ln]))
        pos += 4 + ln
    return recs


def dump_xls(path):
    import struct
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True, logfile=sys.stderr)
    sh = book.sheet_by_index(0)
    out("INFO", "biff", book.biff_version)
    out("INFO", "codepage", book.codepage)
    if book.biff_version >= 50:
        out("INFO", "sheet", sh.name)
    out("INFO", "fonts", len(book.font_list))
    out("INFO", "defaultfont", book.font_list[0].name, num(book.font_list[0].height / 20.0))
    hidden = set()
    for (rlo, rhi, clo, chi) in sh.merged_cells:
        out("M", "%s:%s" % (cell(clo, rlo), cell(chi - 1, rhi - 1)))
        for r in range(rlo, rhi):
            for c in range(clo, chi):
                if (r, c) != (rlo, clo):
                    hidden.add((r, c))
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            if (r, c) in hidden:
                continue
            x = sh.cell(r, c)
            name = cell(c, r)
            if x.ctype == xlrd.XL_CELL_TEXT:
                out("V", name, "s", text(x.value))
            elif x.ctype == xlrd.XL_CELL_NUMBER:
                out("V", name, "n", num(x.value))
            if x.xf_index is None or x.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[x.xf_index]
            font = book.font_list[xf.font_index]
            rgb = book.colour_map.get(font.colour_index) or (0, 0, 0)
            out("FONT", name, font.name, num(font.height / 20.0), 1 if font.bold else 0, "%02X%02X%02X" % rgb)
            bg = xf.background
            if bg.fill_pattern == 1:
                rgb = book.colour_map.get(bg.pattern_colour_index)
                if rgb:
                    out("FILL", name, "%02X%02X%02X" % rgb)
            fmt = book.format_map.get(xf.format_key)
            if fmt is not None and fmt.format_str not in ("General", "GENERAL", ""):
                out("NUMFMT", name, fmt.format_str)
            al = xf.alignment
            ha = {1: "left", 2: "center", 3: "right", 6: "centerContinuous"}.get(al.hor_align)
            if ha:
                out("HA", name, ha)
            va = {0: "top", 1: "center"}.get(al.vert_align)
            if va and book.biff_version >= 30:
                out("VA", name, va)
            if al.text_wrapped:
                out("WRAP", name, 1)
            bd = xf.border
            sides = "".join(k for k, s in (("T", bd.top_line_style), ("L", bd.left_line_style),
                                           ("R", bd.right_line_style), ("B", bd.bottom_line_style)) if s)
            if sides:
                out("BORDER", name, sides)
    for c, info in sorted(sh.colinfo_map.items()):
        out("COLW", col_name(c), "%.3f" % (info.width / 256.0))
    # COLINFO records as they stand, also in BIFF2, where xlrd reads COLWIDTH and Gnumeric only these
    for rt, d in biff_records(path):
        if rt == 0x7D and len(d) >= 6:
            first, last, width = struct.unpack_from("<HHH", d)
            for c in range(first, last + 1):
                out("COLINFO", col_name(c), "%.3f" % (width / 256.0))
    for r in range(sh.nrows):
        info = sh.rowinfo_map.get(r)
        twips = info.height if info is not None else sh.default_row_height
        if twips is not None:
            out("ROWH", r + 1, "%.3f" % (twips / 20.0))
    for n in book.name_obj_list:
        if n.builtin and n.name in ("Print_Area", "Print_Titles"):
            try:
                area = n.area2d(clipped=False)
            except Exception as e:  # noqa: BLE001 - report, do not hide
                out("INFO", "name-error", n.name, e)
                continue
            _, rlo, rhi, clo, chi = area
            if n.name == "Print_Area":
                out("PAGE", "printarea", "%s:%s" % (cell(clo, rlo), cell(chi - 1, rhi - 1)))
            else:
                out("PAGE", "titlerows", "%d:%d" % (rlo + 1, rhi))
    # Page setup records of the first sheet (after its BOF).
    margins = {}
    fit = None
    setup_fit = None
    in_sheet = 0
    for rt, d in biff_records(path):
        if rt in (0x0809, 0x0009):
            in_sheet += 1
            continue
        if in_sheet < 2 and book.biff_version >= 50:
            continue
        if rt in (0x26, 0x27, 0x28, 0x29):
            margins[rt] = struct.unpack_from("<d", d)[0]
        elif rt == 0x15 and d:
            if book.biff_version >= 80:
                n, flags = struct.unpack_from("<HB", d)
                s = d[3:3 + 2 * n].decode("utf-16-le") if flags & 1 else d[3:3 + n].decode("latin-1")
            else:
                s = d[1:1 + d[0]].decode("latin-1")
            out("PAGE", "footer", s)
        elif rt == 0xA1 and len(d) >= 34:
            _, scale, _, fit_w, fit_h, flags = struct.unpack_from("<HHHHHH", d)
            out("PAGE", "orientation", "portrait" if flags & 2 else "landscape")
            setup_fit = (fit_w, fit_h)
            h_margin, f_margin = struct.unpack_from("<dd", d, 16)
            margins["h"], margins["f"] = h_margin, f_margin
        elif rt == 0x81:
            fit = bool(struct.unpack_from("<H", d)[0] & 0x0100)
    if fit and setup_fit:
        out("PAGE", "fit", *setup_fit)
    if len(margins) == 6:
        out("PAGE", "margins", *("%.4f" % margins[k] for k in (0x26, 0x27, 0x28, 0x29, "h", "f")))
    elif len(margins) == 4:
        out("PAGE", "margins4", *("%.4f" % margins[k] for k in (0x26, 0x27, 0x28, 0x29)))


def dump_ods(path):
    from odf.opendocument import load
    from odf import table, text as odftext, style
    from odf.namespaces import TABLENS, OFFICENS, STYLENS, FONS, TEXTNS
    doc = load(path)

    def attr(el, ns, name):
        return el.attributes.get((ns, name))

    styles = {}
    for st in doc.automaticstyles.getElementsByType(style.Style):
        styles[attr(st, STYLENS, "name")] = st
    default_font = {}
    for ds in doc.styles.getElementsByType(style.DefaultStyle):
        for tp in ds.getElementsByType(style.TextProperties):
            default_font = {k[1]: v for k, v in tp.attributes.items()}
    number_styles = {}
    from odf import number
    for ns_ in doc.automaticstyles.getElementsByType(number.NumberStyle):
        n = ns_.getElementsByType(number.Number)[0]
        dec = int(n.getAttribute("decimalplaces") or 0)
        mi = int(n.getAttribute("minintegerdigits") or 1)
        grouping = n.getAttribute("grouping") == "true"
        intpart = "#,##" + "0" * max(mi, 1) if grouping else "0" * max(mi, 1)
        number_styles[ns_.getAttribute("name")] = intpart + ("." + "0" * dec if dec else "")

    def para_text(el):
        parts = []
        for p in el.getElementsByType(odftext.P):
            s = ""
            for node in p.childNodes:
                if node.nodeType == node.TEXT_NODE:
                    s += node.data
                elif node.qname == (TEXTNS, "line-break"):
                    s += "\n"
                elif node.qname == (TEXTNS, "page-number"):
                    s += "&P"
                elif node.qname == (TEXTNS, "page-count"):
                    s += "&N"
                else:
                    s += str(node)
            parts.append(s)
        return "\n".join(parts)

    t = doc.spreadsheet.getElementsByType(table.Table)[0]
    table_style = styles.get(attr(t, TABLENS, "style-name"))
    out("INFO", "ods-master-page", (table_style and attr(table_style, STYLENS, "master-page-name")) or "none")
    out("INFO", "sheet", attr(t, TABLENS, "name"))
    pr = attr(t, TABLENS, "print-ranges")
    if pr:
        a, b = pr.split(":")
        out("PAGE", "printarea", a.split(".")[-1] + ":" + b.split(".")[-1])
    col = 0
    for c in t.getElementsByType(table.TableColumn):
        reps = int(attr(c, TABLENS, "number-columns-repeated") or 1)
        st = styles.get(attr(c, TABLENS, "style-name"))
        for _ in range(reps):
            if st is not None:
                for p in st.getElementsByType(style.TableColumnProperties):
                    w = p.attributes.get((STYLENS, "column-width"))
                    if w and w.endswith("in"):
                        out("COLW", col_name(col), "%.3f" % (float(w[:-2]) * 96 / 7))
            col += 1
    header_rows = []
    r = 0
    for row in t.getElementsByType(table.TableRow):
        if row.parentNode.qname == (TABLENS, "table-header-rows"):
            header_rows.append(r + 1)
        st = styles.get(attr(row, TABLENS, "style-name"))
        if st is not None:
            for p in st.getElementsByType(style.TableRowProperties):
                h = p.attributes.get((STYLENS, "row-height"))
                if h and h.endswith("pt"):
                    out("ROWH", r + 1, "%.3f" % float(h[:-2]))
        c = 0
        for x in row.childNodes:
            if x.qname not in ((TABLENS, "table-cell"), (TABLENS, "covered-table-cell")):
                continue
            name = cell(c, r)
            covered = x.qname[1] == "covered-table-cell"
            reps = int(attr(x, TABLENS, "number-columns-repeated") or 1)
            if not covered:
                cs = attr(x, TABLENS, "number-columns-spanned")
                rs = attr(x, TABLENS, "number-rows-spanned")
                if cs or rs:
                    cs, rs = int(cs or 1), int(rs or 1)
                    if cs > 1 or rs > 1:
                        out("M", "%s:%s" % (name, cell(c + cs - 1, r + rs - 1)))
                vt = attr(x, OFFICENS, "value-type")
                if vt == "float":
                    out("V", name, "n", num(attr(x, OFFICENS, "value")))
                elif vt == "string":
                    out("V", name, "s", text(para_text(x)))
                st = styles.get(attr(x, TABLENS, "style-name"))
                if st is not None:
                    font = dict(default_font)
                    for tp in st.getElementsByType(style.TextProperties):
                        font.update({k[1]: v for k, v in tp.attributes.items()})
                    out("FONT", name, font.get("font-family", ""), num(font.get("font-size", "10pt")[:-2]),
                        1 if font.get("font-weight") == "bold" else 0, font.get("color", "#000000")[1:].upper())
                    sides = ""
                    for p in st.getElementsByType(style.TableCellProperties):
                        a = {k[1]: v for k, v in p.attributes.items()}
                        if "background-color" in a and a["background-color"] != "transparent":
                            out("FILL", name, a["background-color"][1:].upper())
                        va = {"top": "top", "middle": "center"}.get(a.get("vertical-align"))
                        if va:
                            out("VA", name, va)
                        if a.get("wrap-option") == "wrap":
                            out("WRAP", name, 1)
                        sides = "".join(k for k, w in (("T", "border-top"), ("L", "border-left"),
                                                       ("R", "border-right"), ("B", "border-bottom"))
                                        if a.get(w, "none") != "none")
                    for p in st.getElementsByType(style.ParagraphProperties):
                        ha = {"start": "left", "center": "center", "end": "right"}.get(
                            p.attributes.get((FONS, "text-align")))
                        if ha:
                            out("HA", name, ha)
                    dsn = attr(st, STYLENS, "data-style-name")
                    if dsn in number_styles:
                        out("NUMFMT", name, number_styles[dsn])
                    if sides:
                        out("BORDER", name, sides)
            c += reps
        r += 1
    if header_rows:
        out("PAGE", "titlerows", "%d:%d" % (header_rows[0], header_rows[-1]))
    for pl in doc.automaticstyles.getElementsByType(style.PageLayout):
        for p in pl.getElementsByType(style.PageLayoutProperties):
            a = {k[1]: v for k, v in p.attributes.items()}
            out("PAGE", "orientation", a.get("print-orientation", "portrait"))
            if "scale-to-X" in a:
                out("PAGE", "fit", a["scale-to-X"], a.get("scale-to-Y", "0"))
            out("INFO", "ods-scale-to-Y", a.get("scale-to-Y", "none"))
            mm = lambda k: float(a.get(k, "0mm")[:-2]) / 25.4  # noqa: E731
            out("INFO", "ods-margins", *("%.4f" % mm(k) for k in ("margin-left", "margin-right", "margin-top",
                                                                  "margin-bottom")))
    for mp in doc.masterstyles.getElementsByType(style.MasterPage):
        for f in mp.getElementsByType(style.Footer):
            code = ""
            for key, el in (("L", style.RegionLeft), ("C", style.RegionCenter), ("R", style.RegionRight)):
                for reg in f.getElementsByType(el):
                    code += "&" + key + para_text(reg)
            if code:
                out("PAGE", "footer", code)


def dump_csv(path):
    import csv
    with open(path, newline="", encoding="utf-8") as f:
        raw = f.read()
    if raw.startswith("\ufeff"):
        out("INFO", "bom", 1)
        raw = raw[1:]
    out("INFO", "crlf", 1 if raw.count("\r\n") == raw.count("\n") else 0)
    for r, row in enumerate(csv.reader(io.StringIO(raw, newline=""))):
        for c, v in enumerate(row):
            if v != "":
                out("V", cell(c, r), "t", text(v))


def dump_wiki(path):
    """MediaWiki table read by pandoc's mediawiki reader; cell text with runs of blanks
    collapsed (the markup does not keep them)."""
    import json
    import shutil
    import subprocess
    pandoc = shutil.which("pandoc")
    if not pandoc:
        raise ImportError("pandoc")
    ast = json.loads(subprocess.run([pandoc, "-f", "mediawiki", "-t", "json", path], check=True,
                                    capture_output=True, text=True).stdout)

    def inline_text(xs):
        out = ""
        for x in xs:
            t = x["t"]
            if t == "Str":
                out += x["c"]
            elif t in ("Space", "SoftBreak"):
                out += " "
            elif t == "LineBreak":
                out += "\n"
            elif t in ("Strong", "Emph", "Span", "Underline", "Strikeout"):
                out += inline_text(x["c"] if t != "Span" else x["c"][1])
        return out

    def block_text(bs):
        return "\n".join(inline_text(b["c"]) for b in bs if b["t"] in ("Plain", "Para"))

    tables = [b for b in ast["blocks"] if b["t"] == "Table"]
    if len(tables) != 1:
        print("expected one table, found %d" % len(tables), file=sys.stderr)
        sys.exit(1)
    _, _, _, head, bodies, foot = tables[0]["c"]
    # pandoc gives a table without a heading an empty head row
    head_rows = [r for r in head[1] if any(c[4] for c in r[1])]
    rows = head_rows + [r for body in bodies for r in body[2] + body[3]] + foot[1]
    taken = set()
    for r, row in enumerate(rows):
        c = 0
        for cellv in row[1]:
            while (r, c) in taken:
                c += 1
            _, _, rowspan, colspan, blocks = cellv
            for dr in range(rowspan):
                for dc in range(colspan):
                    taken.add((r + dr, c + dc))
            if rowspan > 1 or colspan > 1:
                out("M", "%s:%s" % (cell(c, r), cell(c + colspan - 1, r + rowspan - 1)))
            v = " ".join(block_text(blocks).split(" "))
            v = " ".join(v.split()) if "\n" not in v else "\n".join(" ".join(p.split()) for p in v.split("\n"))
            if v:
                out("V", cell(c, r), "t", text(v))
            c += colspan


def main():
    kind, path = sys.argv[1], sys.argv[2]
    try:
        {"xlsx": dump_xlsx, "xls": dump_xls, "ods": dump_ods, "csv": dump_csv, "wiki": dump_wiki}[kind](path)
    except ImportError as e:
        print("missing reader: %s" % e, file=sys.stderr)
        sys.exit(3)


if __name__ == "__main__":
    main()
