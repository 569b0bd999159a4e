# SPDX-License-Identifier: MIT
# Sourced by the wine tests: plain_files FOLDER COUNT checks with Windows' attrib that the folder
# holds COUNT files, each with no attribute but A (archive, which Windows gives every new file):
# none hidden, read-only, system or otherwise marked. Needs fail and wine's set-up (WINEPREFIX).
plain_files() { # folder, count
  local folder=$1 count=$2 line attributes name seen=0
  while IFS= read -r line; do
    line=${line%$'\r'}
    [ -n "$line" ] || continue
    name=${line##*\\}
    attributes=${line%%[A-Za-z]:\\*}
    attributes=${attributes// /}
    [ "$attributes" = A ] || [ -z "$attributes" ] || fail "$name has the attributes $attributes: $line"
    seen=$((seen + 1))
  done < <(wine cmd /c attrib "Z:${folder//\//\\}\\*")
  [ "$seen" -eq "$count" ] || fail "attrib shows $seen files, not $count, in $folder: $(ls -A "$folder")"
}
