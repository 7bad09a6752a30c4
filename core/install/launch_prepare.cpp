#include "install/launch_prepare.h"

#include "files/json_file.h"
#include "install/java/runtime.h"
#include "install/launch_arguments.h"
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

/// Profiles from before the key existed.
constexpr std::uint32_t legacy_java_major = 8;

std::shared_ptr<LocalCache> official_game_dir(const Path& cache) {
  const auto home = os::home_folder();
  return home && home->is_absolute() ? std::make_shared<LocalCache>(*home / ".minecraft", cache) : nullptr;
}

Result<Java> choose_java(const InstallServices& services, const Instance& instance, const VersionProfile& profile) {
  const auto required = json::as_unsigned(json::at(json::at(profile, "javaVersion"), "majorVersion"));
  JavaRequest request{.major = static_cast<std::uint32_t>(required.value_or(legacy_java_major))};
  if (instance.java.mode == JavaConfig::Explicit) {
    request.configured = instance.java.path;
  } else if (instance.java_overrides.contains(request.major)) {
    request.configured = instance.java_overrides.at(request.major);
  }
  return resolve_java_runtime(services.client, services.java_checks, request);
}

Result<InstalledGame> install_game(const InstallServices& services, const Instance& instance, const Path& cache,
                                   VersionProfile base) {
  const auto& client = services.client;
  InstalledGame game{.cache = cache};
  game.java = TRY(choose_java(services, instance, base));
  const auto client_jar = TRY(install_client(client, cache, instance.game_version, base));
  const LoaderSetting setting{client, cache, instance.game_version, game.java, client_jar, services.log};
  game.profile = TRY(resolve_loader_profile(setting, instance.loader, std::move(base)));

  auto libraries = TRY(resolve_libraries(client, cache, game.profile, game.java.platform));
  game.class_path = std::move(libraries.class_path);
  game.class_path.push_back(client_jar);

  const auto natives_root = services.data_directory / "natives" / instance.id.text();
  game.natives = TRY(prepare_native_cache(client, natives_root, game.profile, game.java, libraries.natives));
  game.assets = TRY(install_assets(client, cache, instance, game.profile));
  return game;
}

void report_reuse(const NetClient& client) {
  if (!client.local_cache || client.local_cache->files_reused() == 0) return;
  client.status(fmt::format("Reused {} verified files from Minecraft ({:.1f} MiB); originals unchanged",
                            client.local_cache->files_reused(),
                            client.local_cache->bytes_reused() / double(1 << 20)));
}

}  // namespace

Result<LaunchPlan> instance_launch_prepare(InstallServices services, const Instance& instance,
                                           const std::optional<RecentPlay>& destination) {
  TRY(validate_instance(instance));
  auto owned = is_owned_by(instance.directory, instance.id);
  // A folder that is gone says so, in the words every other command uses.
  if (!owned && owned.error().is_not_found()) TRY(require_ownership(instance.directory, instance.id));
  if (!TRY(std::move(owned))) return fail("Game directory ownership changed");
  if (destination && destination->kind == RecentPlay::Singleplayer) {
    TRY(check_quick_play_world(instance, destination->target));
  }

  const auto cache = services.data_directory / "cache";
  auto& client = services.client;
  client.local_cache = official_game_dir(cache);

  auto base = TRY(resolve_version_profile(client, cache, instance.game_version));
  if (destination && !supports_quick_play(base, destination->kind)) {
    return fail("This Minecraft version does not support Mojang Quick Play");
  }
  const auto game = TRY(install_game(services, instance, cache, std::move(base)));
  auto [args, main_class] = TRY(build_launch_arguments(client, instance, game, destination));
  if (has_quick_play_path_argument(args)) {
    const auto log = TRY(quick_play_log_path(instance));
    TRY(os::create_directories(log.parent_path()));
  }

  LaunchPlan plan{game.java, instance.directory, std::move(args), instance.game_version, std::move(main_class)};
  // A record for whoever wants to see how the game is started; nothing reads it back.
  const auto plan_file = services.data_directory / "plans" / fmt::format("{}.json", instance.id);
  TRY(update_json_file(plan_file, mask_account_placeholders(plan)));
  report_reuse(client);
  client.status("Installation verified; launch plan ready");
  return plan;
}

}  // namespace velmor
