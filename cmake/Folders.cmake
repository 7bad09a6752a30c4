# add_folder(<name> [PATH <folder>] [ON <folder below>...] [USES <library>...] [WITHOUT <subfolder>])
#
# Makes a library of a folder's sources, and a program <name>_test of its *_test.cpp files. That program is linked
# with only the folders below, so the linker refuses a call upwards.
function(add_folder name)
  cmake_parse_arguments(PARSE_ARGV 1 folder "" "PATH;WITHOUT" "ON;USES")
  if(NOT folder_PATH)
    set(folder_PATH ${name})
  endif()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder_PATH}/*.cpp)
  if(folder_WITHOUT)
    list(FILTER sources EXCLUDE REGEX "/${folder_PATH}/${folder_WITHOUT}/")
  endif()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")

  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${folder_ON} PRIVATE ${folder_USES})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${folder_ON})
  endif()

  if(tests)
    add_executable(${name}_test ${tests})
    target_link_libraries(${name}_test PRIVATE ${name} ${folder_USES} test_settings test_support)
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/unit)
    add_test(NAME ${name} COMMAND ${name}_test --gtest_brief=1 WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  endif()
endfunction()
