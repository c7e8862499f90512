#!/usr/bin/env bash
# Runs the benchmarks and prints their tables. Not a test: it asserts nothing
# and ctest never runs it.
#
#   bash bench/run.sh [-n ROUNDS] [-c CORE|none] [GROUP...]      (after scripts/build.sh)
#
# GROUP is any of machine, compile, start, build, step, flood, serving,
# upload (default: all of them). ROUNDS defaults to 11.
#
# A pair row runs two commands in turn, A B A B ..., ROUNDS times each after
# one warm-up run of each, and prints the median wall time of each (the whole
# process, start-up included) and the median of the pairwise ratios A/B:
# pairing keeps the ratio fair when the machine's speed drifts. A single row
# runs one command the same way. The commands run pinned to one core with
# taskset when there is one to spare (the last of the cores the caller lets
# this script use, while the load average leaves one of them idle; a caller
# that allows one core only has pinned it already; -c CORE pins to CORE in
# any case, -c none never). peak_KiB is the median of three runs under
# /usr/bin/time -f %M of each command: its peak resident set. A row whose
# command fails prints its exit status and the last line of its error output.
#
# - machine/NAME -O, machine/NAME: bench/programs/NAME.zos compiled with
#   zorvc -O and without it (the IDE's default) and run in velmora-zdb's
#   console mode, against NAME.lua in Lua 5.4 (goals: ratio <= 0.7 with -O,
#   <= 0.8 without; peak under 8 MiB).
# - compile/N: one generated script of N functions of loops, switches and
#   calls (bench/compile/generate.py) through zorvc, against luac5.4 on the
#   equivalent Lua program (goals: ratio <= 2, peak <= 2x luac's).
# - start/ZorvIDE: ZorvIDE's start to its first shown main window
#   (build/bench/ide_start_bench: the IDE's own entry, which ends the process
#   once the window is shown), on the platform QT_QPA_PLATFORM names (under
#   Xvfb when it is installed and no display is set); goal <= 0.4 s. It
#   runs as an instance of its own, beside any ZorvIDE the user has open.
# - build/1000: the IDE's Build of a 1,000-line project (a generated script
#   of functions, loops and switches), in-process (build/bench/
#   project_build_bench): the median of each round's median of 21 Builds;
#   goal <= 50 ms.
# - step/window: one debugger step as the main window does it, against the
#   local emulator child (build/bench/shell_mainroad_bench --steps 41): the
#   Step action, its stop sequence of requests and the page updated; the
#   median of each round's median of 41 steps; goal <= 15 ms.
# - flood/window: a script printing one short line in a tight loop on the
#   local emulator child, the window taking it for 6 s (build/bench/
#   shell_flood_bench 6; the log is cut a few times meanwhile): the median
#   of the rounds' lines per second handled, the longest turn of the
#   window's event loop over all rounds (the most a click can wait; goal
#   <= 100 ms), the longest wait of a click posted every 20 ms, and the
#   median time from Stop to the script halted (goal <= 1 s).
# - serving/MODE: a counting loop in the debug server and the emulator
#   against the console's free run (bench/net/serving_vs_console.py);
#   ratio = share of console speed (goal >= 0.80).
# - upload/16KiB: a 16 KiB image written to the local emulator in 48-byte
#   acknowledged chunks (bench/net/upload_speed.py), KiB/s.
# Rows whose tools are missing say so and are skipped.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
work=build/bench/run
mkdir -p "$work"
zdb="$bin/velmora-zdb"
zorvc="$bin/zorvc"

rounds=11
core=""
groups=()
while (($#)); do
  case $1 in
    -n) rounds=${2:?-n expects a number of rounds}; shift 2 ;;
    -c) core=${2:?-c expects a core number or none}; shift 2 ;;
    -h|--help) sed -n '2,40p' "$0"; exit 0 ;;
    -*) echo "bench: unknown option $1" >&2; exit 2 ;;
    *) groups+=("$1"); shift ;;
  esac
done
((${#groups[@]})) || groups=(machine compile start build step flood serving upload)
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "bench: -n expects a positive number" >&2; exit 2; }
want() { [[ " ${groups[*]} " == *" $1 "* ]]; }

for tool in /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done

# "0-2,5" (a kernel CPU list) -> "0 1 2 5".
cpu_list() {
  local part parts out=()
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then out+=($(seq "${part%-*}" "${part#*-}")); else out+=("$part"); fi
  done
  echo "${out[*]}"
}

# Pin this shell (and so every command it starts) to one core when there is
# one to spare: more than one core allowed to this shell (the caller's
# affinity, e.g. under taskset) and a load average that leaves one of them
# idle (on a busier machine a pinned command would wait for its core's other
# work); a caller that allows one core has pinned it already. -c CORE pins
# in any case.
cores=$(nproc --all)
allowed_list=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/$$/status)
read -ra allowed <<<"$(cpu_list "$allowed_list")"
load=$(cut -d' ' -f1 /proc/loadavg)
if [[ $core == none ]]; then
  pinned="not pinned (-c none)"
elif ! command -v taskset >/dev/null; then
  pinned="not pinned: taskset is missing"
else
  if [[ -z $core ]] && ((${#allowed[@]} == 1)); then
    core=${allowed[0]}
  elif [[ -z $core ]] && awk -v l="$load" -v c="${#allowed[@]}" 'BEGIN { exit !(c > 1 && l < c - 1) }'; then
    core=${allowed[-1]}
  fi
  if [[ -z $core ]]; then
    pinned="not pinned: no core to spare at load $load"
  elif taskset -pc "$core" $$ >/dev/null 2>&1; then
    pinned="pinned to core $core"
  else
    pinned="not pinned: taskset cannot pin to core $core"
  fi
fi
machine="$cores cores"
((${#allowed[@]} < cores)) && machine+=" (this run may use $allowed_list)"
echo "bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $machine, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"
echo "bench: load average $(cut -d' ' -f1-3 /proc/loadavg), $rounds rounds, $pinned"
echo

# seconds CMD...: wall seconds of one run of CMD (its output thrown away, its
# error output kept in $work/stderr.txt for a failure's report).
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$work/stderr.txt" </dev/null
  local status=$?
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
  return $status
}

# peak CMD...: the median peak resident set (KiB) of three runs.
peak() {
  local runs=()
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/time.txt" "$@" >/dev/null 2>&1 </dev/null
    runs+=("$(tail -n 1 "$work/time.txt")")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

table_header() {
  printf '%-24s %10s %10s %7s %9s %9s  %s\n' row A B "A/B" "A_KiB" "B_KiB" "A and B"
  printf '%-24s %10s %10s %7s %9s %9s  %s\n' --- - - --- ----- ----- -------
}

# failed ROW STATUS COMMAND: the row's failure, with what the command said last.
failed() {
  local said
  said=$(grep -v '^[[:space:]]*$' "$work/stderr.txt" | tail -n 1)
  printf '%-24s %s\n' "$1" "failed: exit $2 of $3${said:+: $said}"
}

# pair ROW A_LABEL B_LABEL -- A... -- B...: one pair row.
pair() {
  local row=$1 alabel=$2 blabel=$3
  shift 3
  [[ $1 == -- ]] && shift
  local a=() b=()
  while (($#)) && [[ $1 != -- ]]; do a+=("$1"); shift; done
  shift
  b=("$@")
  local as=() bs=() ratios=() ta tb status=0
  seconds "${a[@]}" >/dev/null || status=$?
  if ((status != 0 && !${allow_failure:-0})); then
    failed "$row" "$status" "${a[*]}"
    return
  fi
  seconds "${b[@]}" >/dev/null
  for ((i = 0; i < rounds; i++)); do
    ta=$(seconds "${a[@]}")
    tb=$(seconds "${b[@]}")
    as+=("$ta") bs+=("$tb")
    ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN { printf "%.4f\n", a / b }')")
  done
  local ma mb mr pa pb
  ma=$(printf '%s\n' "${as[@]}" | median)
  mb=$(printf '%s\n' "${bs[@]}" | median)
  mr=$(printf '%s\n' "${ratios[@]}" | median)
  pa=$(peak "${a[@]}")
  pb=$(peak "${b[@]}")
  printf '%-24s %9.4fs %9.4fs %7.2f %9s %9s  %s\n' "$row" "$ma" "$mb" "$mr" "$pa" "$pb" "$alabel / $blabel"
}

# single ROW LABEL CMD...: one command, its median time and peak.
single() {
  local row=$1 label=$2
  shift 2
  local ts=() status=0
  seconds "$@" >/dev/null || status=$?
  if ((status != 0)); then
    failed "$row" "$status" "$*"
    return
  fi
  for ((i = 0; i < rounds; i++)); do ts+=("$(seconds "$@")"); done
  printf '%-24s %9.4fs %10s %7s %9s %9s  %s\n' "$row" "$(printf '%s\n' "${ts[@]}" | median)" - - \
    "$(peak "$@")" - "$label"
}

skip() { printf '%-24s skipped: %s\n' "$1" "$2"; }

have() { [[ -x $1 ]] || command -v "$1" >/dev/null; }

printed_header=0
header_once() { ((printed_header)) || { table_header; printed_header=1; }; }

# Machine speed against Lua 5.4.
if want machine; then
  header_once
  if ! have "$zorvc" || ! have "$zdb" || ! have lua5.4; then
    skip "machine/*" "needs $zorvc, $zdb and lua5.4"
  else
    for src in bench/programs/*.zos; do
      name=$(basename "$src" .zos)
      if ! "$zorvc" -O -o "$work/$name.zcs" "$src" >"$work/zorvc.txt" 2>&1 ||
         ! "$zorvc" -o "$work/$name.O0.zcs" "$src" >>"$work/zorvc.txt" 2>&1; then
        printf '%-24s zorvc failed: %s\n' "machine/$name" "$(head -n 1 "$work/zorvc.txt")"
        continue
      fi
      pair "machine/$name -O" "velmora-zdb (-O)" "lua5.4" -- "$zdb" "$work/$name.zcs" -- lua5.4 "bench/programs/$name.lua"
      pair "machine/$name" "velmora-zdb" "lua5.4" -- "$zdb" "$work/$name.O0.zcs" -- lua5.4 "bench/programs/$name.lua"
    done
  fi
fi

# Compile speed and memory against luac5.4, one script of N functions each.
if want compile; then
  header_once
  if ! have "$zorvc" || ! have luac5.4; then
    skip "compile/*" "needs $zorvc and luac5.4"
  else
    for functions in 30 300 3000; do
      dir="$work/compile$functions"
      python3 bench/compile/generate.py --functions "$functions" "$dir" >/dev/null
      # Past about 190 functions the code no longer fits one image: zorvc
      # compiles the whole script and refuses it at the link (exit 1).
      allow_failure=1 pair "compile/$functions" "zorvc" "luac5.4" -- "$zorvc" -o "$dir/part1.zcs" "$dir/part1.zos" \
        -- luac5.4 -o "$dir/part1.luac" "$dir/part1.lua"
    done
  fi
fi

# ZorvIDE's start to a shown window.
if want start; then
  header_once
  starter=build/bench/ide_start_bench
  if ! have "$starter"; then
    skip start/ZorvIDE "$starter is missing (cmake --build build --target ide_start_bench)"
  else
    home="$work/ide-home"
    rm -rf "$home" && mkdir -p "$home/tmp"
    # An instance of its own: the single-instance guard keeps its shared
    # memory, semaphore and local server in the temporary folder, named by
    # the application name and the user id; in the user's own folder a
    # ZorvIDE the user has open would take every start.
    launch=(env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" TMPDIR="$home/tmp"
            "$starter")
    if [[ -z ${DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
      if command -v Xvfb >/dev/null; then
        # One X server for all rounds; the IDE connects to it as to any display.
        Xvfb :97 -nolisten tcp >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X97 ]] && break; sleep 0.1; done
        launch=(env DISPLAY=:97 "${launch[@]}")
        single start/ZorvIDE "start to a shown window, xcb on Xvfb" "${launch[@]}"
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
      else
        single start/ZorvIDE "start to a shown window, offscreen (no X server)" \
          env QT_QPA_PLATFORM=offscreen "${launch[@]}"
      fi
    else
      single start/ZorvIDE "start to a shown window, ${QT_QPA_PLATFORM:-display $DISPLAY}" "${launch[@]}"
    fi
  fi
fi

# The IDE's Build of a 1,000-line project.
if want build; then
  header_once
  builder=build/bench/project_build_bench
  if ! have "$builder"; then
    skip build/1000 "$builder is missing (cmake --build build --target project_build_bench)"
  else
    python3 bench/compile/generate.py 1000 1 "$work/build1000" >/dev/null
    times=()
    for ((i = 0; i < rounds; i++)); do
      times+=("$(QT_QPA_PLATFORM=offscreen "$builder" "$work/build1000/part1.zos" 2>/dev/null |
                 awk '/^build_ms/ { print $2 }')")
    done
    printf '%-24s %8.1fms %10s %7s %9s %9s  %s\n' build/1000 "$(printf '%s\n' "${times[@]}" | median)" - - - - \
      "the IDE's Build of a 1,000-line project, in-process"
  fi
fi

# One debugger step in the window.
if want step; then
  header_once
  stepper=build/bench/shell_mainroad_bench
  if ! have "$stepper"; then
    skip step/window "$stepper is missing (cmake --build build --target shell_mainroad_bench)"
  else
    home="$work/step-home"
    times=()
    for ((i = 0; i < rounds; i++)); do
      rm -rf "$home" && mkdir -p "$home"
      times+=("$(env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
                   QT_QPA_PLATFORM=offscreen "$stepper" --steps 41 2>/dev/null | awk '/^step_ms/ { print $2 }')")
    done
    printf '%-24s %8.2fms %10s %7s %9s %9s  %s\n' step/window "$(printf '%s\n' "${times[@]}" | median)" - - - - \
      "one debugger step in the main window against the emulator"
  fi
fi

# A flood of device text from the emulator into the window.
if want flood; then
  header_once
  flooder=build/bench/shell_flood_bench
  if ! have "$flooder"; then
    skip flood/window "$flooder is missing (cmake --build build --target shell_flood_bench)"
  else
    home="$work/flood-home"
    rates=() turns=() clicks=() stops=() failures=0
    for ((i = 0; i < rounds; i++)); do
      rm -rf "$home" && mkdir -p "$home"
      if ! env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
           "$flooder" 6 >"$work/flood.txt" 2>"$work/stderr.txt"; then
        failures=$((failures + 1))
      fi
      rates+=("$(awk '/^flood_lines_per_s/ { print $2 }' "$work/flood.txt")")
      turns+=("$(awk '/^flood_turn_longest_ms/ { print $2 }' "$work/flood.txt")")
      clicks+=("$(awk '/^flood_click_worst_ms/ { print $2 }' "$work/flood.txt")")
      stops+=("$(awk '/^flood_stop_ms/ { print $2 }' "$work/flood.txt")")
    done
    if ((failures)); then
      failed flood/window "$failures of $rounds rounds" "$flooder 6"
    else
      printf '%-24s %8.0f/s %8.1fms %7s %9s %9s  %s\n' flood/window "$(printf '%s\n' "${rates[@]}" | median)" \
        "$(printf '%s\n' "${turns[@]}" | sort -g | tail -n 1)" - - - \
        "lines/s handled / longest turn; clicks waited at most $(printf '%s\n' "${clicks[@]}" | sort -g | tail -n 1) ms; Stop to halted $(printf '%s\n' "${stops[@]}" | median) ms (median)"
    fi
  fi
fi
echo

# Serving modes against the console's free run.
if want serving; then
  if ! have "$zdb"; then
    skip "serving/*" "needs $zdb"
  elif serving=$(python3 bench/net/serving_vs_console.py "$zdb" 2>"$work/serving.txt"); then
    echo "$serving" | sed 's/^/serving: /'
  else
    skip "serving/*" "failed: $(tail -n 1 "$work/serving.txt")"
  fi
fi

# Upload speed and the emulator's memory.
if want upload; then
  if ! have "$zdb"; then
    skip upload/16KiB "needs $zdb"
  elif upload=$(cd bench/net && python3 upload_speed.py "../../$zdb" 2>"../../$work/upload.txt"); then
    echo "$upload" | sed 's/^/upload: /'
  else
    skip upload/16KiB "failed: $(tail -n 1 "$work/upload.txt")"
  fi
fi
