#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A book with a Japanese title under wine, in a prefix of the test's own: refused while Windows'
# fonts folder holds no Japanese face (wine ships none), made once one is placed there, and then
# in the Japanese face Windows ships that fonts.conf names first. The faces placed are IPA
# Gothic's, as they are and named as Windows' own (MS Gothic, then Meiryo too): the one fonts.conf
# names first must be taken, never IPA Gothic; the Latin letters stay in DejaVu Sans, as on Linux.
# Usage: JapaneseFaces.sh TESSARIN-BATCH.EXE
set -euo pipefail
program=$(realpath "$1")
. "$(dirname "${BASH_SOURCE[0]}")/Wine.sh"
ipa=/usr/share/fonts/opentype/ipafont-gothic
[ -f $ipa/ipag.ttf ] && [ -f $ipa/ipagp.ttf ] || { echo "skipped: no IPA Gothic (fonts-ipafont-gothic)"; exit 77; }
command -v perl >/dev/null || { echo "skipped: no perl"; exit 77; }
mkdir "$work/home"
export HOME=$work/home WINEPREFIX=$work/wine
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
fonts=$WINEPREFIX/drive_c/windows/Fonts

title="Mazes 迷路の本"
book() { # folder; the command's exit code
  mkdir -p "$1"
  local status=0
  (cd "$1" && wine "$program" --book book.pdf --count 1 --seed 3 --title "$title" . >"$work/out" 2>"$work/err") ||
    status=$?
  return $status
}

book "$work/none" && fail "a Japanese title without a Japanese face was accepted"
[ ! -e "$work/none/book.pdf" ] || fail "a book was written without a Japanese face"

# The faces in the book, by their PostScript names.
faces_of() { grep -ao '/BaseFont */[A-Z]*+[A-Za-z-]*' "$1" | sed 's|.*+||' | sort -u | tr '\n' ' '; }
# IPA Gothic as it is, and as MS Gothic: MS Gothic is taken (fontconfig alone sorts IPA Gothic
# first), the Latin letters in DejaVu Sans.
cp $ipa/ipag.ttf $ipa/ipagp.ttf "$fonts/"
perl "$(dirname "$0")/RenameFace.pl" $ipa/ipag.ttf "$fonts/msgothic.ttf" "MS Gothic"
book "$work/placed" || fail "the book failed with Japanese faces in $fonts: $(cat "$work/err")"
faces=$(faces_of "$work/placed/book.pdf")
[ "$faces" = "DejaVuSans DejaVuSansMono MSGothic " ] || fail "not MS Gothic beside DejaVu Sans: the book has $faces"
# With Meiryo as well, Meiryo: fonts.conf names it before MS Gothic. (fontconfig's cache of the
# folder goes: it tells a folder's change by its time in seconds.)
rm -rf "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/fontconfig"
perl "$(dirname "$0")/RenameFace.pl" $ipa/ipagp.ttf "$fonts/meiryo.ttf" Meiryo
book "$work/meiryo" || fail "the book failed with Meiryo in $fonts: $(cat "$work/err")"
faces=$(faces_of "$work/meiryo/book.pdf")
[ "$faces" = "DejaVuSans DejaVuSansMono Meiryo " ] || fail "not Meiryo beside DejaVu Sans: the book has $faces"
echo "PASS"
