#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What Windows reads from the programs' and the installer's resources, taken out of the files with
# icoutils' wrestool: version information (product, description, version, copyright), the
# application manifest (Windows 10 and 11, no elevation, long paths; for the window per-monitor
# DPI awareness v2 and the common controls 6; for the installer DPI awareness) and the window's
# icon in each size of the icon theme, pixel for pixel.
# Usage: Resources.sh FILE.exe...  (tessarin.exe, tessarin-batch.exe or an installer)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
for tool in wrestool icotool; do
  command -v $tool >/dev/null || { echo "skipped: $tool is missing (icoutils; script/windows checks for it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
version=$(sed -n 's/^project(Tessarin VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")

for file in "$@"; do
  name=${file##*/}
  # VS_VERSIONINFO's strings are UTF-16: without their zeros each name runs into its value.
  info=$(wrestool -x --raw -t 16 "$file" | tr -d '\0')
  [ -n "$info" ] || { fail "$name has no version information"; continue; }
  expected=("ProductNameTessarin" "CompanyNameThe Tessarin developers" "LegalCopyrightCopyright"
    "FileVersion$version" "ProductVersion$version" "FileDescription")
  case $name in
    tessarin.exe | tessarin-batch.exe) expected+=("OriginalFilename$name") ;;
  esac
  for entry in "${expected[@]}"; do
    [[ $info == *"$entry"* ]] || fail "$name: no \"$entry\" in its version information"
  done

  manifest=$(wrestool -x --raw -t 24 "$file")
  [ -n "$manifest" ] || { fail "$name has no application manifest"; continue; }
  expected=('level="asInvoker"' '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'
    '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>')
  case $name in
    tessarin.exe) expected+=('>PerMonitorV2</dpiAwareness>' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"') ;;
    tessarin-batch.exe) ;;
    *) expected+=('<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>') ;;
  esac
  for entry in "${expected[@]}"; do
    [[ $manifest == *"$entry"* ]] || fail "$name: no '$entry' in its manifest"
  done
  echo "$name: version information and manifest as expected"

  if [ "$name" = tessarin.exe ]; then
    mkdir -p "$work/icon"
    wrestool -x -t 14 "$file" >"$work/icon.ico" && icotool -x -o "$work/icon" "$work/icon.ico" ||
      { fail "$name: no icon"; continue; }
    for size in 16 32 48 64 128 256; do
      extracted=("$work/icon/"*"_${size}x${size}x32.png")
      [ -f "${extracted[0]}" ] || { fail "$name: no ${size} px icon"; continue; }
      cmp -s "${extracted[0]}" "$here/../../packaging/icons/hicolor/${size}x${size}/apps/org.example.tessarin.png" ||
        fail "$name: its ${size} px icon is not the icon theme's"
    done
    [ "$(ls "$work/icon" | wc -l)" -eq 6 ] || fail "$name: other icons: $(ls "$work/icon")"
  fi
done
[ $failures -eq 0 ] || exit 1
echo "PASS"
