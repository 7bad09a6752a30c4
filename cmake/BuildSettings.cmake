# What whoever ships the launcher supplies. Credentials go to these hosts, so none has a default.
set(VELMOR_BACKEND_HOST "" CACHE STRING "Host of the friends and presence service")
set(VELMOR_UPDATE_HOST "" CACHE STRING "Host of the update service")
set(VELMOR_UPDATE_PUBLIC_KEY "" CACHE STRING "The minisign public key that updates are signed for")
set(VELMOR_CURSEFORGE_API_KEY "" CACHE STRING "CurseForge API key")
set(VELMOR_SIGN_IN_CLIENT_ID "00000000402b5328" CACHE STRING "Microsoft sign-in client id")
set(VELMOR_SIGN_IN_TITLE_ID "1794566092" CACHE STRING "Xbox title id")

# add_build_settings(<target> [<SETTING> <value>]...)
# An object library that defines `build_settings`: the options above and the project's version, unless overridden.
function(add_build_settings target)
  set(settings VERSION BACKEND_HOST UPDATE_HOST UPDATE_PUBLIC_KEY CURSEFORGE_API_KEY SIGN_IN_CLIENT_ID SIGN_IN_TITLE_ID)
  cmake_parse_arguments(PARSE_ARGV 1 given "" "${settings}" "")
  set(VELMOR_VERSION ${PROJECT_VERSION})
  foreach(setting IN LISTS settings)
    if(DEFINED given_${setting})
      set(VELMOR_${setting} ${given_${setting}})
    endif()
  endforeach()

  configure_file(${PROJECT_SOURCE_DIR}/core/base/build_settings.cpp.in ${target}.cpp @ONLY)
  add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/core)
endfunction()

add_build_settings(shipped_settings)
# The stand-in services answer for these.
add_build_settings(test_settings BACKEND_HOST backend.velmor.test UPDATE_HOST updates.velmor.test)
