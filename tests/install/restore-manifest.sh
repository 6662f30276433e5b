# Puts back the install manifest that keep-manifest.sh kept aside (or none, where there was
# none), so that the uninstall target removes the user's own install, never the checks' prefix.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
kept=${prefix%/*}/user-install-manifest
manifest=$build/install_manifest.txt
if [ -f "$kept" ]; then
  cp "$kept" "$manifest"
  cmp -s "$kept" "$manifest" || fail "the user's install manifest was not restored"
  rm -f "$kept"
  echo "ok: the user's install manifest is back"
else
  rm -f "$manifest"
  [ ! -e "$manifest" ] || fail "the checks' install manifest is still there"
  echo "ok: no install manifest left behind"
fi
