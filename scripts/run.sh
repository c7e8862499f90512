#!/usr/bin/env bash
# Installs what is missing, builds everything and starts ZorvIDE on the
# user's display; arguments go to ZorvIDE. The local emulator (velmora-zdb)
# is built beside it in build/bin/. Without a display the IDE runs on Qt's
# offscreen platform (or set QT_QPA_PLATFORM yourself, or use xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run: no display found; starting with QT_QPA_PLATFORM=offscreen (no window is shown)" >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec build/bin/ZorvIDE "$@"
