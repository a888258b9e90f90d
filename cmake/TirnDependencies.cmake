# Finds the Debian packages the engine and the application build against.
find_package(PkgConfig REQUIRED)

pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(LIBPSL REQUIRED IMPORTED_TARGET libpsl)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(FlatBuffers REQUIRED)
find_program(FLATC flatc REQUIRED)

# Debian's public-suffix data, read by libpsl at run time when the library
# was built without its own copy.
set(TIRN_PSL_FILE "/usr/share/publicsuffix/public_suffix_list.dat" CACHE FILEPATH
    "Public-suffix list used for registrable domains")

if(TIRN_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TIRN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

if(TIRN_BUILD_APP)
  pkg_check_modules(GTK4 REQUIRED IMPORTED_TARGET gtk4>=4.8)
  pkg_check_modules(ADWAITA REQUIRED IMPORTED_TARGET libadwaita-1>=1.2)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkitgtk-6.0)
  pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
endif()
