/*
 * Talks to the CurseForge API and turns its answers into the launcher's own types. Most calls
 * parse their ids first, so that a bad one fails before anything is sent, and then go through
 * `ask`, which adds the key, the time limit and the client's stop token, checks the status and
 * reads the JSON. Answers are then compared with what was asked for, and a mismatch is a failure.
 * Downloads and the public file statistics bypass `ask` and set up their requests themselves.
 */
#include "catalog/curseforge/client.h"

#include <algorithm>

#include "base/batches.h"
#include "base/build_settings.h"
#include "catalog/curseforge/search.h"
#include "catalog/portable_path.h"
#include "net/hosts.h"
#include "os/environment.h"

namespace velmor {
namespace {

using namespace curseforge;

constexpr auto default_timeout = 300s;
constexpr std::size_t ids_per_request = 50;
constexpr int max_download_requests = 5;

/// Empty when there is none. A variable that is set but blank switches a built-in key off.
std::string curseforge_api_key() {
  const auto variable = os::own_variable("VELMOR_CURSEFORGE_API_KEY");
  // A variable that is not UTF-8 counts as unset, so the built-in key applies. Trimming turns a
  // blank value into the empty one that callers test for.
  return std::string(trim(variable && is_valid_utf8(*variable) ? *variable : build_settings.curseforge_api_key));
}

std::string api_url(std::string_view path, const Parameters& query = {}) {
  return https_url(hosts::curseforge_api, fmt::format("/v1/{}", path), query);
}

Result<> check_curseforge_response(const HttpResponse& response) {
  if (response.is_success()) return {};
  switch (response.status) {
    case 401:
    case 403: return fail("CurseForge access was denied. The launcher API key may need approval.");
    case 404: return fail("This CurseForge project or file is no longer available.");
    case 429: return fail("CurseForge is busy. Please try again shortly.");
    default: return fail("CurseForge request failed ({}). Please try again.", response.status);
  }
}

Failure unexpected_project() { return fail("Unexpected CurseForge project"); }

// A file without a SHA-1 hash is turned down even when it can be downloaded.
bool is_installable(const File& file) {
  return file.is_available && !file.is_server_pack && std::ranges::any_of(file.hashes, &Hash::is_sha1);
}

}  // namespace

// Looks the key up anew, while an existing client keeps the one it was created with.
bool curseforge_key_configured() { return !curseforge_api_key().empty(); }

Result<CurseForgeClient> new_curseforge_client(const NetClient& net, std::stop_token stop) {
  auto key = curseforge_api_key();
  if (key.empty()) return fail("CurseForge access is not configured for this build yet. Use Modrinth for now.");
  // The key travels as a header value, so one that cannot be sent is refused here and not at the
  // first request.
  if (!is_valid_header_value(key)) return fail("Invalid CurseForge API key");
  return CurseForgeClient(net.http, std::move(key), std::move(stop));
}

CurseForgeClient::CurseForgeClient(HttpClient http, std::string key, std::stop_token stop)
    : http_(std::move(http)), key_(std::move(key)), stop_(std::move(stop)) {}

HttpRequest CurseForgeClient::with_key(HttpRequest request) const {
  request.headers.emplace_back("x-api-key", key_);
  // Redirects are not followed automatically, since the key would go along to wherever they lead.
  // `download_curseforge_file` follows them itself, checking the host each time.
  request.redirect_limit = 0;
  return request;
}

// The request's own time limit wins over the default, but its stop token is always replaced by the
// client's. `Answer` is the whole JSON document.
template <class Answer>
Result<Answer> CurseForgeClient::ask(HttpRequest request) const {
  request.timeout = request.timeout.value_or(default_timeout);
  request.stop = stop_;
  const auto response = TRY(http_.send(with_key(std::move(request))).context("Cannot reach CurseForge"));
  TRY(check_curseforge_response(response));
  return json::read<Answer>(response.body);
}

// For answers that wrap their payload in `data`. Paged answers go through `ask` directly, because
// their `pagination` is needed too.
template <class Payload>
Result<Payload> CurseForgeClient::ask_for_data(HttpRequest request) const {
  auto envelope = TRY(ask<Envelope<Payload>>(std::move(request)));
  return std::move(envelope.data);
}

// Posts the ids in batches and strings the answers together, so 120 ids take three requests. One
// failed batch fails the whole call. Nothing here checks that every id was answered; callers do
// that in their own ways.
template <class Item>
Result<std::vector<Item>> CurseForgeClient::fetch_by_ids(std::string_view path, std::string_view key,
                                                         std::span<const std::uint64_t> ids) const {
  std::vector<Item> items;
  for (const auto& batch : in_batches(ids, ids_per_request)) {
    // Gives an object with one member, such as {"fileIds":[11,12]}.
    const auto body = TRY(json::write(std::map{std::pair(key, batch)}));
    auto received = TRY(ask_for_data<std::vector<Item>>(HttpRequest::post_json(api_url(path), body)));
    std::ranges::move(received, std::back_inserter(items));
  }
  return items;
}

template <class Record>
Result<Record> CurseForgeClient::fetch_project(std::uint64_t id, std::optional<Milliseconds> timeout) const {
  auto project = TRY(ask_for_data<Record>({.url = api_url(fmt::format("mods/{}", id)), .timeout = timeout}));
  // `Record` can be any type with an `id` and a `game_id`; both must match before the answer is
  // used.
  if (project.id != id || project.game_id != minecraft_game_id) return unexpected_project();
  return project;
}

// Collects page after page, starting no page at or beyond `max_results`. The filters are added to
// the paging parameters of each request.
Result<std::vector<File>> CurseForgeClient::list_files(std::uint64_t project, const Parameters& filters) const {
  std::vector<File> files;
  for (std::uint64_t index = 0; index < max_results; index += max_page_size) {
    Parameters query{{"index", std::to_string(index)}, {"pageSize", std::to_string(max_page_size)}};
    query.insert(query.end(), filters.begin(), filters.end());
    auto page = TRY(ask<Page<File>>({.url = api_url(fmt::format("mods/{}/files", project), query)}));
    std::ranges::move(page.data, std::back_inserter(files));
    // The end is worked out from the index that the server reports: index 50 with 20 files reaches
    // a total of 70, so that page is the last. An empty page also ends the loop, whatever the
    // total says.
    if (page.data.empty() || page.pagination.index + page.data.size() >= page.pagination.total_count) break;
  }
  return files;
}

Result<Version> CurseForgeClient::fetch_version(std::string_view id) const {
  const auto file = TRY(fetch_curseforge_file(id));
  return curseforge_file_to_version(file);
}

// An empty `game_version` or `loader` means no filter. An unknown loader fails before any request.
Result<std::vector<Version>> CurseForgeClient::list_versions(std::string_view project, std::string_view game_version,
                                                             std::string_view loader) const {
  const auto id = TRY(parse_curseforge_id(project));
  Parameters filters;
  if (!game_version.empty()) filters.emplace_back("gameVersion", game_version);
  if (!loader.empty()) {
    const auto type = TRY(curseforge_loader_type(loader));
    filters.emplace_back("modLoaderType", std::to_string(type));
  }

  const auto files = TRY(list_files(id, filters));
  std::vector<Version> versions;
  for (const auto& file : files) {
    // A file of another project means that the answer is wrong as a whole, so the call fails; a
    // file that merely cannot be installed is passed over.
    if (file.mod_id != id) return fail("CurseForge file belongs to another project");
    if (!is_installable(file)) continue;
    auto version = TRY(curseforge_file_to_version(file));
    // The server was given the same filters, but each version is checked again by what it lists
    // itself.
    const bool fits_game = game_version.empty() || version.lists_game_version(game_version);
    if (fits_game && (loader.empty() || version.lists_loader(loader))) versions.push_back(std::move(version));
  }
  sort_newest_first(versions);
  return versions;
}

// The ids must be distinct: if 7 is asked for twice, one file fails the comparison of sizes and
// two fail `came_once`. Files come in the order of the answers, not of `ids`.
Result<std::vector<File>> CurseForgeClient::fetch_curseforge_files(const std::vector<std::uint64_t>& ids) const {
  auto files = TRY(fetch_by_ids<File>("mods/files", "fileIds", ids));
  const auto came_once = [&](std::uint64_t id) { return std::ranges::count(files, id, &File::id) == 1; };
  // Equal sizes together with one match for each distinct id also rule out files that nobody asked
  // for.
  if (files.size() != ids.size() || !std::ranges::all_of(ids, came_once)) {
    return fail("CurseForge did not return all requested files");
  }
  return files;
}

Result<File> CurseForgeClient::fetch_curseforge_file(std::string_view id) const {
  const auto number = TRY(parse_curseforge_id(id));
  // Does not use `fetch_curseforge_files`, which would report an empty answer in the same words as
  // any other mismatch.
  auto files = TRY(fetch_by_ids<File>("mods/files", "fileIds", std::span(&number, 1)));
  // A file that its author deleted is left out of the answer.
  if (files.empty()) return fail("CurseForge file is missing");
  if (files.size() != 1 || files.front().id != number) return fail("CurseForge did not return all requested files");
  return std::move(files.front());
}

// Unlike the files, ids may repeat here: the map holds one entry for each project, and the check
// at the end only asks whether every id is in it.
Result<std::map<std::uint64_t, Mod>> CurseForgeClient::fetch_curseforge_mods(
    const std::vector<std::uint64_t>& ids) const {
  const auto received = TRY(fetch_by_ids<Mod>("mods", "modIds", ids));
  std::map<std::uint64_t, Mod> projects;
  for (const auto& project : received) {
    if (project.game_id != minecraft_game_id) return fail("Pack project is not for Minecraft");
    projects.insert_or_assign(project.id, project);
  }
  if (!std::ranges::all_of(ids, [&](std::uint64_t id) { return projects.contains(id); })) {
    return fail("CurseForge did not return all pack projects");
  }
  return projects;
}

Result<Mod> CurseForgeClient::fetch_curseforge_mod(std::uint64_t id) const { return fetch_project<Mod>(id); }

// Sends at most five requests, the first included, so four redirects can be followed and a fifth
// is an error. It obeys the `stop` it is given, not the client's own token.
Result<> CurseForgeClient::download_curseforge_file(Url url, const BodySink& sink, std::stop_token stop) const {
  for (int sent = 0; sent < max_download_requests; ++sent) {
    // Checked before every request, because the key goes along each time and a redirect may have
    // changed the host.
    if (!is_curseforge_download_host(url)) return fail("Unsupported CurseForge download host");
    // No limit for the whole: a large pack on a slow line takes as long as it takes, and silence still ends it.
    const auto response = TRY(http_.stream(with_key({.url = url.text, .stop = stop}), sink));
    // Anything but a redirect is the final answer: success ends the download, and other statuses
    // become their messages.
    if (response.status < 300 || response.status > 399) return check_curseforge_response(response);

    const auto location = response.header("location");
    if (!location) return fail("Missing download redirect");
    if (!is_plain_header_text(*location)) return fail("Invalid value for the location header");
    // Resolved against the current address, since a location may be relative. The new address
    // meets the host check at the top of the loop.
    url = TRY(url.resolve(*location));
  }
  return fail("Too many CurseForge download redirects");
}

Result<Search> CurseForgeClient::search_curseforge_mods(std::string_view query, std::string_view kind,
                                                        std::uint64_t offset, const SearchOptions& options) const {
  const auto parameters = TRY(search_parameters(query, kind, offset, options));
  // The class is needed again after the request, when `to_search` converts the page.
  const auto class_id = TRY(curseforge_class_id(kind));
  const auto page = TRY(ask<Page<Mod>>({.url = api_url("mods/search", parameters)}));
  return to_search(page, class_id);
}

Result<std::vector<Category>> CurseForgeClient::fetch_curseforge_categories(std::string_view kind) const {
  const auto class_id = TRY(curseforge_class_id(kind));
  const Parameters query{{"gameId", std::to_string(minecraft_game_id)}, {"classId", std::to_string(class_id)}};
  const auto tags = TRY(ask_for_data<std::vector<Tag>>({.url = api_url("categories", query)}));

  std::vector<Category> categories;
  for (const auto& tag : tags) {
    // Leaves out the entries that are classes themselves and those that belong to a class other
    // than the one asked for.
    if (tag.is_class || tag.class_id != class_id) continue;
    // `name` carries the id as text, so category 7 is named "7", while `title` has the name to
    // read.
    categories.push_back(
        {.title = tag.name, .name = std::to_string(tag.id), .project_type = std::string(kind), .header = "categories"});
  }
  return categories;
}

Result<ProjectMetadata> CurseForgeClient::fetch_curseforge_project_metadata(std::string_view project) const {
  const auto id = TRY(parse_curseforge_id(project));
  return fetch_project<ProjectMetadata>(id);
}

Result<std::optional<std::string>> CurseForgeClient::fetch_curseforge_project_icon(std::string_view project) const {
  const auto id = TRY(parse_curseforge_id(project));
  // Waits 5 seconds at most, in place of the default of 300.
  const auto record = TRY(fetch_project<Mod>(id, 5s));
  return record.trusted_icon();
}

Result<std::string> CurseForgeClient::fetch_curseforge_description(std::string_view project) const {
  const auto id = TRY(parse_curseforge_id(project));
  return ask_for_data<std::string>({.url = api_url(fmt::format("mods/{}/description", id)), .timeout = 4s});
}

Result<std::string> CurseForgeClient::fetch_curseforge_changelog(std::string_view project,
                                                                 std::string_view file) const {
  const auto project_id = TRY(parse_curseforge_id(project));
  const auto file_id = TRY(parse_curseforge_id(file));
  return ask_for_data<std::string>({.url = api_url(fmt::format("mods/{}/files/{}/changelog", project_id, file_id))});
}

// Reads one page of the website's own listing, newest files first. The request is built without
// `with_key`, so the API key does not go to that host, and the time limit, redirect limit and stop
// token have to be set here.
Result<std::vector<PublicFileStats>> CurseForgeClient::fetch_curseforge_file_stats(std::string_view project,
                                                                                   std::uint32_t page) const {
  const auto id = TRY(parse_curseforge_id(project));
  const Parameters query{
      {"pageIndex", std::to_string(page)},
      {"pageSize", std::to_string(max_page_size)},
      {"sort", "dateCreated"},
      {"sortDescending", "true"},
  };
  const auto url = https_url(hosts::curseforge_website, fmt::format("/api/v1/mods/{}/files", id), query);
  const auto response = TRY(http_.send({.url = url, .timeout = 8s, .redirect_limit = 0, .stop = stop_}));
  TRY(response.reject_error_status());

  auto rows = TRY(json::read<Envelope<std::vector<PublicFileStats>>>(response.body));
  // One row of another project fails the whole page. A page without rows passes and gives an empty
  // list.
  if (std::ranges::any_of(rows.data, [&](const PublicFileStats& row) { return row.project_id != id; })) {
    return unexpected_project();
  }
  return std::move(rows.data);
}

}  // namespace velmor
