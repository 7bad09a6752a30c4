/*
 * Gives launch plans their JSON form and turns their account placeholders into masks or real
 * values. Masking, filling and listing the names all draw on one table, so they agree on what an
 * account placeholder is. Filling first masks a copy, to find placeholders that nobody will
 * resolve, and only then puts in the values.
 */
#include "game/launch_plan.h"

#include <algorithm>

#include "base/build_settings.h"

namespace velmor {

using json::field;

template <>
constexpr auto json::fields<Platform> = json::record("Platform",  //
                                                     field<&Platform::os>("os"), field<&Platform::arch>("arch"),
                                                     field<&Platform::version>("version"));
VELMOR_JSON_RECORD(Platform);

template <>
constexpr auto json::fields<Java> = json::record("Java",  //
                                                 field<&Java::path>("path"), field<&Java::major>("major"),
                                                 field<&Java::platform>("platform"));
VELMOR_JSON_RECORD(Java);

template <>
constexpr auto json::fields<LaunchPlan> = json::record("LaunchPlan",  //
                                                       field<&LaunchPlan::java>("java"),
                                                       field<&LaunchPlan::directory>("directory"),
                                                       field<&LaunchPlan::args>("args"),
                                                       field<&LaunchPlan::game_version>("game_version"),
                                                       field<&LaunchPlan::main_class>("main_class"));
VELMOR_JSON_RECORD(LaunchPlan);

namespace {

struct AccountValue {
  std::string_view placeholder;
  std::string value;
};

// An entry added here is at once listed, masked and filled; the array's size has to grow with it.
// Callers that need only the placeholders pass empty credentials.
std::array<AccountValue, 6> account_values(const PlayerCredentials& player) {
  return {{
      {"${auth_access_token}", player.access_token},
      {"${auth_uuid}", player.id.plain_text()},
      {"${auth_player_name}", player.name},
      {"${auth_session}", fmt::format("token:{}:{}", player.access_token, player.id.plain_text())},
      {"${clientid}", std::string(build_settings.sign_in_client_id)},
      // The game wants it for telemetry alone, and the sign-in does not learn it.
      {"${auth_xuid}", "0"},
  }};
}

// An opening with no brace after it is ordinary text: "${a}" counts, while "${a" and "}${a" do
// not.
bool holds_placeholder(std::string_view argument) {
  const auto start = argument.find("${");
  return start != std::string_view::npos && argument.substr(start).contains('}');
}

}  // namespace

std::vector<std::string_view> account_placeholder_names() {
  std::vector<std::string_view> names;
  // "${auth_uuid}" is listed as "auth_uuid". The placeholders are string literals, so views of
  // them outlive the temporary table.
  for (const auto& each : account_values({}))
    names.push_back(without_suffix(without_prefix(each.placeholder, "${"), "}"));
  return names;
}

LaunchPlan mask_account_placeholders(LaunchPlan plan) {
  for (const auto& [placeholder, value] : account_values({})) {
    for (auto& argument : plan.args) argument = replace_all(argument, placeholder, "<account>");
  }
  return plan;
}

Result<std::vector<std::string>> fill_account_placeholders(const LaunchPlan& plan, const PlayerCredentials& player) {
  // With the known placeholders masked, "${auth_uuid}" has become "<account>" and passes, while
  // "${other}" is still there and refuses the launch. The plan is checked before any value goes
  // in, so a player's name that looks like a placeholder cannot cause a refusal.
  if (std::ranges::any_of(mask_account_placeholders(plan).args, holds_placeholder)) {
    return fail("Unresolved launch argument");
  }
  auto arguments = plan.args;
  for (const auto& [placeholder, value] : account_values(player)) {
    for (auto& argument : arguments) argument = replace_all(argument, placeholder, value);
  }
  return arguments;
}

// Looks for the option as an argument of its own; "--quickPlayPath=x" would not be found.
bool has_quick_play_path_argument(const std::vector<std::string>& args) {
  return std::ranges::find(args, "--quickPlayPath") != args.end();
}

}  // namespace velmor
