# The installed desktop entry passes desktop-file-validate and opens projects and packages by
# their path.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
need desktop-file-validate desktop-file-utils
entry=$prefix/share/applications/tessor-pak-editor.desktop
desktop-file-validate "$entry"
echo "ok: desktop-file-validate"
expect_equal "Exec" "$(sed -n 's/^Exec=//p' "$entry")" "tessor-pak-editor %f"
expect_equal "MimeType" "$(sed -n 's/^MimeType=//p' "$entry")" "application/x-tessor-project;application/x-tessor-package;"
expect_equal "Categories" "$(sed -n 's/^Categories=//p' "$entry")" "Development;"
[ -n "$(sed -n 's/^Keywords=//p' "$entry")" ] || fail "no Keywords"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon"
echo "ok: Keywords and the icon $icon"
