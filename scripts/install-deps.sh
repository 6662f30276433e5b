#!/usr/bin/env bash
# Installs the Debian packages the project needs that this machine does not have yet.
# Usage: bash scripts/install-deps.sh [editor|test]
#   editor (the default): what building and running the editor and tessor-pak needs.
#   test: that, and what the tests need on top: GoogleTest, Google Benchmark, clang and its
#         runtime for the sanitizers and the fuzzers, an X server, the tools that check the
#         installed desktop files, and a session bus with AT-SPI and its Python bindings to read
#         the window as a screen reader does, make (ninja comes with the editor's packages)
#         and xdelta3 that read what tessor-pak build writes for build systems.
set -euo pipefail

editor_packages=(
  g++ cmake ninja-build pkg-config python3
  zlib1g-dev libdeflate-dev libssl-dev
  qt6-base-dev fonts-crosextra-carlito
  scdoc
)
test_packages=(
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool
  binutils shared-mime-info libglib2.0-bin xdg-utils desktop-file-utils appstream
  man-db groff-base bash-completion tmux inotify-tools
  dbus-daemon at-spi2-core python3-pyatspi
  make xdelta3
)

case ${1:-editor} in
  editor) packages=("${editor_packages[@]}") ;;
  test) packages=("${editor_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "install-deps.sh: say 'editor' or 'test', not '$1'" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
