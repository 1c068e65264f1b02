#!/usr/bin/env python3
"""Stroke shapes for stage solutions: prints "x,z x,z ..." (for stage_probe) or, with --write N,
stores the stroke as assets/scenes/stageN.solution.json (in the assets folder QUORVEL_ASSETS
names, when it is set, as the game and stage_probe read it).

Points are world points on the ground, a little over the wall manager's MinInterval apart, so
that the game keeps every one of them.

    python3 tools/stroke.py line -4 0 4 0
    python3 tools/stroke.py arc CX CZ R FROM_DEG TO_DEG      (degrees: 0 = +x, 90 = +z)
    python3 tools/stroke.py poly x,z x,z ...                  (a polyline, points 1 apart)
Several shapes join with "+": python3 tools/stroke.py line 0 0 2 0 + arc 0 0 2 0 90
"""
import json
import math
import os
import sys

STEP = 1.02  # a little over the wall manager's MinInterval (1), so that no point is dropped


def seg(a, b):
    n = max(1, int(math.floor(math.dist(a, b) / STEP)))
    return [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]


def shape(args):
    kind, rest = args[0], args[1:]
    if kind == "line":
        x0, z0, x1, z1 = map(float, rest)
        return seg((x0, z0), (x1, z1))
    if kind == "poly":
        pts = [tuple(map(float, p.split(","))) for p in rest]
        out = [pts[0]]
        for a, b in zip(pts, pts[1:]):
            out += seg(a, b)[1:]
        return out
    if kind == "arc":
        cx, cz, r, a0, a1 = map(float, rest)
        n = max(2, int(math.floor(abs(math.radians(a1 - a0)) / (2 * math.asin(min(1, STEP / 2 / r))))))
        return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
                 cz + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
    raise SystemExit("unknown shape " + kind)


def points(argv):
    """The stroke of shapes joined by "+", rounded to a thousandth."""
    pts = []
    part = []
    for a in list(argv) + ["+"]:
        if a == "+":
            if part:
                p = shape(part)
                if pts and math.dist(pts[-1], p[0]) < 1e-2:  # shapes joined end to start
                    p = p[1:]
                pts += p
            part = []
        else:
            part.append(a)
    return [(round(x, 3), round(z, 3)) for x, z in pts]


def solution_text(pts):
    return '{"points": [' + ", ".join("[%g, 0, %g]" % p for p in pts) + "]}\n"


def main():
    argv = sys.argv[1:]
    write = None
    if argv[:1] == ["--write"]:
        write, argv = int(argv[1]), argv[2:]
    pts = points(argv)
    if write:
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        assets = os.environ.get("QUORVEL_ASSETS") or os.path.join(root, "assets")
        path = os.path.join(assets, "scenes", "stage%d.solution.json" % write)
        with open(path, "w") as f:
            f.write(solution_text(pts))
    print(" ".join("%g,%g" % p for p in pts))


if __name__ == "__main__":
    main()
