/*
 * Settles which Java a launch uses, trying a configured one, a recorded download, the machine's
 * own and then a new Temurin download. A download goes from the archive to a staging folder and
 * from there to its final place, where it is probed, validated and recorded. Every candidate
 * passes through the shared check cache, and its major version and architecture have to fit before
 * it is returned.
 */
#include "install/java/runtime.h"

#include "files/json_file.h"
#include "files/tar_archive.h"
#include "install/archives.h"
#include "install/java/discovery.h"
#include "install/java/probe.h"
#include "install/profile/metadata.h"
#include "net/hosts.h"

namespace velmor {
namespace {

/// Written last, so that only a whole runtime has one.
constexpr std::string_view record_name = "runtime.json";

// Returns the runtime unchanged when it fits, so a caller can return this result directly. The
// major version is compared first and decides the message when both differ.
Result<Java> validate_java_runtime(std::uint32_t major, Java java) {
  if (java.major != major) {
    return fail("Minecraft requires Java {}; selected Java is {}. Choose Auto or an appropriate executable.",
                major,
                java.major);
  }
  if (const auto arch = host_platform().arch; java.platform.arch != arch) {
    return fail("This profile requires {} Java (legacy macOS uses Intel natives; Apple Silicon requires Rosetta)",
                arch);
  }
  return java;
}

Result<Path> download_temurin(const NetClient& client, const Path& runtimes, std::uint32_t major) {
  const auto url = https_url(hosts::java_runtimes,
                             fmt::format("/v3/assets/latest/{}/hotspot", major),
                             {{"architecture", "x64"}, {"image_type", "jre"}, {"os", "linux"}, {"vendor", "eclipse"}});
  const auto answer = TRY(fetch_remote_json<json::Value>(client, url));
  const auto& releases = json::elements(answer);
  if (releases.empty()) return fail("No compatible Temurin runtime available; select Java explicitly");

  // The first release in the answer is the one taken.
  const auto& package = json::at(json::at(releases.front(), "binary"), "package");
  Download download{.size = json::as_unsigned(json::at(package, "size"))};
  download.url = TRY(require_text(json::at(package, "link"), "Missing Java download"));
  const auto name = TRY(require_text(json::at(package, "name"), "Missing Java filename"));
  // The size may be missing, but a missing or blank checksum ends the download before it starts.
  download.digest = trim(json::as_text(json::at(package, "checksum")).value_or(""));
  if (download.digest.empty()) return fail("Missing runtime checksum");
  // The file name comes from the remote answer, so it is resolved below the downloads folder
  // instead of simply being joined to it.
  download.path = TRY(resolve_managed_path(runtimes / "downloads", name));
  TRY(download_verified(client, download));
  return download.path;
}

/// Relative to `root`. Follows no link.
std::optional<Path> find_java_in_tree(const Path& root, const Path& folder = {}) {
  for (const auto& entry : os::list_directory(root / folder).value_or(std::vector<os::DirectoryEntry>{})) {
    // The file has to lie directly in a folder named bin, as in "jdk-17/bin/java". A folder that
    // cannot be listed counts as empty, and the first match ends the search.
    if (entry.type == os::FileType::file && entry.name == "java" && folder.filename() == "bin") return folder / "java";
    if (entry.type != os::FileType::directory) continue;
    if (auto found = find_java_in_tree(root, folder / entry.name)) return found;
  }
  return std::nullopt;
}

/// Replaces `folder`, and returns the executable in it.
Result<Path> unpack_runtime(const Path& archive, const Path& folder) {
  // Staged beside `folder`, so an earlier runtime stays untouched while the archive is unpacked
  // and searched.
  auto staging = TRY(
      TemporaryDirectory::inside(folder.parent_path()).context("Could not unpack Java into {}", folder.parent_path()));
  TRY(archive.extension() == ".zip" ? extract_java_archive(archive, staging.path())
                                    : extract_tar_gz(archive, staging.path()));
  const auto executable = find_java_in_tree(staging.path());
  if (!executable) return fail("Java archive has no executable");

  // No digest is kept of these files, so they must be on the disk before the record says that they are.
  TRY(os::sync_file_system(staging.path()));
  // The old runtime goes only now, together with its record. If a later step fails, no record is
  // left that could speak for the new files.
  TRY(os::remove_tree(folder));
  TRY(staging.publish_as(folder));
  // The executable was found relative to the staging folder, so the same relative path holds after
  // the move.
  return folder / *executable;
}

Result<Java> provision_temurin_runtime(const NetClient& client, JavaCheckCache& checks, const Path& folder,
                                       std::uint32_t major) {
  client.status(fmt::format("Provisioning Temurin Java {} ({})", major, host_platform().arch));
  const auto archive = TRY(download_temurin(client, checks.runtimes_folder(), major));
  const auto executable = TRY(unpack_runtime(archive, folder));
  // Forced, because the cache may still know an earlier runtime at the same path.
  const auto probed = TRY(checks.check_java_runtime(executable, true));
  auto java = TRY(validate_java_runtime(major, probed));
  // Comes after the probe and the validation, so the record names a runtime that has run and that
  // fits.
  TRY(write_json_file(folder / record_name, java, json::Style::compact));
  return java;
}

}  // namespace

Result<Java> resolve_java_runtime(const NetClient& client, JavaCheckCache& checks, const JavaRequest& request) {
  // A full check also forces a new probe of each runtime that is considered.
  const auto check = [&](const Path& path) { return checks.check_java_runtime(path, is_full_check(client)); };
  // An error with the configured runtime is returned as it is, with no search for another.
  if (request.configured) {
    const auto java = TRY(check(*request.configured));
    return validate_java_runtime(request.major, java);
  }

  const auto folder = checks.runtimes_folder() / fmt::format("java-{}-{}", request.major, host_platform().arch);
  if (const auto recorded = TRY(read_json_file<Java>(folder / record_name))) {
    // If the recorded runtime no longer answers, the search goes on. If it answers but does not
    // fit, that error is returned.
    if (const auto java = check(recorded->path)) return validate_java_runtime(request.major, *java);
  }
  for (const auto& candidate : find_java_on_path()) {
    // A runtime that fails or does not fit is passed over. With Java 17 required, 21 on PATH and
    // 17 in JAVA_HOME, the second is used.
    if (auto java = check(candidate); java && validate_java_runtime(request.major, *java)) return java;
  }
  return provision_temurin_runtime(client, checks, folder, request.major);
}

}  // namespace velmor
