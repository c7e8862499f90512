#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in
# the normal build (build/) and once under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/); then each fuzz target runs briefly
# on a fixed seed (build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 600

FUZZ_BUILD_JOBS="$(nproc)" bash scripts/fuzz.sh 20
