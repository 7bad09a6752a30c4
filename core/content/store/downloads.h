// Catalogue files on their way into the store. When a fetch succeeds, the object has the digest that was asked for.
// All content downloads of the process pass through here, so that at most six run and none runs twice at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>

#include "base/guarded.h"
#include "base/permits.h"
#include "files/atomic_write.h"
#include "net/net_client.h"

namespace velmor {

class CurseForgeClient;
class Transfer;
namespace curseforge {
struct File;
}

inline constexpr std::size_t download_slots = 6;

/// Gets the bytes that the current attempt has received; 0 also asks a caller that only waits whether to go on.
/// Its failure ends the fetch and is returned as it is. Others who wait for the same object then take the fetch over.
using ByteProgress = std::function<Result<>(std::uint64_t received)>;

struct DownloadWatcher {
  ByteProgress progress = [](std::uint64_t) { return Result<>(); };
  /// Breaks off a transfer even while the server is silent. `progress` is then asked for the reason.
  std::stop_token stop;
};

enum class SizeRule {
  exact,
  /// Pack authors get sizes wrong: a shorter body passes, and a longer one when Modrinth confirms it.
  announced,
};

struct WantedObject {
  /// Tried in order. The caller has checked their hosts.
  std::vector<std::string> urls;
  std::string sha512;
  std::uint64_t size = 0;
  SizeRule size_rule = SizeRule::exact;
  /// Unflushed for a caller that flushes the whole file system once it has all its objects.
  Durability durability = Durability::flushed;
};

class ContentDownloads {
 public:
  ContentDownloads(Path data_directory, NetClient net);

  const Path& data_directory() const { return data_directory_; }

  Result<Path> fetch_verified_object(const WantedObject& wanted, const DownloadWatcher& watcher = {});
  /// Validates the record first. A file without an address is only found, once the player has imported it.
  Result<Path> store_curseforge_file(const CurseForgeClient& client, const curseforge::File& file,
                                     const DownloadWatcher& watcher = {});

 private:
  struct InFlightFetch;
  using Work = std::function<Result<Path>()>;

  /// Does the work, or waits for the caller who is doing it already.
  Result<Path> share_fetch(const std::string& key, Transfer& transfer, const Work& work);
  Result<Path> run_in_slot(Transfer& transfer, const Work& work);

  const Path data_directory_;
  const NetClient net_;
  Permits slots_{download_slots};
  Guarded<std::map<std::string, std::shared_ptr<InFlightFetch>>> in_flight_;
  std::condition_variable fetch_ended_;
};

}  // namespace velmor
