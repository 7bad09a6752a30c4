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

# The test programs trust a key made for this build folder alone, whose secret half signs the test releases.
set(test_update_key ${PROJECT_BINARY_DIR}/test-update-key)
if(NOT EXISTS ${test_update_key}/update.pub)
  file(MAKE_DIRECTORY ${test_update_key})
  execute_process(COMMAND minisign -G -W -f -p ${test_update_key}/update.pub -s ${test_update_key}/update.key
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND base64 -w0 ${test_update_key}/update.pub OUTPUT_VARIABLE test_update_public_key
                COMMAND_ERROR_IS_FATAL ANY)

# The stand-in services answer for these.
set(test_hosts BACKEND_HOST backend.velmor.test UPDATE_HOST updates.velmor.test)
add_build_settings(test_settings ${test_hosts} UPDATE_PUBLIC_KEY ${test_update_public_key})
# A later release of the same program, for the tests of self-update.
add_build_settings(next_test_settings ${test_hosts} UPDATE_PUBLIC_KEY ${test_update_public_key} VERSION 0.2.0)
