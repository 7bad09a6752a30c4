/*
 * Takes documents and libraries out of a mod loader's installer jar, and runs that jar with Java.
 * `open` reads the install profile, which later tells `launch_profile` which entry to read. JSON
 * documents go through `read_document`, which also rewrites addresses of the former repository. A
 * run's output is logged whether or not it succeeds, and a failed run is condensed into one
 * message.
 */
#include "install/loaders/installer.h"

#include "files/managed_path.h"
#include "game/java_command.h"
#include "install/archives.h"
#include "net/hosts.h"

namespace velmor {
namespace {

// 16 MiB, the limit for one JSON document read from the archive.
constexpr std::uint64_t max_document_bytes = 16 << 20;
constexpr auto run_timeout = 30min;
/// An installer lists every class that it patches; only its last words matter.
constexpr std::size_t kept_output_bytes = 8 << 10;
constexpr std::size_t max_reason_characters = 300;

/// The last line that is not part of a stack trace.
std::string_view telling_line(std::string_view output) {
  // Overwritten by each line that qualifies, so the last one wins: an `Error: x` followed by
  // tab-indented `at ...` lines gives `Error: x`.
  std::string_view telling;
  for (const auto line : split_lines(output)) {
    if (!trim(line).empty() && !line.starts_with('\t')) telling = trim(line);
  }
  return first_characters(telling, max_reason_characters);
}

Failure describe_failure(const os::Finished& run) {
  if (!run.exit_code) return fail("Mod loader installer did not finish in time");
  auto message = fmt::format("Mod loader installer failed with exit code {}", *run.exit_code);
  // The error stream is preferred; standard output is used only when that stream is blank.
  const auto reason = telling_line(trim(run.errors).empty() ? run.output : run.errors);
  if (!reason.empty()) message += ": " + to_valid_utf8(reason);
  // Searches both streams, since the reason above comes from just one. `run_client_installer`
  // looks for this cause to fall back to running the processors; any other failure ends the
  // installation.
  const bool is_unknown_option = (run.output + run.errors).contains("is not a recognized option");
  return fail(CoreError(std::move(message), is_unknown_option ? std::any(UnknownOption{}) : std::any()));
}

}  // namespace

Result<Installer> Installer::open(const Path& path) {
  auto archive = TRY(ZipArchive::open(path).context("{}", invalid_installer));
  Installer installer(path, std::move(archive));
  // Set after construction, because reading the document needs the opened archive.
  installer.profile_ = TRY(installer.read_document("install_profile.json"));
  return installer;
}

Result<json::Value> Installer::launch_profile() const {
  const auto name = TRY(require_text(json::at(profile_, "json"), invalid_installer));
  return read_document(name);
}

Result<> Installer::extract(std::string_view name, const Path& target) const {
  const auto entry = TRY(find(name));
  return extract_zip_entry(archive_, entry, target);
}

Result<std::vector<Path>> Installer::extract_libraries(const Path& library_folder) const {
  constexpr std::string_view tree = "maven/";
  std::vector<Path> files;
  for (const auto& entry : TRY(archive_.entries())) {
    if (!entry.name.starts_with(tree) || entry.type == os::FileType::directory) continue;
    // The tree's own prefix is dropped: `maven/net/a/b.jar` goes to `net/a/b.jar` in the library
    // folder.
    auto target = TRY(resolve_managed_path(library_folder, without_prefix(entry.name, tree)));
    TRY(extract_zip_entry(archive_, entry, target));
    files.push_back(std::move(target));
  }
  return files;
}

Result<> Installer::run_java(const LoaderSetting& setting, std::vector<std::string> arguments) const {
  // Java takes its own options only before `-jar`; anything after the jar would be passed to the
  // installer as an argument.
  arguments.insert(arguments.begin(), "-Djava.awt.headless=true");
  auto command = java_command(setting.java.path, std::move(arguments));
  command.directory = path_.parent_path();
  const auto run = TRY(os::run(command, run_timeout, kept_output_bytes).context("Cannot run Java"));

  // The line break keeps the last line of the output from running into the first line of the
  // errors.
  const auto output = to_valid_utf8(run.output + "\n" + run.errors);
  for (const auto line : split_lines(output)) {
    if (!trim(line).empty()) setting.log(line);
  }
  // A run that timed out has no exit code, which does not equal 0, so it is described as a failure
  // too.
  return run.exit_code == 0 ? Result<>() : describe_failure(run);
}

Result<ZipEntry> Installer::find(std::string_view name) const {
  // Profiles may write an entry with a leading slash, which the names in the archive lack.
  auto entry = archive_.find(std::string(without_prefix(name, "/")));
  if (!entry) return fail("{}: {} is missing", invalid_installer, name);
  return std::move(*entry);
}

Result<json::Value> Installer::read_document(std::string_view name) const {
  const auto entry = TRY(find(name));
  const auto text = TRY(archive_.read(entry, max_document_bytes));
  auto document = TRY(json::read<json::Value>(text).context("{}", invalid_installer));
  return with_current_repository(std::move(document));
}

json::Value with_current_repository(json::Value document) {
  if (auto* array = document.if_array()) {
    for (auto& element : *array) element = with_current_repository(std::move(element));
  } else if (auto* object = document.if_object()) {
    // Only values are rewritten; member names stay as they are.
    for (auto& member : *object) member.value() = with_current_repository(std::move(member.value()));
  } else if (const auto text = json::as_text(document); text && text->starts_with("http")) {
    // Matching from `://` on keeps the scheme. The `/maven/` folder goes as well:
    // `old-host/maven/net/x.jar` becomes `new-host/net/x.jar`.
    document =
        replace_all(*text, fmt::format("://{}/maven/", hosts::forge_files), fmt::format("://{}/", hosts::forge_maven));
  }
  return document;
}

}  // namespace velmor
