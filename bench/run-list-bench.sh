#!/usr/bin/env bash
# Builds projects of a million (and, with --ten-million, ten million) missing entries through
# the real tessor-pak and prints, for each, the wall time and peak memory (/usr/bin/time), the
# stat-family system calls per entry (strace -c -f, a run of its own), and the budget the
# project's size gives: 1.6 times the file plus 48 MiB. `wc -l` of the same file, in the same
# run, is the reference: the least any reader of the list pays.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${TESSOR_PAK:-$root/build/cli/tessor-pak}
counts=(1000000)
if [[ ${1:-} == --ten-million ]]; then
  counts+=(10000000)
  shift
fi
work=${1:-${TMPDIR:-/tmp}/tessor-list-bench}
mkdir -p "$work"
[[ -x $program ]] || { echo "no $program: build first (bash scripts/build.sh)" >&2; exit 2; }
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 2; }

printf '| %-10s | %-10s | %-9s | %-14s | %-12s | %-16s | %-8s |\n' entries jobs wall \
  'peak memory' budget 'stat calls/entry' 'wc -l'
for count in "${counts[@]}"; do
  project=$work/missing-$count.tpk
  if [[ ! -s $project ]]; then
    python3 - "$project" "$count" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, 'wb') as out:
    for i in range(count):
        out.write(b'assets/missing/level%02d/texture_%07d_diffuse.dds\r\n' % (i % 50, i))
PY
  fi
  size=$(stat -c %s "$project")
  budget_mib=$(( (size * 16 / 10 + 48 * 1048576) / 1048576 ))
  /usr/bin/time -o "$work/time.txt" -f %e wc -l "$project" >/dev/null
  reference=$(tail -1 "$work/time.txt")
  for jobs in default 1; do
    options=()
    [[ $jobs == default ]] || options=(--jobs "$jobs")
    /usr/bin/time -o "$work/time.txt" -f '%e %M' "$program" build "$project" \
      -o "$work/out.tedf" --quiet "${options[@]}" >/dev/null 2>&1 || true
    read -r wall kib < <(tail -1 "$work/time.txt")
    strace -f -c -o "$work/strace.txt" "$program" build "$project" -o "$work/out.tedf" --quiet \
      "${options[@]}" >/dev/null 2>&1 || true
    stats=$(awk '$NF ~ /^(newfstatat|fstatat64|stat|lstat|statx|fstat)$/ { s += $4 } END { print s + 0 }' \
      "$work/strace.txt")
    printf '| %-10s | %-10s | %-9s | %-14s | %-12s | %-16s | %-8s |\n' "$count" "$jobs" "${wall} s" \
      "$((kib / 1024)) MiB" "${budget_mib} MiB" \
      "$(awk -v s="$stats" -v n="$count" 'BEGIN { printf "%.2f", s / n }')" "${reference} s"
  done
done
