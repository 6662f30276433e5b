# Keeps aside the build tree's install_manifest.txt, which names what the user's own last install
# put down: every install below overwrites it, and the uninstall target reads it.
# restore-manifest.sh puts it back after the last install check.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
kept=${prefix%/*}/user-install-manifest
if [ -f "$build/install_manifest.txt" ]; then
  cp "$build/install_manifest.txt" "$kept"
  echo "ok: kept the user's install manifest"
else
  # No install yet: after the checks there is none either.
  rm -f "$kept"
  echo "ok: no install manifest to keep"
fi
