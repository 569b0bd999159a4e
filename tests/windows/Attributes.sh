#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The files tessarin-batch.exe writes are plain files as Windows' attrib shows them: mazes, answer
# keys, the manifest and the book neither hidden (as their temporaries are while written) nor
# marked otherwise, with nothing else left in the folder; also for a second run into the same
# folder, whose names may be taken and are then claimed anew.
# Usage: Attributes.sh TESSARIN-BATCH.EXE
set -euo pipefail
program=$(realpath "$1")
. "$(dirname "${BASH_SOURCE[0]}")/Wine.sh"
. "$(dirname "${BASH_SOURCE[0]}")/Attrib.sh"

out=$work/out
mkdir "$out"
for run in 1 2; do
  for format in jpeg svg; do
    (cd "$out" && wine "$program" --seed "$run" --count 2 --answers --format $format --jobs 2 \
      --manifest "manifest-$run-$format.csv" --book "book-$run-$format.pdf" . >"$work/listed" 2>"$work/err") ||
      fail "run $run ($format) failed: $(cat "$work/err")"
  done
done
# Four runs of two mazes with their keys, a manifest and a book each.
[ "$(ls -A "$out" | wc -l)" -eq 24 ] || fail "not 24 files: $(ls -A "$out")"
plain_files "$out" 24
echo "PASS"
