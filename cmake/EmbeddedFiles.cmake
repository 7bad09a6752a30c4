# What the windowed programs carry inside them: the page, built by Vite, and the icon.
set(app ${PROJECT_SOURCE_DIR}/apps/desktop)
set(tools ${PROJECT_SOURCE_DIR}/node_modules/.bin)
set(page_folder ${PROJECT_BINARY_DIR}/page)
set(icon_folder ${PROJECT_BINARY_DIR}/icons)

set(icon_sizes 16 24 32 48 64 128 256)
foreach(size IN LISTS icon_sizes)
  add_custom_command(
    OUTPUT ${icon_folder}/${size}.png
    COMMAND rsvg-convert --width ${size} --height ${size} --output ${icon_folder}/${size}.png ${app}/icons/velmor.svg
    DEPENDS ${app}/icons/velmor.svg)
  list(APPEND icons ${icon_folder}/${size}.png)
endforeach()

file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS ${app}/ui/src/*)
list(FILTER page_sources EXCLUDE REGEX "\\.test\\.tsx?$")
add_custom_command(
  OUTPUT embedded_files.cpp
  COMMAND ${tools}/vite build ${app}/ui --outDir ${page_folder} --logLevel warn --configLoader runner
  COMMAND ${tools}/tsx ${app}/embed-files.ts ${page_folder} ${icon_folder}/128.png embedded_files.cpp
  DEPENDS ${page_sources} ${icons} ${app}/ui/index.html ${app}/ui/vite.config.ts ${app}/embed-files.ts
          ${PROJECT_SOURCE_DIR}/core/net/hosts.json ${PROJECT_SOURCE_DIR}/package-lock.json
  COMMENT "Building the page")

add_library(embedded_files OBJECT embedded_files.cpp)
target_link_libraries(embedded_files PRIVATE core_headers desktop_headers)
