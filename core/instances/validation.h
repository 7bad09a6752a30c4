// The rules that every instance passes before it is stored or launched, and the JVM options that follow from it.
#pragma once

#include "instances/instance.h"

namespace velmor {

inline constexpr std::size_t max_instance_name_bytes = 120;

Result<> validate_instance(const Instance& instance);

/// For every identifier from outside that becomes part of a path or an address.
Result<> validate_version_identifier(std::string_view identifier);

Result<> validate_jvm_option(std::string_view option);

/// Options with the same key set the same thing, so only the last of them counts.
std::string jvm_option_key(std::string_view option);

/// The preset's options, overridden by the user's, then the heap sizes.
Result<std::vector<std::string>> build_jvm_arguments(const Instance& instance);

}  // namespace velmor
