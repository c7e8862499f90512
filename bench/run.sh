#!/usr/bin/env bash
# Runs every benchmark and prints a table. Not a test: it asserts nothing.
#   bash bench/run.sh            (after scripts/build.sh)
# Machine speed: each bench/programs/NAME.zos is compiled with zorvc -O and
# run in velmora-zdb's console mode; NAME.lua runs the same algorithm in
# Lua 5.4. Times are wall-clock seconds (best of three), memory is the peak
# resident set of velmora-zdb.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
work=build/bench
mkdir -p "$work"

for tool in "$bin/zorvc" "$bin/velmora-zdb" /usr/bin/time lua5.4; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (build first, or run scripts/setup.sh)" >&2; exit 1; }
done

# best_of CMD... : prints "seconds peak_kib" of the fastest of three runs
best_of() {
  local best="" mem=0
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 </dev/null || true
    read -r secs kib <"$work/time.txt"
    if [[ -z $best ]] || awk "BEGIN{exit !($secs < $best)}"; then best=$secs; fi
    (( kib > mem )) && mem=$kib
  done
  echo "$best $mem"
}

printf '%-16s %10s %10s %12s %14s\n' benchmark zorv_s lua_s lua/zorv zdb_peak_KiB
for src in bench/programs/*.zos; do
  name=$(basename "$src" .zos)
  "$bin/zorvc" -O -o "$work/$name.zcs" "$src"
  read -r zs zmem < <(best_of "$bin/velmora-zdb" "$work/$name.zcs")
  read -r ls _ < <(best_of lua5.4 "bench/programs/$name.lua")
  ratio=$(awk "BEGIN{ if ($zs > 0) printf \"%.2f\", $ls / $zs; else print \"-\" }")
  printf '%-16s %10s %10s %12s %14s\n' "$name" "$zs" "$ls" "$ratio" "$zmem"
done
