#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows packages under wine: the NSIS installer run silently, the installed programs started
# (the command's files equal the Linux build's, its messages are Japanese for a Japanese setting,
# the window generates and closes with 0), the
# Start-menu entry, the uninstaller run silently; and the zip's programs unpacked and run.
# Usage: Installer.sh INSTALLER.exe PACKAGE.zip LINUX-TESSARIN-BATCH LINUX-CLOSE-WINDOW-TOOL
set -euo pipefail
installer=$(realpath "$1")
zip=$(realpath "$2")
linux=$(realpath "$3")
close_window=$(realpath "$4")
here=$(dirname "$(realpath "$0")")
for tool in wine unzip; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (script/bootstrap installs it)"; exit 77; }
done

work=$(mktemp -d)
# A wine prefix of its own, as a machine the programs were never installed on.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
fail() { echo "FAIL (installer): $*" >&2; exit 1; }
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

# The same maze from the Linux build and from `program`, byte for byte.
same_maze() { # program, case
  mkdir -p "$work/$2/linux" "$work/$2/windows"
  "$linux" --seed 11 --answers "$work/$2/linux" >/dev/null
  wine "$1" --seed 11 --answers "$(windows_path "$work/$2/windows")" >/dev/null || fail "$2: the command failed"
  local linuxFiles=("$work/$2/linux"/*) windowsFiles=("$work/$2/windows"/*)
  [ ${#windowsFiles[@]} -eq 2 ] || fail "$2: ${#windowsFiles[@]} files"
  for i in 0 1; do
    cmp -s "${linuxFiles[i]}" "${windowsFiles[i]}" || fail "$2: ${windowsFiles[i]##*/} differs from Linux's"
  done
}

# The command's message for a missing directory, in Japanese for a Japanese setting: its catalogue
# was installed beside it.
speaks_japanese() { # program, case
  local japanese status=0
  japanese=$(awk '$0 == "msgid \"cannot open directory {1}\"" { getline; sub(/^msgstr "/, ""); sub(/"$/, ""); print; exit }' \
    "$here/../../po/ja.po")
  LANG=ja_JP.UTF-8 wine "$1" --seed 11 'C:\no such folder' >/dev/null 2>"$work/$2.err" || status=$?
  [ "$status" -eq 1 ] || fail "$2: exit code $status for a missing folder"
  grep -qF "${japanese/\{1\}/C:\\no such folder}" "$work/$2.err" || fail "$2: not in Japanese: $(cat "$work/$2.err")"
}

# Installed silently (/S) into a folder of the test's own (/D, last, unquoted, as NSIS wants it).
target=$WINEPREFIX/drive_c/Tessarin-test
rm -rf "$target"
wine "$installer" /S '/D=C:\Tessarin-test' || fail "the installer failed"
wineserver -w
for file in tessarin.exe tessarin-batch.exe Uninstall.exe LICENSE.txt README.txt fonts/fonts.conf \
  fonts/DejaVuSansMono.ttf fonts/DejaVuSans.ttf locale/ja/LC_MESSAGES/tessarin-batch.mo; do
  [ -f "$target/$file" ] || fail "$file was not installed: $(cd "$target" 2>/dev/null && find . | sort)"
done
menu=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'Tessarin*.lnk' | head -n1)
[ -n "$menu" ] || fail "no Start-menu entry for the window"

same_maze "$target/tessarin-batch.exe" installed
speaks_japanese "$target/tessarin-batch.exe" installed
# Wine's processes of the prefix (its desktop) start again on the window test's display.
wineserver -k 2>/dev/null || true
wineserver -w
TESSARIN_RUNNER=wine "$here/../app/EndToEnd.sh" generate "$target/tessarin.exe" "$close_window" ||
  fail "the installed window"

wine "$target/Uninstall.exe" /S || fail "the uninstaller failed"
# The uninstaller copies itself aside and goes on from there: it has finished once wine is idle.
wineserver -w
[ ! -e "$target/tessarin.exe" ] || fail "the uninstaller left tessarin.exe"
[ -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'Tessarin*.lnk')" ] || fail "the Start-menu entry stayed"

# The zip: unpacked anywhere, the programs run from there.
unzip -q "$zip" -d "$work/zip"
unpacked=$(find "$work/zip" -name tessarin-batch.exe | head -n1)
[ -n "$unpacked" ] || fail "no tessarin-batch.exe in the zip"
[ -f "$(dirname "$unpacked")/fonts/fonts.conf" ] || fail "no fonts folder beside the programs in the zip"
same_maze "$unpacked" zip
speaks_japanese "$unpacked" zip
echo "PASS (installer)"
