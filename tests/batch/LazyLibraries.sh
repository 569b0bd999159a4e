#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tessarin-batch loads FreeType, fontconfig and libpng on first use, and keeps the label face with
# its glyphs: a run with the face kept writes the same bytes as one that looked it up and one
# without a cache (JPEG, PNG and SVG, with keys), and a kept JPEG run loads none of the three; a
# run that needs a library that cannot be loaded fails with the library's name, exit code 1 and
# no file, in any language. TESSARIN_TEST_LIB* name the file loaded in a library's place
# (src/core/system/LazyLoading.cpp).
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

# run NAME [ARGS...]: one maze of each kind of file with its key, into $work/NAME, the paths in
# the order the runs listed them in $work/NAME.list (the names carry the clock).
run() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    for format in jpeg png svg; do
        "$@" --seed 7 --answers --format "$format" "$work/$name" >>"$work/$name.list" ||
            fail "$name: $format run failed"
    done
}
# same NAME OTHER: the files of run NAME and run OTHER are equal, one by one.
same() {
    local one other
    while read -r one other; do
        cmp -s "$one" "$other" || fail "$2: ${other##*/} differs from $1's ${one##*/}"
    done < <(paste -d ' ' "$work/$1.list" "$work/$2.list")
    [ "$(wc -l <"$work/$1.list")" -eq "$(wc -l <"$work/$2.list")" ] || fail "$2 listed other files than $1"
}

run looked "$batch"
[ -n "$(ls "$XDG_CACHE_HOME/tessarin/label-faces" 2>/dev/null)" ] || fail "the lookup kept no face"
run kept "$batch"
run uncached env -u XDG_CACHE_HOME -u HOME "$batch"
same looked kept
same looked uncached
[ "$(wc -l <"$work/looked.list")" -eq 6 ] || fail "the looked-up run listed $(cat "$work/looked.list")"

# The face kept: a JPEG maze with its key needs none of the three libraries.
mkdir "$work/none-loaded"
TESSARIN_TEST_LIBFREETYPE=$missing/libfreetype.so.6 TESSARIN_TEST_LIBFONTCONFIG=$missing/libfontconfig.so.1 \
    TESSARIN_TEST_LIBPNG=$missing/libpng16.so.16 \
    "$batch" --seed 7 --answers "$work/none-loaded" >"$work/none-loaded.list" 2>"$work/err" ||
    fail "a kept face's JPEG run loaded a library: $(cat "$work/err")"
head -2 "$work/looked.list" >"$work/looked-jpeg.list"
same looked-jpeg none-loaded

# expect_failure VARIABLE LIBRARY ARGS...: the run fails naming LIBRARY and leaves no file.
expect_failure() {
    local variable=$1 library=$2
    shift 2
    local out=$work/failed
    rm -rf "$out" && mkdir "$out"
    env "$variable=$missing/$library" "$batch" --seed 7 "$@" "$out" >/dev/null 2>"$work/err"
    local code=$?
    [ "$code" -eq 1 ] || fail "$variable $*: exit code $code, not 1"
    # The message names the file, in whatever language the messages are in.
    grep -q "^tessarin-batch: .*$missing/$library" "$work/err" || fail "$variable $*: $(cat "$work/err")"
    [ -z "$(ls -A "$out")" ] || fail "$variable $*: left $(ls -A "$out")"
}
expect_failure TESSARIN_TEST_LIBFREETYPE libfreetype.so.6 --format svg
expect_failure TESSARIN_TEST_LIBFREETYPE libfreetype.so.6 --format pdf --count 4 --jobs 2
expect_failure TESSARIN_TEST_LIBPNG libpng16.so.16 --format png --answers
rm -rf "$work/failed" && mkdir "$work/failed"
TESSARIN_TEST_LIBFREETYPE=$missing/libfreetype.so.6 "$batch" --seed 7 --count 2 --book "$work/failed/b.pdf" \
    >/dev/null 2>"$work/err"
[ $? -eq 1 ] && grep -q "$missing/libfreetype.so.6" "$work/err" && [ -z "$(ls -A "$work/failed")" ] ||
    fail "a book without FreeType: $(cat "$work/err"); left $(ls -A "$work/failed")"
# Without the kept face the lookup needs both font libraries.
export XDG_CACHE_HOME=$work/empty-cache
expect_failure TESSARIN_TEST_LIBFONTCONFIG libfontconfig.so.1
expect_failure TESSARIN_TEST_LIBFREETYPE libfreetype.so.6
[ $failures -eq 0 ]
