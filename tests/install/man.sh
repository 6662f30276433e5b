# Both installed manual pages render with man -l, without a warning, and man finds them by name
# under the prefix.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
need man man-db
for page in tessor-pak tessor-pak-editor; do
  file=$prefix/share/man/man1/$page.1
  MANWIDTH=80 man -l "$file" >"$scratch/$page.txt" 2>"$scratch/$page.err"
  [ ! -s "$scratch/$page.err" ] || fail "man -l $page.1 warned: $(cat "$scratch/$page.err")"
  grep -q "^ *$page - " "$scratch/$page.txt" || fail "$page.1 has no NAME line for $page"
  grep -q "^EXIT STATUS" "$scratch/$page.txt" || fail "$page.1 has no EXIT STATUS section"
  echo "ok: man -l $page.1 ($(wc -l <"$scratch/$page.txt") lines)"
  found=$(MANPATH=$prefix/share/man man -w "$page")
  expect_equal "man -w $page" "$found" "$file"
done
