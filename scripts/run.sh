#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the main job:
# every script under examples/ is compiled and run in velmora-zdb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/run-examples.sh
