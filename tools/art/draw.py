#!/usr/bin/env python3
"""Draws the face's vector sources: resources/art/*.svg and the piece list resources/art/pieces.json.

Every source is drawn in design pixels on the whole 634 x 840 face, so a designer who opens one sees
its parts where they sit on the face. Each file is a stack of layers (top-level groups with an id);
a piece is a set of layers cut out at its layout rectangle (tools/art/render.py does the cutting).
Positions come from resources/art.json, so meter scales, knob surrounds and pivots always line up
with what the editor reads.

Running this again overwrites the SVG files: after editing an SVG by hand, render it, don't redraw.
"""
import json
import math
import os
import random

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ART = os.path.join(ROOT, "resources", "art")

with open(os.path.join(ROOT, "resources", "art.json"), encoding="utf-8") as f:
    LAYOUT = json.load(f)["layout"]

# The kit's palette, and a few tones mixed from it.
BG = "#1f1d1b"
SURFACE = "#2a2724"
OUTLINE = "#4a453f"
TEXT = "#f2e9dc"
DIM = "#9a918a"
ACCENT = "#ff7a3d"
COPPER = "#8a4a2a"
GREEN = "#7ed07e"
AMBER = "#ffc857"
INK = "#17140f"
IVORY = "#e8dcc0"
RED = "#e0442a"

FONT = "DejaVu Sans Condensed"


def rect(name):
    return LAYOUT[name]


def centre(name):
    x, y, w, h = LAYOUT[name]
    return x + w / 2, y + h / 2


def point(name):
    return LAYOUT[name][0], LAYOUT[name][1]


def f(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append('%s="%s"' % (k, f(v) if isinstance(v, float) else v))
    return " ".join(out)


def circle(cx, cy, r, **kw):
    return "<circle %s %s/>" % (attrs(cx=float(cx), cy=float(cy), r=float(r)), attrs(**kw))


def ellipse(cx, cy, rx, ry, **kw):
    return "<ellipse %s %s/>" % (attrs(cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry)), attrs(**kw))


def box(x, y, w, h, r=0, **kw):
    return "<rect %s %s/>" % (attrs(x=float(x), y=float(y), width=float(w), height=float(h),
                                    rx=float(r) if r else None), attrs(**kw))


def line(x1, y1, x2, y2, **kw):
    return "<line %s %s/>" % (attrs(x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2)), attrs(**kw))


def path(d, **kw):
    return '<path d="%s" %s/>' % (d, attrs(**kw))


def text(x, y, s, size=7, fill=TEXT, anchor="middle", weight="bold", family=FONT, **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return '<text %s>%s</text>' % (attrs(x=float(x), y=float(y), font_family=family, font_size=float(size),
                                         font_weight=weight, fill=fill, text_anchor=anchor, **kw), s)


def group(items, **kw):
    return "<g %s>%s</g>" % (attrs(**kw), "".join(items))


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def screw(x, y, r=2.6, turn=30):
    a, b = polar(x, y, r * 0.8, turn)
    c, d = polar(x, y, r * 0.8, turn + 180)
    return group([circle(x, y + 0.4, r + 0.5, fill="#000", opacity=0.45),
                  circle(x, y, r, fill="url(#screw)", stroke="#211e1a", stroke_width=0.5),
                  line(a, b, c, d, stroke="#2a2520", stroke_width=r * 0.35, stroke_linecap="round")])


# Shared definitions: gradients and the grain that wears every painted surface.
DEFS = """
<radialGradient id="screw" cx="0.4" cy="0.35" r="0.7">
  <stop offset="0" stop-color="#cfc6b6"/><stop offset="0.6" stop-color="#8a8175"/><stop offset="1" stop-color="#4a443c"/>
</radialGradient>
<linearGradient id="sheen" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#fff" stop-opacity="0.10"/><stop offset="0.15" stop-color="#fff" stop-opacity="0.02"/>
  <stop offset="0.85" stop-color="#000" stop-opacity="0.05"/><stop offset="1" stop-color="#000" stop-opacity="0.25"/>
</linearGradient>
<filter id="grain" x="0" y="0" width="1" height="1" color-interpolation-filters="sRGB">
  <feTurbulence type="fractalNoise" baseFrequency="0.9 0.35" numOctaves="2" seed="7" result="n"/>
  <feColorMatrix in="n" type="matrix" values="0 0 0 0 0.55  0 0 0 0 0.5  0 0 0 0 0.44  0 0 0 1.1 -0.62" result="speck"/>
  <feComposite in="speck" in2="SourceGraphic" operator="in" result="s"/>
  <feTurbulence type="fractalNoise" baseFrequency="0.035" numOctaves="3" seed="3" result="m"/>
  <feColorMatrix in="m" type="matrix" values="0 0 0 0 0.08  0 0 0 0 0.06  0 0 0 0 0.04  0 0 0 1.3 -0.72" result="mottle"/>
  <feComposite in="mottle" in2="SourceGraphic" operator="in" result="mo"/>
  <feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="mo"/><feMergeNode in="s"/></feMerge>
</filter>
<filter id="soft" x="-0.5" y="-0.5" width="2" height="2"><feGaussianBlur stdDeviation="1.2"/></filter>
<filter id="glow" x="-0.6" y="-0.6" width="2.2" height="2.2"><feGaussianBlur stdDeviation="2.4"/></filter>
<filter id="haze" x="-0.6" y="-0.3" width="2.2" height="1.6"><feGaussianBlur stdDeviation="4"/></filter>
<filter id="blur1" x="-0.5" y="-0.5" width="2" height="2"><feGaussianBlur stdDeviation="0.6"/></filter>
<radialGradient id="bulb" cx="0.4" cy="0.35" r="0.7">
  <stop offset="0" stop-color="#fff6d0"/><stop offset="0.4" stop-color="#ffc857"/><stop offset="1" stop-color="#b4581e"/>
</radialGradient>
<radialGradient id="skin" cx="0.5" cy="0.3" r="0.8">
  <stop offset="0" stop-color="#9cc47c"/><stop offset="0.55" stop-color="#6f9656"/><stop offset="1" stop-color="#3d5a34"/>
</radialGradient>
<radialGradient id="eyeball" cx="0.45" cy="0.4" r="0.65">
  <stop offset="0" stop-color="#fffbef"/><stop offset="0.75" stop-color="#efe4c8"/><stop offset="1" stop-color="#b9ab8c"/>
</radialGradient>
<radialGradient id="ivoryface" cx="0.5" cy="0.9" r="1.0">
  <stop offset="0" stop-color="#f2e6c6"/><stop offset="0.7" stop-color="#e2d1a6"/><stop offset="1" stop-color="#bda779"/>
</radialGradient>
"""


class Doc:
    def __init__(self, name, title):
        self.name = name
        self.title = title
        self.layers = []
        self.hidden = set()

    def layer(self, lid, items, hidden=False):
        """Adds a layer; a hidden one (another state of something shown) is off when the file opens."""
        self.layers.append((lid, items))
        if hidden:
            self.hidden.add(lid)

    def write(self):
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<svg xmlns="http://www.w3.org/2000/svg" '
               'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
               'width="634" height="840" viewBox="0 0 634 840">',
               "<title>%s</title>" % self.title,
               "<defs>%s</defs>" % DEFS]
        for lid, items in self.layers:
            style = ' style="display:none"' if lid in self.hidden else ""
            out.append('<g id="%s" inkscape:groupmode="layer" inkscape:label="%s"%s>' % (lid, lid, style))
            out.extend("  " + i for i in items)
            out.append("</g>")
        out.append("</svg>")
        with open(os.path.join(ART, self.name + ".svg"), "w", encoding="utf-8") as fh:
            fh.write("\n".join(out) + "\n")


PIECES = {}


def piece(name, doc, layers, size, rect_=None):
    PIECES[name] = {"source": doc.name + ".svg", "layers": layers,
                    "rect": rect_ or rect(name), "size": size}


# ---------------------------------------------------------------------------------------------
# Pieces shared by plates: switches, lamps, knob surrounds, grips, plate bodies.


def scratches(x, y, w, h, count, seed):
    """Fine scratches and a few chips of paint, the same on every run."""
    rng = random.Random(seed)
    items = []
    for _ in range(count):
        sx, sy = x + rng.uniform(4, w - 4), y + rng.uniform(4, h - 4)
        a = rng.uniform(-0.6, 0.6) + (math.pi / 2 if rng.random() < 0.25 else 0)
        length = rng.uniform(4, 22)
        ex, ey = sx + math.cos(a) * length, sy + math.sin(a) * length
        bend = rng.uniform(-2, 2)
        items.append(path("M%s %sQ%s %s %s %s" % (f(sx), f(sy), f((sx + ex) / 2 + bend), f((sy + ey) / 2 - bend),
                                                 f(ex), f(ey)), fill="none", stroke="#e8dfd0",
                          stroke_opacity=round(rng.uniform(0.08, 0.2), 2), stroke_width=0.4))
    for _ in range(count // 6):
        cx, cy = x + rng.uniform(2, w - 2), y + rng.choice([rng.uniform(1, 4), rng.uniform(h - 4, h - 1)])
        items.append(ellipse(cx, cy, rng.uniform(0.8, 2.2), rng.uniform(0.5, 1.2), fill=COPPER, opacity=0.55))
    return items


def plate_body(name, tint):
    x, y, w, h = rect(name)
    items = [box(x + 0.5, y + 0.5, w - 1, h - 1, 4, fill=tint, filter="url(#grain)"),
             box(x + 0.5, y + 0.5, w - 1, h - 1, 4, fill="url(#sheen)"),
             box(x + 1, y + 1, w - 2, h - 2, 3.5, fill="none", stroke="#000", stroke_opacity=0.55),
             path("M%s %sH%s" % (f(x + 5), f(y + 1.6), f(x + w - 5)), stroke="#fff", stroke_opacity=0.16,
                  stroke_width=0.8)]
    # Scuffs along the edges, where hands grab the plate.
    for dx, len_ in [(0.12, 30), (0.47, 18), (0.81, 26)]:
        sx = x + w * dx
        items.append(path("M%s %sq %s 1.2 %s 0.4" % (f(sx), f(y + h - 3), f(len_ / 2), f(len_)),
                          stroke=COPPER, stroke_opacity=0.45, stroke_width=1.1, fill="none"))
    items += scratches(x, y, w, h, 26, name)
    for sx, sy in [(x + 7, y + 7), (x + w - 7, y + 7), (x + 7, y + h - 7), (x + w - 7, y + h - 7)]:
        items.append(screw(sx, sy, 2.5, (sx * 7 + sy * 3) % 180))
    return items


def grip(name):
    x, y, w, h = rect(name)
    items = [box(x, y, w, h, 5, fill="#161412", stroke="#000", stroke_opacity=0.6),
             box(x + 2, y + 2, w - 4, h - 4, 4, fill="#2c2824", stroke="#4f4841", stroke_width=0.6)]
    n = int((h - 10) // 4.5)
    for i in range(n):
        yy = y + 5.5 + i * (h - 11) / max(1, n - 1)
        items.append(line(x + 6, yy, x + w - 6, yy, stroke="#0d0c0b", stroke_width=1.6, stroke_linecap="round"))
        items.append(line(x + 6, yy + 0.9, x + w - 6, yy + 0.9, stroke="#5a534b", stroke_width=0.6,
                          stroke_linecap="round"))
    return items


def knob_surround(name, label=None, label_above=True, minor=True):
    cx, cy = centre(name)
    r = rect(name)[2] / 2
    items = [circle(cx, cy + 0.8, r * 0.93, fill="#000", opacity=0.35, filter="url(#soft)"),
             circle(cx, cy, r * 0.98, fill="none", stroke="#0e0d0c", stroke_opacity=0.5, stroke_width=1)]
    for i in range(11):
        a = -150 + 30 * i
        long_ = i in (0, 5, 10)
        x1, y1 = polar(cx, cy, r + 1.2, a)
        x2, y2 = polar(cx, cy, r + (4.6 if long_ else 3.4), a)
        items.append(line(x1, y1, x2, y2, stroke=TEXT if long_ else DIM, stroke_width=1.1 if long_ else 0.8,
                          stroke_linecap="round"))
        if minor and i < 10:
            x1, y1 = polar(cx, cy, r + 1.4, a + 15)
            x2, y2 = polar(cx, cy, r + 2.4, a + 15)
            items.append(line(x1, y1, x2, y2, stroke=DIM, stroke_width=0.5, stroke_opacity=0.7))
    if label:
        ly = cy - r - 6.5 if label_above else cy + r + 8.6
        items.append(text(cx, ly, label, 6.6, DIM))
    return items


def lens_switch(name, colour, label=None, label_below=True):
    """A round push switch with a glass lens, unlit: the plate's own art."""
    cx, cy = centre(name)
    x, y, w, h = rect(name)
    r = min(w, h) * 0.42
    items = [circle(cx, cy + 0.9, r + 0.6, fill="#000", opacity=0.5, filter="url(#blur1)"),
             circle(cx, cy, r, fill="#4d463e", stroke="#0f0e0c", stroke_width=0.8),
             circle(cx, cy, r - 1.1, fill="none", stroke="#8f857a", stroke_width=0.6, stroke_opacity=0.8),
             circle(cx, cy, r * 0.64, fill=colour, opacity=0.55),
             circle(cx, cy, r * 0.64, fill="#000", opacity=0.45, stroke="#000", stroke_width=0.6),
             ellipse(cx - r * 0.18, cy - r * 0.25, r * 0.3, r * 0.18, fill="#fff", opacity=0.22)]
    if label:
        items.append(text(cx, y + h + 6.5 if label_below else y - 2, label, 6, DIM))
    return items


def lens_lit(name, colour, core="#fff4dc"):
    """The same switch lit: lens glowing with a halo, transparent elsewhere."""
    cx, cy = centre(name)
    x, y, w, h = rect(name)
    r = min(w, h) * 0.42
    return [circle(cx, cy, r * 1.05, fill=colour, opacity=0.45, filter="url(#glow)"),
            circle(cx, cy, r * 0.64, fill=colour),
            circle(cx, cy, r * 0.42, fill=core, opacity=0.85, filter="url(#blur1)"),
            ellipse(cx - r * 0.18, cy - r * 0.25, r * 0.3, r * 0.18, fill="#fff", opacity=0.5)]


def key_switch(name, label, colour):
    """A square key with a window showing its number, unlit."""
    x, y, w, h = rect(name)
    cx, cy = centre(name)
    s = min(w, h) * 0.8
    return [box(cx - s / 2, cy - s / 2 + 1, s, s, 3, fill="#000", opacity=0.5, filter="url(#blur1)"),
            box(cx - s / 2, cy - s / 2, s, s, 3, fill="#3b3631", stroke="#0f0e0c", stroke_width=0.8),
            box(cx - s / 2 + 1.2, cy - s / 2 + 1.2, s - 2.4, s - 2.4, 2.2, fill="none", stroke="#6e665c",
                stroke_width=0.6),
            box(cx - s * 0.3, cy - s * 0.3, s * 0.6, s * 0.6, 1.5, fill="#15110e"),
            text(cx, cy + s * 0.17, label, s * 0.45, colour, opacity=0.35)]


def key_lit(name, label, colour):
    x, y, w, h = rect(name)
    cx, cy = centre(name)
    s = min(w, h) * 0.8
    return [box(cx - s * 0.36, cy - s * 0.36, s * 0.72, s * 0.72, 2, fill=colour, opacity=0.55,
                filter="url(#glow)"),
            box(cx - s * 0.3, cy - s * 0.3, s * 0.6, s * 0.6, 1.5, fill=colour, opacity=0.9),
            text(cx, cy + s * 0.17, label, s * 0.45, "#fff8e6", filter="url(#blur1)"),
            text(cx, cy + s * 0.17, label, s * 0.45, "#fff8e6")]


def caption(x, y, s, size=10, anchor="start"):
    return [text(x + 0.6, y + 0.8, s, size, "#000", anchor, opacity=0.6, letter_spacing=1.2),
            text(x, y, s, size, TEXT, anchor, letter_spacing=1.2)]


# ---------------------------------------------------------------------------------------------
# Knobs: one layer per knob, at its rectangle, pointer at twelve o'clock. Shading is round so the
# cap looks right at any angle; the corners stay transparent.

KNOB_STYLES = {
    "bakelite": ("#2b2622", "#4a423a", "#0f0d0b", TEXT),
    "ivory": ("#d8c9a6", "#f0e4c8", "#8b7b5c", INK),
    "copper": ("#7a3f22", "#b36a3e", "#3b1d0e", TEXT),
    "slate": ("#3a3f44", "#5d646b", "#15181a", AMBER),
}


def knob(name, style, knurls=None):
    cx, cy = centre(name)
    r = rect(name)[2] / 2
    base, light, dark, pointer = KNOB_STYLES[style]
    skirt = r * 0.9
    top = r * 0.66
    n = knurls or int(2 * math.pi * skirt / 2.6)
    items = [circle(cx, cy, skirt + 0.3, fill="#000", opacity=0.35),
             circle(cx, cy, skirt, fill=dark)]
    for i in range(n):
        a = 360 * i / n
        x1, y1 = polar(cx, cy, top + 0.4, a)
        x2, y2 = polar(cx, cy, skirt - 0.5, a)
        items.append(line(x1, y1, x2, y2, stroke=light, stroke_opacity=0.35, stroke_width=0.7))
    grad = "k_" + name
    items.append('<radialGradient id="%s" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="%s"/>'
                 '<stop offset="0.8" stop-color="%s"/><stop offset="1" stop-color="%s"/></radialGradient>'
                 % (grad, light, base, dark))
    items += [circle(cx, cy, top + 0.9, fill=dark),
              circle(cx, cy, top, fill="url(#%s)" % grad),
              circle(cx, cy, top - 0.5, fill="none", stroke="#fff", stroke_opacity=0.22, stroke_width=0.7),
              circle(cx, cy, top * 0.86, fill="none", stroke="#000", stroke_opacity=0.18, stroke_width=1.2),
              circle(cx, cy, top * 0.72, fill="none", stroke="#fff", stroke_opacity=0.08, stroke_width=0.8)]
    x1, y1 = polar(cx, cy, top * 0.25, 0)
    x2, y2 = polar(cx, cy, skirt - 0.6, 0)
    items.append(line(x1, y1, x2, y2, stroke=pointer, stroke_width=max(1.4, r * 0.075), stroke_linecap="round"))
    items.append(circle(x1, y1 - 0.1, max(0.9, r * 0.05), fill=pointer))
    return items


# ---------------------------------------------------------------------------------------------
# The panel: the rack, its meter bridge, the empty bay, the bottom unit, the creature.


def gr_scale():
    px, py = point("grNeedlePivot")
    a0, a1, a2, _ = LAYOUT["grNeedleAngles"]
    items = []
    marks = [0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20]
    labelled = {0: "0", 2: "2", 4: "4", 6: "6", 10: "10", 20: "20"}
    arc = []
    for db in marks:
        a = a1 + math.sqrt(db / 20) * (a2 - a1)
        major = db in labelled
        x1, y1 = polar(px, py, 30.5, a)
        x2, y2 = polar(px, py, 35.5 if major else 33.5, a)
        items.append(line(x1, y1, x2, y2, stroke=INK, stroke_width=0.9 if major else 0.6))
        if major:
            lx, ly = polar(px, py, 39.5, a)
            items.append(text(lx, ly + 1.9, labelled[db], 5.2, INK, weight="normal"))
    x0, y0 = polar(px, py, 30.5, a1)
    x1, y1 = polar(px, py, 30.5, a2)
    items.insert(0, path("M%s %sA30.5 30.5 0 0 1 %s %s" % (f(x0), f(y0), f(x1), f(y1)), fill="none",
                         stroke=INK, stroke_width=0.7))
    items.append(text(px, py - 13, "GAIN REDUCTION", 4.2, "#5a4e3c", letter_spacing=0.4))
    items.append(text(px, py - 7, "dB", 4.6, "#5a4e3c"))
    return items


def vu_angle(vu):
    a0, a1, a2, a3 = LAYOUT["vuNeedleAngles"]
    amp = 10 ** (vu / 20)
    if amp <= 0.1:
        return a0 + amp / 0.1 * (a1 - a0)
    if amp <= 1:
        return a1 + (amp - 0.1) / 0.9 * (a2 - a1)
    return a2 + (amp - 1) / (1.4125375 - 1) * (a3 - a2)


def vu_scale():
    px, py = point("vuNeedlePivot")
    items = []
    # Red zone from 0 to +3 VU.
    b0, b1 = vu_angle(0), vu_angle(3)
    p0, p1 = polar(px, py, 33.2, b0), polar(px, py, 33.2, b1)
    items.append(path("M%s %sA33.2 33.2 0 0 1 %s %s" % (f(p0[0]), f(p0[1]), f(p1[0]), f(p1[1])), fill="none",
                      stroke="#c0392b", stroke_width=2.6))
    s0, s1 = polar(px, py, 30, vu_angle(-20)), polar(px, py, 30, vu_angle(3))
    items.append(path("M%s %sA30 30 0 0 1 %s %s" % (f(s0[0]), f(s0[1]), f(s1[0]), f(s1[1])), fill="none",
                      stroke=INK, stroke_width=0.7))
    for vu in [-20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3]:
        a = vu_angle(vu)
        major = vu in (-20, -10, -7, -5, -3, 0, 3)
        red = vu > 0
        x1, y1 = polar(px, py, 30, a)
        x2, y2 = polar(px, py, 35 if major else 33, a)
        items.append(line(x1, y1, x2, y2, stroke="#a5281c" if red else INK, stroke_width=0.9 if major else 0.6))
        if major:
            lx, ly = polar(px, py, 39, a)
            items.append(text(lx, ly + 1.9, str(abs(vu)), 5 if major else 4.2, "#a5281c" if vu > 0 else INK,
                              weight="normal"))
    items.append(text(px, py - 10, "VU", 7.5, "#5a4e3c", family="DejaVu Serif"))
    lx, ly = polar(px, py, 24, -62)
    items.append(text(lx, ly, "\u2212", 6, INK))
    lx, ly = polar(px, py, 24, 62)
    items.append(text(lx, ly, "+", 6, "#a5281c"))
    return items


def meter(window, scale, label):
    x, y, w, h = rect(window)
    items = [box(x - 5, y - 5, w + 10, h + 10, 4, fill="#141210", stroke="#524a41", stroke_width=0.8),
             box(x - 2, y - 2, w + 4, h + 4, 2, fill="#0b0a09"),
             box(x, y, w, h, 1.5, fill="url(#ivoryface)")]
    items += scale
    # Dust and a water stain, then the glass's reflection.
    items.append(ellipse(x + w * 0.8, y + h * 0.75, w * 0.12, h * 0.2, fill="#8a6a3a", opacity=0.12,
                         filter="url(#soft)"))
    items.append(path("M%s %sL%s %sL%s %sL%s %sZ" % (f(x), f(y), f(x + w * 0.45), f(y), f(x + w * 0.25),
                                                    f(y + h), f(x), f(y + h)), fill="#fff", opacity=0.07))
    items.append(box(x, y, w, 3, 0, fill="#000", opacity=0.25))
    items.append(text(x + w / 2, y + h + 13, label, 6.4, DIM, letter_spacing=0.8))
    for sx in (x - 2.5, x + w + 2.5):
        for sy in (y - 2.5, y + h + 2.5):
            items.append(circle(sx, sy, 1.1, fill="#6d655a"))
    return items


def fader_scale():
    x1, top, _, bottom = LAYOUT["faderTravel"]
    sx, sy, sw, sh = rect("faderSlot")
    items = [box(sx - 3, sy - 2, sw + 6, sh + 4, 5, fill="#11100e", stroke="#4f483f", stroke_width=0.8),
             box(sx + sw / 2 - 1.6, sy + 5, 3.2, sh - 10, 1.6, fill="#000"),
             box(sx + sw / 2 - 0.5, sy + 6, 1, sh - 12, 0.5, fill="#3a342d")]

    def ypos(p):
        return bottom - p * (bottom - top)

    marks = [(10, "+10"), (5, "+5"), (0, "0"), (-5, "5"), (-10, "10"), (-20, "20"), (-30, None), (-40, "40"),
             (-60, None), ("inf", "\u221e")]
    lx = sx + sw + 2
    for db, label in marks:
        if db == "inf":
            p = 0
        elif db >= 0:
            p = 0.75 + db / 40
        else:
            p = 0.75 * 10 ** (db / 60)
        y = ypos(p)
        major = db in (10, 0, "inf", -10, -20, -40)
        items.append(line(lx, y, lx + (6 if major else 4), y, stroke=TEXT if db == 0 else DIM,
                          stroke_width=1 if major else 0.7))
        if label:
            items.append(text(lx + 8, y + 2.2, label, 6 if db != 0 else 7, TEXT if db == 0 else DIM, "start",
                              weight="bold" if db == 0 else "normal"))
    items.append(text(sx + sw + 26, sy + 8, "OUT", 6.2, DIM, letter_spacing=0.6))
    items.append(text(sx + sw + 26, sy + 15, "dB", 5.4, DIM))
    return items


def rack_rail(x, y0, y1, w):
    items = [box(x, y0, w, y1 - y0, 1.5, fill="#3d3128", filter="url(#grain)"),
             box(x, y0, w, y1 - y0, 1.5, fill="none", stroke="#000", stroke_opacity=0.6)]
    yy = y0 + 8
    while yy < y1 - 4:
        items.append(box(x + w / 2 - 2, yy - 1.5, 4, 3, 0.8, fill="#0c0b0a"))
        yy += 12.5
    return items


def panel_backdrop():
    items = [box(0, 0, 634, 840, 0, fill=BG, filter="url(#grain)")]
    # Bench wall behind the rack: pegboard, lit by a lamp somewhere above the creature.
    items.append(box(0, 0, 634, 86, 0, fill="#33291f", filter="url(#grain)"))
    for row in range(7):
        for col in range(53):
            px, py = 6 + col * 12, 6 + row * 12
            items.append(circle(px, py + 0.5, 1.5, fill="#5a4a38", opacity=0.5))
            items.append(circle(px, py, 1.4, fill="#0d0b09"))
    items.append(ellipse(222, 30, 260, 80, fill="#8a6a42", opacity=0.22, filter="url(#haze)"))
    items.append(box(0, 0, 634, 86, 0, fill="url(#sheen)"))
    # A coil of cable hung on a peg, and a screwdriver.
    items.append(circle(546, 18, 2, fill="#8e8576"))
    for i, (rx, ry) in enumerate([(22, 26), (20, 25), (23, 27)]):
        items.append(ellipse(546 + i * 1.5, 18 + ry, rx, ry, fill="none", stroke="#111", stroke_width=2.6))
        items.append(ellipse(546 + i * 1.5, 18 + ry, rx, ry, fill="none", stroke="#3a3530", stroke_width=1))
    items.append(group([box(-2, 0, 4, 26, 1.5, fill="#c0392b", stroke=INK, stroke_width=0.7),
                        box(-0.8, 26, 1.6, 24, 0.5, fill="#b8b0a2", stroke=INK, stroke_width=0.4)],
                       transform="translate(402 10) rotate(12)"))
    # The creature's shadow on the lid of the rack.
    items.append(ellipse(224, 86, 140, 5, fill="#000", opacity=0.5, filter="url(#soft)"))
    # The rack's sides.
    items += rack_rail(4, 82, 836, 12)
    items += rack_rail(614, 82, 836, 12)
    # Top unit: the meter bridge.
    items += [box(10, 84, 614, 116, 5, fill="#2f2a25", filter="url(#grain)"),
              box(10, 84, 614, 116, 5, fill="url(#sheen)"),
              box(10.5, 84.5, 613, 115, 5, fill="none", stroke="#000", stroke_opacity=0.7),
              path("M16 85.6H618", stroke="#fff", stroke_opacity=0.18, stroke_width=0.8)]
    items += scratches(10, 84, 614, 116, 30, "bridge")
    for sx, sy in [(18, 92), (616, 92), (18, 192), (616, 192)]:
        items.append(screw(sx, sy, 2.8, sx + sy))
    items += meter("grWindow", gr_scale(), "GAIN REDUCTION")
    items += meter("vuWindow", vu_scale(), "OUTPUT VU")
    # Nameplate, screwed on slightly crooked.
    items.append(group([box(28, 100, 178, 44, 3, fill="#8a4a2a", filter="url(#grain)"),
                        box(30, 102, 174, 40, 2, fill="none", stroke="#d89a6a", stroke_opacity=0.45),
                        text(117, 125, "TARNWICK", 21, "#f4e2c8", letter_spacing=3, family="DejaVu Serif"),
                        text(117, 137, "CHANNEL STRIP  \u00b7  MODEL 2B", 6, "#f4e2c8", letter_spacing=1,
                             opacity=0.8),
                        screw(33.5, 106, 1.8, 20), screw(200.5, 106, 1.8, 80), screw(33.5, 138, 1.8, 140),
                        screw(200.5, 138, 1.8, 60)],
                       transform="rotate(-0.8 117 122)"))
    # Input knob's surround and caption.
    items += knob_surround("knobInput", None)
    cx, cy = centre("knobInput")
    items.append(text(cx - 30, cy + 3, "INPUT", 7, DIM, letter_spacing=0.8))
    items.append(text(cx + 27, cy - 9, "+", 6, DIM))
    items.append(text(cx - 26, cy - 9, "\u2212", 6, DIM))
    # A strip of masking tape with a pencilled warning, and a vent.
    items.append(group([box(520, 106, 82, 15, 1, fill="#d9cba4", opacity=0.85),
                        text(561, 116.5, "stage 3 = fire!", 8, "#3b2f22", weight="normal",
                             family="DejaVu Serif", font_style="italic")],
                       transform="rotate(-4 561 113)"))
    for i in range(7):
        items.append(box(524 + i * 11, 140, 6, 40, 3, fill="#0e0d0c", stroke="#4a433b", stroke_width=0.5))
    # The bay: an empty rack, rails and cables, seen when a plate is lifted out.
    items += [box(16, 200, 598, 487, 0, fill="#100f0d"),
              box(16, 200, 598, 487, 0, fill="#2a231c", opacity=0.5, filter="url(#grain)")]
    for y in (214, 300, 390, 470, 560, 650):
        items.append(box(16, y, 598, 5, 0, fill="#26211c"))
    items.append(path("M60 205 C140 260 90 330 200 380 S 330 520 280 600 S 420 660 560 680", fill="none",
                      stroke="#3a2518", stroke_width=4))
    items.append(path("M590 210 C520 300 560 380 480 450 S 380 560 430 640", fill="none", stroke="#242e22",
                      stroke_width=3))
    items.append(path("M120 205 C170 300 250 290 300 350 S 260 470 350 520", fill="none", stroke="#4a4640",
                      stroke_width=1.6))
    for rx in (16, 604):
        items.append(box(rx, 200, 10, 487, 0, fill="#2c2620", stroke="#000", stroke_opacity=0.5))
        yy = 206
        while yy < 684:
            items.append(box(rx + 3, yy, 4, 4, 0.6, fill="#0a0908"))
            yy += 12.5
    items.append(text(318, 450, "any order you like", 13, TEXT, weight="normal", family="DejaVu Serif",
                      font_style="italic", opacity=0.16, transform="rotate(-7 318 450)"))
    items.append(path("M250 462 q60 -10 136 -14", fill="none", stroke=TEXT, stroke_opacity=0.14, stroke_width=1,
                      stroke_linecap="round"))
    items.append(box(16, 200, 598, 6, 0, fill="#000", opacity=0.5))
    # Bottom unit: fader, LCD bay, badge corner.
    items += [box(10, 687, 614, 149, 5, fill="#2f2a25", filter="url(#grain)"),
              box(10, 687, 614, 149, 5, fill="url(#sheen)"),
              box(10.5, 687.5, 613, 148, 5, fill="none", stroke="#000", stroke_opacity=0.7)]
    items += scratches(10, 687, 614, 149, 34, "bottom")
    for sx, sy in [(18, 696), (616, 696), (18, 828), (574, 828)]:
        items.append(screw(sx, sy, 2.8, sx * 3 + sy))
    items += fader_scale()
    lx, ly, lw, lh = rect("lcd")
    items += [box(lx - 4, ly - 4, lw + 8, lh + 8, 4, fill="#0c0b0a", stroke="#4f483f", stroke_width=0.8),
              text(lx + lw / 2, ly - 8, "READOUT", 6.2, DIM, letter_spacing=0.8)]
    # Serial plate, riveted under the readout.
    items += [box(402, 786, 100, 20, 2, fill="#8e8576", filter="url(#grain)"),
              box(402, 786, 100, 20, 2, fill="none", stroke="#000", stroke_opacity=0.6),
              text(452, 794.5, "SERIAL  0011", 5.6, INK, letter_spacing=0.6),
              text(452, 802, "240 V \u00b7 50 Hz \u00b7 DO NOT OPEN", 4.4, INK, weight="normal"),
              circle(406, 796, 1.2, fill="#4a443c"), circle(498, 796, 1.2, fill="#4a443c")]
    # A jewel pilot lamp, always on: the rack has power.
    items += [circle(345, 760, 7, fill="url(#screw)", stroke=INK, stroke_width=0.8),
              circle(345, 760, 4.6, fill=RED),
              circle(345, 760, 6, fill=RED, opacity=0.4, filter="url(#blur1)"),
              circle(343.6, 758.6, 1.4, fill="#fff", opacity=0.6),
              text(345, 775, "POWER", 5.6, DIM, letter_spacing=0.6)]
    items += caption(130, 778, "TARNWICK", 30)
    items.append(text(132, 792, "BRASSMOTH WORKSHOP \u00b7 HAND BUILT, MOSTLY", 6.5, DIM, "start", letter_spacing=0.8))
    bx, by, bw, bh = rect("logo")
    items.append(circle(bx + bw / 2, by + bh / 2, bw / 2 + 1, fill="#141210", stroke="#4f483f",
                        stroke_width=0.8))
    return items


# The creature: a broad, soft thing lying on the rack's lid, paws over the edge.
def creature(lid=0.0, look=0.0):
    items = []
    # Sockets the feelers grow from, raised on the head where the feelers' roots are.
    for name in ("feelerLPivot", "feelerRPivot"):
        sx, sy = point(name)
        items.append(ellipse(sx, sy + 2.5, 7, 6, fill="#6f9656", stroke=INK, stroke_width=1.2))
        items.append(ellipse(sx, sy + 1.2, 3.2, 2, fill="#2f4a29"))
    # Body and head: one wide dome under the sockets.
    items.append(path("M96 86 C92 60 100 30 124 18 C160 6 270 4 312 13 C338 19 352 48 350 86 Z",
                      fill="#000", opacity=0.35, filter="url(#soft)", transform="translate(0 1.5)"))
    items.append(path("M96 86 C92 60 100 30 124 18 C160 6 270 4 312 13 C338 19 352 48 350 86 Z",
                      fill="url(#skin)", stroke=INK, stroke_width=1.4))
    items.append(path("M132 22 C170 12 270 10 306 18", fill="none", stroke="#e6ffd0", stroke_opacity=0.35,
                      stroke_width=3, stroke_linecap="round", filter="url(#blur1)"))
    for cx_ in (150, 300):
        items.append(ellipse(cx_, 62, 11, 5, fill=ACCENT, opacity=0.18, filter="url(#blur1)"))
    # Freckles and a belly fold.
    for (sx, sy, sr) in [(128, 40, 3), (138, 30, 2), (122, 56, 2.2), (318, 36, 2.6), (330, 52, 2), (306, 26, 1.6),
                         (220, 14, 1.8), (236, 17, 1.2)]:
        items.append(circle(sx, sy, sr, fill="#3f6a35", opacity=0.6))
    items.append(path("M112 78 C160 70 290 70 336 78", fill="none", stroke="#2f4a29", stroke_width=1, opacity=0.6))
    # Eyes.
    for ex, ey, er in [(188, 44, 17), (262, 44, 17)]:
        items.append(circle(ex, ey, er + 1.5, fill="#2f4a29"))
        items.append(circle(ex, ey, er, fill="url(#eyeball)", stroke=INK, stroke_width=1.1))
        px = ex + look * 7
        items.append(circle(px, ey + 2, er * 0.5, fill="#3b6d8a"))
        items.append(circle(px, ey + 2, er * 0.29, fill=INK))
        items.append(circle(px - er * 0.2, ey - 2, er * 0.13, fill="#fff"))
        if lid > 0:
            # The lid comes down from above; closed at 1.
            yl = ey - er + 2 * er * lid
            items.append('<clipPath id="c%d%d"><circle cx="%s" cy="%s" r="%s"/></clipPath>'
                         % (ex, int(lid * 100), f(ex), f(ey), f(er + 0.6)))
            items.append(group([box(ex - er - 1, ey - er - 1, 2 * er + 2, yl - (ey - er) + 1, 0, fill="#628d4f"),
                                path("M%s %sQ%s %s %s %s" % (f(ex - er), f(yl), f(ex), f(yl + 3 * (1 - lid) + 1.5),
                                                           f(ex + er), f(yl)),
                                     fill="#628d4f", stroke=INK, stroke_width=1.1)],
                               clip_path="url(#c%d%d)" % (ex, int(lid * 100))))
            items.append(circle(ex, ey, er, fill="none", stroke=INK, stroke_width=1.1))
            if lid >= 1:
                # Shut tight: a lash line across the middle.
                items.append(path("M%s %sQ%s %s %s %s" % (f(ex - er * 0.8), f(ey + 1), f(ex), f(ey + 7),
                                                         f(ex + er * 0.8), f(ey + 1)), fill="none", stroke=INK,
                                  stroke_width=1.3, stroke_linecap="round"))
                for dx in (-0.5, 0, 0.5):
                    x0, y0 = ex + dx * er, ey + 4 + (1 - abs(dx) * 2) * 0.6
                    items.append(line(x0, y0, x0 + dx * 4, y0 + 3, stroke=INK, stroke_width=0.9,
                                      stroke_linecap="round"))
        # Brow.
        items.append(path("M%s %sQ%s %s %s %s" % (f(ex - er * 0.9), f(ey - er - 3), f(ex), f(ey - er - 7.5 + lid * 2),
                                                 f(ex + er * 0.9), f(ey - er - 3)), fill="none", stroke=INK,
                          stroke_width=1.3, stroke_linecap="round"))
    # A small third eye between, always half asleep.
    items.append(ellipse(225, 27, 5.5, 4, fill="url(#eyeball)", stroke=INK, stroke_width=0.8))
    items.append(circle(225 + look * 2, 28.2, 1.5, fill=INK))
    shut = min(1.0, 0.55 + lid * 0.45)
    items.append(path("M219.5 27 A5.5 4 0 0 1 230.5 27 Q225 %s 219.5 27 Z" % f(27 + 9 * shut - 4),
                      fill="#628d4f", stroke=INK, stroke_width=0.7))
    # Nostrils.
    items.append(ellipse(219, 60, 1.6, 1.1, fill="#2f4a29"))
    items.append(ellipse(231, 60, 1.6, 1.1, fill="#2f4a29"))
    # Mouth with one tooth.
    items.append(path("M196 70 Q225 78 254 69", fill="none", stroke=INK, stroke_width=1.4, stroke_linecap="round"))
    items.append(path("M231 73.6 L233 78 L235.6 72.8 Z", fill="#fffbef", stroke=INK, stroke_width=0.6))
    # Paws hanging over the edge of the rack.
    for px in (128, 318):
        items.append(path("M%s 78 C%s 84 %s 86 %s 86 L%s 86 C%s 86 %s 84 %s 78 Z" % (
            f(px - 12), f(px - 12), f(px - 10), f(px - 8), f(px + 8), f(px + 10), f(px + 12), f(px + 12)),
            fill="#5f8a4c", stroke=INK, stroke_width=1.1))
        for dx in (-5, 0, 5):
            items.append(line(px + dx, 81.5, px + dx, 86, stroke=INK, stroke_width=0.8))
    return items


def feeler(root, tip, bend):
    rx, ry = root
    tx, ty = tip
    bx, by = bend
    # The stalk reaches a little past its root into the head, so turning never opens a gap.
    ix, iy = rx + (rx - bx) * 0.08, ry + 3.5
    return [path("M%s %sQ%s %s %s %s" % (f(ix), f(iy), f(bx), f(by), f(tx), f(ty)), fill="none", stroke=INK,
                 stroke_width=3.6, stroke_linecap="round"),
            path("M%s %sQ%s %s %s %s" % (f(ix), f(iy), f(bx), f(by), f(tx), f(ty)), fill="none", stroke="#6f9656",
                 stroke_width=2.0, stroke_linecap="round"),
            circle(tx, ty, 4.6, fill=AMBER, opacity=0.35, filter="url(#blur1)"),
            circle(tx, ty, 3.4, fill="url(#bulb)", stroke=INK, stroke_width=0.8)]


def fader_cap():
    x, y, w, h = rect("faderCap")
    cx = LAYOUT["faderTravel"][0]
    cy = LAYOUT["faderRestY"][0]
    items = [
        # The cap's shadow on the panel, thrown down and to the left by the lamp above.
        box(cx - 13, cy - 17, 22, 42, 4, fill="#000", opacity=0.45, filter="url(#soft)"),
        box(cx - 10, cy - 20, 20, 40, 3, fill="#0d0c0b"),
        box(cx - 9.4, cy - 19.4, 18.8, 38.8, 2.6, fill="#3a342e", stroke="#000", stroke_width=0.6),
    ]
    for i in range(9):
        yy = cy - 15 + i * 3.8
        if abs(yy - cy) < 1:
            continue
        items.append(line(cx - 7.5, yy, cx + 7.5, yy, stroke="#1b1815", stroke_width=1.3))
        items.append(line(cx - 7.5, yy + 0.8, cx + 7.5, yy + 0.8, stroke="#6a6157", stroke_width=0.5))
    items.append(box(cx - 9.4, cy - 1, 18.8, 2, 0, fill=TEXT))
    items.append(box(cx - 9.4, cy - 19.4, 18.8, 6, 2.6, fill="#fff", opacity=0.08))
    return items


def lcd_frame(on):
    x, y, w, h = rect("lcd")
    tx, ty, tw, th = rect("lcdText")
    glass = "#a8b878" if on else "#66705a"
    edge = "#7f8f56" if on else "#4b5342"
    gid = "lcdglass%d" % on
    items = ['<radialGradient id="%s" cx="0.5" cy="0.5" r="0.7"><stop offset="0.55" stop-color="%s"/>'
             '<stop offset="1" stop-color="%s"/></radialGradient>' % (gid, glass, edge),
             box(x, y, w, h, 3.5, fill="#34302b", stroke="#0e0d0c", stroke_width=1),
             box(x + 1, y + 1, w - 2, h - 2, 3, fill="none", stroke="#6a6157", stroke_width=0.6),
             box(x + 9, y + 4, w - 18, h - 8, 1.5, fill="#0b0a09"),
             box(x + 10.5, y + 5.5, w - 21, h - 11, 1, fill="url(#%s)" % gid)]
    if on:
        items.append(box(x + 10.5, y + 5.5, w - 21, h - 11, 1, fill="#e6ffb0", opacity=0.12, filter="url(#soft)"))
    items.append(path("M%s %sH%s" % (f(x + 11), f(y + 6.2), f(x + w - 11)), stroke="#000", stroke_opacity=0.3,
                      stroke_width=1))
    items.append(screw(x + 4.6, y + h / 2, 1.8, 40))
    items.append(screw(x + w - 4.6, y + h / 2, 1.8, 110))
    return items


def badge():
    x, y, w, h = rect("logo")
    cx, cy = x + w / 2, y + h / 2
    r = w / 2 - 0.8
    items = [circle(cx, cy, r, fill="#8a4a2a", stroke="#2a160c", stroke_width=1.2),
             circle(cx, cy, r - 2.5, fill="none", stroke="#e0a070", stroke_width=0.7, stroke_opacity=0.7)]
    # A moth, wings open.
    for side in (-1, 1):
        items.append(path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
            f(cx), f(cy - 2), f(cx + side * 6), f(cy - 12), f(cx + side * 16), f(cy - 10), f(cx + side * 14),
            f(cy - 1), f(cx + side * 16), f(cy + 6), f(cx + side * 8), f(cy + 12), f(cx), f(cy + 4)),
            fill="#f2d3a6", stroke="#2a160c", stroke_width=0.8))
        items.append(circle(cx + side * 8.5, cy - 4, 2.2, fill="#8a4a2a"))
        items.append(path("M%s %s Q%s %s %s %s" % (f(cx + side * 0.8), f(cy - 8), f(cx + side * 3), f(cy - 14),
                                                  f(cx + side * 6), f(cy - 14)), fill="none", stroke="#2a160c",
                          stroke_width=0.8))
    items.append(ellipse(cx, cy + 1, 1.8, 8, fill="#3a2214"))
    return items


def panel_doc():
    d = Doc("panel", "Tarnwick: the rack, its meter bridge and bottom unit, and the creature on top")
    d.layer("backdrop", panel_backdrop())
    d.layer("creature", creature())
    for i in range(1, 5):
        d.layer("blink%d" % i, creature(lid=i / 4), hidden=True)
    d.layer("glanceLeft", creature(look=-1), hidden=True)
    d.layer("glanceRight", creature(look=1), hidden=True)
    lp = point("feelerLPivot")
    rp = point("feelerRPivot")
    d.layer("feelerL", feeler(lp, (63.5, 3.2), (95, -2)))
    d.layer("feelerR", feeler(rp, (361.5, 3.6), (338, -4)))
    d.layer("faderCap", fader_cap())
    d.layer("lcdFrame", lcd_frame(True))
    d.layer("lcdFrameDim", lcd_frame(False), hidden=True)
    d.layer("logo", badge())
    d.write()
    piece("panel", d, ["backdrop", "creature"], [634, 840], [0, 0, 634, 840])
    piece("alienRest", d, ["creature"], [264, 78])
    for i in range(1, 5):
        piece("alienBlink%d" % i, d, ["blink%d" % i], [264, 78], rect("alienRest"))
    piece("alienGlanceLeft", d, ["glanceLeft"], [264, 78], rect("alienRest"))
    piece("alienGlanceRight", d, ["glanceRight"], [264, 78], rect("alienRest"))
    piece("feelerL", d, ["feelerL"], [59, 24])
    piece("feelerR", d, ["feelerR"], [54, 23])
    piece("faderCap", d, ["faderCap"], [55, 73])
    piece("lcdFrame", d, ["lcdFrame"], [112, 32])
    piece("lcdFrameDim", d, ["lcdFrameDim"], [112, 32])
    piece("logo", d, ["logo"], [44, 44])


# ---------------------------------------------------------------------------------------------
# Knobs.

KNOBS = [("knobInput", "copper", [34, 34]), ("knobDrive", "copper", [85, 85]),
         ("knobHpf", "bakelite", [60, 60]), ("knobLpf", "bakelite", [61, 61]),
         ("knobGateThresh", "bakelite", [55, 55]), ("knobGateRange", "bakelite", [55, 55]),
         ("knobGateAttack", "slate", [48, 48]), ("knobGateHold", "slate", [48, 48]),
         ("knobGateRelease", "slate", [48, 48]),
         ("knobEqLowGain", "ivory", [61, 61]), ("knobEqLoMidGain", "ivory", [62, 62]),
         ("knobEqHiMidGain", "ivory", [61, 61]), ("knobEqHighGain", "ivory", [62, 62]),
         ("knobEqLowFreq", "bakelite", [44, 44]), ("knobEqLoMidFreq", "bakelite", [45, 45]),
         ("knobEqHiMidFreq", "bakelite", [44, 44]), ("knobEqHighFreq", "bakelite", [42, 42]),
         ("knobCompThresh", "bakelite", [51, 51]), ("knobCompRatio", "slate", [51, 51]),
         ("knobCompAttack", "slate", [51, 51]), ("knobCompRelease", "slate", [51, 51]),
         ("knobCompMakeup", "bakelite", [51, 51])]


def knobs_doc():
    d = Doc("knobs", "Tarnwick: the knob caps, each on its own layer, pointer at twelve o'clock")
    for name, style, size in KNOBS:
        d.layer(name, knob(name, style))
        piece(name, d, [name], size)
    d.write()


# ---------------------------------------------------------------------------------------------
# Plates.


def plate_doc(key, plate, tint, title, base, logo_layers, extra_layers, pieces):
    d = Doc(key, title)
    d.layer("plate", plate_body(plate, tint) + base)
    for lid, items in logo_layers:
        d.layer(lid, items)
    for lid, items in extra_layers:
        # Lit, pressed and posed states start hidden; the toll arm shows, as it always does on the face.
        d.layer(lid, items, hidden=not lid.startswith("logoToll"))
    d.write()
    x, y, w, h = rect(plate)
    piece(plate, d, ["plate"] + [lid for lid, _ in logo_layers], [round(w), round(h)])
    for name, layers, size, *r in pieces:
        piece(name, d, layers, size, r[0] if r else None)


def hotpot_body():
    cx, base_y = point("logoHotpotLidPivot")
    return [ellipse(cx, base_y + 38, 26, 3, fill="#000", opacity=0.4, filter="url(#blur1)"),
            path("M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % (
                f(cx - 20), f(base_y + 1), f(cx - 22), f(base_y + 20), f(cx - 16), f(base_y + 34), f(cx - 8),
                f(base_y + 36), f(cx + 8), f(base_y + 36), f(cx + 16), f(base_y + 34), f(cx + 22),
                f(base_y + 20), f(cx + 20), f(base_y + 1)), fill=COPPER, stroke=INK, stroke_width=1.1),
            path("M%s %sQ%s %s %s %s" % (f(cx - 15), f(base_y + 8), f(cx - 16), f(base_y + 24), f(cx - 8),
                                         f(base_y + 31)), fill="none", stroke="#d0875a", stroke_width=1.4,
                 stroke_linecap="round", opacity=0.8),
            box(cx - 22, base_y + 0.5, 44, 3.5, 1.5, fill="#6b3820", stroke=INK, stroke_width=0.9),
            path("M%s %s c-7 0 -7 9 0 9" % (f(cx - 20.5), f(base_y + 9)), fill="none", stroke=INK, stroke_width=2.2),
            path("M%s %s c7 0 7 9 0 9" % (f(cx + 20.5), f(base_y + 9)), fill="none", stroke=INK, stroke_width=2.2),
            text(cx, base_y + 24, "HOT", 6.5, "#f4e2c8", letter_spacing=0.6)]


def hotpot_lid():
    x, y, w, h = rect("logoHotpotLid")
    cx, by = point("logoHotpotLidPivot")
    return [path("M%s %s Q%s %s %s %s Z" % (f(x + 1.5), f(by - 0.5), f(cx), f(y + 3.5), f(x + w - 1.5),
                                            f(by - 0.5)), fill="#a45a33", stroke=INK, stroke_width=1),
            path("M%s %s Q%s %s %s %s" % (f(x + 8), f(by - 3), f(cx - 6), f(y + 6.5), f(cx + 2), f(y + 6.3)),
                 fill="none", stroke="#e0a070", stroke_width=1, stroke_opacity=0.8),
            box(cx - 3.5, y + 0.8, 7, 4, 1.8, fill="#2b2622", stroke=INK, stroke_width=0.8)]


def sieve_logo():
    x, y, w, h = rect("logoSieve")
    px, py = point("logoSievePivot")
    items = [path("M%s %s A17 14 0 0 0 %s %s Z" % (f(px - 17), f(y + 12), f(px + 17), f(y + 12)), fill="#7a7468",
                  stroke=INK, stroke_width=1.1)]
    for i in range(-3, 4):
        items.append(line(px + i * 4.2, y + 13, px + i * 3.2, y + 12 + 12 - abs(i) * 1.4, stroke=INK,
                          stroke_width=0.5, opacity=0.7))
    for j in range(1, 3):
        items.append(path("M%s %s Q%s %s %s %s" % (f(px - 16 + j * 1.6), f(y + 12 + j * 4), f(px),
                                                  f(y + 14 + j * 7), f(px + 16 - j * 1.6), f(y + 12 + j * 4)),
                          fill="none", stroke=INK, stroke_width=0.5, opacity=0.7))
    items += [ellipse(px, y + 12, 18, 3.2, fill="#a39c8e", stroke=INK, stroke_width=1.1),
              ellipse(px, y + 12.3, 14, 1.7, fill="#4a453f"),
              path("M%s %s L%s %s" % (f(px + 18), f(y + 11), f(x + w - 4), f(y + 5)), stroke=INK, stroke_width=3.4,
                   stroke_linecap="round"),
              path("M%s %s L%s %s" % (f(px + 18), f(y + 11), f(x + w - 4), f(y + 5)), stroke="#a39c8e",
                   stroke_width=1.8, stroke_linecap="round"),
              circle(x + w - 4, y + 5, 1.2, fill=INK)]
    return items


def sieve_drips():
    px, py = point("logoSievePivot")
    items = []
    for dx, dy in [(-8, 16), (-1, 22), (7, 18), (2, 30), (-5, 34)]:
        items.append(path("M%s %s q-1.6 2.6 0 3.6 q1.6 -1 0 -3.6Z" % (f(px + dx), f(py + dy)), fill="#8fb4c8",
                          opacity=0.75))
    items.append(text(px + 2, py + 44, "SIEVE", 5.6, DIM, letter_spacing=0.5))
    return items


def toll_base():
    x, y, w, h = rect("logoTollArmBase")
    px, py = point("logoTollArmPivot")
    rx, ry = LAYOUT["logoTollArmRest"][0], LAYOUT["logoTollArmRest"][1]
    hx, hy = px + rx, py + ry
    return [box(x + 0.5, hy - 1, 6, y + h - hy + 0.5, 1, fill="#c9b890", stroke=INK, stroke_width=0.9),
            box(x + 0.5, y + h - 7, 6, 3, 0, fill="#c0392b"),
            box(x + w - 8, y + 15, 4, h - 15.5, 0.8, fill="#8e8576", stroke=INK, stroke_width=0.8),
            path("M%s %s l-2 -3 M%s %s l2 -3" % (f(x + w - 8), f(y + 15), f(x + w - 4), f(y + 15)), stroke=INK,
                 stroke_width=0.9),
            circle(hx, hy, 3, fill="#4a453f", stroke=INK, stroke_width=0.9)]


def toll_arm():
    x, y, w, h = rect("logoTollArm")
    # Drawn about the unshifted pivot: the editor moves the arm by the rest offset onto its base.
    hx, hy = point("logoTollArmPivot")
    items = ['<clipPath id="tollclip"><rect x="%s" y="%s" width="%s" height="%s"/></clipPath>' % (
        f(x), f(y), f(w), f(h))]
    arm = "rotate(-20 %s %s)" % (f(hx), f(hy))
    bar = [box(hx - 2, hy - 2.3, 49, 4.6, 2.2, fill="#f2e9dc", stroke=INK, stroke_width=0.9)]
    for i in range(5):
        bar.append(box(hx + 4 + i * 9, hy - 1.8, 4.5, 3.6, 0, fill="#c0392b"))
    bar.append(circle(hx + 45, hy, 1.6, fill=RED, stroke=INK, stroke_width=0.6))
    items.append(group([group(bar, transform=arm), circle(hx, hy, 2.4, fill="#2b2622", stroke=INK,
                                                          stroke_width=0.8)], clip_path="url(#tollclip)"))
    return items


# The EQ logo: a budgie on its play-stand. The bird is drawn in five poses, each inside its small
# pose rectangle about its anchor (where its feet, or its grip, meet the wood).
PLUMAGE = "#86c24f"
PLUMAGE_DARK = "#4f8a36"
FACE = "#f4d64e"
TAIL = "#2f6f86"
BEAK = "#ff9a30"
WOOD = "#c79a62"
WOOD_DARK = "#8a6038"
WIRE = "#b9b2a4"


def budgie_head(cx, cy, r, facing=1, down=False):
    """The yellow head with its beak, eye and cheek spot; facing 1 looks right, -1 left."""
    s = facing
    if down:  # upside down, beak pointing at the floor
        beak = path("M%s %s q%s %s %s %s q%s %s %s %s Z" % (
            f(cx - 0.8 * s), f(cy + r * 0.72), f(0.3 * s), f(1.5), f(1.5 * s), f(1.4), f(-0.2 * s), f(-0.9),
            f(-0.1 * s), f(-1.6)), fill=BEAK, stroke=INK, stroke_width=0.4, stroke_linejoin="round")
        eye = (cx + 0.75 * r * s, cy + 0.1 * r)
        cheek = (cx + 0.2 * r * s, cy + 0.55 * r)
    else:
        beak = path("M%s %s q%s %s %s %s q%s %s %s %s Z" % (
            f(cx + r * 0.72 * s), f(cy - 0.8), f(1.5 * s), f(0.3), f(1.4 * s), f(1.5), f(-0.9 * s), f(-0.2),
            f(-1.6 * s), f(-0.1)), fill=BEAK, stroke=INK, stroke_width=0.4, stroke_linejoin="round")
        eye = (cx + 0.3 * r * s, cy - 0.28 * r)
        cheek = (cx + 0.45 * r * s, cy + 0.5 * r)
    return [circle(cx, cy, r, fill=FACE, stroke=INK, stroke_width=0.6),
            beak,
            circle(cheek[0], cheek[1], 0.42, fill="#3d6fd6"),
            circle(eye[0], eye[1], 0.85, fill=INK),
            circle(eye[0] + 0.25 * s, eye[1] - 0.25, 0.28, fill="#fff")]


def budgie_body(cx, cy, rx, ry, rot, facing=1):
    """The green body with its darker, barred wing laid along the back."""
    t = "rotate(%s %s %s)" % (f(rot), f(cx), f(cy))
    s = facing
    wing = path("M%s %s q%s %s %s %s q%s %s %s %s Z" % (
        f(cx + 0.55 * rx * s), f(cy - 0.55 * ry), f(-0.9 * rx * s), f(-0.45 * ry), f(-1.55 * rx * s), f(0.75 * ry),
        f(0.8 * rx * s), f(0.55 * ry), f(1.55 * rx * s), f(-0.2 * ry)),
        fill=PLUMAGE_DARK, stroke=INK, stroke_width=0.35)
    bars = [path("M%s %s q%s %s %s %s" % (f(cx + (0.25 - 0.5 * i) * rx * s), f(cy - 0.62 * ry + 0.18 * i * ry),
                                         f(-0.25 * rx * s), f(0.3 * ry), f(-0.1 * rx * s), f(0.7 * ry)),
                 fill="none", stroke="#e9e4a0", stroke_width=0.3, stroke_opacity=0.8) for i in range(2)]
    return [group([ellipse(cx, cy, rx, ry, fill=PLUMAGE, stroke=INK, stroke_width=0.6), wing] + bars, transform=t)]


def budgie_tail(points):
    return [path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points) + " Z", fill=TAIL, stroke=INK,
                 stroke_width=0.45, stroke_linejoin="round")]


def toes(ax, ay, spread=0.9, up=1.5):
    return [path("M%s %s l%s %s M%s %s l%s %s" % (f(ax - spread), f(ay - up), f(-0.2), f(up), f(ax + spread),
                                                  f(ay - up), f(0.2), f(up)), stroke=BEAK, stroke_width=0.55,
                 stroke_linecap="round")]


def tilt_pose(kind):
    """The budgie, drawn inside its pose rectangle about its anchor."""
    ax, ay = point("logoTiltPose" + kind + "Anchor")
    if kind == "B":  # at rest on the perch, leaning forward, ready to hop
        return (budgie_tail([(ax - 1.6, ay - 3.6), (ax - 4.9, ay - 0.45), (ax - 4.3, ay - 0.1), (ax - 0.4, ay - 2.4)])
                + toes(ax + 0.1, ay)
                + budgie_body(ax + 0.1, ay - 3.5, 3.4, 2.6, -18)
                + budgie_head(ax + 3.0, ay - 6.45, 2.35))
    if kind == "C":  # mid-hop, wings up
        return (budgie_tail([(ax - 2.0, ay - 0.2), (ax - 4.95, ay + 1.6), (ax - 4.6, ay + 2.1), (ax - 1.4, ay + 1.2)])
                + budgie_body(ax + 0.2, ay + 0.4, 3.3, 2.1, -6)
                + [path("M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f(ax - 1.8), f(ay - 0.4), f(ax - 3.6), f(ay - 2.2),
                                                              f(ax - 3.9), f(ay - 3.95), f(ax + 0.2), f(ay - 3.2),
                                                              f(ax + 1.4), f(ay - 0.7)),
                        fill=PLUMAGE_DARK, stroke=INK, stroke_width=0.45, stroke_linejoin="round"),
                   path("M%s %s q%s %s %s %s M%s %s q%s %s %s %s" % (f(ax - 2.9), f(ay - 3.3), f(0.6), f(1.2), f(0.7),
                                                                   f(2.6), f(ax - 1.2), f(ay - 3.1), f(0.4), f(1.1),
                                                                   f(0.9), f(2.3)),
                        fill="none", stroke="#e9e4a0", stroke_width=0.3, stroke_opacity=0.8)]
                + budgie_head(ax + 3.1, ay - 0.9, 1.95))
    if kind == "D":  # hanging upside down from the swing by its feet
        return ([path("M%s %s l%s %s M%s %s l%s %s" % (f(ax - 0.8), f(ay + 0.1), f(0.2), f(2.0), f(ax + 0.8),
                                                       f(ay + 0.1), f(-0.2), f(2.0)), stroke=BEAK,
                      stroke_width=0.55, stroke_linecap="round")]
                + budgie_tail([(ax - 0.9, ay + 3.0), (ax - 2.35, ay + 0.6), (ax - 1.8, ay + 0.3), (ax + 0.2, ay + 2.4)])
                + budgie_body(ax, ay + 5.0, 2.2, 3.2, 0)
                + budgie_head(ax + 0.1, ay + 9.5, 1.95, 1, down=True))
    if kind == "E":  # on the swing, sidling left along the bar
        return (budgie_tail([(ax + 0.2, ay - 1.8), (ax + 1.3, ay + 4.6), (ax + 2.0, ay + 4.4), (ax + 1.7, ay - 1.0)])
                + toes(ax - 0.6, ay)
                + budgie_body(ax - 1.9, ay - 2.7, 3.2, 2.5, 28, -1)
                + budgie_head(ax - 5.0, ay - 4.6, 2.3, -1))
    # F: upright on the perch again
    return (budgie_tail([(ax - 1.3, ay - 3.6), (ax - 4.9, ay - 0.45), (ax - 4.2, ay - 0.1), (ax - 0.2, ay - 2.2)])
            + toes(ax, ay)
            + budgie_body(ax - 0.2, ay - 4.4, 2.6, 3.6, 18)
            + budgie_head(ax + 0.8, ay - 8.7, 2.3))


def tilt_scenery():
    """The play-stand: a pole on a weighted foot, the low perch the bird rests on, and an arm
    from which the swing hangs where the bird lands."""
    px, py = point("logoTiltFigurePivot")
    lx, ly = 102.8, 574.4  # where the bird lands: the swing's bar
    pole = 88.5
    top = 549
    items = [ellipse(pole + 2, 593.2, 17, 1.8, fill="#000", opacity=0.45, filter="url(#blur1)")]
    # The pole, its finial and the arm.
    items += [box(pole - 1.7, top, 3.4, 590 - top, 1.2, fill=WOOD, stroke=INK, stroke_width=0.8),
              line(pole - 0.5, top + 2, pole - 0.5, 588, stroke="#e4c08a", stroke_width=0.6, stroke_opacity=0.8),
              box(pole - 1.8, top + 0.8, lx + 9.5 - pole, 3.0, 1.4, fill=WOOD, stroke=INK, stroke_width=0.8),
              line(pole + 1.5, top + 1.8, lx + 8, top + 1.8, stroke="#e4c08a", stroke_width=0.5, stroke_opacity=0.8),
              circle(pole, top - 1.3, 2.5, fill=WOOD_DARK, stroke=INK, stroke_width=0.8),
              circle(pole - 0.6, top - 1.8, 0.7, fill="#e4c08a", opacity=0.8)]
    # The swing: a wire hoop from a hook, beads on its sides, a wooden bar at the bottom.
    hook_y = top + 3.6
    items += [path("M%s %s v2.4 a1.4 1.4 0 1 0 1.4 1.4" % (f(lx), f(hook_y)), fill="none", stroke=INK,
                   stroke_width=0.9),
              path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s" % (
                  f(lx - 10), f(ly), f(lx - 10), f(ly - 11), f(lx - 6), f(hook_y + 5.4), f(lx), f(hook_y + 5.4),
                  f(lx + 6), f(hook_y + 5.4), f(lx + 10), f(ly - 11), f(lx + 10), f(ly)),
                   fill="none", stroke=INK, stroke_width=1.5),
              path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s" % (
                  f(lx - 10), f(ly), f(lx - 10), f(ly - 11), f(lx - 6), f(hook_y + 5.4), f(lx), f(hook_y + 5.4),
                  f(lx + 6), f(hook_y + 5.4), f(lx + 10), f(ly - 11), f(lx + 10), f(ly)),
                   fill="none", stroke=WIRE, stroke_width=0.7)]
    for bx, by, colour in [(lx - 9.3, ly - 12, RED), (lx - 9.8, ly - 8, AMBER), (lx - 9.9, ly - 4, "#3d8fd6"),
                           (lx + 9.3, ly - 12, "#3d8fd6"), (lx + 9.8, ly - 8, AMBER), (lx + 9.9, ly - 4, RED)]:
        items.append(circle(bx, by, 1.35, fill=colour, stroke=INK, stroke_width=0.5))
    items += [box(lx - 12, ly, 24, 2.4, 1.2, fill=WOOD, stroke=INK, stroke_width=0.7),
              line(lx - 10.5, ly + 0.7, lx + 10.5, ly + 0.7, stroke="#e4c08a", stroke_width=0.5, stroke_opacity=0.8)]
    # The low perch, out from the pole, and the weighted foot.
    items += [box(px - 7, py, pole - px + 7, 2.4, 1.2, fill=WOOD, stroke=INK, stroke_width=0.7),
              line(px - 5.5, py + 0.7, pole - 2, py + 0.7, stroke="#e4c08a", stroke_width=0.5, stroke_opacity=0.8),
              path("M%s %s q0 -3.2 %s -3.2 h%s q%s 0 %s 3.2 Z" % (f(pole - 9), f(593.6), f(3.6), f(10.8), f(3.6),
                                                               f(3.6)), fill=WOOD_DARK, stroke=INK, stroke_width=0.8),
              line(pole - 6, 591, pole + 6, 591, stroke="#c9995e", stroke_width=0.5, stroke_opacity=0.8)]
    return items


def vice_body():
    x, y, w, h = rect("logoViceBody")
    hx, hy = point("logoViceHubPivot")
    return [box(x + 6, y + 34, 70, 8, 1.5, fill="#4a453f", stroke=INK, stroke_width=0.9),
            path("M%s %s h22 v26 h-22 z" % (f(x + 8), f(y + 8)), fill="#56708a", stroke=INK, stroke_width=1),
            path("M%s %s h26 v26 h-26 z" % (f(x + 46), f(y + 8)), fill="#56708a", stroke=INK, stroke_width=1),
            box(x + 28, y + 6, 4, 18, 0, fill="#c9c1b2", stroke=INK, stroke_width=0.6),
            box(x + 42, y + 6, 4, 18, 0, fill="#c9c1b2", stroke=INK, stroke_width=0.6),
            box(x + 32, y + 10, 10, 12, 0.5, fill="#e8dcc0", stroke=INK, stroke_width=0.5),
            line(x + 72, hy, x + w, hy, stroke=INK, stroke_width=3.6),
            line(x + 72, hy, x + w, hy, stroke="#a39c8e", stroke_width=1.8, stroke_dasharray="1.4 1"),
            text(x + 38, y + 41.4, "SQUEEZE", 5.4, "#c9c1b2", letter_spacing=0.4)]


def vice_handle():
    x, y, w, h = rect("logoViceHandle")
    hx, hy = point("logoViceHandlePivot")
    return [box(hx - 2.2, hy, 4.4, y + h - hy - 0.5, 1.6, fill="#a39c8e", stroke=INK, stroke_width=0.8)]


def vice_knob():
    kx, ky = point("logoViceKnobPivot")
    return [circle(kx, ky, 7.6, fill="#c0392b", stroke=INK, stroke_width=0.9),
            circle(kx - 2.2, ky - 2.4, 2.2, fill="#fff", opacity=0.35)]


def vice_hub():
    hx, hy = point("logoViceHubPivot")
    return [circle(hx, hy, 7.2, fill="#56708a", stroke=INK, stroke_width=0.9),
            circle(hx, hy, 3, fill="#2b2622", stroke=INK, stroke_width=0.6)]


def scorch():
    cx, cy = point("knobDrivePivot")
    return ['<radialGradient id="soot" cx="0.5" cy="0.5" r="0.5"><stop offset="0.5" stop-color="#000" '
            'stop-opacity="0"/><stop offset="0.62" stop-color="#120804" stop-opacity="0.9"/>'
            '<stop offset="0.8" stop-color="#3a1a08" stop-opacity="0.55"/><stop offset="1" stop-color="#3a1a08" '
            'stop-opacity="0"/></radialGradient>',
            '<filter id="ragged" x="-0.1" y="-0.1" width="1.2" height="1.2"><feTurbulence type="fractalNoise" '
            'baseFrequency="0.08" numOctaves="2" seed="11"/><feDisplacementMap in="SourceGraphic" scale="14" '
            'xChannelSelector="R" yChannelSelector="G"/></filter>',
            group([ellipse(cx, cy, 66, 46, fill="url(#soot)"),
                   ellipse(cx + 3, cy - 2, 49, 44, fill="none", stroke="#ff7a3d", stroke_opacity=0.35,
                           stroke_width=1.2)], filter="url(#ragged)")]


def jewel(on):
    cx, cy = centre("s3Lamp")
    items = []
    if not on:
        items += [circle(cx, cy + 1, 19, fill="#000", opacity=0.5, filter="url(#blur1)"),
                  circle(cx, cy, 18, fill="url(#screw)", stroke=INK, stroke_width=1),
                  circle(cx, cy, 13.5, fill="#3a0f08", stroke=INK, stroke_width=0.8)]
        for i in range(8):
            a = 22.5 + 45 * i
            x1, y1 = polar(cx, cy, 13.5, a)
            items.append(line(cx, cy, x1, y1, stroke="#000", stroke_width=0.6, opacity=0.5))
        items.append(ellipse(cx - 4, cy - 5, 4.5, 2.6, fill="#fff", opacity=0.25))
        items.append(text(cx, cy + 27, "3", 6, DIM))
    else:
        items += [circle(cx, cy, 24, fill="#ff4a1a", opacity=0.45, filter="url(#glow)"),
                  circle(cx, cy, 13.5, fill="#ff5a24")]
        for i in range(8):
            a = 22.5 + 45 * i
            x1, y1 = polar(cx, cy, 13.5, a)
            items.append(line(cx, cy, x1, y1, stroke="#ffd0a0", stroke_width=0.7, opacity=0.6))
        items += [circle(cx, cy, 6, fill="#fff1c8", opacity=0.9, filter="url(#blur1)"),
                  ellipse(cx - 4, cy - 5, 4.5, 2.6, fill="#fff", opacity=0.5)]
    return items


def bell_button(name, down):
    """The bell push button below its lamp: up on the plate, pushed in as the down art."""
    x, y, w, h = rect(name)
    cx = x + w / 2
    cy = y + h / 2
    s = min(w, h) * 0.74
    if not down:
        items = [box(cx - s / 2, cy - s / 2 + 1.2, s, s, 3, fill="#000", opacity=0.5, filter="url(#blur1)"),
                 box(cx - s / 2, cy - s / 2, s, s, 3, fill="#4a433c", stroke=INK, stroke_width=0.8),
                 box(cx - s / 2 + 1, cy - s / 2 + 1, s - 2, s * 0.3, 2.5, fill="#fff", opacity=0.1)]
        off = 0
    else:
        items = [box(cx - s / 2 - 1.5, cy - s / 2 - 1.5, s + 3, s + 3, 3.5, fill="#0d0c0b"),
                 box(cx - s / 2 + 0.4, cy - s / 2 + 0.8, s - 0.8, s - 0.8, 2.6, fill="#38322c", stroke=INK,
                     stroke_width=0.8),
                 box(cx - s / 2 + 0.8, cy - s / 2 + 1, s - 1.6, 3, 1.5, fill="#000", opacity=0.45)]
        off = 0.8
    # A bell curve on the cap.
    items.append(path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s" % (
        f(cx - s * 0.32), f(cy + s * 0.18 + off), f(cx - s * 0.12), f(cy + s * 0.18 + off), f(cx - s * 0.12),
        f(cy - s * 0.22 + off), f(cx), f(cy - s * 0.22 + off), f(cx + s * 0.12), f(cy - s * 0.22 + off),
        f(cx + s * 0.12), f(cy + s * 0.18 + off), f(cx + s * 0.32), f(cy + s * 0.18 + off)), fill="none",
        stroke=TEXT if not down else "#cfc4b4", stroke_width=1.1, stroke_linecap="round"))
    return items


def small_lamp(name, colour, on):
    cx, cy = centre(name)
    r = rect(name)[2] * 0.24
    if not on:
        return [circle(cx, cy, r + 3, fill="url(#screw)", stroke=INK, stroke_width=0.8),
                circle(cx, cy, r, fill=colour, opacity=0.3),
                circle(cx, cy, r, fill="#000", opacity=0.5, stroke=INK, stroke_width=0.6),
                circle(cx - r * 0.35, cy - r * 0.35, r * 0.3, fill="#fff", opacity=0.25)]
    return [circle(cx, cy, r * 1.6, fill=colour, opacity=0.45, filter="url(#glow)"),
            circle(cx, cy, r, fill=colour),
            circle(cx, cy, r * 0.55, fill="#fffbe6", opacity=0.85, filter="url(#blur1)"),
            circle(cx - r * 0.35, cy - r * 0.35, r * 0.3, fill="#fff", opacity=0.6)]


def plates():
    # Drive.
    sx = [centre("stage%dLit" % i) for i in (1, 2, 3)]
    drive_base = grip("gripDrive") + caption(80, 216, "DRIVE", 10) + knob_surround("knobDrive", None)
    drive_base += lens_switch("driveInLit", ACCENT, "IN")
    for i in (1, 2, 3):
        drive_base += key_switch("stage%dLit" % i, str(i), AMBER)
    drive_base.append(text((sx[0][0] + sx[2][0]) / 2, 236, "STAGE", 6.4, DIM, letter_spacing=0.8))
    drive_base += [text(sx[0][0], 290, "IRON", 5.2, DIM), text(sx[1][0], 290, "LINE", 5.2, DIM),
                   text(sx[2][0], 290, "BROKE", 5.2, "#c0392b")]
    drive_base += jewel(False)
    drive_base += hotpot_body()
    plate_doc("drive", "plateDrive", "#3a2a24", "Tarnwick: the Drive plate", drive_base,
              [("logoHotpotLid", hotpot_lid())],
              [("driveInLit", lens_lit("driveInLit", ACCENT))] +
              [("stage%dLit" % i, key_lit("stage%dLit" % i, str(i), AMBER)) for i in (1, 2, 3)] +
              [("s3Lamp", jewel(True)), ("s3Scorch", scorch())],
              [("logoHotpotLid", ["logoHotpotLid"], [44, 15]),
               ("logoHotpotLidUnder", ["plate"], [44, 15], rect("logoHotpotLid")),
               ("driveInLit", ["driveInLit"], [32, 34]),
               ("stage1Lit", ["stage1Lit"], [31, 30]), ("stage2Lit", ["stage2Lit"], [32, 30]),
               ("stage3Lit", ["stage3Lit"], [31, 30]),
               ("s3Lamp", ["s3Lamp"], [50, 57]), ("s3Scorch", ["s3Scorch"], [139, 97])])

    # Filters.
    base = grip("gripFilters") + caption(78, 313, "FILTERS", 10)
    base += knob_surround("knobHpf", "HIGH PASS", True) + knob_surround("knobLpf", "LOW PASS", True)
    base += lens_switch("filtersInLit", ACCENT, "IN")
    base += sieve_drips()
    # A little window with the response the two knobs carve: lows and highs rolled off.
    base += [box(440, 322, 150, 38, 3, fill="#121513", stroke="#000", stroke_opacity=0.7),
             box(441.5, 323.5, 147, 35, 2, fill="none", stroke="#5c6660", stroke_width=0.5)]
    for gx in range(455, 590, 15):
        base.append(line(gx, 325, gx, 357, stroke="#2e3833", stroke_width=0.5))
    base.append(path("M446 356 C470 356 478 330 500 329 L535 329 C556 330 562 352 586 356", fill="none",
                     stroke=GREEN, stroke_opacity=0.25, stroke_width=3, filter="url(#blur1)"))
    base.append(path("M446 356 C470 356 478 330 500 329 L535 329 C556 330 562 352 586 356", fill="none",
                     stroke=GREEN, stroke_opacity=0.85, stroke_width=0.9))
    base += [text(515, 315, "hums out, fizz out", 7, DIM, weight="normal", family="DejaVu Serif",
                  font_style="italic")]
    plate_doc("filters", "plateFilters", "#2b3030", "Tarnwick: the Filters plate", base,
              [("logoSieve", sieve_logo())],
              [("filtersInLit", lens_lit("filtersInLit", ACCENT))],
              [("logoSieve", ["logoSieve"], [71, 35]),
               ("logoSieveUnder", ["plate"], [71, 35], rect("logoSieve")),
               ("filtersInLit", ["filtersInLit"], [30, 36])])

    # Gate.
    base = grip("gripGate") + caption(72, 394, "GATE", 10)
    for k, label in [("knobGateThresh", "THRESH"), ("knobGateRange", "RANGE"), ("knobGateAttack", "ATTACK"),
                     ("knobGateHold", "HOLD"), ("knobGateRelease", "RELEASE")]:
        base += knob_surround(k, label, True)
    base += lens_switch("gateInLit", ACCENT, "IN")
    base += small_lamp("gateLedLit", AMBER, False)
    lx, ly = centre("gateLedLit")
    base.append(text(lx, ly + 15, "SHUT", 5.6, DIM))
    plate_doc("gate", "plateGate", "#2f2f26", "Tarnwick: the Gate plate", base, [],
              [("logoTollArmBase", toll_base()), ("logoTollArm", toll_arm()),
               ("gateInLit", lens_lit("gateInLit", ACCENT)), ("gateLedLit", small_lamp("gateLedLit", AMBER, True))],
              [("logoTollArm", ["logoTollArm"], [53, 31], rect("logoTollArm")),
               ("logoTollArmBase", ["logoTollArmBase"], [52, 31]),
               ("logoTollArmUnder", ["plate"], [52, 31], rect("logoTollArmBase")),
               ("gateInLit", ["gateInLit"], [36, 35]), ("gateLedLit", ["gateLedLit"], [34, 35])])

    # EQ.
    base = grip("gripEq") + caption(72, 474, "EQ", 10)
    for band, g, fq in [("LOW", "knobEqLowGain", "knobEqLowFreq"), ("LO MID", "knobEqLoMidGain", "knobEqLoMidFreq"),
                        ("HI MID", "knobEqHiMidGain", "knobEqHiMidFreq"), ("HIGH", "knobEqHighGain", "knobEqHighFreq")]:
        base += knob_surround(g, band, True)
        base += knob_surround(fq, None)
    base.append(text(216, 507, "dB", 5.6, DIM))
    base.append(text(216, 568, "Hz", 5.6, DIM))
    base += lens_switch("eqInLit", ACCENT, "IN")
    for lamp, btn, label in [("loBellOn", "loBellDown", "BELL"), ("hiBellOn", "hiBellDown", "BELL")]:
        base += small_lamp(lamp, GREEN, False)
        base += bell_button(btn, False)
        bx, by, bw, bh = rect(btn)
        base.append(text(bx + bw / 2, by + bh + 6.5, label, 5.6, DIM))
    base += tilt_scenery()
    plate_doc("eq", "plateEq", "#2c2824", "Tarnwick: the EQ plate", base,
              [("logoTiltFigure", tilt_pose("B"))],
              [("pose%s" % k, tilt_pose(k)) for k in "BCDEF"] +
              [("eqInLit", lens_lit("eqInLit", ACCENT)), ("loBellOn", small_lamp("loBellOn", GREEN, True)),
               ("hiBellOn", small_lamp("hiBellOn", GREEN, True)),
               ("loBellDown", bell_button("loBellDown", True)), ("hiBellDown", bell_button("hiBellDown", True))],
              [("logoTiltFigure", ["logoTiltFigure"], [38, 44]),
               ("logoTiltFigureUnder", ["plate"], [38, 44], rect("logoTiltFigure"))] +
              [("logoTiltPose" + k, ["pose" + k], s) for k, s in
               [("B", [12, 10]), ("C", [11, 8]), ("D", [5, 14]), ("E", [11, 12]), ("F", [9, 12])]] +
              [("eqInLit", ["eqInLit"], [31, 29]), ("loBellOn", ["loBellOn"], [34, 34]),
               ("hiBellOn", ["hiBellOn"], [34, 34]), ("loBellDown", ["loBellDown"], [34, 35]),
               ("hiBellDown", ["hiBellDown"], [32, 35])])

    # Compressor.
    base = grip("gripComp") + caption(395, 610, "COMPRESSOR", 10, "middle")
    for k, label in [("knobCompThresh", "THRESH"), ("knobCompRatio", "RATIO"), ("knobCompAttack", "ATTACK"),
                     ("knobCompRelease", "RELEASE"), ("knobCompMakeup", "MAKEUP")]:
        base += knob_surround(k, label, False)
    base += lens_switch("compInLit", ACCENT, "IN")
    base += key_switch("autoLit", "A", GREEN)
    ax, ay = centre("autoLit")
    base.append(text(ax, ay + 24, "AUTO", 5.6, DIM))
    plate_doc("comp", "plateComp", "#262a30", "Tarnwick: the Compressor plate", base,
              [("logoViceBody", vice_body()), ("logoViceHandle", vice_handle()), ("logoViceKnob", vice_knob()),
               ("logoViceHub", vice_hub())],
              [("compInLit", lens_lit("compInLit", ACCENT)), ("autoLit", key_lit("autoLit", "A", GREEN))],
              [("logoViceBody", ["logoViceBody"], [90, 44]),
               ("logoViceBodyUnder", ["plate"], [90, 44], rect("logoViceBody")),
               ("logoViceHandle", ["logoViceHandle"], [16, 22]),
               ("logoViceHandleUnder", ["plate"], [46, 55]),
               ("logoViceKnob", ["logoViceKnob"], [19, 19]),
               ("logoViceKnobUnder", ["plate"], [46, 55]),
               ("logoViceHub", ["logoViceHub"], [18, 19]),
               ("compInLit", ["compInLit"], [31, 36]), ("autoLit", ["autoLit"], [33, 36])])


# ---------------------------------------------------------------------------------------------
# Stage-3 smoke and sparks.


def effects_doc():
    d = Doc("effects", "Tarnwick: smoke and sparks of the overheated drive")
    x, y, w, h = rect("s3Smoke")
    fx, fy = point("s3SmokeRoot")
    # Billows that widen and thin out as they rise, torn at the edges by turbulence.
    rng = random.Random("smoke")
    smoke = []
    for i in range(16):
        t = i / 15
        cx = fx + math.sin(t * 5.2) * 9 * t + rng.uniform(-3, 3) * t
        cy = fy - 8 - t * (h - 46)
        r = 6 + t * 17 + rng.uniform(-2, 2)
        shade = ["#4a4642", "#6a655f", "#8a847c"][i % 3]
        smoke.append(circle(cx, cy, r, fill=shade, opacity=round(0.42 - 0.3 * t, 3)))
    wisps = ('<filter id="wisps" x="-0.3" y="-0.2" width="1.6" height="1.4"><feTurbulence type="fractalNoise" '
             'baseFrequency="0.06" numOctaves="3" seed="5"/><feDisplacementMap in="SourceGraphic" scale="16" '
             'xChannelSelector="R" yChannelSelector="G" result="torn"/><feGaussianBlur in="torn" '
             'stdDeviation="2.2"/></filter>')
    d.layer("s3Smoke", [wisps, '<clipPath id="smokeclip"><rect x="%s" y="%s" width="%s" height="%s"/></clipPath>'
                        % (f(x), f(y), f(w), f(h)),
                        group([group(smoke, filter="url(#wisps)")], clip_path="url(#smokeclip)")])
    cx, cy = point("s3SparksCentre")
    sx, sy, sw, sh = rect("s3Sparks")
    sparks = [circle(cx, cy, 7, fill=AMBER, opacity=0.6, filter="url(#glow)")]
    for a, l0, l1 in [(10, 6, 24), (52, 5, 30), (95, 7, 22), (130, 6, 26), (170, 4, 18), (215, 6, 27),
                      (250, 5, 31), (290, 8, 22), (330, 5, 25), (75, 14, 20), (200, 12, 17), (310, 13, 19)]:
        x1, y1 = polar(cx, cy, l0, a)
        x2, y2 = polar(cx, cy, l1, a)
        # Keep the burst inside its rectangle.
        x2 = min(max(x2, sx + 2), sx + sw - 2)
        y2 = min(max(y2, sy + 2), sy + sh - 2)
        sparks.append(line(x1, y1, x2, y2, stroke=ACCENT, stroke_width=2.2, stroke_linecap="round", opacity=0.6,
                           filter="url(#blur1)"))
        sparks.append(line(x1, y1, x2, y2, stroke="#fff2c0", stroke_width=0.9, stroke_linecap="round"))
    rng = random.Random("sparks")
    for _ in range(10):
        a, d_ = rng.uniform(0, 360), rng.uniform(12, 24)
        ex, ey = polar(cx, cy, d_, a)
        if sx + 2 < ex < sx + sw - 2 and sy + 2 < ey < sy + sh - 2:
            sparks.append(circle(ex, ey, rng.uniform(0.6, 1.2), fill=AMBER))
    sparks.append(circle(cx, cy, 3, fill="#fffbe6"))
    d.layer("s3Sparks", sparks)
    d.write()
    piece("s3Smoke", d, ["s3Smoke"], [76, 148])
    piece("s3Sparks", d, ["s3Sparks"], [74, 55])


def main():
    os.makedirs(ART, exist_ok=True)
    panel_doc()
    knobs_doc()
    plates()
    effects_doc()
    with open(os.path.join(ART, "pieces.json"), "w", encoding="utf-8") as fh:
        json.dump({"_comment": "Each piece: the SVG it is cut from, the layers shown, the design rectangle "
                               "cut out (x, y, width, height) and the 1x size in pixels.",
                   "pieces": dict(sorted(PIECES.items()))}, fh, indent=1)
        fh.write("\n")
    print("%d pieces" % len(PIECES))


if __name__ == "__main__":
    main()
