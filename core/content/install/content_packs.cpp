/*
 * Lets the dependency resolver plan packs by giving installed packs, offered releases and the
 * request one common loader name. ContentPackSource filters the catalogue and keeps an untouched
 * copy of each release that it shows. Once the plan is made, its entries are exchanged for those
 * copies, so the caller gets the real loaders and environment back.
 */
#include "content/install/content_packs.h"

#include <algorithm>

#include "content/manifest.h"
#include "files/managed_path.h"
#include "os/file.h"

namespace velmor {
namespace {

// Written into the releases and also passed to the resolver as the loader to match, so both uses
// must stay the same.
constexpr std::string_view any_loader = "content";

Version for_any_loader(Version release) {
  release.loaders = {std::string(any_loader)};
  release.environment.clear();
  return release;
}

/// Shows the resolver only what can be installed, and remembers each release as the catalogue gave it.
class ContentPackSource : public VersionSource {
 public:
  ContentPackSource(const VersionSource& catalogue, ContentKind kind) : catalogue_(catalogue), kind_(kind) {}

  Result<Version> fetch_version(std::string_view id) const override {
    const auto release = TRY(catalogue_.fetch_version(id));
    // A release asked for by id fails when it cannot be installed, while a listing just leaves
    // such releases out.
    if (!has_zip_artifact(kind_, release)) {
      return fail(
          "This version or a required dependency is not available as a compatible ZIP pack; "
          "install dependencies separately");
    }
    return show(release);
  }

  Result<std::vector<Version>> list_versions(std::string_view project, std::string_view game_version,
                                             std::string_view) const override {
    // The loader that the resolver asks for is dropped, since it is only the common name from
    // above and would mean nothing to the catalogue.
    const auto releases = TRY(catalogue_.list_versions(project, game_version, ""));
    std::vector<Version> shown;
    for (const auto& release : releases) {
      if (has_zip_artifact(kind_, release)) shown.push_back(show(release));
    }
    return shown;
  }

  // The release must have been shown by this source before; `at` throws for an unknown id.
  const Version& original(const Version& shown) const { return originals_.at(shown.id); }

 private:
  Version show(const Version& release) const {
    originals_.insert_or_assign(release.id, release);
    return for_any_loader(release);
  }

  const VersionSource& catalogue_;
  ContentKind kind_;
  // Mutable because showing a release happens inside the const methods of VersionSource.
  mutable std::map<std::string, Version> originals_;
};

Result<std::vector<Version>> installed_packs(const Instance& instance, ContentKind kind, bool from_curseforge) {
  const auto manifest = TRY(read_content_manifest(instance));
  std::vector<Version> installed;
  for (const auto& entry : manifest) {
    if (!recorded_file_name(entry, kind)) continue;
    const auto path = TRY(join_artifact_path(instance.directory, entry.path));
    // Only packs from the catalogue of the requested release count, and a recorded pack whose file
    // is gone does not count as installed.
    if (entry.version && is_curseforge_id(entry.version->id) == from_curseforge && os::is_file(path)) {
      installed.push_back(for_any_loader(*entry.version));
    }
  }
  return installed;
}

}  // namespace

bool has_zip_artifact(ContentKind kind, const Version& release) {
  if (kind == ContentKind::mod) return true;
  if (std::ranges::none_of(release.files, [](const Artifact& file) { return file.filename.ends_with(".zip"); })) {
    return false;
  }
  // A Modrinth release with "a.zip" that lists only "fabric" passes as a resource pack but not as
  // a data pack.
  return kind != ContentKind::datapack || is_curseforge_id(release.id) || release.lists_loader("datapack");
}

Result<std::vector<Version>> resolve_planned_dependencies(const VersionSource& catalogue, const Instance& instance,
                                                          std::string_view version_id, ContentKind kind) {
  auto installed = TRY(installed_packs(instance, kind, is_curseforge_id(version_id)));
  const auto context = build_dependency_context(std::move(installed));
  const ContentPackSource source(catalogue, kind);
  auto plan = TRY(resolve_dependencies(context, source, version_id, instance.game_version, any_loader));
  for (auto& release : plan) release = source.original(release);
  return plan;
}

}  // namespace velmor
