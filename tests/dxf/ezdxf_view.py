#!/usr/bin/python3
"""Independent view of DXF files through ezdxf, for the drawing library's tests.

  ezdxf_view.py check FILE        strict read + audit; prints "ok" or the problems, exit 1
  ezdxf_view.py view FILE         strict read, then one line per entity (see below)
  ezdxf_view.py layers FILE       the LAYER table's names in file order
  ezdxf_view.py make R12|R2000 F  writes a fixture with every entity class our reader knows
  ezdxf_view.py site FILE         writes an R2000 site plan to plot over: blocks BM and TBM,
                                  96 lots, each two LWPOLYLINE, an MTEXT and a HATCH, and a road
  ezdxf_view.py counts FILE       strict read, then "KIND count" per entity kind (all layouts and
                                  blocks; attributes, vertices and ends of sequences not counted)

The view lines match tests/dxf/dxf_test_support.cpp: numbers with three decimals, model
entities with the colour the drawing library files them with (black and BYLAYER take the
layer's colour), block members with their own colour number (0 when absent).
"""
import sys

import ezdxf


def f(v):
    s = "%.3f" % v
    return "0.000" if s == "-0.000" else s


def pt(p):
    return " ".join(f(c) for c in (p[0], p[1], p[2] if len(p) > 2 else 0.0))


def colour(e, layer_colours, in_block):
    c = e.dxf.color if e.dxf.hasattr("color") else 0
    if in_block:
        return c
    if c == 256 or abs(c) % 13 in (0, 7):
        return abs(layer_colours.get(e.dxf.layer, 0))  # a layer switched off is negative
    return c


def describe(e, layer_colours, in_block):
    t = e.dxftype()
    head = "%s %s %d" % (t, e.dxf.layer, colour(e, layer_colours, in_block))
    if t == "LINE":
        return [head + " " + pt(e.dxf.start) + " " + pt(e.dxf.end)]
    if t == "POINT":
        return [head + " " + pt(e.dxf.location)]
    if t == "CIRCLE":
        return [head + " " + pt(e.dxf.center) + " " + f(e.dxf.radius)]
    if t == "ARC":
        return [head + " " + pt(e.dxf.center) + " " + f(e.dxf.radius) + " " +
                f(e.dxf.start_angle) + " " + f(e.dxf.end_angle)]
    if t == "TEXT":
        return [head + " " + pt(e.dxf.insert) + " " + f(e.dxf.height) + " " +
                f(e.dxf.rotation) + " " + e.dxf.text]
    if t == "ATTDEF":
        return [head + " " + pt(e.dxf.insert) + " " + f(e.dxf.height) + " " +
                f(e.dxf.rotation) + " " + e.dxf.tag + " " + e.dxf.text + " " + e.dxf.prompt]
    if t in ("3DFACE", "SOLID"):
        vs = [e.dxf.get("vtx%d" % k) for k in range(4)]
        if vs[3] is None:
            vs[3] = vs[2]
        return [head + " " + " ".join(pt(v) for v in vs)]
    if t == "POLYLINE":
        mode = e.get_mode()
        if mode == "AcDbPolygonMesh":
            m, n = e.dxf.m_count, e.dxf.n_count
            lines = [head + " mesh %d %d %d" % (m, n, e.dxf.flags & 33)]
            lines += ["  " + pt(v.dxf.location) for v in e.vertices]
            return lines
        if mode == "AcDbPolyFaceMesh":
            pts = [v for v in e.vertices if v.dxf.flags & 64]
            faces = [v for v in e.vertices if not (v.dxf.flags & 64)]
            lines = [head + " polyface %d %d" % (len(pts), len(faces))]
            lines += ["  " + pt(v.dxf.location) for v in pts]
            lines += ["  face " + " ".join(str(abs(v.dxf.get("vtx%d" % k, 0))) for k in range(4))
                      for v in faces]
            return lines
        lines = [head + " polyline %d %d" % (len(e.vertices), 1 if e.is_closed else 0)]
        lines += ["  " + pt(v.dxf.location) for v in e.vertices]
        return lines
    if t == "INSERT":
        lines = [head + " " + e.dxf.name + " " + pt(e.dxf.insert) + " " +
                 " ".join(f(e.dxf.get(k, 1.0)) for k in ("xscale", "yscale", "zscale")) + " " +
                 f(e.dxf.rotation) + " %d" % len(e.attribs)]
        for a in e.attribs:
            lines.append("  ATTRIB %s %s %s %s %s" % (a.dxf.tag, pt(a.dxf.insert), f(a.dxf.height),
                                                   f(a.dxf.rotation), a.dxf.text))
        return lines
    return [head + " (unknown)"]


def view(doc):
    layer_colours = {l.dxf.name: l.dxf.color for l in doc.layers}
    out = []
    for b in doc.blocks:
        if b.name.lower().lstrip("*$") in ("model_space", "paper_space", "paper_space0"):
            continue
        out.append("BLOCK %s %s" % (b.name, pt(b.block.dxf.base_point)))
        for e in b:
            if e.dxftype() in ("ATTRIB", "SEQEND", "VERTEX"):
                continue
            out += ["  " + l for l in describe(e, layer_colours, True)]
    for e in doc.modelspace():
        out += describe(e, layer_colours, False)
    return out


def check(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    problems = ["%s %s" % (x.code, x.message) for x in auditor.errors]
    problems += ["fix: %s %s" % (x.code, x.message) for x in auditor.fixes]
    return problems


def make(version, path):
    doc = ezdxf.new("R12" if version == "R12" else "R2000")
    doc.layers.add("Walls", color=3)
    marks = doc.layers.add("Marks", color=5)
    marks.off()  # stored as colour number -5
    doc.layers.add("Lines", color=1)
    blk = doc.blocks.new("MARK", base_point=(1, 2, 0))
    blk.add_line((0, 0), (1, 0), dxfattribs={"color": 2})
    blk.add_circle((0, 0), 0.5, dxfattribs={"color": 3})
    blk.add_attdef("NAME", (0.5, 0.5), dxfattribs={"height": 0.25, "prompt": "Station name"})
    msp = doc.modelspace()
    msp.add_line((0, 0, 0), (10, 5, 0), dxfattribs={"layer": "Walls"})
    msp.add_line((1, 1, 0), (2, 2, 0), dxfattribs={"layer": "Walls", "color": 5})
    msp.add_point((3, 4, 0), dxfattribs={"layer": "Marks", "color": 1})
    msp.add_line((0, 0, 0), (3, 4, 0), dxfattribs={"layer": "Marks"})  # BYLAYER on a layer that is off
    msp.add_circle((5, 5), 2.5, dxfattribs={"layer": "Lines", "color": 4})
    msp.add_arc((0, 0), 3, 10, 100, dxfattribs={"layer": "Lines", "color": 6})
    msp.add_text("Station A", dxfattribs={"insert": (1, 2), "height": 2.5, "rotation": 30,
                                          "layer": "Walls", "color": 2})
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], dxfattribs={"layer": "Walls"})
    msp.add_3dface([(0, 0, 0), (2, 0, 0), (2, 2, 0)], dxfattribs={"layer": "Walls", "color": 1})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"layer": "Lines", "color": 3})
    msp.add_polyline3d([(0, 0, 0), (1, 0, 1), (1, 1, 2)], dxfattribs={"layer": "Lines", "color": 1})
    msp.add_polyline3d([(0, 0, 0), (4, 0, 0), (4, 4, 0)], close=True,
                       dxfattribs={"layer": "Lines", "color": 2})
    mesh = msp.add_polymesh(size=(2, 3), dxfattribs={"layer": "Walls", "color": 4})
    for m in range(2):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m, n, m * n))
    pface = msp.add_polyface(dxfattribs={"layer": "Walls", "color": 6})
    pface.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    pface.append_face([(1, 0, 0), (2, 0, 0), (1, 1, 0)])
    ins = msp.add_blockref("MARK", (20, 30), dxfattribs={"layer": "Marks", "color": 2,
                                                          "xscale": 2, "yscale": 2, "zscale": 2,
                                                          "rotation": 45})
    ins.add_attrib("NAME", "BM-12", (21, 31), dxfattribs={"height": 0.5, "rotation": 15})
    ins.add_attrib("ELEV", "12.345", (21, 30), dxfattribs={"height": 0.5})
    msp.add_blockref("MARK", (-5, -5), dxfattribs={"layer": "Walls"})
    doc.saveas(path)


def site(path):
    doc = ezdxf.new("R2000")
    doc.layers.add("Lots", color=3)
    doc.layers.add("Buildings", color=8)
    doc.layers.add("Numbers", color=2)
    doc.layers.add("Road", color=1)
    for name, size in (("BM", 1.0), ("TBM", 0.6)):
        blk = doc.blocks.new(name)
        blk.add_circle((0, 0), size, dxfattribs={"color": 5})
        blk.add_line((-size, 0), (size, 0), dxfattribs={"color": 5})
        blk.add_line((0, -size), (0, size), dxfattribs={"color": 5})
    msp = doc.modelspace()
    # Twelve lots by eight round the traverse's stations (East 1000-1200, North 900-1100).
    for row in range(8):
        for col in range(12):
            x, y = 900 + col * 30.0, 850 + row * 40.0
            msp.add_lwpolyline([(x, y), (x + 30, y), (x + 30, y + 40), (x, y + 40)], close=True,
                               dxfattribs={"layer": "Lots"})
            house = [(x + 8, y + 10), (x + 22, y + 10), (x + 22, y + 28), (x + 8, y + 28)]
            msp.add_lwpolyline(house, close=True, dxfattribs={"layer": "Buildings"})
            hatch = msp.add_hatch(color=8, dxfattribs={"layer": "Buildings"})
            hatch.paths.add_polyline_path(house, is_closed=True)
            msp.add_mtext("Lot %d" % (row * 12 + col + 1),
                          dxfattribs={"layer": "Numbers", "char_height": 2.5, "insert": (x + 2, y + 38)})
    msp.add_line((900, 1010), (1260, 1010), dxfattribs={"layer": "Road"})
    doc.saveas(path)


def counts(doc):
    n = {}
    layouts = list(doc.layouts) + [b for b in doc.blocks if not b.is_any_layout]
    for layout in layouts:
        for e in layout:
            t = e.dxftype()
            if t not in ("ATTRIB", "SEQEND", "VERTEX"):
                n[t] = n.get(t, 0) + 1
    return ["%s %d" % (t, c) for t, c in sorted(n.items())]


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "check":
        problems = check(args[0])
        print("ok" if not problems else "\n".join(problems))
        return 1 if problems else 0
    if cmd == "view":
        print("\n".join(view(ezdxf.readfile(args[0]))))
        return 0
    if cmd == "layers":
        print("\n".join(l.dxf.name for l in ezdxf.readfile(args[0]).layers))
        return 0
    if cmd == "site":
        site(args[0])
        return 0
    if cmd == "counts":
        print("\n".join(counts(ezdxf.readfile(args[0]))))
        return 0
    if cmd == "make":
        make(args[0], args[1])
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
