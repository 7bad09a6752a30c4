#include "install/loaders/forge.h"

#include <algorithm>

#include "files/json_file.h"
#include "install/file_digests.h"
#include "install/libraries.h"
#include "install/loaders/installer.h"
#include "install/loaders/listing.h"
#include "install/loaders/processors.h"
#include "install/versions.h"
#include "instances/validation.h"

namespace velmor {
namespace {

struct LoaderReceipt {
  json::Value profile;
  /// Relative to the library folder.
  FileDigests files;
};

}  // namespace

template <>
constexpr auto json::fields<LoaderReceipt> = json::record("LoaderReceipt",  //
                                                          json::field<&LoaderReceipt::profile>("profile"),
                                                          json::field<&LoaderReceipt::files>("files"));

namespace {

using json::at;

/// What an installer leaves behind.
struct Installed {
  json::Value profile;
  std::vector<Path> files;
};

/// It is about to be run, so here a missing digest is a failure.
Result<Installer> download_installer(const LoaderSetting& setting, const Loader& loader, const Path& folder) {
  const auto url = TRY(find_installer_url(setting.client, setting.game_version, loader));
  const auto digest = TRY(fetch_library_sha1(setting.client, setting.cache, url));
  if (!digest) return fail("No verifiable installer is published for this loader version");
  const auto path = folder / "installer.jar";
  TRY(download_verified(setting.client, {.url = url, .path = path, .digest = *digest}));
  return Installer::open(path);
}

/// The oldest form carries the profile and one jar.
Result<Installed> unpack_universal_jar(const LoaderSetting& setting, const Installer& installer) {
  const auto& install = at(installer.profile(), "install");
  const auto name = TRY(require_text(at(install, "path"), invalid_installer));
  const auto entry = TRY(require_text(at(install, "filePath"), invalid_installer));
  const auto relative = TRY(library_path_from_name(name));
  const auto path = TRY(library_file(setting.cache, name));
  TRY(installer.extract(entry, path));

  auto profile = json::members(at(installer.profile(), "versionInfo"));
  json::Array libraries;
  for (const auto& library : json::elements(profile["libraries"])) {
    if (json::as_text(at(library, "name")) == name) {
      // The profile gives a repository for it, but the jar is not there under that name.
      const json::Object artifact{{"path", relative}, {"url", ""}};
      libraries.push_back(json::Object{{"name", name}, {"downloads", json::Object{{"artifact", artifact}}}});
    } else if (at(library, "natives").is_null()) {
      // Some repeat the game's native libraries without their addresses; the game's own entries serve.
      libraries.push_back(library);
    }
  }
  profile["libraries"] = std::move(libraries);
  return Installed{std::move(profile), {path}};
}

Result<Installed> unpack_embedded_libraries(const LoaderSetting& setting, const Installer& installer) {
  auto profile = TRY(installer.launch_profile());
  auto files = TRY(installer.extract_libraries(library_folder(setting.cache)));
  return Installed{std::move(profile), std::move(files)};
}

/// Gives the profile that the installer wrote; none when it is too old to install a client without its window.
Result<std::optional<json::Value>> run_client_installer(const LoaderSetting& setting, const Installer& installer) {
  const auto version = TRY(require_text(at(installer.profile(), "version"), invalid_installer));
  TRY(validate_version_identifier(version));
  const auto profile_path = TRY(version_file_path(setting.cache, version, "json"));
  TRY(os::remove_tree(profile_path));
  // It refuses a folder that does not look like the official launcher's.
  TRY(write_json_file(setting.cache / "launcher_profiles.json", json::Value{{"profiles", json::Object{}}}));

  const auto ran = installer.run_java(setting, {"-jar", installer.path(), "--installClient", setting.cache});
  if (!ran && ran.error().cause<UnknownOption>()) return std::nullopt;
  TRY(ran);
  if (!os::is_file(profile_path)) return fail("Mod loader installer did not produce its client profile");
  const auto profile = TRY(read_json_document(profile_path));
  return std::optional(with_current_repository(profile));
}

/// The newest form patches the game's client on this machine.
Result<Installed> patch_client(const LoaderSetting& setting, const Installer& installer) {
  // What a failed run left may be half a file, which the next run could take for finished.
  const auto generated = TRY(list_processor_files(setting, installer));
  for (const auto& path : generated) TRY(os::remove_tree(path));

  // The installer would fetch its libraries itself, but one after the other and without telling its progress.
  auto installed = TRY(unpack_embedded_libraries(setting, installer));
  const auto tools = TRY(resolve_libraries(setting.client, setting.cache, installer.profile(), setting.java.platform));

  setting.client.status("Running the mod loader installer");
  if (auto written = TRY(run_client_installer(setting, installer))) {
    installed.profile = std::move(*written);
  } else {
    TRY(run_processors(setting, installer));
  }
  // The loader finds some of both by their place in the library folder, though no profile lists them.
  std::ranges::copy_if(generated, std::back_inserter(installed.files), os::is_file);
  std::ranges::copy(tools.class_path, std::back_inserter(installed.files));
  return installed;
}

Result<Installed> apply_installer(const LoaderSetting& setting, const Installer& installer) {
  const auto& profile = installer.profile();
  const bool is_oldest_form = at(profile, "versionInfo").is_object();
  const auto game = json::as_text(at(is_oldest_form ? at(profile, "install") : profile, "minecraft"));
  if (game && game != setting.game_version) return fail("Mod loader installer targets another game");

  if (is_oldest_form) return unpack_universal_jar(setting, installer);
  if (json::elements(at(profile, "processors")).empty()) return unpack_embedded_libraries(setting, installer);
  return patch_client(setting, installer);
}

Result<LoaderReceipt> make_receipt(const LoaderSetting& setting, Installed installed) {
  const auto libraries = library_folder(setting.cache);
  for (const auto& library : json::elements(at(installed.profile, "libraries"))) {
    const auto& artifact = at(at(library, "downloads"), "artifact");
    const auto relative = json::as_text(at(artifact, "path"));
    if (!relative || !json::as_text(at(artifact, "url")).value_or("").empty()) continue;
    const auto path = TRY(resolve_managed_path(libraries, *relative));
    installed.files.push_back(path);
  }

  LoaderReceipt receipt{std::move(installed.profile)};
  for (const auto& path : installed.files) {
    TRY(require_generated_library(path));
    TRY(record_digest(receipt.files, libraries, path.lexically_relative(libraries)));
  }
  return receipt;
}

}  // namespace

Result<json::Value> install_forge(const LoaderSetting& setting, const Loader& loader) {
  const auto relative = fmt::format("loaders/{}/{}/{}", loader.name(), setting.game_version, loader.version);
  const auto folder = TRY(resolve_managed_path(setting.cache, relative));
  const auto receipt_path = folder / "installed-v1.json";
  auto recorded = read_json_cache<LoaderReceipt>(receipt_path);
  if (recorded.profile.is_object() && are_intact(setting.client, library_folder(setting.cache), recorded.files)) {
    return std::move(recorded.profile);
  }

  setting.client.status(
      fmt::format("Installing {} {}", loader.kind == Loader::Forge ? "Forge" : "NeoForge", loader.version));
  const auto installer = TRY(download_installer(setting, loader, folder));
  auto installed = TRY(apply_installer(setting, installer));
  auto receipt = TRY(make_receipt(setting, std::move(installed)));
  TRY(write_json_file(receipt_path, receipt, json::Style::compact));
  return std::move(receipt.profile);
}

}  // namespace velmor
