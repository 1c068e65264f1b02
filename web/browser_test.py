#!/usr/bin/python3
"""The page in a real browser: headless Chromium (WebGL 2 on SwiftShader) driven through the
DevTools protocol, with touches sent by Input.dispatchTouchEvent as a phone's would arrive.

    browser_test.py PAGE_DIR [--check-dir DIR] [--desktop-replay LINK] [--screenshot FILE] [--figures FILE]

On a phone-sized view (360 x 640 CSS pixels at a pixel ratio of 2) with a fresh profile it checks:
  1. the page loads and draws its first frame, on the device's pixels;
  2. stage 1 is won by its solution stroke drawn with one finger while a second finger touches
     down and moves elsewhere (a second finger does not draw): the page's log shows "Stage Clear!";
     the sound, suspended until then, runs once that finger lifts;
  3. a reload opens stage 2: the progress was kept in the browser's storage; a hidden tab pauses
     the game, which saves;
  4. the Sound button mutes (nothing is heard after it), and a tap on stage 2 loses it
     ("Stage Game Over!");
  5. turned to landscape, the screen follows (its size turns round);
  6. replays in the page's address: the result screen's Share after the stage 1 win hands out the
     page's address with the replay in its fragment; that address opened plays the replay to
     "Stage Clear!" and the caption says it went as played; with --desktop-replay, a stage 1 win
     recorded by the desktop program (a wallbreak://replay/ link) does the same in the page; a
     play whose record says it lost plays its stroke all the same and the caption says the
     results differ; a damaged fragment is refused on the page's log and stage 1 opens and plays
     as usual;
  7. with --check-dir (the platform check page, web/PlatformCheck.cpp): web requests through fetch
     (a file served, a missing one) and the share sheet handed a PNG file.
The page's navigator.vibrate and navigator.share are wrapped to record their calls (headless
Chromium has no vibrator or share sheet): the break of a target vibrates, the share gets the file.
It also measures the first frame after load and the main thread's busy time per second while
idle and while a finger draws (Performance.getMetrics). Prints one line per check and
"N passed, N failed"; exits non-zero on any failure.
"""
import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

HERE = os.path.dirname(os.path.abspath(__file__))

# Records the page's vibrations and shares (run before the page's own scripts).
RECORDERS = """(() => {
  window.vibrations = [];
  navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
  window.shared = null;
  navigator.canShare = (data) => true;
  navigator.share = (data) => {
    window.shared = {text: data.text,
                     files: (data.files || []).map(f => ({name: f.name, type: f.type, size: f.size}))};
    return Promise.resolve();
  };
})();"""
ROOT = os.path.dirname(HERE)


class Page:
    """One page target over the DevTools protocol: calls, and the events seen so far."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []  # the page's console lines, in order

    def _take(self, msg):
        if msg.get("method") == "Runtime.consoleAPICalled":
            args = msg["params"].get("args", [])
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in args)
            # Error lines (the program's error log, the browser's own errors) are marked.
            self.console.append(("ERROR " if msg["params"].get("type") == "error" else "") + text)
        elif msg.get("method") == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.console.append("EXCEPTION " + d.get("exception", {}).get("description", d.get("text", "")))

    def call(self, method, **params):
        self.next_id += 1
        my = self.next_id
        self.ws.send(json.dumps({"id": my, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._take(msg)

    def pump(self, seconds):
        """Takes in events for a while (the page runs meanwhile)."""
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return
            self.ws.settimeout(left)
            try:
                self._take(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                return
            finally:
                self.ws.settimeout(60)

    def eval(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expr}: {r['exceptionDetails'].get('text')}")
        return r["result"].get("value")

    def wait_for(self, expr, timeout, what):
        end = time.time() + timeout
        while time.time() < end:
            v = self.eval(expr)
            if v:
                return v
            self.pump(0.1)
        raise TimeoutError(f"{what}: not within {timeout} s")

    def wait_log(self, text, start, timeout):
        end = time.time() + timeout
        while time.time() < end:
            lines = self.eval("Module.logLines") or []
            if any(text in line for line in lines[start:]):
                return True
            self.pump(0.1)
        return False

    def log_count(self):
        return len(self.eval("(window.Module && Module.logLines) ? Module.logLines : []") or [])

    def touch(self, kind, points):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                               for i, (x, y) in points])

    def metrics(self):
        return {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def solution(stage):
    with open(os.path.join(ROOT, "assets", "scenes", f"stage{stage}.solution.json")) as f:
        return json.load(f)["points"]


def on_page(page, p):
    x = page.eval(f"Module._wallbreak_page_point({p[0]}, {p[1]}, {p[2]}, 0)")
    y = page.eval(f"Module._wallbreak_page_point({p[0]}, {p[1]}, {p[2]}, 1)")
    return (x, y)


def stroke(page, points, second_finger=None):
    """One finger along the points, two frames apart, then lifted; a second finger (a list of
    points) touches down after the first and moves along its own path meanwhile."""
    first = [on_page(page, p) for p in points]
    page.touch("touchStart", [(0, first[0])])
    page.pump(0.05)
    for i, pt in enumerate(first[1:]):
        fingers = [(0, pt)]
        if second_finger:
            j = min(i, len(second_finger) - 1)
            fingers.append((1, second_finger[j]))
            if i == 0:
                page.touch("touchStart", fingers)
                page.pump(0.035)
                continue
        page.touch("touchMove", fingers)
        page.pump(0.035)
    if second_finger:
        page.touch("touchEnd", [(0, first[-1])])  # the first lifts: one finger left
        page.pump(0.035)
    page.touch("touchEnd", [])


def text_point(page, text):
    return (page.eval(f"Module.ccall('wallbreak_text_point', 'number', ['string', 'number'], [{json.dumps(text)}, 0])"),
            page.eval(f"Module.ccall('wallbreak_text_point', 'number', ['string', 'number'], [{json.dumps(text)}, 1])"))


def tap(page, p):
    page.touch("touchStart", [(0, p)])
    page.pump(0.05)
    page.touch("touchEnd", [])


def press_share(page):
    """Presses the result screen's Share; returns the address in the shared text ('' if none)."""
    page.eval("window.shared = null")
    p = page.wait_for(f"(() => {{ const x = Module.ccall('wallbreak_text_point', 'number', ['string', 'number'], "
                      f"['Share', 0]); return isNaN(x) ? null : x; }})()", 10, "the Share button")
    tap(page, (p, text_point(page, "Share")[1]))
    shared = page.wait_for("window.shared", 10, "the share")
    text = shared.get("text") or ""
    return text.split("\t", 1)[1] if "\t" in text else ""


def fnv1a(text):
    h = 2166136261
    for c in text.encode():
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return f"{h:08x}"


def resigned(payload, **fields):
    """The payload with some fields changed (result, version, platform) and its check made again."""
    f = payload.rsplit("/", 1)[0].split("/")
    at = {"result": 3, "version": 7, "platform": 8}
    for name, value in fields.items():
        f[at[name]] = value
    body = "/".join(f)
    return body + "/" + fnv1a(body)


def caption(page):
    return page.eval("Module.ccall('wallbreak_replay_caption', 'string', [], [])") or ""


def open_address(page, address):
    """A fresh load of the page at `address` (a fragment alone would not reload it)."""
    page.call("Page.navigate", url="about:blank")
    page.pump(0.3)
    page.call("Page.navigate", url=address)
    page.wait_for("window.Module && Module.firstFrameAt", 120, "the first frame of " + address[:60])


def replay_checks(page, url, address, desktop, check):
    page.call("Emulation.setDeviceMetricsOverride", width=360, height=640, deviceScaleFactor=2, mobile=True,
              screenOrientation={"type": "portraitPrimary", "angle": 0})
    if not address:
        check("a replay address to open", False, "the Share gave none")
        return
    payload = address.split("#replay=", 1)[1]
    cases = [("the page's replay address plays the stage 1 win to Stage Clear!, as played", address, "as played")]
    if desktop:
        scheme = "wallbreak://replay/"
        if not desktop.startswith(scheme + "1/1/"):
            check("the desktop's replay link", False, desktop[:80])
        else:
            cases.append(("a stage 1 win recorded by the desktop program plays in the page to Stage Clear!, as played",
                          url + "#replay=" + desktop[len(scheme):], "as played"))
    cases += [
        ("a play whose record says it lost plays its stroke, and the screen says the results differ",
         url + "#replay=" + resigned(payload, result="lose", version="0.9.0", platform="linux-x86_64"),
         "but the play it records lost it (played on 0.9.0, linux-x86_64)"),
    ]
    for name, at, says in cases:
        open_address(page, at)
        playing = page.wait_log("Replay from the page's address: stage 1", 0, 30)
        won = page.wait_log("Stage Clear!", 0, 120)
        said = ""
        end = time.time() + 10
        while won and time.time() < end and says not in said:
            said = caption(page)
            page.pump(0.2)
        check(name, playing and won and says in said, f"caption '{said}'")

    # Damaged fragments: refused on the log, and stage 1 opens and is won by its stroke as usual.
    # (?stage=1: the progress is at stage 2 by now.)
    cut = url + "?stage=1#replay=" + payload[:-5]
    hostile = url + "?stage=1#replay=" + "1/1/7/win/9/x/0/v/p/" + "_".join(["1.0.0.0"] * 12000) + "/00000000"
    for name, at in (("a cut-short replay fragment", cut), ("a hostile replay fragment", hostile)):
        open_address(page, at)
        refused = page.wait_log("The replay in the page's address is refused (replay link: ", 0, 30)
        loaded = page.wait_log("Loaded stage", 0, 30)
        page.pump(1.0)
        start = page.log_count()
        stroke(page, solution(1))
        won = page.wait_log("Stage Clear!", start, 60)
        lines = [x for x in page.eval("Module.logLines") if "refused" in x]
        check(name + " is refused on the page's log and the game plays on", refused and loaded and won,
              (lines[0] if lines else "no refusal logged")[:160])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("page_dir")
    ap.add_argument("--check-dir", help="the platform check page's folder")
    ap.add_argument("--desktop-replay", help="a replay link of a stage 1 win recorded by the desktop program")
    ap.add_argument("--screenshot", help="a PNG of the page after stage 1 is won")
    ap.add_argument("--figures", help="JSON file for the measured figures")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    args = ap.parse_args()
    if not os.path.exists(os.path.join(args.page_dir, "index.html")):
        sys.exit(f"browser_test: no index.html in {args.page_dir} (scripts/web.sh builds it)")

    work = tempfile.mkdtemp(prefix="wallbreak-browser-")
    server = chrome = None
    results = []
    figures = {}

    def check(name, ok, detail=""):
        results.append(ok)
        print(f"{'PASS' if ok else 'FAIL'}  {name}{(': ' + detail) if detail else ''}", flush=True)
        return ok

    page = None
    try:
        port = free_port()
        server = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), args.page_dir, str(port)],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        server.stdout.readline()  # the address: it listens
        chrome = subprocess.Popen([
            args.chromium, "--headless=new", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--disable-dev-shm-usage",
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--remote-debugging-port=0",
            f"--user-data-dir={work}/profile", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "chromium.log"), "w"))
        port_file = os.path.join(work, "profile", "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            time.sleep(0.1)
        devtools = int(open(port_file).read().split("\n")[0])
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{devtools}/json/list"))
        ws_url = next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")
        page = Page(ws_url)
        for domain in ("Runtime", "Page", "Performance"):
            page.call(f"{domain}.enable")
        page.call("Emulation.setDeviceMetricsOverride", width=360, height=640, deviceScaleFactor=2, mobile=True,
                  screenOrientation={"type": "portraitPrimary", "angle": 0})
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=RECORDERS)
        url = f"http://127.0.0.1:{port}/"

        # 1. Load and first frame.
        page.call("Page.navigate", url=url)
        page.wait_for("window.Module && Module.firstFrameAt", 120, "the first frame")
        first = page.eval("Module.firstFrameAt")
        figures["first_frame_ms"] = round(first)
        size = (page.eval("Module._wallbreak_screen_size(0)"), page.eval("Module._wallbreak_screen_size(1)"))
        check("the page draws its first frame on the device's pixels", size == (720, 1280),
              f"{first:.0f} ms after navigation; screen {size[0]} x {size[1]}")
        loaded = page.wait_log("Loaded stage", 0, 30)
        fresh = not any("Progress: continuing" in line for line in page.eval("Module.logLines"))
        check("stage 1 opens on a fresh profile", loaded and fresh)
        page.pump(1.0)  # past the first moments in which a press never draws

        # Main-thread time while idle: busy seconds per second over three seconds.
        m0 = page.metrics()
        page.pump(3.0)
        m1 = page.metrics()
        figures["idle_main_thread_per_s"] = round((m1["TaskDuration"] - m0["TaskDuration"]) / 3.0, 3)

        # 2. Stage 1 with its solution; a second finger meanwhile.
        audio = "(Module.wbAudio ? Module.wbAudio.ctx.state : 'none')"
        before = page.eval(audio)
        start = page.log_count()
        w, h = 360, 640
        second = [(w * 0.8, h * 0.2 + 8 * i) for i in range(30)]
        m0 = page.metrics()
        t0 = time.time()
        stroke(page, solution(1), second_finger=second)
        t1 = time.time()
        m1 = page.metrics()
        figures["drawing_main_thread_per_s"] = round((m1["TaskDuration"] - m0["TaskDuration"]) / (t1 - t0), 3)
        won = page.wait_log("Stage Clear!", start, 60)
        check("stage 1 is won by one finger's stroke while a second finger moves", won)
        after = page.eval(audio)
        heard = page.eval("Module.wbAudio ? Module.wbAudio.plays : 0")
        check("the sound starts when the first finger lifts", before == "suspended" and after == "running" and heard > 0,
              f"audio {before} before the first touch, {after} after it; {heard} sounds played")
        page.pump(1.5)  # fireworks
        if args.screenshot:
            shot = page.call("Page.captureScreenshot", format="png")
            with open(args.screenshot, "wb") as f:
                f.write(base64.b64decode(shot["data"]))
        share_address = press_share(page)
        check("the Share text carries the page's address with the replay in its fragment",
              share_address.startswith(url + "#replay=1/1/"), share_address[:100])

        # 3. Reload: the progress is kept.
        page.call("Page.reload", ignoreCache=True)
        page.pump(0.5)
        page.wait_for("window.Module && Module.firstFrameAt", 120, "the first frame after the reload")
        check("after a reload the game continues at stage 2 (progress kept)", page.wait_log("Progress: continuing at stage2", 0, 30))
        page.pump(1.0)

        # A hidden tab pauses the game, which saves; the store is written back to the browser.
        syncs = page.eval("Module.storeSyncs || 0")
        start = page.log_count()
        page.eval("""(() => {
            Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
            Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
            document.dispatchEvent(new Event('visibilitychange'));
            return true; })()""")
        page.pump(0.5)
        saved = page.eval("Module.storeSyncs || 0") > syncs
        page.eval("""(() => {
            delete document.hidden; delete document.visibilityState;
            document.dispatchEvent(new Event('visibilitychange'));
            return true; })()""")
        page.pump(0.5)
        check("a hidden tab pauses the game and its data is saved to the browser", saved,
              f"store written {page.eval('Module.storeSyncs || 0') - syncs} time(s)")

        # The Sound button mutes: nothing is heard from then on.
        button = (page.eval("Module.ccall('wallbreak_text_point', 'number', ['string', 'number'], ['Sound on', 0])"),
                  page.eval("Module.ccall('wallbreak_text_point', 'number', ['string', 'number'], ['Sound on', 1])"))
        page.touch("touchStart", [(0, button)])
        page.pump(0.05)
        page.touch("touchEnd", [])
        page.pump(0.6)  # past the moments after a button press in which a press never draws
        muted = page.eval("!isNaN(Module.ccall('wallbreak_text_point', 'number', ['string', 'number'], ['Sound off', 0]))")
        plays_muted = page.eval("Module.wbAudio.plays")

        # 4. A tap loses stage 2.
        start = page.log_count()
        p = on_page(page, solution(2)[0])
        page.touch("touchStart", [(0, p)])
        page.pump(0.05)
        page.touch("touchEnd", [])
        check("a tap loses stage 2", page.wait_log("Stage Game Over!", start, 60))
        page.pump(0.5)
        plays_after = page.eval("Module.wbAudio.plays")
        check("the Sound button mutes: the loss is not heard", muted and plays_after == plays_muted,
              f"label 'Sound off': {muted}; {plays_after - plays_muted} sounds played while muted")
        vibrations = page.eval("window.vibrations")
        check("the break vibrates (navigator.vibrate)", bool(vibrations), f"calls {vibrations}")

        # 5. Rotation to landscape.
        page.call("Emulation.setDeviceMetricsOverride", width=640, height=360, deviceScaleFactor=2, mobile=True,
                  screenOrientation={"type": "landscapePrimary", "angle": 90})
        page.pump(1.0)
        size = (page.eval("Module._wallbreak_screen_size(0)"), page.eval("Module._wallbreak_screen_size(1)"))
        check("turned to landscape, the screen follows", size == (1280, 720), f"screen {size[0]} x {size[1]}")
        errors = [line for line in page.console if line.startswith(("EXCEPTION", "ERROR")) or "Aborted" in line]
        check("no errors on the page", not errors, "; ".join(errors[:3]))

        # 6. Replays in the page's address.
        replay_checks(page, url, share_address, args.desktop_replay, check)

        # 7. Web requests and the share sheet, on the platform check page.
        if args.check_dir:
            port2 = free_port()
            server2 = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), args.check_dir, str(port2)],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            try:
                server2.stdout.readline()
                start = len(page.console)
                page.call("Page.navigate", url=f"http://127.0.0.1:{port2}/")
                end = time.time() + 60
                while time.time() < end and not any("platform check done" in x for x in page.console[start:]):
                    page.pump(0.2)
                lines = page.console[start:]
                found = next((x for x in lines if x.startswith("fetch index.html:")), "")
                missing = next((x for x in lines if x.startswith("fetch no-such-file:")), "")
                check("a web request fetches a served file", found.startswith("fetch index.html: Success 200"), found)
                check("a missing file is a protocol error naming the address",
                      missing.startswith("fetch no-such-file: ProtocolError 404") and "no-such-file" in missing[20:],
                      missing)
                shared = page.eval("window.shared")
                files = (shared or {}).get("files", [])
                check("the share sheet gets the text and the PNG file",
                      bool(shared) and shared.get("text") == "Text" and len(files) == 1 and
                      files[0]["type"] == "image/png" and files[0]["size"] > 0, json.dumps(shared))
            finally:
                server2.terminate()
                server2.wait(10)
    except Exception as e:  # a step that could not run at all fails the test, saying where
        check("the browser run", False, f"{type(e).__name__}: {e}")
    finally:
        if page is not None and any(not r for r in results):
            print("page log (last lines):\n  " + "\n  ".join(page.console[-30:]))
        for p in (chrome, server):
            if p:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(work, ignore_errors=True)
    if args.figures:
        with open(args.figures, "w") as f:
            json.dump(figures, f, indent=1)
    print("figures: " + json.dumps(figures))
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
