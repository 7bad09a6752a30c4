/*
 * Brings a file to its path and checks it against the size and digest that are known.
 * `download_verified` tries the file in place, then the local cache, then the network, and returns
 * at the first success. A download is hashed while it is written to a temporary file and gets its
 * final name after the checks. The shared helpers of `NetClient` are optional, and the code falls
 * back to direct checks where one is absent.
 */
#include "net/net_client.h"

#include "base/permits.h"
#include "files/checked_file.h"
#include "files/flush_batch.h"
#include "files/managed_path.h"
#include "net/local_cache.h"
#include "net/verification.h"

namespace velmor {
namespace {

constexpr int attempts = 3;
constexpr auto progress_interval = 250ms;

// The note for mod.jar is mod.jar.velmor-sha256, that for LICENSE is LICENSE..velmor-sha256 with
// two dots. With other names, existing notes would no longer be found and their files would be
// downloaded again.
Path side_digest_path(const Path& target) {
  return target.native() + (target.has_extension() ? ".velmor-sha256" : "..velmor-sha256");
}

std::string label_of(const Download& download) { return to_valid_utf8(download.path.filename().native()); }

bool is_in_place(const NetClient& client, const Path& path, const os::FileInfo& found, std::string_view digest,
                 std::optional<std::uint64_t> size) {
  // Size comes first because it spares hashing a file that cannot match.
  if (!found.is_file() || found.size != size.value_or(found.size)) return false;
  // An error while checking counts as not in place, so it leads on to the other sources and does
  // not end the operation.
  if (client.verification) return client.verification->verify_file_checksum(path, found, digest).value_or(false);
  return check_file_checksum(client, path, digest).value_or(false);
}

/// Spares the next launch from reading a file that was hashed as it was written.
void remember(const NetClient& client, const Path& path, std::string_view digest) {
  if (!client.verification) return;
  // The fingerprint is read from `path` itself, so this must run after the file has been published
  // there.
  if (const auto fingerprint = fingerprint_file(path)) client.verification->remember(path, digest, *fingerprint);
}

Result<bool> reuse_official_file(const NetClient& client, const Download& download, std::string_view digest) {
  if (!client.local_cache) return false;
  if (!TRY(client.local_cache->reuse_local_file(download.path, digest, download.size, client.flush_batch.get())))
    return false;
  remember(client, download.path, digest);
  client.status(fmt::format("Reused Minecraft cache: {}", label_of(download)));
  return true;
}

Result<> receive(const NetClient& client, const Download& download, CheckedFile& file) {
  ProgressReport report{.label = label_of(download), .total = download.size, .unit = "bytes"};
  Stopwatch since_report;
  const auto response = TRY(client.http.stream({.url = download.url}, [&](const auto& head, auto block) -> Result<> {
    TRY(file.write(block));
    // Checked after each block, so an oversized body is cut off early and not stored to its end.
    if (download.size && file.size() > *download.size) return fail("Download size mismatch");
    report.completed = file.size();
    // A length claimed by the server serves the display alone; the size check uses
    // `download.size`.
    if (!report.total) report.total = head.content_length();
    if (since_report.elapsed() >= progress_interval) {
      client.progress(report);
      since_report.restart();
    }
    return {};
  }));
  // `stream` returns an error status as an ordinary response and keeps its body from the sink, so
  // without this a 404 would pass on as an empty file.
  TRY(response.require_success());
  // The last blocks may fall within the interval, so the final count is reported separately.
  client.progress(report);
  return {};
}

Result<> attempt_download(const NetClient& client, const Download& download, std::string_view digest) {
  const auto algorithm = algorithm_of(digest).value_or(Algorithm::sha256);
  auto temporary = TRY(TemporaryFile::beside(download.path));
  // One pass over the data serves both needs: for a SHA-1 digest with a note, SHA-1 checks the
  // file and SHA-256 goes into the note.
  CheckedFile file(std::move(temporary), {algorithm, download.notes_digest ? Algorithm::sha256 : algorithm});
  TRY(receive(client, download, file));

  // Catches a body that ended short; one that is too long has failed in `receive` already.
  if (file.size() != download.size.value_or(file.size())) return fail("Download size mismatch");
  if (!digest.empty() && !equals_ignoring_ascii_case(file.digest(algorithm), digest)) {
    return fail("Download checksum mismatch");
  }
  TRY(flush(file.temporary(), client.flush_batch.get()));
  TRY(file.temporary().publish_as(download.path));
  remember(client, download.path, file.digest(algorithm));
  if (!download.notes_digest) return {};
  // A side file that a power cut damages only causes another download.
  return write_file_atomically(side_digest_path(download.path), file.digest(Algorithm::sha256), Durability::unflushed);
}

}  // namespace

Result<> download_verified(const NetClient& client, const Download& download) {
  // A launch comes here for thousands of files that are in place, so one look at the path serves every check.
  const auto found = info_refusing_links(client, download.path);
  // A file that is merely missing lands here too, so a failed look is not yet an error.
  if (!found) TRY(reject_symlinked_path(download.path));

  const auto digest = trim(download.digest);
  // Without a digest the local cache is passed over, as nothing could prove its file to be the
  // wanted one.
  if (digest.empty()) {
    if (matches_side_digest(client, download.path, download.size)) return {};
  } else {
    const auto algorithm = algorithm_of(digest);
    if (!algorithm || algorithm == Algorithm::sha512) return fail("Invalid artifact checksum");
    if (found && is_in_place(client, download.path, *found, digest, download.size)) return {};
    if (TRY(reuse_official_file(client, download, digest))) return {};
  }

  if (!download.path.has_parent_path()) return fail("Missing download parent");
  TRY(os::create_directories(download.path.parent_path())
          .context("Could not create the folder {}", download.path.parent_path()));
  // Taken after the checks, so a file in place never waits for a permit, and held through all the
  // attempts.
  std::optional<Cleanup> permit;
  if (client.download_permits) permit.emplace(client.download_permits->take());
  Result<> outcome;
  // Each attempt starts over with a new temporary file. A checksum mismatch is retried like a lost
  // connection, and the last error is the one returned.
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    client.status(fmt::format("Downloading {} (attempt {})", label_of(download), attempt));
    outcome = attempt_download(client, download, digest);
    if (outcome) break;
  }
  return std::move(outcome).context("Unable to download {}", download.path);
}

bool matches_side_digest(const NetClient& client, const Path& path, std::optional<std::uint64_t> size) {
  const auto digest = os::read_file(side_digest_path(path), 128);
  if (!digest || !algorithm_of(*digest)) return false;
  const auto found = info_refusing_links(client, path);
  return found && is_in_place(client, path, *found, *digest, size);
}

Result<os::FileInfo> info_refusing_links(const NetClient& client, const Path& path) {
  return client.link_free_folders ? client.link_free_folders->info_refusing_links(path) : os::info_refusing_links(path);
}

// Without a verification cache there are no earlier findings to rely on, so that counts as a full
// check.
bool is_full_check(const NetClient& client) { return !client.verification || client.verification->is_refreshing(); }

Result<bool> check_file_checksum(const NetClient& client, const Path& path, std::string_view digest) {
  if (client.verification) return client.verification->verify_file_checksum(path, digest);
  const auto actual = TRY(hash_file(path, algorithm_of(digest).value_or(Algorithm::sha256)));
  return equals_ignoring_ascii_case(actual, digest);
}

Result<std::string> download_bytes(const NetClient& client, std::string url) {
  auto response = TRY(client.http.send({.url = std::move(url)}));
  TRY(response.require_success());
  // `body` is a member, so without the move it would be copied.
  return std::move(response.body);
}

}  // namespace velmor
