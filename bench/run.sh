#!/usr/bin/env bash
# Runs every benchmark and prints one table. Not a test: it asserts nothing
# and ctest never runs it.
#   bash bench/run.sh            (after scripts/build.sh)
#
# - machine/NAME: bench/programs/NAME.zos compiled with zorvc -O and without
#   it and run in velmora-zdb's console mode, side by side with NAME.lua in
#   Lua 5.4 and NAME.c built with gcc -O0 (wall-clock seconds of the whole
#   process, best of three); ratio = Zorv (-O) time / Lua time (goal <= 1,
#   aim 0.7).
# - serving/MODE: the same loop in the debug server and the emulator against
#   the console's free run (bench/net/serving_vs_console.py); ratio = share
#   of console speed (goal >= 0.80).
# - compile/large: about 20,000 generated lines of functions, loops and
#   switches (five scripts, as one image holds at most 64 KiB of code)
#   through zorvc, in lines per second, against luac5.4 on the equivalent
#   Lua programs; ratio = zorvc / luac.
# - upload/16KiB: a 16 KiB image written to the local emulator in 48-byte
#   acknowledged chunks (bench/net/upload_speed.py), KiB/s.
# - peak_KiB: peak resident set from /usr/bin/time (velmora-zdb per program
#   and serving the emulator: goal < 8 MiB; zorvc on the large scripts: goal
#   < 200 MiB).
# Rows whose tools are missing say so and are skipped.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
work=build/bench
mkdir -p "$work"
zdb="$bin/velmora-zdb"
zorvc="$bin/zorvc"

for tool in "$zdb" /usr/bin/time lua5.4 luac5.4 python3 gcc; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (build first, or run scripts/setup.sh)" >&2; exit 1; }
done
have_zorvc=1
[[ -x "$zorvc" ]] || have_zorvc=0

# best_of CMD... : prints "seconds peak_kib status" of the fastest of three runs
# (status is that of the last run; peak the largest of the three).
best_of() {
  local best="" mem=0 status=0 start end secs kib
  for _ in 1 2 3; do
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" </dev/null
    status=$?
    end=$EPOCHREALTIME
    secs=$(awk "BEGIN{printf \"%.4f\", $end - $start}")
    kib=$(tail -n 1 "$work/time.txt")
    if [[ -z $best ]] || awk "BEGIN{exit !($secs < $best)}"; then best=$secs; fi
    [[ $kib =~ ^[0-9]+$ ]] && (( kib > mem )) && mem=$kib
  done
  echo "$best $mem $status"
}

row() { printf '%-22s %14s %14s %8s %10s  %s\n' "$@"; }
mrow() { printf '%-22s %10s %10s %10s %10s %7s %9s  %s\n' "$@"; }

# Machine speed against Lua 5.4 and gcc -O0.
mrow machine "zorv -O" zorv lua5.4 "gcc -O0" ratio peak_KiB goal
mrow ------- ------- ---- ------ ------- ----- -------- ----
if ((have_zorvc)); then
  for src in bench/programs/*.zos; do
    name=$(basename "$src" .zos)
    if ! "$zorvc" -O -o "$work/$name.zcs" "$src" >"$work/zorvc.txt" 2>&1 ||
       ! "$zorvc" -o "$work/$name.O0.zcs" "$src" >>"$work/zorvc.txt" 2>&1; then
      mrow "machine/$name" "zorvc failed" - - - - - "$(head -n 1 "$work/zorvc.txt")"
      continue
    fi
    read -r zs zmem _ < <(best_of "$zdb" "$work/$name.zcs")
    read -r z0s _ _ < <(best_of "$zdb" "$work/$name.O0.zcs")
    read -r ls _ _ < <(best_of lua5.4 "bench/programs/$name.lua")
    cs=-
    if [[ -f bench/programs/$name.c ]] && gcc -O0 -o "$work/$name.gcc" "bench/programs/$name.c" 2>/dev/null; then
      read -r cs _ _ < <(best_of "$work/$name.gcc")
      cs="${cs}s"
    fi
    ratio=$(awk "BEGIN{ if ($ls > 0) printf \"%.2f\", $zs / $ls; else print \"-\" }")
    mrow "machine/$name" "${zs}s" "${z0s}s" "${ls}s" "$cs" "$ratio" "$zmem" "ratio <= 1 (aim 0.7), < 8192 KiB"
  done
else
  mrow "machine/*" skipped - - - - - "zorvc is missing ($zorvc)"
fi
echo

row benchmark zorv reference ratio peak_KiB goal
row --------- ---- --------- ----- -------- ----

# Serving modes against the console's free run.
if serving=$(python3 bench/net/serving_vs_console.py "$zdb" 2>"$work/serving.txt"); then
  console=$(awk '/^console/ {print $2}' <<<"$serving")
  while read -r mode secs ratio; do
    row "serving/$mode" "${secs}s" "${console}s console" "$ratio" - "ratio >= 0.80"
  done < <(awk '{ for (i = 1; i <= NF; i++) if ($i == "ratio") r = $(i + 1) }
                /^debug server/ {print "debug_server", $3, r}
                /^emulator/ {print "emulator", $2, r}' <<<"$serving")
else
  row "serving/*" failed - - - "$(tail -n 1 "$work/serving.txt")"
fi

# Compile speed against luac5.4: 20,000 lines in five scripts (one image's
# code section holds at most 64 KiB), each compiled by its own process.
python3 bench/compile/generate.py 20000 5 "$work/large" >/dev/null
zlines=$(cat "$work"/large/part*.zos | wc -l)
llines=$(cat "$work"/large/part*.lua | wc -l)
each='tool=$1; shift; for f in "$@"; do "$tool" -o "${f%.*}.out" "$f" || exit $?; done'
read -r lsecs _ _ < <(best_of bash -c "$each" _ luac5.4 "$work"/large/part*.lua)
lrate=$(awk "BEGIN{printf \"%.0f\", $llines / $lsecs}")
if ((have_zorvc)); then
  read -r zsecs zmem zstatus < <(best_of bash -c "$each" _ "$zorvc" "$work"/large/part*.zos)
  zrate=$(awk "BEGIN{printf \"%.0f\", $zlines / $zsecs}")
  ratio=$(awk "BEGIN{printf \"%.2f\", $zrate / $lrate}")
  note="< 204800 KiB"
  ((zstatus == 0)) || note="zorvc exit $zstatus: $(grep -v locale "$work/stderr.txt" | head -n 1)"
  row compile/large "${zrate} l/s" "${lrate} l/s luac" "$ratio" "$zmem" "$note"
else
  row compile/large skipped "${lrate} l/s luac" - - "zorvc is missing ($zorvc)"
fi

# Upload speed and the emulator's memory.
if upload=$(cd bench/net && python3 upload_speed.py "../../$zdb" 2>"../../$work/upload.txt"); then
  rate=$(awk '/^upload_kib_s/ {print $2}' <<<"$upload")
  peak=$(awk '/^emulator_peak_kib/ {print $2}' <<<"$upload")
  row upload/16KiB "${rate} KiB/s" - - "$peak" "emulator peak < 8192 KiB"
else
  row upload/16KiB failed - - - "$(tail -n 1 "$work/upload.txt")"
fi
