#!/usr/bin/env python3
"""Makes the Endless pack: certified stages from a seed, in parallel processes of the game.

    python3 tools/make_pack.py [--count 200] [--seed 1] [-j 6] [--work build/endless] [--out assets/endless]

Each process runs `wallbreak --generate` on a run of candidate seeds; every candidate leaves a
result file in the work folder (and its stage files when certified), so a killed run started
again continues where it stopped. The pack is the first COUNT certified candidates in seed
order (the same whatever the number of processes or how often the run was stopped), ordered by
measured difficulty (the search's plays to its first win) with each element first met in the
order the hand-made stages teach them, and written to the out folder as endlessN.json,
endlessN.info.json, endlessN.solution.json and pack.json. The rejections by reason and the
certified stages per CPU-minute go to the standard output and WORK/summary.json.

    python3 tools/make_pack.py --check [--out assets/endless]

checks a written pack instead: its files are all there, named as pack.json says, each info
file's fields match pack.json, and the order keeps the rules above (exit 1 when not).
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.environ.get("QUORVEL_ASSETS", os.path.join(ROOT, "assets"))
ELEMENTS = ["walker", "aroundWalker", "water", "movingVase", "gate", "block"]


def element_order():
    """The elements in the order the hand-made stages of the build list first use them."""
    with open(os.path.join(ASSETS, "project.json")) as f:
        scenes = [s for s in json.load(f)["scenes"] if re.fullmatch(r"stage\d+", s)]
    order = ["walker"]
    for name in scenes:
        with open(os.path.join(ASSETS, "scenes", name + ".json")) as f:
            objects = json.load(f)["objects"]
        for o in objects:
            types = {c.get("type") for c in o.get("components", [])}
            found = []
            if o.get("tag") == "Movable":
                found.append("aroundWalker" if "WallAvoider" in types else "walker")
            if "Water" in types:
                found.append("water")
            if "MovingVase" in types:
                found.append("movingVase")
            if "TimedGate" in types:
                found.append("gate")
            if "NavMeshObstacle" in types:
                found.append("block")
            order += [e for e in found if e not in order]
    return order + [e for e in ELEMENTS if e not in order]


def ordered(stages, order):
    """By difficulty (then seed), each element first met after those taught before it: the
    easiest stage whose newest element is at most the next one to teach comes next."""
    rank = {e: i for i, e in enumerate(order)}
    left = sorted(stages, key=lambda s: (s["difficulty"], s["seed"]))
    out, taught = [], 0
    while left:
        newest = [max(rank[e] for e in s["elements"]) for s in left]
        pick = next((i for i, n in enumerate(newest) if n <= taught + 1), None)
        if pick is None:  # nothing teaches the next element: go on with the least new one
            taught = min(newest)
            continue
        taught = max(taught, newest[pick])
        out.append(left.pop(pick))
    return out


def candidate_seed(pack_seed, i):
    return (pack_seed * 1000003 + i) % (1 << 32)


def read_result(work, seed):
    try:
        with open(os.path.join(work, "candidate%d.result.json" % seed)) as f:
            return json.load(f)
    except (FileNotFoundError, json.JSONDecodeError):
        return None


def certified_prefix(work, pack_seed, count):
    """The first `count` accepted candidates in seed order and the results before them, or None
    while some seed before the count-th acceptance has no result yet."""
    accepted, results, i = [], [], 0
    while len(accepted) < count:
        r = read_result(work, candidate_seed(pack_seed, i))
        if r is None:
            return None, results
        results.append(r)
        if r["accepted"]:
            accepted.append(r)
        i += 1
    return accepted, results


def generate(a):
    os.makedirs(a.work, exist_ok=True)
    lock = threading.Lock()
    state = {"next": 0, "failed": 0}

    def chunks():
        while True:
            with lock:
                done, _ = certified_prefix(a.work, a.seed, a.count)
                if done is not None or state["failed"] > 3 or state["next"] >= a.max_candidates:
                    return
                i = state["next"]
                state["next"] += a.chunk
            first = candidate_seed(a.seed, i)
            if all(read_result(a.work, candidate_seed(a.seed, i + k)) for k in range(a.chunk)):
                continue
            yield first

    def run(first):
        cmd = [a.binary, "--generate", "--seed", str(first), "--count", str(a.chunk), "--dir", a.work,
               "--band", a.band]
        p = subprocess.run(cmd, capture_output=True, text=True)
        if p.returncode != 0:
            with lock:
                state["failed"] += 1
            sys.stderr.write("make_pack: %s exited %d: %s\n" % (" ".join(cmd), p.returncode, p.stderr.strip()))
        elif a.verbose:
            sys.stdout.write(p.stdout)
        return p.returncode

    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        running = set()
        for first in chunks():
            running.add(pool.submit(run, first))
            if len(running) >= a.jobs:
                finished, running = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
                report_progress(a)
        concurrent.futures.wait(running)
    accepted, results = certified_prefix(a.work, a.seed, a.count)
    if accepted is None:
        sys.stderr.write("make_pack: stopped with %d certified of %d asked\n"
                         % (sum(r["accepted"] for r in results), a.count))
        return 1
    write_pack(a, accepted)
    summary(a, results)
    return 0


def report_progress(a):
    _, results = certified_prefix(a.work, a.seed, a.count)
    sys.stdout.write("make_pack: %d candidates in seed order, %d certified\n"
                     % (len(results), sum(r["accepted"] for r in results)))
    sys.stdout.flush()


def write_pack(a, accepted):
    os.makedirs(a.out, exist_ok=True)
    stages = []
    for r in accepted:
        with open(os.path.join(a.work, "candidate%d.info.json" % r["seed"])) as f:
            info = json.load(f)
        stages.append({"seed": r["seed"], "difficulty": info["difficulty"], "elements": info["elements"],
                       "name": info["name"]})
    listing = []
    keep = {"pack.json"}
    for n, s in enumerate(ordered(stages, element_order()), 1):
        for ending in (".json", ".info.json", ".solution.json"):
            with open(os.path.join(a.work, "candidate%d%s" % (s["seed"], ending))) as f:
                text = f.read()
            name = "endless%d%s" % (n, ending)
            keep.add(name)
            put(os.path.join(a.out, name), text)
        listing.append({"scene": "endless%d" % n, "name": s["name"], "difficulty": s["difficulty"],
                        "elements": s["elements"]})
    pack = {"version": 1, "seed": a.seed, "count": len(listing), "stages": listing}
    put(os.path.join(a.out, "pack.json"), json.dumps(pack, indent=1) + "\n")
    for name in os.listdir(a.out):
        if re.fullmatch(r"endless\d+(\.info|\.solution)?\.json", name) and name not in keep:
            os.remove(os.path.join(a.out, name))
    print("make_pack: %d stages written to %s" % (len(listing), os.path.relpath(a.out, ROOT)))


def put(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path + ".new", "w") as f:
        f.write(text)
    os.replace(path + ".new", path)


def summary(a, results):
    reasons = {}
    for r in results:
        if not r["accepted"]:
            reasons[r["reason"]] = reasons.get(r["reason"], 0) + 1
    rejected = sum(reasons.values())
    cpu = sum(r["seconds"] for r in results)
    accepted = len(results) - rejected
    doc = {"seed": a.seed, "candidates": len(results), "certified": accepted, "processSeconds": round(cpu, 1),
           "certifiedPerProcessMinute": round(accepted / (cpu / 60), 3) if cpu else 0,
           "rejected": {k: {"count": v, "share": round(v / rejected, 3)} for k, v in sorted(reasons.items())}}
    with open(os.path.join(a.work, "summary.json"), "w") as f:
        f.write(json.dumps(doc, indent=1) + "\n")
    print("make_pack: %d candidates, %d certified in %.0f process-seconds: %.2f certified stages per process-minute"
          % (len(results), accepted, cpu, doc["certifiedPerProcessMinute"]))
    for k, v in sorted(reasons.items(), key=lambda kv: -kv[1]):
        print("  rejected, %-14s %5d  %5.1f %%" % (k, v, 100.0 * v / rejected))


def check(a):
    problems = []
    with open(os.path.join(a.out, "pack.json")) as f:
        pack = json.load(f)
    if pack.get("version") != 1 or pack.get("count") != len(pack.get("stages", [])):
        problems.append("pack.json: version 1 and count = the number of stages expected")
    stages = []
    for n, s in enumerate(pack["stages"], 1):
        if s["scene"] != "endless%d" % n:
            problems.append("pack.json: stage %d is named %s" % (n, s["scene"]))
        for ending in (".json", ".info.json", ".solution.json"):
            if not os.path.exists(os.path.join(a.out, s["scene"] + ending)):
                problems.append("%s%s: missing" % (s["scene"], ending))
        try:
            with open(os.path.join(a.out, s["scene"] + ".info.json")) as f:
                info = json.load(f)
        except FileNotFoundError:
            continue
        for k in ("name", "difficulty", "elements"):
            if info.get(k) != s.get(k):
                problems.append("%s.info.json: %s is %r, pack.json says %r" % (s["scene"], k, info.get(k), s.get(k)))
        stages.append({"seed": info.get("seed"), "difficulty": info["difficulty"], "elements": info["elements"],
                       "name": info["name"]})
    if [s["seed"] for s in ordered(stages, element_order())] != [s["seed"] for s in stages]:
        problems.append("pack.json: not in the order of difficulty and elements")
    for p in problems:
        print(p)
    print("make_pack --check: %d stages, %s" % (len(pack["stages"]), "ok" if not problems else "%d problems"
                                                % len(problems)))
    return 1 if problems else 0


def main():
    ap = argparse.ArgumentParser(prog="tools/make_pack.py", description=__doc__.split("\n\n")[0])
    ap.add_argument("--count", type=int, default=200, help="certified stages in the pack (default 200)")
    ap.add_argument("--seed", type=int, default=1, help="the pack's seed (default 1)")
    ap.add_argument("-j", "--jobs", type=int, default=6, help="processes at once (default 6)")
    ap.add_argument("--chunk", type=int, default=4, help="candidates per process run (default 4)")
    ap.add_argument("--band", default="3:300", help="the measured difficulty asked for, LO:HI (default 3:300)")
    ap.add_argument("--max-candidates", type=int, default=20000, help="give up after this many (default 20000)")
    ap.add_argument("--work", default=os.path.join(ROOT, "build", "endless"), help="the candidates' folder")
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "endless"), help="where the pack goes")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "test", "app", "wallbreak"))
    ap.add_argument("--check", action="store_true", help="check the pack in --out instead of making one")
    ap.add_argument("-v", "--verbose", action="store_true", help="print every candidate's line")
    a = ap.parse_args()
    if a.check:
        return check(a)
    if not os.access(a.binary, os.X_OK):
        ap.error("no program at %s (build it, or give --binary)" % a.binary)
    return generate(a)


if __name__ == "__main__":
    sys.exit(main())
