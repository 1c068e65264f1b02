#!/usr/bin/env python3
"""Plays stages through the real game flow with stage_probe --game: the stored solution, the
solution shifted by 0.5 in +x, -x, +z and -z, and a tap (its first point). A stage passes when the
solution and every shift win and the tap loses.

    python3 tools/stage_check.py [-j JOBS] [--probe PATH] [N ...]     (default: every stage)
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.environ.get("QUORVEL_ASSETS", os.path.join(ROOT, "assets"))
SHIFTS = [("+x", 0.5, 0), ("-x", -0.5, 0), ("+z", 0, 0.5), ("-z", 0, -0.5)]


def stages():
    with open(os.path.join(ASSETS, "project.json")) as f:
        return [int(s[5:]) for s in json.load(f)["scenes"] if re.fullmatch(r"stage\d+", s)]


def solution(n):
    with open(os.path.join(ASSETS, "scenes", "stage%d.solution.json" % n)) as f:
        return [(p[0], p[2]) for p in json.load(f)["points"]]


def play(probe, n, pts):
    text = " ".join("%.3f,%.3f" % p for p in pts)
    out = subprocess.run([probe, str(n), "--game", text], capture_output=True, text=True).stdout
    first = out.splitlines()[0] if out else "no output"
    return first.split()[1] if len(first.split()) > 1 else first


def check(probe, n):
    pts = solution(n)
    plays = [("solution", pts)] + [(name, [(x + dx, z + dz) for x, z in pts]) for name, dx, dz in SHIFTS]
    plays.append(("tap", pts[:1] + [pts[0]]))
    results = {name: play(probe, n, p) for name, p in plays}
    ok = all(results[k] == "Win" for k, _ in plays[:-1]) and results["tap"] == "Lose"
    return n, ok, results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-j", type=int, default=4)
    ap.add_argument("--probe", default=os.path.join(ROOT, "build/test/tests/game/stage_probe"))
    ap.add_argument("stages", nargs="*", type=int)
    a = ap.parse_args()
    todo = a.stages or stages()
    bad = 0
    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        for n, ok, r in pool.map(lambda n: check(a.probe, n), todo):
            bad += not ok
            print("stage%-3d %s  %s" % (n, "ok  " if ok else "FAIL", " ".join("%s=%s" % kv for kv in r.items())))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
