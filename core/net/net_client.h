// Verified downloads. When one returns, the file is there, whole and of the expected size and digest; until then the
// old file is untouched. The network is the last resort, after the file itself and the official game folder.
#pragma once

#include <functional>
#include <memory>

#include "json/json.h"
#include "net/http.h"
#include "os/file.h"

namespace velmor {

class FlushBatch;
class LocalCache;
class Permits;
class VerificationCache;

struct ProgressReport {
  std::string label;
  std::uint64_t completed = 0;
  std::optional<std::uint64_t> total;
  /// "bytes" or "files".
  std::string unit;
};

template <>
inline constexpr auto json::fields<ProgressReport> = json::record("ProgressReport",  //
                                                                  json::field<&ProgressReport::label>("label"),
                                                                  json::field<&ProgressReport::completed>("completed"),
                                                                  json::field<&ProgressReport::total>("total"),
                                                                  json::field<&ProgressReport::unit>("unit"));

// Both are called from whichever thread downloads.
using PrepareProgress = std::function<void(std::string_view message)>;
using DownloadProgress = std::function<void(const ProgressReport&)>;

/// An operation copies the launcher's client and sets what it needs; copies share their connections.
struct NetClient {
  HttpClient http{};
  PrepareProgress status = [](std::string_view) {};
  DownloadProgress progress = [](const ProgressReport&) {};
  std::shared_ptr<VerificationCache> verification;
  std::shared_ptr<LocalCache> local_cache;
  /// Without one, each download is flushed before it is published.
  std::shared_ptr<FlushBatch> flush_batch;
  /// Without them, the path of each download is checked for links from the root.
  std::shared_ptr<os::LinkFreeFolders> link_free_folders;
  /// Without them, every caller that finds its file missing downloads it at once.
  std::shared_ptr<Permits> download_permits;
};

/// `os::info_refusing_links`, through the client's folders when it has them.
Result<os::FileInfo> info_refusing_links(const NetClient& client, const Path& path);

/// Whether nothing that an earlier run found out may be taken on trust.
bool is_full_check(const NetClient& client);

struct Download {
  std::string url;
  Path path;
  /// SHA-1 or SHA-256. When it is blank, the digest noted beside the file by its last download decides.
  std::string digest;
  std::optional<std::uint64_t> size;
  /// A file that is named after its digest needs no note of it.
  bool notes_digest = true;
};

Result<> download_verified(const NetClient& client, const Download& download);

/// Whether the file still has the digest that its last download noted beside it.
bool matches_side_digest(const NetClient& client, const Path& path, std::optional<std::uint64_t> size = {});

Result<bool> check_file_checksum(const NetClient& client, const Path& path, std::string_view digest);

Result<std::string> download_bytes(const NetClient& client, std::string url);

template <class T>
Result<T> fetch_remote_json(const NetClient& client, std::string url) {
  const auto body = TRY(download_bytes(client, std::move(url)));
  return json::read<T>(body).context("Invalid remote JSON");
}

}  // namespace velmor
