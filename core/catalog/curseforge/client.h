// The CurseForge API. A client is a small value, made where it is needed and safe to share between threads. Its key
// goes to the API and to the three download hosts and nowhere else, so no redirect is ever followed unchecked.
#pragma once

#include <stop_token>

#include "catalog/curseforge/files.h"
#include "catalog/version_source.h"
#include "net/net_client.h"

namespace velmor {

bool curseforge_key_configured();

/// An id given as text may lack its "cf:".
class CurseForgeClient : public VersionSource {
 public:
  Result<Version> fetch_version(std::string_view id) const override;
  Result<std::vector<Version>> list_versions(std::string_view project, std::string_view game_version,
                                             std::string_view loader) const override;

  /// Each exactly once, in CurseForge's order, and not yet validated.
  Result<std::vector<curseforge::File>> fetch_curseforge_files(const std::vector<std::uint64_t>& ids) const;
  Result<curseforge::File> fetch_curseforge_file(std::string_view id) const;
  /// Holds every id that was asked for.
  Result<std::map<std::uint64_t, curseforge::Mod>> fetch_curseforge_mods(const std::vector<std::uint64_t>& ids) const;
  Result<curseforge::Mod> fetch_curseforge_mod(std::uint64_t id) const;
  /// The caller checks the bytes. `stop` takes the place of the client's own.
  Result<> download_curseforge_file(Url url, const BodySink& sink, std::stop_token stop) const;

  Result<Search> search_curseforge_mods(std::string_view query, std::string_view kind, std::uint64_t offset,
                                        const SearchOptions& options) const;
  Result<std::vector<Category>> fetch_curseforge_categories(std::string_view kind) const;
  Result<curseforge::ProjectMetadata> fetch_curseforge_project_metadata(std::string_view project) const;
  /// None for an icon that is not on a catalogue's own host.
  Result<std::optional<std::string>> fetch_curseforge_project_icon(std::string_view project) const;
  // These two are HTML, from the project's author.
  Result<std::string> fetch_curseforge_description(std::string_view project) const;
  Result<std::string> fetch_curseforge_changelog(std::string_view project, std::string_view file) const;
  /// From the website, fifty to a page, newest first.
  Result<std::vector<curseforge::PublicFileStats>> fetch_curseforge_file_stats(std::string_view project,
                                                                               std::uint32_t page) const;

 private:
  friend Result<CurseForgeClient> new_curseforge_client(const NetClient& net, std::stop_token stop);
  CurseForgeClient(HttpClient http, std::string key, std::stop_token stop);

  HttpRequest with_key(HttpRequest request) const;
  /// Sends a request to the API and reads its answer.
  template <class Answer>
  Result<Answer> ask(HttpRequest request) const;
  template <class Payload>
  Result<Payload> ask_for_data(HttpRequest request) const;
  template <class Item>
  Result<std::vector<Item>> fetch_by_ids(std::string_view path, std::string_view key,
                                         std::span<const std::uint64_t> ids) const;
  template <class Record>
  Result<Record> fetch_project(std::uint64_t id, std::optional<Milliseconds> timeout = {}) const;
  Result<std::vector<curseforge::File>> list_files(std::uint64_t project, const Parameters& filters) const;

  HttpClient http_;
  std::string key_;
  std::stop_token stop_;
};

/// Takes the key from `VELMOR_CURSEFORGE_API_KEY`, else from the build settings. `stop` breaks off every request.
Result<CurseForgeClient> new_curseforge_client(const NetClient& net, std::stop_token stop = {});

}  // namespace velmor
