// The self-update's one state object. Every change that the page can see raises the status revision and is announced
// as "launcher-update", with a copy taken under the lock; the event goes out after the lock is released, and the lock
// is never held across a wait. One phase rule admits one check, download or install at a time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/guarded.h"
#include "instances/settings.h"
#include "net/http.h"

namespace velmor::updates {

enum class UpdatePhase { disabled, current, available, checking, downloading, ready, installing, error };

struct UpdateStatus {
  std::uint64_t revision = 0;
  std::string current_version;
  Channel channel = Channel::preview;
  UpdatePhase phase = UpdatePhase::disabled;
  std::optional<std::string> version;
  std::optional<std::string> notes;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::optional<std::string> error;
};

/// A newer release that a channel check found, with what fetching its package takes.
struct FoundUpdate {
  std::string version;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
  /// Those of the check, with the development credential on that channel.
  Headers headers;
  Milliseconds timeout = 600s;
};

struct DownloadedUpdate {
  FoundUpdate update;
  std::string bytes;
};

struct UpdateState {
  UpdateStatus status;
  std::optional<DownloadedUpdate> package;
  /// Whether `package` is on disk for the next start too.
  bool package_saved = false;
  /// Not yet taken for a download.
  std::optional<FoundUpdate> found;
  /// The profile of the latest development-channel check.
  std::optional<std::string> found_account;
  std::optional<std::chrono::steady_clock::time_point> last_check;
};

class Updates {
 public:
  using Announce = std::function<void(const UpdateStatus&)>;

  Updates(std::string running_version, bool configured, Announce announce);

  /// Whether a check may start now; if so, the phase is already "checking" and the caller publishes.
  bool begin_update_check(bool force, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
  void publish_update_status();
  void mark_update_current();
  void reset_update_state();
  void mark_update_available(FoundUpdate update);
  void set_update_release_info(std::optional<std::string> notes, std::string version);
  void report_download_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total);
  void mark_update_ready(DownloadedUpdate update, std::optional<std::string> save_failure);
  void mark_saved_update_ready(DownloadedUpdate update);
  void fail_update_check(std::string_view failure);
  void fail_update_download(std::string_view failure);
  void revoke_development_update();
  UpdateStatus update_status_snapshot() const;
  /// Before any page is shown; announces nothing.
  void set_update_channel(Channel channel);

  /// Applies `change` under the lock and publishes what it leaves.
  void change(const std::function<void(UpdateState&)>& change);
  /// As `change`, but publishes only when `change` says that it changed something.
  bool change_if(const std::function<bool(UpdateState&)>& change);
  /// For reads and changes that publish nothing.
  Locked<UpdateState> lock() { return state_.lock(); }

 private:
  Guarded<UpdateState> state_;
  Announce announce_;
};

/// The waiting time of the check throttle, which none passes in phase `phase`.
std::optional<std::chrono::seconds> check_interval(UpdatePhase phase, Channel channel);

}  // namespace velmor::updates

namespace velmor {

template <>
inline constexpr auto json::words<updates::UpdatePhase> =
    std::array{"disabled", "current", "available", "checking", "downloading", "ready", "installing", "error"};

VELMOR_JSON_CODEC(updates::UpdateStatus);

}  // namespace velmor
