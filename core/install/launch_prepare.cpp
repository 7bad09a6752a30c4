/*
 * Takes an instance from its settings to a plan that can be started. The folder's ownership and
 * the destination are checked first; then the version's profile decides the Java runtime, the
 * client jar, the loader, the libraries and the assets, and the arguments are built from what was
 * installed. Two stretches run as a pair of parallel jobs: Java beside reading ahead, and
 * libraries beside assets. The first error that a step returns ends the preparation.
 */
#include "install/launch_prepare.h"

#include "base/workers.h"
#include "files/json_file.h"
#include "install/assets.h"
#include "install/file_workers.h"
#include "install/java/runtime.h"
#include "install/launch_arguments.h"
#include "install/libraries.h"
#include "install/loaders/loaders.h"
#include "install/native_cache.h"
#include "install/profile/quick_play_arguments.h"
#include "install/versions.h"
#include "instances/ownership.h"
#include "instances/validation.h"
#include "net/local_cache.h"
#include "os/environment.h"

namespace velmor {
namespace {

using json::at;

/// Profiles from before the key existed.
constexpr std::uint32_t legacy_java_major = 8;

std::shared_ptr<LocalCache> official_game_dir(const Path& cache) {
  const auto home = os::home_folder();
  // Null without an absolute home folder; the later code then has no local copy to reuse from.
  return home && home->is_absolute() ? std::make_shared<LocalCache>(*home / ".minecraft", cache) : nullptr;
}

Result<Java> choose_java(const InstallServices& services, const Instance& instance, const VersionProfile& profile) {
  // A profile that names no major version gets 8.
  const auto required = json::as_unsigned(json::at(json::at(profile, "javaVersion"), "majorVersion"));
  JavaRequest request{.major = static_cast<std::uint32_t>(required.value_or(legacy_java_major))};
  // An explicit path wins over the overrides. An override counts for its own major version alone:
  // one for 17 changes nothing for a profile that needs 21. With neither, `configured` stays empty
  // and the runtime is searched for.
  if (instance.java.mode == JavaConfig::Explicit) {
    request.configured = instance.java.path;
  } else if (instance.java_overrides.contains(request.major)) {
    request.configured = instance.java_overrides.at(request.major);
  }
  return resolve_java_runtime(services.client, services.java_checks, request);
}

std::vector<Download> files_named_by(const Path& cache, const std::string& version, const VersionProfile& profile) {
  std::vector<Download> files = listed_library_jars(cache, profile);
  const auto jar = version_file_path(cache, version, "jar");
  // A client jar that cannot be described is left out without an error. This list merely saves
  // time, and install_client deals with the jar itself later.
  if (auto client = jar ? describe_artifact(at(at(profile, "downloads"), "client"), *jar) : fail(jar.error())) {
    files.push_back(std::move(*client));
  }
  std::ranges::move(listed_asset_objects(cache, profile), std::back_inserter(files));
  return files;
}

/// A full check reads every file again, and the check of Java starts a whole JVM for it. So the files that the profile
/// names are read beside it, and the steps after it find them verified in this run.
Result<Java> choose_java_reading_ahead(const InstallServices& services, const Instance& instance, const Path& cache,
                                       const VersionProfile& profile) {
  const auto& client = services.client;
  // Without a verification store the results could not be remembered, and outside a full check
  // there is no such wait to fill.
  if (!client.verification || !is_full_check(client)) return choose_java(services, instance, profile);
  std::optional<Result<Java>> java;
  // Set once Java has failed. The launch ends then, so reading further files would be wasted.
  std::atomic<bool> has_failed = false;
  TRY(fan_out({2}, 2, [&](std::size_t job) -> Result<> {
    if (job == 0) {
      java = choose_java(services, instance, profile);
      has_failed = !*java;
    } else {
      read_ahead(client, files_named_by(cache, instance.game_version, profile), has_failed);
    }
    // The job itself reports success even when Java failed; that error travels in `java` and is
    // returned below. The dereference is valid because job 0 has always filled it by then.
    return {};
  }));
  return std::move(*java);
}

Result<> install_libraries_and_natives(const InstallServices& services, const Instance& instance, const Path& cache,
                                       const Path& client_jar, InstalledGame& game) {
  const auto& client = services.client;
  auto libraries = TRY(resolve_libraries(client, cache, game.profile, game.java.platform));
  game.class_path = std::move(libraries.class_path);
  // Goes last, because the launch arguments take the final entry for the client jar.
  game.class_path.push_back(client_jar);

  // Each instance has its own folder of natives.
  const auto natives_root = services.data_directory / "natives" / instance.id.text();
  game.natives = TRY(prepare_native_cache(client, natives_root, game.profile, game.java, libraries.natives));
  return {};
}

Result<InstalledGame> install_game(const InstallServices& services, const Instance& instance, const Path& cache,
                                   VersionProfile base) {
  const auto& client = services.client;
  InstalledGame game{.cache = cache};
  // Java comes first because the loader's setting and the natives both need it.
  game.java = TRY(choose_java_reading_ahead(services, instance, cache, base));
  const auto client_jar = TRY(install_client(client, cache, instance.game_version, base));
  const LoaderSetting setting{client, cache, instance.game_version, game.java, client_jar, services.log};
  // `base` is moved from here, so the steps that read the plain version profile have to come
  // before.
  game.profile = TRY(resolve_loader_profile(setting, instance.loader, std::move(base)));

  // The assets need nothing of the libraries, so they are checked beside them, and the status tells of the assets
  // alone; a failure of the libraries is still the one told first.
  auto beside = services;
  // Silenced on the copy, so the assets job, which uses `client`, still reports.
  beside.client.status = [](std::string_view) {};
  beside.client.progress = [](const ProgressReport&) {};
  std::optional<Result<>> libraries_and_natives;
  std::optional<Result<Assets>> assets;
  // Both jobs share `game`. The libraries job writes its class path and natives, while the assets
  // job only reads its profile, so neither touches what the other changes. The assets are put into
  // `game` after both have ended.
  TRY(fan_out({2}, 2, [&](std::size_t job) -> Result<> {
    if (job == 1) {
      assets = install_assets(client, cache, instance, game.profile);
    } else {
      libraries_and_natives = install_libraries_and_natives(beside, instance, cache, client_jar, game);
    }
    return {};
  }));
  // Looked at before the assets, which settles the error that is told when both failed.
  TRY(std::move(*libraries_and_natives));
  game.assets = TRY(std::move(*assets));
  return game;
}

void report_reuse(const NetClient& client) {
  // Says nothing when there is no local cache or nothing was taken from it.
  if (!client.local_cache || client.local_cache->files_reused() == 0) return;
  client.status(fmt::format("Reused {} verified files from Minecraft ({:.1f} MiB); originals unchanged",
                            client.local_cache->files_reused(),
                            client.local_cache->bytes_reused() / double(1 << 20)));
}

}  // namespace

// `services` is a copy, so what is set on its client below does not change the caller's.
Result<LaunchPlan> instance_launch_prepare(InstallServices services, const Instance& instance,
                                           const std::optional<RecentPlay>& destination) {
  TRY(validate_instance(instance));
  auto owned = is_owned_by(instance.directory, instance.id);
  // A folder that is gone says so, in the words every other command uses.
  if (!owned && owned.error().is_not_found()) TRY(require_ownership(instance.directory, instance.id));
  // An error from the ownership check is returned as it is; a plain false becomes this refusal.
  if (!TRY(std::move(owned))) return fail("Game directory ownership changed");
  if (destination && destination->kind == RecentPlay::Singleplayer) {
    // Done before anything is fetched, so a world that cannot be opened costs no download.
    TRY(check_quick_play_world(instance, destination->target));
  }

  const auto cache = services.data_directory / "cache";
  auto& client = services.client;
  client.local_cache = official_game_dir(cache);
  // Thousands of files lie in a few hundred folders, and each folder's way from the root is checked once.
  if (!client.link_free_folders) client.link_free_folders = std::make_shared<os::LinkFreeFolders>();

  auto base = TRY(resolve_version_profile(client, cache, instance.game_version));
  // Judged by the plain version profile, before the installation starts.
  if (destination && !supports_quick_play(base, destination->kind)) {
    return fail("This Minecraft version does not support Mojang Quick Play");
  }
  const auto game = TRY(install_game(services, instance, cache, std::move(base)));
  auto [args, main_class] = TRY(build_launch_arguments(client, instance, game, destination));
  // The folder for the log is made only when an argument names the file. This has to come before
  // `args` is moved into the plan.
  if (has_quick_play_path_argument(args)) {
    const auto log = TRY(quick_play_log_path(instance));
    TRY(os::create_directories(log.parent_path()));
  }

  LaunchPlan plan{game.java, instance.directory, std::move(args), instance.game_version, std::move(main_class)};
  // A record for whoever wants to see how the game is started; nothing reads it back.
  const auto plan_file = services.data_directory / "plans" / fmt::format("{}.json", instance.id);
  // The file gets the masked form, while the returned plan stays as it was built. A failure to
  // write it fails the preparation.
  TRY(update_json_file(plan_file, mask_account_placeholders(plan)));
  report_reuse(client);
  client.status("Installation verified; launch plan ready");
  return plan;
}

}  // namespace velmor
