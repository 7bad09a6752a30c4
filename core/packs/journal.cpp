/*
 * Keeps the records of each install's journal folder, lists the journals found on disk and clears
 * them. A path into a journal starts from the data directory and the instance id and passes the
 * checks of pack_install_dir before anything is read, written or removed. Damaged progress counts
 * as no progress, while a damaged request fails the whole scan, because without it nobody can tell
 * what was being installed. The codecs at the top fix the JSON form of the request and its source.
 */
#include "packs/journal.h"

#include "base/text.h"
#include "files/json_file.h"
#include "files/managed_path.h"
#include "json/value.h"

namespace velmor {

using json::field;

namespace {
// The order must match PackSource::Kind: read casts the position found here to the enum, and write
// uses the enum as the index, so position 2 has to be "local".
constexpr std::array<std::string_view, 3> source_kinds = {"modrinth", "curseforge", "local"};
}

// The source is an object whose single key names the kind, so {"local":"/a.mrpack"} gives the kind
// local and the value "/a.mrpack".
void json::Codec<PackSource>::read(Reader& in, PackSource& value) {
  value.kind = static_cast<PackSource::Kind>(enter_keyed(in, source_kinds));
  json::read(in, value.value);
  leave_keyed(in);
}

void json::Codec<PackSource>::write(Writer& out, const PackSource& value) {
  // JSON text has to be Unicode, and a path with altered bytes would no longer name the same
  // archive, so the write fails instead. Ids of the other two kinds are not checked here.
  if (value.kind == PackSource::local && !is_valid_utf8(value.value)) {
    out.fail("path contains invalid UTF-8 characters");
    return;
  }
  out.begin_object();
  out.key(source_kinds[value.kind]);
  out.string(value.value);
  out.end_object();
}

// Any object, whose members mean nothing yet, or an empty array: the two forms of a record without fields.
void json::Codec<Update>::read(Reader& in, Update&) {
  if (in.peek() == Kind::array) {
    // For [] there is no next element and the read succeeds; [1] has one and fails.
    if (in.enter_array("struct Update") && in.next_element()) in.fail("invalid length 1, expected 0 elements");
    return;
  }
  if (in.enter_object("struct Update")) {
    while (in.next_key()) in.skip_value();
  }
}
// An update that is present is written as {}, so it reads back as present and the request still
// counts as a version switch.
void json::Codec<Update>::write(Writer& out, const Update&) {
  out.begin_object();
  out.end_object();
}

// The order of the fields counts, because a request may also come as a plain array, where the
// position alone tells the title from the source.
template <>
constexpr auto json::fields<Request> = json::record("Request",  //
                                                    field<&Request::id>("id"), field<&Request::update>("update"),
                                                    field<&Request::title>("title"), field<&Request::source>("source"),
                                                    field<&Request::version>("version"), field<&Request::icon>("icon"));
VELMOR_JSON_RECORD(Request);

// Fills in the request alone. The checkpoint and last_requested_ms keep what the value held
// before, although write puts both into the text.
void json::Codec<PendingPackInstall>::read(Reader& in, PendingPackInstall& value) {
  Codec<Request>::read(in, value.request);
}
void json::Codec<PendingPackInstall>::write(Writer& out, const PendingPackInstall& value) {
  out.begin_object();
  // The request's members go straight into the outer object, beside "checkpoint" and
  // "last_requested_ms", so there is no nested "request".
  write_members(out, fields<Request>, &value.request);
  out.key("checkpoint");
  json::write(out, value.checkpoint);
  out.key("last_requested_ms");
  json::write(out, value.last_requested_ms);
  out.end_object();
}

namespace {

// The folder is checked before the name is resolved inside it. The file need not exist:
// ensure_no_pending_pack_swap counts on getting the path of a receipt that is not there.
Result<Path> journal_file(const Path& data_directory, Uuid id, std::string_view name) {
  const auto folder = TRY(pack_install_dir(data_directory, id));
  return resolve_managed_path(folder, name);
}

/// The folder that should hold the instance directory of a switch receipt, when it cannot be found.
std::optional<Path> missing_switch_folder(const Path& receipt) {
  const auto text = os::read_file(receipt);
  // An unreadable file and broken JSON both end as no value, and the caller then falls back to its
  // general message.
  const auto value = text ? json::read<json::Value>(*text) : fail("unreadable");
  if (!value) return std::nullopt;
  // For the directory "/mnt/games/pack" this is "/mnt/games". If that is gone too, more than the
  // instance itself is out of reach.
  const auto folder = Path(std::string(json::text_at(json::at(*value, "profile"), "directory"))).parent_path();
  // A check that fails counts as "exists", so a folder is reported missing only when that is
  // known.
  if (folder.empty() || os::entry_exists(folder).value_or(true)) return std::nullopt;
  return folder;
}

}  // namespace

std::string pack_staging_prefix(Uuid id) { return ".pack-" + id.text() + "-"; }

Result<Path> pack_install_dir(const Path& data_directory, Uuid id) {
  const auto folder = TRY(join_artifact_path(data_directory, fmt::format("{}/{}", pack_installs_folder, id)));
  // Done before a caller gets the path, since a link here would turn writes and removals to a
  // folder elsewhere.
  TRY(reject_symlinked_path(folder));
  return folder;
}

Result<> save_pack_request(const Path& data_directory, const Request& request) {
  const auto path = TRY(journal_file(data_directory, request.id, pack_request_file));
  return write_json_file(path, request, json::Style::compact);
}

Result<> save_pack_checkpoint(const Path& data_directory, Uuid id, std::uint64_t bytes, std::uint64_t total) {
  const auto path = TRY(journal_file(data_directory, id, pack_progress_file));
  return write_json_file(path, Checkpoint{bytes, total}, json::Style::compact);
}

Result<std::optional<Checkpoint>> read_pack_checkpoint(const Path& data_directory, Uuid id) {
  const auto path = TRY(journal_file(data_directory, id, pack_progress_file));
  const auto text = os::read_file(path);
  if (!text) return std::optional<Checkpoint>();
  const auto checkpoint = json::read<Checkpoint>(*text);
  // A total of 0 gives no share to show, and more bytes than the total cannot be right; an equal
  // count is a finished download and stays.
  if (!checkpoint || checkpoint->total == 0 || checkpoint->bytes > checkpoint->total) {
    return std::optional<Checkpoint>();
  }
  return std::optional(*checkpoint);
}

Result<> save_pack_profile(const Path& data_directory, const Instance& instance) {
  const auto request = TRY(journal_file(data_directory, instance.id, pack_request_file));
  // The request file is the sign that a journal exists. A profile written without it would sit in
  // a folder that the scan passes over.
  if (!os::is_file(request)) return {};
  return write_json_file(request.parent_path() / pack_profile_file, instance, json::Style::compact);
}

Result<> ensure_no_pending_pack_swap(const Path& data_directory, Uuid id) {
  const auto swap = TRY(journal_file(data_directory, id, pack_swap_file));
  // Anything but "not found" may be a receipt that cannot be read now, so it blocks as one would.
  const auto info = os::file_info(swap);
  if (!info && info.error().is_not_found()) return {};
  // A start leaves the receipt alone while the folder that holds the instance is missing, as on a drive that is not
  // mounted; another start alone does not bring it back.
  if (const auto folder = missing_switch_folder(swap)) {
    return fail(
        "The folder {} is missing. Reconnect its drive or create the folder again, then restart the launcher to finish "
        "recovering this modpack update",
        *folder);
  }
  return fail("Restart the launcher to finish recovering this modpack update");
}

Result<> remove_pack_install_dir(const Path& data_directory, Uuid id) {
  const auto folder = TRY(pack_install_dir(data_directory, id));
  // A journal that is already gone is a success, so the removal can be repeated after one that was
  // cut short.
  if (!TRY(os::entry_exists(folder))) return {};
  // The receipt goes first and the request last: a folder that a kill leaves half removed must never hold a receipt
  // without a request, which no listing would show and which would lock the instance for good.
  TRY(os::remove_tree(folder / pack_swap_file));
  for (const auto name : {pack_staging_file, pack_profile_file, pack_progress_file}) {
    TRY(os::remove_tree(folder / name));
  }
  // Whatever else lies in the folder goes now, so that the request is still the last file to
  // leave.
  for (const auto& entry : TRY(os::list_directory(folder))) {
    if (entry.name != pack_request_file) TRY(os::remove_tree(folder / entry.name));
  }
  TRY(os::remove_tree(folder / pack_request_file));
  TRY(os::sync_directory(folder));
  return os::remove_tree(folder);
}

std::string damaged_journal_sentence(const Path& file) {
  return fmt::format(
      "The record {} of an interrupted modpack installation is damaged. The original file has been preserved; delete "
      "the folder {} to discard that installation",
      file,
      file.parent_path());
}

Result<std::vector<PendingPackInstall>> scan_pending_pack_installs(const Path& data_directory) {
  const auto root = TRY(resolve_managed_path(data_directory, pack_installs_folder));
  std::vector<PendingPackInstall> pending;
  if (!TRY(os::entry_exists(root))) return pending;
  for (const auto& entry : TRY(os::list_directory(root).context("Could not read the folder {}", root))) {
    // A folder whose name is not an id belongs to no install and is passed over without an error.
    const auto id = Uuid::parse(to_valid_utf8(entry.name));
    if (!id) continue;
    const auto path = TRY(journal_file(data_directory, *id, pack_request_file));
    const auto info = os::link_info(path);
    if (!info || !info->is_file()) continue;
    auto read = os::read_file(path);
    // A run that has just ended removes its journal.
    if (!read && os::has_vanished(read.error(), path)) continue;
    const auto text = TRY(std::move(read).context("Could not read {}", path));
    auto request = TRY(json::read<Request>(text).context("{}", damaged_journal_sentence(path)));
    // Later calls find the folder by request.id, so a journal copied under another id would make
    // them work on the wrong folder.
    if (request.id != *id)
      return fail(CoreError("Mismatched pending install ID").wrapped_in(damaged_journal_sentence(path)));
    auto checkpoint = TRY(read_pack_checkpoint(data_directory, *id));
    // The time of the last request is the modification time of the request file, so saving the
    // request again moves it forward.
    pending.push_back({std::move(request), checkpoint, unix_milliseconds(info->modified)});
  }
  return pending;
}

}  // namespace velmor
