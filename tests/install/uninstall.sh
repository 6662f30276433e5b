# The uninstall target removes every file the install put down and nothing of the user's.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
[ -f "$build/install_manifest.txt" ] || fail "no install to remove"
cp "$build/install_manifest.txt" "$scratch/manifest"
grep -q "^$prefix/" "$scratch/manifest" || skip "the last install was not the checks' own"
mkdir -p "$XDG_DATA_HOME/tessor-pak-editor/data"
printf 'mine' >"$XDG_DATA_HOME/tessor-pak-editor/data/mine.tpk"

cmake --build "$build" --target uninstall

while IFS= read -r path; do
  [ ! -e "$path" ] || fail "$path is still there"
done <"$scratch/manifest"
echo "ok: every installed file is gone"
# Left: folders, and the caches that the desktop tools rebuilt without our files.
left=$(find "$prefix" -type f ! -path "$prefix/share/mime/*" \
  ! -path "$prefix/share/applications/mimeinfo.cache" | sort)
expect_equal "files left in the prefix" "$left" ""
if [ -f "$prefix/share/mime/mime.cache" ]; then
  ! grep -rq tessor "$prefix/share/mime/types" || fail "the file types are still known"
  echo "ok: the file types are forgotten"
fi
expect_equal "the user's data" "$(cat "$XDG_DATA_HOME/tessor-pak-editor/data/mine.tpk")" mine
