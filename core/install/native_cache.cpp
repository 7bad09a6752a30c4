#include "install/native_cache.h"

#include <algorithm>
#include <ranges>

#include "files/json_file.h"
#include "install/archives.h"
#include "install/file_digests.h"

namespace velmor {
namespace {

struct NativeCacheReceipt {
  json::Value inputs;
  /// By absolute path.
  FileDigests sources;
  FileDigests outputs;
};

}  // namespace

template <>
constexpr auto json::fields<NativeCacheReceipt> = json::record("NativeCacheReceipt",  //
                                                               json::field<&NativeCacheReceipt::inputs>("inputs"),
                                                               json::field<&NativeCacheReceipt::sources>("sources"),
                                                               json::field<&NativeCacheReceipt::outputs>("outputs"));

namespace {

Result<json::Value> describe_inputs(const VersionProfile& profile, const Java& java,
                                    std::span<const NativeArchive> archives) {
  json::Array listed;
  for (const auto& [path, exclude] : archives) {
    if (!is_valid_utf8(path.native())) return fail("path contains invalid UTF-8 characters");
    listed.push_back(json::Array{json::Value(path.native()), json::Array(exclude.begin(), exclude.end())});
  }
  const auto& [os, arch, version] = java.platform;
  return json::Object{{"archives", listed},
                      {"format", 1},
                      {"java_major", java.major},
                      {"platform", json::Object{{"arch", arch}, {"os", os}, {"version", version}}},
                      {"profile", profile}};
}

/// Sorted. Refuses a folder that holds a link.
Result<std::set<std::string>> list_relative_files(const Path& folder, const std::string& prefix = {}) {
  std::set<std::string> files;
  for (const auto& entry : TRY(os::list_directory(folder))) {
    TRY(reject_symlinked_path(folder / entry.name));
    if (entry.type == os::FileType::directory) {
      auto inner = TRY(list_relative_files(folder / entry.name, prefix + entry.name + "/"));
      files.merge(inner);
    } else {
      files.insert(prefix + entry.name);
    }
  }
  return files;
}

bool is_reusable(const NetClient& client, const Path& current, const NativeCacheReceipt& receipt) {
  if (!os::is_directory(current)) return false;
  // A version without native archives unpacks its own libraries here, and what it leaves is its business.
  if (receipt.sources.empty() && receipt.outputs.empty()) return true;

  const auto files = list_relative_files(current);
  return files && std::ranges::equal(*files, std::views::keys(receipt.outputs)) &&
         are_intact(client, "/", receipt.sources) && are_intact(client, current, receipt.outputs);
}

Result<NativeCacheReceipt> rebuild(const Path& current, json::Value inputs, std::span<const NativeArchive> archives) {
  NativeCacheReceipt receipt{std::move(inputs)};
  auto staging = TRY(TemporaryDirectory::inside(current.parent_path()));
  for (const auto& [path, exclude] : archives) {
    TRY(extract_java_archive(path, staging.path(), exclude));
    TRY(record_digest(receipt.sources, "/", path.native()));
  }
  for (const auto& name : TRY(list_relative_files(staging.path()))) {
    TRY(record_digest(receipt.outputs, staging.path(), name));
  }
  TRY(os::remove_tree(current));
  TRY(staging.publish_as(current));
  return receipt;
}

}  // namespace

Result<Path> prepare_native_cache(const NetClient& client, const Path& root, const VersionProfile& profile,
                                  const Java& java, std::span<const NativeArchive> archives) {
  auto current = TRY(resolve_managed_path(root, "current"));
  const auto receipt_path = TRY(resolve_managed_path(root, "complete-v1.json"));
  auto inputs = TRY(describe_inputs(profile, java, archives));

  if (!is_full_check(client)) {
    const auto receipt = read_json_cache<NativeCacheReceipt>(receipt_path);
    if (receipt.inputs == inputs && is_reusable(client, current, receipt)) return current;
  }
  const auto receipt = TRY(rebuild(current, std::move(inputs), archives));
  TRY(write_json_file(receipt_path, receipt, json::Style::compact));
  return current;
}

}  // namespace velmor
