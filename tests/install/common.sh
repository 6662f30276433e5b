# Sourced by the install checks. Each check is run by CTest as
#   bash CHECK.sh BUILD_DIR PREFIX SCRATCH
# where PREFIX holds the install made by install.sh and SCRATCH is the check's own folder.
# Exit status 77 means skipped: CTest shows it as such, with the reason printed here.
set -euo pipefail

build=$1
prefix=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"

skip() {
  echo "SKIPPED: $*"
  exit 77
}

# need TOOL [PACKAGE]: skips the check when TOOL is not installed.
need() {
  command -v "$1" >/dev/null 2>&1 ||
    skip "$1 is not installed (Debian package ${2:-$1}; bash scripts/install-deps.sh test installs it)"
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# expect_equal WHAT ACTUAL EXPECTED
expect_equal() {
  if [ "$2" != "$3" ]; then
    fail "$1: got '$2', expected '$3'"
  fi
  echo "ok: $1: $2"
}

# Nothing of the user's own (settings, caches, data, the desktop's file types) takes part.
export HOME=$scratch/home
export XDG_CONFIG_HOME=$scratch/config
export XDG_CACHE_HOME=$scratch/cache
export XDG_DATA_HOME=$scratch/data-home
export XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
unset XDG_CURRENT_DESKTOP DESTDIR
mkdir -p "$HOME"
