#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
editor=build/ui/tessor-pak-editor
if [ -x "$editor" ]; then
  exec "$editor" "$@"
fi
echo "The editor window is not there yet: everything else is built under build/."
echo "Until it lands, packages are built with build/cli/tessor-pak (see README.md)."
