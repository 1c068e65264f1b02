#!/usr/bin/env bash
# The game as a web page (WebAssembly, Debian's emscripten): installs the Debian packages that are
# missing, takes Bullet 3.24 and Recast 1.5.1 from the upstream releases in QUORVEL_THIRD_PARTY
# (default: ../shared/third_party beside the repository), checks them against its SHA256SUMS,
# and builds the page into build/web/ (index.html, index.js, index.wasm, index.data) and the
# command-line program for node into build/web-cmake/app/wallbreak.js.
#
#   scripts/web.sh                 build, print where the page is
#   scripts/web.sh --serve [PORT]  build, then serve build/web on 127.0.0.1:PORT (default 8080)
#   scripts/web.sh --tests         build the node test programs too (scripts/web-test.sh runs them)
#
# Without the releases it builds nothing, says why in one line and exits with status 2.
# JOBS=N builds with N jobs (default: every core).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
serve="" port=8080 tests=OFF
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1; if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port="$2"; shift; fi ;;
    --tests) tests=ON ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$1' (see --help)" >&2; exit 1 ;;
  esac
  shift
done

PACKAGES=(
  emscripten cmake ninja-build python3 nodejs googletest libglm-dev nlohmann-json3-dev libstb-dev
  fonts-dejavu-core chromium python3-websocket
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
# A Node.js from outside Debian (NodeSource) counts for Debian's nodejs.
if command -v node >/dev/null 2>&1; then
  for i in "${!missing[@]}"; do [ "${missing[$i]}" = nodejs ] && unset 'missing[i]'; done
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "web.sh: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
      echo "web.sh: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; fi
  fi
  log="$(mktemp)"
  if ! { $SUDO apt-get update -o DPkg::Lock::Timeout=600 &&
         $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
           -o DPkg::Lock::Timeout=600 "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "web.sh: installing packages failed (full log: $log)" >&2
    exit 1
  fi
  rm -f "$log"
fi

# The upstream releases, checked before anything of them is unpacked or compiled.
third="${QUORVEL_THIRD_PARTY:-$here/../shared/third_party}"
# A git worktree elsewhere finds the folder beside its main clone.
if [ -z "${QUORVEL_THIRD_PARTY:-}" ] && [ ! -d "$third" ]; then
  common="$(git -C "$here" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)"
  if [ -n "$common" ] && [ -d "$(dirname "$common")/../shared/third_party" ]; then
    third="$(cd "$(dirname "$common")/../shared/third_party" && pwd)"
  fi
fi
releases=(bullet3-3.24 recastnavigation-1.5.1)
for r in "${releases[@]}"; do
  if [ ! -f "$third/$r.tar.gz" ] || [ ! -f "$third/SHA256SUMS" ]; then
    echo "web build skipped: $third has no $r.tar.gz with SHA256SUMS (set QUORVEL_THIRD_PARTY to the folder of the upstream releases)"
    exit 2
  fi
done
build="$here/build/web-cmake"
sources="$build/sources"
mkdir -p "$sources"
for r in "${releases[@]}"; do
  want="$(awk -v f="$r.tar.gz" '$2 == f || $2 == "*" f {print $1}' "$third/SHA256SUMS")"
  got="$(sha256sum "$third/$r.tar.gz" | cut -d' ' -f1)"
  if [ -z "$want" ] || [ "$want" != "$got" ]; then
    echo "web.sh: $third/$r.tar.gz does not match its checksum in $third/SHA256SUMS (${want:-none listed}, got $got)" >&2
    exit 1
  fi
  if [ "$(cat "$sources/$r.sha256" 2>/dev/null)" != "$got" ]; then
    rm -rf "${sources:?}/$r"
    tar -xzf "$third/$r.tar.gz" -C "$sources"
    echo "$got" >"$sources/$r.sha256"
  fi
done

# Debian's emscripten: its prebuilt system libraries (the frozen cache) are used as they are.
# Its JavaScript tools need acorn from Debian's node modules, whichever Node.js runs them.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
start=$(date +%s)
emcmake cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQUORVEL_WEB_SOURCES="$sources" -DQUORVEL_WEB_PAGE_DIR="$here/build/web" \
  -DQUORVEL_BUILD_TESTS="$tests" -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_WARNINGS_AS_ERRORS=ON >/dev/null
targets=(wallbreak_page wallbreak)
if [ "$tests" = ON ]; then targets=(all); fi
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
echo "web build: $here/build/web/index.html ($(( $(date +%s) - start )) s); node program: $build/app/wallbreak.js"

if [ -n "$serve" ]; then
  echo "serving $here/build/web at http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 "$here/web/serve.py" "$here/build/web" "$port"
fi
