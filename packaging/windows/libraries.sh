# SPDX-License-Identifier: MIT
# Builds the libraries Tessarin needs for 64-bit Windows, static, from Debian's source packages.
# Sourced by script/windows with SOURCES (the unpacked source packages, one folder each), PREFIX
# (where they are installed), WORK (scratch), JOBS and TOOLCHAIN set; the patches are applied already. Every function builds
# one library; they run in this order, each finding the ones before it in PREFIX.

host=x86_64-w64-mingw32
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
# C with mingw's own printf, not msvcrt's (C++ has it already): cairo writes the numbers of SVG
# and PDF files with it, and msvcrt rounds the last digit otherwise than glibc (5.851562 against
# 5.851563).
export CFLAGS="-O2 -D__USE_MINGW_ANSI_STDIO=1" CXXFLAGS="-O2"

cmake_library() { # source folder, build folder, CMake options...
  local source=$1 build=$2
  shift 2
  cmake -G Ninja -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DTESSARIN_WINDOWS_PREFIX="$PREFIX" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1
  cmake --build "$build" -j "$JOBS" >>"$build.log" 2>&1
  cmake --install "$build" >>"$build.log" 2>&1
}

# Debian's patches change Makefile.am and configure.ac after the generated files were made; the
# generated files are what we build from, so they are made newer again and make never asks for
# automake.
touch_autotools() { # source folder
  (cd "$1" && find . -name aclocal.m4 -exec touch {} + && sleep 1 &&
    find . \( -name configure -o -name Makefile.in -o -name config.h.in \) -exec touch {} +)
}

# The prefix holds static libraries only, so each pkg-config file names its private libraries in
# its public ones: a program linking cairo links pixman, fontconfig, expat, freetype, png and z.
static_pkgconfig() {
  local pc
  for pc in "$PREFIX"/lib/pkgconfig/*.pc; do
    awk '
      /^Libs.private:/ { sub(/^Libs.private:/, ""); privlibs = privlibs " " $0; next }
      /^Requires.private:/ { sub(/^Requires.private:/, ""); privreq = privreq " " $0; next }
      { lines[++n] = $0 }
      END {
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^Libs:/) line = line privlibs
          if (line ~ /^Requires:/) { line = line (privreq != "" ? "," privreq : ""); hadreq = 1 }
          print line
        }
        if (!hadreq && privreq != "") print "Requires:" privreq
      }' "$pc" >"$pc.new" && mv "$pc.new" "$pc"
  done
}

build_zlib() { # Debian's mingw package; copied so only the static library is found
  mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig"
  cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$PREFIX/include/"
  cp /usr/$host/lib/libz.a "$PREFIX/lib/"
  sed -e "s|^prefix=.*|prefix=$PREFIX|" -e 's|^libdir=.*|libdir=${prefix}/lib|' \
    -e 's|^includedir=.*|includedir=${prefix}/include|' -e 's|^sharedlibdir=.*|sharedlibdir=${prefix}/lib|' /usr/$host/lib/pkgconfig/zlib.pc >"$PREFIX/lib/pkgconfig/zlib.pc"
}

build_libjpeg_turbo() {
  cmake_library "$SOURCES/libjpeg-turbo" "$WORK/libjpeg-turbo" -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
}

build_libpng() {
  cmake_library "$SOURCES/libpng1.6" "$WORK/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$PREFIX/include"
}

build_freetype() {
  cmake_library "$SOURCES/freetype" "$WORK/freetype" -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON
}

build_expat() {
  cmake_library "$SOURCES/expat/expat" "$WORK/expat" -DEXPAT_SHARED_LIBS=OFF \
    -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
}

autotools_library() { # source folder, log, configure options...
  local source=$1 log=$2
  shift 2
  touch_autotools "$source"
  (cd "$source" && ./configure --host=$host --prefix="$PREFIX" --disable-shared --enable-static "$@") >"$log" 2>&1
}

# Only the library: the tools and the font cache are Linux programs' business here.
build_fontconfig() {
  local source=$SOURCES/fontconfig
  autotools_library "$source" "$WORK/fontconfig.log" --disable-docs --disable-nls \
    --disable-cache-build --with-default-fonts=WINDOWSFONTDIR
  (cd "$source" && make -C src -j "$JOBS" && make -C src install && make -C fontconfig install &&
    make install-pkgconfigDATA) >>"$WORK/fontconfig.log" 2>&1
}

build_pixman() {
  local source=$SOURCES/pixman
  autotools_library "$source" "$WORK/pixman.log" --disable-gtk --disable-libpng
  (cd "$source" && make -C pixman -j "$JOBS" && make -C pixman install &&
    make install-pkgconfigDATA) >>"$WORK/pixman.log" 2>&1
}

build_cairo() {
  local source=$SOURCES/cairo
  autotools_library "$source" "$WORK/cairo.log" --enable-ft --enable-fc --enable-png \
    --enable-svg --enable-pdf --enable-ps --enable-win32 --enable-win32-font \
    --disable-xlib --disable-xcb --disable-quartz --disable-gobject --disable-trace \
    --disable-interpreter --disable-script --disable-full-testing --disable-gtk-doc
  (cd "$source" && make -C src -j "$JOBS" && make -C src install &&
    make install-pkgconfigDATA) >>"$WORK/cairo.log" 2>&1 ||
    (cd "$source" && make -C src install) >>"$WORK/cairo.log" 2>&1
  # Cairo compiles with _FORTIFY_SOURCE, whose checks mingw keeps in libssp.
  sed -i 's/^Libs:\(.*\)/Libs:\1 -lssp/' "$PREFIX/lib/pkgconfig/cairo.pc"
}

# Static Widgets, Gui and Test with the platform plugin for Windows; images through the libjpeg,
# libpng and zlib above, so one libjpeg is linked. The tools (moc, uic, rcc) are the host's.
build_qtbase() {
  cmake_library "$SOURCES/qt6-base" "$WORK/qtbase" -DQT_HOST_PATH=/usr \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
    -DFEATURE_tabletevent=OFF -DINPUT_opengl=no -DFEATURE_opengl_dynamic=OFF \
    -DFEATURE_system_jpeg=ON -DFEATURE_system_png=ON -DFEATURE_system_zlib=ON \
    -DFEATURE_system_freetype=ON -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}

# Header-only: the host's copy serves.
build_cli11() {
  mkdir -p "$PREFIX/include" "$PREFIX/lib/cmake"
  cp -r /usr/include/CLI "$PREFIX/include/"
  cp -r /usr/share/cmake/CLI11 "$PREFIX/lib/cmake/"
}

# libintl alone, for the command's messages: gettext-runtime's intl folder, static, with its
# Win32 code for the user's languages and its Win32 locks. No iconv (mingw has none): the
# catalogues are UTF-8 and the command asks for UTF-8, so intl gives their texts as they are.
build_libintl() {
  local source=$SOURCES/gettext/gettext-runtime
  autotools_library "$source" "$WORK/libintl.log" --disable-java --disable-csharp \
    --disable-libasprintf --disable-c++ --without-libiconv-prefix
  (cd "$source" && make -C intl -j "$JOBS" && make -C intl install) >>"$WORK/libintl.log" 2>&1
}

# GoogleTest from the host's source package (libgtest-dev), for the tests run under wine.
build_googletest() {
  cmake_library /usr/src/googletest "$WORK/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

libraries=(zlib libjpeg_turbo libpng freetype expat fontconfig pixman cairo libintl cli11 googletest qtbase)
