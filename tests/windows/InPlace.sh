#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's save in place under wine: a folder this user may not add a file to, holding a file
# the user may write and files the save must refuse, made as root; the safe writer's test run in it
# as the user nobody (with a wine prefix of nobody's own: wine runs only in a prefix of its user's,
# and root passes every folder's bits); then the written file's owner, mode and identity checked.
# Usage: InPlace.sh TESSARIN-CORE-TESTS.EXE
set -euo pipefail
tests=$(realpath "$1")
command -v wine >/dev/null || { echo "skipped: wine is not installed (script/bootstrap installs it)"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root, to act as another user"; exit 77; }
command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 || { echo "skipped: no setpriv or no user nobody"; exit 77; }
group=$(id -gn nobody)

work=$(mktemp -d -t tessarin-wine.XXXXXX)
as_nobody() { setpriv --reuid=nobody --regid="$group" --clear-groups env HOME="$work/home" WINEPREFIX="$work/home/wine" \
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"; }
trap 'as_nobody wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
chmod 755 "$work"
mkdir "$work/home" && chown nobody:"$group" "$work/home"
# The program must be within nobody's reach.
setpriv --reuid=nobody --regid="$group" --clear-groups test -r "$tests" ||
  { echo "skipped: $tests is not readable by nobody"; exit 77; }

# The folder: root's, 755, so nobody may not add a file to it.
folder=$work/protected
mkdir "$folder"
echo "old maze, longer than the new one" >"$folder/mine.jpg"
chown nobody:"$group" "$folder/mine.jpg" && chmod 640 "$folder/mine.jpg"
echo "root's" >"$folder/theirs.jpg" && chmod 644 "$folder/theirs.jpg"
echo "kept" >"$folder/read-only.jpg" && chown nobody:"$group" "$folder/read-only.jpg" && chmod 444 "$folder/read-only.jpg"
echo "linked" >"$folder/linked.jpg" && chown nobody:"$group" "$folder/linked.jpg" && ln "$folder/linked.jpg" "$folder/second-name.jpg"
mkdir "$folder/folder.jpg" && chown nobody:"$group" "$folder/folder.jpg"
before=$(stat -c '%i %U %a' "$folder/mine.jpg")

as_nobody wineboot -i >/dev/null 2>&1
as_nobody wineserver -w
as_nobody env TESSARIN_PROTECTED_FOLDER="Z:${folder//\//\\}" wine "$tests" \
  --gtest_filter='OutputFileWin32InPlaceTest.*' >"$work/log" 2>&1 ||
  fail "the test failed as nobody: $(cat "$work/log")"
grep -q '\[  PASSED  \] 1 test' "$work/log" || fail "the test did not run: $(cat "$work/log")"
[ "$(stat -c '%i %U %a' "$folder/mine.jpg")" = "$before" ] ||
  fail "mine.jpg is no longer the same file with its owner and mode: $(stat -c '%i %U %a' "$folder/mine.jpg"), was $before"
[ "$(ls -A "$folder" | sort | tr '\n' ' ')" = "folder.jpg linked.jpg mine.jpg read-only.jpg second-name.jpg theirs.jpg " ] ||
  fail "other files in the folder: $(ls -A "$folder")"
echo "PASS"
