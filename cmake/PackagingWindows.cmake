# SPDX-License-Identifier: MIT
# CPack for the Windows build: a zip of both programs with what they need beside them, and an
# NSIS installer with a Start-menu entry for the window, its icon and an uninstaller.
# script/windows builds both into dist/.
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Maze picture maker")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tessarin.example.org/")
set(CPACK_PACKAGE_FILE_NAME tessarin-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tessarin)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# One archive, one installer, no components: both programs in one folder.
set(CPACK_MONOLITHIC_INSTALL ON)
if(TESSARIN_BUILD_APP)
  # The Start-menu entry: the window, under its own name.
  set(CPACK_PACKAGE_EXECUTABLES tessarin Tessarin)
endif()

set(icon ${PROJECT_SOURCE_DIR}/packaging/windows/tessarin.ico)
set(CPACK_NSIS_MUI_ICON ${icon})
set(CPACK_NSIS_MUI_UNIICON ${icon})
set(CPACK_NSIS_INSTALLED_ICON_NAME tessarin.exe)
set(CPACK_NSIS_DISPLAY_NAME Tessarin)
set(CPACK_NSIS_PACKAGE_NAME Tessarin)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer for 64-bit programs, installing into the 64-bit Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")

include(CPack)
