/*
 * Turns each catalogue question into one or more HTTP requests and reads the JSON answers into
 * records. Requests about one item go through get_item, which checks the id and builds the path,
 * and then through send, which adds the stop token, turns error statuses into failures and hands
 * back the body. Searches and lists call send directly after their own checks. The icon lookup
 * alone bypasses send, because it treats statuses differently. Failures pass up through TRY, so a
 * method returns at the first one.
 */
#include "catalog/modrinth/client.h"

#include <algorithm>

#include "base/batches.h"
#include "catalog/modrinth/search_query.h"
#include "instances/validation.h"
#include "net/hosts.h"

namespace velmor {
namespace {

using namespace modrinth;

constexpr std::size_t max_discovery_projects = 100;

std::string api_url(std::string_view path, const Parameters& query = {}) {
  return https_url(hosts::modrinth_api, fmt::format("/v2{}", path), query);
}

// A 429 gets a sentence that says how long to wait; other statuses are left to the general check.
// The wait comes from the server and ends up in a message, so a value that is not plain text is
// replaced by 60, as is a missing one.
Result<> check_modrinth_response(const HttpResponse& response) {
  if (response.status != 429) return response.reject_error_status();
  const auto reset = response.header("x-ratelimit-reset").value_or("60");
  return fail("Modrinth rate limit reached. Retry in {} seconds", is_plain_header_text(reset) ? reset : "60");
}

// The API takes these filters as JSON lists, so "fabric" is sent as ["fabric"]. An empty value
// adds no parameter, which leaves the answer unfiltered in that respect.
Result<> add_filter(Parameters& query, std::string name, std::string_view value) {
  if (value.empty()) return {};
  auto list = TRY(json::write(std::vector{value}));
  query.emplace_back(std::move(name), std::move(list));
  return {};
}

}  // namespace

Result<std::string> ModrinthClient::send(HttpRequest request) const {
  // Set here so that no caller of send has to remember it.
  request.stop = stop_;
  auto response = TRY(http_.send(request));
  TRY(check_modrinth_response(response));
  return std::move(response.body);
}

Result<std::string> ModrinthClient::get_item(std::string_view collection, std::string_view id, std::string_view rest,
                                             std::optional<Milliseconds> timeout, const Parameters& query) const {
  // The id becomes part of the path, so it must be checked before the address is built. The
  // collection and the rest are fixed texts in this class.
  TRY(validate_version_identifier(id));
  return send({.url = api_url(fmt::format("/{}/{}{}", collection, id, rest), query), .timeout = timeout});
}

Result<Version> ModrinthClient::fetch_version(std::string_view id) const {
  const auto body = TRY(get_item("version", id, "", std::nullopt));
  return json::read<Version>(body).context("Invalid Modrinth version");
}

Result<std::vector<Version>> ModrinthClient::list_versions(std::string_view project, std::string_view game_version,
                                                           std::string_view loader) const {
  Parameters query{{"include_changelog", "false"}};
  TRY(add_filter(query, "game_versions", game_version));
  TRY(add_filter(query, "loaders", loader));
  const auto body = TRY(get_item("project", project, "/version", std::nullopt, query));
  auto versions = TRY(json::read<std::vector<Version>>(body));
  // The order is set here and does not rest on the order of the answer.
  sort_newest_first(versions);
  return versions;
}

Result<std::map<std::string, Version>> ModrinthClient::lookup_versions_by_hash(
    std::span<const std::string> digests) const {
  std::map<std::string, Version> known;
  // With a batch size of 100, 250 digests make three requests: 100, 100 and 50. If one fails, the
  // call fails as a whole and the answers of earlier batches are dropped.
  for (const auto& batch : in_batches(digests, lookup_batch)) {
    const auto hashes = TRY(json::write(batch));
    // The doubled braces are literal ones to fmt. The hashes are already a JSON list and go in
    // without quotes.
    auto request = HttpRequest::post_json(api_url("/version_files"),
                                          fmt::format(R"({{"algorithm":"sha512","hashes":{}}})", hashes));
    request.timeout = 15s;
    const auto body = TRY(send(std::move(request)));
    auto answers = TRY(json::read<std::map<std::string, Version>>(body));

    for (auto& [digest, version] : answers) {
      // An answer to a digest that was not asked about in this batch is passed over. Callers may
      // therefore rely on each key being one of their own digests.
      if (std::ranges::count(batch, digest) == 0) continue;
      // The key alone is not believed: the release must itself list a file with that SHA-512. One
      // mismatch fails the lookup, so that a file is not tied to a release it does not belong to.
      if (std::ranges::none_of(version.files, [&](const Artifact& file) { return file.digest("sha512") == digest; })) {
        return fail("Modrinth returned a version that does not match the installed file");
      }
      known.insert_or_assign(digest, std::move(version));
    }
  }
  return known;
}

Result<std::string> ModrinthClient::fetch_modrinth_changelog(std::string_view version) const {
  const auto body = TRY(get_item("version", version, "", 10s));
  const auto notes = TRY(json::read<ReleaseNotes>(body));
  // A release without a changelog gives an empty text, not a failure.
  return notes.changelog.value_or("");
}

Result<Search> ModrinthClient::search_modrinth(std::string_view query, std::string_view kind, std::uint64_t offset,
                                               const SearchOptions& options) const {
  const auto parameters = TRY(search_parameters(query, kind, offset, options));
  const auto body = TRY(send({.url = api_url("/search", parameters), .timeout = 20s}));
  return json::read<Search>(body).context("Invalid Modrinth search response");
}

Result<std::vector<Category>> ModrinthClient::fetch_modrinth_categories() const {
  const auto body = TRY(send({.url = api_url("/tag/category"), .timeout = 20s}));
  return json::read<std::vector<Category>>(body).context("Invalid Modrinth categories");
}

Result<std::vector<ProjectDetails>> ModrinthClient::fetch_modrinth_projects(const std::vector<std::string>& ids) const {
  // Checked before the ids are joined into one query parameter: 100 ids pass, 101 fail without a
  // request.
  if (ids.size() > max_discovery_projects) return fail("Too many discovery projects");
  for (const auto& id : ids) TRY(validate_version_identifier(id));
  const auto list = TRY(json::write(ids));
  const auto body = TRY(send({.url = api_url("/projects", {{"ids", list}}), .timeout = 6s}));
  return json::read<std::vector<ProjectDetails>>(body);
}

Result<std::vector<TeamMember>> ModrinthClient::fetch_modrinth_project_members(std::string_view project) const {
  const auto body = TRY(get_item("project", project, "/members", 6s));
  return json::read<std::vector<TeamMember>>(body);
}

Result<std::optional<std::string>> ModrinthClient::fetch_modrinth_project_icon(std::string_view project) const {
  // Only a status check: an icon is not worth a rate-limit sentence, so a 429 reads as any other refusal.
  TRY(validate_version_identifier(project));
  const auto response =
      TRY(http_.send({.url = api_url(fmt::format("/project/{}", project)), .timeout = 5s, .stop = stop_}));
  TRY(response.require_success());
  const auto artwork = TRY(json::read<Artwork>(response.body));
  // An address on a host that is not allowed counts as no icon, and the call still succeeds. A
  // project without an icon gives the same result.
  return is_allowed_download_host(artwork.icon_url.value_or("")) ? artwork.icon_url : std::nullopt;
}

Result<ContentKind> ModrinthClient::fetch_modrinth_project_type(std::string_view project) const {
  const auto body = TRY(get_item("project", project, "", std::nullopt));
  const auto kind = TRY(json::read<ProjectKind>(body));
  return kind.project_type;
}

}  // namespace velmor
