/*
 * Builds the command line from the merged profile, the instance's settings and the places where
 * the installation put its files. One map of placeholders is filled first and serves the steps
 * after it; the logging step adds an entry, so it runs before the game's arguments are expanded.
 * The parts are then joined in the order that Java needs: options, main class, game arguments. An
 * error in any part ends the whole build.
 */
#include "install/launch_arguments.h"

#include <algorithm>

#include "base/build_settings.h"
#include "files/managed_path.h"
#include "install/libraries.h"
#include "install/profile/quick_play_arguments.h"
#include "install/profile/shell_words.h"
#include "install/versions.h"
#include "instances/validation.h"

namespace velmor {
namespace {

using json::at;
using Arguments = std::vector<std::string>;

void append(Arguments& list, const Arguments& more) { list.insert(list.end(), more.begin(), more.end()); }

Result<Placeholders> launch_placeholders(const Instance& instance, const InstalledGame& game) {
  const auto class_path = TRY(join_class_path(game.class_path));
  const auto version_name = TRY(require_text(at(game.profile, "id"), "Missing profile ID"));
  // The values that are known before the process starts, by the names that profiles use for them.
  Placeholders placeholders{
      {"quickPlayPath", fmt::format("quickPlay/velmor/{}.json", instance.game_version)},
      {"natives_directory", game.natives},
      {"launcher_name", "ZaviruvEzodov"},
      {"launcher_version", std::string(build_settings.version)},
      {"classpath", class_path},
      {"classpath_separator", std::string(class_path_separator)},
      {"library_directory", library_folder(game.cache)},
      {"version_name", version_name},
      {"game_directory", instance.directory},
      {"assets_root", game.assets.root},
      {"assets_index_name", game.assets.index_id},
      {"version_type", "release"},
      {"user_type", "msa"},
      {"user_properties", "{}"},
      {"game_assets", game.assets.virtual_tree()},
  };
  // Each account name stands for itself: the value for a name x is the text "${x}", so
  // substitution leaves it in place for later.
  for (const auto name : account_placeholder_names()) placeholders.emplace(name, fmt::format("${{{}}}", name));
  return placeholders;
}

/// Forge leaves the jars on this list out of its module layer. It expects the client to be named after its own
/// profile, but ours is shared and named after the game's version.
void add_client_to_ignore_list(Arguments& jvm, const Path& client_jar) {
  constexpr std::string_view option = "-DignoreList=";
  // The list holds bare file names, so the folder of the jar is dropped.
  const std::string name = client_jar.filename();
  for (auto& argument : jvm) {
    if (!argument.starts_with(option)) continue;
    // Whole entries are compared. With a client named 1.20.1.jar, "-DignoreList=a.jar" becomes
    // "-DignoreList=a.jar,1.20.1.jar", and a list that already has the name stays as it is.
    if (std::ranges::count(split(without_prefix(argument, option), ','), name) == 0) argument += "," + name;
  }
}

Result<Arguments> profile_jvm_arguments(const InstalledGame& game, const Placeholders& placeholders) {
  const auto& listed = at(at(game.profile, "arguments"), "jvm");
  auto jvm = TRY(expand_version_arguments(listed, game.java.platform, placeholders));
  // A loader can give an old profile a list, but counts on the class path that such a profile leaves unsaid.
  const bool is_legacy = at(game.profile, "minecraftArguments").is_string() && std::ranges::count(jvm, "-cp") == 0;
  // Covers old profiles whose list has no class path, and profiles with no list at all. The
  // options go to the front, ahead of whatever the profile listed.
  if (is_legacy || !listed.is_array()) {
    jvm.insert(jvm.begin(), {fmt::format("-Djava.library.path={}", game.natives), "-cp", placeholders.at("classpath")});
  }
  // Relies on the client jar being the last entry; the class path must not be empty here.
  add_client_to_ignore_list(jvm, game.class_path.back());
  return jvm;
}

/// Adds the configuration's file to the placeholders.
Result<Arguments> logging_arguments(const NetClient& client, const InstalledGame& game, Placeholders& placeholders) {
  const auto* logging = json::members(at(game.profile, "logging")).if_contains("client");
  // A profile without a client logging section adds no argument and fetches nothing.
  if (!logging) return Arguments{};

  const auto& file = at(*logging, "file");
  const auto id = TRY(require_text(at(file, "id"), "No logging config ID"));
  const auto path = TRY(resolve_managed_path(game.assets.root / "log_configs", id));
  TRY(download_artifact(client, file, path));
  // Has to be set before the pattern below is expanded. The map is the caller's, so the entry
  // remains there afterwards.
  placeholders["path"] = path;

  const auto pattern = TRY(require_text(at(*logging, "argument"), "Missing logging argument"));
  const auto argument = TRY(substitute_version_placeholders(pattern, placeholders));
  return Arguments{argument};
}

Result<Arguments> game_arguments(const InstalledGame& game, const Placeholders& placeholders,
                                 const std::optional<RecentPlay>& destination) {
  const auto legacy = json::as_text(at(game.profile, "minecraftArguments"));
  if (!legacy) return add_quick_play_arguments(game.profile, game.java.platform, placeholders, destination);
  // An old argument string has no place for a destination, so asking for one is an error and is
  // not silently ignored.
  if (destination) return fail("This loader does not support Mojang Quick Play");

  // Split first and substituted after, so a value with a space, such as a game directory
  // "/games/my world", stays one argument.
  auto words = split_shell_words(*legacy);
  if (!words) return fail("Invalid legacy arguments");
  for (auto& word : *words) word = TRY(substitute_version_placeholders(word, placeholders));
  return *words;
}

Arguments window_arguments(const WindowConfig& window) {
  Arguments arguments{"--width", std::to_string(window.width), "--height", std::to_string(window.height)};
  // Fullscreen is added to the size and does not replace it.
  if (window.fullscreen) arguments.push_back("--fullscreen");
  return arguments;
}

}  // namespace

Result<LaunchArguments> build_launch_arguments(const NetClient& client, const Instance& instance,
                                               const InstalledGame& game,
                                               const std::optional<RecentPlay>& destination) {
  auto placeholders = TRY(launch_placeholders(instance, game));
  auto args = TRY(profile_jvm_arguments(game, placeholders));
  // The parts that can fail are all made before the joining starts.
  const auto logging = TRY(logging_arguments(client, game, placeholders));
  const auto options = TRY(build_jvm_arguments(instance));
  const auto main_class = TRY(require_text(at(game.profile, "mainClass"), "No game main class"));
  const auto for_game = TRY(game_arguments(game, placeholders, destination));

  append(args, logging);
  // The instance's options follow the profile's, so where an option such as -Xmx is given twice,
  // the JVM goes by the instance's.
  append(args, options);
  // Java reads what stands before the main class as its own options and passes what follows to the
  // game.
  args.push_back(main_class);
  append(args, for_game);
  if (instance.window) append(args, window_arguments(*instance.window));
  return LaunchArguments{std::move(args), main_class};
}

}  // namespace velmor
