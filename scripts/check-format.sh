#!/usr/bin/env bash
# Fails when a C or C++ file that git tracks is not laid out as the repository's .clang-format
# says, naming each such file; `clang-format -i FILE` lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format.sh: run clang-format -i on the files named above" >&2
  exit 1
fi
echo "check-format.sh: ${#files[@]} files laid out as .clang-format says"
