// What a version profile means. A profile stays a plain JSON document, because loaders merge their own into it and its
// shape has changed many times. Nothing here touches a file or the network.
#pragma once

#include "game/launch_plan.h"
#include "json/value.h"

namespace velmor {

using VersionProfile = json::Value;
/// The features that are on.
using Features = std::set<std::string, std::less<>>;
using Placeholders = std::map<std::string, std::string, std::less<>>;

/// The value as text, or the failure `complaint`.
Result<std::string> require_text(const json::Value& value, std::string_view complaint);

/// "group:artifact:version[:classifier][@extension]" as a relative path in Maven's layout.
Result<std::string> library_path_from_name(std::string_view name);
/// Equal for two versions of one library.
std::string library_key(const json::Value& library);

/// Whether a library or an argument applies, by its "rules". The last rule that matches decides.
Result<bool> evaluate_rules(const json::Value& entry, const Platform& platform, const Features& features = {});

/// Replaces each "${name}". An unknown name is a failure.
Result<std::string> substitute_version_placeholders(std::string_view text, const Placeholders& placeholders);
Result<std::vector<std::string>> expand_version_arguments(const json::Value& arguments, const Platform& platform,
                                                          const Placeholders& placeholders,
                                                          const Features& features = {});

/// The loader's libraries go first and replace their namesakes, its arguments go last, and its other keys win.
Result<VersionProfile> merge_loader_profile(VersionProfile base, const json::Value& loader);

}  // namespace velmor
