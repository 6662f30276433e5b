# Where the installed programs keep their data: with no folder "data" beside them, the
# per-user folder, made on the first autosave; in a portable copy with one, that one.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
printf 'bytes' >"$scratch/a"
printf '%s\r\n' "$scratch/a" >"$scratch/list.tpk"

"$prefix/bin/tessor-pak" build "$scratch/list.tpk" -o "$scratch/level.tedf" --autosave --quiet
user=$XDG_DATA_HOME/tessor-pak-editor/data
expect_equal "autosave of the installed program" "$(cat "$user/level.tpk")" "$(cat "$scratch/list.tpk")"
expect_equal "per-user folder's mode" "$(stat -c %a "$user")" 700

mkdir -p "$scratch/portable/data"
cp "$prefix/bin/tessor-pak" "$scratch/portable/"
"$scratch/portable/tessor-pak" build "$scratch/list.tpk" -o "$scratch/copy.tedf" --autosave --quiet
expect_equal "autosave of a portable copy" "$(cat "$scratch/portable/data/copy.tpk")" \
  "$(cat "$scratch/list.tpk")"
[ ! -e "$user/copy.tpk" ] || fail "the portable copy wrote into the per-user folder"
