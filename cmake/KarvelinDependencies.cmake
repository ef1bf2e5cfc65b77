# Looks for every library the build and the program need before any target
# asks for one, so that a machine without them gets one message naming the
# Debian packages to install instead of a trace from deep inside a package's
# own CMake files. scripts/setup installs the same packages; the test
# "SetupPackages" checks that its list covers everything found here.

set(_karvelin_missing_packages "")
macro(karvelin_require found)
  if(NOT ${found})
    list(APPEND _karvelin_missing_packages ${ARGN})
  endif()
endmacro()

# A run-time file the program loads by itself (Qt plugins); kept in the cache
# so that the package check sees which package it came from.
macro(karvelin_require_plugin var subdir file)
  find_file(${var} ${file}
    PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${subdir}" NO_DEFAULT_PATH)
  karvelin_require(${var} ${ARGN})
endmacro()

find_package(PkgConfig QUIET)
karvelin_require(PkgConfig_FOUND pkg-config)

# Qt's OpenGL modules first: Charts needs them, and they come in a package
# of their own that is only recommended by qt6-base-dev.
foreach(component Core Gui Widgets Sql PrintSupport Test OpenGL OpenGLWidgets Svg Charts)
  find_package(Qt6 QUIET COMPONENTS ${component})
  if(component STREQUAL "Svg")
    karvelin_require(Qt6Svg_FOUND qt6-svg-dev)
  elseif(component STREQUAL "Charts")
    karvelin_require(Qt6Charts_FOUND qt6-charts-dev)
  elseif(component MATCHES "^OpenGL")
    karvelin_require(Qt6${component}_FOUND libqt6opengl6-dev)
  else()
    karvelin_require(Qt6${component}_FOUND qt6-base-dev)
  endif()
endforeach()
if(Qt6Core_FOUND)
  karvelin_require_plugin(KARVELIN_QT_SQLITE_DRIVER sqldrivers libqsqlite.so libqt6sql6-sqlite)
  karvelin_require_plugin(KARVELIN_QT_XCB_PLATFORM platforms libqxcb.so qt6-base-dev)
  karvelin_require_plugin(KARVELIN_QT_OFFSCREEN_PLATFORM platforms libqoffscreen.so qt6-base-dev)
  karvelin_require_plugin(KARVELIN_QT_SVG_IMAGES imageformats libqsvg.so libqt6svg6)
endif()

if(PkgConfig_FOUND)
  # Qt's xcb keyboard handling; without it Qt's own configure only warns.
  pkg_check_modules(KARVELIN_XKB QUIET xkbcommon)
  karvelin_require(KARVELIN_XKB_FOUND libxkbcommon-dev)
  pkg_check_modules(KARVELIN_LIBZIP QUIET libzip)
  karvelin_require(KARVELIN_LIBZIP_FOUND libzip-dev)
  pkg_check_modules(KARVELIN_LIBMDB QUIET libmdb)
  karvelin_require(KARVELIN_LIBMDB_FOUND mdbtools-dev)
endif()

find_package(GDAL QUIET)
karvelin_require(GDAL_FOUND libgdal-dev)
find_package(PROJ QUIET CONFIG)
karvelin_require(PROJ_FOUND libproj-dev)
find_package(SQLite3 QUIET)
karvelin_require(SQLite3_FOUND libsqlite3-dev)

find_package(GTest QUIET)
karvelin_require(GTest_FOUND libgtest-dev)
find_library(KARVELIN_GMOCK_LIBRARY gmock)
karvelin_require(KARVELIN_GMOCK_LIBRARY libgmock-dev)
find_package(benchmark QUIET)
karvelin_require(benchmark_FOUND libbenchmark-dev)

if(_karvelin_missing_packages)
  list(REMOVE_DUPLICATES _karvelin_missing_packages)
  # Name only what is not installed, where dpkg can tell; a package that is
  # installed but still not found stays named.
  find_program(KARVELIN_DPKG_QUERY dpkg-query)
  set(_karvelin_to_install "")
  if(KARVELIN_DPKG_QUERY)
    foreach(package ${_karvelin_missing_packages})
      execute_process(COMMAND ${KARVELIN_DPKG_QUERY} -W -f=\${Status} ${package}
        OUTPUT_VARIABLE _status ERROR_QUIET)
      if(NOT _status MATCHES "install ok installed")
        list(APPEND _karvelin_to_install ${package})
      endif()
    endforeach()
  endif()
  if(NOT _karvelin_to_install)
    set(_karvelin_to_install ${_karvelin_missing_packages})
  endif()
  list(JOIN _karvelin_to_install " " _karvelin_list)
  message(FATAL_ERROR
    "Karvelin needs Debian packages that are missing: ${_karvelin_list}\n"
    "Install them with: sudo apt-get install ${_karvelin_list}\n"
    "(or run scripts/setup, which installs everything and builds).")
endif()
