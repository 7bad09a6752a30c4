// The installer jar of Forge or NeoForge, once it has matched its published digest: an archive to take files from, and
// a program to run.
#pragma once

#include "files/zip_archive.h"
#include "install/loaders/loaders.h"

namespace velmor {

inline constexpr std::string_view invalid_installer = "Invalid mod loader installer";

/// The cause of a run that failed because the program does not know one of its options.
struct UnknownOption {};

class Installer {
 public:
  static Result<Installer> open(const Path& path);

  const Path& path() const { return path_; }
  /// Its install_profile.json.
  const json::Value& profile() const { return profile_; }
  /// The entry that the install profile names.
  Result<json::Value> launch_profile() const;

  Result<> extract(std::string_view name, const Path& target) const;
  /// Unpacks the Maven tree that it carries, and lists the files.
  Result<std::vector<Path>> extract_libraries(const Path& library_folder) const;

  /// Runs the game's Java beside the jar. Its output goes to the log, and the telling line of it into a failure.
  Result<> run_java(const LoaderSetting& setting, std::vector<std::string> arguments) const;

 private:
  Installer(Path path, ZipArchive archive) : path_(std::move(path)), archive_(std::move(archive)) {}

  Result<ZipEntry> find(std::string_view name) const;
  Result<json::Value> read_document(std::string_view name) const;

  Path path_;
  ZipArchive archive_;
  json::Value profile_;
};

/// With the addresses in Forge's former repository moved to its present one.
json::Value with_current_repository(json::Value document);

}  // namespace velmor
