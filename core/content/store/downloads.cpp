/*
 * Brings catalogue files into the store, either by SHA-512 from a list of mirrors or from
 * CurseForge by SHA-1. Both ways go through one table of running fetches: the first caller for a
 * key leads, takes a slot and does the work, while later callers wait for its outcome. A body is
 * written to a temporary file and becomes a store object only after its size and digest have been
 * checked. If the leader is interrupted, a waiting caller takes over.
 */
#include "content/store/downloads.h"

#include <algorithm>

#include "catalog/curseforge/client.h"
#include "catalog/version.h"
#include "content/store/manual_downloads.h"
#include "content/store/objects.h"
#include "content/store/transfer.h"
#include "net/hosts.h"

namespace velmor {
namespace {

/// How often a caller that only waits is asked whether to go on.
constexpr auto poll_interval = 250ms;

Result<> confirm_larger_size(const NetClient& net, std::string_view sha512, std::uint64_t size) {
  const auto url =
      https_url(hosts::modrinth_api, fmt::format("/v2/version_file/{}", sha512), {{"algorithm", "sha512"}});
  const auto release = TRY(fetch_remote_json<Version>(net, url));
  // Size and digest must match on the same file of the release, as a release can list several.
  const auto confirms = [&](const Artifact& file) { return file.size == size && file.has_sha512(sha512); };
  if (std::ranges::none_of(release.files, confirms)) return fail("Larger file size is not confirmed by Modrinth");
  return {};
}

Result<> download_verified_artifact(const NetClient& net, const std::string& url, const WantedObject& wanted,
                                    const Path& object, Transfer& transfer) {
  TRY(transfer.poll());
  auto temporary = TRY(TemporaryFile::beside(object));
  CheckedFile download(std::move(temporary), {Algorithm::sha512});
  IncomingBody incoming(download, transfer, wanted.size, wanted.size_rule);

  // Only the first block triggers the question, because the exchange clears the flag. With 100
  // bytes announced and a length of 120 in the header, Modrinth is asked about 120, and from then
  // on exactly 120 are expected.
  bool may_be_larger = wanted.size_rule == SizeRule::announced;
  const auto receive = [&](const HttpResponse& head, std::string_view block) -> Result<> {
    if (std::exchange(may_be_larger, false) && head.content_length() > wanted.size) {
      TRY(confirm_larger_size(net, wanted.sha512, *head.content_length()));
      incoming.expect_exactly(*head.content_length());
    }
    return incoming.receive(block);
  };
  const auto response = net.http.stream({.url = url, .stop = transfer.stop()}, receive);
  // A failed request also goes through `finish`, so that the transfer and the response are judged
  // in one place.
  TRY(incoming.finish(response ? response->require_success() : fail(response.error())));

  // Must come before persisting: the object's path is derived from the wanted digest, and later
  // fetches look there first.
  if (!equals_ignoring_ascii_case(download.digest(Algorithm::sha512), wanted.sha512))
    return fail("Content SHA-512 mismatch");
  return persist_store_object(download.temporary(), object, wanted.durability);
}

Result<> download_from_any_mirror(const NetClient& net, const WantedObject& wanted, const Path& object,
                                  Transfer& transfer) {
  if (wanted.urls.empty()) return fail("Artifact has no download URLs");
  Result<> attempt;
  for (const auto& url : wanted.urls) {
    attempt = download_verified_artifact(net, url, wanted, object, transfer);
    // A failure moves on to the next mirror, but an interruption ends the loop, since the caller
    // no longer wants the file. If all mirrors fail, the last one's error is reported.
    if (attempt || transfer.is_interrupted()) return attempt;
  }
  return std::move(attempt).context("Unable to download verified content; retry the installation");
}

Result<Path> download_curseforge_object(const CurseForgeClient& client, const curseforge::File& file,
                                        std::string_view sha1, const Path& data_directory, Transfer& transfer) {
  // Also guards the dereference of `download_url` below.
  if (needs_manual_download(file)) {
    return fail(
        "{} requires a manual download from CurseForge. Select Install again to choose the downloaded file. "
        "No instance files were changed.",
        file.file_name);
  }
  const auto url = TRY(Url::parse(*file.download_url));
  // The object's name is not known before the last byte, so the file waits in the index's folder.
  auto temporary = TRY(TemporaryFile::inside(data_directory / sha1_index_folder));
  CheckedFile download(std::move(temporary), {Algorithm::sha1, Algorithm::sha512});
  IncomingBody incoming(download, transfer, file.file_length, SizeRule::exact);

  const auto receive = [&](const HttpResponse&, std::string_view block) { return incoming.receive(block); };
  TRY(incoming.finish(client.download_curseforge_file(url, receive, transfer.stop())));
  if (!equals_ignoring_ascii_case(download.digest(Algorithm::sha1), sha1)) return fail("Content SHA-1 mismatch");

  const auto object = TRY(sha512_object_path(data_directory, download.digest(Algorithm::sha512)));
  // The object is stored before it is indexed, so a failure between the two leaves an object
  // without an index entry and not an entry that leads nowhere.
  TRY(persist_store_object(download.temporary(), object));
  TRY(index_object_by_sha1(data_directory, sha1, object));
  return object;
}

}  // namespace

/// Guarded by the lock of the table that lists it.
struct ContentDownloads::InFlightFetch {
  bool has_ended = false;
  /// None when its leader was interrupted.
  std::optional<Result<Path>> outcome;
};

ContentDownloads::ContentDownloads(Path data_directory, NetClient net)
    : data_directory_(std::move(data_directory)), net_(std::move(net)) {}

Result<Path> ContentDownloads::fetch_verified_object(const WantedObject& wanted, const DownloadWatcher& watcher) {
  const auto object = TRY(sha512_object_path(data_directory_, wanted.sha512));
  Transfer transfer(watcher);
  // The check for an existing object is part of the shared work, so two callers cannot both find
  // it missing and both download it.
  TRY(share_fetch(fmt::format("{}:{}", object, wanted.size), transfer, [&]() -> Result<Path> {
    if (!TRY(is_intact_object(object))) TRY(download_from_any_mirror(net_, wanted, object, transfer));
    return object;
  }));

  const auto info = TRY(os::file_info(object));
  // Checked again for each caller: the object may have been in the store already, or have come
  // from a fetch under the looser size rule.
  if (wanted.size_rule == SizeRule::exact && info.size != wanted.size) {
    return fail("Content size mismatch (expected {} bytes)", wanted.size);
  }
  return object;
}

Result<Path> ContentDownloads::store_curseforge_file(const CurseForgeClient& client, const curseforge::File& file,
                                                     const DownloadWatcher& watcher) {
  TRY(validate_curseforge_file(file));
  const auto sha1 = TRY(curseforge_file_sha1(file));
  const auto index_entry = TRY(sha1_index_path(data_directory_, sha1));
  Transfer transfer(watcher);
  return share_fetch(fmt::format("{}:{}", index_entry, file.file_length), transfer, [&]() -> Result<Path> {
    // Also finds a file that the player imported by hand, which is how one without a download
    // address gets past this point.
    if (const auto stored = TRY(find_object_by_sha1(data_directory_, sha1, file.file_length))) return *stored;
    return download_curseforge_object(client, file, sha1, data_directory_, transfer);
  });
}

Result<Path> ContentDownloads::share_fetch(const std::string& key, Transfer& transfer, const Work& work) {
  auto table = in_flight_.lock();
  // A loop, because an interrupted leader leaves no outcome. Whoever gets the lock first then
  // finds the key gone and leads, and the others wait for that new fetch.
  while (table->contains(key)) {
    // A shared pointer of its own, as the leader erases the table's entry before the waiters wake.
    const auto theirs = table->at(key);
    while (!fetch_ended_.wait_for(table, poll_interval, [&] { return theirs->has_ended; })) {
      // The lock is released while the watcher is asked, since its callback may be slow and other
      // fetches need the table. A failure here ends only this caller's wait.
      table.unlock();
      TRY(transfer.poll());
      table.lock();
    }
    if (theirs->outcome) return *theirs->outcome;
  }

  const auto ours = std::make_shared<InFlightFetch>();
  table->emplace(key, ours);
  table.unlock();
  auto outcome = run_in_slot(transfer, work);

  table.lock();
  // Erasing the key, marking the end and setting the outcome happen under one lock, so no caller
  // sees a half-finished state.
  table->erase(key);
  ours->has_ended = true;
  if (!transfer.is_interrupted()) ours->outcome = outcome;
  // Wakes all, because waiters for every key share one condition variable.
  fetch_ended_.notify_all();
  return outcome;
}

Result<Path> ContentDownloads::run_in_slot(Transfer& transfer, const Work& work) try {
  std::optional<Cleanup> slot;
  while (!slot) {
    slot = slots_.take_within(poll_interval);
    // Asked after each try, so a caller queued behind six long downloads can still give up. It is
    // also asked once more after a slot is won, before the work begins.
    TRY(transfer.poll());
  }
  const auto object = TRY(work());
  // Runs for objects that were merely found as well as for new ones.
  TRY(remove_unused_marker(data_directory_, object.filename().native()));
  return object;
} catch (...) {
  // Others wait for this fetch, and must be released whatever happens to it.
  return fail("Content download worker failed");
}

}  // namespace velmor
