/*
 * Sorts unused stored objects into pack archives and mods that may be offered for deletion, and
 * leaves out the rest. inspect_candidates_parallel splits the objects into chunks, lets workers
 * run inspect_object on them, and then merges the results alone. Earlier answers come in through
 * run.previous and new ones go out through run.next, which the caller loads and saves with the two
 * functions for the inspections file.
 */
#include "storage/inspection.h"

#include <algorithm>

#include "base/workers.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "files/json_file.h"
#include "files/zip_archive.h"
#include "packs/pack_index.h"

namespace velmor {
namespace {

constexpr std::string_view inspections_file = "cache/storage/inspections-v1.json";

enum class Kind { none, archives, mods };

struct InspectedObject {
  std::string name;
  Fingerprint fingerprint;
  // Empty means that the bytes were not hashed, which differs from false, where they were hashed
  // and did not match the name.
  std::optional<bool> matches_hash;
  bool pack = false;
  std::uint64_t size = 0;
  Kind kind = Kind::none;
};

bool is_modrinth_pack(const ZipArchive& archive) {
  const auto index = read_modrinth_index_from_archive(archive, std::string(modrinth_index_entry));
  return index && index->format_version == 1 && index->game == "minecraft" && index->dependencies.contains("minecraft");
}

bool is_curseforge_pack(const ZipArchive& archive) {
  const auto manifest = read_curseforge_manifest_from_archive(archive, std::string(curseforge_manifest_entry));
  return manifest && manifest->manifest_type == "minecraftModpack" && manifest->manifest_version == 1 &&
         !manifest->minecraft.version.empty() && !trim(manifest->name).empty();
}

Result<InspectedObject> inspect_object(const Path& data_directory, const UnusedObject& object,
                                       const InspectionRun& run) {
  if (run.stop) TRY((*run.stop)());
  InspectedObject inspected{.name = TRY(shared_object_name(object.path)), .size = object.size};
  // Taken before the content is read. If the file changes during the inspection, the stored
  // fingerprint is the older one, and the next run looks again.
  inspected.fingerprint = TRY(fingerprint_file(object.path));
  const auto known = run.previous ? run.previous->find(inspected.name) : Inspections::const_iterator();
  // The iterator may be compared only when there is a previous map; without one it belongs to no
  // container.
  if (run.previous && known != run.previous->end() && known->second.fingerprint == inspected.fingerprint) {
    inspected.pack = known->second.pack;
    inspected.matches_hash = known->second.matches_hash;
  } else {
    inspected.pack = TRY(detect_pack_archive(object.path));
  }

  if (inspected.pack) {
    inspected.kind = Kind::archives;
    return inspected;
  }
  // A mod without a recorded source could not be fetched again, so it is never hashed.
  if (!TRY(read_mod_source(data_directory, inspected.name))) return inspected;
  // A remembered false counts as an answer and is not hashed again. An object that had no recorded
  // source last time has no answer yet, and is hashed once a source is recorded.
  if (!inspected.matches_hash) {
    const auto digest =
        run.stop ? TRY(hash_object_interruptibly(object.path, *run.stop)) : TRY(hash_file_sha512(object.path));
    inspected.matches_hash = digest == inspected.name;
  }
  if (*inspected.matches_hash) inspected.kind = Kind::mods;
  return inspected;
}

// A run that remembers nothing gets a single worker.
std::size_t worker_count(const InspectionRun& run) { return run.next ? one_per_core().count : 1; }

void add_candidate(CleanupPreview& preview, const InspectedObject& object) {
  preview.bytes += object.size;
  preview.candidates.push_back(object.name);
}

}  // namespace

Inspections load_storage_inspections(const Path& data_directory) {
  const auto path = resolve_managed_path(data_directory, inspections_file);
  return path ? read_json_cache<Inspections>(*path) : Inspections();
}

Result<> save_storage_inspections(const Path& data_directory, const Inspections& inspections) {
  const auto path = TRY(resolve_managed_path(data_directory, inspections_file));
  return write_json_file(path, inspections, json::Style::compact, Durability::unflushed);
}

Result<bool> detect_pack_archive(const Path& path) {
  auto file = TRY(os::File::open(path).context("Could not read {}", path));
  const auto archive = ZipArchive::open(std::move(file));
  // A file that is no zip archive is an answer, not an error. One with too many entries is turned
  // down before its index is read.
  if (!archive || archive->size() > max_pack_archive_entries) return false;
  return is_modrinth_pack(*archive) || is_curseforge_pack(*archive);
}

Result<std::string> hash_object_interruptibly(const Path& path, const StopCheck& stop) {
  auto file = TRY(os::File::open(path).context("Could not read {}", path));
  Hasher hasher(Algorithm::sha512);
  // Asked once before the first block too, so a stop takes effect even before any reading.
  TRY(stop());
  TRY(file.read_blocks([&](std::string_view block) {
    hasher.add(block);
    return stop();
  }));
  return hasher.finish();
}

Result<> inspect_candidates_parallel(const Path& data_directory, const std::vector<UnusedObject>& objects,
                                     Report& report, const InspectionRun& run) {
  const auto workers = worker_count(run);
  // Rounded up: 10 objects for 4 workers give (10 + 3) / 4 = 3 per chunk and (10 + 2) / 3 = 4
  // chunks of 3, 3, 3 and 1. With no objects the size is held at 1, which keeps the next division
  // valid, and there are no chunks.
  const auto chunk_size = std::max<std::size_t>(1, (objects.size() + workers - 1) / workers);
  const auto chunks = (objects.size() + chunk_size - 1) / chunk_size;
  std::vector<std::vector<InspectedObject>> inspected(chunks);
  std::vector<std::optional<CoreError>> failures(chunks);
  const auto ran = fan_out({workers, OnFailure::keep_going}, chunks, [&](std::size_t chunk) -> Result<> {
    const auto first = objects.begin() + std::ptrdiff_t(chunk * chunk_size);
    const auto end = objects.begin() + std::ptrdiff_t(std::min(objects.size(), (chunk + 1) * chunk_size));
    for (auto object = first; object != end; ++object) {
      auto result = inspect_object(data_directory, *object, run);
      if (!result) {
        // The error is kept beside the chunk and the worker reports success, so a failure of
        // fan_out itself stays distinct. Each worker writes only to its own chunk's slots.
        failures[chunk] = std::move(result).error();
        return {};
      }
      inspected[chunk].push_back(std::move(*result));
    }
    return {};
  });
  if (!ran) return fail(ran.error().wrapped_in("storage inspection panicked"));

  // Merging in chunk order keeps the candidates in the order of the objects, whichever worker
  // finished first.
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    for (const auto& object : inspected[chunk]) {
      if (run.next && object.fingerprint.can_be_stored()) {
        (*run.next)[object.name] = {object.fingerprint, object.pack, object.matches_hash};
      }
      if (object.kind == Kind::archives) add_candidate(report.archives, object);
      if (object.kind == Kind::mods) add_candidate(report.mods, object);
    }
    // Checked after the chunk's own results are merged, so what was learned before the failure is
    // still remembered. If chunk 1 of 4 fails, chunk 0 and the first part of chunk 1 are kept,
    // while chunks 2 and 3 are dropped.
    if (failures[chunk]) return fail(*failures[chunk]);
  }
  return {};
}

}  // namespace velmor
