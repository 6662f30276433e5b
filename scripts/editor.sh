#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh editor
# The tests need packages of their own (scripts/test.sh installs them); the editor does not.
bash scripts/build.sh -DBUILD_TESTING=OFF
editor=build/ui/tessor-pak-editor
# The editor says as much itself; the script also says that the build is there.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "editor.sh: no display to open the window on (DISPLAY is unset); $editor is built." >&2
  exit 1
fi
exec "$editor" "$@"
