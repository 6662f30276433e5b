#!/usr/bin/env bash
# The window as a screen reader meets it through AT-SPI, on a real X server: every control found
# with a fitting role and name, a section folded through its toggle's action, and " create pak"
# pressed through its action building a package (its save dialog answered through AT-SPI too).
# Runs where the window's tests run on xcb (scripts/test.sh runs them under Xvfb); skips itself,
# saying why, elsewhere or where a tool is missing.
# Usage: screen-reader-check.sh EDITOR SCRATCH
set -euo pipefail
editor=$1
scratch=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() {
  echo "skipped: $*"
  exit 77
}

[ "${QT_QPA_PLATFORM:-}" = xcb ] || skip "needs the xcb platform on an X server (the window tests' xcb run)"
[ -n "${DISPLAY:-}" ] || skip "no X display"
command -v dbus-run-session >/dev/null || skip "dbus-run-session missing (package dbus-daemon)"
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
  skip "the AT-SPI bus cannot be started (package at-spi2-core)"
# The system's Python carries the bindings; a Python of the user's own (pyenv, venv) may not.
python=
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import pyatspi, gi' 2>/dev/null; then
    python=$candidate
    break
  fi
done
[ -n "$python" ] || skip "no python3 with pyatspi (package python3-pyatspi)"

rm -rf "$scratch"
mkdir -p "$scratch"
# A session bus of its own, which starts the AT-SPI bus on demand and ends with the check.
exec dbus-run-session -- "$python" "$here/screen_reader_check.py" "$editor" "$scratch"
