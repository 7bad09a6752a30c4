// The journal of a pack install: `pack-installs/<id>/`, one folder per install whose instance id it bears. It is what
// lets a paused or failed install be shown, resumed or dismissed, and an interrupted one be finished or undone at
// the next start. Every file in it is replaced atomically, so a reader sees a whole record or the one before.
#pragma once

#include "instances/instance.h"
#include "packs/progress.h"

namespace velmor {

struct PackSource {
  enum Kind { modrinth, curseforge, local };
  Kind kind = modrinth;
  /// A Modrinth version id, a CurseForge file id, or an archive's path as text.
  std::string value;
  bool operator==(const PackSource&) const = default;
};

/// Marks a version switch; it has no members.
struct Update {
  bool operator==(const Update&) const = default;
};

struct Request {
  Uuid id;
  std::optional<Update> update;
  std::string title;
  PackSource source;
  std::optional<std::string> version;
  std::optional<std::string> icon;
};

VELMOR_JSON_CODEC(PackSource);
VELMOR_JSON_CODEC(Update);
VELMOR_JSON_CODEC(Request);

struct PendingPackInstall {
  Request request;
  std::optional<Checkpoint> checkpoint;
  std::uint64_t last_requested_ms = 0;
};
VELMOR_JSON_CODEC(PendingPackInstall);

inline constexpr std::string_view pack_installs_folder = "pack-installs";

Result<Path> pack_install_dir(const Path& data_directory, Uuid id);
Result<> save_pack_request(const Path& data_directory, const Request& request);
Result<> save_pack_checkpoint(const Path& data_directory, Uuid id, std::uint64_t bytes, std::uint64_t total);
/// None, and no failure, for a missing, damaged or impossible checkpoint.
Result<std::optional<Checkpoint>> read_pack_checkpoint(const Path& data_directory, Uuid id);
/// Only for an install that has a journal; others succeed without writing.
Result<> save_pack_profile(const Path& data_directory, const Instance& instance);
/// Refuses while the receipt of a version switch that no start could finish remains.
Result<> ensure_no_pending_pack_swap(const Path& data_directory, Uuid id);
Result<> remove_pack_install_dir(const Path& data_directory, Uuid id);
Result<std::vector<PendingPackInstall>> scan_pending_pack_installs(const Path& data_directory);
/// Stands before the reader's complaint about a journal file: which file it is, and how the player gets past it.
std::string damaged_journal_sentence(const Path& file);

/// The names of a journal's files.
inline constexpr std::string_view pack_request_file = "request.json";
inline constexpr std::string_view pack_progress_file = "progress.json";
inline constexpr std::string_view pack_profile_file = "profile.json";
inline constexpr std::string_view pack_staging_file = "staging.json";
inline constexpr std::string_view pack_swap_file = "swap.json";

/// The start of every staging folder of an install: ".pack-<id>-", then six random characters and the suffix.
std::string pack_staging_prefix(Uuid id);
inline constexpr std::string_view pack_staging_suffix = ".tmp";

}  // namespace velmor
