#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every text the sources mark for translation (Tr, N_) is in each catalog of po/LINGUAS,
# translated, and each translation keeps the places {1}, {2}, ... of its English text; and no
# message of the command's is left unmarked.
#   Catalog.sh SOURCE_DIR
# Skipped with 77 when gettext's tools are not installed.
set -uo pipefail

top=$1
for tool in xgettext msgcmp msgcat; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=N_ --no-location \
    --files-from="$top/po/POTFILES" --directory="$top" -o "$work/sources.pot" || exit 1
# A file that marks texts but is missing from POTFILES would leave them out of every catalog.
marked=$(cd "$top" && grep -lE '\b(Tr|N_)\("' src/*/*.cpp src/*/*.h src/*/*/*.cpp src/*/*/*.h 2>/dev/null | sort)
listed=$(sort "$top/po/POTFILES")
missing=$(comm -23 <(echo "$marked") <(echo "$listed"))
[ -z "$missing" ] || { echo "FAIL: marked texts in files not in po/POTFILES: $missing" >&2; failures=$((failures + 1)); }

# A message or reason written out in English where it is raised, not marked, would stay English
# in every language: a failure's text, a core reason, an argument error or a validator's words.
unmarked=$(cd "$top" && grep -rnE '(Exception|Error)\((std::string\()?"[a-z-]|return "expected|UsageError\("|Error\([^;"]*, "[a-z]' \
    src/core src/batch | grep -v 'N_(\|Tr(')
[ -z "$unmarked" ] || { echo "FAIL: messages not marked for translation:
$unmarked" >&2; failures=$((failures + 1)); }

places() { grep -o '{[0-9]}' <<<"$1" | sort | tr -d '\n'; }
while read -r language; do
    po="$top/po/$language.po"
    msgcmp "$po" "$work/sources.pot" || { echo "FAIL: $language.po lacks texts of the sources" >&2; failures=$((failures + 1)); }
    msgcat --no-wrap "$po" >"$work/flat.po" || exit 1
    id=
    while IFS= read -r line; do
        case $line in
        'msgid "'*) id=${line#msgid } ;;
        'msgstr "'*)
            text=${line#msgstr }
            if [ "$id" != '""' ] && [ "$(places "$id")" != "$(places "$text")" ]; then
                echo "FAIL: $language.po: $text does not keep the places of $id" >&2
                failures=$((failures + 1))
            fi
            ;;
        esac
    done <"$work/flat.po"
done < <(grep -v '^#' "$top/po/LINGUAS")
[ "$failures" -eq 0 ]
