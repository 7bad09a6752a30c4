/*
 * Gives the JSON forms of the storage report, the clean-up results and the remembered inspections.
 * The records come first and the codecs after them, because Report is built from the other types
 * and a specialization must be declared before its first use. The keys are spelled out apart from
 * the member names, so a member can be renamed without changing the JSON, but a changed key
 * changes the form that readers expect.
 */
#include "storage/records.h"

namespace velmor {

// Report uses this one form twice, for archives and for mods. The bytes are the sum of the
// candidates' sizes: two candidates of 300 and 200 bytes give 500.
template <>
constexpr auto json::fields<CleanupPreview> = json::record("CleanupPreview",  //
                                                           json::field<&CleanupPreview::bytes>("bytes"),
                                                           json::field<&CleanupPreview::candidates>("candidates"));

template <>
constexpr auto json::fields<InstanceUsage> = json::record("InstanceUsage", json::field<&InstanceUsage::id>("id"),
                                                          json::field<&InstanceUsage::name>("name"),
                                                          json::field<&InstanceUsage::private_bytes>("privateBytes"),
                                                          json::field<&InstanceUsage::shared_bytes>("sharedBytes"));

// The search for leftovers fills only path and kind, so bytes has to be counted before the report
// is written.
template <>
constexpr auto json::fields<LeftoverFolder> = json::record("LeftoverFolder", json::field<&LeftoverFolder::path>("path"),
                                                           json::field<&LeftoverFolder::kind>("kind"),
                                                           json::field<&LeftoverFolder::bytes>("bytes"));

template <>
constexpr auto json::fields<Report> = json::record(
    "Report", json::field<&Report::root>("root"), json::field<&Report::total_bytes>("totalBytes"),
    json::field<&Report::available_bytes>("availableBytes"),
    json::field<&Report::shared_savings_bytes>("sharedSavingsBytes"), json::field<&Report::categories>("categories"),
    json::field<&Report::instances>("instances"), json::field<&Report::leftovers>("leftovers"),
    json::field<&Report::unreadable>("unreadable"), json::field<&Report::archives>("archives"),
    json::field<&Report::mods>("mods"), json::field<&Report::cleanup_paused>("cleanupPaused"));

template <>
constexpr auto json::fields<CleanupOutcome> = json::record("CleanupOutcome",
                                                           json::field<&CleanupOutcome::removed_bytes>("removedBytes"),
                                                           json::field<&CleanupOutcome::removed_files>("removedFiles"));

template <>
constexpr auto json::fields<HashRecord> = json::record("HashRecord", json::field<&HashRecord::sha512>("sha512"));

template <>
constexpr auto json::fields<Undo> = json::record("Undo", json::field<&Undo::records>("records"));

// These three fields are what inspect_object needs to skip an unchanged object: the fingerprint
// decides whether the other two still hold. The key "matches_hash" keeps its underscore, unlike
// the report's keys such as "totalBytes".
template <>
constexpr auto json::fields<Inspection> = json::record("Inspection",
                                                       json::field<&Inspection::fingerprint>("fingerprint"),
                                                       json::field<&Inspection::pack>("pack"),
                                                       json::field<&Inspection::matches_hash>("matches_hash"));

VELMOR_JSON_RECORD(CleanupPreview);
VELMOR_JSON_RECORD(InstanceUsage);
VELMOR_JSON_RECORD(LeftoverFolder);
VELMOR_JSON_RECORD(Report);
VELMOR_JSON_RECORD(CleanupOutcome);
VELMOR_JSON_RECORD(HashRecord);
VELMOR_JSON_RECORD(Undo);
VELMOR_JSON_RECORD(Inspection);

}  // namespace velmor
