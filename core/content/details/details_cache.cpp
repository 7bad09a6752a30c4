/*
 * Remembers the details of mod archives by canonical path, each with the fingerprint of the file
 * it was read from. Reading goes through loaded_state, which loads the cache file once. A lookup
 * hits only while the fingerprint is the same, and a miss opens the archive and marks the state
 * dirty. Saving copies the entries under the lock and writes the copy without it, either at once
 * or from a background thread that save_soon starts and wakes.
 */
#include "content/details/details_cache.h"

#include "content/inventory/entries.h"
#include "content/store/objects.h"
#include "files/json_file.h"
#include "files/zip_archive.h"

namespace velmor {

template <>
constexpr auto json::fields<ArchiveDetails> = json::record("Metadata",  //
                                                           json::field<&ArchiveDetails::name>("name"),
                                                           json::field<&ArchiveDetails::version>("version"),
                                                           json::field<&ArchiveDetails::icon_path>("icon_path"));

template <>
constexpr auto json::fields<ModDetails> = json::record("Cached",  //
                                                       json::field<&ModDetails::fingerprint>("fingerprint"),
                                                       json::field<&ModDetails::metadata>("metadata"));

namespace {

constexpr std::string_view cache_file = "cache/mod-details-v2.json";
/// How long the saver waits for more changes before it writes them all.
constexpr auto gathering_time = 250ms;
/// Beyond this, the entries of files that are gone are dropped at loading.
constexpr std::size_t trim_threshold = 4096;

using Entries = std::unordered_map<std::string, ModDetails>;

Entries load_entries(const Path& path) {
  auto entries = read_json_cache<Entries>(path);
  if (entries.size() > trim_threshold) {
    // This asks the file system about every entry, which is why small caches skip it and keep
    // entries of lost files.
    std::erase_if(entries, [](const auto& entry) { return !os::is_file(entry.first); });
  }
  return entries;
}

/// A file that JSON cannot describe is merely read again after a restart.
Result<> write_entries(const Path& path, Entries entries) {
  // Only the copy made for saving is trimmed, so the entries in memory still serve until the end.
  std::erase_if(entries, [](const auto& entry) {
    return !is_valid_utf8(entry.first) || !entry.second.fingerprint.can_be_stored();
  });
  return write_json_file(path, entries, json::Style::compact, Durability::unflushed);
}

}  // namespace

Locked<ModDetailsCache::State> ModDetailsCache::loaded_state() {
  // The first caller loads while others wait. Entries are replaced as a whole, so nothing may be
  // inserted before this, and dirty is set only after it. A cache that was not loaded is thus
  // never saved over the file.
  std::call_once(loading_, [this] {
    auto entries = load_entries(data_directory_ / cache_file);
    state_.lock()->entries = std::move(entries);
  });
  return state_.lock();
}

std::optional<ModDetails> ModDetailsCache::find(const std::string& canonical, const Fingerprint& fingerprint) {
  const auto state = loaded_state();
  const auto entry = state->entries.find(canonical);
  if (entry == state->entries.end() || entry->second.fingerprint != fingerprint) return std::nullopt;
  return entry->second;
}

std::optional<ModDetails> ModDetailsCache::read_mod_details(const Path& path) {
  // Links that lead to the same file share one entry.
  const auto canonical = os::canonical(path);
  if (!canonical) return std::nullopt;
  const auto fingerprint = fingerprint_file(*canonical);
  if (!fingerprint) return std::nullopt;
  if (auto cached = find(*canonical, *fingerprint)) return cached;

  ModDetails details{*fingerprint};
  // An archive that does not open is still recorded, with empty details, so it is not tried again
  // until it changes.
  if (const auto archive = ZipArchive::open(*canonical)) details.metadata = read_archive_details(*archive);
  const auto afterwards = fingerprint_file(*canonical);
  // If the file changed meanwhile, the details may belong to neither state, so nothing is stored.
  if (!afterwards || *afterwards != *fingerprint) return std::nullopt;

  // The lock is taken only now, so slow archives do not hold up other threads. Two threads may
  // read the same file, and the later entry replaces the other.
  const auto state = loaded_state();
  state->entries.insert_or_assign(canonical->native(), details);
  state->dirty = true;
  return details;
}

void ModDetailsCache::read_verified_mod_details(const Path& path) {
  if (verify_shared_mod_link(data_directory_, path)) read_mod_details(path);
}

void ModDetailsCache::read_instance_mod_details(const Instance& instance) {
  const auto mods = list_owned_content(instance, ContentKind::mod);
  if (!mods) return;
  for_each_parallel(archive_readers, *mods, [this](const ContentFileEntry& mod) {
    read_verified_mod_details(mod.path);
    return Result<>();
  }).ignore();
  save();
}

ModDetailsCache::~ModDetailsCache() {
  // The thread must have ended before the last save, which then picks up whatever it left dirty.
  saver_.request_stop();
  if (saver_.joinable()) saver_.join();
  save();
}

void ModDetailsCache::save_soon() {
  if (!state_.lock()->dirty) return;
  std::call_once(starting_saver_, [this] {
    saver_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        if (!changed_.wait_for(24h, stop)) continue;
        // A save that the end cuts short is made by the destructor.
        if (sleep_unless_stopped(gathering_time, stop)) save();
      }
    });
  });
  changed_.wake();
}

void ModDetailsCache::save() {
  // Held until the file is written, so that an older snapshot cannot land on top of a newer one.
  const std::lock_guard saving(saving_);
  auto state = state_.lock();
  // Cleared together with taking the snapshot: a change made during the write sets it again and
  // goes into the next save.
  if (!std::exchange(state->dirty, false)) return;
  auto snapshot = state->entries;
  state.unlock();

  if (!write_entries(data_directory_ / cache_file, std::move(snapshot))) state_.lock()->dirty = true;
}

}  // namespace velmor
