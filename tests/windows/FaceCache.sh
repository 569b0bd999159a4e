#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The label face kept in %LOCALAPPDATA%\tessarin\label-faces under wine: the same bytes with it,
# without it and with an entry that no longer holds; it is read while what the lookup read is as
# it was, and looked up again once the configuration, the fonts folder or the program's place
# changes. The program runs from a copy of its own, with its fonts folder, so the test may change
# them, and with a %LOCALAPPDATA% of the test's (set in a batch file: wine puts its own in place
# of the one it is given).
# Usage: FaceCache.sh TESSARIN-BATCH.EXE
set -euo pipefail
built=$(realpath "$1")
. "$(dirname "${BASH_SOURCE[0]}")/Wine.sh"

# The program and its fonts folder, copied.
install_copy() { # folder
  mkdir -p "$1"
  cp "$built" "$1/"
  cp -r "$(dirname "$built")/fonts" "$1/"
}
program=$work/program
install_copy "$program"
local_data=$work/local
entries=$local_data/tessarin/label-faces
entry=$entries/Terminal-9

# One maze of the same seed made by the program in `folder` with %LOCALAPPDATA% set to `place`;
# prints its file's hash.
maze() { # folder, place
  local out
  out=$(mktemp -d "$work/out.XXXXXX")
  printf '@set LOCALAPPDATA=%s\r\n@"%s" %%*\r\n' "$2" "$(windows_path "$1")\\$(basename "$built")" >"$work/run.bat"
  (cd "$out" && wine cmd /c "$(windows_path "$work/run.bat")" --seed 11 --count 1 . >/dev/null 2>"$work/err") ||
    fail "the run failed: $(cat "$work/err")"
  [ "$(ls -A "$out" | wc -l)" -eq 1 ] || fail "not one file: $(ls -A "$out")"
  sha256sum <"$out"/* | cut -d' ' -f1
}

# Without a cache (no usable place): the bytes every case must give.
expected=$(maze "$program" "nowhere")

# Cold: the face is looked up and kept, through a temporary that is gone afterwards.
[ "$(maze "$program" "$(windows_path "$local_data")")" = "$expected" ] || fail "cold cache: other bytes"
[ -f "$entry" ] || fail "no entry: $(find "$local_data")"
grep -q '^face 0 .*DejaVuSansMono\.ttf\r\?$' "$entry" || fail "the entry names another face: $(cat "$entry")"
[ "$(ls -A "$entries")" = "Terminal-9" ] || fail "other files beside the entry: $(ls -A "$entries")"
kept=$(cat "$entry")

# Warm: the same bytes.
[ "$(maze "$program" "$(windows_path "$local_data")")" = "$expected" ] || fail "warm cache: other bytes"

# An entry naming another face of the fonts folder: taken while nothing changed, which shows the
# cache is read...
doctor() { sed 's|^face 0 \(.*\)DejaVuSansMono\.ttf|face 0 \1DejaVuSans.ttf|' <<<"$kept" >"$entry"; }
doctor
[ "$(maze "$program" "$(windows_path "$local_data")")" != "$expected" ] || fail "the entry was not read"

# ...and passed over once something the lookup read changes: then looked up again and kept anew.
changes=(
  "the configuration file changes:sed -i 's|</fontconfig>|<!-- changed --></fontconfig>|' '$program/fonts/fonts.conf'"
  "a font joins the fonts folder:cp '$program/fonts/DejaVuSans.ttf' '$program/fonts/Another.ttf'"
  "the program runs from another place:install_copy '$work/elsewhere'; program='$work/elsewhere'"
  "the entry is cut short:head -c 300 '$entry' >'$entry.short'; mv '$entry.short' '$entry'"
  "the entry is another program's:echo garbage >'$entry'"
)
for change in "${changes[@]}"; do
  doctor
  eval "${change#*:}"
  [ "$(maze "$program" "$(windows_path "$local_data")")" = "$expected" ] || fail "${change%%:*}: other bytes"
  grep -q '^face 0 .*DejaVuSansMono\.ttf\r\?$' "$entry" || fail "${change%%:*}: not kept anew: $(cat "$entry")"
  kept=$(cat "$entry")
done

# A place that cannot hold the cache changes nothing.
echo "not a folder" >"$work/file"
[ "$(maze "$program" "$(windows_path "$work/file")")" = "$expected" ] || fail "the place is a file: other bytes"
echo "PASS"
