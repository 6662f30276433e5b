# bash completion for tessor-pak                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/tessor-pak, where bash-completion loads it on
# the first <TAB> after the command; it needs nothing from bash-completion itself, so it can
# also be sourced on its own.

# _tessor_pak_files PATTERN: files matching PATTERN (any file when empty) and folders to walk
# into, escaped as names.
_tessor_pak_files() {
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null || :
  if [[ -n $1 ]]; then
    COMPREPLY+=($(compgen -d -- "$cur") $(compgen -f -X "!$1" -- "$cur"))
  else
    COMPREPLY+=($(compgen -f -- "$cur"))
  fi
}

_tessor_pak() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # "--output=file" arrives as "--output" "=" "file" where = breaks words.
  if [[ $cur == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W 'build list verify extract cache --help --version' -- "$cur"))
    return
  fi

  local command=${COMP_WORDS[1]}
  case $prev in
    -o | --output)
      _tessor_pak_files '*.tedf'
      return
      ;;
    --project)
      _tessor_pak_files '*.tpk'
      return
      ;;
    --password-file)
      _tessor_pak_files ''
      return
      ;;
    -d | --directory)
      local IFS=$'\n'
      compopt -o filenames 2>/dev/null || :
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    -j | --jobs | --seed | --max-size | --max-age)
      return
      ;;
    --compressor)
      COMPREPLY=($(compgen -W 'zlib fast smallest' -- "$cur"))
      return
      ;;
  esac

  local options
  case $command in
    build)
      options='--output --use-password --use-crypt --password-file --password-stdin --autosave
               --jobs --compressor --seed --no-cache --quiet --help'
      ;;
    list) options='--project --json --help' ;;
    verify) options='--project --password-file --password-stdin --help' ;;
    extract) options='--directory --force --verbose --help' ;;
    cache) options='--max-size --max-age --help' ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  case $command in
    build) _tessor_pak_files '*.tpk' ;;
    cache) ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W 'prune' -- "$cur")) ;;
    *) _tessor_pak_files '*.tedf' ;;
  esac
}

complete -F _tessor_pak tessor-pak
