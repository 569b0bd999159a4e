#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tessarin-batch.exe under wine: paths listed with "\", names never replaced, directory names in
# UTF-8 through the wide command line, a missing directory refused with nothing written.
# Usage: Command.sh TESSARIN-BATCH.EXE
set -euo pipefail
program=$(realpath "$1")
command -v wine >/dev/null || { echo "skipped: wine is not installed (script/bootstrap installs it)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
# The program's standard output with Windows' line ends made Linux's; its exit code.
run() {
  local status=0
  wine "$program" "$@" >"$work/stdout" 2>"$work/err" || status=$?
  tr -d '\r' <"$work/stdout"
  return $status
}

# The listing: the directory as typed, one backslash, the name.
out=$work/out
mkdir "$out"
listed=$(run --seed 1 "$(windows_path "$out")")
[[ $listed =~ ^Z:.*\\out\\maze[0-9]{10}\.jpg$ ]] || fail "listed as: $listed"
name=${listed##*\\}
[ -f "$out/$name" ] || fail "$name is not in $out: $(ls -A "$out")"

# A second run names its maze anew however soon it comes; the first file stays as it was.
before=$(sha256sum <"$out/$name")
for _ in 1 2 3; do run --seed 2 "$(windows_path "$out")" >/dev/null; done
[ "$(sha256sum <"$out/$name")" = "$before" ] || fail "$name was replaced"
[ "$(ls -A "$out" | wc -l)" -eq 4 ] || fail "not four mazes: $(ls -A "$out")"
[ -z "$(ls -A "$out" | grep -v '^maze[0-9-]*\.jpg$' || true)" ] || fail "other files left: $(ls -A "$out")"

# A directory named in UTF-8 beyond the ANSI code page.
utf8="$work/出力 ü"
mkdir "$utf8"
listed=$(run --seed 3 --format png "$(windows_path "$utf8")")
[[ $listed == *'出力 ü\maze'*.png ]] || fail "listed as: $listed"
[ "$(ls -A "$utf8" | wc -l)" -eq 1 ] || fail "no file in $utf8: $(ls -A "$utf8")"

# A missing directory: exit 1, the directory named, nothing written anywhere.
status=0
listed=$(cd "$work" && run --seed 4 "$(windows_path "$work/missing")") || status=$?
[ "$status" -eq 1 ] || fail "exit code $status for a missing directory"
grep -q 'missing' "$work/err" || fail "the message does not name the directory: $(cat "$work/err")"
[ -z "$listed" ] || fail "listed: $listed"
[ ! -e "$work/missing" ] || fail "the directory was made"
echo "PASS"
