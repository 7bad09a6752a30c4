#include "install/assets.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_map>

#include "base/encoding.h"
#include "base/guarded.h"
#include "base/workers.h"
#include "files/atomic_write.h"
#include "files/managed_path.h"
#include "install/file_workers.h"
#include "install/versions.h"
#include "net/hosts.h"
#include "net/local_cache.h"
#include "net/verification.h"

namespace velmor {
namespace {

using json::at;

/// What a launch needs of an asset index, read straight from its text: a large index as a tree of values took
/// longer to build and to free than all of its objects took to check.
struct AssetIndex {
  struct Object {
    std::string name;
    /// None when the entry has no text under "hash".
    std::optional<std::string> hash;
    std::optional<std::uint64_t> size;
    /// The hash is one that names an object's file: decided once for an index that is kept.
    bool names_a_file = false;
  };

  /// None unless "objects" is an object.
  std::optional<std::vector<Object>> objects;
  bool is_virtual = false;
  bool maps_to_resources = false;
};

/// As `json::as_unsigned`.
std::optional<std::uint64_t> read_unsigned(json::Reader& in) {
  const auto number = in.read_number({});
  if (const auto* positive = std::get_if<std::uint64_t>(&number)) return *positive;
  if (const auto* negative = std::get_if<std::int64_t>(&number); negative && *negative >= 0) return *negative;
  return std::nullopt;
}

}  // namespace

template <>
struct json::Codec<AssetIndex::Object> {
  static void read(Reader& in, AssetIndex::Object& object) {
    if (in.peek() != Kind::object) {
      in.skip_value();
      return;
    }
    for (in.enter_object({}); const auto key = in.next_key();) {
      if (*key == "hash" && in.peek() == Kind::string) {
        object.hash = std::string(in.read_string({}));
      } else if (*key == "size" && in.peek() == Kind::number) {
        object.size = read_unsigned(in);
      } else {
        in.skip_value();
      }
    }
  }
};

/// Of the other keys only their syntax is checked.
template <>
struct json::Codec<AssetIndex> {
  static void read(Reader& in, AssetIndex& index) {
    if (in.peek() != Kind::object) {
      in.skip_value();
      return;
    }
    for (in.enter_object({}); const auto key = in.next_key();) {
      if (*key == "objects" && in.peek() == Kind::object) {
        read_objects(in, index.objects.emplace());
      } else if (*key == "objects") {
        index.objects.reset();
        in.skip_value();
      } else if (*key == "virtual" || *key == "map_to_resources") {
        auto& flag = *key == "virtual" ? index.is_virtual : index.maps_to_resources;
        flag = in.peek() == Kind::boolean ? in.read_boolean() : (in.skip_value(), false);
      } else {
        in.skip_value();
      }
    }
  }

  static void read_objects(Reader& in, std::vector<AssetIndex::Object>& objects) {
    for (in.enter_object({}); const auto key = in.next_key();) {
      json::read(in, objects.emplace_back(std::string(*key)));
    }
  }
};

namespace {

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

Result<Download> describe_object(const Path& root, const AssetIndex::Object& entry) {
  if (!entry.hash) return fail("Asset hash missing");
  const auto& hash = *entry.hash;
  if (!is_hex(hash, 40)) return fail("Invalid asset hash");

  // Made for each of thousands of objects on every launch.
  std::string relative;
  relative.reserve(hash.size() + 4);
  relative.append("/").append(hash, 0, 2).append("/").append(hash);
  return Download{.url = https_url(hosts::game_assets, relative),
                  .path = root.native() + "/objects" + relative,
                  .digest = hash,
                  .size = entry.size,
                  .notes_digest = false};
}

Result<> install_asset(const NetClient& client, const Assets& assets, std::span<const Path> copy_folders,
                       const AssetIndex::Object& entry) {
  const auto object = TRY(describe_object(assets.root, entry));
  TRY(download_verified(client, object));

  for (const auto& folder : copy_folders) {
    const auto copy = TRY(resolve_managed_path(folder, entry.name));
    TRY(place_asset_copy(client, object.path, copy, object.digest));
  }
  return {};
}

/// The folder of the objects whose names begin like this object's.
std::string_view folder_of(const AssetIndex::Object& object) { return std::string_view(*object.hash).substr(0, 2); }

/// The road of a launch that finds its objects in place: each folder of objects is opened once, each object is looked
/// at by its name in it and vouched for by a receipt, and nothing is made for an object but the text of its path. The
/// indexes of the objects that it cannot vouch for, in order, are left to `install_asset`, which fetches or fails.
std::vector<std::size_t> objects_not_vouched_for(const VerificationCache* verification, const Assets& assets,
                                                 const std::vector<AssetIndex::Object>& objects) {
  std::vector<std::size_t> others;
  const auto all = [&] {
    others.resize(objects.size());
    std::iota(others.begin(), others.end(), std::size_t{0});
    return others;
  };
  const auto root = assets.root.native() + "/objects";
  if (!verification || verification->is_refreshing() || !os::is_plain_absolute(root)) return all();
  const auto folder = os::OpenFolder::open_refusing_links(root);
  if (!folder) return all();

  // Sorted by hash, the objects of one folder are neighbours.
  struct Run {
    std::size_t first;
    std::size_t end;
  };
  std::vector<Run> runs;
  for (std::size_t index = 0; index < objects.size(); ++index) {
    if (!objects[index].names_a_file) {
      others.push_back(index);
    } else if (runs.empty() || runs.back().end != index ||
               folder_of(objects[runs.back().first]) != folder_of(objects[index])) {
      runs.push_back({index, index + 1});
    } else {
      ++runs.back().end;
    }
  }
  Guarded<std::vector<std::size_t>> missed;
  fan_out(one_per_core(), runs.size(), [&](std::size_t number) -> Result<> {
    const auto [first, end] = runs[number];
    std::vector<std::size_t> mine;
    const auto inner = folder->open_inner(std::string(folder_of(objects[first])));
    thread_local std::string path;
    for (auto index = first; index < end; ++index) {
      const auto& object = objects[index];
      const auto& hash = *object.hash;
      if (!inner) {
        mine.push_back(index);
        continue;
      }
      const auto info = inner->inspect(hash.c_str());
      path.assign(root).append("/").append(folder_of(object)).append("/").append(hash);
      if (!info || !info->is_file() || info->size != object.size.value_or(info->size) ||
          !verification->has_receipt(path, *info, hash)) {
        mine.push_back(index);
      }
    }
    if (!mine.empty()) std::ranges::copy(mine, std::back_inserter(*missed.lock()));
    return {};
  }).ignore();
  auto found = std::move(*missed.lock());
  others.insert(others.end(), found.begin(), found.end());
  std::ranges::sort(others);
  return others;
}

FileBatch asset_batch(std::size_t count, std::shared_ptr<LocalCache> official) {
  const auto reused_before = official ? official->files_reused() : 0;
  const auto label = [official, reused_before](std::size_t done) -> std::string {
    if (!official || done == 0) return "Game assets";
    return fmt::format("Game assets · {} files reused from Minecraft", official->files_reused() - reused_before);
  };
  return {count, label};
}

Result<AssetIndex> read_asset_index(const Path& path) {
  const auto text = TRY(os::read_file(path));
  return json::read<AssetIndex>(text);
}

/// Parsed indexes by path, each with the digest its file was verified against: a launch checks the index file before
/// it reads it, so a file of the same digest holds the same index and is not parsed again.
class ParsedIndexes {
 public:
  std::shared_ptr<const AssetIndex> find(const Path& path, std::string_view digest) const {
    if (digest.empty()) return nullptr;
    const auto parsed = parsed_.lock();
    const auto found = parsed->find(path.native());
    return found != parsed->end() && found->second.first == digest ? found->second.second : nullptr;
  }

  void store(const Path& path, std::string_view digest, std::shared_ptr<const AssetIndex> index) {
    if (digest.empty()) return;
    auto parsed = parsed_.lock();
    if (parsed->size() >= most_indexes && !parsed->contains(path.native())) parsed->clear();
    parsed->insert_or_assign(path.native(), std::pair(std::string(digest), std::move(index)));
  }

 private:
  /// More game versions than a library usually starts.
  static constexpr std::size_t most_indexes = 16;
  Guarded<std::unordered_map<std::string, std::pair<std::string, std::shared_ptr<const AssetIndex>>>> parsed_;
};

ParsedIndexes& parsed_indexes() {
  static ParsedIndexes indexes;
  return indexes;
}

/// The index at `path`, which has just been checked against `digest`; an index without one is read each time.
Result<std::shared_ptr<const AssetIndex>> read_checked_asset_index(const Path& path, std::string_view digest) {
  auto& cache = parsed_indexes();
  if (auto index = cache.find(path, digest)) return index;
  auto read = TRY(read_asset_index(path));
  // By hash, so that neighbours share the folder of their objects, which a worker then keeps open.
  if (read.objects) {
    std::ranges::stable_sort(*read.objects, {}, [](const auto& object) { return object.hash; });
    for (auto& object : *read.objects) object.names_a_file = object.hash && is_hex(*object.hash, 40);
  }
  auto index = std::make_shared<const AssetIndex>(std::move(read));
  cache.store(path, digest, index);
  return index;
}

Result<Path> asset_index_path(const Path& root, std::string_view id) {
  return resolve_managed_path(root, fmt::format("indexes/{}.json", id));
}

}  // namespace

std::vector<Download> listed_asset_objects(const Path& cache, const VersionProfile& profile) {
  const auto root = cache / "assets";
  const auto path = asset_index_path(root, json::text_at(at(profile, "assetIndex"), "id"));
  const auto index = path ? read_asset_index(*path) : fail(path.error());
  std::vector<Download> objects;
  if (!index || !index->objects) return objects;
  for (const auto& entry : *index->objects) {
    if (auto object = describe_object(root, entry)) objects.push_back(std::move(*object));
  }
  return objects;
}

Result<Assets> install_assets(const NetClient& client, const Path& cache, const Instance& instance,
                              const VersionProfile& profile) {
  const auto& description = at(profile, "assetIndex");
  auto index_id = TRY(require_text(at(description, "id"), "This version has no supported asset index"));
  const Assets assets{cache / "assets", std::move(index_id)};

  const auto index_path = TRY(asset_index_path(assets.root, assets.index_id));
  TRY(download_artifact(client, description, index_path));
  const auto shared_index = TRY(read_checked_asset_index(index_path, json::text_at(description, "sha1")));
  const auto& index = *shared_index;
  if (!index.objects) return fail("Invalid asset index");
  const auto& objects = *index.objects;

  std::vector<Path> copy_folders;
  if (index.is_virtual) copy_folders.push_back(assets.virtual_tree());
  if (index.maps_to_resources) copy_folders.push_back(instance.directory / legacy_resources_folder);

  client.status(fmt::format("Verifying {} game assets", objects.size()));
  // Copies beside the objects are checked one by one.
  const auto unchecked =
      objects_not_vouched_for(copy_folders.empty() ? client.verification.get() : nullptr, assets, objects);
  const auto batch = asset_batch(unchecked.size(), client.local_cache);
  if (unchecked.empty()) {
    client.progress({batch.label(objects.size()), objects.size(), objects.size(), "files"});
    return assets;
  }
  auto quiet = client;
  quiet.status = [](std::string_view) {};
  TRY(run_file_workers(quiet, batch, [&](const auto& worker, std::size_t number) {
    return install_asset(worker, assets, copy_folders, objects[unchecked[number]]);
  }));
  return assets;
}

}  // namespace velmor
