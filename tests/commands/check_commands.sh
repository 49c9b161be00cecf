#!/usr/bin/env bash
# Every command the README names (a tracked file under scripts/, tools/ or tests/ as the first
# word of a code span or of a line of a code block) starts with "#!" and is executable in git's index, and so is every other tracked
# file that starts with "#!": a file added without its bit runs under `bash FILE` in CI and still
# fails as the README's "Permission denied". Exit 1 naming each file amiss.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The first word of each code span and of each code block's lines, VAR=value words skipped.
readme_words() {
  {
    grep -o '`[^`]\+`' README.md | tr -d '`'
    awk '/^```/ { inside = !inside; next } inside' README.md
  } | while read -r first rest; do
    while [[ $first == *=* && -n $rest ]]; do read -r first rest <<<"$rest"; done
    echo "$first"
  done
}

declare -A mode
while read -r bits _ _ path; do mode[$path]=$bits; done < <(git ls-files -s)

amiss=()
named=0
for word in $(readme_words | sort -u); do
  [[ $word =~ ^(scripts|tools|tests)/ && -n ${mode[$word]:-} ]] || continue
  named=$((named + 1))
  [[ ${mode[$word]} == 100755 && $(head -c 2 "$word") == '#!' ]] ||
    { amiss+=("$word (named in README.md)"); mode[$word]=named; }
done
((named >= 2)) || amiss+=("README.md names fewer than two commands: the check no longer finds them")
for path in "${!mode[@]}"; do
  [[ ${mode[$path]} == 100644 && -f $path && $(head -c 2 "$path") == '#!' ]] &&
    amiss+=("$path (starts with #!)")
done

((${#amiss[@]} == 0)) && exit 0
echo "not executable in git's index (git update-index --chmod=+x FILE):" >&2
printf '  %s\n' "${amiss[@]}" | sort >&2
exit 1
