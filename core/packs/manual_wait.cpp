/*
 * Publishes the files that the player must fetch and polls for them on a worker thread, while the
 * caller's step runs on the calling thread. A pass first imports matching files from the folder,
 * then asks the store which requests are met, so a file that came in another way counts too. The
 * worker ends when nothing is pending, on a pause, on an error, or when a failed step releases the
 * stop signal. It is joined before the result is read.
 */
#include "packs/manual_wait.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "base/text.h"
#include "base/workers.h"
#include "catalog/curseforge/files.h"
#include "content/store/objects.h"
#include "files/fingerprint.h"

namespace velmor {
namespace {

// A pause is looked for at the start of a pass, so it may go unnoticed for about this long; a stop
// wakes the worker at once.
constexpr auto pass_interval = 1s;

// Empty text is not a number, so "Pack ().jar" keeps its brackets.
bool is_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

/// What a pass remembers of impostors: their modification time, so that an unchanged one is not read again.
using Rejected = std::map<std::pair<std::string, std::uint64_t>, Time>;

Result<> import_matching_downloads(const Path& data_directory, const Path& folder,
                                   const std::vector<ManualFileRequest>& pending, Rejected& rejected) {
  const auto listed = os::list_directory(folder);
  // A folder that cannot be listed now is treated as empty, and the next pass tries again.
  if (!listed) return {};
  for (const auto& entry : *listed) {
    if (!is_valid_utf8(entry.name)) continue;
    const auto stripped = strip_download_copy_suffix(entry.name);
    const auto path = folder / entry.name;
    // A file that has its name exactly is tried before one that it names with a copy counter.
    std::vector<const curseforge::File*> candidates;
    for (const auto& name : {std::optional<std::string>(entry.name), stripped}) {
      for (const auto& request : pending) {
        // Without a copy counter, stripped is empty and the second round adds nothing. Requests
        // may share a name, and each then becomes a candidate. The pointers stay good because
        // pending does not change during the pass.
        if (name && request.curseforge_file.file_name == *name) candidates.push_back(&request.curseforge_file);
      }
    }
    for (const auto* candidate : candidates) {
      const auto& file = *candidate;
      const auto info = os::link_info(path);
      // The size is compared before the costly hash. A download that is still growing fails here
      // and is not remembered, so a later pass looks at it again.
      if (!info || !info->is_file() || info->size != file.file_length) continue;
      // The file id is part of the key, because one path may be an impostor for one request and
      // the right file for another.
      const auto key = std::pair(path.native(), file.id);
      if (const auto known = rejected.find(key); known != rejected.end() && known->second == info->modified) continue;
      const auto sha1 = TRY(curseforge_file_sha1(file));
      const auto found = hash_file(path, Algorithm::sha1);
      // A file that cannot be read yet is not marked as an impostor, so it gets another chance.
      if (!found) continue;
      if (equals_ignoring_ascii_case(*found, sha1)) {
        TRY(import_selected_curseforge_file(data_directory, path, sha1, file.file_length));
        break;
      }
      rejected[key] = info->modified;
    }
  }
  return {};
}

/// A one-shot signal with a timed wait.
class StopSignal {
 public:
  void release() {
    {
      // The flag changes under the lock, or the waiter could find it unset, miss the notification
      // and sleep on until its timeout.
      const std::scoped_lock lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  /// True when released.
  bool wait_for(Clock::duration timeout) {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping, so a release that came earlier is not lost, and a
    // spurious wake-up does not end the wait.
    return changed_.wait_for(lock, timeout, [this] { return released_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

Result<> watch_manual_downloads(std::vector<ManualFileRequest> pending, const Path& data_directory,
                                const std::optional<Path>& folder, PackInstallProgress& progress, StopSignal& stop) {
  Rejected rejected;
  for (;;) {
    if (progress.is_pause_requested()) return paused();
    if (folder) TRY(import_matching_downloads(data_directory, *folder, pending, rejected));
    std::vector<ManualFile> arrived;
    std::vector<ManualFileRequest> still;
    for (auto& request : pending) {
      const auto& file = request.curseforge_file;
      const auto sha1 = TRY(curseforge_file_sha1(file));
      // The store decides, not the import above; this is what lets the wait work without a folder.
      if (TRY(find_object_by_sha1(data_directory, sha1, file.file_length))) {
        request.record.verified = true;
        arrived.push_back(request.record);
      } else {
        still.push_back(std::move(request));
      }
    }
    pending = std::move(still);
    if (!arrived.empty()) progress.update_manual_files(std::move(arrived));
    // The last arrival ends the wait without another second of sleep. A release is no failure
    // here, since the caller reports the error of its step.
    if (pending.empty() || stop.wait_for(pass_interval)) return {};
  }
}

}  // namespace

std::optional<std::string> strip_download_copy_suffix(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto stem = name.substr(0, dot);
  if (!stem.ends_with(')')) return std::nullopt;
  const auto inner = stem.substr(0, stem.size() - 1);
  const auto open = inner.rfind(" (");
  // For "Pack (1).jar" the stem is "Pack (1)", the opening is found at 4 and the digits start at
  // 6, which leaves "Pack" and ".jar". "Pack(1).jar" has no space before the bracket and gives
  // none.
  if (open == std::string_view::npos || !is_digits(inner.substr(open + 2))) return std::nullopt;
  return fmt::format("{}{}", stem.substr(0, open), name.substr(dot));
}

Result<std::vector<ManualFileRequest>> manual_files_for_curseforge_file(const Path& data_directory,
                                                                        const curseforge::File& file,
                                                                        const CurseForgeClient& client) {
  std::vector<ManualFileRequest> requests;
  if (!needs_manual_download(file)) return requests;
  TRY(validate_curseforge_file(file));
  const auto sha1 = TRY(curseforge_file_sha1(file));
  const bool present = TRY(find_object_by_sha1(data_directory, sha1, file.file_length)).has_value();
  auto record = TRY(describe_manual_download(client, file, present));
  requests.push_back({file, std::move(record)});
  return requests;
}

Result<> wait_for_manual_downloads(std::vector<ManualFileRequest> requests, const Path& data_directory,
                                   const std::optional<Path>& folder, PackInstallProgress& progress,
                                   const std::function<Result<>()>& step) {
  if (!requests.empty()) {
    std::vector<ManualFile> records;
    for (const auto& request : requests) records.push_back(request.record);
    // Files that are already verified are published too, before the next step drops them from the
    // wait.
    progress.update_manual_files(std::move(records));
  }
  std::erase_if(requests, [](const ManualFileRequest& request) { return request.record.verified; });
  if (requests.empty()) return step ? step() : Result<>();

  // The signal and the result are declared before the worker that uses them, so they outlive it:
  // the thread is joined first on the way out.
  StopSignal stop;
  Result<> watched;
  std::jthread worker([&] {
    // An exception that left the thread's function would end the program, so a panic is turned
    // into a failure of the wait.
    const auto ran = contain_panic([&] {
      watched = watch_manual_downloads(std::move(requests), data_directory, folder, progress, stop);
      return Result<>();
    });
    if (!ran) watched = fail(ran.error().wrapped_in("manual download worker panicked"));
  });
  if (step) {
    if (auto stepped = step(); !stepped) {
      // Without the release, the join would last until the player had fetched every file.
      stop.release();
      worker.join();
      return stepped;
    }
  }
  progress.flag_waiting_for_files();
  worker.join();
  // Read only after the join, so the worker's write needs no lock.
  return watched;
}

}  // namespace velmor
