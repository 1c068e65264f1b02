#!/usr/bin/env python3
"""usage: tools/stroke.py [--write N] SHAPE [+ SHAPE ...]

Stroke shapes for stage solutions: prints "x,z x,z ..." (for stage_probe) or, with --write N,
stores the stroke as assets/scenes/stageN.solution.json (in the assets folder QUORVEL_ASSETS
names, when it is set, as the game and stage_probe read it).

Points are world points on the ground, a little over the wall manager's MinInterval apart, so
that the game keeps every one of them. The shapes:

    line X0 Z0 X1 Z1
    arc CX CZ R FROM_DEG TO_DEG      (degrees: 0 = +x, 90 = +z)
    poly x,z x,z ...                 (a polyline, points 1 apart)

Several shapes join with "+": python3 tools/stroke.py line 0 0 2 0 + arc 0 0 2 0 90
Exit status: 0, or 2 on bad input (said on the standard error).
"""
import json
import math
import os
import sys

STEP = 1.02  # a little over the wall manager's MinInterval (1), so that no point is dropped


def seg(a, b):
    n = max(1, int(math.floor(math.dist(a, b) / STEP)))
    return [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]


class UsageError(Exception):
    pass


def numbers(kind, rest, names):
    """The shape's numbers, as many as it takes, each finite."""
    form = kind + " " + " ".join(names)
    if len(rest) != len(names):
        raise UsageError("%s takes %d numbers (%s), not %d" % (kind, len(names), form, len(rest)))
    out = []
    for name, a in zip(names, rest):
        try:
            v = float(a)
        except ValueError:
            v = math.nan
        if not math.isfinite(v):
            raise UsageError("%s: %s is '%s', not a number (%s)" % (kind, name, a, form))
        out.append(v)
    return out


def point(a):
    """One ground point "x,z"."""
    xz = a.split(",")
    if len(xz) == 2:
        try:
            x, z = float(xz[0]), float(xz[1])
            if math.isfinite(x) and math.isfinite(z):
                return x, z
        except ValueError:
            pass
    raise UsageError("poly: '%s' is not a ground point x,z" % a)


def shape(args):
    kind, rest = args[0], args[1:]
    if kind == "line":
        x0, z0, x1, z1 = numbers(kind, rest, ["X0", "Z0", "X1", "Z1"])
        return seg((x0, z0), (x1, z1))
    if kind == "poly":
        pts = [point(p) for p in rest]
        if len(pts) < 2:
            raise UsageError("poly takes at least two points x,z")
        out = [pts[0]]
        for a, b in zip(pts, pts[1:]):
            out += seg(a, b)[1:]
        return out
    if kind == "arc":
        cx, cz, r, a0, a1 = numbers(kind, rest, ["CX", "CZ", "R", "FROM_DEG", "TO_DEG"])
        if r <= 0:
            raise UsageError("arc: the radius R must be above 0, not %g" % r)
        n = max(2, int(math.floor(abs(math.radians(a1 - a0)) / (2 * math.asin(min(1, STEP / 2 / r))))))
        return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
                 cz + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
    raise UsageError("unknown shape '%s' (line, arc or poly)" % kind)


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


def run(argv):
    if not argv or argv[0] in ("-h", "--help"):
        if not argv:
            raise UsageError("no shape given")
        print(__doc__.strip())
        return
    write = None
    if argv[0] == "--write":
        if len(argv) < 2 or not argv[1].isdigit() or int(argv[1]) < 1:
            raise UsageError("--write takes a stage number (1, 2, ...)")
        write, argv = int(argv[1]), argv[2:]
    pts = points(argv)
    if not pts:
        raise UsageError("no shape given")
    if write:
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        assets = os.environ.get("QUORVEL_ASSETS") or os.path.join(root, "assets")
        path = os.path.join(assets, "scenes", "stage%d.solution.json" % write)
        with open(path, "w") as f:
            f.write(solution_text(pts))
    print(" ".join("%g,%g" % p for p in pts))


def main():
    try:
        run(sys.argv[1:])
    except UsageError as e:
        sys.stderr.write("stroke.py: %s (tools/stroke.py --help for usage)\n" % e)
        sys.exit(2)


if __name__ == "__main__":
    main()
