#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every example of README.md's command examples (the lines of its ```sh blocks that start
# with tessarin-batch, a trailing "\" joining the next line, a "# ..." comment after two spaces
# dropped), each in an empty directory of its own, with the built program first on PATH. Each
# must exit with 0, print nothing on stderr, and list only files that it wrote there.
#   ReadmeExamples.sh README TESSARIN_BATCH
set -uo pipefail

readme=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$program" "$work/bin/tessarin-batch"

examples=()
inBlock=0
line=
while IFS= read -r text; do
    case $text in
    '```sh') inBlock=1; continue ;;
    '```'*) inBlock=0; continue ;;
    esac
    [ "$inBlock" -eq 1 ] || continue
    text=${text%%  #*}
    line+=$text
    if [[ $line == *'\' ]]; then
        line=${line%\\}
        continue
    fi
    [[ $line == tessarin-batch* ]] && examples+=("$line")
    line=
done <"$readme"
[ ${#examples[@]} -ge 5 ] || { echo "FAIL: only ${#examples[@]} examples found in $readme" >&2; exit 1; }

failures=0
for i in "${!examples[@]}"; do
    example=${examples[$i]}
    place="$work/example$i"
    mkdir "$place"
    (cd "$place" && PATH="$work/bin:$PATH" LC_ALL=C bash -c "$example" >"$work/out" 2>"$work/err")
    status=$?
    if [ "$status" -ne 0 ] || [ -s "$work/err" ]; then
        echo "FAIL ($status): $example" >&2
        cat "$work/err" >&2
        failures=$((failures + 1))
        continue
    fi
    [ -s "$work/out" ] || { echo "FAIL: $example listed no file" >&2; failures=$((failures + 1)); }
    while IFS= read -r path; do
        [ -f "$place/$path" ] || { echo "FAIL: $example listed $path, which is not there" >&2; failures=$((failures + 1)); }
    done <"$work/out"
    echo "ok: $example"
done
[ "$failures" -eq 0 ]
