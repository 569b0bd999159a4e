#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the window under Xvfb (see WindowBench.cpp): start-up against a bare Qt window, a
# Generate click against the core's Generate, and the resident size over 100 Generates.
# Usage: bench/window-measure.sh [BUILD-DIR] [ROUNDS]   (a Release build; default build/)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build=$(realpath "${1:-$top/build}")
rounds=${2:-20}
bench="$build/tessarin_window_bench"
[ -x "$bench" ] || { echo "window-measure: $bench is missing; build the target tessarin_window_bench" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "window-measure: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

"$bench" all "$rounds" 2> >(grep -v XDG_RUNTIME_DIR >&2)
