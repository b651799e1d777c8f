#!/usr/bin/env python3
"""Renders every art piece at 1x, 2x and 3x from resources/art/*.svg into resources/png/.

A piece is a set of layers of one SVG cut out at a design rectangle (resources/art/pieces.json). Its
image at scale s is that rectangle rendered by rsvg-convert (librsvg2-bin) into round(width * s) x
round(height * s) pixels, kept within one pixel of s times the 1x size, so every scale is the same
picture stretched exactly as the editor stretches it into its rectangle.

Pieces that must stay byte-identical are rendered once and copied.

Usage: render.py [piece...]   (all pieces when none is named)
Needs rsvg-convert (librsvg2-bin) and convert (imagemagick).
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ART = os.path.join(ROOT, "resources", "art")
PNG = os.path.join(ROOT, "resources", "png")

SVG_NS = "http://www.w3.org/2000/svg"
ET.register_namespace("", SVG_NS)
ET.register_namespace("inkscape", "http://www.inkscape.org/namespaces/inkscape")

# Each group shares the first member's bytes.
IDENTICAL = [
    ["knobCompAttack", "knobCompRatio", "knobCompRelease"],
    ["knobCompThresh", "knobCompMakeup"],
    ["knobGateAttack", "knobGateHold", "knobGateRelease"],
    ["knobGateThresh", "knobGateRange"],
    ["logoViceHandleUnder", "logoViceKnobUnder"],
]

# Sizes fixed by the face rather than by rounding.
FIXED = {("panel", 3): (1902, 2520), ("alienRest", 3): (792, 233)}


def pixel_size(name, spec, scale):
    if (name, scale) in FIXED:
        return FIXED[(name, scale)]
    w1, h1 = spec["size"]
    if scale == 1:
        return w1, h1
    _, _, rw, rh = spec["rect"]
    w = min(max(round(rw * scale), w1 * scale - 1), w1 * scale + 1)
    h = min(max(round(rh * scale), h1 * scale - 1), h1 * scale + 1)
    return int(w), int(h)


def cut(source, layers, rect, size):
    tree = ET.parse(os.path.join(ART, source))
    root = tree.getroot()
    for child in list(root):
        if child.tag == "{%s}g" % SVG_NS:
            if child.get("id") not in layers:
                root.remove(child)
            elif "display:none" in child.get("style", ""):
                del child.attrib["style"]
    x, y, w, h = rect
    root.set("viewBox", "%r %r %r %r" % (float(x), float(y), float(w), float(h)))
    root.set("width", str(size[0]))
    root.set("height", str(size[1]))
    root.set("preserveAspectRatio", "none")
    return ET.tostring(root, encoding="unicode")


def render(name, spec, scale, tmp):
    size = pixel_size(name, spec, scale)
    svg = os.path.join(tmp, "%s@%dx.svg" % (name, scale))
    with open(svg, "w", encoding="utf-8") as fh:
        fh.write(cut(spec["source"], spec["layers"], spec["rect"], size))
    out = os.path.join(PNG, "%s@%dx.png" % (name, scale))
    raw = os.path.join(tmp, "%s@%dx.png" % (name, scale))
    subprocess.run(["rsvg-convert", "-w", str(size[0]), "-h", str(size[1]), "-f", "png", "-o", raw, svg],
                   check=True)
    # Cairo writes an opaque picture as RGB; the face wants every file as 8-bit RGBA, and nothing but
    # the pixels (no background, time or gamma chunks, so renders are reproducible).
    subprocess.run(["convert", raw, "-strip", "-define", "png:exclude-chunk=all", "-quality", "95",
                    "PNG32:" + out], check=True)
    return out


def main():
    with open(os.path.join(ART, "pieces.json"), encoding="utf-8") as fh:
        pieces = json.load(fh)["pieces"]
    wanted = sys.argv[1:] or list(pieces)
    copies = {m: g[0] for g in IDENTICAL for m in g[1:]}
    for m, first in copies.items():
        if m in wanted and first not in wanted:
            wanted.append(first)
    os.makedirs(PNG, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp, concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        jobs = [pool.submit(render, n, pieces[n], s, tmp) for n in wanted if n not in copies for s in (1, 2, 3)]
        for j in jobs:
            j.result()
    for m, first in copies.items():
        if m in wanted:
            for s in (1, 2, 3):
                shutil.copyfile(os.path.join(PNG, "%s@%dx.png" % (first, s)), os.path.join(PNG, "%s@%dx.png" % (m, s)))
    print("rendered %d pieces" % len(wanted))


if __name__ == "__main__":
    main()
