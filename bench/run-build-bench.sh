#!/usr/bin/env bash
# Times package builds against a plain sequential zlib level-9 loop, zip -9 and each other on
# two seeded corpora (the mixed one also with its large files first, in the middle and last),
# with each compressor, and prints one table and how it stands against the targets. See
# bench/README.md.
#
#   bench/run-build-bench.sh [--smoke] [--repeat N] [--seed N] [--tessor-pak PATH]
#                            [--reference PATH] [WORKDIR]
#
# WORKDIR (default: $TMPDIR/tessor-build-bench, else /tmp/...) holds the corpora, which are
# kept between runs while the seed and the generator stay the same, and the outputs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
smoke=0
repeat=1
seed=20240611
tessor_pak=$root/build/cli/tessor-pak
reference=$root/build/bench/tessor_zlib_reference
work=
python=${PYTHON:-python3}

usage() {
  sed -n '2,9s/^# \{0,1\}//p' "$0" >&2
  exit "${1:-2}"
}

while [ $# -gt 0 ]; do
  case $1 in
    --smoke) smoke=1 ;;
    --repeat) repeat=${2:?--repeat needs a number}; shift ;;
    --seed) seed=${2:?--seed needs a number}; shift ;;
    --tessor-pak) tessor_pak=${2:?--tessor-pak needs a path}; shift ;;
    --reference) reference=${2:?--reference needs a path}; shift ;;
    -h | --help) usage 0 ;;
    -*) echo "run-build-bench.sh: unknown option $1" >&2; usage ;;
    *) [ -z "$work" ] || usage; work=$1 ;;
  esac
  shift
done
refuse() {
  echo "run-build-bench.sh: $*" >&2
  exit 2
}
[[ $repeat =~ ^[1-9][0-9]*$ ]] || refuse "--repeat needs a whole number of 1 or more"
for binary in "$tessor_pak" "$reference"; do
  [ -x "$binary" ] || refuse "$binary is missing: build with -DTESSOR_BENCH=ON"
done
work=${work:-${TMPDIR:-/tmp}/tessor-build-bench}
if [ "$smoke" = 1 ]; then
  # A smoke run starts from nothing, so it also proves that generating works.
  rm -rf "$work"
  repeat=1
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
out=$work/out
rm -rf "$out"
mkdir -p "$out"

fail() {
  echo "run-build-bench.sh: $*" >&2
  exit 1
}

# --- Corpora ---------------------------------------------------------------------------------
scale=()
[ "$smoke" = 1 ] && scale=(--smoke)
corpus_dir=$work/corpus-$seed${scale:+-smoke}
echo "Corpora in $corpus_dir (seed $seed):"
"$python" "$here/make_corpus.py" --seed "$seed" "${scale[@]}" "$corpus_dir" mixed small |
  sed 's/^/  /'
if [ "$smoke" = 1 ]; then
  # The same seed must give the same bytes: a second generation elsewhere must match.
  "$python" "$here/make_corpus.py" --seed "$seed" "${scale[@]}" "$work/again" mixed small >/dev/null
  for corpus in mixed small; do
    diff -r "$corpus_dir/$corpus" "$work/again/$corpus" >/dev/null ||
      fail "the $corpus corpus differs between two generations with seed $seed"
  done
fi

# --- Measuring -------------------------------------------------------------------------------
# GNU time gives user, system and peak memory of the child; without it (or with
# TESSOR_BENCH_TIMER=rusage) a few lines of Python read the same from getrusage().
if [ "${TESSOR_BENCH_TIMER:-}" != rusage ] && /usr/bin/time -f '%U' -o /dev/null true 2>/dev/null; then
  timer=gnu-time
else
  timer=rusage
fi

# CPU seconds every process on the machine has used so far (Linux: the first line of
# /proc/stat, in clock ticks, idle and waiting for the disk left out); empty where unknown.
busy_seconds() {
  [ -r /proc/stat ] || return 0
  awk -v hz="$(getconf CLK_TCK)" 'NR == 1 { print ($2 + $3 + $4 + $7 + $8 + $9) / hz; exit }' \
    /proc/stat
}

# measure RESULT_FILE COMMAND... : runs COMMAND (stdin passes through) and writes
# "wall_seconds cpu_seconds max_rss_kib others_cpu_seconds" to RESULT_FILE, the last being what
# other processes used meanwhile (n/a where unknown): a quiet run keeps it near 0. A failing
# COMMAND fails the run.
measure() {
  local result=$1 usage=$1.usage start end status=0 busy_before busy_after
  shift
  busy_before=$(busy_seconds)
  measure_command "$result" "$@"
  busy_after=$(busy_seconds)
  awk -v before="$busy_before" -v after="$busy_after" '{
      d = after - before - $2
      print $1, $2, $3, (before == "" || after == "") ? "n/a" : sprintf("%.2f", d < 0 ? 0 : d)
    }' "$result" >"$result.with-others"
  mv "$result.with-others" "$result"
}

measure_command() {
  local result=$1 usage=$1.usage start end status=0
  shift
  if [ "$timer" = gnu-time ]; then
    start=$EPOCHREALTIME
    /usr/bin/time -f '%U %S %M' -o "$usage" -- "$@" >"$result.stdout" 2>"$result.stderr" || status=$?
    end=$EPOCHREALTIME
    # GNU time puts a note before its numbers when the command failed; keep the last line.
    [ "$status" = 0 ] && tail -n 1 "$usage" | awk -v start="$start" -v end="$end" \
      '{ printf "%.3f %.2f %d\n", end - start, $1 + $2, $3 }' >"$result"
  else
    # wait4() gives this one child's usage, not that of everything the interpreter's own
    # launcher may have started. The kernel still charges the child the interpreter's memory
    # up to its exec, so peak memory here never reads below about 8 MiB; GNU time has no floor
    # worth speaking of.
    "$python" -c '
import os, sys, time
start = time.monotonic()
pid = os.posix_spawnp(sys.argv[2], sys.argv[2:], os.environ)
_, status, used = os.wait4(pid, 0)
wall = time.monotonic() - start
with open(sys.argv[1], "w") as out:
    out.write(f"{wall:.3f} {used.ru_utime + used.ru_stime:.2f} {used.ru_maxrss}\n")
sys.exit(os.waitstatus_to_exitcode(status))' "$result" "$@" >"$result.stdout" 2>"$result.stderr" ||
      status=$?
  fi
  if [ "$status" != 0 ]; then
    cat "$result.stdout" "$result.stderr" >&2
    fail "'$*' exited with status $status"
  fi
}

# --- What runs ------------------------------------------------------------------------------
cores=$(nproc)
empty_password=$work/empty-password
: >"$empty_password"
pak_options=(--quiet --seed 1 --password-file "$empty_password")
# Full builds keep no record cache; the rebuild rows below use one of their own.
full_options=(--no-cache)
export XDG_CACHE_HOME=$work/cache
# No compressor setting of the user's may change the zlib rows.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"

# tessor-pak gains --jobs with the parallel build; until then it rejects it as an unknown
# option, and the rows that need it say n/a. Any other failure of the probe is a real fault.
printf 'probe\n' >"$work/probe.txt"
printf '%s\r\n' "$work/probe.txt" >"$work/probe.tpk"
if "$tessor_pak" build "$work/probe.tpk" -o "$work/probe.tedf" "${pak_options[@]}" --jobs 1 \
  >"$work/probe.log" 2>&1; then
  has_jobs=1
elif grep -q 'unknown option --jobs' "$work/probe.log"; then
  has_jobs=0
else
  cat "$work/probe.log" >&2
  fail "$tessor_pak cannot build a one-file project"
fi
# Likewise --compressor, which came after --jobs.
has_compressor=0
if [ "$has_jobs" = 1 ] && "$tessor_pak" build "$work/probe.tpk" -o "$work/probe.tedf" \
  "${pak_options[@]}" --compressor fast >"$work/probe.log" 2>&1; then
  has_compressor=1
elif [ "$has_jobs" = 1 ] && ! grep -q 'unknown option --compressor' "$work/probe.log"; then
  cat "$work/probe.log" >&2
  fail "$tessor_pak cannot build a one-file project with --compressor fast"
fi
has_zip=0
command -v zip >/dev/null && has_zip=1

# run_tool NAME CORPUS OUTPUT : one build of CORPUS by NAME into OUTPUT, measured.
run_tool() {
  local tool=$1 corpus=$2 output=$3 result=$4
  local project=$corpus_dir/$corpus.tpk
  rm -f "$output"
  case $tool in
    jobsN-first | jobsN-middle | jobsN-last)
      measure "$result" "$tessor_pak" build "$corpus_dir/$corpus-${tool#jobsN-}.tpk" \
        -o "$output" "${pak_options[@]}" "${full_options[@]}" --jobs "$cores" ;;
    fastN | smallestN)
      measure "$result" "$tessor_pak" build "$project" -o "$output" "${pak_options[@]}" \
        "${full_options[@]}" --jobs "$cores" --compressor "${tool%N}" ;;
    reference) measure "$result" "$reference" "$project" "$output" ;;
    jobs1)
      if [ "$has_jobs" = 1 ]; then
        measure "$result" "$tessor_pak" build "$project" -o "$output" "${pak_options[@]}" \
          "${full_options[@]}" --jobs 1
      else
        measure "$result" "$tessor_pak" build "$project" -o "$output" "${pak_options[@]}"
      fi ;;
    jobsN)
      measure "$result" "$tessor_pak" build "$project" -o "$output" "${pak_options[@]}" \
        "${full_options[@]}" --jobs "$cores" ;;
    zip) tr -d '\r' <"$project" | measure "$result" zip -9 -q "$output" -@ ;;
  esac
}

# The placements are the mixed corpus's only: the small one has no large files.
tools_for() {
  case $1 in
    mixed) echo reference jobs1 jobsN jobsN-first jobsN-middle jobsN-last fastN smallestN zip ;;
    *) echo reference jobs1 jobsN fastN smallestN zip ;;
  esac
}
label() {
  case $1 in
    reference) echo "zlib -9 loop (reference)" ;;
    jobs1) [ "$has_jobs" = 1 ] && echo "tessor-pak --jobs 1" || echo "tessor-pak (no --jobs)" ;;
    jobsN) echo "tessor-pak --jobs $cores" ;;
    jobsN-*) echo "tessor-pak --jobs $cores, large files ${1#jobsN-}" ;;
    fastN | smallestN) echo "tessor-pak --jobs $cores --compressor ${1%N}" ;;
    zip) echo "zip -9 -q" ;;
  esac
}
available() {
  case $1 in
    jobsN | jobsN-*) [ "$has_jobs" = 1 ] ;;
    fastN | smallestN) [ "$has_compressor" = 1 ] ;;
    zip) [ "$has_zip" = 1 ] ;;
    *) true ;;
  esac
}
extension() {
  case $1 in
    reference) echo zz ;;
    zip) echo zip ;;
    *) echo tedf ;;
  esac
}

# --- Running ---------------------------------------------------------------------------------
results=$work/results.tsv
printf 'corpus\tkey\ttool\twall_s\tcpu_s\tmax_rss_mib\toutput_bytes\twall_vs_reference\tothers_cpu_s\n' \
  >"$results"
echo "Timer: $timer; cores: $cores; repetitions: $repeat (the median wall time is shown);"
echo "--jobs: $([ "$has_jobs" = 1 ] && echo supported || echo 'n/a (tessor-pak does not have it yet)');" \
  "--compressor: $([ "$has_compressor" = 1 ] && echo supported || echo n/a);" \
  "zip: $([ "$has_zip" = 1 ] && echo "$(command -v zip)" || echo 'n/a (apt-get install zip)')"

for corpus in mixed small; do
  # Every tool reads from a warm page cache, so the first one is not charged for the disk.
  tr -d '\r' <"$corpus_dir/$corpus.tpk" | xargs -d '\n' cat >/dev/null
  reference_wall=
  for tool in $(tools_for "$corpus"); do
    name=$(label "$tool")
    if ! available "$tool"; then
      printf '%s\t%s\t%s\tn/a\tn/a\tn/a\tn/a\tn/a\tn/a\n' "$corpus" "$tool" "$name" >>"$results"
      continue
    fi
    output=$out/$corpus-$tool.$(extension "$tool")
    for ((run = 1; run <= repeat; run++)); do
      run_tool "$tool" "$corpus" "$output" "$out/$corpus-$tool.$run"
      echo "$(cat "$out/$corpus-$tool.$run") $(stat -c %s "$output")" >>"$out/$corpus-$tool.runs"
    done
    # The median run by wall time stands for the tool; its other columns come with it.
    read -r wall cpu rss others size < <(sort -n -k1,1 "$out/$corpus-$tool.runs" |
      sed -n "$(((repeat + 1) / 2))p")
    [ "$tool" = reference ] && reference_wall=$wall
    ratio=$(awk -v a="$wall" -v b="$reference_wall" 'BEGIN { printf "%.2f", a / b }')
    printf '%s\t%s\t%s\t%s\t%s\t%.1f\t%s\t%s\t%s\n' "$corpus" "$tool" "$name" "$wall" "$cpu" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$size" "$ratio" "$others" >>"$results"
  done
done

# --- Rebuilds -------------------------------------------------------------------------------
# A build with the record cache, then one source changed (its last byte flipped: the same size,
# a new time stamp), then the rebuild that is measured; its ratio is against the full build
# with all jobs above. The rebuild must equal a full build of the changed files.
flip_last_byte() {
  "$python" -c '
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(-1, 2); last = f.read(1); f.seek(-1, 2); f.write(bytes([last[0] ^ 1]))' "$1"
}
if [ "$has_jobs" = 1 ]; then
  for corpus in mixed small; do
    project=$corpus_dir/$corpus.tpk
    # mixed: change one of the largest files; small: change one small file.
    if [ "$corpus" = mixed ]; then
      # awk reads to the end: under pipefail, a reader that stops early kills the writer.
      changed=$(tr -d '\r' <"$project" | xargs -d '\n' stat -c '%s %n' | sort -k1,1nr |
        awk 'NR == 1 { sub(/^[0-9]+ /, ""); print }')
    else
      changed=$(tr -d '\r' <"$project" | awk 'NR == 1')
    fi
    rebuilt=$out/$corpus-rebuild.tedf
    rm -f "$rebuilt"
    "$tessor_pak" build "$project" -o "$rebuilt" "${pak_options[@]}" --jobs "$cores" >/dev/null
    flip_last_byte "$changed"
    measure "$out/$corpus-rebuild.result" "$tessor_pak" build "$project" -o "$rebuilt" \
      "${pak_options[@]}" --jobs "$cores"
    "$tessor_pak" build "$project" -o "$out/$corpus-full-after-change.tedf" "${pak_options[@]}" \
      "${full_options[@]}" --jobs "$cores" >/dev/null
    flip_last_byte "$changed"  # the corpus is kept for the next run as it was made
    cmp -s "$rebuilt" "$out/$corpus-full-after-change.tedf" ||
      fail "$corpus: the rebuild differs from a full build of the same files"
    read -r wall cpu rss others <"$out/$corpus-rebuild.result"
    full_wall=$(awk -F '\t' -v c="$corpus" '$1 == c && $2 == "jobsN" { print $4 }' "$results")
    ratio=$(awk -v a="$wall" -v b="$full_wall" 'BEGIN { printf "%.3f", a / b }')
    printf '%s\t%s\t%s\t%s\t%s\t%.1f\t%s\t%s\t%s\n' "$corpus" rebuild \
      "rebuild, 1 file changed (vs full)" "$wall" "$cpu" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(stat -c %s "$rebuilt")" "$ratio" \
      "$others" >>"$results"
  done
fi

echo
cut -f 1,3- "$results" | column -t -s $'\t'

# --- Targets ---------------------------------------------------------------------------------
# Each target of the build's speed, size and memory, with what this run measured. A missed
# target does not fail the run: the numbers are what it is for.
echo
echo "Targets (budget 256 MiB):"
awk -F '\t' -v cores="$cores" '
  NR == 1 { next }
  { wall[$1, $2] = $4; rss[$1, $2] = $6; size[$1, $2] = $7; ratio[$1, $2] = $8 }
  function say(what, value, limit, met) {
    printf "  %-62s %-12s %-10s %s\n", what, value, limit, (value == "n/a" ? "n/a" : (met ? "met" : "MISSED"))
  }
  function number(x) { return x == "n/a" ? "n/a" : x }
  END {
    split("jobsN jobsN-first jobsN-middle jobsN-last", keys, " ")
    for (i = 1; i <= 4; i++) {
      k = keys[i]; r = ratio["mixed", k]
      say("mixed, --jobs " cores " " (k == "jobsN" ? "(large at random)" : "(large " substr(k, 7) ")") \
          ", x reference", number(r), "<= 0.56", r != "n/a" && r <= 0.56)
    }
    r = ratio["small", "jobsN"]
    say("small, --jobs " cores ", x reference", number(r), "<= 0.35", r != "n/a" && r <= 0.35)
    r = ratio["small", "rebuild"]
    say("small, rebuild after one changed file, x full build", number(r), "<= 0.15",
        r != "n/a" && r <= 0.15)
    peak = 0
    for (key in rss) { split(key, part, SUBSEP)
      if (part[2] != "reference" && part[2] != "zip" && rss[key] != "n/a" && rss[key] > peak) peak = rss[key] }
    say("peak memory of any tessor-pak row, MiB", peak, "<= 320", peak <= 320)
    r = ratio["mixed", "fastN"]
    say("mixed, --compressor fast, x reference", number(r), "<= 0.10", r != "n/a" && r <= 0.10)
    split("mixed small", corpora, " "); split("1.5 1.0", gains, " ")
    for (i = 1; i <= 2; i++) {
      c = corpora[i]; z = size[c, "jobsN"]; b = size[c, "smallestN"]
      gain = (z == "n/a" || b == "n/a") ? "n/a" : sprintf("%.2f %%", 100 * (z - b) / z)
      say(c ", --compressor smallest, smaller than zlib level 9 by", gain, ">= " gains[i] " %",
          gain != "n/a" && 100 * (z - b) / z >= gains[i])
      z = wall[c, "jobsN"]; b = wall[c, "smallestN"]
      t = (z == "n/a" || b == "n/a") ? "n/a" : sprintf("%.2f", b / z)
      say(c ", --compressor smallest, x the zlib time, same jobs", t, "<= 1.3", t != "n/a" && t <= 1.3)
    }
  }' "$results"

# --- Checks ----------------------------------------------------------------------------------
# Same list, same seed: the package may not depend on the number of workers.
for corpus in mixed small; do
  if [ "$has_jobs" = 1 ]; then
    cmp -s "$out/$corpus-jobs1.tedf" "$out/$corpus-jobsN.tedf" ||
      fail "$corpus: the --jobs 1 and --jobs $cores packages differ"
  fi
done

# Every record of every package, whichever compressor made it, inflates with zlib to its
# source: verify inflates each one and compares it with the file the project names.
project_of() {
  case $2 in
    jobsN-*) echo "$corpus_dir/$1-${2#jobsN-}.tpk" ;;
    *) echo "$corpus_dir/$1.tpk" ;;
  esac
}
for corpus in mixed small; do
  for tool in $(tools_for "$corpus"); do
    case $tool in reference | zip) continue ;; esac
    available "$tool" || continue
    "$tessor_pak" verify "$out/$corpus-$tool.tedf" --project "$(project_of "$corpus" "$tool")" \
      --password-file "$empty_password" >"$out/$corpus-$tool.verify" 2>&1 ||
      { cat "$out/$corpus-$tool.verify" >&2; fail "$corpus: the $tool package does not verify"; }
  done
done
echo "Every package verified: each record inflates with zlib to its source."

if [ "$smoke" = 1 ]; then
  # Every measured cell holds a number; n/a only where a tool is missing.
  awk -F '\t' -v jobs="$has_jobs" -v zip="$has_zip" -v compressor="$has_compressor" '
    NR == 1 { next }
    { rows++
      optional = (($2 ~ /^jobsN/ || $2 == "rebuild") && jobs == 0) || ($2 == "zip" && zip == 0) ||
                 (($2 == "fastN" || $2 == "smallestN") && compressor == 0)
      for (i = 4; i <= 8; i++) {
        if (optional && $i == "n/a") continue
        if ($i !~ /^[0-9]+(\.[0-9]+)?$/) { printf "row %d column %d is \"%s\"\n", NR, i, $i; bad = 1 }
      }
      if (!optional && $7 + 0 <= 0) { printf "row %d has an empty output\n", NR; bad = 1 }
    }
    END { if (rows != 15 + 2 * jobs) { printf "%d rows instead of %d\n", rows, 15 + 2 * jobs; bad = 1 }
          exit bad }' "$results" ||
    fail "the table is incomplete"

  # The outputs are what each tool claims: the reference's streams inflate to the files, the
  # packages pass tessor-pak verify against the project, the archive passes its own test.
  for corpus in mixed small; do
    "$python" - "$corpus_dir/$corpus.tpk" "$out/$corpus-reference.zz" <<'EOF' ||
import sys, zlib
paths = open(sys.argv[1], "rb").read().split(b"\r\n")[:-1]
rest = open(sys.argv[2], "rb").read()
for path in paths:
    stream = zlib.decompressobj()
    data = stream.decompress(rest)
    if not stream.eof or data != open(path, "rb").read():
        sys.exit(f"{path.decode()}: not its own complete zlib stream")
    rest = stream.unused_data
if rest:
    sys.exit(f"{len(rest)} bytes after the last stream")
EOF
      fail "$corpus: the reference output is wrong"
    if [ "$has_zip" = 1 ]; then
      "$python" -m zipfile -t "$out/$corpus-zip.zip" >/dev/null ||
        fail "$corpus: the zip archive is damaged"
    fi
  done
  echo "Smoke run passed."
fi
