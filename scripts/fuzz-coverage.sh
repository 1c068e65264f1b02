#!/usr/bin/env bash
# Source-based coverage (clang 14) of the fuzz targets over their kept corpora (fuzz/corpus/):
# each target is built with coverage instrumentation, runs every kept input once, and
# llvm-cov-14 reports the lines and functions reached in the sources that target is about
# (the loaders, the image operations, ...). Functions no input reaches are listed by name.
#
# Usage: scripts/fuzz-coverage.sh [target ...]      (default: every target with a corpus)
# Writes build/fuzz-coverage/<target>.txt (per-file and per-function tables), an HTML view in
# build/fuzz-coverage/<target>/, and the summary build/fuzz-coverage/summary.txt.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/fuzz-cov"
out="$here/build/fuzz-coverage"
jobs="${FUZZ_BUILD_JOBS:-4}"
flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$here/fuzz/corpus" && ls)
fi
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null

# The sources each target is meant to reach.
sources() {
  case "$1" in
  fuzz_scene_loader) echo engine/core/SceneBuilder.cpp engine/core/Settings.cpp engine/core/Registry.cpp ;;
  fuzz_mesh_loader) echo engine/mesh/MeshLoaders.cpp ;;
  fuzz_prefs) echo engine/core/Prefs.cpp ;;
  fuzz_image_decode) echo engine/render/Texture2D.cpp ;;
  fuzz_image_ops) echo toolkit/image/ColorUtil.cpp toolkit/image/Triangulator.cpp ;;
  fuzz_aes_decrypt) echo services/AES_Encription.cpp ;;
  fuzz_stroke) echo game/wall/MouseCheck.cpp game/wall/WallManager.cpp game/wall/WallMesh.cpp \
    game/wall/MeshBenderCustom.cpp game/wall/MeshBenderCustomBend.cpp engine/input/EventSystem.cpp ;;
  *) echo "" ;;
  esac
}

mkdir -p "$out"
summary="$out/summary.txt"
echo "coverage of the kept corpora, $(date -u '+%F %H:%M') UTC" >"$summary"
for t in "${targets[@]}"; do
  corpus="$here/fuzz/corpus/$t"
  rm -f "$out/$t".profraw "$out/$t".profdata
  (cd "$out" && ASAN_OPTIONS="detect_leaks=0" LLVM_PROFILE_FILE="$out/$t.profraw" \
    "$build/fuzz/$t" -runs=0 -timeout=30 -rss_limit_mb=4096 "$corpus" >"$out/$t.run.log" 2>&1) || {
    echo "$t: a kept input fails (see $out/$t.run.log)" | tee -a "$summary"
    continue
  }
  llvm-profdata-14 merge -sparse "$out/$t.profraw" -o "$out/$t.profdata"
  read -r -a files <<<"$(sources "$t")"
  paths=()
  for f in "${files[@]}"; do
    [ -f "$here/$f" ] && paths+=("$here/$f")
  done
  [ ${#paths[@]} -gt 0 ] || paths=("$here")
  llvm-cov-14 report "$build/fuzz/$t" -instr-profile="$out/$t.profdata" "${paths[@]}" >"$out/$t.txt"
  llvm-cov-14 report "$build/fuzz/$t" -instr-profile="$out/$t.profdata" -show-functions "${paths[@]}" \
    >>"$out/$t.txt"
  llvm-cov-14 show "$build/fuzz/$t" -instr-profile="$out/$t.profdata" -format=html -output-dir="$out/$t" \
    "${paths[@]}" >/dev/null
  # TOTAL line: regions, missed, cover, functions, missed, executed, lines, missed, cover, ...
  total="$(grep '^TOTAL' "$out/$t.txt" | head -n 1)"
  lines="$(echo "$total" | awk '{printf "%s of lines (%d of %d)", $10, $8 - $9, $8}')"
  funcs="$(echo "$total" | awk '{printf "%s of functions (%d of %d)", $7, $5 - $6, $5}')"
  echo "$t: $(ls "$corpus" | wc -l) inputs; $lines, $funcs in ${files[*]}" | tee -a "$summary"
  # Functions of those files that no kept input reaches (0 executions).
  # Names without their argument and template lists, for reading.
  awk '/^Name/ {f = 1; next} f && NF >= 4 && $1 != "TOTAL" && $2 ~ /^[0-9]+$/ && $2 > 0 && $3 == $2 {print $1}' \
    "$out/$t.txt" | c++filt | perl -pe '1 while s/\([^()]*\)//g; 1 while s/<[^<>]*>//g; s/ const$//' |
    sort -u | sed 's/^/    not reached: /' | tee -a "$summary"
done
