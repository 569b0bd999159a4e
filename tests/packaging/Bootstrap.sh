#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# script/bootstrap as a user who is not root, on a system without sudo, where every package is
# missing: it installs nothing, fails, and says what to install as root, for its purpose only
# (the packaging set is the build set and dpkg-dev, not the test tools).
#   Bootstrap.sh SOURCE_DIR
set -uo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A PATH of the tools the script uses, without sudo; id says a user, dpkg-query knows no package,
# and apt-get records that it was called.
bin=$work/bin
mkdir "$bin"
for tool in bash env grep sed cat rm mktemp sleep tee locale; do
  path=$(command -v "$tool") || { echo "$tool is not installed: skipped" >&2; exit 77; }
  ln -s "$path" "$bin/$tool"
done
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\ntouch "%s/apt-get-called"\nexit 1\n' "$work" >"$bin/apt-get"
chmod +x "$bin/id" "$bin/dpkg-query" "$bin/apt-get"

for purpose in run package test; do
  status=0
  env -i HOME="$work" PATH="$bin" "$bin/bash" "$source/script/bootstrap" "$purpose" >"$work/out" 2>"$work/err" ||
    status=$?
  said=$(cat "$work/err")
  [ "$status" -eq 1 ] || fail "$purpose: exit code $status, not 1: $said"
  [ ! -e "$work/apt-get-called" ] || fail "$purpose: apt-get was called"
  grep -q "needs root, and sudo is not installed. As root, run:" <<<"$said" || fail "$purpose: no word of root: $said"
  grep -q "^    apt-get install --no-install-recommends build-essential " <<<"$said" ||
    fail "$purpose: not the command to run as root: $said"
  case $purpose in
  run) wanted=qt6-base-dev unwanted=dpkg-dev ;;
  package) wanted=dpkg-dev unwanted=wine ;;
  test) wanted=wine unwanted= ;;
  esac
  grep -q " $wanted\b" <<<"$said" || fail "$purpose: $wanted is not named: $said"
  [ -z "$unwanted" ] || ! grep -q " $unwanted\b" <<<"$said" || fail "$purpose: $unwanted is named: $said"
  rm -f "$work/apt-get-called"
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
