# Makes "net/hosts.h" from the table that the page reads too.
set(table_file ${PROJECT_SOURCE_DIR}/core/net/hosts.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table_file})
file(READ ${table_file} table)

set(constants "")
string(JSON count LENGTH "${table}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON role MEMBER "${table}" ${index})
  string(JSON value GET "${table}" ${role})
  if(value MATCHES "^\\[(.*)\\]")
    string(APPEND constants "inline constexpr std::string_view ${role}[] = {${CMAKE_MATCH_1}};\n")
  else()
    string(APPEND constants "inline constexpr std::string_view ${role} = \"${value}\";\n")
  endif()
endforeach()

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/net/hosts.h @ONLY CONTENT [[
// Generated from core/net/hosts.json.
#pragma once

#include <string_view>

namespace velmor::hosts {

@constants@
}  // namespace velmor::hosts
]])
