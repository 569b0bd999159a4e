#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds both Debian packages from this build tree into a temporary directory and checks them:
# lintian (no error, no warning), and the files each one holds.
#   Packages.sh BUILD_DIR
# Skipped with 77 when cpack's helpers or lintian are not installed.
set -uo pipefail

build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }

lintian --fail-on error,warning "$work"/*.deb >"$work/lintian.log" 2>&1
status=$?
out=$(grep -v 'running with root privileges' "$work/lintian.log")
[ "$status" -eq 0 ] || fail "lintian ($status): $out"
grep -E '^[EW]: ' <<<"$out" && fail "lintian warns"

contents() {
    dpkg-deb --contents "$1" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort
}

batch=$(ls "$work"/tessarin-batch_*.deb 2>/dev/null)
window=$(ls "$work"/tessarin_*.deb 2>/dev/null)
[ -n "$batch" ] || fail "no tessarin-batch package"
[ -n "$window" ] || fail "no tessarin package"

if [ -n "$batch" ]; then
    expected="/usr/bin/tessarin-batch
/usr/share/bash-completion/completions/tessarin-batch
/usr/share/doc/tessarin-batch/changelog.Debian.gz
/usr/share/doc/tessarin-batch/changelog.gz
/usr/share/doc/tessarin-batch/copyright
/usr/share/doc/tessarin-batch/maze.schema.json
/usr/share/fish/vendor_completions.d/tessarin-batch.fish
/usr/share/lintian/overrides/tessarin-batch
/usr/share/locale/ja/LC_MESSAGES/tessarin-batch.mo
/usr/share/man/man1/tessarin-batch.1.gz
/usr/share/zsh/vendor-completions/_tessarin-batch"
    got=$(contents "$batch")
    [ "$got" = "$expected" ] || fail "tessarin-batch holds:
$got"
    depends=$(dpkg-deb --field "$batch" Depends)
    grep -q 'fonts-dejavu-core' <<<"$depends" || fail "tessarin-batch does not depend on the label face: $depends"
    grep -q 'libjpeg62-turbo' <<<"$depends" || fail "tessarin-batch has no library dependencies: $depends"
    # Loaded on first use, so named by the package itself rather than found by dpkg-shlibdeps.
    for package in libfreetype6 libfontconfig1 libpng16-16; do
        grep -q "$package" <<<"$depends" || fail "tessarin-batch does not depend on $package: $depends"
    done
fi
if [ -n "$window" ]; then
    expected="/usr/bin/tessarin
/usr/share/applications/org.example.tessarin.desktop"
    for size in 128 16 256 32 48 64; do
        expected+="
/usr/share/icons/hicolor/${size}x${size}/apps/org.example.tessarin.png"
    done
    expected+="
/usr/share/doc/tessarin/changelog.Debian.gz
/usr/share/doc/tessarin/changelog.gz
/usr/share/doc/tessarin/copyright
/usr/share/lintian/overrides/tessarin
/usr/share/man/man1/tessarin.1.gz
/usr/share/metainfo/org.example.tessarin.metainfo.xml"
    got=$(contents "$window")
    [ "$got" = "$(sort <<<"$expected")" ] || fail "tessarin holds:
$got"
    depends=$(dpkg-deb --field "$window" Depends)
    for package in fonts-dejavu-core fonts-ipafont-gothic libqt6widgets6; do
        grep -q "$package" <<<"$depends" || fail "tessarin does not depend on $package: $depends"
    done
    grep -q 'tessarin-batch' <<<"$depends" && fail "tessarin depends on tessarin-batch, with which it shares no file"
fi
[ $failures -eq 0 ]
