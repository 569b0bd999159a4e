# SPDX-License-Identifier: MIT
# Sourced by the wine test scripts: skips (exit 77) without wine, makes the scratch folder $work
# (removed on exit), and gives fail MESSAGE and windows_path PATH (a Linux path as wine's Z: path).
# A command that fails where the script does not look (set -e) is named with its line, so ctest's
# output always says what failed.
command -v wine >/dev/null || { echo "skipped: wine is not installed (script/bootstrap installs it)"; exit 77; }
work=$(mktemp -d -t tessarin-wine.XXXXXX)
trap 'rm -rf "$work"' EXIT
set -E
trap 'echo "FAIL: ${0##*/} line $LINENO: \"$BASH_COMMAND\" ended with $?" >&2' ERR
fail() { echo "FAIL: $*" >&2; exit 1; }
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
