#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program under Xvfb, as a user meets it: started in an empty directory, driven with
# xdotool, closed through its close box, and judged by the files it leaves and its exit code.
#
# Usage: EndToEnd.sh CASE PROGRAM CLOSE-WINDOW-TOOL [WINDOW-MANAGER]
# A case is a function case_NAME below (dashes in CASE become underscores); it runs in the empty
# directory with $window set to the main window, and the window is closed after it. A function
# before_NAME, where there is one, runs first and may set the program's arguments and file size
# limit. With WINDOW-MANAGER (openbox) the display has that window manager; without, none.
# TESSARIN_RUNNER=wine runs a Windows build of the program under wine (WINEPREFIX as set).
# Each wait is announced on standard error as it begins, so a case that runs into ctest's timeout
# shows in ctest's output what it was waiting for. With TESSARIN_TEST_TIMEOUT (ctest's timeout in
# seconds) the case fails by itself five seconds before it, with the program's and Xvfb's output.
set -euo pipefail

# A UTF-8 locale whatever the caller's (none at all under cron, env -i or a minimal system): under
# the C locale Qt writes the Japanese window titles as STRING, which xdotool cannot match, and
# the program and wine take non-ASCII file names by the locale. C.UTF-8 is always there on Debian.
export LC_ALL=C.UTF-8
unset LANGUAGE

case_name=$1
program=$(realpath "$2")
close_window=$(realpath "$3")
window_manager=${4:-}

runner=${TESSARIN_RUNNER:-}
for tool in Xvfb xdotool jpeginfo $window_manager $runner; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (script/bootstrap installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
app_pid=
xvfb_pid=
wm_pid=
timer_pid=
cleanup() {
  [ -n "$timer_pid" ] && kill "$timer_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  # Wine's own processes of the run (its desktop among them) end with it, not on a display gone.
  # Waited for, so whatever runs wine next in this prefix finds no server on its way out.
  [ "$runner" = wine ] && { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; } || true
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
  # Xvfb's notes on the display numbers it tried before a free one say nothing here.
  local said
  said=$(grep -v '^_XSERVTrans' "$work/xvfb.log" 2>/dev/null || true)
  if [ -n "$said" ]; then
    echo "--- Xvfb output" >&2
    echo "$said" >&2
  fi
  if [ -n "${DISPLAY:-}" ]; then
    echo "--- the named windows on $DISPLAY" >&2
    xwininfo -root -tree 2>&1 | grep -E '^ +0x[0-9a-f]+ "' | head -n 40 >&2 || true
  fi
  exit 1
}

# Says on standard error what the case waits for now.
last_wait="the start"
waiting() {
  last_wait=$*
  echo "($case_name) waiting: $*" >&2
}

# Ctest's timeout coming: fail while there is time to say why (USR1 from the timer below).
if [ -n "${TESSARIN_TEST_TIMEOUT:-}" ] && [ "$TESSARIN_TEST_TIMEOUT" -gt 10 ]; then
  trap 'fail "out of time ($TESSARIN_TEST_TIMEOUT s) while waiting for: $last_wait"' USR1
  (sleep $((TESSARIN_TEST_TIMEOUT - 5)) && kill -USR1 $$) >/dev/null 2>&1 &
  timer_pid=$!
fi

# Waits, however long it takes, for the command to succeed: a busy machine makes it slower, never
# makes it give up (ctest's timeout is the only bound). Fails at once when Xvfb, the window manager
# or the program has ended, which will not bring it about any more.
wait_for() {
  "$@" && return 0
  waiting "$*"
  until "$@"; do
    for pid in $xvfb_pid $wm_pid $app_pid; do
      alive "$pid" || return 1
    done
    sleep 0.1
  done
}

# Whether the process runs: one that ended is a zombie until this script reaps it.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# Tries the command for $1 tenths of a second: a pace for trying again, never a verdict.
try_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Xvfb picks a free display number itself and writes it out once it accepts clients. -noreset:
# by default it resets whenever its last client leaves, and a client connecting just then fails.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
wait_for xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
if [ -n "$window_manager" ]; then
  # A home of its own, so window managers of tests run at the same time share no files.
  mkdir -p "$work/wm-home"
  HOME="$work/wm-home" XDG_CONFIG_HOME="$work/wm-home/.config" XDG_CACHE_HOME="$work/wm-home/.cache" \
    "$window_manager" --sm-disable --startup "touch '$work/wm-ready'" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  # A window manager announces itself on the root window early in its start; openbox runs the
  # --startup command once it has taken over the display. A window mapped before that may be
  # dropped by it, and never shown.
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && [ -e "$work/wm-ready" ]; }
  wait_for wm_running || fail "$window_manager did not start: $(cat "$work/wm.log")"
fi

find_window() {
  window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
  [ -n "$window" ]
}

# The frame $window asks for: a dialog frame with a close box only. The Motif hints, which window
# managers read for the buttons and actions to offer, allow closing and moving but neither
# minimising nor maximising; under a window manager, the actions it allows (_NET_WM_ALLOWED_ACTIONS)
# include closing but neither maximising nor resizing. (Openbox offers minimising for every normal
# window and dialog whatever the hints say.)
check_frame() {
  local hints functions decorations
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS) || fail "no Motif hints on $window"
  functions=$(echo "$hints" | awk -F'[=,]' '{print $3}')
  decorations=$(echo "$hints" | awk -F'[=,]' '{print $4}')
  (( (functions & 0x20) != 0 && (functions & 0x18) == 0 )) || fail "the window asks for the functions $functions"
  (( (decorations & 0x60) == 0 )) || fail "the window asks for minimise or maximise boxes: $decorations"
  if [ -n "$window_manager" ]; then
    local actions
    actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
    [[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "it cannot be closed: $actions"
    [[ $actions != *MAXIMIZE* && $actions != *_NET_WM_ACTION_RESIZE* ]] || fail "it can be maximised or resized: $actions"
  fi
}

# A path as the program is given it: under wine, on drive Z:, which is the Linux root.
typed_path() {
  if [ "$runner" = wine ]; then
    local path=${1//\//\\}
    echo "Z:$path"
  else
    echo "$1"
  fi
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
  wait_for one_valid_maze || fail "no valid maze file appeared: $(ls -A)"
  [[ $maze =~ ^maze[0-9]{10}\.jpg$ ]] || fail "unexpected file name $maze"
  jpeginfo "$maze" | grep -Eq '512 x +512 ' || fail "not 512 x 512: $(jpeginfo "$maze")"
  [ "$(ls -A | wc -l)" -eq 1 ] || fail "other files left: $(ls -A)"
  # Under wine: a plain file, as Windows' attrib shows it (not hidden as its temporary was).
  if [ "$runner" = wine ]; then
    . "$(dirname "${BASH_SOURCE[0]}")/../windows/Attrib.sh"
    plain_files "$PWD" 1
  fi
}

# Browse, type a directory that does not exist, confirm, answer Yes, Generate: the file lands there.
case_browse_create() {
  local target=$PWD/chosen/below
  click 331 35 # SpeedButton1, the browse button
  wait_for find_window "ディレクトリの選択" || fail "the directory dialog did not appear"
  if [ -n "$window_manager" ]; then
    wait_for eval 'xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q CLOSE' || fail "no allowed actions"
  fi
  check_frame
  xdotool windowfocus --sync "$window"
  xdotool key alt+n
  xdotool type --delay 20 "$(typed_path "$target")"
  xdotool key Return # "OK", the default button
  wait_for find_window "確認" || fail "the create question did not appear"
  xdotool windowfocus --sync "$window"
  xdotool key Return # "はい(&Y)", the default button
  wait_for test -d "$target" || fail "the directory was not created: $(find . -print)"
  find_window "Tessarin - Ver1\\.0" || fail "the main window is gone"
  click 389 116 # Button1, "Generate"
  cd "$target"
  wait_for one_valid_maze || fail "no valid maze file appeared in $target: $(find "$work/run" -print)"
  cd "$work/run"
  [ "$(find . -type f | wc -l)" -eq 1 ] || fail "other files left: $(find . -type f)"
}

# A directory that does not exist in the entry: Generate shows the failure box and writes nothing;
# the window goes on.
case_missing_directory() {
  local main=$window
  click 150 34 # Edit1
  xdotool type --delay 20 "$(typed_path "$PWD/missing")"
  generate_until_failure_box
  "$close_window" "$window" || fail "could not ask the failure box to close"
  wait_for eval '! find_window tessarin' || fail "the failure box did not close"
  window=$main
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  [ -z "$(ls -A)" ] || fail "files left: $(ls -A)"
}

# The window takes no arguments: none of these may change what a user sees or where things are.
before_arguments_ignored() {
  program_args=(-reverse -geometry 200x100+600+500 -style windows -qwindowtitle Other -stylesheet missing.qss)
}

case_arguments_ignored() {
  case_generate
}

# Past a file size limit the save fails with the failure box, the program goes on, and no file,
# whole or part, is left; the next Generate fails the same way.
before_file_size_limit() {
  file_size_limit=8 # KiB: a 512 maze needs about 30
}

# Clicks Generate until the failure box shows; $window is then the box. A click that comes after
# the box before has gone but before the program has enabled its window again is lost, so it is
# given again.
generate_until_failure_box() {
  waiting "Generate and the failure box"
  until click 389 116 && try_for 50 find_window "tessarin"; do # Button1, "Generate"
    alive "$app_pid" || fail "the program ended before its failure box ${1:-}"
  done
}

case_file_size_limit() {
  local main=$window
  for attempt in 1 2; do
    generate_until_failure_box "$attempt"
    if [ -n "$window_manager" ]; then
      wait_for eval 'xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q CLOSE' || fail "no allowed actions"
    fi
    check_frame
    # Closed through its close box: a key would go wherever the focus is on a loaded machine.
    "$close_window" "$window" || fail "could not ask the failure box to close"
    wait_for eval '! find_window tessarin' || fail "the failure box did not close"
    window=$main
  done
  alive "$app_pid" || fail "the program ended"
  [ -z "$(ls -A)" ] || fail "files left: $(ls -A)"
}

# Run through a link, the program is called by the link's name: the failure box's caption is the
# title made of it, not of the file the link leads to.
before_title_of_a_link() {
  ln -s "$program" "$work/Other.Name"
  program=$work/Other.Name
  file_size_limit=8
}

# Generate until a failure box captioned $1 shows, then closes it through its close box; $window
# is the main window again afterwards.
failure_box_captioned() {
  local main=$window caption=$1
  waiting "Generate and a failure box captioned $caption"
  until click 389 116 && try_for 50 find_window "$caption"; do # Button1, "Generate"
    alive "$app_pid" || fail "the program ended before its failure box"
  done
  "$close_window" "$window" || fail "could not ask the failure box to close"
  wait_for eval '! find_window "$caption"' || fail "the failure box did not close"
  window=$main
}

case_title_of_a_link() {
  failure_box_captioned Other
}

# A program file whose name is outside the system's code page still gives that name to the
# failure box's caption (on Windows it is read from the wide command line, not the code page's).
before_title_of_a_wide_name() {
  ln -s "$program" "$work/迷路Tool.exe"
  program=$work/迷路Tool.exe
}

case_title_of_a_wide_name() {
  click 150 34 # Edit1
  xdotool type --delay 20 "$(typed_path "$PWD/missing")"
  failure_box_captioned 迷路tool
}

# After the create question is answered No, the keyboard is back in the dialog: Esc reaches it
# and closes it, and the main window's entry keeps its text (empty).
case_question_returns_focus() {
  click 331 35 # SpeedButton1, the browse button
  wait_for find_window "ディレクトリの選択" || fail "the directory dialog did not appear"
  local dialog=$window
  xdotool windowfocus --sync "$window"
  xdotool key alt+n
  xdotool type --delay 20 "$PWD/missing"
  xdotool key Return # "OK"
  wait_for find_window "確認" || fail "the create question did not appear"
  xdotool windowfocus --sync "$window"
  xdotool key Escape # "いいえ(&N)"
  wait_for eval '! find_window 確認' || fail "the question did not close"
  # To whatever has the keyboard: the dialog, which closes. The keyboard comes back to it once
  # the question has gone, so Esc is given again until then; it never reaches the dialog
  # otherwise, and the test runs out of time.
  window=$dialog
  waiting "Esc to close the directory dialog"
  until xdotool key Escape && try_for 3 eval '! find_window ディレクトリの選択'; do :; done
  find_window "Tessarin - Ver1\\.0" || fail "the main window is gone"
  [ ! -e missing ] || fail "the directory was created"
}

mkdir "$work/run"
cd "$work/run"
program_args=()
file_size_limit=unlimited
if declare -F "before_${case_name//-/_}" >/dev/null; then
  "before_${case_name//-/_}"
fi
(ulimit -f "$file_size_limit" && exec $runner "$program" "${program_args[@]}") >"$work/program.log" 2>&1 &
app_pid=$!

wait_for find_window "Tessarin - Ver1\\.0" || fail "the window did not appear"
# The window manager's actions come once it has taken the window on.
if [ -n "$window_manager" ]; then
  wait_for eval 'xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q CLOSE' || fail "no allowed actions"
fi
check_frame
"case_${case_name//-/_}"

"$close_window" "$window" || fail "could not ask the window to close"
# However long it takes: a program that never ends runs into ctest's timeout.
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit code $status"
echo "PASS ($case_name)"
