#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitized tree (build-sanitized/, see
# scripts/build-sanitized.sh) and runs them.
#
#   scripts/fuzz.sh [SECONDS]
#       Replays every kept corpus (tests/fuzz/corpus/<target>/) in full, then
#       runs each target for SECONDS seconds (default 30) on a fixed seed,
#       starting from the kept corpus and the generated seeds. FUZZ_JOBS
#       targets (default: the cores) run side by side.
#   scripts/fuzz.sh --campaign SECONDS [TARGET...]
#       A long campaign: the targets (default all) run side by side for
#       SECONDS each, or until FUZZ_RUNS inputs (default ten million) when
#       that comes first; what they reach is then merged (-merge=1, minimised) into
#       a fresh kept corpus that replaces tests/fuzz/corpus/<target>/. The
#       figures of each target go to build-sanitized/campaign/summary.txt.
#
# FUZZ_TIMEOUT sets the seconds one input may take (default 10). The slowest
# kept input of any target replays in a quarter of a second on a machine
# loaded four times over (tests/fuzz/README.md), so the default leaves a
# margin of forty; raise it for long campaigns beside other work.
#
# Exits non-zero when a target crashes, leaks, trips a sanitizer or times out;
# the input that did it is left in build-sanitized/crashes/<target>/ and
# printed (in base64 when short), so that it survives the machine.
set -euo pipefail
cd "$(dirname "$0")/.."

campaign=0
if [[ "${1:-}" == --campaign ]]; then
  campaign=1
  shift
fi
seconds="${1:-30}"
shift || true
selected=("$@")
build=build-sanitized
kept=tests/fuzz/corpus

BUILD_JOBS="${FUZZ_BUILD_JOBS:-${BUILD_JOBS:-4}}" bash scripts/build-sanitized.sh zorv_fuzz_targets

# Starting corpora: generated images and sessions, and the scripts of the
# compiler tests and the benchmarks.
seeds="$build/seeds"
rm -rf "$seeds"
"$build/tests/bin/fuzz_seeds" "$seeds"
mkdir -p "$seeds/front_end"
for script in tests/compiler/data/*/*.zos tests/compiler/programs/*.zos bench/programs/*.zos examples/*.zos examples/*/*.zos; do
  [[ -f "$script" ]] && cp "$script" "$seeds/front_end/$(echo "$script" | tr '/' '_')"
done
for name in compile compile_optimized; do
  mkdir -p "$seeds/$name" && cp "$seeds/front_end/"* "$seeds/$name/"
done
mkdir -p "$seeds/board_support" "$seeds/device_link"
for package in resources/*.zbsp tests/compiler/data/*/*.zbsp; do
  [[ -f "$package" ]] && cp "$package" "$seeds/board_support/$(echo "$package" | tr '/' '_')"
done
cp "$seeds/emulator_frames/"* "$seeds/device_link/"
shopt -s nullglob
for folder in tests/fuzz/seeds/*/; do
  name=$(basename "$folder")
  mkdir -p "$seeds/$name"
  cp "$folder"* "$seeds/$name/"
done
shopt -u nullglob

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

targets=()
for fuzzer in "$build"/tests/bin/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  [[ "$name" == seeds ]] && continue
  if ((${#selected[@]})) && [[ " ${selected[*]} " != *" $name "* ]]; then
    continue
  fi
  targets+=("$name")
done

max_len_of() {
  if [[ "$1" == board_support ]]; then echo 16384; else echo 4096; fi
}

# The kept corpora stay small (a few hundred KB each): inputs are cut to this
# length when they are merged into them.
kept_len_of() {
  if [[ "$1" == board_support ]]; then echo 4096; else echo 1024; fi
}

# The options every run of a target shares.
common_options() {
  echo -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -max_len="$(max_len_of "$1")" -artifact_prefix="$build/crashes/$1/"
}

# Prints what a failed run left in the target's crash folder since the
# marker file was made: the file, its size and (up to 16 KiB, the longest
# input any target takes) its bytes in base64, so that the input is not lost
# with the machine. `base64 -d` gives it back.
show_findings() {
  local name=$1 marker=$2 input size
  while IFS= read -r input; do
    size=$(stat -c %s "$input")
    echo "fuzz: $name: input $input ($size bytes)" >&2
    if ((size <= 16384)); then
      echo "fuzz: $name: base64 of it:" >&2
      base64 -w 76 "$input" >&2
    fi
  done < <(find "$build/crashes/$name" -type f -newer "$marker" | sort)
}

# Replays a target's kept corpus, every input of which is a regression case,
# then fuzzes it for the given seconds on a fixed seed. Returns non-zero when
# either run fails, after printing what it left.
fuzz_one() {
  local name=$1
  local corpus="$build/corpus/$name" marker="$build/crashes/$name.started"
  mkdir -p "$corpus" "$build/crashes/$name" "$seeds/$name" "$kept/$name"
  touch "$marker"
  # shellcheck disable=SC2046
  if ! "$build/tests/bin/fuzz_$name" $(common_options "$name") -runs=0 "$kept/$name" \
      >"$build/$name.replay.log" 2>&1; then
    echo "fuzz: $name fails on its kept corpus" >&2
    tail -n 60 "$build/$name.replay.log" >&2
    show_findings "$name" "$marker"
    return 1
  fi
  echo "fuzz: $name replayed $(find "$kept/$name" -type f | wc -l) kept inputs; fuzzing for ${seconds}s" >&2
  # shellcheck disable=SC2046
  if ! "$build/tests/bin/fuzz_$name" $(common_options "$name") -seed=1 -max_total_time="$seconds" \
      -print_final_stats=1 "$corpus" "$kept/$name" "$seeds/$name" >"$build/$name.log" 2>&1; then
    tail -n 60 "$build/$name.log" >&2
    show_findings "$name" "$marker"
    return 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/$name.log" | tr '\n' ' ' >&2
  echo >&2
}

failed=()
passed=0

if ((campaign)); then
  out="$build/campaign"
  mkdir -p "$out"
  marker="$out/started"
  touch "$marker"
  pids=()
  for name in "${targets[@]}"; do
    mkdir -p "$out/$name" "$build/crashes/$name" "$kept/$name" "$seeds/$name"
    echo "fuzz campaign: $name for ${seconds}s" >&2
    # shellcheck disable=SC2046
    "$build/tests/bin/fuzz_$name" $(common_options "$name") -max_total_time="$seconds" \
      -runs="${FUZZ_RUNS:-10000000}" -print_final_stats=1 "$out/$name" "$kept/$name" "$seeds/$name" >"$out/$name.log" 2>&1 &
    pids+=($!)
  done
  : >"$out/summary.txt"
  for i in "${!targets[@]}"; do
    name=${targets[$i]}
    if wait "${pids[$i]}"; then
      status=ok
    else
      status=FAILED
      failed+=("$name")
      show_findings "$name" "$marker"
    fi
    runs=$(awk -F: '/^stat::number_of_executed_units/ {gsub(/ /,"",$NF); print $NF}' "$out/$name.log" | tail -n 1)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$out/$name.log" | tail -n 1)
    # Minimise everything reached into a fresh folder, which becomes the kept corpus.
    fresh="$out/$name.merged"
    rm -rf "$fresh" && mkdir -p "$fresh"
    # shellcheck disable=SC2046
    "$build/tests/bin/fuzz_$name" $(common_options "$name") -max_len="$(kept_len_of "$name")" -merge=1 \
      "$fresh" "$kept/$name" "$out/$name" "$seeds/$name" >"$out/$name.merge.log" 2>&1 || true
    if [[ -n "$(ls -A "$fresh")" ]]; then
      rm -rf "${kept:?}/$name" && mv "$fresh" "$kept/$name"
    fi
    size=$(du -s --apparent-size --block-size=1K "$kept/$name" | cut -f1)
    files=$(find "$kept/$name" -type f | wc -l)
    line="$name: $status, ${runs:-?} inputs, ${coverage:-cov ?}, kept corpus $files files ${size} KB"
    echo "$line" | tee -a "$out/summary.txt" >&2
    [[ $status == ok ]] && passed=$((passed + 1))
  done
else
  # Each target runs as one job, as many side by side as FUZZ_JOBS (default:
  # the cores); what a job says goes to its report, printed in target order.
  fuzz_jobs="${FUZZ_JOBS:-$(nproc)}"
  for name in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= fuzz_jobs)); do
      wait -n || true
    done
    rm -f "$build/$name.status"
    (
      if fuzz_one "$name"; then status=ok; else status=FAILED; fi
      echo "$status" >"$build/$name.status"
    ) >"$build/$name.report" 2>&1 &
  done
  wait
  for name in "${targets[@]}"; do
    cat "$build/$name.report" >&2
    if [[ "$(cat "$build/$name.status" 2>/dev/null)" == ok ]]; then
      passed=$((passed + 1))
    else
      failed+=("$name")
    fi
  done
fi

if ((${#failed[@]})); then
  echo "fuzz: FAILED: ${failed[*]} (inputs in $build/crashes/)" >&2
fi
echo "fuzz: ${passed} passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
