/*
 * Answers digests from a cache shared between threads and asks Modrinth for the rest in batches.
 * resolve_modrinth_identities loops: claim_batch takes what is cached and marks digests as in
 * flight, look_up asks about them, stores the answers and wakes the waiting callers. The loop ends
 * when nothing is pending, and the cache is then saved. The state lock is not held during a
 * request or a disk write.
 */
#include "catalog/modrinth/identities.h"

#include <algorithm>

#include "base/cleanup.h"
#include "base/encoding.h"
#include "catalog/modrinth/client.h"
#include "files/json_file.h"

namespace velmor {

template <>
constexpr auto json::fields<IdentityCache::Entry> = json::record(
    "Entry",  //
    json::field<&IdentityCache::Entry::checked>("checked"), json::field<&IdentityCache::Entry::version>("version"));

namespace {

constexpr std::size_t max_digests = 10'000;
constexpr Seconds known_lifetime = std::chrono::days(30);
/// Short, because a release may be published after its file has been handed round.
constexpr Seconds unknown_lifetime = 1h;

bool is_sha512(const std::string& digest) { return is_hex(digest, 128); }

}  // namespace

// A check time in the future, as after the clock was set back, counts as stale; testing it first
// also keeps the unsigned subtraction from wrapping. An unknown digest checked at 1000 is fresh up
// to 4599 and stale at 4600.
bool IdentityCache::Entry::is_fresh(std::uint64_t now) const {
  return checked <= now && Seconds(now - checked) < (version ? known_lifetime : unknown_lifetime);
}

IdentityCache::IdentityCache(const Path& data_directory) : file_(data_directory / "cache/modrinth-identities.json") {}

Result<IdentityCache::Identities> IdentityCache::resolve_modrinth_identities(const ModrinthClient& client,
                                                                             const std::vector<std::string>& digests) {
  if (digests.size() > max_digests || !std::ranges::all_of(digests, is_sha512)) return fail("Invalid content hashes");
  Identities found;
  if (digests.empty()) return found;
  TRY(reject_symlinked_path(file_));

  // Runs on every way out from here, so batches answered before a failure are still saved.
  const Cleanup keep_answers([this] { save(); });
  // The set also drops duplicates, so a digest given twice is asked about once.
  std::set<std::string> pending(digests.begin(), digests.end());
  while (true) {
    const auto batch = claim_batch(pending, found);
    if (batch.empty()) return found;
    auto answers = TRY(look_up(client, batch));
    found.merge(answers);
    for (const auto& digest : batch) pending.erase(digest);
  }
}

std::vector<std::string> IdentityCache::claim_batch(std::set<std::string>& pending, Identities& found) {
  auto state = state_.lock();
  if (!state->entries) state->entries = read_json_cache<std::map<std::string, Entry>>(file_);

  std::vector<std::string> batch;
  // The condition does the work itself, under the lock, and runs again after each wake. It first
  // collects what other callers have learnt, then claims what nobody is asking about. If another
  // caller's request failed, its digests are free again and can be claimed here.
  batch_ended_.wait(state, [&] {
    const auto now = unix_seconds();
    std::erase_if(pending, [&](const std::string& digest) {
      const auto entry = state->entries->find(digest);
      if (entry == state->entries->end() || !entry->second.is_fresh(now)) return false;
      if (entry->second.version) found.emplace(digest, *entry->second.version);
      return true;
    });
    for (const auto& digest : pending) {
      if (batch.size() == ModrinthClient::lookup_batch) break;
      // A failed insert means that another caller has this digest in flight; it stays pending.
      if (state->in_flight.insert(digest).second) batch.push_back(digest);
    }
    return pending.empty() || !batch.empty();
  });
  return batch;
}

Result<IdentityCache::Identities> IdentityCache::look_up(const ModrinthClient& client,
                                                         const std::vector<std::string>& batch) {
  // Declared before the lock below, so it is destroyed after that lock is released and can take
  // the lock itself.
  const Cleanup release([&] {
    const auto state = state_.lock();
    for (const auto& digest : batch) state->in_flight.erase(digest);
    batch_ended_.notify_all();
  });
  // Taken before the request, so that an answer's age includes the time spent waiting for it.
  const auto asked = unix_seconds();
  auto answers = TRY(client.lookup_versions_by_hash(batch));

  const auto state = state_.lock();
  // Each digest asked about is first stored as unknown, then those with an answer get their
  // version. This is how "unknown" is remembered, and why at() finds an entry.
  for (const auto& digest : batch) state->entries->insert_or_assign(digest, Entry{asked});
  for (const auto& [digest, version] : answers) state->entries->at(digest).version = version;
  state->has_unsaved_answers = true;
  return answers;
}

void IdentityCache::save() {
  const std::scoped_lock saving(saving_);
  auto state = state_.lock();
  if (!std::exchange(state->has_unsaved_answers, false)) return;
  std::erase_if(*state->entries, [now = unix_seconds()](const auto& pair) { return !pair.second.is_fresh(now); });
  // The text is made under the lock and written after it is released, so lookups do not wait for
  // the disk.
  const auto text = json::write(*state->entries);
  state.unlock();
  // A lost or damaged cache only costs another lookup.
  if (text) write_file_atomically(file_, *text, Durability::unflushed).ignore();
}

}  // namespace velmor
