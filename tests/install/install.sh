# Installs the build into a scratch prefix, as a user would (the other checks need it), and
# checks what was put down: every file in its place, no data folder beside the programs, the
# programs stripped.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix"

expected=(
  bin/tessor-pak
  bin/tessor-pak-editor
  share/applications/tessor-pak-editor.desktop
  share/bash-completion/completions/tessor-pak
  share/doc/tessor-pak-editor/LICENSE
  share/icons/hicolor/16x16/apps/tessor-pak-editor.png
  share/icons/hicolor/24x24/apps/tessor-pak-editor.png
  share/icons/hicolor/32x32/apps/tessor-pak-editor.png
  share/icons/hicolor/48x48/apps/tessor-pak-editor.png
  share/icons/hicolor/64x64/apps/tessor-pak-editor.png
  share/icons/hicolor/128x128/apps/tessor-pak-editor.png
  share/icons/hicolor/256x256/apps/tessor-pak-editor.png
  share/icons/hicolor/scalable/apps/tessor-pak-editor.svg
  share/man/man1/tessor-pak-editor.1
  share/man/man1/tessor-pak.1
  share/metainfo/tessor-pak-editor.metainfo.xml
  share/mime/packages/tessor-pak-editor.xml
)
installed=$(sed "s|^$prefix/||" "$build/install_manifest.txt" | sort)
expect_equal "installed files" "$installed" "$(printf '%s\n' "${expected[@]}" | sort)"

# Writable data belongs to each user, never beside a system-wide program.
[ ! -e "$prefix/bin/data" ] || fail "bin/data was installed"
echo "ok: no bin/data"

# Stripped: no symbol table, no debugging sections.
need readelf binutils
for program in tessor-pak tessor-pak-editor; do
  sections=$(readelf -S -W "$prefix/bin/$program" | grep -E '\.(symtab|debug_[a-z]+)' || true)
  [ -z "$sections" ] || fail "$program is not stripped: $sections"
  echo "ok: $program stripped"
done
"$prefix/bin/tessor-pak" --version >/dev/null || fail "the stripped tessor-pak does not run"
