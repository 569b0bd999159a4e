# SPDX-License-Identifier: MIT
# CPack: two Debian packages from one build, one per install component.
#   tessarin-batch  the command, its man page and shell completion
#   tessarin        the window, its man page, desktop entry, metainfo and icons
# The window shares no file with the command, so neither depends on the other. Library
# dependencies come from dpkg-shlibdeps; only the fonts the programs look for by name are
# listed here. script/package builds both into dist/.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
set(CPACK_PACKAGE_CONTACT "The Tessarin developers <tessarin@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tessarin.example.org/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tessarin-batch)
if(TESSARIN_BUILD_APP)
  list(APPEND CPACK_COMPONENTS_ALL tessarin)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first Debian revision of upstream version PROJECT_VERSION: packaging/changelog.Debian's
# newest entry names the same.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SOURCE tessarin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Both draw the maze's labels in DejaVu Sans Mono where the "Terminal" face is not installed.
set(CPACK_DEBIAN_TESSARIN-BATCH_PACKAGE_NAME tessarin-batch)
set(CPACK_DEBIAN_TESSARIN-BATCH_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_TESSARIN-BATCH_PACKAGE_DEPENDS "fonts-dejavu-core")
# Where it loads FreeType, fontconfig and libpng on first use (TESSARIN_LAZY_LIBRARIES), the
# program names none of them for dpkg-shlibdeps to find: they are listed here, each at the version
# dpkg-shlibdeps gives for the functions the program calls (src/core/system/LazySymbols.inc) in a
# build linked with them.
if(TESSARIN_LAZY_LIBRARIES)
  string(APPEND CPACK_DEBIAN_TESSARIN-BATCH_PACKAGE_DEPENDS
    ", libfontconfig1 (>= 2.12.6), libfreetype6 (>= 2.9.1), libpng16-16 (>= 1.6.2-1)")
endif()
# A book's title in Japanese needs a face with its characters; the labels do not.
set(CPACK_DEBIAN_TESSARIN-BATCH_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_TESSARIN-BATCH_DESCRIPTION
"maze pictures as JPEG, PNG, SVG or PDF files and puzzle books
tessarin-batch makes random perfect mazes, draws each one black on white
with START and GOAL beside the entrance and the exit, and saves it as a
JPEG, PNG, SVG or PDF file of 512, 768 or 1024 pixels or of any grid,
named after the time it was made. It can also lay the mazes out on the
pages of a PDF puzzle book, with their answers after them.
It needs no display, makes mazes on every core at once, repeats a run
byte for byte from a seed, and can also write each maze's answer key, a
CSV manifest of each maze's figures, and only mazes whose solution length
lies in a range. Its messages are in English or Japanese.
.
Its JPEG files are the same as those of the tessarin window's Generate.")

# The window also needs its Japanese Gothic face, for which IPAPGothic stands in.
set(CPACK_DEBIAN_TESSARIN_PACKAGE_NAME tessarin)
set(CPACK_DEBIAN_TESSARIN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_TESSARIN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-ipafont-gothic")
set(CPACK_DEBIAN_TESSARIN_DESCRIPTION
"maze picture maker with a small window
Tessarin makes random perfect mazes in a small window: type or pick an
output directory, choose 512, 768 or 1024 pixels and press Generate.
Each maze is drawn black on white with START and GOAL beside the entrance
and the exit, shown in the window, and saved as a JPEG file named after
the time it was made.
.
The tessarin-batch package makes the same files from the command line,
and PNG, SVG and PDF files and puzzle books as well.")

include(CPack)
