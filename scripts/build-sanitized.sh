#!/usr/bin/env bash
# Configures and builds the sanitized tree (build-sanitized/): clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the libraries also
# carry libFuzzer's coverage, so that one tree serves both the tests under
# the sanitizers (scripts/test.sh) and the fuzz targets (scripts/fuzz.sh).
# No benchmarks there, and window tests only where they feed a reader input
# from outside (tests/widgets/ZorvQtTest.cmake).
#
#   scripts/build-sanitized.sh [TARGET...]    (default: everything)
#
# BUILD_JOBS sets the parallel jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
# -O1 keeps the tests quick to build and to run; line tables are all the
# sanitizers' reports need.
cmake -S . -B build-sanitized -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DZORV_SANITIZE=ON -DZORV_FUZZ=ON -DZORV_BENCHMARKS=OFF >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build-sanitized -j"${BUILD_JOBS:-$(nproc)}" "${targets[@]}"
