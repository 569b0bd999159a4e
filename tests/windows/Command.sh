#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tessarin-batch.exe under wine: paths listed with "\", names never replaced, directory names in
# UTF-8 through the wide command line, a missing directory refused with nothing written and the
# --parents hint, and the messages in the user's language (po/ja.po's texts) through a pipe and
# on a console.
# Usage: Command.sh TESSARIN-BATCH.EXE
set -euo pipefail
program=$(realpath "$1")
. "$(dirname "${BASH_SOURCE[0]}")/Wine.sh"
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
# The hint comes from the failure's code, so it shows on Windows as on Linux.
grep -q -- '--parents (-p)' "$work/err" ||
  fail "no --parents hint for a missing directory: $(cat "$work/err")"
[ -z "$listed" ] || fail "listed: $listed"
[ ! -e "$work/missing" ] || fail "the directory was made"
# The messages: Japanese for a Japanese setting, from the Windows user's language (wine's, taken
# from LANG when wine starts) or from LANG, LC_ALL or LANGUAGE in the program's environment, which
# override it; English otherwise. The exit code and the file system are the same either way. The
# program runs from a folder whose name is beyond the ANSI code page, from another current
# directory, with its catalogue beside it, and through a batch file that sets its environment
# (wine puts LANG in it otherwise).
po=$(dirname "$0")/../../po/ja.po
translation() { # the msgstr of a msgid in po/ja.po
  awk -v id="msgid \"$1\"" '$0 == id { getline; sub(/^msgstr "/, ""); sub(/"$/, ""); print; exit }' "$po"
}
japanese=$(translation "cannot open directory {1}")
[ -n "$japanese" ] || fail "no translation of \"cannot open directory {1}\" in $po"
folder="$work/プログラム ü"
mkdir -p "$folder/locale/ja/LC_MESSAGES"
cp "$program" "$folder/"
cp "$(dirname "$program")/locale/ja/LC_MESSAGES/tessarin-batch.mo" "$folder/locale/ja/LC_MESSAGES/"
missing=$(windows_path "$work/missing")
said() { # wine's language, the environment set before the program runs; prints its first line
  local settings=$2 status=0
  # The program's name as an argument: a batch file is read in the OEM code page.
  printf '@set LANG=\r\n@set LC_ALL=\r\n@set LC_MESSAGES=\r\n@set LANGUAGE=\r\n%b@%%*\r\n' "$settings" >"$work/run.bat"
  (cd "$out" && LANG=$1 wine cmd /c "$(windows_path "$work/run.bat")" \
    "$(windows_path "$folder")\\tessarin-batch.exe" --seed 4 "$missing" >"$work/stdout" 2>"$work/err") ||
    status=$?
  [ "$status" -eq 1 ] || fail "exit code $status for a missing directory ($1, $settings)"
  [ ! -s "$work/stdout" ] && [ ! -e "$work/missing" ] || fail "something was written ($1, $settings)"
  head -n 1 "$work/err" | tr -d '\r'
}
english="tessarin-batch: cannot open directory $missing: "
in_japanese="tessarin-batch: ${japanese/\{1\}/$missing}: "
cases=(
  "ja_JP.UTF-8||$in_japanese"
  "en_US.UTF-8||$english"
  "en_US.UTF-8|@set LANG=ja_JP.UTF-8\r\n|$in_japanese"
  "en_US.UTF-8|@set LC_ALL=ja_JP.UTF-8\r\n|$in_japanese"
  "en_US.UTF-8|@set LANG=en_US.UTF-8\r\n@set LANGUAGE=ja\r\n|$in_japanese"
  "ja_JP.UTF-8|@set LANG=C\r\n|$english"
  "ja_JP.UTF-8|@set LC_ALL=en_US.UTF-8\r\n|$english"
)
for case in "${cases[@]}"; do
  IFS='|' read -r language settings expected <<<"$case"
  line=$(said "$language" "$settings")
  [[ $line == "$expected"* ]] || fail "wine in $language, ${settings//\\r\\n/ }: said \"$line\", not \"$expected...\""
done

# On a console (a terminal under wine) the Japanese text shows as it is, whatever the console's
# code page; wine draws it with terminal controls between the words.
command -v script >/dev/null || fail "script (bsdutils) is missing"
(cd "$out" && LANG=ja_JP.UTF-8 script -qec "wine '$folder/tessarin-batch.exe' --seed 4 '$missing'" \
  "$work/console" </dev/null >/dev/null 2>&1) && fail "no failure on the console"
shown=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/console" | tr -d '\r')
[[ $shown == *"${japanese/\{1\}/$missing}"* ]] || fail "the console shows: $shown"
echo "PASS"
