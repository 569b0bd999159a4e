# SPDX-License-Identifier: MIT
# CPack for the Windows build: a zip of both programs with what they need beside them, and an
# NSIS installer (packaging/windows/NSIS.template.in, found on the module path) that installs for
# the current user or for everyone, with a Start-menu entry for the window, an optional
# tessarin-batch on the PATH and an uninstaller. script/windows builds both into dist/.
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

set(icon ${PROJECT_SOURCE_DIR}/packaging/windows/tessarin.ico)
set(CPACK_NSIS_MUI_ICON ${icon})
set(CPACK_NSIS_MUI_UNIICON ${icon})
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
# A 64-bit installer for 64-bit programs.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The installer's version information, as the programs' (packaging/windows/CMakeLists.txt).
set(CPACK_TESSARIN_VERSION_DOTS ${TESSARIN_VERSION_DOTS})
set(CPACK_TESSARIN_COPYRIGHT "${TESSARIN_COPYRIGHT}")
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)

include(CPack)
