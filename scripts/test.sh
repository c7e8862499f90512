#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test in the
# normal build (build/); then the tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitized/, clang: every test but the
# window scenarios that feed no input from outside, see
# tests/widgets/ZorvQtTest.cmake); then each fuzz target of that same tree
# replays its kept corpus and runs briefly on a fixed seed.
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

BUILD_JOBS="$jobs" bash scripts/build-sanitized.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitized --output-on-failure -j"$test_jobs" --timeout 600

FUZZ_BUILD_JOBS="$jobs" bash scripts/fuzz.sh 10
