#!/usr/bin/python3
"""The Endless pack's difficulty curve (assets/endless/pack.json, made by tools/make_pack.py).

    tools/pack_chart.py [assets/endless/pack.json] [docs/endless_difficulty.png]

Top: each stage's measured difficulty (the search's plays to its first win, log scale) in pack
order, coloured by the newest element it uses, with the running median over 15 stages; a mark
where each element first appears. Bottom: how many stages use each element.

Needs Debian's python3-matplotlib, hence /usr/bin/python3 in the first line.
"""
import json
import os
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pack import element_order  # noqa: E402

COLOURS = {"walker": "#4c72b0", "block": "#8c8c8c", "water": "#64b5cd", "gate": "#c44e52",
           "aroundWalker": "#55a868", "movingVase": "#dd8452"}


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "endless", "pack.json")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "endless_difficulty.png")
    with open(src) as f:
        pack = json.load(f)
    order = element_order()
    rank = {e: i for i, e in enumerate(order)}
    stages = pack["stages"]
    xs = list(range(1, len(stages) + 1))
    ds = [s["difficulty"] for s in stages]
    newest = [max(s["elements"], key=lambda e: rank[e]) for s in stages]
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(12, 7), gridspec_kw={"height_ratios": [3, 1]})
    top.bar(xs, ds, color=[COLOURS.get(e, "k") for e in newest], width=1.0)
    half = 7
    median = [statistics.median(ds[max(0, i - half):i + half + 1]) for i in range(len(ds))]
    top.plot(xs, median, color="black", linewidth=1.5, label="running median (15 stages)")
    top.set_yscale("log")
    top.set_xlim(0.5, len(stages) + 0.5)
    top.set_ylabel("search plays to first win")
    top.set_title("Endless pack (seed %d, %d stages): measured difficulty in pack order" % (pack["seed"], len(stages)))
    seen = set()
    for x, s in zip(xs, stages):
        for e in s["elements"]:
            if e not in seen:
                seen.add(e)
                top.axvline(x - 0.5, color=COLOURS.get(e, "k"), linestyle=":", linewidth=1)
                top.text(x, max(ds) * 1.1, e, rotation=90, va="top", fontsize=8, color=COLOURS.get(e, "k"))
    for e in order:
        top.bar([0], [0], color=COLOURS.get(e, "k"), label="newest: " + e)
    top.legend(fontsize=7, loc="lower right", ncol=2)
    counts = [sum(e in s["elements"] for s in stages) for e in order]
    bottom.barh(order, counts, color=[COLOURS.get(e, "k") for e in order])
    bottom.set_xlabel("stages using the element (in the order the hand-made stages teach them, top to bottom)")
    bottom.invert_yaxis()
    fig.tight_layout()
    fig.savefig(out, dpi=80)
    print("pack_chart: %s" % os.path.relpath(out, ROOT))


if __name__ == "__main__":
    main()
