#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
editor=build/ui/tessor-pak-editor
# Without a display Qt aborts with a long message about platform plugins; say it in one line.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "editor.sh: no display to open the window on (DISPLAY is unset); $editor is built." >&2
  exit 1
fi
exec "$editor" "$@"
