#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every program and library in the given files and folders imports only DLLs that Windows itself
# has (the list below) or that are shipped beside it: nothing that a Windows machine lacks, such
# as a zlib1.dll that wine happens to put into every prefix. Reads the import tables with
# objdump, so it needs no wine.
# Usage: Imports.sh FILE-OR-FOLDER...
set -euo pipefail
objdump=x86_64-w64-mingw32-objdump
command -v $objdump >/dev/null || { echo "skipped: $objdump is missing (mingw-w64)"; exit 77; }

# Windows' own DLLs that the programs, Qt's Windows platform and NSIS's uninstaller link, all
# part of Windows 10 (the API sets, api-ms-win-*, are Windows' names for parts of its own DLLs);
# in lower case.
system_dlls=" advapi32.dll api-ms-win-core-synch-l1-2-0.dll api-ms-win-core-winrt-l1-1-0.dll
  api-ms-win-core-winrt-string-l1-1-0.dll authz.dll bcrypt.dll comctl32.dll comdlg32.dll
  d3d11.dll d3d9.dll dwmapi.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll mpr.dll
  msvcrt.dll netapi32.dll ole32.dll oleaut32.dll shcore.dll shell32.dll shlwapi.dll user32.dll
  userenv.dll uxtheme.dll version.dll winmm.dll ws2_32.dll wtsapi32.dll "
system_dlls=$(echo $system_dlls)

files=()
for argument; do
  if [ -d "$argument" ]; then
    while IFS= read -r -d '' file; do files+=("$file"); done < <(find "$argument" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
  else
    files+=("$argument")
  fi
done
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no .exe or .dll in $*" >&2; exit 1; }

failures=0
for file in "${files[@]}"; do
  dlls=$($objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p') ||
    { echo "FAIL: $file: objdump cannot read it" >&2; failures=$((failures + 1)); continue; }
  [ -n "$dlls" ] || { echo "FAIL: $file imports nothing: not a Windows program?" >&2; failures=$((failures + 1)); continue; }
  for dll in $dlls; do
    lower=${dll,,}
    [[ " $system_dlls " == *" $lower "* ]] && continue
    # Shipped: beside the program, whatever the case of its name.
    [ -n "$(find "$(dirname "$file")" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
    echo "FAIL: $file imports $dll, which is neither shipped beside it nor part of Windows" >&2
    failures=$((failures + 1))
  done
  echo "imports of ${file##*/}: $(echo $dlls)"
done
[ $failures -eq 0 ] || exit 1
echo "PASS (${#files[@]} files)"
