#!/usr/bin/python3
"""Difficulty chart of a rating (the JSON of `wallbreak --rate --out FILE` or tools/rate_all.sh).

    tools/rating_chart.py rating.json chart.png

Top: for each stage (columns) and stroke family (rows), the share of its strokes that win,
with wins/tries written in the cell; the rules of the difficulty curve that a stage breaks are
marked under its column. Middle: the random strokes' win rate per stage, against the 1 % line
that holds from stage 15 on. Bottom (when the rating ran the search, `--search`): the search's
plays to its first win per stage, the stage's measured difficulty; a hatched bar is a stage the
search did not beat (its height: all the plays it tried).

Needs Debian's python3-matplotlib (apt-get install python3-matplotlib), hence Debian's python
(/usr/bin/python3) in the first line rather than whichever python3 is first on the PATH.
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.colors import LinearSegmentedColormap  # noqa: E402

FAMILIES = [
    ("line", "straight lines"),
    ("circle1", "circle, one target"),
    ("circle2", "circle, two targets"),
    ("circleAll", "circle, all targets"),
    ("rect", "rectangles"),
    ("u", "U shapes"),
    ("zigzag", "zig-zags"),
    ("random", "random curves"),
    ("walkerLoop", "loops round walkers"),
    ("walkerRect", "rectangles round walkers"),
    ("dashes", "dashes before walkers"),
    ("arcs", "arcs before walkers"),
    ("cups", "cups facing walkers"),
    ("solutionPart", "parts of the solution"),
]


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[1]) as f:
        doc = json.load(f)
    stages = sorted(doc.get("stages", []), key=lambda e: e.get("stage", 0))
    if not stages:
        sys.exit(argv[1] + ": no stages")
    n = len(stages)
    share = [[None] * n for _ in FAMILIES]
    text = [[""] * n for _ in FAMILIES]
    for j, e in enumerate(stages):
        fams = e.get("families", {})
        for i, (key, _) in enumerate(FAMILIES):
            f = fams.get(key)
            if f and f.get("tries", 0) > 0:
                share[i][j] = f["wins"] / f["tries"]
                text[i][j] = "%d/%d" % (f["wins"], f["tries"])

    searched = any("search" in e for e in stages)
    rows = 3 if searched else 2
    fig, axes = plt.subplots(rows, 1, figsize=(max(8, 0.62 * n + 3), 10.5 if searched else 8.5),
                             gridspec_kw={"height_ratios": [3.6, 1.3, 1.3][:rows]})
    top, bottom = axes[0], axes[1]
    cmap = LinearSegmentedColormap.from_list("rate", ["#f4f4f0", "#f2c14e", "#d1495b"])
    cmap.set_bad("#dddddd")
    grid = [[float("nan") if v is None else v for v in row] for row in share]
    top.imshow(grid, aspect="auto", cmap=cmap, vmin=0, vmax=1)
    for i in range(len(FAMILIES)):
        for j in range(n):
            if text[i][j]:
                top.text(j, i, text[i][j], ha="center", va="center", fontsize=6.5)
    top.set_yticks(range(len(FAMILIES)), [label for _, label in FAMILIES], fontsize=8)
    labels = []
    for e in stages:
        marks = ""
        if e.get("solution") != "Win":
            marks += "\nsol " + str(e.get("solution"))
        if e.get("tap") != "Lose":
            marks += "\ntap " + str(e.get("tap"))
        if e.get("breaks"):
            marks += "\n%d rule%s" % (len(e["breaks"]), "" if len(e["breaks"]) == 1 else "s")
        labels.append(str(e.get("stage")) + marks)
    top.set_xticks(range(n), labels, fontsize=7)
    top.tick_params(axis="x", top=True, labeltop=False)
    for j, e in enumerate(stages):
        if e.get("breaks"):
            top.get_xticklabels()[j].set_color("#b00020")
    top.set_title("Which simple strokes win, per stage (share of each family; grey: none tried)", fontsize=10)

    xs = list(range(n))
    rates = [100.0 * e.get("randomRate", 0.0) for e in stages]
    bottom.bar(xs, rates, color=["#d1495b" if e.get("stage", 0) >= 15 and r >= 1 else "#4f7cac"
                                 for e, r in zip(stages, rates)])
    bottom.axhline(1.0, color="#333333", linewidth=0.8, linestyle="--")
    bottom.set_yscale("symlog", linthresh=1)
    bottom.set_ylim(0, 100)
    bottom.set_yticks([0, 1, 10, 100], ["0", "1 %", "10 %", "100 %"], fontsize=7)
    bottom.set_xlim(-0.5, n - 0.5)
    bottom.set_xticks(xs, [str(e.get("stage")) for e in stages], fontsize=7)
    bottom.set_ylabel("random wins %", fontsize=8)
    bottom.set_xlabel("stage", fontsize=8)
    if searched:
        ax = axes[2]
        heights, hatches = [], []
        for e in stages:
            r = e.get("search")
            if r is None:
                heights.append(0)
                hatches.append("")
            elif r.get("playsToFirstWin", -1) >= 0:
                heights.append(r["playsToFirstWin"])
                hatches.append("")
            else:
                heights.append(r.get("plays", 0))
                hatches.append("//")
        bars = ax.bar(xs, heights, color=["#d1495b" if h and not hatch and e.get("stage", 0) >= 8 and h < 10 else "#4f7cac"
                                          for e, h, hatch in zip(stages, heights, hatches)])
        for bar, hatch in zip(bars, hatches):
            if hatch:
                bar.set_hatch(hatch)
                bar.set_facecolor("#2e4a66")
        ax.set_yscale("symlog", linthresh=1)
        ax.set_xlim(-0.5, n - 0.5)
        ax.set_xticks(xs, [str(e.get("stage")) + ("b" if e.get("breather") else "") for e in stages], fontsize=7)
        ax.set_ylabel("search: plays\nto first win", fontsize=8)
        ax.set_xlabel("stage (b: breather; hatched: no win found in that many plays)", fontsize=8)
    quick = " (quick)" if doc.get("quick") else ""
    fig.suptitle("Wallbreak difficulty%s: seed %s" % (quick, doc.get("seed", "?")), fontsize=11)
    fig.tight_layout()
    fig.savefig(argv[2], dpi=110)
    print("rating_chart: wrote " + argv[2])


if __name__ == "__main__":
    main(sys.argv)
