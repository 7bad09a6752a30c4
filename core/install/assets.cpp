#include "install/assets.h"

#include "base/encoding.h"
#include "files/atomic_write.h"
#include "files/managed_path.h"
#include "install/file_workers.h"
#include "install/versions.h"
#include "net/hosts.h"
#include "net/local_cache.h"

namespace velmor {
namespace {

using json::at;

/// The player may have edited a copy, so one that differs is never replaced.
Result<> place_asset_copy(const NetClient& client, const Path& object, const Path& copy, std::string_view sha1) {
  if (!os::file_info(copy)) {
    auto temporary = TRY(copy_beside(object, copy));
    return temporary.publish_as_new(copy);
  }
  if (!TRY(check_file_checksum(client, copy, sha1))) {
    return fail("Existing resource differs; refusing to overwrite {}", copy);
  }
  return {};
}

Result<> install_asset(const NetClient& client, const Assets& assets, std::span<const Path> copy_folders,
                       std::string_view name, const json::Value& entry) {
  auto hash = TRY(require_text(at(entry, "hash"), "Asset hash missing"));
  if (!is_hex(hash, 40)) return fail("Invalid asset hash");

  const auto relative = fmt::format("/{:.2}/{}", hash, hash);
  const Download object{.url = https_url(hosts::game_assets, relative),
                        .path = assets.root.native() + "/objects" + relative,
                        .digest = std::move(hash),
                        .size = json::as_unsigned(at(entry, "size")),
                        .notes_digest = false};
  TRY(download_verified(client, object));

  for (const auto& folder : copy_folders) {
    const auto copy = TRY(resolve_managed_path(folder, name));
    TRY(place_asset_copy(client, object.path, copy, object.digest));
  }
  return {};
}

FileBatch asset_batch(std::size_t count, std::shared_ptr<LocalCache> official) {
  const auto reused_before = official ? official->files_reused() : 0;
  const auto label = [official, reused_before](std::size_t done) -> std::string {
    if (!official || done == 0) return "Game assets";
    return fmt::format("Game assets · {} files reused from Minecraft", official->files_reused() - reused_before);
  };
  return {count, label};
}

}  // namespace

Result<Assets> install_assets(const NetClient& client, const Path& cache, const Instance& instance,
                              const VersionProfile& profile) {
  const auto& description = at(profile, "assetIndex");
  auto index_id = TRY(require_text(at(description, "id"), "This version has no supported asset index"));
  const Assets assets{cache / "assets", std::move(index_id)};

  const auto index_path = TRY(resolve_managed_path(assets.root, fmt::format("indexes/{}.json", assets.index_id)));
  TRY(download_artifact(client, description, index_path));
  const auto index = TRY(read_json_document(index_path));
  const auto* objects = at(index, "objects").if_object();
  if (!objects) return fail("Invalid asset index");

  std::vector<Path> copy_folders;
  if (json::as_boolean(at(index, "virtual")) == true) copy_folders.push_back(assets.virtual_tree());
  if (json::as_boolean(at(index, "map_to_resources")) == true) copy_folders.push_back(instance.directory / "resources");

  client.status(fmt::format("Verifying {} game assets", objects->size()));
  const auto batch = asset_batch(objects->size(), client.local_cache);
  auto quiet = client;
  quiet.status = [](std::string_view) {};
  TRY(run_file_workers(quiet, batch, [&](const auto& worker, std::size_t number) {
    const auto& object = objects->begin()[number];
    return install_asset(worker, assets, copy_folders, object.key(), object.value());
  }));
  return assets;
}

}  // namespace velmor
