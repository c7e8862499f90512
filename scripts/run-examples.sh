#!/usr/bin/env bash
# Compiles each examples/*.zos with zorvc and runs the image in velmora-zdb.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
out=build/examples
mkdir -p "$out"
shopt -s nullglob
for src in examples/*.zos; do
  name=$(basename "$src" .zos)
  echo "== $name"
  if [[ ! -x $bin/zorvc ]]; then
    echo "   (zorvc is not built yet)"
    continue
  fi
  "$bin/zorvc" -o "$out/$name.zcs" "$src"
  if [[ -x $bin/velmora-zdb ]]; then
    "$bin/velmora-zdb" "$out/$name.zcs" </dev/null || echo "   exit code $?"
  fi
done
