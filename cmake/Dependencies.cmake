find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(Boost 1.81 CONFIG REQUIRED COMPONENTS json)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)

# Each package becomes the target PkgConfig::<package>.
foreach(package
    ayatana-appindicator3-0.1 gdk-pixbuf-2.0 gio-unix-2.0 libarchive libbrotlidec libbrotlienc libcares libcrypto libcurl
    libsecret-1 libsoup-3.0 libutf8proc libzip pugixml re2 sqlite3 webkit2gtk-4.1 zlib)
  pkg_check_modules(${package} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${package})
endforeach()

# RE2 asks for an older language standard than ours.
set_property(TARGET PkgConfig::re2 PROPERTY INTERFACE_COMPILE_OPTIONS "")
