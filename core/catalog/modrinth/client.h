// The Modrinth API. A client is a small value, made where it is needed and safe to share between threads. Every
// argument is checked before anything is sent; nothing is retried or cached here.
#pragma once

#include <stop_token>

#include "catalog/modrinth/records.h"
#include "catalog/version_source.h"
#include "net/net_client.h"

namespace velmor {

class ModrinthClient : public VersionSource {
 public:
  /// `stop` breaks off every request of this client.
  explicit ModrinthClient(const NetClient& net, std::stop_token stop = {}) : http_(net.http), stop_(std::move(stop)) {}

  Result<Version> fetch_version(std::string_view id) const override;
  Result<std::vector<Version>> list_versions(std::string_view project, std::string_view game_version,
                                             std::string_view loader) const override;
  /// The release of each SHA-512 that Modrinth knows.
  Result<std::map<std::string, Version>> lookup_versions_by_hash(std::span<const std::string> digests) const;
  Result<std::string> fetch_modrinth_changelog(std::string_view version) const;

  Result<Search> search_modrinth(std::string_view query, std::string_view kind, std::uint64_t offset,
                                 const SearchOptions& options) const;
  Result<std::vector<Category>> fetch_modrinth_categories() const;

  Result<std::vector<modrinth::ProjectDetails>> fetch_modrinth_projects(const std::vector<std::string>& ids) const;
  Result<std::vector<modrinth::TeamMember>> fetch_modrinth_project_members(std::string_view project) const;
  /// None for an icon that is not on a catalogue's own host.
  Result<std::optional<std::string>> fetch_modrinth_project_icon(std::string_view project) const;
  /// Fails for a modpack.
  Result<ContentKind> fetch_modrinth_project_type(std::string_view project) const;

  /// The most digests that one request asks about.
  static constexpr std::size_t lookup_batch = 100;

 private:
  /// The body of a successful answer.
  Result<std::string> send(HttpRequest request) const;
  /// Reads "/{collection}/{id}{rest}".
  Result<std::string> get_item(std::string_view collection, std::string_view id, std::string_view rest,
                               std::optional<Milliseconds> timeout, const Parameters& query = {}) const;

  HttpClient http_;
  std::stop_token stop_;
};

}  // namespace velmor
