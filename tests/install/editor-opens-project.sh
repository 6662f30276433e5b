# The installed editor started as a file manager starts it, "tessor-pak-editor some.tpk", on a
# real X server: its window comes up holding that project's files as the current project.
# The list is read back the way a user would see it kept: Ctrl+S saves the current project
# without asking, and the file written is the window's list (CR LF after each path, where the
# project given had bare LFs).
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
need xvfb-run xvfb
need xdotool
need inotifywait inotify-tools

mkdir -p "$scratch/work"
cd "$scratch/work"
printf 'alpha' >alpha.txt
printf 'beta' >"beta two.txt"
printf '%s\n' "$PWD/alpha.txt" "$PWD/beta two.txt" "$PWD/missing.txt" >some.tpk
expected=$(printf '%s\r\n' "$PWD/alpha.txt" "$PWD/beta two.txt" "$PWD/missing.txt" | od -c)

cat >"$scratch/session.sh" <<'SESSION'
set -euo pipefail
editor=$1
"$editor" some.tpk 2>"$SCRATCH/editor.err" &
pid=$!
# Every save ends in a rename onto some.tpk (or a close, written in place): each is a line here.
exec {saves}< <(exec inotifywait -m -e moved_to -e close_write --format %f . 2>&1)
watcher=$!
trap 'kill $pid $watcher 2>/dev/null || true' EXIT
until read -r -t 30 line <&"$saves" && [ "$line" = "Watches established." ]; do
  [ -n "${line:-}" ] || { echo "inotifywait did not start" >&2; exit 1; }
done
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name 'Pak Editor' | head -1)
[ -n "$window" ] || { echo "no window appeared" >&2; exit 1; }
xdotool windowfocus --sync "$window"
# Until the window holds the focus, a key could land nowhere; each try is harmless, as saving
# the same list twice writes the same bytes. A try ends when some.tpk is written, or after a
# few seconds without.
for _ in $(seq 10); do
  xdotool key --window "$window" --clearmodifiers ctrl+s
  while read -r -t 5 line <&"$saves" && [ "$line" != some.tpk ]; do :; done
  if [ "$(od -c some.tpk)" = "$EXPECTED" ]; then
    break
  fi
done
[ "$(od -c some.tpk)" = "$EXPECTED" ] || { echo "some.tpk was not saved from the list" >&2; exit 1; }
kill -TERM "$pid"
kill "$watcher" 2>/dev/null || true
trap - EXIT
wait "$pid"
SESSION
SCRATCH=$scratch EXPECTED=$expected timeout 120 xvfb-run -a -s '-screen 0 1280x800x24' \
  bash "$scratch/session.sh" "$prefix/bin/tessor-pak-editor" ||
  fail "see above; the editor said: $(cat "$scratch/editor.err" 2>/dev/null)"
echo "ok: the window held alpha.txt, beta two.txt and missing.txt as the current project"
[ ! -e "$XDG_DATA_HOME/tessor-pak-editor" ] || fail "the data folder was made without a need"
echo "ok: no data folder made"
