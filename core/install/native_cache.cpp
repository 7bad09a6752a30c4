#include "install/native_cache.h"

#include <algorithm>
#include <memory>
#include <ranges>
#include <unordered_map>

#include "base/digest.h"
#include "base/guarded.h"
#include "files/fingerprint.h"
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
    if (!is_valid_utf8(path.native())) return fail(CoreError::advising(non_text_path_sentence(path.native())));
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

/// Receipts that matched their inputs, by path, with the identity of the file and the digest of the inputs' text: the
/// inputs hold the whole profile, and a warm launch then neither reads the receipt again nor compares them value by
/// value. A receipt that was written since, or other inputs, are read and compared as before.
class MatchedReceipts {
 public:
  std::shared_ptr<const NativeCacheReceipt> find(const Path& path, const Fingerprint& file,
                                                 std::string_view digest) const {
    const auto known = known_.lock();
    const auto found = known->find(path.native());
    if (found == known->end() || found->second.file != file || found->second.digest != digest) return nullptr;
    return found->second.receipt;
  }

  void store(const Path& path, const Fingerprint& file, std::string digest,
             std::shared_ptr<const NativeCacheReceipt> receipt) {
    auto known = known_.lock();
    if (known->size() >= most_receipts && !known->contains(path.native())) known->clear();
    known->insert_or_assign(path.native(), Matched{file, std::move(digest), std::move(receipt)});
  }

 private:
  struct Matched {
    Fingerprint file;
    std::string digest;
    std::shared_ptr<const NativeCacheReceipt> receipt;
  };

  /// More instances than a player usually starts in one run of the launcher.
  static constexpr std::size_t most_receipts = 16;
  Guarded<std::unordered_map<std::string, Matched>> known_;
};

MatchedReceipts& matched_receipts() {
  static MatchedReceipts receipts;
  return receipts;
}

/// The receipt at `path` if it was written for these inputs.
std::shared_ptr<const NativeCacheReceipt> receipt_for(const Path& path, const json::Value& inputs) {
  const auto file = fingerprint_file(path);
  const auto text = json::write(inputs);
  const auto digest = text ? hex_digest(Algorithm::sha256, *text) : std::string();
  if (file && !digest.empty()) {
    if (auto known = matched_receipts().find(path, *file, digest)) return known;
  }
  auto receipt = std::make_shared<const NativeCacheReceipt>(read_json_cache<NativeCacheReceipt>(path));
  if (receipt->inputs != inputs) return nullptr;
  // Only a file that stayed as it was while it was read.
  if (file && !digest.empty() && fingerprint_file(path) == *file)
    matched_receipts().store(path, *file, digest, receipt);
  return receipt;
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
    const auto receipt = receipt_for(receipt_path, inputs);
    if (receipt && is_reusable(client, current, *receipt)) return current;
  }
  const auto receipt = TRY(rebuild(current, std::move(inputs), archives));
  TRY(write_json_file(receipt_path, receipt, json::Style::compact));
  return current;
}

}  // namespace velmor
