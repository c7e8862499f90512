#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for
# SECONDS seconds (default 30) on a fixed seed. Exits non-zero when a target
# crashes, leaks, trips a sanitizer or times out; the input that did it is
# left in build-fuzz/crashes/<target>/.
#
# A longer run of one target, keeping its corpus:
#   build-fuzz/tests/bin/fuzz_image_run -max_total_time=3600 \
#       build-fuzz/corpus/image_run build-fuzz/seeds/image_run
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build=build-fuzz
jobs="${FUZZ_BUILD_JOBS:-4}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZORV_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" --target zorv_fuzz_targets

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

failed=()
passed=0
for fuzzer in "$build"/tests/bin/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  [[ "$name" == seeds ]] && continue
  corpus="$build/corpus/$name"
  crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$crashes" "$seeds/$name"
  max_len=4096
  [[ "$name" == board_support ]] && max_len=16384
  echo "fuzz: $name for ${seconds}s" >&2
  if ! "$fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$corpus" "$seeds/$name" >"$build/$name.log" 2>&1; then
    tail -n 60 "$build/$name.log" >&2
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/$name.log" | tr '\n' ' ' >&2
    echo >&2
    passed=$((passed + 1))
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: FAILED: ${failed[*]} (inputs in $build/crashes/)" >&2
fi
echo "fuzz: ${passed} passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
