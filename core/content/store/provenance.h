// Where each stored mod came from, so that an object which is cleaned up or lost can be fetched again. A record
// describes the bytes and not an instance: it is written once and never replaced.
#pragma once

#include <variant>

#include "content/manifest.h"
#include "files/atomic_write.h"

namespace velmor {

inline constexpr std::string_view mod_sources_folder = "cache/content/mod-sources";

struct ModrinthSource {
  std::string project;
  std::string version;

  bool operator==(const ModrinthSource&) const = default;
};

struct CurseForgeSource {
  std::uint64_t project = 0;
  std::uint64_t file = 0;
  std::string sha1;

  bool operator==(const CurseForgeSource&) const = default;
};

using ModSource = std::variant<ModrinthSource, CurseForgeSource>;

Result<Path> mod_source_path(const Path& data_directory, std::string_view sha512);
Result<> save_mod_source(const Path& data_directory, std::string_view sha512, const ModSource& source,
                         Durability durability = Durability::flushed);
/// None when there is no record; a damaged one is a failure.
Result<std::optional<ModSource>> read_mod_source(const Path& data_directory, std::string_view sha512);

/// None unless the file is a mod that its catalogue would hand out again.
std::optional<ModSource> mod_source_for_artifact(const Version& release, std::string_view file_name,
                                                 std::string_view sha512);
std::optional<ModSource> modrinth_source_from_url(std::string_view url);

/// True when the entry is a catalogue mod, whose record is now in place.
Result<bool> record_mod_source_of_entry(const Path& data_directory, const SharedFile& entry);
/// For an instance that is about to go. A manifest that cannot be read has nothing to give, and is no failure.
Result<> record_mod_sources_of_instance(const Path& data_directory, const Instance& instance);

}  // namespace velmor
