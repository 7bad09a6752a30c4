// What the storage screen is told, and the small views through which the storage walk reads bookkeeping files whose
// full formats belong to other parts. The report is cached on disk and offered again only for the same data directory,
// so every member of it is required when it is read back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/fingerprint.h"

namespace velmor {

/// Shared objects of one kind that may be deleted, by their 128-digit names.
struct CleanupPreview {
  std::uint64_t bytes = 0;
  std::vector<std::string> candidates;

  bool operator==(const CleanupPreview&) const = default;
};

struct InstanceUsage {
  Uuid id;
  std::string name;
  /// Files of the instance alone.
  std::uint64_t private_bytes = 0;
  /// Links to shared objects.
  std::uint64_t shared_bytes = 0;

  bool operator==(const InstanceUsage&) const = default;
};

/// Why a folder in "games" that no instance names is there, as far as the launcher can tell.
enum class LeftoverKind {
  /// Nothing says; it may be an instance whose record the player lost or moved aside.
  unnamed,
  /// It carries the mark of an instance that was never stored: what an interrupted creation or install likely left.
  unstored,
  /// What a deletion for good could not remove.
  deleted,
};

template <>
inline constexpr auto json::words<LeftoverKind> = std::array{"unnamed", "unstored", "deleted"};

struct LeftoverFolder {
  Path path;
  LeftoverKind kind = LeftoverKind::unnamed;
  /// Its own files and its links to shared objects alike.
  std::uint64_t bytes = 0;

  bool operator==(const LeftoverFolder&) const = default;
};

struct Report {
  Path root;
  /// Of the distinct files met: a hard link counts once.
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;
  /// What the further links of shared objects would take as copies of their own.
  std::uint64_t shared_savings_bytes = 0;
  /// Only categories in which something was counted.
  std::map<std::string, std::uint64_t, std::less<>> categories;
  /// Largest first.
  std::vector<InstanceUsage> instances;
  /// In the order of their paths.
  std::vector<LeftoverFolder> leftovers;
  /// Folders that could not be read, and whose bytes are not counted, in the order of their paths. While there is one,
  /// nothing is offered or marked: it may hold what keeps an object in use.
  std::vector<Path> unreadable;
  CleanupPreview archives;
  CleanupPreview mods;
  /// While a pack install is pending, nothing is offered and nothing is marked.
  bool cleanup_paused = false;

  bool operator==(const Report&) const = default;
};

enum class CleanupKind { archives, mods };

template <>
inline constexpr auto json::words<CleanupKind> = std::array{"archives", "mods"};

struct CleanupOutcome {
  std::uint64_t removed_bytes = 0;
  std::uint64_t removed_files = 0;

  bool operator==(const CleanupOutcome&) const = default;
};

/// Any record of which the storage walk wants the object name alone.
struct HashRecord {
  std::string sha512;
};

/// A removal receipt, as far as it keeps objects in use: what it can still bring back.
struct Undo {
  std::vector<HashRecord> records;
};

/// What is remembered of an unused object, so that it is not opened again while it stays the same.
struct Inspection {
  Fingerprint fingerprint;
  bool pack = false;
  /// Whether its bytes match its name; none when that was never needed.
  std::optional<bool> matches_hash;

  bool operator==(const Inspection&) const = default;
};

using Inspections = std::map<std::string, Inspection>;

/// Called before every long step of a storage refresh, by several threads at once while it walks; its failure ends the
/// refresh where it stands.
using StopCheck = std::function<Result<>()>;

VELMOR_JSON_CODEC(CleanupPreview);
VELMOR_JSON_CODEC(InstanceUsage);
VELMOR_JSON_CODEC(LeftoverFolder);
VELMOR_JSON_CODEC(Report);
VELMOR_JSON_CODEC(CleanupOutcome);
VELMOR_JSON_CODEC(HashRecord);
VELMOR_JSON_CODEC(Undo);
VELMOR_JSON_CODEC(Inspection);

}  // namespace velmor
