#!/usr/bin/env bash
# The real program under Xvfb, as a user meets it: started in an empty directory, driven with
# xdotool, closed through its close box, and judged by the files it leaves and its exit code.
#
# Usage: EndToEnd.sh CASE PROGRAM CLOSE-WINDOW-TOOL
# A case is a function case_NAME below (dashes in CASE become underscores); it runs in the empty
# directory with $window set to the main window, and the window is closed after it.
set -euo pipefail

case_name=$1
program=$(realpath "$2")
close_window=$(realpath "$3")

for tool in Xvfb xdotool jpeginfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (script/bootstrap installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  if [ -s "$work/program.log" ]; then
    echo "--- program output" >&2
    cat "$work/program.log" >&2
  fi
  if [ -s "$work/xvfb.log" ]; then
    echo "--- Xvfb output" >&2
    cat "$work/xvfb.log" >&2
  fi
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Xvfb picks a free display number itself and writes it out once it accepts clients. -noreset:
# by default it resets whenever its last client leaves, and a client connecting just then fails.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
wait_for 100 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"

find_window() {
  window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
  [ -n "$window" ]
}

# Clicks at (x, y) of the window's client area.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

# The one maze file in the current directory, once it is complete; its name in $maze.
one_valid_maze() {
  local files=(maze*.jpg)
  [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] && jpeginfo -c "${files[0]}" >/dev/null 2>&1 || return 1
  maze=${files[0]}
}

case_generate() {
  click 389 116 # Button1, "Generate"
  wait_for 200 one_valid_maze || fail "no valid maze file appeared: $(ls -A)"
  [[ $maze =~ ^maze[0-9]{10}\.jpg$ ]] || fail "unexpected file name $maze"
  jpeginfo "$maze" | grep -Eq '512 x +512 ' || fail "not 512 x 512: $(jpeginfo "$maze")"
  [ "$(ls -A | wc -l)" -eq 1 ] || fail "other files left: $(ls -A)"
}

# Browse, type a directory that does not exist, confirm, answer Yes, Generate: the file lands there.
case_browse_create() {
  local target=$PWD/chosen/below
  click 331 35 # SpeedButton1, the browse button
  wait_for 100 find_window "ディレクトリの選択" || fail "the directory dialog did not appear"
  xdotool windowfocus --sync "$window"
  xdotool key alt+n
  xdotool type --delay 20 "$target"
  xdotool key Return # "OK", the default button
  wait_for 100 find_window "確認" || fail "the create question did not appear"
  xdotool windowfocus --sync "$window"
  xdotool key Return # "はい(&Y)", the default button
  wait_for 100 test -d "$target" || fail "the directory was not created: $(find . -print)"
  find_window "Tessarin - Ver1\\.0" || fail "the main window is gone"
  click 389 116 # Button1, "Generate"
  cd "$target"
  wait_for 200 one_valid_maze || fail "no valid maze file appeared in $target: $(find "$work/run" -print)"
  cd "$work/run"
  [ "$(find . -type f | wc -l)" -eq 1 ] || fail "other files left: $(find . -type f)"
}

mkdir "$work/run"
cd "$work/run"
"$program" >"$work/program.log" 2>&1 &
app_pid=$!

wait_for 200 find_window "Tessarin - Ver1\\.0" || fail "the window did not appear"
"case_${case_name//-/_}"

"$close_window" "$window" || fail "could not ask the window to close"
# The program has 20 seconds to end, or it is stopped.
sleep 20 &
sleeper=$!
status=0
wait -n -p ended "$app_pid" "$sleeper" || status=$?
if [ "$ended" = "$sleeper" ]; then
  fail "the program did not end within 20 seconds of its window being closed"
fi
app_pid=
kill "$sleeper" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "exit code $status"
echo "PASS ($case_name)"
