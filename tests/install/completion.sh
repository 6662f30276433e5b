# Bash completion of the installed tessor-pak: typed at an interactive bash in tmux, where
# bash-completion finds the script by itself under the prefix, then a table of cases run
# through the completion function.
set -euo pipefail
source "${BASH_SOURCE[0]%/*}/common.sh"
need bash
need tmux
script=$prefix/share/bash-completion/completions/tessor-pak
loader=/usr/share/bash-completion/bash_completion

# How the shell comes by the completion: bash-completion's own loader looks in
# $XDG_DATA_DIRS/bash-completion/completions, the place the install puts it.
if [ -f "$loader" ]; then
  load="source $loader"
else
  echo "bash-completion is not installed: the script is sourced by hand, so its place is not checked"
  load="source $script"
fi

# "tessor-pak b<TAB>", typed. Without our completion bash would offer the file bashrc instead.
# The shell tells the test of each prompt, and on Ctrl+X Ctrl+L of the line typed so far,
# through tmux's wait channels, so the test waits for these rather than watching the screen.
cat >"$scratch/bashrc" <<RC
PS1='\$ '
export PATH=$prefix/bin:\$PATH
$load
PROMPT_COMMAND='tmux wait-for -S tessor-prompt'
bind -x '"\C-x\C-l": printf "%s" "\$READLINE_LINE" >"$scratch/line"; tmux wait-for -S tessor-line'
RC
session=tessor-completion-$$
tmux -L "$session" new-session -d -x 120 -y 20 -c "$scratch" "bash --rcfile $scratch/bashrc -i"
trap 'tmux -L "$session" kill-server 2>/dev/null || true' EXIT
# A signal sent before the wait starts is kept for it, so no signal is missed.
wait_for() {
  timeout 10 tmux -L "$session" wait-for "$1" || fail "$2"
}
wait_for tessor-prompt "the shell showed no prompt"
tmux -L "$session" send-keys 'tessor-pak b' Tab C-x C-l
wait_for tessor-line "the shell did not hand over the line typed"
line=$(cat "$scratch/line")
expect_equal "tessor-pak b<TAB>" "$line" 'tessor-pak build '

# The rest through the function itself: (words typed, expected candidates, sorted).
mkdir -p "$scratch/files/sub"
touch "$scratch/files/game.tpk" "$scratch/files/game.tedf" "$scratch/files/notes.txt"
cd "$scratch/files"
source "$script"
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tessor_pak
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect_equal "commands" "$(complete_words tessor-pak '')" \
  "--help --version build cache diff extract list verify watch"
expect_equal "the cache's action" "$(complete_words tessor-pak cache '')" "prune"
expect_equal "the cache's options" "$(complete_words tessor-pak cache prune --max)" \
  "--max-age --max-size"
expect_equal "verify's password options" "$(complete_words tessor-pak verify game.tedf --pass)" \
  "--password-file --password-stdin"
expect_equal "extract's options" "$(complete_words tessor-pak extract game.tedf --v)" "--verbose"
expect_equal "build's options" "$(complete_words tessor-pak build --p)" \
  "--password-file --password-stdin"
expect_equal "a project to build" "$(complete_words tessor-pak build '')" "game.tpk sub"
expect_equal "build's options for build systems" "$(complete_words tessor-pak build --s)" \
  "--seed --strict"
expect_equal "watch's options" "$(complete_words tessor-pak watch game.tpk --se)" "--seed --settle"
expect_equal "a project to watch" "$(complete_words tessor-pak watch '')" "game.tpk sub"
expect_equal "no guess for a quiet period" "$(complete_words tessor-pak watch --settle '')" ""
expect_equal "a package to list" "$(complete_words tessor-pak list '')" "game.tedf sub"
expect_equal "the output" "$(complete_words tessor-pak build game.tpk -o '')" "game.tedf sub"
expect_equal "--output=" "$(complete_words tessor-pak build game.tpk --output = '')" \
  "game.tedf sub"
expect_equal "--project" "$(complete_words tessor-pak verify game.tedf --project '')" \
  "game.tpk sub"
expect_equal "extract's folder" "$(complete_words tessor-pak extract game.tedf -d '')" "sub"
expect_equal "extract to standard output" \
  "$(complete_words tessor-pak extract game.tedf --index 3 -o '')" "-"
expect_equal "no guess for an entry number" \
  "$(complete_words tessor-pak extract game.tedf --index '')" ""
expect_equal "list's digests" "$(complete_words tessor-pak list game.tedf --h)" "--hash --help"
expect_equal "diff's options" "$(complete_words tessor-pak diff game.tedf game.tedf --)" \
  "--bytes --help --json --project"
expect_equal "packages to compare" "$(complete_words tessor-pak diff game.tedf '')" \
  "game.tedf sub"
expect_equal "a password file" "$(complete_words tessor-pak build --password-file '')" \
  "game.tedf game.tpk notes.txt sub"
expect_equal "no guess for a number" "$(complete_words tessor-pak build --jobs '')" ""
expect_equal "the compressors" "$(complete_words tessor-pak build --compressor '')" \
  "fast smallest zlib"
expect_equal "a compressor begun" "$(complete_words tessor-pak build --compressor s)" "smallest"
