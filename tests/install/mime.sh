# The installed file types, as a desktop looks them up: a project, a package by its name, a
# package by its bytes alone, and a text that starts with the package's signature letter but
# is no package. Also the program that opens a project.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
need gio libglib2.0-bin
need update-mime-database shared-mime-info
[ -f "$prefix/share/mime/mime.cache" ] || fail "the install did not refresh $prefix/share/mime"

printf '/src/a.png\r\n' >"$scratch/game.tpk"
printf 'some bytes' >"$scratch/a.png"
printf '%s\r\n' "$scratch/a.png" >"$scratch/list.tpk"
"$prefix/bin/tessor-pak" build "$scratch/list.tpk" -o "$scratch/game.tedf" --quiet
cp "$scratch/game.tedf" "$scratch/no-extension"
printf 'Plain text, starting with a P\n' >"$scratch/notes"

type_of() {
  gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
expect_equal "type of a .tpk" "$(type_of "$scratch/game.tpk")" application/x-tessor-project
expect_equal "type of a .tedf" "$(type_of "$scratch/game.tedf")" application/x-tessor-package
expect_equal "type of a package without extension" "$(type_of "$scratch/no-extension")" \
  application/x-tessor-package
expect_equal "type of a text starting with P" "$(type_of "$scratch/notes")" text/plain

grep -qx 'application/x-tessor-project text/plain' "$prefix/share/mime/subclasses" ||
  fail "application/x-tessor-project is not a sub-class of text/plain"
echo "ok: application/x-tessor-project is a kind of text/plain"

if command -v xdg-mime >/dev/null; then
  # xdg-mime asks gio on a GNOME desktop; elsewhere it may ask file(1), which knows no types
  # of ours.
  expect_equal "xdg-mime type of a .tpk" \
    "$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$scratch/game.tpk")" \
    application/x-tessor-project
  expect_equal "program for a project" \
    "$(xdg-mime query default application/x-tessor-project)" tessor-pak-editor.desktop
  expect_equal "program for a package" \
    "$(xdg-mime query default application/x-tessor-package)" tessor-pak-editor.desktop
else
  echo "xdg-mime is not installed (Debian package xdg-utils): its checks are left out"
fi
