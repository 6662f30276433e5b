#!/usr/bin/env bash
# Installs the Debian packages the project needs that this machine does not have yet.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3
  zlib1g-dev libssl-dev libgtest-dev libbenchmark-dev
  qt6-base-dev fonts-crosextra-carlito xvfb xauth
  clang libclang-rt-14-dev
)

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
