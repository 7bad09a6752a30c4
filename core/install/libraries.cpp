/*
 * Turns a profile's library list into files on disk, and into the class path and native archives
 * that refer to them. One pass over the list settles each path and pairs it with a way to install
 * it; workers then run those installs as a batch. The closures that link the two phases refer to
 * the profile's JSON and to the cache path, so both must outlive the batch. The functions after
 * that offer parts of the same work, such as digest lookup and the check for generated files, to
 * other callers like the Forge installation.
 */
#include "install/libraries.h"

#include <algorithm>

#include "base/digest.h"
#include "files/managed_path.h"
#include "install/file_workers.h"
#include "install/versions.h"
#include "net/hosts.h"
#include "net/metadata_cache.h"
#include "os/file.h"

namespace velmor {
namespace {

using json::as_text;
using json::at;

/// What a profile's list comes to, decided before anything is fetched.
class Selection {
 public:
  struct File {
    Path path;
    // Run by a worker with that worker's client. The path is handed in again, so the closure does
    // not have to hold it.
    std::function<Result<>(const NetClient&, const Path&)> install;
  };

  explicit Selection(const Path& cache) : cache_(cache) {}

  Result<> add(const json::Value& library, const Platform& platform);

  // Filled while the list is read, so the paths in it may not exist until the batch has succeeded.
  Libraries libraries;
  /// Each once, though profiles often list a file twice.
  std::vector<File> files;

 private:
  Result<> add_artifact(const json::Value& artifact);
  Result<> add_maven_library(const json::Value& library);
  Result<> add_natives(const json::Value& library, std::string_view classifier);
  // Gives the path even when the file was already listed; the later `install` is then dropped.
  Result<Path> add_file(std::string_view relative, decltype(File::install) install);

  const Path& cache_;
};

// Shaped like `File::install`, so that a library without an address can go through the same batch
// as the downloads. It fetches nothing.
Result<> requiring(const NetClient&, const Path& path) { return require_generated_library(path); }

// The closure refers to the description and does not copy it: the profile must stay alive and
// unchanged until the batch is over.
auto downloading(const json::Value& description) {
  return [&description](const NetClient& client, const Path& path) {
    return download_artifact(client, description, path);
  };
}

/// For a library whose profile gives no digest.
Result<> download_by_published_digest(const NetClient& client, const Path& cache, Download download) {
  // Must come first, because the shortcuts below return without reaching `download_verified`.
  TRY(reject_symlinked_path(download.path));
  // An answer of 404 is not stored, so without this a launch would have to ask again each time.
  if (!is_full_check(client) && matches_side_digest(client, download.path)) return {};

  const auto digest = fetch_library_sha1(client, cache, download.url);
  // When the digest cannot be fetched, a file that still matches its side digest is good enough,
  // so a launch can go on without the repository. Otherwise the fetch error stands.
  if (!digest) return matches_side_digest(client, download.path) ? Result<>() : fail(digest.error());
  // Only a 404 leaves this empty. Other failures have returned above, so an unreachable repository
  // is not mistaken for one that publishes no digest.
  download.digest = digest->value_or("");
  return download_verified(client, download);
}

Result<> Selection::add(const json::Value& library, const Platform& platform) {
  if (!TRY(evaluate_rules(library, platform)) || json::as_boolean(at(library, "clientreq")) == false) return {};

  // Without `downloads`, the path and address are worked out from the Maven name. With `downloads`
  // but no `artifact`, nothing joins the class path, as for an entry that carries only natives.
  if (!json::members(library).contains("downloads")) {
    TRY(add_maven_library(library));
  } else if (const auto* artifact = json::members(at(library, "downloads")).if_contains("artifact")) {
    TRY(add_artifact(*artifact));
  }
  // Not an alternative to the above: one library can give both a jar for the class path and an
  // archive of natives.
  const auto classifier = as_text(at(at(library, "natives"), platform.os));
  if (!classifier) return {};
  // With `natives-windows-${arch}`, x86 asks for `natives-windows-32` and every other architecture
  // for `natives-windows-64`.
  return add_natives(library, replace_all(*classifier, "${arch}", platform.arch == "x86" ? "32" : "64"));
}

Result<> Selection::add_artifact(const json::Value& artifact) {
  const auto relative = TRY(require_text(at(artifact, "path"), "Missing artifact path"));
  // An absent address counts like an empty one. `unpack_universal_jar` in forge.cpp writes an
  // empty one on purpose, to have its jar required here and not downloaded.
  const bool is_generated = as_text(at(artifact, "url")).value_or("").empty();
  auto path = TRY(is_generated ? add_file(relative, requiring) : add_file(relative, downloading(artifact)));
  libraries.class_path.push_back(std::move(path));
  return {};
}

Result<> Selection::add_maven_library(const json::Value& library) {
  const auto name = TRY(require_text(at(library, "name"), "Missing library name"));
  const auto relative = TRY(library_path_from_name(name));
  const auto repository = as_text(at(library, "url"));
  // The relative path is appended as it is, so the slash between them has to come from the
  // repository's address.
  auto url = (repository ? replace_all(*repository, "http://", "https://") : https_url(hosts::game_libraries, "/"));
  url += relative;
  const auto& checksums = json::elements(at(library, "checksums"));
  // Only the first checksum counts. It is copied into a string because the closure below runs
  // after this function has returned.
  const std::string digest(trim(checksums.empty() ? "" : as_text(checksums.front()).value_or("")));

  // `cache` binds to the caller's path and not to this object; the address and the digest are held
  // by value.
  auto path = TRY(add_file(relative, [&cache = cache_, url, digest](const NetClient& client, const Path& target) {
    const Download download{url, target, digest};
    return digest.empty() ? download_by_published_digest(client, cache, download) : download_verified(client, download);
  }));
  libraries.class_path.push_back(std::move(path));
  return {};
}

Result<> Selection::add_natives(const json::Value& library, std::string_view classifier) {
  // A classifier that the profile names but does not describe ends in the failure below, so the
  // game is not started without its natives.
  const auto& description = at(at(at(library, "downloads"), "classifiers"), classifier);
  const auto relative = TRY(require_text(at(description, "path"), "Missing native for Java architecture"));
  NativeArchive archive;
  archive.path = TRY(add_file(relative, downloading(description)));

  const auto& exclude = at(at(library, "extract"), "exclude");
  // The default holds only when the profile gives no array. An empty array replaces it too, and
  // then nothing is excluded.
  if (!exclude.is_array()) archive.exclude = {"META-INF/"};
  for (const auto& prefix : json::elements(exclude)) {
    if (prefix.is_string()) archive.exclude.emplace_back(*as_text(prefix));
  }
  libraries.natives.push_back(std::move(archive));
  return {};
}

Result<Path> Selection::add_file(std::string_view relative, decltype(File::install) install) {
  auto path = TRY(join_artifact_path(library_folder(cache_), relative));
  // Two workers must not write the same path at once, so the first entry for a path decides how it
  // is installed.
  if (std::ranges::none_of(files, [&](const File& file) { return file.path.native() == path.native(); })) {
    files.push_back({path, std::move(install)});
  }
  return path;
}

}  // namespace

Result<Libraries> resolve_libraries(const NetClient& client, const Path& cache, const VersionProfile& profile,
                                    const Platform& platform) {
  // A missing list is a failure, while an empty one gives empty `Libraries`.
  const auto* listed = at(profile, "libraries").if_array();
  if (!listed) return fail("No profile libraries");
  Selection selection(cache);
  // Ends before the batch begins: a bad entry fails before anything is fetched, and `files` no
  // longer grows while workers index it.
  for (const auto& library : *listed) TRY(selection.add(library, platform));

  const FileBatch batch{selection.files.size(), [](std::size_t) { return "Game libraries"; }};
  TRY(run_file_workers(client, batch, [&](const NetClient& worker, std::size_t index) {
    const auto& file = selection.files[index];
    return file.install(worker, file.path);
  }));
  // A member is not moved implicitly on return, so without the move the lists would be copied.
  return std::move(selection.libraries);
}

std::vector<Download> listed_library_jars(const Path& cache, const VersionProfile& profile) {
  std::vector<Download> jars;
  for (const auto& library : json::elements(at(profile, "libraries"))) {
    const auto& artifact = at(at(library, "downloads"), "artifact");
    const auto path = join_artifact_path(library_folder(cache), json::text_at(artifact, "path"));
    // An entry without a usable path or description is left out and does not fail the call. The
    // `fail` only gives both branches the same type.
    if (auto jar = path ? describe_artifact(artifact, *path) : fail(path.error())) jars.push_back(std::move(*jar));
  }
  return jars;
}

Result<std::optional<std::string>> fetch_library_sha1(const NetClient& client, const Path& cache,
                                                      const std::string& url) {
  const auto text = fetch_cached_metadata(client, cache, url + ".sha1");
  // Has to be asked before the general failure below, which would otherwise swallow the one answer
  // that means "no digest".
  if (!text && is_http_status(text.error(), 404)) return std::nullopt;
  if (!text) return fail(text.error());
  const auto digest = trim(*text);
  // A server can answer successfully with something else, such as a web page; that must not be
  // passed on as a digest.
  if (!algorithm_of(digest)) return fail("Invalid artifact checksum");
  return std::string(digest);
}

Result<Path> library_file(const Path& cache, std::string_view name) {
  const auto relative = TRY(library_path_from_name(name));
  return resolve_managed_path(library_folder(cache), relative);
}

// Checks presence only. Whether the contents are unchanged is settled by the digests that
// `install_forge` records.
Result<> require_generated_library(const Path& path) {
  TRY(reject_symlinked_path(path));
  if (!os::is_file(path)) return fail("Missing generated loader artifact {}; reinstall the loader", path);
  return {};
}

Result<std::string> join_class_path(std::span<const Path> entries) {
  std::vector<std::string> texts;
  for (const auto& entry : entries) {
    // The separator cannot be escaped: Java would read `/a:b/c.jar` as the two entries `/a` and
    // `b/c.jar`.
    if (entry.native().contains(class_path_separator)) {
      return fail("Java cannot load a library whose path contains a colon: {}", entry);
    }
    texts.push_back(entry.native());
  }
  return join(texts, class_path_separator);
}

}  // namespace velmor
