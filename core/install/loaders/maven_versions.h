// Making sense of the version lists that Forge and NeoForge publish. Nothing here touches the network.
#pragma once

#include "json/value.h"

namespace velmor {

struct LoaderVersion {
  /// Exactly as the loader's service lists it.
  std::string version;
  bool latest = false;
  bool recommended = false;
};

template <>
inline constexpr auto json::fields<LoaderVersion> =
    json::record("LoaderVersion",  //
                 json::field<&LoaderVersion::version>("version"), json::field<&LoaderVersion::latest>("latest"),
                 json::field<&LoaderVersion::recommended>("recommended"));

/// The versions of a maven-metadata.xml, in the document's order.
Result<std::vector<std::string>> read_maven_versions(std::string_view xml);

/// Also drops the builds for snapshots.
std::vector<std::string> keep_loader_versions_with_prefix(std::vector<std::string> versions, std::string_view prefix);

/// By the numbers in them, since the repositories list in no reliable order.
void sort_newest_first(std::vector<std::string>& versions, std::string_view game);

/// The first is the latest; the recommended one is named by Forge's promotions document, if there is one.
std::vector<LoaderVersion> mark_forge_versions(const std::vector<std::string>& versions, std::string_view game,
                                               const json::Value& promotions);

}  // namespace velmor
