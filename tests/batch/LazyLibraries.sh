#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tessarin-batch loads FreeType, fontconfig and libpng on first use, and keeps the label face with
# its glyphs: a run with the face kept writes the same bytes as one that looked it up and one
# without a cache, and loads none of the three; a run that needs a library that cannot be loaded
# fails with the library's name, exit code 1 and no file. TESSARIN_TEST_LIB* name the file loaded
# in a library's place (src/core/system/LazyLoading.cpp).
#   LazyLibraries.sh TESSARIN_BATCH
set -uo pipefail

batch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

export XDG_CACHE_HOME=$work/cache
missing=$work/none
unset TESSARIN_TEST_LIBFREETYPE TESSARIN_TEST_LIBFONTCONFIG TESSARIN_TEST_LIBPNG

# run NAME [ARGS...]: the files of one run in $work/NAME, one maze of each kind of file.
run() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    for format in jpeg png svg; do
        "$@" --seed 7 --answers --format "$format" "$work/$name" >/dev/null || fail "$name: $format run failed"
    done
    "$@" --seed 7 --count 2 --book "$work/$name/book.pdf" >/dev/null || fail "$name: book run failed"
}

run looked "$batch"
[ -n "$(ls "$XDG_CACHE_HOME/tessarin/label-faces" 2>/dev/null)" ] || fail "the lookup kept no face"
run kept "$batch"
run uncached env -u XDG_CACHE_HOME -u HOME "$batch"
for name in kept uncached; do
    for file in "$work/looked"/*; do
        [[ $file == *.pdf ]] && continue # the PDFs hold the time they were made
        cmp -s "$file" "$work/$name/${file##*/}" || fail "$name: ${file##*/} differs from the looked-up run's"
    done
done

# The face kept: a JPEG maze with its key needs none of the three libraries.
mkdir "$work/none-loaded"
TESSARIN_TEST_LIBFREETYPE=$missing/libfreetype.so.6 TESSARIN_TEST_LIBFONTCONFIG=$missing/libfontconfig.so.1 \
    TESSARIN_TEST_LIBPNG=$missing/libpng16.so.16 \
    "$batch" --seed 7 --answers "$work/none-loaded" >/dev/null 2>"$work/err" || fail "a kept face's JPEG run loaded a library: $(cat "$work/err")"
for file in "$work/none-loaded"/*; do
    cmp -s "$file" "$work/looked/${file##*/}" || fail "none loaded: ${file##*/} differs"
done

# expect_failure VARIABLE LIBRARY ARGS...: the run fails naming LIBRARY and leaves no file.
expect_failure() {
    local variable=$1 library=$2
    shift 2
    local out=$work/failed
    rm -rf "$out" && mkdir "$out"
    env "$variable=$missing/$library" "$batch" --seed 7 "$@" "$out" >/dev/null 2>"$work/err"
    local code=$?
    [ "$code" -eq 1 ] || fail "$variable $*: exit code $code, not 1"
    grep -q "cannot load library $missing/$library" "$work/err" || fail "$variable $*: $(cat "$work/err")"
    [ -z "$(ls -A "$out")" ] || fail "$variable $*: left $(ls -A "$out")"
}
expect_failure TESSARIN_TEST_LIBFREETYPE libfreetype.so.6 --format svg
expect_failure TESSARIN_TEST_LIBFREETYPE libfreetype.so.6 --format pdf --count 4 --jobs 2
expect_failure TESSARIN_TEST_LIBPNG libpng16.so.16 --format png --answers
rm -rf "$work/failed" && mkdir "$work/failed"
TESSARIN_TEST_LIBFREETYPE=$missing/libfreetype.so.6 "$batch" --seed 7 --count 2 --book "$work/failed/b.pdf" \
    >/dev/null 2>"$work/err"
[ $? -eq 1 ] && grep -q "cannot load library" "$work/err" && [ -z "$(ls -A "$work/failed")" ] ||
    fail "a book without FreeType: $(cat "$work/err"); left $(ls -A "$work/failed")"
# Without the kept face the lookup needs both font libraries.
export XDG_CACHE_HOME=$work/empty-cache
expect_failure TESSARIN_TEST_LIBFONTCONFIG libfontconfig.so.1
expect_failure TESSARIN_TEST_LIBFREETYPE libfreetype.so.6
[ $failures -eq 0 ]
