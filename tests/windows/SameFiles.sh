#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build's files against the Linux build's, byte for byte: for the same seeds, every
# format, every size, answer keys and books (a PDF's creation date, the clock's, set aside). The
# Windows program runs under wine.
# Usage: SameFiles.sh LINUX-TESSARIN-BATCH WINDOWS-TESSARIN-BATCH.EXE
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
. "$(dirname "${BASH_SOURCE[0]}")/Wine.sh"
failures=0

# A file's bytes, but for a PDF's creation date: the clock's reading, not the platform's doing.
comparable() {
  LC_ALL=C sed 's|/CreationDate ([0-9]*)|/CreationDate ()|' "$1"
}

# Runs both programs with the same arguments, each into a directory of its own, and compares the
# files each listed, in the order listed (the names hold the time they were made).
compare() { # case name, arguments...
  local name=$1
  shift
  mkdir -p "$work/$name/linux" "$work/$name/windows"
  (cd "$work/$name/linux" && "$linux" "$@" . >../linux.list 2>../linux.err) ||
    { echo "FAIL $name: the Linux program failed: $(cat "$work/$name/linux.err")"; failures=$((failures + 1)); return; }
  (cd "$work/$name/windows" && wine "$windows" "$@" . >../windows.list 2>../windows.err) ||
    { echo "FAIL $name: the Windows program failed: $(cat "$work/$name/windows.err")"; failures=$((failures + 1)); return; }
  local linuxFiles windowsFiles
  mapfile -t linuxFiles < <(sed 's|^\./||' "$work/$name/linux.list")
  mapfile -t windowsFiles < <(tr -d '\r' <"$work/$name/windows.list" | sed 's|^\.\\||')
  if [ ${#linuxFiles[@]} -ne ${#windowsFiles[@]} ] || [ ${#linuxFiles[@]} -eq 0 ]; then
    echo "FAIL $name: ${#linuxFiles[@]} files on Linux, ${#windowsFiles[@]} on Windows"
    failures=$((failures + 1))
    return
  fi
  local i differ=0
  for i in "${!linuxFiles[@]}"; do
    if ! cmp -s <(comparable "$work/$name/linux/${linuxFiles[i]}") \
      <(comparable "$work/$name/windows/${windowsFiles[i]}"); then
      echo "FAIL $name: ${linuxFiles[i]} and ${windowsFiles[i]} differ"
      differ=$((differ + 1))
    fi
  done
  if [ $differ -eq 0 ]; then
    echo "same: $name (${#linuxFiles[@]} files)"
  else
    failures=$((failures + 1))
  fi
}

for format in jpeg png svg pdf; do
  for size in 512 768 1024; do
    compare "$format-$size" --format "$format" --size "$size" --seed 20 --count 3 --answers --jobs 2
  done
done
compare cells-jpeg --cells 41x23 --seed 7 --count 2 --answers
# The other grids: the same mazes (the methods' whole numbers) and the same corners (the polar
# grid's by the program's own sines and cosines) in every format.
for grid in hex triangle polar; do
  for format in png svg pdf json; do
    compare "$grid-$format" --grid "$grid" --size 512 --format "$format" --method wilson --seed 8 --count 2 --answers
  done
done
# Books: their page texts in the sans-serif face, the labels in the label face, on two layouts.
compare book-a4 --book book.pdf --seed 20 --count 3 --answers --title "Mazes for Class 3" \
  --instructions "Find the way from START to GOAL" --name-line
compare book-letter-landscape --book book.pdf --seed 5 --count 6 --answers --paper letter --landscape \
  --per-page 4 --answers-per-page 6 --walls thin --format svg --title "Maze Book"
compare book-a5-corridor --book book.pdf --seed 9 --count 2 --answers --paper a5 --corridor 5 --no-seed
compare book-polar --grid polar --book book.pdf --seed 4 --count 3 --answers --per-page 2 --corridor 6 --format svg
[ $failures -eq 0 ] || { echo "$failures cases differ"; exit 1; }
