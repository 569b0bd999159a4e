#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows packages under wine, as a user meets them, each in a wine prefix (and a home) of the
# test's own. The installer: its version information and manifest; run silently for the current
# user, with nothing but Windows' own DLLs imported by what it installs, the command's files equal
# to the Linux build's, its messages Japanese for a Japanese setting, the window generating and
# closing with 0, the Start-menu entry starting the window in the user's Pictures folder and the
# Add/Remove entry complete; tessarin-batch put on the user's PATH and taken off again, the PATH
# left exactly as it was; an installation for everyone; one as the user nobody, who may not write
# into Program Files; and each uninstaller leaving nothing of the program (files, entry,
# registry, PATH, cache) but the files the user made. The zip: unpacked, its programs run.
# Usage: Installer.sh INSTALLER.exe PACKAGE.zip LINUX-TESSARIN-BATCH LINUX-CLOSE-WINDOW-TOOL SHORTCUT-INFO.exe
set -euo pipefail
installer=$(realpath "$1")
zip=$(realpath "$2")
linux=$(realpath "$3")
close_window=$(realpath "$4")
shortcut_info=$(realpath "$5")
here=$(dirname "$(realpath "$0")")
for tool in wine unzip; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (script/bootstrap installs it)"; exit 77; }
done

work=$(mktemp -d -t tessarin-wine.XXXXXX)
chmod 755 "$work"
mkdir "$work/home"
# A wine prefix of its own, as a machine the programs were never installed on, and a home of its
# own: wine links the prefix's Desktop, Documents and Pictures to it.
export HOME=$work/home WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
nobody_prefix=
trap 'wineserver -k 2>/dev/null || true; [ -z "$nobody_prefix" ] || as_nobody wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
set -E
trap 'echo "FAIL (installer): line $LINENO: \"$BASH_COMMAND\" ended with $?" >&2' ERR
wineboot -i >/dev/null 2>&1
wineserver -w
fail() { echo "FAIL (installer): $*" >&2; exit 1; }
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
# A Windows path of the prefix as a Linux one (C:\ is drive_c; the case as wine made it).
linux_path() { # Windows path, prefix
  local path=${1#[Cc]:}
  path=${path//\\//}
  echo "${2:-$WINEPREFIX}/drive_c$path"
}
user=$(id -un)

# The same maze from the Linux build and from `program`, byte for byte.
same_maze() { # program, case
  mkdir -p "$work/$2/linux" "$work/$2/windows"
  "$linux" --seed 11 --answers "$work/$2/linux" >/dev/null
  wine "$1" --seed 11 --answers "$(windows_path "$work/$2/windows")" >/dev/null || fail "$2: the command failed"
  local linuxFiles=("$work/$2/linux"/*) windowsFiles=("$work/$2/windows"/*)
  [ ${#windowsFiles[@]} -eq 2 ] || fail "$2: ${#windowsFiles[@]} files"
  for i in 0 1; do
    cmp -s "${linuxFiles[i]}" "${windowsFiles[i]}" || fail "$2: ${windowsFiles[i]##*/} differs from Linux's"
  done
}

# The command's message for a missing directory, in Japanese for a Japanese setting: its catalogue
# was installed beside it.
speaks_japanese() { # program, case
  local japanese status=0
  japanese=$(awk '$0 == "msgid \"cannot open directory {1}\"" { getline; sub(/^msgstr "/, ""); sub(/"$/, ""); print; exit }' \
    "$here/../../po/ja.po")
  LANG=ja_JP.UTF-8 wine "$1" --seed 11 'C:\no such folder' >/dev/null 2>"$work/$2.err" || status=$?
  [ "$status" -eq 1 ] || fail "$2: exit code $status for a missing folder"
  grep -qF "${japanese/\{1\}/C:\\no such folder}" "$work/$2.err" || fail "$2: not in Japanese: $(cat "$work/$2.err")"
}

# A registry value as `reg query` gives it: its type and data, tab-separated; nothing when missing.
registry() { # key, value
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { type = $2; sub(/^[[:space:]]*[^[:space:]]+[[:space:]]+[^[:space:]]+[[:space:]]+/, ""); print type "\t" $0 }' || true
}
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin'

# The Add/Remove entry under `root` (HKCU, HKLM) for the folder `folder`, complete.
check_entry() { # root, Windows folder, mode switch
  local root=$1 folder=$2 switch=$3 value
  for value in DisplayName DisplayVersion Publisher InstallLocation DisplayIcon UninstallString \
    QuietUninstallString EstimatedSize URLInfoAbout; do
    [ -n "$(registry "$root\\$uninstall_key" $value)" ] || fail "no $value in $root\\$uninstall_key"
  done
  [ "$(registry "$root\\$uninstall_key" InstallLocation | cut -f2)" = "$folder" ] ||
    fail "InstallLocation: $(registry "$root\\$uninstall_key" InstallLocation)"
  [ "$(registry "$root\\$uninstall_key" QuietUninstallString | cut -f2)" = "\"$folder\\Uninstall.exe\" /S $switch" ] ||
    fail "QuietUninstallString: $(registry "$root\\$uninstall_key" QuietUninstallString)"
  local size
  size=$(registry "$root\\$uninstall_key" EstimatedSize | cut -f2)
  (( size > 1000 )) || fail "EstimatedSize $size"
}

# The shortcut's program and working folder as the shell reads them: "TARGET|STORED|EXPANDED".
shortcut() { # .lnk (Linux path)
  wine "$shortcut_info" "$(windows_path "$1")" | tr -d '\r' | paste -sd'|'
}

# Runs a command line of a quoted program and its arguments (as the registry holds it) with
# `runner` (wine, or wine as another user).
run_command() { # runner..., command line
  local line=${*: -1} program arguments
  program=${line#\"}
  program=${program%%\"*}
  arguments=${line#\"$program\"}
  # shellcheck disable=SC2086 # the arguments are words without spaces
  "${@:1:$#-1}" "$program" $arguments
}

# Runs the uninstall command of the entry under `root` as Add/Remove programs would, quietly.
uninstall() { # root
  local command
  command=$(registry "$1\\$uninstall_key" QuietUninstallString | cut -f2)
  [ -n "$command" ] || fail "no QuietUninstallString under $1"
  run_command wine "$command" || fail "the uninstaller failed: $command"
  # The uninstaller copies itself aside and goes on from there: it has finished once wine is idle.
  wineserver -w
}

# Nothing of the program left in `folder` but `kept` (the user's own files), no entry, no key.
check_removed() { # root, Linux folder, start-menu .lnk, files to be kept...
  local root=$1 folder=$2 menu=$3
  shift 3
  local left
  left=$(cd "$folder" 2>/dev/null && find . -mindepth 1 | sort | tr '\n' ' ' || true)
  local expected=""
  for file in "$@"; do expected+="./$file "; done
  [ "$left" = "$expected" ] || fail "the uninstaller left in $folder: '$left', not '$expected'"
  [ ! -e "$menu" ] || fail "the Start-menu entry stayed: $menu"
  ! wine reg query "$root\\$uninstall_key" >/dev/null 2>&1 || fail "$root\\$uninstall_key stayed"
  [ ! -e "$(linux_path 'C:\users')/$user/AppData/Local/tessarin" ] || fail "the program's cache stayed"
}

"$here/Resources.sh" "$installer" || fail "the installer's resources"

# For the current user (the default), silently, into a folder of the test's own (/D, last,
# unquoted, as NSIS wants it).
target=$WINEPREFIX/drive_c/Tessarin-test
wine "$installer" /S '/D=C:\Tessarin-test' || fail "the installer failed"
wineserver -w
for file in tessarin.exe tessarin-batch.exe Uninstall.exe LICENSE.txt README.txt fonts/fonts.conf \
  fonts/DejaVuSansMono.ttf fonts/DejaVuSans.ttf locale/ja/LC_MESSAGES/tessarin-batch.mo; do
  [ -f "$target/$file" ] || fail "$file was not installed: $(cd "$target" 2>/dev/null && find . | sort)"
done
"$here/Imports.sh" "$target" || fail "the installed programs import what Windows lacks"
"$here/Resources.sh" "$target/tessarin.exe" "$target/tessarin-batch.exe" || fail "the installed programs' resources"
programs=$(linux_path "C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs")
menu=$programs/Tessarin.lnk
[ -f "$menu" ] || fail "no Start-menu entry for the window: $(find "$WINEPREFIX/drive_c" -iname '*.lnk')"
pictures="C:\\users\\$user\\Pictures"
[ "$(shortcut "$menu")" = "C:\\Tessarin-test\\tessarin.exe|$pictures|$pictures" ] ||
  fail "the Start-menu entry (program|folder|expanded): $(shortcut "$menu")"
check_entry HKCU 'C:\Tessarin-test' /CurrentUser
! wine reg query "HKLM\\$uninstall_key" >/dev/null 2>&1 || fail "an entry for everyone"

same_maze "$target/tessarin-batch.exe" installed
speaks_japanese "$target/tessarin-batch.exe" installed
[ -d "$(linux_path 'C:\users')/$user/AppData/Local/tessarin/label-faces" ] || fail "the program made no cache"
# Wine's processes of the prefix (its desktop) start again on the window test's display.
wineserver -k 2>/dev/null || true
wineserver -w
TESSARIN_RUNNER=wine "$here/../app/EndToEnd.sh" generate "$target/tessarin.exe" "$close_window" ||
  fail "the installed window"

# A maze the user saved into the program's folder stays, and so does the folder.
echo "mine" >"$target/my maze.jpg"
uninstall HKCU
check_removed HKCU "$target" "$menu" "my maze.jpg"
rm -rf "$target"

# On the user's PATH, into the default folder: PATH exactly as it was once uninstalled.
path_before='C:\Tools;%USERPROFILE%\bin'
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$path_before" /f >/dev/null
wine "$installer" /S /AddToPath || fail "the installer failed with /AddToPath"
wineserver -w
folder="C:\\users\\$user\\AppData\\Local\\Programs\\Tessarin"
[ -f "$(linux_path "$folder")/tessarin-batch.exe" ] || fail "not installed into $folder"
[ "$(registry 'HKCU\Environment' Path)" = "REG_EXPAND_SZ	$path_before;$folder" ] ||
  fail "PATH after the installation: $(registry 'HKCU\Environment' Path)"
wineserver -k 2>/dev/null || true
wineserver -w
wine cmd /c tessarin-batch --version >"$work/version" 2>&1 || fail "tessarin-batch is not on the PATH: $(cat "$work/version")"
check_entry HKCU "$folder" /CurrentUser
uninstall HKCU
check_removed HKCU "$(linux_path "$folder")" "$menu"
[ "$(registry 'HKCU\Environment' Path)" = "REG_EXPAND_SZ	$path_before" ] ||
  fail "PATH after the uninstallation: $(registry 'HKCU\Environment' Path)"

# For everyone (wine's users have administrator rights): Program Files, the entry under HKLM, the
# Start-menu entry of all users starting the window in each user's own Pictures folder.
wine "$installer" /S /AllUsers || fail "the installer failed with /AllUsers"
wineserver -w
folder='C:\Program Files\Tessarin'
[ -f "$(linux_path "$folder")/tessarin.exe" ] || fail "not installed into $folder"
menu=$(linux_path 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')/Tessarin.lnk
[ "$(shortcut "$menu")" = "$folder\\tessarin.exe|%USERPROFILE%\\Pictures|$pictures" ] ||
  fail "the Start-menu entry for everyone (program|folder|expanded): $(shortcut "$menu")"
check_entry HKLM "$folder" /AllUsers
! wine reg query "HKCU\\$uninstall_key" >/dev/null 2>&1 || fail "an entry for the user"
uninstall HKLM
check_removed HKLM "$(linux_path "$folder")" "$menu"

# As the user nobody, in a prefix of nobody's own whose Program Files nobody may not write (as a
# user without administrator rights): installed for nobody alone, run, and removed.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  group=$(id -gn nobody)
  mkdir "$work/nobody"
  chown nobody:"$group" "$work/nobody"
  nobody_prefix=$work/nobody/wine
  as_nobody() { setpriv --reuid=nobody --regid="$group" --clear-groups env HOME="$work/nobody" WINEPREFIX="$nobody_prefix" \
    XDG_CONFIG_HOME="$work/nobody/.config" XDG_DATA_HOME="$work/nobody/.local/share" XDG_CACHE_HOME="$work/nobody/.cache" \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=" "$@"; }
  as_nobody wineboot -i >/dev/null 2>&1
  as_nobody wineserver -w
  chown -R root: "$nobody_prefix/drive_c/Program Files"
  chmod -R go-w "$nobody_prefix/drive_c/Program Files"
  as_nobody wine "$installer" /S || fail "the installer failed as nobody"
  as_nobody wineserver -w
  folder='C:\users\nobody\AppData\Local\Programs\Tessarin'
  [ -f "$(linux_path "$folder" "$nobody_prefix")/tessarin.exe" ] || fail "not installed into nobody's $folder"
  [ -z "$(find "$nobody_prefix/drive_c/Program Files" -iname '*tessarin*')" ] || fail "something went into Program Files"
  mkdir "$work/nobody/out" && chown nobody:"$group" "$work/nobody/out"
  as_nobody wine "$(linux_path "$folder" "$nobody_prefix")/tessarin-batch.exe" --seed 1 'Z:'"${work//\//\\}"'\nobody\out' \
    >/dev/null || fail "the program installed for nobody failed"
  [ "$(ls "$work/nobody/out" | wc -l)" -eq 1 ] || fail "nobody's maze: $(ls -A "$work/nobody/out")"
  command=$(as_nobody wine reg query "HKCU\\$uninstall_key" /v QuietUninstallString | tr -d '\r' |
    sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
  [ "$command" = "\"$folder\\Uninstall.exe\" /S /CurrentUser" ] || fail "nobody's uninstall command: $command"
  run_command as_nobody wine "$command" || fail "the uninstaller failed as nobody"
  as_nobody wineserver -w
  [ ! -e "$(linux_path "$folder" "$nobody_prefix")" ] || fail "nobody's folder stayed: $(find "$(linux_path "$folder" "$nobody_prefix")")"
  ! as_nobody wine reg query "HKCU\\$uninstall_key" >/dev/null 2>&1 || fail "nobody's entry stayed"
  as_nobody wineserver -k 2>/dev/null || true
  nobody_prefix=
else
  echo "skipped the installation as nobody: needs root, setpriv and the user nobody"
fi

# The zip: unpacked anywhere, the programs run from there.
unzip -q "$zip" -d "$work/zip"
unpacked=$(find "$work/zip" -name tessarin-batch.exe | head -n1)
[ -n "$unpacked" ] || fail "no tessarin-batch.exe in the zip"
[ -f "$(dirname "$unpacked")/fonts/fonts.conf" ] || fail "no fonts folder beside the programs in the zip"
"$here/Imports.sh" "$work/zip" || fail "the zip's programs import what Windows lacks"
same_maze "$unpacked" zip
speaks_japanese "$unpacked" zip
echo "PASS (installer)"
