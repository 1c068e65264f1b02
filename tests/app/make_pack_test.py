#!/usr/bin/env python3
"""tools/make_pack.py on a made-up folder of candidates' results (no plays): the pack is the
first COUNT certified candidates in seed order, ordered by difficulty with each element first
met in the order the hand-made stages teach them; files left from a bigger pack go; --check
accepts the written pack and refuses one out of order.

    make_pack_test.py ROOT
"""
import json
import os
import subprocess
import sys
import tempfile

root = sys.argv[1]
tool = os.path.join(root, "tools", "make_pack.py")
sys.path.insert(0, os.path.join(root, "tools"))
import make_pack  # noqa: E402

order = make_pack.element_order()
newer = order[3]  # an element taught after the first three
# (accepted, difficulty, elements) for the candidates in seed order.
cases = [(True, 50, ["walker", order[1]]), (False, 0, []), (True, 5, ["walker"]), (True, 3, ["walker", newer]),
         (True, 1, ["walker", order[1]]), (True, 2, ["walker"])]
failures = []
with tempfile.TemporaryDirectory() as tmp:
    work, out = os.path.join(tmp, "work"), os.path.join(tmp, "out")
    os.makedirs(work)
    os.makedirs(out)
    open(os.path.join(out, "endless9.json"), "w").write("{}\n")  # from a bigger pack
    for i, (ok, difficulty, elements) in enumerate(cases):
        seed = make_pack.candidate_seed(7, i)
        result = {"seed": seed, "accepted": ok, "reason": "" if ok else "familyWins", "seconds": 2.0}
        open(os.path.join(work, "candidate%d.result.json" % seed), "w").write(json.dumps(result))
        if ok:
            info = {"name": "C%d" % i, "idea": "-", "difficulty": difficulty, "elements": elements, "seed": seed}
            open(os.path.join(work, "candidate%d.info.json" % seed), "w").write(json.dumps(info) + "\n")
            open(os.path.join(work, "candidate%d.json" % seed), "w").write('{"objects": []}\n')
            open(os.path.join(work, "candidate%d.solution.json" % seed), "w").write('{"points": []}\n')
    run = [sys.executable, tool, "--seed", "7", "--count", "4", "--work", work, "--out", out, "--binary", "/bin/true"]
    p = subprocess.run(run, capture_output=True, text=True)
    if p.returncode != 0:
        failures.append("make_pack exited %d: %s" % (p.returncode, p.stderr))
    else:
        pack = json.load(open(os.path.join(out, "pack.json")))
        names = [s["name"] for s in pack["stages"]]
        # The easiest first, but the stage with the newer element only once those before it came.
        if names != ["C4", "C2", "C0", "C3"]:
            failures.append("pack order %s, expected C4 C2 C0 C3" % names)
        if pack["count"] != 4 or pack["seed"] != 7 or pack["version"] != 1:
            failures.append("pack.json header %s" % {k: pack[k] for k in ("version", "seed", "count")})
        if os.path.exists(os.path.join(out, "endless9.json")):
            failures.append("endless9.json of an older pack was left")
        if "rejected, familyWins" not in p.stdout:
            failures.append("no rejection count printed: %s" % p.stdout)
        summary = json.load(open(os.path.join(work, "summary.json")))
        if summary["candidates"] != 5 or summary["certified"] != 4 or summary["rejected"]["familyWins"]["count"] != 1:
            failures.append("summary %s" % summary)
        check = [sys.executable, tool, "--check", "--out", out]
        if subprocess.run(check, capture_output=True).returncode != 0:
            failures.append("--check refuses the pack it wrote")
        pack["stages"][0], pack["stages"][1] = pack["stages"][1], pack["stages"][0]
        for n, s in enumerate(pack["stages"], 1):
            os.replace(os.path.join(out, s["scene"] + ".info.json"), os.path.join(out, "x%d" % n))
            s["scene"] = "endless%d" % n
        for n in range(1, 5):
            os.replace(os.path.join(out, "x%d" % n), os.path.join(out, "endless%d.info.json" % n))
        open(os.path.join(out, "pack.json"), "w").write(json.dumps(pack))
        if subprocess.run(check, capture_output=True).returncode != 1:
            failures.append("--check accepts a pack out of order")
for f in failures:
    print(f)
print("make_pack_test: %s" % ("ok" if not failures else "%d failures" % len(failures)))
sys.exit(1 if failures else 0)
