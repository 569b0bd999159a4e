#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks of what the packages install, one case a call (ctest runs each as a test of its own):
#   Check.sh SOURCE_DIR BUILD_DIR CASE [VERSION | TESSARIN_BATCH]
# A case whose tool is not installed is skipped with 77.
set -uo pipefail

source=$1 build=$2 case=$3
shift 3
packaging=$source/packaging
id=org.example.tessarin
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is not installed: skipped" >&2
            exit 77
        fi
    done
}

# The long options tessarin-batch's --help lists.
help_options() {
    "$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u
}

# Runs bash's completion for the words given (the last one is being typed) and prints the
# candidates, one a line, sorted.
bash_complete() {
    bash -c 'source "$0"
             COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tessarin_batch
             printf "%s\n" "${COMPREPLY[@]}" | sort' \
        "$packaging/completion/tessarin-batch.bash" "$@"
}

case $case in
desktop-entry)
    need desktop-file-validate
    out=$(desktop-file-validate "$packaging/$id.desktop" 2>&1) || fail "desktop-file-validate failed"
    # Graphics and Education are both main categories, on purpose: the program belongs in both menus.
    out=$(grep -v 'contains more than one main category' <<<"$out")
    [ -z "$out" ] || fail "desktop-file-validate: $out"
    grep -q '^Name\[ja\]=' "$packaging/$id.desktop" || fail "no Japanese name"
    grep -q '^Comment\[ja\]=' "$packaging/$id.desktop" || fail "no Japanese comment"
    grep -q '^Keywords=' "$packaging/$id.desktop" || fail "no keywords"
    icon=$(sed -n 's/^Icon=//p' "$packaging/$id.desktop")
    [ "$icon" = "$id" ] || fail "the icon is named $icon, not after the id $id"
    ;;

metainfo)
    need appstreamcli
    # --pedantic: even the notes count; --no-net: the screenshot's address is not fetched.
    out=$(appstreamcli validate --pedantic --no-net "$packaging/$id.metainfo.xml" 2>&1) ||
        fail "appstreamcli validate failed"
    if grep -E '^[EWIP]: ' <<<"$out"; then fail "appstreamcli has remarks"; fi
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$packaging/$id.metainfo.xml" ||
        fail "the metainfo does not launch $id.desktop"
    ;;

man-pages)
    need man
    for page in tessarin-batch tessarin; do
        file=$build/packaging/$page.1.gz
        [ -f "$file" ] || { fail "$file was not made"; continue; }
        gzip -t "$file" || fail "$file is no gzip file"
        # groff's own complaints, at the width of a usual terminal
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page: $warnings"
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)
        for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES ENVIRONMENT EXAMPLES 'SEE ALSO'; do
            grep -q "^$section\$" <<<"$text" || fail "$page has no $section section"
        done
    done
    ;;

options-documented)
    # Every option --help lists is in the man page and in each shell's completion.
    need man
    batch=$1
    options=$(help_options "$batch")
    [ -n "$options" ] || fail "no options in --help"
    page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$build/packaging/tessarin-batch.1.gz" 2>/dev/null | sed 's/‐//g')
    for option in $options --null; do
        grep -q -- "$option" <<<"$page" || fail "the man page misses $option"
        grep -q -- "$option\\b" "$packaging/completion/tessarin-batch.bash" || fail "bash completion misses $option"
        grep -q -- "$option[=,}[]" "$packaging/completion/_tessarin-batch" || fail "zsh completion misses $option"
        grep -q -- "-l ${option#--}\\b" "$packaging/completion/tessarin-batch.fish" || fail "fish completion misses $option"
    done
    ;;

completion-bash)
    need bash
    bash -n "$packaging/completion/tessarin-batch.bash" || fail "bash cannot read it"
    for words in "--size|" "--size|7" "--jobs 2 --size|"; do
        typed=${words#*|}
        read -r -a before <<<"${words%|*}"
        got=$(bash_complete tessarin-batch "${before[@]}" "$typed" | tr '\n' ' ')
        case $typed in
        7) want="768 " ;;
        *) want="1024 512 768 " ;;
        esac
        [ "$got" = "$want" ] || fail "after '${words%|*} $typed': '$got', not '$want'"
    done
    # "--size=" is split by bash at the "="
    got=$(bash_complete tessarin-batch --size = "" | tr '\n' ' ')
    [ "$got" = "1024 512 768 " ] || fail "after '--size=': '$got'"
    got=$(bash_complete tessarin-batch --mi | tr '\n' ' ')
    [ "$got" = "--min-solution " ] || fail "after '--mi': '$got'"
    # a number of one's own after --count; directories, not files, for DIR
    got=$(bash_complete tessarin-batch --count "")
    [ -z "$got" ] || fail "after '--count': '$got'"
    dir=$(mktemp -d)
    mkdir "$dir/out" && touch "$dir/other.txt"
    got=$(cd "$dir" && bash_complete tessarin-batch "" | tr '\n' ' ')
    [ "$got" = "out " ] || fail "for DIR: '$got', not 'out '"
    got=$(cd "$dir" && bash_complete tessarin-batch --manifest "" | tr '\n' ' ')
    [ "$got" = "other.txt out " ] || fail "after '--manifest': '$got'"
    rm -rf "$dir"
    ;;

completion-zsh)
    need zsh
    zsh -n "$packaging/completion/_tessarin-batch" || fail "zsh cannot read it"
    head -1 "$packaging/completion/_tessarin-batch" | grep -qx '#compdef tessarin-batch' || fail "no #compdef line"
    ;;

completion-fish)
    need fish
    fish --no-execute "$packaging/completion/tessarin-batch.fish" || fail "fish cannot read it"
    got=$(fish -c "source $packaging/completion/tessarin-batch.fish; complete -C'tessarin-batch --size '" |
        cut -f1 | sort | tr '\n' ' ')
    [ "$got" = "1024 512 768 " ] || fail "after '--size ': '$got'"
    ;;

version)
    # The project's version (CMake's) is the one every release note and page names.
    version=$1
    head -5 "$source/NEWS" | grep -q "^$version (" || fail "NEWS does not begin with $version"
    grep -m1 '<release ' "$packaging/$id.metainfo.xml" | grep -q "version=\"$version\"" ||
        fail "the metainfo's newest release is not $version"
    head -1 "$packaging/changelog.Debian" | grep -q "^tessarin ($version-[0-9]*)" ||
        fail "the Debian changelog's newest entry is not $version"
    for page in tessarin tessarin-batch; do
        grep -q "^\\.TH .*\"Tessarin $version\"" "$source/doc/$page.1" || fail "$page.1 is not of $version"
    done
    ;;

*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac

[ $failures -eq 0 ]
