#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in
# the normal build (build/) and once under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/); then each fuzz target replays its
# kept corpus and runs briefly on a fixed seed (build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen

jobs="$(nproc)"
# Most tests wait on child processes, sockets and timers rather than compute,
# so twice as many run side by side as there are cores.
test_jobs=$((jobs * 2))
ctest --test-dir build --output-on-failure -j"$test_jobs" --timeout 300
# The runner's modules depend one way (includes and object symbols).
python3 scripts/layers.py --objects build >/dev/null

# -O1 keeps the sanitized tests quick; the benchmarks are left out there.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DZORV_SANITIZE=ON -DZORV_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$test_jobs" --timeout 600

FUZZ_BUILD_JOBS="$jobs" bash scripts/fuzz.sh 10
