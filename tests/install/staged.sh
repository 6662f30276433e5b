# An install staged for a package (DESTDIR set, prefix /usr) lands under DESTDIR alone, leaves
# the desktop caches to the packaging system, and the uninstall target given the same DESTDIR
# removes it there, never under /usr itself.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
stage=$scratch/stage
manifest=$build/install_manifest.txt
# The other checks' install stays the one the uninstall target knows.
[ ! -f "$manifest" ] || cp "$manifest" "$scratch/manifest.before"
restore() {
  if [ -f "$scratch/manifest.before" ]; then
    cp "$scratch/manifest.before" "$manifest"
  fi
}
trap restore EXIT

DESTDIR=$stage cmake --install "$build" --prefix /usr
[ -x "$stage/usr/bin/tessor-pak-editor" ] || fail "nothing under DESTDIR"
expect_equal "files staged" "$(find "$stage" -type f | wc -l)" "$(grep -c "" "$manifest")"
[ ! -e "$stage/usr/share/mime/mime.cache" ] || fail "the MIME cache was built in the stage"
echo "ok: no caches built in the stage"

DESTDIR=$stage cmake --build "$build" --target uninstall
expect_equal "files left in the stage" "$(find "$stage" -type f)" ""
